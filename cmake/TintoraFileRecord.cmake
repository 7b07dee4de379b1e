# The record of module files as they were made, which tintora_selftest
# checks each module file against before anything loads it: one line
# "<sha256> <size in bytes> <file name>" per file, after a comment line.
# Written in the build tree, at install and into the release bundle; the
# Octave package's Makefile writes the same lines at `pkg install`.
#
# Included: tintora_write_file_record(<folder> <version> <file name>...).
# As a script:
#   cmake -DFOLDER= -DVERSION= -DFILES=a.mex,b.mex -P TintoraFileRecord.cmake

set(TINTORA_RECORD_NAME tintora_module_files.txt)

function(tintora_write_file_record folder version)
  set(text "# Tintora ${version}: the module files as made here (SHA-256, size in bytes, name).\n")
  foreach(name IN LISTS ARGN)
    if(NOT EXISTS "${folder}/${name}")
      message(FATAL_ERROR "No record of ${folder}/${name}: the file is missing")
    endif()
    file(SHA256 "${folder}/${name}" digest)
    file(SIZE "${folder}/${name}" size)
    string(APPEND text "${digest} ${size} ${name}\n")
  endforeach()
  file(WRITE "${folder}/${TINTORA_RECORD_NAME}" "${text}")
endfunction()

if(CMAKE_SCRIPT_MODE_FILE STREQUAL CMAKE_CURRENT_LIST_FILE)
  string(REPLACE "," ";" files "${FILES}")
  tintora_write_file_record("${FOLDER}" "${VERSION}" ${files})
endif()
