#!/usr/bin/env bash
# Builds everything (installing what is missing) and starts the trainer with a local
# wendrilhub on its embedded store, stopped again when the trainer exits.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
"$here/scripts/setup.sh" "$here/build"
exec "$here/scripts/run-hub.sh" "$here/build/bin"
