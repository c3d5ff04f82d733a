#!/bin/sh
# Cross-builds the Windows brains (presets mingw64 and mingw32), checks that they need no
# runtime DLL, and runs the protocol case table against them under wine.
# Usage: tools/check_windows.sh [process_test executable]
# A step whose tools are missing is skipped with a line saying why; a failure exits non-zero.
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"

process_test=
if [ $# -gt 0 ]; then
    [ -x "$1" ] || { echo "check_windows: $1 is not an executable" >&2; exit 1; }
    process_test=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
fi
# The brain's command reaches process_test as one whitespace-separated line.
case "$root" in
    *[[:space:]]*) echo "check_windows: $root holds white space" >&2; exit 1 ;;
esac

skipped=0
skip() {
    echo "check_windows: skipped $1"
    skipped=$((skipped + 1))
}

# A warning that shows only in the Windows branches must fail here, so every file is
# compiled anew.
build_preset() {
    log=build/$1/check_windows.log
    mkdir -p "build/$1"
    if ! { cmake --preset "$1" >"$log" 2>&1 &&
        cmake --build --preset "$1" --clean-first -j2 >>"$log" 2>&1; }; then
        cat "$log"
        echo "check_windows: preset $1 failed to build" >&2
        exit 1
    fi
    if grep -i 'warning' "$log"; then
        echo "check_windows: preset $1 built with warnings (log: $log)" >&2
        exit 1
    fi
}

# The manager starts the brain from a bare folder, where only Windows' own DLLs exist.
check_dlls() {
    dlls=$("$2-objdump" -p "$1" | sed -n 's/^[[:space:]]*DLL Name: //p')
    echo "check_windows: $1 imports $(echo "$dlls" | paste -sd ' ' -)"
    for dll in $dlls; do
        case $(echo "$dll" | tr '[:upper:]' '[:lower:]') in
            kernel32.dll | msvcrt.dll | ucrtbase.dll | api-ms-win-crt-*.dll) ;;
            *) echo "check_windows: $1 needs $dll, which Windows does not ship" >&2; exit 1 ;;
        esac
    done
}

exe64=build/mingw64/pbrain-quintet64.exe
exe32=build/mingw32/pbrain-quintet.exe
built64=no
built32=no
for triplet_preset in x86_64-w64-mingw32:mingw64 i686-w64-mingw32:mingw32; do
    triplet=${triplet_preset%%:*}
    preset=${triplet_preset#*:}
    if command -v "$triplet-g++" >/dev/null 2>&1; then
        build_preset "$preset"
        if [ "$preset" = mingw64 ]; then
            check_dlls "$exe64" "$triplet"
            built64=yes
        else
            check_dlls "$exe32" "$triplet"
            built32=yes
        fi
        echo "check_windows: preset $preset built without warnings"
    else
        skip "preset $preset: no $triplet-g++ (package g++-mingw-w64-$(echo "${triplet%%-*}" | sed 's/_/-/'))"
    fi
done

loader64=
for candidate in "$(command -v wine64 2>/dev/null || true)" /usr/lib/wine/wine64 "$(command -v wine 2>/dev/null || true)"; do
    if [ -n "$candidate" ] && [ -x "$candidate" ]; then
        loader64=$candidate
        break
    fi
done
# Debian's 32-bit loader. wine64 alone starts a 32-bit program, which then dies before
# main and exits 0 with no output, so the run is skipped rather than tried.
loader32=
[ -x /usr/lib/wine/wine ] && loader32=/usr/lib/wine/wine

export WINEDEBUG=-all

# Runs the case table with the brain "$1 $2". Each loader gets a prefix of its own, set up
# on its first start, so that a prefix made before a 32-bit loader came is never reused.
run_table() {
    export WINEPREFIX="$root/build/win-wineprefix$3"
    if [ ! -f "$WINEPREFIX/system.reg" ]; then
        echo "check_windows: setting up $WINEPREFIX"
        started=$(date +%s)
        # A first set-up now and then fails to load wine's own kernel32.dll (status
        # c0000135) and passes when tried again on an empty prefix.
        "$1" wineboot --init >"$WINEPREFIX.log" 2>&1 || {
            echo "check_windows: wine failed to set up $WINEPREFIX once; trying again"
            rm -rf "$WINEPREFIX"
            "$1" wineboot --init >"$WINEPREFIX.log" 2>&1
        } || {
            cat "$WINEPREFIX.log"
            echo "check_windows: wine could not set up $WINEPREFIX" >&2
            exit 1
        }
        echo "check_windows: wine prefix ready after $(($(date +%s) - started)) s"
    fi
    echo "check_windows: protocol table with $1 $2"
    # One wine server for the whole table, with wine's own services started here, away from
    # the brain's pipes: a service that a brain's start spawned would inherit its output and
    # keep it open after the brain has exited. It also spares every brain start a new server.
    server=$(dirname "$1")/wineserver
    [ -x "$server" ] || server=wineserver
    "$server" -p 2>/dev/null || true
    "$1" wineboot </dev/null >/dev/null 2>&1 || true
    status=0
    QUINTET_BRAIN="$1 $2" "$process_test" || status=$?
    # Now and then wine itself fails to start a brain (exit status 1 after some 16 ms, no
    # reply; seen on the 32-bit loader in fresh prefixes), so a failed table runs once more,
    # and only a second failure counts: a fault of the brain that shows on every run still
    # fails the check.
    if [ "$status" -ne 0 ]; then
        echo "check_windows: protocol table failed once for $2 under wine; running it again"
        status=0
        QUINTET_BRAIN="$1 $2" "$process_test" || status=$?
    fi
    "$server" -k 2>/dev/null || true
    if [ "$status" -ne 0 ]; then
        echo "check_windows: protocol table failed for $2 under wine" >&2
        exit 1
    fi
}

if [ -z "$process_test" ]; then
    skip "wine runs: no process_test executable given"
elif [ -z "$loader64" ]; then
    skip "wine runs: no wine loader (wine64, /usr/lib/wine/wine64 or wine; package wine64)"
else
    if [ "$built64" = yes ]; then
        run_table "$loader64" "$root/$exe64" 64
    else
        skip "64-bit exe under wine: it was not built"
    fi
    if [ "$built32" = no ]; then
        skip "32-bit exe under wine: it was not built"
    elif [ -z "$loader32" ]; then
        skip "32-bit exe under wine: no 32-bit loader /usr/lib/wine/wine (package wine32:i386)"
    else
        run_table "$loader32" "$root/$exe32" 32
    fi
fi

echo "check_windows: finished, $skipped step(s) skipped"
