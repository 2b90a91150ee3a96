#!/usr/bin/env bash
# Sets up the machine, builds everything and runs every test: under AddressSanitizer and UBSan,
# then again under ThreadSanitizer.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/setup.sh"
"$root/scripts/build.sh" test
(cd "$root/build/test" && ctest --output-on-failure -j"$(nproc)")
"$root/scripts/build.sh" tsan
(cd "$root/build/tsan" && ctest --output-on-failure -j"$(nproc)")
# The client and the benchmarks must keep building optimised.
"$root/scripts/build.sh" release
