#!/bin/bash
# Configures and builds the app, quillo-bridge, the UI and all tests into build/.
set -euo pipefail
cd "$(dirname "$0")/.."
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUILLO_BUILD_UI=ON -DQUILLO_SANITIZE=OFF -DQUILLO_CORE_ONLY=OFF >/dev/null
ninja -C build
