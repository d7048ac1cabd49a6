#!/bin/sh
# Builds the Debian package, checks it with lintian, installs it with apt-get, runs it as an unprivileged
# user under Xvfb, removes it and checks that nothing of it is left. Needs root; changes the machine's
# installed packages for the length of the check.
set -eu
top=$(cd "$(dirname "$0")/../.." && pwd)
build=$top/build/package
user=davlo-tester

cmake -S "$top" -B "$build" -DCMAKE_BUILD_TYPE=Release -DDAVLO_BUILD_TESTS=OFF >/dev/null
cmake --build "$build" -j"$(nproc)" >/dev/null
(cd "$build" && rm -f ./*.deb && cpack >/dev/null)
deb=$(ls "$build"/davlo-stopwatch_1.0.0_*.deb)
echo "package: $(basename "$deb")"

report=$(lintian "$deb" 2>&1 | grep -v 'running with root privileges' || true)
[ -n "$report" ] && echo "$report"
if echo "$report" | grep -q '^E:'; then
    echo "lintian reports errors"
    exit 1
fi

export DEBIAN_FRONTEND=noninteractive
apt-get install -y -qq "$deb" >/dev/null
files=$(dpkg -L davlo-stopwatch | while read -r path; do [ -f "$path" ] && echo "$path"; done)

id "$user" >/dev/null 2>&1 || useradd --create-home --shell /bin/sh "$user"
# The checkout may lie where the user cannot read (under /root, say): the test runs from a copy.
tests=$(mktemp -d)
cp "$top/tests/package/test_installed.py" "$top/tests/e2e/x11session.py" "$tests/"
chmod 755 "$tests" && chmod 644 "$tests"/*.py
status=0
runuser -u "$user" -- env -C "$tests" PATH=/usr/bin:/bin DAVLO_BINARY=/usr/bin/davlo-stopwatch \
    PYTHONDONTWRITEBYTECODE=1 python3 -m unittest -v test_installed || status=$?
rm -rf "$tests"

apt-get remove -y -qq davlo-stopwatch >/dev/null
for path in $files; do
    if [ -e "$path" ]; then
        echo "left behind after removal: $path"
        status=1
    fi
done
[ "$status" -eq 0 ] && echo "package installs, runs as $user and is removed cleanly"
exit "$status"
