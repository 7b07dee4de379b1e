# Checks that the help files installed beside the MATLAB module files read
# correctly in MATLAB, which shares Octave's % comments but not the rest:
# - <name>.m starts with its function line and an H1 line "%<NAME>  summary";
# - no line starts with #, an Octave-only comment that MATLAB cannot parse
#   (Octave's %! test lines are plain comments in MATLAB);
# - code lines use no Octave-only keyword (endfunction, endif, ...);
# - Contents.m is comments only.
#
# cmake -DHELP_FILES=a.m,b.m,... -P check_help_files.cmake

cmake_minimum_required(VERSION 3.25)

set(failures "")
string(REPLACE "," ";" files "${HELP_FILES}")
foreach(file IN LISTS files)
  get_filename_component(name "${file}" NAME_WE)
  file(STRINGS "${file}" lines)
  set(number 0)
  foreach(line IN LISTS lines)
    math(EXPR number "${number} + 1")
    if(line MATCHES "^[ \t]*#")
      string(APPEND failures "  ${name}.m:${number}: # comment: ${line}\n")
    elseif(line MATCHES "^[ \t]*%[{}][ \t]*$")
      string(APPEND failures "  ${name}.m:${number}: block comment marker\n")
    elseif(NOT line MATCHES "^[ \t]*(%|$)")
      if(name STREQUAL "Contents")
        string(APPEND failures "  Contents.m:${number}: not a comment: ${line}\n")
      elseif(line MATCHES "(^|[^A-Za-z0-9_'])(endfunction|endif|endfor|endwhile|end_try_catch|unwind_protect|printf)([^A-Za-z0-9_]|$)")
        string(APPEND failures "  ${name}.m:${number}: Octave-only code: ${line}\n")
      endif()
    endif()
  endforeach()
  if(NOT name STREQUAL "Contents")
    list(GET lines 0 first)
    list(GET lines 1 second)
    string(TOUPPER "${name}" upper)
    if(NOT first MATCHES "^function .*[= ]${name}[ (]")
      string(APPEND failures "  ${name}.m: the first line is not its function line\n")
    endif()
    if(NOT second MATCHES "^%${upper}  [^ ]")
      string(APPEND failures "  ${name}.m: the second line is not the H1 line %${upper}  ...\n")
    endif()
  endif()
endforeach()
if(failures)
  message(FATAL_ERROR "Help files MATLAB would not read as intended:\n${failures}")
endif()
