#!/usr/bin/env bash
# Checks Windows module files (.mexw64 DLLs) as a host on Windows meets them,
# from their export and import tables (objdump -p):
# - they export exactly mexFunction and mexfilerequiredapiversion;
# - they import from libmx.dll, libmex.dll and Windows' own DLLs only (no
#   MinGW runtime DLL: the host ships none);
# - every name imported from libmx.dll / libmex.dll is one that MATLAB's
#   libraries export (the lists in API_DIR, one name a line; a version suffix
#   such as "@@v7.3" is ignored).
#
#   check_windows_modules.sh OBJDUMP API_DIR MODULE_FILE...
set -euo pipefail
objdump="$1"
api_dir="$2"
shift 2

names_of() { sed 's/@.*//' "$1" | sort -u; }
mx_names=$(names_of "$api_dir/libmx-exports.txt")
mex_names=$(names_of "$api_dir/libmex-exports.txt")

# DLLs every Windows installation has: the kernel and the C runtime (the old
# msvcrt.dll or the universal one, reached through its api-ms-win-crt-* sets).
system_dll='^(kernel32|msvcrt|ucrtbase|api-ms-win-crt-[a-z0-9-]+)\.dll$'

failed=0
fail() {
  echo "check_windows_modules: $1" >&2
  failed=1
}

for file in "$@"; do
  name=$(basename "$file")
  table=$("$objdump" -p "$file")

  # "[Ordinal/Name Pointer] Table" lists the exported names, "[   0] name".
  exports=$(awk '/^\[Ordinal\/Name Pointer\] Table/ {on = 1; next}
                 on && /^\t\[ *[0-9]+\] / {print $NF; next}
                 on {on = 0}' <<<"$table" | sort)
  expected=$(printf '%s\n' mexFunction mexfilerequiredapiversion)
  [ "$exports" = "$expected" ] || fail "$name exports [$(echo $exports)], not exactly mexFunction and mexfilerequiredapiversion"

  # "DLL Name: X" opens each DLL's imports: "<vma> <hint> <name>" lines.
  imports=$(awk '/^\tDLL Name: / {dll = $3; print dll " -"; next}
                 dll != "" && /^\t[0-9a-f]+\t/ {print dll " " $NF; next}
                 /^$/ {next}
                 !/^\tvma:/ {dll = ""}' <<<"$table")
  [ -n "$imports" ] || fail "$name: no import table found"
  for dll in $(awk '{print $1}' <<<"$imports" | sort -u); do
    lower=$(tr 'A-Z' 'a-z' <<<"$dll")
    case "$lower" in
      libmx.dll) allowed="$mx_names" ;;
      libmex.dll) allowed="$mex_names" ;;
      *)
        grep -Eq "$system_dll" <<<"$lower" || fail "$name imports from $dll, which a Windows host does not provide"
        continue ;;
    esac
    unknown=$(awk -v d="$dll" '$1 == d && $2 != "-" {print $2}' <<<"$imports" | sort -u |
              comm -23 - <(echo "$allowed"))
    [ -z "$unknown" ] || fail "$name imports from $dll what MATLAB's $dll does not export: $(echo $unknown)"
  done
done

[ "$failed" -eq 0 ] && echo "check_windows_modules: $# module files export the two entry functions and import only what a host provides"
exit "$failed"
