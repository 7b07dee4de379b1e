#include "testkit/files.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <sstream>
#include <stdexcept>

#include "testkit/windows_api.h"

#ifdef TINTORA_TESTS_ZLIB
#include <zlib.h>
#endif

namespace testkit {

namespace {

// The variable's value in UTF-8, empty when unset; its name is ASCII. getenv
// would give the value in Windows' ANSI code page, where a folder name may
// have no spelling.
std::string environment_value(const char* name) {
#ifdef _WIN32
  const std::wstring wide_name(name, name + std::strlen(name));
  std::wstring value(GetEnvironmentVariableW(wide_name.c_str(), nullptr, 0), L'\0');
  if (value.empty()) return {};
  value.resize(GetEnvironmentVariableW(wide_name.c_str(), value.data(), static_cast<DWORD>(value.size())));
  return std::filesystem::path(value).u8string();
#else
  const char* value = std::getenv(name);
  return value ? value : "";
#endif
}

}  // namespace

// TINTORA_MEX_DIR in the environment points the suites at another flavour's
// module files (the build runs them on build/matlab/ too).
std::string mex_path(const std::string& name) {
  const std::string dir = environment_value("TINTORA_MEX_DIR");
  return (dir.empty() ? std::string(TINTORA_MEX_DIR) : dir) + "/" + name + TINTORA_MEX_EXTENSION;
}

std::filesystem::path native_path(const std::string& utf8) { return std::filesystem::u8path(utf8); }

std::string testdata_path(const std::string& relative) {
  return std::string(TINTORA_TESTDATA_DIR) + "/" + relative;
}

namespace {

// The whole file, decompressed when it ends in .gz.
#ifdef TINTORA_TESTS_ZLIB
// Windows has no gzip command to read through; zlib reads plain and
// compressed files alike.
std::string file_text(const std::string& path) {
#ifdef _WIN32
  gzFile file = gzopen_w(native_path(path).c_str(), "rb");
#else
  gzFile file = gzopen(path.c_str(), "rb");
#endif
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
  std::ifstream in(native_path(path));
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
