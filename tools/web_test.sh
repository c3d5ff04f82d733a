#!/bin/sh
# The board page's tests: builds the WebAssembly module, installs the test's npm packages from
# their lock file when they are missing, checks the module's replies on the bench suite against
# the native brain, and plays whole games on the page in Debian's chromium, each reply checked
# against the native brain fed the same commands. Exits 0 with "web: skipped: <reason>" where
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
export NODE_PATH=/usr/share/nodejs
cmake --preset wasm -DQUINTET_WERROR=ON >/dev/null
tools/web.sh --build-only

# puppeteer-core drives the installed chromium and must never fetch a browser of its own.
export PUPPETEER_SKIP_DOWNLOAD=1
cd web/test
if [ ! -f node_modules/.package-lock.json ] || [ package-lock.json -nt node_modules/.package-lock.json ]; then
    npm ci --no-audit --no-fund
fi

export QUINTET_BRAIN="$brain" CHROMIUM="$chromium"
# One pass is enough to compare the replies; the timing figures need more (see the README).
node speed_bench.mjs 1 >../../build/wasm/speed.txt || {
    cat ../../build/wasm/speed.txt
    exit 1
}
echo "web: the module's replies on the bench suite are the native brain's"
node --test game_test.mjs browser_test.mjs
echo "web: screenshots in build/wasm/finished-game.png and build/wasm/phone.png"
