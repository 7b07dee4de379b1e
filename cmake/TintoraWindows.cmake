# What a Windows build (MinGW-w64, usually cross-built with
# cmake/mingw-w64.cmake) needs beyond the common settings. Included from the
# top level only when WIN32.

# printf-style formatting by MinGW's own implementation, so %zu and %lld
# print right whichever C runtime the program ends up with.
add_compile_definitions(__USE_MINGW_ANSI_STDIO=1)

# On Win64 GCC does not realign the stack for 32-byte AVX2 values (it relies
# on 16 bytes), so an aligned move to such a stack slot can fault. The
# assembler turns every aligned vector move into an unaligned one, which is
# as fast on aligned data. The AVX2 palette code needs none today; this keeps
# later code from faulting on Windows only.
add_compile_options(-Wa,-muse-unaligned-vector-move)

# The C++ runtime, libgcc and winpthreads linked into every DLL and program:
# a host loading a module file ships no MinGW runtime DLLs.
add_link_options(-static)

# No link time in the PE header: two builds of one commit give the same bytes.
add_link_options(-Wl,--no-insert-timestamp)

# Programs and the stand-in libmx.dll / libmex.dll side by side, so the
# programs find the libraries (and the modules they load find them too);
# module files still go to mex/ (their targets say so).
set(CMAKE_RUNTIME_OUTPUT_DIRECTORY "${PROJECT_BINARY_DIR}/bin")

# Exactly the two entry functions leave a module DLL.
set(TINTORA_EXPORT_DEF "${PROJECT_SOURCE_DIR}/cmake/module_exports.def")
