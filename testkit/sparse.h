// Sparse matrices for tests, fuzz targets and benchmarks, in compressed-sparse-
// column form: built by hand, from triplets or column by column, transposed,
// filtered, made dense, made at random.
#ifndef TINTORA_TESTKIT_SPARSE_H
#define TINTORA_TESTKIT_SPARSE_H

#include <cstddef>
#include <cstdint>
#include <random>
#include <vector>

namespace testkit {

// A sparse matrix in compressed-sparse-column form; `im` empty when real.
struct Csc {
  std::size_t m = 0, n = 0;
  std::vector<std::uint64_t> jc{0};  // n + 1 column pointers once every column is ended
  std::vector<std::uint64_t> ir;     // row of each stored entry
  std::vector<double> re, im;        // values of the stored entries
  std::size_t nnz() const { return jc.back(); }
};

// A matrix written out by hand in compressed-sparse-column form (real).
Csc make_csc(std::size_t m, std::size_t n, std::vector<std::uint64_t> jc, std::vector<std::uint64_t> ir,
             std::vector<double> re);
// m-by-n without stored entries.
Csc no_entries(std::size_t m, std::size_t n);
// The n-by-n diagonal matrix of d, every diagonal entry stored.
Csc diagonal(const std::vector<double>& d);

// Building column by column: start an m-by-n matrix, push a column's entries
// in increasing row order, then end it; n columns in all.
inline Csc start_csc(std::size_t m, std::size_t n) {
  Csc a;
  a.m = m;
  a.n = n;
  return a;
}
inline void push_entry(Csc& a, std::uint64_t row, double re) {
  a.ir.push_back(row);
  a.re.push_back(re);
}
inline void push_entry(Csc& a, std::uint64_t row, double re, double im) {
  push_entry(a, row, re);
  a.im.push_back(im);
}
inline void end_column(Csc& a) { a.jc.push_back(a.ir.size()); }

// Entries in any order; duplicates are not merged (callers pass none).
struct Triplet {
  std::uint64_t row, col;
  double re, im;
};
Csc csc_from_triplets(std::size_t m, std::size_t n, std::vector<Triplet> entries, bool complex);

Csc transpose(const Csc& a);

// The entries for which keep(row, column) holds, in their order.
template <typename Keep>
Csc filtered(const Csc& a, Keep keep) {
  Csc f = start_csc(a.m, a.n);
  for (std::size_t j = 0; j < a.n; ++j) {
    for (std::uint64_t p = a.jc[j]; p < a.jc[j + 1]; ++p) {
      if (!keep(a.ir[p], j)) continue;
      if (a.im.empty()) {
        push_entry(f, a.ir[p], a.re[p]);
      } else {
        push_entry(f, a.ir[p], a.re[p], a.im[p]);
      }
    }
    end_column(f);
  }
  return f;
}

// Column-major dense copy, m*n values (real and imaginary parts; all zero
// for the imaginary parts of a real matrix).
std::vector<double> dense_real(const Csc& a);
std::vector<double> dense_imag(const Csc& a);
// The full symmetric matrix from its lower half, dense column-major.
std::vector<double> dense_symmetric_from_lower(const Csc& lower);
// y = A*x for a dense column-major n-by-n A, summed in long double: an
// oracle whose own rounding is negligible.
std::vector<double> dense_product(const std::vector<double>& a, std::size_t n, const std::vector<double>& x);

// Random m-by-n with each entry present with probability `density`, values
// in [-1, 1) (imaginary parts too when complex).
Csc random_sparse(std::size_t m, std::size_t n, double density, std::mt19937_64& rng, bool complex = false);
// Lower half of a random symmetric n-by-n with a stored diagonal.
Csc random_lower_symmetric(std::size_t n, double density, std::mt19937_64& rng);
// n values in [-1, 1).
std::vector<double> random_vector(std::size_t n, std::mt19937_64& rng);

}  // namespace testkit

#endif  // TINTORA_TESTKIT_SPARSE_H
