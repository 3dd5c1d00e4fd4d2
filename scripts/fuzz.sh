#!/usr/bin/env bash
# Runs the fuzz harnesses under libFuzzer (clang-14, address and undefined-behaviour
# sanitizers), each for a bounded time on a copy of its seed corpus: the document
# reader (fuzz_lecture), then an editing session that opens, edits, draws, exports,
# saves and reads back (fuzz_edition). Exits non-zero when one finds a crash, a hang
# (over 1 s for a reading, 5 s for a session), a leak or an input using too much
# memory. CORVANE_FUZZ_SECONDES sets the time of each (90 s by default).
set -euo pipefail
cd "$(dirname "$0")/.."
duree="${CORVANE_FUZZ_SECONDES:-90}"

cmake -S . -B build-fuzz -DCMAKE_CXX_COMPILER=clang++-14 -DCMAKE_BUILD_TYPE=RelWithDebInfo \
      -DCORVANE_FUZZ=ON -DCORVANE_SANITIZE=ON -DCORVANE_BENCH=OFF
cmake --build build-fuzz -j "$(nproc)" --target fuzz_lecture fuzz_edition

travail="$(mktemp -d)"
# The sessions save and export every run: into memory when the machine has a tmpfs.
fichiers="$(mktemp -d "$([ -d /dev/shm ] && [ -w /dev/shm ] && echo /dev/shm || echo "${TMPDIR:-/tmp}")/corvane-fuzz-XXXXXX")"
trap 'rm -rf "$travail" "$fichiers"' EXIT
# Findings are kept in the build folder for a look afterwards.
artefacts="$PWD/build-fuzz/artefacts"
mkdir -p "$artefacts"

# ASan holds freed memory back; every run frees a whole track, so keep that
# quarantine small enough for the memory limit to measure the run itself.
export ASAN_OPTIONS=detect_leaks=1:quarantine_size_mb=16 UBSAN_OPTIONS=print_stacktrace=1

fuzzer() {
  local nom=$1 delai=$2 memoire=$3
  mkdir -p "$travail/$nom"
  cp "fuzz/corpus/$nom"/* "$travail/$nom"/
  echo "=== $nom, ${duree} s"
  TMPDIR="$fichiers" ./build-fuzz/fuzz/"$nom" "$travail/$nom" -max_total_time="$duree" -timeout="$delai" \
    -rss_limit_mb="$memoire" -artifact_prefix="$artefacts/$nom-" -print_final_stats=1
}

fuzzer fuzz_lecture 1 256
fuzzer fuzz_edition 5 512

# The import readers (MusicXML with .mxl, Guitar Pro 3 to 5) and their conversion,
# a minute each by default (CORVANE_FUZZ_IMPORT_SECONDES).
cmake --build build-fuzz -j "$(nproc)" --target fuzz_import_musicxml fuzz_import_guitar_pro
duree="${CORVANE_FUZZ_IMPORT_SECONDES:-60}"
fuzzer fuzz_import_musicxml 2 256
fuzzer fuzz_import_guitar_pro 2 256
