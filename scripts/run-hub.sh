#!/bin/sh
# Runs the trainer with a local wendrilhub: starts the server on its own store (set up with a
# demo school and the web addresses on first use), points Install.ini beside the trainer at
# it, runs the trainer, and stops the server when the trainer exits.
#
# Usage: scripts/run-hub.sh [BIN_DIR] [-- TRAINER_ARGUMENTS...]
#   BIN_DIR             folder holding Wendril and wendrilhub (default: build/bin)
#   WENDRIL_HUB_STORE   the server's store (default: $XDG_DATA_HOME/wendrilhub/hub.db,
#                       that is ~/.local/share/wendrilhub/hub.db)
set -eu

here=$(cd "$(dirname "$0")/.." && pwd)
bin=$here/build/bin
if [ $# -gt 0 ] && [ "$1" != "--" ]; then
    bin=$1
    shift
fi
[ $# -gt 0 ] && [ "$1" = "--" ] && shift
bin=$(cd "$bin" && pwd)

for program in wendrilhub Wendril; do
    if [ ! -x "$bin/$program" ]; then
        echo "run-hub.sh: $bin/$program is missing; build first" >&2
        exit 1
    fi
done

store=${WENDRIL_HUB_STORE:-${XDG_DATA_HOME:-$HOME/.local/share}/wendrilhub/hub.db}
mkdir -p "$(dirname "$store")"
chmod 700 "$(dirname "$store")"

# First use only: a demo school whose random password is shown now and never again.
"$bin/wendrilhub" --store "$store" admin init-demo

work=$(mktemp -d)
hub=
stop() {
    if [ -n "$hub" ]; then
        kill "$hub" 2>/dev/null || true
        wait "$hub" 2>/dev/null || true
    fi
    rm -rf "$work"
}
trap stop EXIT
trap 'exit 130' INT
trap 'exit 143' TERM HUP

"$bin/wendrilhub" --store "$store" --address 127.0.0.1 --ports 0,0,0 \
    --install-ini "$bin/Install.ini" --ready-file "$work/ready" &
hub=$!

tries=0
while [ ! -f "$work/ready" ]; do
    if ! kill -0 "$hub" 2>/dev/null; then
        hub=
        echo "run-hub.sh: wendrilhub did not start" >&2
        exit 1
    fi
    tries=$((tries + 1))
    if [ $tries -gt 200 ]; then
        echo "run-hub.sh: wendrilhub did not start in time" >&2
        exit 1
    fi
    sleep 0.05
done

status=0
"$bin/Wendril" "$@" || status=$?
exit $status
