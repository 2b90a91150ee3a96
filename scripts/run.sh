#!/usr/bin/env bash
# Sets up the machine, builds the client and runs its main job on the sample package.
# Extra arguments go to the client (default: 10 seconds of real time).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/setup.sh"
"$root/scripts/build.sh" release mmoclient
args=("$@")
[ ${#args[@]} -eq 0 ] && args=(--seconds 10)
exec "$root/build/release/src/app/mmoclient" --package "$root/build/release/package" --data "$root/build/run-data" "${args[@]}"
