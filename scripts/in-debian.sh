#!/usr/bin/env bash
# Runs a command of this checkout in a fresh root of a Debian release (12, 13),
# made with debootstrap from the machine's own Debian mirror, say
#   scripts/in-debian.sh 13 scripts/test.sh
# Usage: scripts/in-debian.sh RELEASE COMMAND...
#   RELEASE   12 or 13, or a codename (bookworm, trixie)
#   COMMAND   runs as root in a copy of the checkout (work tree as it is,
#             build folders left out), with every package `scripts/setup.sh
#             test` installs already there, and without network: the root has
#             a network namespace of its own, so its X servers and buses do
#             not meet the machine's.
# Environment:
#   IN_DEBIAN_PACKAGES  more packages to install in the root (say, valgrind)
#   IN_DEBIAN_CACHE     where downloaded packages are kept between runs
#                       (/var/cache/dimmerling-in-debian; empty: no cache)
#   IN_DEBIAN_KEEP=1    keeps the root afterwards and prints where it is
#   IN_DEBIAN_ROOT      a folder for the root, kept afterwards: made there when
#                       empty, used again as it is otherwise (quicker when trying
#                       a change: its packages and build folders stay)
# Needs root (or sudo), debootstrap and about 4 GB in /var/tmp.
set -euo pipefail
cd "$(dirname "$0")/.."

if [ $# -lt 2 ]; then
    sed -n '2,/^# Needs/s/^# \{0,1\}//p' "$0" >&2
    exit 2
fi
if [ "$(id -u)" -ne 0 ]; then
    exec sudo --preserve-env=IN_DEBIAN_PACKAGES,IN_DEBIAN_CACHE,IN_DEBIAN_KEEP,IN_DEBIAN_ROOT,CI "$0" "$@"
fi
case $1 in
    12) release=bookworm ;;
    13) release=trixie ;;
    *) release=$1 ;;
esac
shift

# debootstrap makes the root; ip brings up the loopback of its network namespace.
tools=()
command -v debootstrap >/dev/null || tools+=(debootstrap)
command -v ip >/dev/null || tools+=(iproute2)
if [ ${#tools[@]} -gt 0 ]; then
    apt-get update -qq && DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "${tools[@]}"
fi
[ -e "/usr/share/debootstrap/scripts/$release" ] || { echo "in-debian: no Debian release $release" >&2; exit 2; }

# The machine's Debian stanzas (deb822 .sources, else one-line sources.list),
# those whose suites are named after its own release, renamed for the root's.
root_sources() {
    local own file
    own=$(. /etc/os-release && echo "$VERSION_CODENAME")
    if ls /etc/apt/sources.list.d/*.sources >/dev/null 2>&1; then
        for file in /etc/apt/sources.list.d/*.sources; do grep -v '^#' "$file"; echo; done
    else
        awk '$1 == "deb" { print "Types: deb\nURIs: " $2 "\nSuites: " $3; $1 = $2 = $3 = ""
                           print "Components:" $0 "\n" }' /etc/apt/sources.list
    fi | awk -v RS= -v own="$own" -v release="$release" '
        /(^|\n)Suites:/ {
            ours = 0; n = split($0, lines, "\n"); $0 = ""
            for (i = 1; i <= n; i++) {
                if (lines[i] ~ /^Suites:/) {
                    m = split(lines[i], words, " "); lines[i] = "Suites:"
                    for (j = 2; j <= m; j++) {
                        if (index(words[j], own) == 1) { ours = 1; words[j] = release substr(words[j], length(own) + 1) }
                        lines[i] = lines[i] " " words[j]
                    }
                }
                $0 = $0 lines[i] "\n"
            }
            if (ours) print $0
        }'
}
# The first URI of the stanza that names the release itself (not -updates or -security).
mirror=$(root_sources | awk -v RS= -v release="$release" '
    $0 ~ "Suites:([^\n]* )?" release "( |\n)" { split(substr($0, index($0, "URIs:")), words, /[ \n]+/); print words[2]; exit }')
[ -n "$mirror" ] || { echo "no Debian mirror found in the machine's apt sources" >&2; exit 1; }

if [ -n "${IN_DEBIAN_ROOT:-}" ]; then
    root=$(realpath "$IN_DEBIAN_ROOT")
else
    root=$(mktemp -d /var/tmp/in-debian-$release.XXXXXX)
    # Its own users (apt's _apt, say) go through it.
    chmod 755 "$root"
fi
cleanup() {
    local status=$?
    # Every mount was made in a mount namespace of its own, gone with its
    # processes; this checks it before removing anything.
    if findmnt -rn -o TARGET | grep -q "^$root"; then
        echo "in-debian: mounts are left under $root; not removing it" >&2
    elif [ "${IN_DEBIAN_KEEP:-}" = 1 ] || [ -n "${IN_DEBIAN_ROOT:-}" ]; then
        echo "in-debian: the root is kept in $root" >&2
    else
        rm -rf --one-file-system "$root" "$root.debootstrap.log"
    fi
    exit "$status"
}
trap cleanup EXIT
# Bash runs a trap only once the command in the foreground has ended, but it
# breaks off a `wait`: so each step runs in the background and is waited for,
# and a signal ends it at once. Killing the step's unshare ends every process
# in its namespaces, and with them their mounts.
step=
run() {
    local status=0
    "$@" &
    step=$!
    wait "$step" || status=$?
    step=
    return "$status"
}
stop() {
    [ -z "$step" ] || kill -KILL "$step" 2>/dev/null || true
    wait
    exit "$1"
}
trap 'stop 130' INT
trap 'stop 143' TERM
trap 'stop 129' HUP

cache=${IN_DEBIAN_CACHE-/var/cache/dimmerling-in-debian}
cache=${cache:+$cache/$release}
[ -z "$cache" ] || mkdir -p "$cache"

# Runs its arguments in the root, in new mount and PID namespaces (plus any
# namespaces named before `--`): the mounts and every process started inside
# end with the command, however it ends.
in_root() {
    local namespaces=()
    while [ "$1" != -- ]; do namespaces+=("$1"); shift; done
    shift
    run unshare --mount --pid --fork --kill-child "${namespaces[@]}" \
        env root="$root" cache="$cache" bash -euc '
            mount -t proc proc "$root/proc"
            mount --rbind /sys "$root/sys"
            mount --rbind /dev "$root/dev"
            mount -t tmpfs -o mode=1777 shm "$root/dev/shm"
            mount -t tmpfs -o mode=1777 tmp "$root/tmp"
            if [ -n "$cache" ]; then mount --bind "$cache" "$root/var/cache/apt/archives"; fi
            ip link set lo up
            exec chroot "$root" env -i HOME=/root TERM="${TERM:-dumb}" LANG=C.UTF-8 CI="${CI:-}" \
                PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin "$@"' in_root "$@"
}

# Prints the log's end when the command fails.
logged() {
    local log=$1
    shift
    "$@" > "$log" 2>&1 || { local status=$?; tail -n 40 "$log" >&2; return "$status"; }
}

if [ ! -x "$root/usr/bin/apt-get" ]; then
    echo "in-debian: Debian $release from $mirror in $root"
    # debootstrap mounts /proc in the root itself: in a mount namespace, that goes too.
    logged "$root.debootstrap.log" run unshare --mount --pid --fork --kill-child debootstrap --variant=minbase \
        --include=ca-certificates ${cache:+--cache-dir="$cache"} "$release" "$root" "$mirror"
    rm -f "$root.debootstrap.log" "$root"/etc/apt/sources.list
    root_sources > "$root/etc/apt/sources.list.d/debian.sources"
    # The cache folder belongs to the machine's root, not to the root's _apt;
    # and no service starts in the root.
    echo 'APT::Sandbox::User "root";' > "$root/etc/apt/apt.conf.d/50in-debian"
    printf '#!/bin/sh\nexit 101\n' > "$root/usr/sbin/policy-rc.d"
    chmod 755 "$root/usr/sbin/policy-rc.d"
fi
cp /etc/resolv.conf "$root/etc/resolv.conf"

# The checkout, without build folders; then the packages, with the network.
mkdir -p "$root/checkout"
git ls-files -z --cached --others --exclude-standard |
    tar --null --files-from=- --ignore-failed-read -cf - 2>/dev/null | tar -xf - -C "$root/checkout"
echo "in-debian: installing the packages in Debian $release"
logged "$root/var/log/in-debian-packages.log" in_root -- sh -c \
    'apt-get update -qq && cd /checkout && scripts/setup.sh packages &&
     if [ -n "$1" ]; then DEBIAN_FRONTEND=noninteractive apt-get install -y -qq $1; fi' \
    packages "${IN_DEBIAN_PACKAGES:-}"

# The command, in a network namespace of its own.
echo "in-debian: running $* in Debian $release"
in_root --net --ipc --uts -- sh -c 'cd /checkout && exec "$@"' command "$@"
