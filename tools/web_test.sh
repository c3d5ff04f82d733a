#!/bin/sh
# The board page's tests: builds the WebAssembly module and a sanitizer build of it, the page in
# one file and the release archive, installs the test's npm packages from their lock file when
# they are missing, checks both modules' replies in node against the native brain (and the
# easier depths' against the reference search beside it, NATIVE_BRAIN's bench/
# quintet_reference_brain), and plays whole games on the page in Debian's chromium at desktop
# and phone sizes, served and from files, each reply checked against the native brain fed the
# same commands. Exits 0 with "web: skipped: <reason>" where emcc, chromium or node is missing.
# Usage: tools/web_test.sh NATIVE_BRAIN   (for example build/release/pbrain-quintet)
set -eu
if [ $# -ne 1 ]; then
    echo "usage: tools/web_test.sh NATIVE_BRAIN" >&2
    exit 2
fi
brain=$(realpath "$1")
cd "$(dirname "$0")/.."

skip() {
    echo "web: skipped: $1"
    exit 0
}
command -v emcc >/dev/null 2>&1 || skip "emcc is missing (Debian package emscripten)"
command -v node >/dev/null 2>&1 || skip "node is missing (Debian package nodejs)"
command -v npm >/dev/null 2>&1 || skip "npm is missing (Debian package npm)"
chromium=${CHROMIUM:-$(command -v chromium || true)}
[ -n "$chromium" ] || skip "chromium is missing (Debian package chromium)"
[ -x "$brain" ] || {
    echo "web: the native brain $1 is missing" >&2
    exit 1
}
reference=$(dirname "$brain")/bench/quintet_reference_brain
[ -x "$reference" ] || {
    echo "web: the reference brain $reference is missing: build the release preset" >&2
    exit 1
}

# Warnings are errors here, as in the native builds; a later plain configure keeps the setting.
# The sanitizer build of the module, in its own folder, serves the module tests alone.
export NODE_PATH=/usr/share/nodejs
cmake --preset wasm -DQUINTET_WERROR=ON >/dev/null
tools/web.sh --build-only
cmake --preset wasm -B build/wasm/sanitize -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUINTET_SANITIZE=ON \
    -DQUINTET_WERROR=ON >/dev/null
cmake --build build/wasm/sanitize -j 3
sanitized=$(realpath build/wasm/sanitize)
# The archive whose unpacked page the browser test opens from a file.
tools/package.sh "$brain" >/dev/null

# puppeteer-core drives the installed chromium and must never fetch a browser of its own.
export PUPPETEER_SKIP_DOWNLOAD=1
cd web/test
if [ ! -f node_modules/.package-lock.json ] || [ package-lock.json -nt node_modules/.package-lock.json ]; then
    npm ci --no-audit --no-fund
fi

export QUINTET_BRAIN="$brain" QUINTET_REFERENCE_BRAIN="$reference" CHROMIUM="$chromium"
QUINTET_MODULE="$sanitized" node --test module_test.mjs
# Two test files at a time: each runs a chromium, on a machine that others share.
node --test --test-concurrency=2 module_test.mjs game_test.mjs browser_test.mjs board_features_test.mjs screens_test.mjs
echo "web: screenshots in build/wasm/board-page.png, board-page-phone.png and board-page-landscape.png"
