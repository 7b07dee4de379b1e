# What the module list gives the hosts' users: the contents listing, the
# package's INDEX, the self-test and the help files every flavour ships.

# The one-line summary of a module: the H1 line of its help file, the first
# comment line, "%<NAME>  One-line summary.".
function(tintora_module_summary name result)
  set(help_file "${PROJECT_SOURCE_DIR}/modules/${name}/${name}.m")
  file(STRINGS "${help_file}" h1 REGEX "^%" LIMIT_COUNT 1)
  string(TOUPPER "${name}" upper)
  if(NOT h1 MATCHES "^%${upper}  +([^ ].*)$")
    message(FATAL_ERROR "${help_file}: the first comment line is no H1 line \"%${upper}  One-line summary.\"")
  endif()
  set_property(DIRECTORY "${PROJECT_SOURCE_DIR}" APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${help_file}")
  set(${result} "${CMAKE_MATCH_1}" PARENT_SCOPE)
endfunction()

# The contents listing (Contents.m: `help tintora` in MATLAB, `help Contents` in Octave) and
# the Octave package's INDEX: the modules by group, in the list's order,
# each with its summary.
# The release bundle's README.txt takes the same list, without groups.
set(TINTORA_CONTENTS_GROUPS "")
set(TINTORA_PACKAGE_INDEX "tintora >> Tintora\n")
set(TINTORA_FUNCTION_LIST "")
set(groups "")
set(name_width 0)
foreach(name IN LISTS TINTORA_MODULES)
  list(APPEND groups "${TINTORA_GROUP_${name}}")
  string(LENGTH "${name}" length)
  if(length GREATER name_width)
    set(name_width ${length})
  endif()
endforeach()
list(REMOVE_DUPLICATES groups)
foreach(group IN LISTS groups)
  string(APPEND TINTORA_CONTENTS_GROUPS "%\n% ${group}\n")
  string(APPEND TINTORA_PACKAGE_INDEX "${group}\n")
  foreach(name IN LISTS TINTORA_MODULES)
    if(TINTORA_GROUP_${name} STREQUAL group)
      tintora_module_summary(${name} summary)
      string(LENGTH "${name}" length)
      math(EXPR padding "${name_width} - ${length}")
      string(REPEAT " " ${padding} pad)
      string(APPEND TINTORA_CONTENTS_GROUPS "%   ${name}${pad} - ${summary}\n")
      string(APPEND TINTORA_PACKAGE_INDEX " ${name}\n")
      string(APPEND TINTORA_FUNCTION_LIST "  ${name}${pad}  ${summary}\n")
    endif()
  endforeach()
endforeach()
# The package's DESCRIPTION: its title names the groups, its description
# lists each group's functions, one continuation line a group.
set(TINTORA_PACKAGE_TITLE_GROUPS "")
set(TINTORA_PACKAGE_GROUP_LINES "")
list(LENGTH groups group_count)
set(index 0)
foreach(group IN LISTS groups)
  math(EXPR index "${index} + 1")
  set(words "${group}")
  if(index GREATER 1)
    string(TOLOWER "${group}" words)
    if(index EQUAL group_count)
      set(words " and ${words}")
    else()
      set(words ", ${words}")
    endif()
  endif()
  string(APPEND TINTORA_PACKAGE_TITLE_GROUPS "${words}")
  set(members "")
  foreach(name IN LISTS TINTORA_MODULES)
    if(TINTORA_GROUP_${name} STREQUAL group)
      list(APPEND members "${name}")
    endif()
  endforeach()
  list(JOIN members ", " members)
  string(APPEND TINTORA_PACKAGE_GROUP_LINES "\n ${group}: ${members}.")
endforeach()
# Contents.m lists the self-test as well, aligned with the modules.
string(LENGTH "tintora_selftest" length)
math(EXPR padding "${name_width} - ${length}")
if(padding LESS 0)
  set(padding 0)
endif()
string(REPEAT " " ${padding} TINTORA_SELFTEST_PAD)
configure_file("${PROJECT_SOURCE_DIR}/octave/Contents.m.in" "${PROJECT_BINARY_DIR}/generated/Contents.m" @ONLY)
file(CONFIGURE OUTPUT "${PROJECT_BINARY_DIR}/generated/INDEX" CONTENT "${TINTORA_PACKAGE_INDEX}" @ONLY)
set(TINTORA_PACKAGE_INDEX_FILE "${PROJECT_BINARY_DIR}/generated/INDEX")

# A file made of a frame and each module's part: <kind>_<name>.m from each
# module's folder (its local function <kind>_<name>) read into
# TINTORA_<KIND>_PARTS, with the names and handles in the list's order in
# TINTORA_<KIND>_NAMES ('a', 'b') and TINTORA_<KIND>_HANDLES (@<kind>_a,
# @<kind>_b), for the frame to put where it wants them. `what` names the file
# in the message about a missing part.
macro(tintora_read_parts kind what)
  string(TOUPPER "${kind}" upper)
  set(TINTORA_${upper}_NAMES "")
  set(TINTORA_${upper}_HANDLES "")
  set(TINTORA_${upper}_PARTS "")
  foreach(name IN LISTS TINTORA_MODULES)
    set(part "${PROJECT_SOURCE_DIR}/modules/${name}/${kind}_${name}.m")
    if(NOT EXISTS "${part}")
      message(FATAL_ERROR "${part} is missing: every module has its part of ${what}")
    endif()
    set_property(DIRECTORY "${PROJECT_SOURCE_DIR}" APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${part}")
    file(READ "${part}" text)
    list(APPEND TINTORA_${upper}_NAMES "'${name}'")
    list(APPEND TINTORA_${upper}_HANDLES "@${kind}_${name}")
    string(APPEND TINTORA_${upper}_PARTS "\n${text}")
  endforeach()
  list(JOIN TINTORA_${upper}_NAMES ", " TINTORA_${upper}_NAMES)
  list(JOIN TINTORA_${upper}_HANDLES ", " TINTORA_${upper}_HANDLES)
endmacro()

# The self-test users run in either host, tintora_selftest.m: the frame
# octave/tintora_selftest.m.in with each module's part (its local function
# selftest_<name>, from modules/<name>/selftest_<name>.m) appended, so that
# one file ships.
tintora_read_parts(selftest "the self-test")
# Then its check of the module files themselves, against the record of
# their sizes and digests written where they are made
# (cmake/TintoraFileRecord.cmake, or the package's Makefile).
include("${CMAKE_CURRENT_LIST_DIR}/TintoraFileRecord.cmake")
set(part "${PROJECT_SOURCE_DIR}/octave/selftest_files.m")
set_property(DIRECTORY "${PROJECT_SOURCE_DIR}" APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${part}")
file(READ "${part}" text)
string(APPEND TINTORA_SELFTEST_PARTS "\n${text}")
string(STRIP "${TINTORA_SELFTEST_PARTS}" TINTORA_SELFTEST_PARTS)
configure_file("${PROJECT_SOURCE_DIR}/octave/tintora_selftest.m.in"
               "${PROJECT_BINARY_DIR}/generated/tintora_selftest.m" @ONLY)

# The Octave demo, tintora_demo.m: the frame octave/tintora_demo.m.in with
# each module's part (its local function demo_<name>, from
# modules/<name>/demo_<name>.m) appended, run in the list's order.
tintora_read_parts(demo "the demo")
string(STRIP "${TINTORA_DEMO_PARTS}" TINTORA_DEMO_PARTS)
configure_file("${PROJECT_SOURCE_DIR}/octave/tintora_demo.m.in"
               "${PROJECT_BINARY_DIR}/generated/tintora_demo.m" @ONLY)
set(TINTORA_DEMO_FILE "${PROJECT_BINARY_DIR}/generated/tintora_demo.m")

# The help files every host flavour puts beside its module files: one per
# module, the contents listing, which carries the project's version, and
# the self-test.
set(TINTORA_HELP_FILES "${PROJECT_BINARY_DIR}/generated/Contents.m")
foreach(name IN LISTS TINTORA_MODULES)
  list(APPEND TINTORA_HELP_FILES "${PROJECT_SOURCE_DIR}/modules/${name}/${name}.m")
endforeach()
list(APPEND TINTORA_HELP_FILES "${PROJECT_BINARY_DIR}/generated/tintora_selftest.m")
