#!/bin/sh
# The board page's tests: builds the WebAssembly module and a sanitizer build of it, installs
# the test's npm packages from their lock file when they are missing, checks both modules'
# replies in node against the native brain, and plays whole games on the page in Debian's
# chromium, each reply checked against the native brain fed the same commands. Exits 0 with "web: skipped: <reason>" where
# emcc, chromium or node is missing.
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

# Warnings are errors here, as in the native builds; a later plain configure keeps the setting.
# The sanitizer build of the module, in its own folder, serves the module tests alone.
export NODE_PATH=/usr/share/nodejs
cmake --preset wasm -DQUINTET_WERROR=ON >/dev/null
tools/web.sh --build-only
cmake --preset wasm -B build/wasm/sanitize -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUINTET_SANITIZE=ON \
    -DQUINTET_WERROR=ON >/dev/null
cmake --build build/wasm/sanitize -j 3
sanitized=$(realpath build/wasm/sanitize)

# puppeteer-core drives the installed chromium and must never fetch a browser of its own.
export PUPPETEER_SKIP_DOWNLOAD=1
cd web/test
if [ ! -f node_modules/.package-lock.json ] || [ package-lock.json -nt node_modules/.package-lock.json ]; then
    npm ci --no-audit --no-fund
fi

export QUINTET_BRAIN="$brain" CHROMIUM="$chromium"
QUINTET_MODULE="$sanitized" node --test module_test.mjs
node --test module_test.mjs game_test.mjs browser_test.mjs
echo "web: screenshots in build/wasm/finished-game.png and build/wasm/phone.png"
