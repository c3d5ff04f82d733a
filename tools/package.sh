#!/bin/sh
# Packs the release archive build/quintet-1.0.zip: the Linux brain, both Windows brains, all
# three stripped, the board page built into one file with its WebAssembly module
# (web/index.html, which plays when opened from the unpacked folder and on a static host), the
# README and the LICENSE. The Windows brains need the MinGW-w64 cross compilers and the
# module Debian's emscripten (see the README).
# Usage: tools/package.sh [Linux brain]   (without it, the release preset is built first)
set -eu
linux_brain=${1:-}
cd "$(dirname "$0")/.."
presets="mingw64 mingw32"
if [ -z "$linux_brain" ]; then
    presets="release $presets"
    linux_brain=build/release/pbrain-quintet
fi
for preset in $presets; do
    cmake --preset "$preset" >/dev/null
    cmake --build --preset "$preset" --target pbrain-quintet
done
tools/web.sh --build-only

staging=build/package/quintet-1.0
rm -rf build/package
mkdir -p "$staging/web"
cp "$linux_brain" "$staging/pbrain-quintet"
cp build/mingw64/pbrain-quintet64.exe build/mingw32/pbrain-quintet.exe README.md LICENSE "$staging/"
# The builds keep their symbols for profiling and debugging; the released copies need none.
strip "$staging/pbrain-quintet"
x86_64-w64-mingw32-strip "$staging/pbrain-quintet64.exe"
i686-w64-mingw32-strip "$staging/pbrain-quintet.exe"
# The page in one file: a browser opens it from the folder, where it loads no module script
# and starts no worker from a file; no tests, no npm packages.
cp build/wasm/page/index.html "$staging/web/"
(cd build/package && cmake -E tar cf ../quintet-1.0.zip --format=zip quintet-1.0)
echo "package: build/quintet-1.0.zip"
cmake -E tar tf build/quintet-1.0.zip
