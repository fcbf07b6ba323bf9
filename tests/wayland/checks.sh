# Sourced by the Wayland tests: a scratch folder, the processes to end with
# it, and PASS/FAIL lines with the gauge's standard error under a failure.
work=$(mktemp -d)
pids=()
failures=0

cleanup() {
    # Newest first: the gauges before the servers they are clients of.
    local i
    for ((i = ${#pids[@]} - 1; i >= 0; i--)); do kill "${pids[i]}" 2>/dev/null || true; done
    rm -rf "$work"
}
trap cleanup EXIT

check() {
    local what=$1; shift
    if "$@"; then echo "PASS: $what"; return; fi
    echo "FAIL: $what"; failures=$((failures + 1))
    echo "-- the gauge's standard error:"; cat "$work/gauge.log" 2> /dev/null || true
}
wait_for() { local i; for i in $(seq 100); do "$@" && return 0; sleep 0.1; done; return 1; }
