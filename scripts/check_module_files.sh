#!/usr/bin/env bash
# Checks module files as a host meets them, from their dynamic symbol, export
# and import tables (objdump), whether ELF (.mexa64) or PE (.mexw64 DLLs):
# - each exports exactly mexFunction and mexfilerequiredapiversion;
# - each name it takes from libmx or libmex is one that MATLAB's libraries
#   export (the lists in API_DIR, one name a line; a version suffix such as
#   "@@v7.3" is ignored), and everything else comes from the system's C
#   library: an ELF file needs only libmx.so, libmex.so (by those plain
#   names), libc.so.6 and libm.so.6, a DLL imports only from libmx.dll,
#   libmex.dll and Windows' own DLLs (no MinGW runtime DLL: a host ships none);
# - with --no-run-path, an ELF file has no run path (a file installed as it
#   is, whose host has loaded libmx and libmex before it).
# With --exports-only just the exports are checked: a sanitized module takes
# the sanitizer runtimes' names from the program that loads it.
#
#   check_module_files.sh [--exports-only] [--no-run-path] OBJDUMP API_DIR MODULE_FILE...
set -euo pipefail
exports_only=0
no_run_path=0
while [ $# -gt 0 ]; do
  case "$1" in
    --exports-only) exports_only=1; shift ;;
    --no-run-path) no_run_path=1; shift ;;
    *) break ;;
  esac
done
objdump="$1"
api_dir="$2"
shift 2

names_of() { sed 's/@.*//' "$1" | sort -u; }
mx_names=$(names_of "$api_dir/libmx-exports.txt")
mex_names=$(names_of "$api_dir/libmex-exports.txt")
matlab_names=$(sort -u <<<"$mx_names"$'\n'"$mex_names")
entry_points=$(printf '%s\n' mexFunction mexfilerequiredapiversion)

# Libraries every host system has: for ELF the C and maths libraries, for
# Windows the kernel and the C runtime (the old msvcrt.dll or the universal
# one, reached through its api-ms-win-crt-* sets).
elf_libraries='^(libmx\.so|libmex\.so|libc\.so\.6|libm\.so\.6)$'
system_dll='^(kernel32|msvcrt|ucrtbase|api-ms-win-crt-[a-z0-9-]+)\.dll$'

failed=0
fail() {
  echo "check_module_files: $1" >&2
  failed=1
}

check_exports() {  # name, exported names (one a line)
  local exports
  exports=$(sort -u <<<"$2")
  [ "$exports" = "$entry_points" ] ||
    fail "$1 exports [$(echo $exports)], not exactly mexFunction and mexfilerequiredapiversion"
}

# objdump -T: "ADDRESS FLAGS SECTION SIZE [VERSION] NAME", the seven flag
# characters from column 18 ("g" global, "w" weak in column 19).
check_elf() {
  local file="$1" name="$2" symbols headers
  symbols=$("$objdump" -T "$file" | awk '/^[0-9a-f]+ / && NF >= 4')
  check_exports "$name" "$(awk '!/\*UND\*/ && (substr($0, 18, 1) ~ /[gu]/ || substr($0, 19, 1) == "w") {print $NF}' <<<"$symbols")"
  [ "$exports_only" -eq 1 ] && return
  # A strong import is the C library's (versioned GLIBC_...) or MATLAB's.
  local unknown
  unknown=$(awk '/\*UND\*/ && substr($0, 19, 1) != "w" && !/\(GLIBC_[^)]*\)/ {print $NF}' <<<"$symbols" |
            sort -u | comm -23 - <(echo "$matlab_names"))
  [ -z "$unknown" ] || fail "$name imports what MATLAB's libmx and libmex do not export: $(echo $unknown)"
  headers=$("$objdump" -p "$file")
  local library
  for library in $(awk '$1 == "NEEDED" {print $2}' <<<"$headers"); do
    grep -Eq "$elf_libraries" <<<"$library" || fail "$name needs $library, which a host does not provide as such"
  done
  if [ "$no_run_path" -eq 1 ] && grep -Eq '^ *(RPATH|RUNPATH) ' <<<"$headers"; then
    fail "$name has a run path: $(grep -E '^ *(RPATH|RUNPATH) ' <<<"$headers" | xargs)"
  fi
}

check_pe() {
  local file="$1" name="$2" table imports
  table=$("$objdump" -p "$file")
  # "[Ordinal/Name Pointer] Table" lists the exported names, "[   0] name".
  check_exports "$name" "$(awk '/^\[Ordinal\/Name Pointer\] Table/ {on = 1; next}
                                on && /^\t\[ *[0-9]+\] / {print $NF; next}
                                on {on = 0}' <<<"$table")"
  [ "$exports_only" -eq 1 ] && return
  # "DLL Name: X" opens each DLL's imports: "<vma> <hint> <name>" lines.
  imports=$(awk '/^\tDLL Name: / {dll = $3; print dll " -"; next}
                 dll != "" && /^\t[0-9a-f]+\t/ {print dll " " $NF; next}
                 /^$/ {next}
                 !/^\tvma:/ {dll = ""}' <<<"$table")
  [ -n "$imports" ] || fail "$name: no import table found"
  local dll lower allowed unknown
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
}

for file in "$@"; do
  name=$(basename "$file")
  format=$("$objdump" -f "$file" | sed -n 's/.*file format //p')
  case "$format" in
    elf*) check_elf "$file" "$name" ;;
    pe*) check_pe "$file" "$name" ;;
    *) fail "$name: neither ELF nor PE (objdump reads '$format')" ;;
  esac
done

[ "$failed" -eq 0 ] && echo "check_module_files: $# module files export the two entry functions" \
                             "$([ "$exports_only" -eq 1 ] || echo "and import only what a host provides")"
exit "$failed"
