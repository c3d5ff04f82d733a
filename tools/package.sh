#!/bin/sh
# Packs the release archive build/quintet-1.0.zip: the Linux brain, both Windows brains and the
# README. The Windows brains need the MinGW-w64 cross compilers (see the README).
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
staging=build/package/quintet-1.0
rm -rf build/package
mkdir -p "$staging"
cp "$linux_brain" build/mingw64/pbrain-quintet64.exe build/mingw32/pbrain-quintet.exe \
    README.md "$staging/"
(cd build/package && cmake -E tar cf ../quintet-1.0.zip --format=zip quintet-1.0)
echo "package: build/quintet-1.0.zip"
cmake -E tar tf build/quintet-1.0.zip
