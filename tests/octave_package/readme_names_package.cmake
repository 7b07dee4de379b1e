# Fails unless README.md names the package file this build makes.
#   cmake -DREADME=<README.md> -DTARBALL=tintora-<version>.tar.gz -P readme_names_package.cmake
file(READ "${README}" text)
string(FIND "${text}" "${TARBALL}" where)
if(where EQUAL -1)
  message(FATAL_ERROR "${README} does not name ${TARBALL}")
endif()
