# shellcheck shell=sh
# Sourced by the scripts: the one-line notes that say what a long step is doing, quiet commands that
# still show what went wrong, and where builds go.

note() {
    echo "== $*"
}

# Runs a command with its output held back, and shows that output only if the command fails.
quietly() {
    held=$(mktemp)
    if "$@" >"$held" 2>&1; then
        rm -f "$held"
        return 0
    else
        code=$?
        cat "$held" >&2
        rm -f "$held"
        return "$code"
    fi
}

# Sets builds to the folder that holds the build folders of the checkout at $1. It is build/ in the
# checkout when the checkout belongs to whoever runs the script. Otherwise (root running in a user's
# clone, say) the builds go to the running user's own cache, so that the checkout's owner never finds
# files there that they cannot change or remove.
use_builds_folder() {
    if [ "$(stat -c %u "$1")" = "$(id -u)" ]; then
        builds=$1/build
        return 0
    fi
    own_home=$(getent passwd "$(id -u)" | cut -d: -f6)
    checkout_key=$(printf '%s' "$1" | sha256sum | cut -c1-8)
    builds=${own_home:-/var/tmp}/.cache/davlo-stopwatch/$(basename "$1")-$checkout_key
    if [ -z "${DAVLO_BUILDS_NOTED:-}" ]; then
        note "the checkout belongs to $(stat -c %U "$1"): the builds go to $builds"
        export DAVLO_BUILDS_NOTED=1
    fi
}
