# The one Wine set-up of the Windows test runs, sourced by scripts/windows.sh
# and tests/release/run.sh.
#
#   wine_start BUILD_FOLDER
#
# uses the prefix BUILD_FOLDER/wine-prefix (the one the toolchain file
# cmake/mingw-w64.cmake names for the tests; made the first time, in about
# 10 s), so no user's ~/.wine is touched; switches Wine's own diagnostics
# off and its offer to install .NET and a browser engine; and starts one
# wine server, and Wine's background processes, for every test program that
# follows. Started here rather than by the first test, they hold none of
# ctest's output pipes open (which would stall that test), and each test
# program starts in a fraction of a second. The server is stopped when the
# sourcing script exits (this sets its EXIT trap).
wine_start() {  # build folder
  WINEPREFIX="$(cd "$1" && pwd)/wine-prefix"
  export WINEPREFIX WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
  mkdir -p "$WINEPREFIX"
  wineserver -p
  trap 'wineserver -k 2>/dev/null || true' EXIT
  wine wineboot --init >/dev/null 2>&1
}
