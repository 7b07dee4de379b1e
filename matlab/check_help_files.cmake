# Checks that the .m files installed beside the MATLAB module files (the help
# files and the self-test) read correctly in MATLAB, which shares Octave's %
# comments but not the rest:
# - <name>.m starts with its function line and an H1 line "%<NAME>  summary";
# - no line starts with #, an Octave-only comment that MATLAB cannot parse
#   (Octave's %! test lines are plain comments in MATLAB), and there are no
#   block comments;
# - code, outside single-quoted strings and % comments, holds none of
#   Octave's own syntax: no double-quoted string, #, !, ++, --, +=, -=, *=,
#   /=, ^=, and no Octave-only keyword or function (endfunction, endif,
#   unwind_protect, printf, ...);
# - Contents.m is comments only.
# Each failure names the file and line.
#
# cmake -DHELP_FILES=a.m,b.m,... -P check_help_files.cmake

cmake_minimum_required(VERSION 3.25)

# A quote opens a string after the start of the line, a blank, an opening
# bracket, a comma, a semicolon or an operator; elsewhere (after a name, a
# closing bracket, a dot or a quote) it transposes. '' inside a string is a
# quote.
set(string_start "(^|[ \t([{,;=&|~<>*/^:@+-])'([^']|'')*'")
set(octave_only_syntax "[\"#!]|\\+\\+|--|[-+*/^]=")
set(octave_only_words "endfunction|endif|endfor|endwhile|endswitch|end_try_catch|end_unwind_protect|unwind_protect|unwind_protect_cleanup|until|printf|puts|fputs|fdisp")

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
        continue()
      endif()
      # The code alone: strings emptied, then the comment and anything after
      # a continuation dropped.
      string(REGEX REPLACE "${string_start}" "\\1''" code "${line}")
      string(REGEX REPLACE "(%|\\.\\.\\.).*$" "" code "${code}")
      if(code MATCHES "${octave_only_syntax}")
        string(APPEND failures "  ${name}.m:${number}: Octave-only syntax '${CMAKE_MATCH_0}': ${line}\n")
      elseif(code MATCHES "(^|[^A-Za-z0-9_.])(${octave_only_words})([^A-Za-z0-9_]|$)")
        string(APPEND failures "  ${name}.m:${number}: Octave-only code '${CMAKE_MATCH_2}': ${line}\n")
      endif()
    endif()
  endforeach()
  if(NOT name STREQUAL "Contents")
    list(GET lines 0 first)
    list(GET lines 1 second)
    string(TOUPPER "${name}" upper)
    if(NOT first MATCHES "^function (.*[= ])?${name}([ (]|$)")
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
