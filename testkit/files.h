// Where the module files and the shared test data are, and readers for the
// test data's formats: Matrix Market matrices and colour maps.
#ifndef TINTORA_TESTKIT_FILES_H
#define TINTORA_TESTKIT_FILES_H

#include <array>
#include <filesystem>
#include <string>
#include <vector>

#include "testkit/sparse.h"

namespace testkit {

// Paths are UTF-8 strings throughout the test kit; on Windows they are read
// from the environment as UTF-16 and opened through wide-character calls, so
// folder names outside the ANSI code page work.
// build/mex/<name>.mexa64 (.mexw64 on Windows), or the same file in $TINTORA_MEX_DIR when set
std::string mex_path(const std::string& name);
// A UTF-8 path as the file system takes it (UTF-16 on Windows), for opening files.
std::filesystem::path native_path(const std::string& utf8);
// A file of the shared third-party test data, e.g. "sym/bcsstk01.mtx".
std::string testdata_path(const std::string& relative);

// Matrix Market coordinate file (.mtx or .mtx.gz). Symmetric and Hermitian
// files hold their lower triangle, which is returned as stored.
struct MatrixFile {
  Csc matrix;
  std::string symmetry;  // "general", "symmetric", "hermitian", ...
};
MatrixFile read_matrix_market(const std::string& path);
// The matrix of a test data file, e.g. "sym/494_bus.mtx".
Csc test_matrix(const std::string& relative);

// A colour map file: one colour a line, three numbers separated by commas or
// blanks (intensities in [0, 1], or bytes for an image's palette).
std::vector<std::array<double, 3>> read_colour_map(const std::string& path);
// P colours as the P-by-3 column-major values of a host colour map.
std::vector<double> colour_map_columns(const std::vector<std::array<double, 3>>& rows);

}  // namespace testkit

#endif  // TINTORA_TESTKIT_FILES_H
