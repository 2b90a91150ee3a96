#!/usr/bin/env bash
# Configures and builds one flavour: "test" (-O1 -g, AddressSanitizer and UBSan, the tests),
# "tsan" (the tests again, with ThreadSanitizer in place of ASan and UBSan), "release" (optimised
# client and benchmarks) or "fuzz" (clang, libFuzzer coverage, AddressSanitizer and UBSan, the fuzz
# targets; scripts/fuzz.sh runs them). Extra arguments are ninja targets.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
flavour=${1:-release}
shift || true
case "$flavour" in
  test) flags=(-DMM_TEST_BUILD=ON
               "-DMM_SANITIZE=-fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer") ;;
  # -Wno-tsan: asio's completion fences, which ThreadSanitizer does not model, warn at every use;
  # the queues they sit on are locked as well.
  tsan) flags=(-DMM_TEST_BUILD=ON "-DMM_SANITIZE=-fsanitize=thread -fno-omit-frame-pointer -Wno-tsan") ;;
  release) flags=(-DCMAKE_BUILD_TYPE=Release -DMM_BUILD_BENCH=ON) ;;
  fuzz) flags=(-DMM_FUZZ_BUILD=ON -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++) ;;
  *) echo "build.sh: unknown flavour '$flavour' (test, tsan, release or fuzz)" >&2; exit 2 ;;
esac
dir="$root/build/$flavour"
cmake -S "$root" -B "$dir" -G Ninja "${flags[@]}" >/dev/null
ninja -C "$dir" "$@"
