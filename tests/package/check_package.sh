#!/bin/sh
# Builds the Debian package, checks it with lintian, installs it with apt-get, runs it as an unprivileged
# user under Xvfb, removes it and checks that nothing of it is left. Needs root. It leaves the machine as
# it found it: the test user and its home are removed at the end, pass or fail; and where a copy of the
# package is installed already the test does not run, as removing its own build would take that copy away.
set -eu
top=$(cd "$(dirname "$0")/../.." && pwd)
. "$top/scripts/common.sh"
use_builds_folder "$top"
build=$builds/package
package=davlo-stopwatch

if [ "$(id -u)" -ne 0 ]; then
    echo "check_package.sh installs a package and adds a user: run it as root" >&2
    exit 2
fi
if dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed"; then
    echo "$package $(dpkg-query -W -f='${Version}' "$package") is installed on this machine. The package" \
        "test installs its own build and removes it again, which would take that copy away: not testing." \
        "Remove it first (sudo apt-get remove $package) or test on another machine." >&2
    exit 2
fi

user=""
tests=""
installed=no
cleanup() {
    status=$?
    set +e
    [ -n "$tests" ] && rm -rf "$tests"
    if [ -n "$user" ] && id "$user" >/dev/null 2>&1; then
        # What the test started as the user (the clipboard keeper, say) ends with the user.
        for pid in $(ps -o pid= -u "$user"); do kill "$pid" 2>/dev/null; done
        userdel --remove "$user" 2>/dev/null || { sleep 1 && userdel --force --remove "$user"; }
    fi
    [ "$installed" = yes ] && apt-get remove -y -qq -o DPkg::Lock::Timeout=300 "$package" >/dev/null 2>&1
    exit "$status"
}
trap cleanup EXIT
trap 'exit 1' HUP INT TERM

note "the Debian package: building it (about 30 s the first time)"
cmake -S "$top" -B "$build" -DCMAKE_BUILD_TYPE=Release -DDAVLO_BUILD_TESTS=OFF >/dev/null
cmake --build "$build" -j"$(nproc)" >/dev/null
rm -f "$build"/*.deb
(cd "$build" && quietly cpack)
deb=$(ls "$build"/${package}_*.deb)
note "checking $(basename "$deb") with lintian (about 20 s)"
report=$(lintian "$deb" 2>&1 | grep -v 'running with root privileges' || true)
[ -n "$report" ] && echo "$report"
if echo "$report" | grep -q '^E:'; then
    echo "lintian reports errors"
    exit 1
fi

note "installing the package with apt-get"
export DEBIAN_FRONTEND=noninteractive
installed=yes
quietly apt-get install -y -qq -o DPkg::Lock::Timeout=300 --no-install-recommends "$deb"
files=$(dpkg -L "$package" | while read -r path; do [ -f "$path" ] && echo "$path"; done)
entry=/usr/share/applications/example.davlo.StopWatch.desktop
if ! grep -qx 'Exec=/usr/bin/davlo-stopwatch' "$entry"; then
    echo "the desktop entry does not start /usr/bin/davlo-stopwatch: $(grep '^Exec=' "$entry")"
    exit 1
fi

# A user of its own, named so that it cannot be someone's: made here, removed by cleanup.
user=davlo-test-$$
if id "$user" >/dev/null 2>&1; then
    echo "a user $user exists already; not touching it" >&2
    user=""
    exit 1
fi
useradd --create-home --shell /bin/sh "$user"
# The checkout may lie where the user cannot read (under /root, say): the test runs from a copy.
tests=$(mktemp -d)
cp "$top/tests/package/test_installed.py" "$top/tests/x11/x11session.py" "$top/tests/x11/vocabulary.py" "$tests/"
chmod 755 "$tests" && chmod 644 "$tests"/*.py
# The session's tools from the test build: xwmready waits until the window manager manages new windows,
# xgrab looks for the window's first paint.
if [ ! -x "$builds/test/tests/x11/xwmready" ] || [ ! -x "$builds/test/tests/x11/xgrab" ]; then
    cmake -S "$top" -B "$builds/test" >/dev/null
    cmake --build "$builds/test" --target xwmready xgrab >/dev/null
fi
install -m 755 "$builds/test/tests/x11/xwmready" "$builds/test/tests/x11/xgrab" "$tests/"
note "running the installed package as the ordinary user $user under a virtual X server (a few seconds)"
status=0
runuser -u "$user" -- env -C "$tests" PATH=/usr/bin:/bin DAVLO_BINARY=/usr/bin/davlo-stopwatch DAVLO_XWMREADY="$tests/xwmready" \
    DAVLO_XGRAB="$tests/xgrab" PYTHONDONTWRITEBYTECODE=1 python3 -m unittest -v test_installed || status=$?

note "removing the package"
quietly apt-get remove -y -qq -o DPkg::Lock::Timeout=300 "$package"
installed=no
for path in $files; do
    if [ -e "$path" ]; then
        echo "left behind after removal: $path"
        status=1
    fi
done
[ "$status" -eq 0 ] && echo "package installs, runs as an ordinary user and is removed cleanly"
exit "$status"
