#!/usr/bin/env bash
# Configures and builds one flavour: "test" (-O1 -g, AddressSanitizer and UBSan, the tests) or
# "release" (optimised client and benchmarks). Extra arguments are ninja targets.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
flavour=${1:-release}
shift || true
case "$flavour" in
  test) flags=(-DMM_TEST_BUILD=ON) ;;
  release) flags=(-DCMAKE_BUILD_TYPE=Release -DMM_BUILD_BENCH=ON) ;;
  *) echo "build.sh: unknown flavour '$flavour' (test or release)" >&2; exit 2 ;;
esac
dir="$root/build/$flavour"
cmake -S "$root" -B "$dir" -G Ninja "${flags[@]}" >/dev/null
ninja -C "$dir" "$@"
