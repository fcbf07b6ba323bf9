#!/usr/bin/env bash
# Sets Dimmerling up on Debian 12 or 13 and runs every test: the hardening
# checks run even when an ordinary test failed, so one run shows every fault.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh test
status=0
ctest --test-dir build --output-on-failure --timeout 300 -j2 || status=$?
# Sanitized tests, bounded fuzzing and static checks.
scripts/harden.sh || status=$?
exit "$status"
