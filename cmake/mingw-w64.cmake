# Cross-building the Windows module files (<name>.mexw64) on Debian with
# MinGW-w64 (packages g++-mingw-w64-x86-64-posix; wine to run the tests):
#
#   cmake -S . -B build-windows --toolchain cmake/mingw-w64.cmake
#
# scripts/windows.sh does this, builds, and runs the tests under Wine.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(TINTORA_MINGW_TRIPLET x86_64-w64-mingw32)
# The posix thread model: its libstdc++ has std::thread and std::mutex.
set(CMAKE_C_COMPILER ${TINTORA_MINGW_TRIPLET}-gcc-posix)
set(CMAKE_CXX_COMPILER ${TINTORA_MINGW_TRIPLET}-g++-posix)
set(CMAKE_RC_COMPILER ${TINTORA_MINGW_TRIPLET}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${TINTORA_MINGW_TRIPLET})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Tests run under Wine, in a throw-away prefix inside the build folder so no
# user's ~/.wine is touched (scripts/wine_env.sh makes it first). The test
# programs sit beside the stand-in libmx.dll and libmex.dll, which is how
# they and the modules they load find them. Wine's own diagnostics are
# switched off, and so is its offer to install .NET and a browser engine.
find_program(TINTORA_WINE wine)
if(TINTORA_WINE AND NOT CMAKE_CROSSCOMPILING_EMULATOR)
  set(CMAKE_CROSSCOMPILING_EMULATOR
      env "WINEPREFIX=${CMAKE_BINARY_DIR}/wine-prefix" WINEDEBUG=-all WINEDLLOVERRIDES=mscoree,mshtml=
          "${TINTORA_WINE}")
endif()
