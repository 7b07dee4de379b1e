# Archives that two builds of the same sources write byte for byte alike:
# members sorted by name, owned by root (0/0), modes without group or other
# write permission, every time stamp the sources' date, and a gzip header
# without name or time. Used in cmake -P scripts.

# Packs the folder <parent>/<top> (as top/...) into the .tar.gz <tarball>,
# dated <epoch> (seconds since 1970, UTC). Needs GNU tar and gzip.
function(tintora_write_tar_gz tarball parent top epoch)
  file(REMOVE "${tarball}")
  execute_process(
    COMMAND tar --create --format=gnu --sort=name --owner=root:0 --group=root:0
                --mode=u+w,go-w,a+rX "--mtime=@${epoch}" --file=- "${top}"
    COMMAND gzip -9 --no-name
    WORKING_DIRECTORY "${parent}" OUTPUT_FILE "${tarball}" RESULTS_VARIABLE results)
  if(NOT results STREQUAL "0;0")
    file(REMOVE "${tarball}")
    message(FATAL_ERROR "Could not write ${tarball} (tar and gzip: ${results})")
  endif()
endfunction()
