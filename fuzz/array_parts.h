// The engine's own array plumbing, shared by the array makers
// (fuzz_arrays.cpp) and the call mutations (mutate_call.cpp): elements of
// any class read and written as doubles, and sparse matrices taken apart
// and built again. No fuzz target needs it.
#ifndef TINTORA_FUZZ_ARRAY_PARTS_H
#define TINTORA_FUZZ_ARRAY_PARTS_H

#include <cstddef>
#include <cstdint>
#include <vector>

#include "fuzz/byte_source.h"
#include "fuzz/fuzz_arrays.h"
#include "host/standin_host.h"
#include "testkit/sparse.h"

namespace fuzzargs {

// Arrays the fuzzer fills element by element stay below this many elements;
// larger ones are made empty (or, sparse, tall with few entries).
constexpr std::size_t kMaxElements = 1 << 14;

// The product of the dimensions, or SIZE_MAX when it overflows.
std::size_t numel_of(const std::vector<std::size_t>& dims);
std::vector<std::size_t> dims_of(const mxArray* a);

// Element i of a storage buffer of class `id`, as a double; and the other
// way, saturating to the class's range (NaN becomes 0 for integers).
double read_as_double(const void* data, mxClassID id, std::size_t i);
void write_from_double(void* data, mxClassID id, std::size_t i, double v);

bool can_be_complex(mxClassID id);
// Any class the host knows.
mxClassID any_class(ByteSource& src);

// A sparse matrix in parts: its stored entries (values as doubles, whatever
// the class; imaginary parts when complex) and what the host array adds.
struct SparseParts : testkit::Csc {
  mxClassID class_id = mxDOUBLE_CLASS;
  bool complex = false;
  std::size_t extra_room = 0;
};

SparseParts parts_of(const mxArray* a);
// No entries yet, with the size, class and spare room the shape asks for.
SparseParts empty_parts(const SparseShape& s);
// The same class, complexity and spare room around other entries.
SparseParts with_entries(const SparseParts& p, testkit::Csc entries);
// Adds a stored entry to the column being built.
void push(SparseParts& p, std::uint64_t row, double re, double im);
// The host array, its spare room filled with junk a module must never let
// into a result.
standin::Array build_sparse(const SparseParts& p);

// Dense copy of `a` (sparse or dense) with another class, dims or
// complexity; elements beyond the source's come from the bytes.
standin::Array rebuild_dense(ByteSource& src, const mxArray* a, std::vector<std::size_t> dims,
                             mxClassID class_id, bool complex);

}  // namespace fuzzargs

#endif  // TINTORA_FUZZ_ARRAY_PARTS_H
