#!/usr/bin/env bash
# Fails if a Windows binary imports a DLL that is not part of Windows itself: the deliverables are
# linked statically (C++ runtime, winpthreads, codecs) so that nothing needs to be copied beside them.
# Usage: check-imported-dlls.sh objdump binary...
set -euo pipefail

objdump="$1"
shift

# DLLs that every 64-bit Windows since 7 has in its system folder.
system_dlls=(advapi32.dll comdlg32.dll d2d1.dll dwrite.dll dxgi.dll gdi32.dll imm32.dll kernel32.dll
             msvcrt.dll ole32.dll oleaut32.dll shell32.dll shlwapi.dll user32.dll uxtheme.dll
             version.dll wininet.dll winmm.dll ws2_32.dll wsock32.dll)
system_list=" ${system_dlls[*]} "

status=0
for binary in "$@"; do
    imports="$("$objdump" -p "$binary" | awk '/DLL Name:/ { print tolower($3) }' | sort -u)"
    if [ -z "$imports" ]; then
        echo "$binary: no import table found" >&2
        status=1
        continue
    fi
    echo "$binary imports:" $imports
    for dll in $imports; do
        case "$system_list" in
            *" $dll "*) ;;
            *)
                echo "$binary needs $dll, which Windows does not supply" >&2
                status=1
                ;;
        esac
    done
done
exit $status
