#include "testkit/sparse.h"

#include <algorithm>

namespace testkit {

Csc make_csc(std::size_t m, std::size_t n, std::vector<std::uint64_t> jc, std::vector<std::uint64_t> ir,
             std::vector<double> re) {
  Csc a = start_csc(m, n);
  a.jc = std::move(jc);
  a.ir = std::move(ir);
  a.re = std::move(re);
  return a;
}

Csc no_entries(std::size_t m, std::size_t n) { return make_csc(m, n, std::vector<std::uint64_t>(n + 1, 0), {}, {}); }

Csc diagonal(const std::vector<double>& d) {
  Csc a = start_csc(d.size(), d.size());
  for (std::size_t i = 0; i < d.size(); ++i) {
    push_entry(a, i, d[i]);
    end_column(a);
  }
  return a;
}

Csc csc_from_triplets(std::size_t m, std::size_t n, std::vector<Triplet> entries, bool complex) {
  std::sort(entries.begin(), entries.end(), [](const Triplet& a, const Triplet& b) {
    return a.col != b.col ? a.col < b.col : a.row < b.row;
  });
  Csc a = start_csc(m, n);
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

Csc transpose(const Csc& a) {
  std::vector<Triplet> entries;
  for (std::size_t j = 0; j < a.n; ++j) {
    for (std::uint64_t p = a.jc[j]; p < a.jc[j + 1]; ++p) {
      entries.push_back({j, a.ir[p], a.re[p], a.im.empty() ? 0.0 : a.im[p]});
    }
  }
  return csc_from_triplets(a.n, a.m, std::move(entries), !a.im.empty());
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

std::vector<double> dense_product(const std::vector<double>& a, std::size_t n, const std::vector<double>& x) {
  std::vector<double> y(n);
  for (std::size_t i = 0; i < n; ++i) {
    long double sum = 0;
    for (std::size_t j = 0; j < n; ++j) sum += static_cast<long double>(a[j * n + i]) * x[j];
    y[i] = static_cast<double>(sum);
  }
  return y;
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

}  // namespace testkit
