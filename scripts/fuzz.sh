#!/usr/bin/env bash
# Runs the document reader under libFuzzer (clang-14, address and undefined-behaviour
# sanitizers) for a bounded time on a copy of its seed corpus. Exits non-zero when
# it finds a crash, a hang (over 1 s), a leak or an input using over 256 MB.
set -euo pipefail
cd "$(dirname "$0")/.."
duree="${CORVANE_FUZZ_SECONDES:-180}"

cmake -S . -B build-fuzz -DCMAKE_CXX_COMPILER=clang++-14 -DCMAKE_BUILD_TYPE=RelWithDebInfo \
      -DCORVANE_FUZZ=ON -DCORVANE_SANITIZE=ON -DCORVANE_BENCH=OFF
cmake --build build-fuzz -j "$(nproc)" --target fuzz_lecture

corpus="$(mktemp -d)"
trap 'rm -rf "$corpus"' EXIT
cp fuzz/corpus/fuzz_lecture/* "$corpus"/
# Findings are kept in the build folder for a look afterwards.
artefacts="$PWD/build-fuzz/artefacts"
mkdir -p "$artefacts"

# ASan holds freed memory back; every reading frees a whole track, so keep that
# quarantine small enough for the memory limit to measure the reading itself.
ASAN_OPTIONS=detect_leaks=1:quarantine_size_mb=16 UBSAN_OPTIONS=print_stacktrace=1 \
  ./build-fuzz/fuzz/fuzz_lecture "$corpus" -max_total_time="$duree" -timeout=1 -rss_limit_mb=256 \
  -artifact_prefix="$artefacts/" -print_final_stats=1

# The import readers (MusicXML with .mxl, Guitar Pro 3 to 5) and their conversion,
# a minute each by default, on copies of their seed corpora.
duree_import="${CORVANE_FUZZ_IMPORT_SECONDES:-60}"
cmake --build build-fuzz -j "$(nproc)" --target fuzz_import_musicxml fuzz_import_guitar_pro
for harnais in fuzz_import_musicxml fuzz_import_guitar_pro; do
  mkdir -p "$corpus/$harnais"
  cp fuzz/corpus/$harnais/* "$corpus/$harnais"/
  ASAN_OPTIONS=detect_leaks=1:quarantine_size_mb=16 UBSAN_OPTIONS=print_stacktrace=1 \
    ./build-fuzz/fuzz/$harnais "$corpus/$harnais" -max_total_time="$duree_import" -timeout=2 -rss_limit_mb=256 \
    -artifact_prefix="$artefacts/$harnais-" -print_final_stats=1
done
