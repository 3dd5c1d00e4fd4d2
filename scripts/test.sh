#!/usr/bin/env bash
# Installs what is missing, builds and runs every test. Exits non-zero on any failure.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/deps.sh

jobs=$(nproc)
werror=OFF
[ -n "${CI:-}" ] && werror=ON

cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCORVANE_WERROR=$werror
cmake --build build -j "$jobs"
(cd build && QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j "$jobs" --timeout 600)

if [ "${CORVANE_TESTS_RAPIDES:-}" != "1" ]; then
  # The reader and an editing session under libFuzzer for a bounded time each; the
  # long log goes to a file.
  if [ -x scripts/fuzz.sh ]; then
    mkdir -p build
    if ./scripts/fuzz.sh > build/fuzz.log 2>&1; then
      echo "Fuzzing : rien trouvé ($(grep -E '^Done|DONE' build/fuzz.log | paste -sd ';' -))"
    else
      tail -n 60 build/fuzz.log
      echo "Fuzzing : défaut trouvé (journal complet : build/fuzz.log)"
      exit 1
    fi
  fi

  # The whole suite again under the address and undefined-behaviour sanitizers.
  cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=Debug -DCORVANE_WERROR=$werror \
        -DCORVANE_SANITIZE=ON -DCORVANE_BENCH=OFF
  cmake --build build-asan -j "$jobs"
  (cd build-asan && QT_QPA_PLATFORM=offscreen ASAN_OPTIONS=detect_leaks=1 \
     UBSAN_OPTIONS=print_stacktrace=1 ctest --output-on-failure -j "$jobs" --timeout 900)
fi
