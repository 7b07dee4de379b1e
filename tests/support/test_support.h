// Shared by the tests: where module files and test data are, sparse matrices
// in compressed-sparse-column form (read from Matrix Market files or made at
// random), and their dense and host-array forms.
#ifndef TINTORA_TESTS_SUPPORT_TEST_SUPPORT_H
#define TINTORA_TESTS_SUPPORT_TEST_SUPPORT_H

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "frame/sparse_view.h"
#include "host/standin_host.h"

namespace tsupport {

// build/mex/<name>.mexa64 (.mexw64 on Windows)
std::string mex_path(const std::string& name);
// A file of the shared third-party test data, e.g. "sym/bcsstk01.mtx".
std::string testdata_path(const std::string& relative);

// A sparse matrix in compressed-sparse-column form; `im` empty when real.
struct Csc {
  std::size_t m = 0, n = 0;
  std::vector<std::uint64_t> jc{0};
  std::vector<std::uint64_t> ir;
  std::vector<double> re, im;
  std::size_t nnz() const { return jc.back(); }
};

// A matrix written out by hand in compressed-sparse-column form (real).
Csc make_csc(std::size_t m, std::size_t n, std::vector<std::uint64_t> jc, std::vector<std::uint64_t> ir,
             std::vector<double> re);

// Entries in any order; duplicates are not merged (callers pass none).
struct Triplet {
  std::uint64_t row, col;
  double re, im;
};
Csc csc_from_triplets(std::size_t m, std::size_t n, std::vector<Triplet> entries, bool complex);

// Matrix Market coordinate file (.mtx or .mtx.gz). Symmetric and Hermitian
// files hold their lower triangle, which is returned as stored.
struct MatrixFile {
  Csc matrix;
  std::string symmetry;  // "general", "symmetric", "hermitian", ...
};
MatrixFile read_matrix_market(const std::string& path);

// Column-major dense copy, m*n values (real and imaginary parts).
std::vector<double> dense_real(const Csc& a);
std::vector<double> dense_imag(const Csc& a);
// The full symmetric matrix from its lower half, dense column-major.
std::vector<double> dense_symmetric_from_lower(const Csc& lower);

Csc transpose(const Csc& a);
// Keeps entries with row >= col.
Csc lower_half(const Csc& a);

// Random m-by-n with each entry present with probability `density`, values
// in [-1, 1) (imaginary parts too when complex).
Csc random_sparse(std::size_t m, std::size_t n, double density, std::mt19937_64& rng,
                  bool complex = false);
// Lower half of a random symmetric n-by-n with a stored diagonal.
Csc random_lower_symmetric(std::size_t n, double density, std::mt19937_64& rng);
std::vector<double> random_vector(std::size_t n, std::mt19937_64& rng);

SparseView view_of(Csc& a);
standin::Array to_host(const Csc& a, std::size_t extra_room = 0);
Csc from_host(const mxArray* a);

}  // namespace tsupport

#endif  // TINTORA_TESTS_SUPPORT_TEST_SUPPORT_H
