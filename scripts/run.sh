#!/usr/bin/env bash
# Installs what is missing, builds and starts the editor; arguments go to the editor.
set -euo pipefail
racine="$(cd "$(dirname "$0")/.." && pwd)"
"$racine/scripts/deps.sh" --run
cmake -S "$racine" -B "$racine/build-run" -DCMAKE_BUILD_TYPE=Release -DCORVANE_BENCH=OFF >/dev/null
cmake --build "$racine/build-run" -j "$(nproc)" --target corvane
exec "$racine/build-run/corvane" "$@"
