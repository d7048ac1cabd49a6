#!/bin/sh
# A newcomer's first hour, on a Debian root made fresh with debootstrap (minbase, plus git and sudo) of the
# release given (bookworm, Debian 12, unless told otherwise; trixie is Debian 13):
# an ordinary user clones the project and runs scripts/test.sh, which must stop and print one set-up
# line; root runs that line exactly as printed; the user's scripts/test.sh must then pass. On copies of
# the fresh root, taken before any of this, the README's two install paths are followed literally and
# must give a working program, and `sudo scripts/setup.sh test` must install the same packages as the
# printed line. Needs root; takes some ten minutes a release on 15 cores. Leaves nothing behind: every mount and every
# process in the roots ends with the test, pass or fail.
set -eu
top=$(cd "$(dirname "$0")/../.." && pwd)
. "$top/scripts/common.sh"
release=${1:-bookworm}
case $release in
    bookworm) release_name="Debian 12" ;;
    trixie) release_name="Debian 13" ;;
    *) echo "check_fresh_machine.sh: unknown release '$release' (known: bookworm, trixie)" >&2 && exit 2 ;;
esac
mirror=${DAVLO_DEBIAN_MIRROR:-http://deb.debian.org/debian}
user=newcomer
checkout=/home/$user/davlo-stopwatch
started=$(date +%s)

if [ "$(id -u)" -ne 0 ]; then
    echo "check_fresh_machine.sh makes Debian roots and mounts into them: run it as root" >&2
    exit 2
fi

work=$(mktemp -d /var/tmp/davlo-fresh-machine.XXXXXX)
logs=$work/logs
mkdir "$logs"
mounts=""   # newest first
background=""

in_root() {  # root, then the command
    root=$1
    shift
    env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin LANG=C.UTF-8 TERM=dumb chroot "$root" "$@"
}
as_user() {  # root, then a shell command, run by the user in a login shell
    root=$1
    shift
    in_root "$root" runuser -l "$user" -c "$*"
}
mount_into() {  # root
    for point in proc dev dev/pts dev/shm; do
        case $point in
            proc) mount -t proc proc "$1/proc" ;;
            dev/shm) mount -t tmpfs -o mode=1777,nosuid,nodev shm "$1/dev/shm" ;;
            *) mount --bind "/$point" "$1/$point" ;;
        esac
        mounts="$1/$point $mounts"
    done
}
processes_in() {  # root: the processes whose root directory is in it (Xvfb, wineserver, the keeper)
    for proc in /proc/[0-9]*; do
        [ "$(readlink "$proc/root" 2>/dev/null)" = "$1" ] && echo "${proc#/proc/}"
    done
    return 0
}
cleanup() {
    status=$?
    set +e
    for pid in $background; do kill "$pid" 2>/dev/null; done
    wait
    for root in "$work"/*/; do
        root=${root%/}
        [ -d "$root/proc" ] || continue
        for pid in $(processes_in "$root"); do kill "$pid" 2>/dev/null; done
        sleep 1
        for pid in $(processes_in "$root"); do kill -9 "$pid" 2>/dev/null; done
    done
    for point in $mounts; do umount "$point" || umount -l "$point"; done
    if grep -q " $work" /proc/mounts; then
        echo "still mounted under $work, so it is left in place:" >&2
        grep " $work" /proc/mounts >&2
    elif [ "$status" -ne 0 ] && [ -n "${DAVLO_KEEP_FRESH_MACHINE:-}" ]; then
        echo "kept for a look: $work"
    else
        rm -rf --one-file-system "$work"
    fi
    exit "$status"
}
trap cleanup EXIT
trap 'exit 1' HUP INT TERM

fail() {  # message, then logs to show the end of
    echo "FAILED: $1" >&2
    shift
    for log in "$@"; do
        echo "--- the end of $(basename "$log"):" >&2
        tail -n 60 "$log" >&2
    done
    exit 1
}
# The README's Nth sh block in its "Installing" section, as written there.
readme_block() {
    awk -v wanted="$1" '
        /^## / { inside = ($0 ~ /^## Installing/) }
        inside && /^```sh$/ { count++; if (count == wanted) { printing = 1; next } }
        printing && /^```$/ { exit }
        printing { print }
    ' "$top/README.md"
}
# Each line with the seconds since the test began.
stamped() {
    while IFS= read -r line_read; do echo "$(($(date +%s) - started)) s: $line_read"; done
}
# Runs a command with its output in a log, showing only its "==" lines (a script's own notes) as they come.
logged() {  # log, then the command
    log=$1
    shift
    { code=0; "$@" || code=$?; echo "$code" >"$log.status"; } 2>&1 | tee "$log" |
        while IFS= read -r shown; do
            case $shown in "== "*) echo "    $(($(date +%s) - started)) s: $shown" ;; esac
        done
    return "$(cat "$log.status")"
}

[ -z "$(git -C "$top" status --porcelain --untracked-files=no)" ] ||
    note "the fresh machine ($release_name): the checkout has uncommitted changes; the clone tests its last commit"

note "the fresh machine: making a $release_name minbase root with debootstrap (about a minute)"
fresh=$work/fresh
debootstrap --variant=minbase --include=git,sudo "$release" "$fresh" "$mirror" >"$logs/debootstrap" 2>&1 ||
    fail "debootstrap" "$logs/debootstrap"
echo "127.0.1.1 $(hostname)" >>"$fresh/etc/hosts"
in_root "$fresh" useradd --create-home --shell /bin/bash --groups sudo "$user"
echo "$user ALL=(ALL) NOPASSWD: ALL" >"$fresh/etc/sudoers.d/$user"
chmod 440 "$fresh/etc/sudoers.d/$user"
# What the checkout holds, committed: its HEAD as the only branch of the repository the user clones.
git clone --quiet --bare --no-hardlinks "$top" "$fresh/var/tmp/origin.git"
git -C "$fresh/var/tmp/origin.git" update-ref refs/heads/under-test "$(git -C "$top" rev-parse HEAD)"
git -C "$fresh/var/tmp/origin.git" symbolic-ref HEAD refs/heads/under-test
in_root "$fresh" chown -R "$user:$user" /var/tmp/origin.git
as_user "$fresh" "git clone --quiet /var/tmp/origin.git $checkout"
for copy in setup package buildtree; do cp -a "$fresh" "$work/$copy"; done
for root in fresh setup package buildtree; do mount_into "$work/$root"; done

note "the fresh machine ($release_name): as $user, scripts/test.sh (must stop and print one set-up line)"
if as_user "$fresh" "cd $checkout && scripts/test.sh" >"$logs/first-test" 2>&1; then
    fail "scripts/test.sh passed on a machine without its packages" "$logs/first-test"
fi
sed 's/^/    /' "$logs/first-test"
[ "$(grep -c '^  sudo ' "$logs/first-test")" -eq 1 ] || fail "not one sudo line" "$logs/first-test"
line=$(sed -n 's/^  \(sudo .*\)/\1/p' "$logs/first-test")
[ ! -e "$fresh$checkout/build" ] || fail "the failed set-up left a build folder" "$logs/first-test"

# The other paths, on their own copies of the fresh root, while the user's tests run here.
follow_readme() {  # root, block number, binary, log
    readme_block "$2" >"$1/tmp/readme-block.sh"
    chmod 644 "$1/tmp/readme-block.sh"
    as_user "$1" "cd $checkout && yes | sh -eux /tmp/readme-block.sh" >"$4" 2>&1 || return 1
    # What the check of the installed program needs, installed only now so it cannot hide a missing one.
    in_root "$1" sh -c "DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends \
        python3 xvfb openbox xdotool xclip x11-utils x11-xserver-utils procps" >>"$4" 2>&1 || return 1
    entry=$(dirname "$(dirname "$3")")/share/applications/example.davlo.StopWatch.desktop
    grep -qx "Exec=$3" "$1$entry" || { echo "$entry does not start $3" >>"$4" && return 1; }
    # The session's tools (the check that the window manager manages new windows, the pixel grab that
    # sees the first paint), built from the checkout with the compiler and the X library the README's
    # path has just installed: that path builds no tests.
    for tool in xwmready xgrab; do
        as_user "$1" "cd $checkout && g++ -std=c++20 -O1 -o /tmp/$tool tests/x11/tools/$tool.cpp \
            \$(pkg-config --cflags --libs xcb)" >>"$4" 2>&1 || return 1
    done
    as_user "$1" "cd $checkout/tests/package && DAVLO_BINARY=$3 DAVLO_XWMREADY=/tmp/xwmready \
        DAVLO_XGRAB=/tmp/xgrab PYTHONDONTWRITEBYTECODE=1 python3 -m unittest -v test_installed" >>"$4" 2>&1
}
(
    { code=0; as_user "$work/setup" "cd $checkout && sudo scripts/setup.sh test" 2>&1 || code=$?; echo "ended: $code"; } |
        stamped >"$logs/setup-as-root"
    tail -n 1 "$logs/setup-as-root" | grep -q ' ended: 0$'
) &
background="$background $!"
setup_job=$!
(follow_readme "$work/package" 1 /usr/bin/davlo-stopwatch "$logs/readme-package") &
background="$background $!"
package_job=$!
(follow_readme "$work/buildtree" 2 "/home/$user/.local/bin/davlo-stopwatch" "$logs/readme-buildtree") &
background="$background $!"
buildtree_job=$!

note "the fresh machine ($release_name): as root, the printed line, exactly as printed: $line"
in_root "$fresh" sh -c "cd $checkout && $line" >"$logs/printed-line" 2>&1 || fail "the printed line" "$logs/printed-line"
grep 'newly installed' "$logs/printed-line" | sed 's/^/    /'

note "the fresh machine ($release_name): as $user, scripts/test.sh again (must pass)"
logged "$logs/second-test" as_user "$fresh" "cd $checkout && scripts/test.sh" ||
    fail "scripts/test.sh after the set-up" "$logs/second-test"

note "the fresh machine ($release_name): waiting for the README's install paths and the set-up as root"
wait "$setup_job" || fail "sudo scripts/setup.sh test" "$logs/setup-as-root"
sed 's/^/    /' "$logs/setup-as-root"
in_root "$fresh" dpkg-query -W -f='${Package} ${Version}\n' | sort >"$logs/packages-printed-line"
in_root "$work/setup" dpkg-query -W -f='${Package} ${Version}\n' | sort >"$logs/packages-setup"
diff "$logs/packages-printed-line" "$logs/packages-setup" >"$logs/packages-diff" ||
    fail "the printed line and the set-up as root install different packages" "$logs/packages-diff"
echo "    the printed line and sudo scripts/setup.sh test install the same $(wc -l <"$logs/packages-setup") packages"
wait "$package_job" || fail "the README's package path" "$logs/readme-package"
echo "    the README's Debian package path gives a package that runs"
wait "$buildtree_job" || fail "the README's build tree path" "$logs/readme-buildtree"
echo "    the README's build tree path to ~/.local gives a program that runs, its menu entry by full path"
background=""
note "the fresh machine ($release_name): passed in $(($(date +%s) - started)) s"
