# MATLAB flavour of every module, built only where CMake's FindMatlab finds a
# MATLAB installation (never on our build machines, so this is untested).
# MATLAB's libmx and libmex provide every host operation the modules call,
# the _730 ones and mexCallMATLABWithObject included, so no adapter is needed.
# matlab_add_mex is not used: it adds MATLAB's own version report, which would
# clash with ours (unitarrays reports its own target interface version).
find_package(Matlab QUIET COMPONENTS MX_LIBRARY)
if(Matlab_FOUND AND Matlab_MX_LIBRARY AND Matlab_MEX_LIBRARY)
  message(STATUS "MATLAB found in ${Matlab_ROOT_DIR}: building build/matlab/<name>.${Matlab_MEX_EXTENSION}")
  foreach(name IN LISTS TINTORA_MODULES)
    add_library(${name}_matlab SHARED $<TARGET_OBJECTS:${name}_objects>)
    set_target_properties(${name}_matlab PROPERTIES
      OUTPUT_NAME ${name} PREFIX "" SUFFIX ".${Matlab_MEX_EXTENSION}"
      LIBRARY_OUTPUT_DIRECTORY "${PROJECT_BINARY_DIR}/matlab")
    target_link_libraries(${name}_matlab PRIVATE frame kernels
      "${Matlab_MX_LIBRARY}" "${Matlab_MEX_LIBRARY}" m)
    tintora_module_link_options(${name}_matlab)
  endforeach()
endif()
