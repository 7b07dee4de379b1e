// librsb as a peer of the symmetric product: the same lower half, one
// thread, its autotuned layout at the best of a few subdivision settings.
// Built only when librsb is found (TINTORA_BENCH_RSB).
#ifndef TINTORA_BENCH_RSB_PEER_H
#define TINTORA_BENCH_RSB_PEER_H

#include "testkit/sparse.h"

struct rsb_mtx_t;  // librsb's matrix

namespace bench {

class RsbMatrix {
 public:
  // Builds and tunes the candidates against x and y (n values each) and
  // keeps the fastest; the time this takes is build_seconds.
  RsbMatrix(const testkit::Csc& lower, const double* x, double* y);
  ~RsbMatrix();
  RsbMatrix(const RsbMatrix&) = delete;
  RsbMatrix& operator=(const RsbMatrix&) = delete;

  // y = W*x (y overwritten).
  void multiply(const double* x, double* y) const;

  double build_seconds = 0.0;  // every candidate's build and tuning
  double subdivision = 0.0;    // the subdivision multiplier kept

 private:
  rsb_mtx_t* matrix_ = nullptr;
};

}  // namespace bench

#endif  // TINTORA_BENCH_RSB_PEER_H
