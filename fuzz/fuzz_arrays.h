// Arguments of every kind the stand-in host can hold, made from the
// fuzzer's bytes. Sparse arrays are always well formed, as the host
// guarantees.
#ifndef TINTORA_FUZZ_FUZZ_ARRAYS_H
#define TINTORA_FUZZ_FUZZ_ARRAYS_H

#include <cstddef>
#include <vector>

#include "fuzz/byte_source.h"
#include "host/standin_host.h"

namespace fuzzargs {

// Which entries a generated sparse matrix stores.
enum class Pattern {
  kRandom,
  kLowerWithDiagonal,  // what a half-stored symmetric matrix should be
  kLowerNoDiagonal,
  kUpperWithDiagonal,  // what a triangular factor should be
  kUpperNoDiagonal,
  kFullSymmetric,
  kNone,               // no stored entries
};

struct SparseShape {
  std::size_t m = 0, n = 0;
  Pattern pattern = Pattern::kRandom;
  bool complex = false;
  bool logical = false;
  std::size_t extra_room = 0;  // spare room past jc[n], holding junk
};

// Well-formed sparse matrix: increasing rows below m, monotone jc,
// jc[n] <= nzmax. Values from any_double (logical: 0 or 1 bytes).
standin::Array sparse_matrix(ByteSource& src, const SparseShape& shape);
// Dense array of any class the host knows, elements from the bytes
// (any_double for double and single, raw bytes for the others).
standin::Array dense_array(ByteSource& src, const std::vector<std::size_t>& dims,
                           mxClassID class_id, bool complex = false);
standin::Array dense_vector(ByteSource& src, std::size_t n, bool as_row = false);
// Any kind of array the host can hold: dense of every class, real or
// complex, N-d, empty; sparse double or logical.
standin::Array any_array(ByteSource& src);

// `usual` mostly; one time in about `n` any pattern at all.
Pattern usually(ByteSource& src, Pattern usual, unsigned n);

// The operator W of the products: n-by-n, mostly its lower half with the
// diagonal, one time in about `odd` any pattern.
SparseShape half_stored_operator(ByteSource& src, std::size_t n, unsigned odd);

}  // namespace fuzzargs

#endif  // TINTORA_FUZZ_FUZZ_ARRAYS_H
