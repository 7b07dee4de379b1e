# Lays out the Octave package folder and packs it into the tarball:
#   cmake -DMANIFEST=<build>/package/manifest.cmake -P TintoraOctavePackageStage.cmake
# The manifest (written by TintoraOctavePackage.cmake) names every input.
include("${MANIFEST}")

# Date of the release in DESCRIPTION: the sources' date, not today's.
set(ENV{SOURCE_DATE_EPOCH} "${source_date_epoch}")
string(TIMESTAMP TINTORA_PACKAGE_DATE "%Y-%m-%d" UTC)
set(PROJECT_VERSION "${version}")

if(NOT package_data)
  message(FATAL_ERROR "No test data in ${testdata_dir} (set TINTORA_TESTDATA_DIR to the test data folder)")
endif()

file(REMOVE_RECURSE "${package_dir}")
file(MAKE_DIRECTORY "${package_dir}/inst" "${package_dir}/src")

configure_file("${source_dir}/LICENSE" "${package_dir}/COPYING" COPYONLY NO_SOURCE_PERMISSIONS)
configure_file("${package_files_dir}/DESCRIPTION.in" "${package_dir}/DESCRIPTION" @ONLY)
configure_file("${index_file}" "${package_dir}/INDEX" COPYONLY NO_SOURCE_PERMISSIONS)

# src/: the module sources under their own paths, the export list, the
# Makefile and its per-module rules.
foreach(file IN LISTS sources)
  configure_file("${source_dir}/${file}" "${package_dir}/src/${file}" COPYONLY NO_SOURCE_PERMISSIONS)
endforeach()
configure_file("${export_map}" "${package_dir}/src/module_exports.map" COPYONLY NO_SOURCE_PERMISSIONS)
configure_file("${package_files_dir}/Makefile" "${package_dir}/src/Makefile" COPYONLY NO_SOURCE_PERMISSIONS)
configure_file("${package_files_dir}/module_file_record.m" "${package_dir}/src/module_file_record.m" COPYONLY
               NO_SOURCE_PERMISSIONS)
# modules.mk: one set of rules per module, written from the module list and
# each module's sources, as the build links it in every flavour.
list(JOIN modules " " module_names)
set(modules_mk "# Written when the package was made, from the build's list of modules.\n")
string(APPEND modules_mk "MODULES := ${module_names}\n")
list(JOIN code_flags " " code_flags)
string(APPEND modules_mk "# The flags that decide the code of the build's Release module files.\nCODE_FLAGS := ${code_flags}\n")
include("${CMAKE_CURRENT_LIST_DIR}/TintoraFileRecord.cmake")
string(APPEND modules_mk "VERSION := ${version}\nRECORD := ../inst/${TINTORA_RECORD_NAME}\n")
foreach(name api_version layout compiled IN ZIP_LISTS modules api_versions complex_layouts module_sources)
  string(REPLACE " " ";" compiled "${compiled}")
  list(TRANSFORM compiled REPLACE "\\.cpp$" ".o")
  list(TRANSFORM compiled PREPEND "$(OBJ)/${name}/")
  # A module that takes complex arrays interleaved links the object that
  # says so ahead of the frame library.
  if(layout STREQUAL "interleaved")
    list(APPEND compiled "$(COMPLEX_INTERLEAVED_OBJECT)")
  endif()
  list(JOIN compiled " " objects)
  string(APPEND modules_mk "
# ${name}: its sources, compiled with its target interface version, and its module file.
${name}_OBJECTS := ${objects}
$(OBJ)/${name}/%.o: %.cpp $(HEADERS)
\t@mkdir -p $(dir $@)
\t$(MKOCTFILE) -c -I. -DTINTORA_RELEASE_TAG=${release_tag} -DTINTORA_TARGET_API_VERSION=${api_version} $< -o $@
../inst/${name}.mex: $(${name}_OBJECTS) $(SHARED_PARTS)
\t$(MKOCTFILE) --mex -o $@ $(${name}_OBJECTS) $(SHARED_INPUTS) $(LINK_FLAGS)
")
endforeach()
file(WRITE "${package_dir}/src/modules.mk" "${modules_mk}")

# inst/: help files, contents listing, demo, test data.
foreach(file IN LISTS inst_files)
  get_filename_component(name "${file}" NAME)
  configure_file("${file}" "${package_dir}/inst/${name}" COPYONLY NO_SOURCE_PERMISSIONS)
endforeach()
foreach(file IN LISTS package_data)
  configure_file("${testdata_dir}/${file}" "${package_dir}/inst/testdata/${file}" COPYONLY NO_SOURCE_PERMISSIONS)
endforeach()

get_filename_component(parent "${package_dir}" DIRECTORY)
get_filename_component(top "${package_dir}" NAME)
include("${CMAKE_CURRENT_LIST_DIR}/TintoraArchive.cmake")
tintora_write_tar_gz("${tarball}" "${parent}" "${top}" "${source_date_epoch}")
