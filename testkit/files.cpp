#include "testkit/files.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>
#include <stdexcept>

#ifdef TINTORA_TESTS_ZLIB
#include <zlib.h>
#endif

namespace testkit {

// TINTORA_MEX_DIR in the environment points the suites at another flavour's
// module files (the build runs them on build/matlab/ too).
std::string mex_path(const std::string& name) {
  const char* dir = std::getenv("TINTORA_MEX_DIR");
  return std::string(dir && *dir ? dir : TINTORA_MEX_DIR) + "/" + name + TINTORA_MEX_EXTENSION;
}

std::string testdata_path(const std::string& relative) {
  return std::string(TINTORA_TESTDATA_DIR) + "/" + relative;
}

namespace {

// The whole file, decompressed when it ends in .gz.
#ifdef TINTORA_TESTS_ZLIB
// Windows has no gzip command to read through; zlib reads plain and
// compressed files alike.
std::string file_text(const std::string& path) {
  gzFile file = gzopen(path.c_str(), "rb");
  if (file == nullptr) throw std::runtime_error("cannot read " + path);
  std::string text;
  char buffer[1 << 16];
  int got = 0;
  while ((got = gzread(file, buffer, sizeof buffer)) > 0) text.append(buffer, static_cast<std::size_t>(got));
  gzclose(file);
  if (got < 0) throw std::runtime_error("cannot read " + path);
  return text;
}
#else
std::string file_text(const std::string& path) {
  const bool gz = path.size() > 3 && path.compare(path.size() - 3, 3, ".gz") == 0;
  const std::string command = (gz ? "gzip -dc '" : "cat '") + path + "'";
  std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
  if (!pipe) throw std::runtime_error("cannot read " + path);
  std::string text;
  char buffer[1 << 16];
  for (std::size_t got; (got = std::fread(buffer, 1, sizeof buffer, pipe.get())) > 0;) text.append(buffer, got);
  return text;
}
#endif

}  // namespace

MatrixFile read_matrix_market(const std::string& path) {
  const std::string text = file_text(path);
  std::istringstream in(text);
  std::string line;
  std::getline(in, line);
  std::istringstream header(line);
  std::string banner, object, format, field, symmetry;
  header >> banner >> object >> format >> field >> symmetry;
  if (banner != "%%MatrixMarket" || format != "coordinate") throw std::runtime_error("not a coordinate file: " + path);
  while (std::getline(in, line) && (line.empty() || line[0] == '%')) {}
  std::size_t m = 0, n = 0, count = 0;
  std::istringstream(line) >> m >> n >> count;
  const bool complex = field == "complex";
  std::vector<Triplet> entries(count);
  for (Triplet& t : entries) {
    in >> t.row >> t.col;
    t.re = 1.0;
    t.im = 0.0;
    if (field != "pattern") in >> t.re;
    if (complex) in >> t.im;
    --t.row;
    --t.col;
  }
  if (!in) throw std::runtime_error("truncated matrix file " + path);
  return {csc_from_triplets(m, n, std::move(entries), complex), symmetry};
}

Csc test_matrix(const std::string& relative) { return read_matrix_market(testdata_path(relative)).matrix; }

std::vector<std::array<double, 3>> read_colour_map(const std::string& path) {
  std::ifstream in(path);
  if (!in) throw std::runtime_error("cannot read " + path);
  std::vector<std::array<double, 3>> rows;
  for (std::string line; std::getline(in, line);) {
    std::replace(line.begin(), line.end(), ',', ' ');
    std::istringstream fields(line);
    std::array<double, 3> colour{};
    if (fields >> colour[0] >> colour[1] >> colour[2]) rows.push_back(colour);
  }
  return rows;
}

std::vector<double> colour_map_columns(const std::vector<std::array<double, 3>>& rows) {
  const std::size_t p = rows.size();
  std::vector<double> columns(3 * p);
  for (std::size_t i = 0; i < p; ++i) {
    for (std::size_t c = 0; c < 3; ++c) columns[c * p + i] = rows[i][c];
  }
  return columns;
}

}  // namespace testkit
