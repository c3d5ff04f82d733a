#!/bin/sh
# Builds the brain's WebAssembly module (the wasm preset, Debian's emscripten), copies it into
# web/module/ beside the board page, builds the page as one file that plays from a file://
# address (build/wasm/page/index.html), and serves web/ on http://localhost:8000/ until Ctrl-C.
# Usage: tools/web.sh [--build-only] [port]
set -eu
cd "$(dirname "$0")/.."
build_only=false
if [ "${1:-}" = "--build-only" ]; then
    build_only=true
    shift
fi
port=${1:-8000}
if ! command -v emcc >/dev/null 2>&1; then
    echo "web: emcc is missing: install Debian's emscripten package (apt-get install emscripten)" >&2
    exit 1
fi
# Debian's emscripten runs its JavaScript optimiser with the system's node modules.
export NODE_PATH=/usr/share/nodejs
cmake --preset wasm >/dev/null
cmake --build --preset wasm
mkdir -p web/module
cp build/wasm/quintet.js build/wasm/quintet.wasm web/module/
mkdir -p build/wasm/page
node web/one-file.mjs build/wasm build/wasm/page/index.html
if [ "$build_only" = true ]; then
    echo "web: built web/module/quintet.js and quintet.wasm, and build/wasm/page/index.html"
    exit 0
fi
echo "web: open http://localhost:$port/ (Ctrl-C stops the server)"
exec python3 -m http.server "$port" --bind 127.0.0.1 --directory web
