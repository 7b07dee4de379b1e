#include "bench/rsb_peer.h"

#include <rsb.h>

#include <algorithm>
#include <chrono>
#include <stdexcept>
#include <string>
#include <vector>

namespace bench {

namespace {

using Clock = std::chrono::steady_clock;

double seconds_since(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

void check(rsb_err_t err, const char* what) {
  if (err != RSB_ERR_NO_ERROR) throw std::runtime_error(std::string("librsb: ") + what + " failed");
}

// Once per process: the library, on one thread.
void start_library() {
  static const bool started = [] {
    check(rsb_lib_init(RSB_NULL_INIT_OPTIONS), "init");
    const rsb_int_t one = 1;
    check(rsb_lib_set_opt(RSB_IO_WANT_EXECUTING_THREADS, &one), "one thread");
    return true;
  }();
  (void)started;
}

// The lower half as 0-based coordinates, the library's own layout built from
// them with the given subdivision multiplier, then its autotuning for y = W*x.
rsb_mtx_t* build_tuned(const testkit::Csc& lower, double subdivision, const double* x, double* y) {
  const rsb_real_t multiplier = subdivision;
  check(rsb_lib_set_opt(RSB_IO_WANT_SUBDIVISION_MULTIPLIER, &multiplier), "subdivision");
  std::vector<rsb_coo_idx_t> rows(lower.ir.size()), cols(lower.ir.size());
  for (std::size_t j = 0; j < lower.n; ++j) {
    for (std::uint64_t p = lower.jc[j]; p < lower.jc[j + 1]; ++p) {
      rows[p] = static_cast<rsb_coo_idx_t>(lower.ir[p]);
      cols[p] = static_cast<rsb_coo_idx_t>(j);
    }
  }
  rsb_err_t err = RSB_ERR_NO_ERROR;
  const auto n = static_cast<rsb_coo_idx_t>(lower.n);
  rsb_mtx_t* m = rsb_mtx_alloc_from_coo_const(lower.re.data(), rows.data(), cols.data(),
                                              static_cast<rsb_nnz_idx_t>(lower.ir.size()), RSB_NUMERICAL_TYPE_DOUBLE,
                                              n, n, 1, 1, RSB_FLAG_DEFAULT_MATRIX_FLAGS | RSB_FLAG_LOWER_SYMMETRIC,
                                              &err);
  check(err, "build");
  const double alpha = 1.0, beta = 0.0;
  rsb_real_t speedup = 0.0;
  rsb_int_t threads = 1;
  check(rsb_tune_spmm(&m, &speedup, &threads, 0, 0.0, RSB_TRANSPOSITION_N, &alpha, nullptr, 1,
                      RSB_FLAG_WANT_COLUMN_MAJOR_ORDER, x, n, &beta, y, n),
        "tuning");
  return m;
}

// Fastest of a few products, in seconds.
double product_time(const rsb_mtx_t* m, const double* x, double* y) {
  const double alpha = 1.0, beta = 0.0;
  double best = 1e300;
  for (int r = 0; r < 5; ++r) {
    const auto start = Clock::now();
    check(rsb_spmv(RSB_TRANSPOSITION_N, &alpha, m, x, 1, &beta, y, 1), "product");
    best = std::min(best, seconds_since(start));
  }
  return best;
}

}  // namespace

RsbMatrix::RsbMatrix(const testkit::Csc& lower, const double* x, double* y) {
  start_library();
  const auto start = Clock::now();
  double best = 1e300;
  for (double subdivision : {0.5, 1.0, 2.0, 4.0}) {
    rsb_mtx_t* m = build_tuned(lower, subdivision, x, y);
    const double t = product_time(m, x, y);
    if (t < best) {
      best = t;
      if (matrix_ != nullptr) rsb_mtx_free(matrix_);
      matrix_ = m;
      this->subdivision = subdivision;
    } else {
      rsb_mtx_free(m);
    }
  }
  const rsb_real_t plain = 1.0;
  check(rsb_lib_set_opt(RSB_IO_WANT_SUBDIVISION_MULTIPLIER, &plain), "subdivision");
  build_seconds = seconds_since(start);
}

RsbMatrix::~RsbMatrix() {
  if (matrix_ != nullptr) rsb_mtx_free(matrix_);
}

void RsbMatrix::multiply(const double* x, double* y) const {
  const double alpha = 1.0, beta = 0.0;
  check(rsb_spmv(RSB_TRANSPOSITION_N, &alpha, matrix_, x, 1, &beta, y, 1), "product");
}

}  // namespace bench
