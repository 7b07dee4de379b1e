#include "tests/support/test_support.h"

#include <algorithm>
#include <cstdio>
#include <memory>
#include <sstream>
#include <stdexcept>

#ifdef TINTORA_TESTS_ZLIB
#include <zlib.h>
#endif

namespace tsupport {

std::string mex_path(const std::string& name) { return std::string(TINTORA_MEX_DIR) + "/" + name + TINTORA_MEX_EXTENSION; }

std::string testdata_path(const std::string& relative) {
  return std::string(TINTORA_TESTDATA_DIR) + "/" + relative;
}

Csc make_csc(std::size_t m, std::size_t n, std::vector<std::uint64_t> jc, std::vector<std::uint64_t> ir,
             std::vector<double> re) {
  Csc a;
  a.m = m;
  a.n = n;
  a.jc = std::move(jc);
  a.ir = std::move(ir);
  a.re = std::move(re);
  return a;
}

Csc csc_from_triplets(std::size_t m, std::size_t n, std::vector<Triplet> entries, bool complex) {
  std::sort(entries.begin(), entries.end(), [](const Triplet& a, const Triplet& b) {
    return a.col != b.col ? a.col < b.col : a.row < b.row;
  });
  Csc a;
  a.m = m;
  a.n = n;
  a.jc.assign(n + 1, 0);
  for (const Triplet& t : entries) {
    ++a.jc[t.col + 1];
    a.ir.push_back(t.row);
    a.re.push_back(t.re);
    if (complex) a.im.push_back(t.im);
  }
  for (std::size_t j = 0; j < n; ++j) a.jc[j + 1] += a.jc[j];
  return a;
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
  std::istringstream in(file_text(path));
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

namespace {
std::vector<double> dense_of(const Csc& a, const std::vector<double>& values) {
  std::vector<double> d(a.m * a.n, 0.0);
  if (values.empty()) return d;
  for (std::size_t j = 0; j < a.n; ++j) {
    for (std::uint64_t p = a.jc[j]; p < a.jc[j + 1]; ++p) d[j * a.m + a.ir[p]] = values[p];
  }
  return d;
}
}  // namespace

std::vector<double> dense_real(const Csc& a) { return dense_of(a, a.re); }
std::vector<double> dense_imag(const Csc& a) { return dense_of(a, a.im); }

std::vector<double> dense_symmetric_from_lower(const Csc& lower) {
  std::vector<double> d(lower.n * lower.n, 0.0);
  for (std::size_t j = 0; j < lower.n; ++j) {
    for (std::uint64_t p = lower.jc[j]; p < lower.jc[j + 1]; ++p) {
      d[j * lower.n + lower.ir[p]] = lower.re[p];
      d[lower.ir[p] * lower.n + j] = lower.re[p];
    }
  }
  return d;
}

Csc transpose(const Csc& a) {
  std::vector<Triplet> entries;
  for (std::size_t j = 0; j < a.n; ++j) {
    for (std::uint64_t p = a.jc[j]; p < a.jc[j + 1]; ++p) {
      entries.push_back({j, a.ir[p], a.re[p], a.im.empty() ? 0.0 : a.im[p]});
    }
  }
  return csc_from_triplets(a.n, a.m, std::move(entries), !a.im.empty());
}

Csc lower_half(const Csc& a) {
  std::vector<Triplet> entries;
  for (std::size_t j = 0; j < a.n; ++j) {
    for (std::uint64_t p = a.jc[j]; p < a.jc[j + 1]; ++p) {
      if (a.ir[p] >= j) entries.push_back({a.ir[p], j, a.re[p], a.im.empty() ? 0.0 : a.im[p]});
    }
  }
  return csc_from_triplets(a.m, a.n, std::move(entries), !a.im.empty());
}

Csc random_sparse(std::size_t m, std::size_t n, double density, std::mt19937_64& rng, bool complex) {
  std::uniform_real_distribution<double> value(-1.0, 1.0);
  std::bernoulli_distribution present(density);
  std::vector<Triplet> entries;
  for (std::size_t j = 0; j < n; ++j) {
    for (std::size_t i = 0; i < m; ++i) {
      if (present(rng)) entries.push_back({i, j, value(rng), complex ? value(rng) : 0.0});
    }
  }
  return csc_from_triplets(m, n, std::move(entries), complex);
}

Csc random_lower_symmetric(std::size_t n, double density, std::mt19937_64& rng) {
  std::uniform_real_distribution<double> value(-1.0, 1.0);
  std::bernoulli_distribution present(density);
  std::vector<Triplet> entries;
  for (std::size_t j = 0; j < n; ++j) {
    entries.push_back({j, j, 2.0 + value(rng), 0.0});
    for (std::size_t i = j + 1; i < n; ++i) {
      if (present(rng)) entries.push_back({i, j, value(rng), 0.0});
    }
  }
  return csc_from_triplets(n, n, std::move(entries), false);
}

std::vector<double> random_vector(std::size_t n, std::mt19937_64& rng) {
  std::uniform_real_distribution<double> value(-1.0, 1.0);
  std::vector<double> v(n);
  for (double& x : v) x = value(rng);
  return v;
}

SparseView view_of(Csc& a) {
  SparseView v{};
  v.rows = static_cast<std::int64_t>(a.m);
  v.cols = static_cast<std::int64_t>(a.n);
  v.values = a.re.data();
  v.imag = a.im.empty() ? nullptr : a.im.data();
  v.row_indices = a.ir.data();
  v.col_pointers = a.jc.data();
  return v;
}

standin::Array to_host(const Csc& a, std::size_t extra_room) {
  return standin::make_sparse_csc(a.m, a.n, a.jc, a.ir, a.re, a.im, extra_room);
}

Csc from_host(const mxArray* a) {
  Csc c;
  c.m = mxGetM(a);
  c.n = mxGetN(a);
  const mwIndex* jc = mxGetJc_730(a);
  c.jc.assign(jc, jc + c.n + 1);
  const mwIndex* ir = mxGetIr_730(a);
  c.ir.assign(ir, ir + c.nnz());
  c.re = standin::real_values(a);
  c.im = standin::imag_values(a);
  return c;
}

}  // namespace tsupport
