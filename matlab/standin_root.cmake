# A stand-in MATLAB root, written at configure time where no MATLAB is
# found, so the MATLAB flavour is configured through FindMatlab, linked and
# tested here all the same. It has MATLAB's layout as FindMatlab reads it:
#   bin/matlab            answers FindMatlab's version query as R2017b
#   bin/mexext            prints mexa64
#   bin/glnxa64/libmx.so  and libmex.so: without SONAME, as MATLAB's are, each
#                         exporting exactly the names MATLAB's library exports
#                         (api/lib{mx,mex}-exports.txt, symbol versions included)
#   extern/include/mex.h  our own declarations (frame/host_api.h)
#
# The libraries are for linking only: every function in them traps. A module
# records them as plain libmx.so and libmex.so, so in a process that has
# loaded the stand-in host (whose libraries carry those names as their
# SONAMEs) the module binds to the stand-in host and runs.

set(TINTORA_MATLAB_API_DIR "${CMAKE_CURRENT_LIST_DIR}/api")

# Writes the stub source and version script for one library's export list.
# Plain names are unversioned; name@@V is the default and name@V an older
# version of a versioned name, each defined by its own stub.
function(_tintora_write_stubs exports source version_script)
  file(STRINGS "${exports}" names)
  set(text "// Generated from ${exports}: link-time stand-ins that trap if called.\n")
  string(APPEND text "#define STUB extern \"C\" __attribute__((visibility(\"default\"), noreturn)) void\n")
  set(versions "")
  foreach(entry IN LISTS names)
    if(entry MATCHES "^([A-Za-z_][A-Za-z0-9_]*)$")
      string(APPEND text "STUB ${entry}() { __builtin_trap(); }\n")
    elseif(entry MATCHES "^([A-Za-z_][A-Za-z0-9_]*)(@@?)(v[0-9.]+)$")
      string(MAKE_C_IDENTIFIER "tintora_stub_${CMAKE_MATCH_1}_${CMAKE_MATCH_3}" stub)
      string(APPEND text "STUB ${stub}() { __builtin_trap(); }\n"
                         "__asm__(\".symver ${stub}, ${entry}\");\n")
      list(APPEND versions ${CMAKE_MATCH_3})
    else()
      message(FATAL_ERROR "${exports}: cannot read the name '${entry}'")
    endif()
  endforeach()
  file(WRITE "${source}" "${text}")

  # Each version node inherits from the one before it (v7.3 from v7.0); the
  # stubs' own names stay local.
  list(REMOVE_DUPLICATES versions)
  list(SORT versions COMPARE NATURAL)
  set(script "")
  set(previous "")
  foreach(version IN LISTS versions)
    if(previous STREQUAL "")
      string(APPEND script "${version} { local: tintora_stub_*; };\n")
    else()
      string(APPEND script "${version} { } ${previous};\n")
    endif()
    set(previous ${version})
  endforeach()
  if(script STREQUAL "")
    set(script "{ local: tintora_stub_*; };\n")
  endif()
  file(WRITE "${version_script}" "${script}")
endfunction()

# Builds lib<name>.so into the root's bin/glnxa64, rewriting it only when it
# changed, so modules are not relinked on every configure.
function(_tintora_build_stub_library root name)
  set(work "${CMAKE_CURRENT_BINARY_DIR}/matlab_standin_root")
  file(MAKE_DIRECTORY "${work}")
  _tintora_write_stubs("${TINTORA_MATLAB_API_DIR}/lib${name}-exports.txt"
                       "${work}/lib${name}.cpp" "${work}/lib${name}.map")
  # -nostdlib: the stubs need nothing, so the library depends on nothing.
  execute_process(
    COMMAND "${CMAKE_CXX_COMPILER}" -shared -fPIC -nostdlib -fvisibility=hidden
            "-Wl,--version-script=${work}/lib${name}.map" -o "${work}/lib${name}.so"
            "${work}/lib${name}.cpp"
    RESULT_VARIABLE failed ERROR_VARIABLE errors)
  if(failed)
    message(FATAL_ERROR "Building the stand-in MATLAB root's lib${name}.so failed:\n${errors}")
  endif()
  file(COPY_FILE "${work}/lib${name}.so" "${root}/bin/glnxa64/lib${name}.so" ONLY_IF_DIFFERENT)
endfunction()

function(tintora_make_standin_matlab_root root)
  set(sources "${CMAKE_CURRENT_FUNCTION_LIST_DIR}/standin_root")
  file(MAKE_DIRECTORY "${root}/bin/glnxa64" "${root}/extern/include")
  file(COPY "${sources}/matlab" "${sources}/mexext" DESTINATION "${root}/bin"
       FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE
                        WORLD_READ WORLD_EXECUTE)
  file(COPY "${sources}/mex.h" "${PROJECT_SOURCE_DIR}/frame/host_api.h"
       DESTINATION "${root}/extern/include")
  _tintora_build_stub_library("${root}" mx)
  _tintora_build_stub_library("${root}" mex)
  set_property(DIRECTORY "${PROJECT_SOURCE_DIR}" APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
    "${TINTORA_MATLAB_API_DIR}/libmx-exports.txt" "${TINTORA_MATLAB_API_DIR}/libmex-exports.txt"
    "${sources}/matlab" "${sources}/mexext" "${sources}/mex.h" "${PROJECT_SOURCE_DIR}/frame/host_api.h"
    "${CMAKE_CURRENT_FUNCTION_LIST_DIR}/standin_root.cmake")
endfunction()
