#!/bin/bash
# Sets up a fresh Debian 12 machine, builds everything and runs every test headless:
# style and static checks, the UI's unit tests, the native tests (also under ASan + UBSan),
# end to end in Chromium against quillo-bridge, and the desktop app under Xvfb.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/setup.sh
step() { printf '\n=== %s\n' "$*"; }

step "format (clang-format)"
mapfile -t sources < <(git ls-files 'src/*.cpp' 'src/*.h' 'tools/*.cpp' 'bench/*.cpp' 'bench/*.h')
clang-format --dry-run --Werror "${sources[@]}"

# The build also generates the UI client's command list from the native tables; the committed
# copy in ui/src/bridge is checked against it by ctest (ui.commands_current).
step "build"
scripts/build.sh

step "UI: types, lint, format, unit tests"
(cd ui && npm run --silent lint && npx vitest run)

step "static analysis (clang-tidy)"
scripts/tidy.sh build

step "native, end-to-end and desktop tests"
# -noreset: Xvfb otherwise resets whenever its last client leaves, and a program connecting
# during the reset is refused ("cannot open display").
(cd build && xvfb-run -a -s "-screen 0 1600x1000x24 -noreset" ctest --output-on-failure --timeout 600 -j2)
# Tests that skip (the corpus sweeps without a corpus) say why on a line starting "skipped: ".
awk '/^[0-9]+\/[0-9]+ Test: /{name=$3} /^skipped: /{print "  " name ": " substr($0, 10)}' \
  build/Testing/Temporary/LastTest.log

step "core under AddressSanitizer + UndefinedBehaviorSanitizer"
cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DQUILLO_SANITIZE=ON -DQUILLO_CORE_ONLY=ON -DQUILLO_BUILD_UI=OFF >/dev/null
ninja -C build-asan quillo_core_tests quillo_dispatch_tests quillo-bridge
(cd build-asan && LSAN_OPTIONS=suppressions=$PWD/../scripts/lsan.supp ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  ctest --output-on-failure -L core -j2)

step "all tests passed"
