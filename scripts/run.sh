#!/usr/bin/env bash
# Builds everything (installing what is missing) and starts the trainer.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
"$here/scripts/setup.sh" "$here/build"
exec "$here/build/bin/Wendril"
