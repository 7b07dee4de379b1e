// The engine's own array plumbing, shared by the array makers and the call
// mutations: element access by class, and sparse matrices in parts.
#include "fuzz/array_parts.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <limits>

#include "testkit/host_arrays.h"

namespace fuzzargs {

std::size_t numel_of(const std::vector<std::size_t>& dims) {
  std::size_t n = 1;
  for (std::size_t d : dims) {
    // Overflow returns SIZE_MAX, which is above kMaxElements, so callers treat such a shape as too
    // large; an empty dims gives 1.
    if (__builtin_mul_overflow(n, d, &n)) return std::numeric_limits<std::size_t>::max();
  }
  return n;
}

namespace {

template <typename T>
T saturate(double v) {
  // NaN has no integer value, so it becomes 0; the bounds are tested before the cast because
  // converting an out-of-range double to an integer is undefined.
  if (std::isnan(v)) return 0;
  if (v <= static_cast<double>(std::numeric_limits<T>::lowest())) return std::numeric_limits<T>::lowest();
  // The test is >= because an integer max may round up as a double: int64's becomes 2^63, which
  // the cast could not hold. For uint8, 300.0 gives 255 and -5.0 gives 0.
  if (v >= static_cast<double>(std::numeric_limits<T>::max())) return std::numeric_limits<T>::max();
  return static_cast<T>(v);
}

float to_float(double v) {
  if (std::isnan(v)) return std::numeric_limits<float>::quiet_NaN();
  // Past float's range the result is an infinity of the same sign, so the narrowing cast below
  // only sees values within float's range.
  if (v > FLT_MAX) return std::numeric_limits<float>::infinity();
  if (v < -FLT_MAX) return -std::numeric_limits<float>::infinity();
  return static_cast<float>(v);
}

}  // namespace

// Element i of a storage buffer of class `id`, as a double.
double read_as_double(const void* data, mxClassID id, std::size_t i) {
  switch (id) {
    case mxDOUBLE_CLASS: return static_cast<const double*>(data)[i];
    case mxSINGLE_CLASS: return static_cast<const float*>(data)[i];
    case mxINT8_CLASS: return static_cast<const std::int8_t*>(data)[i];
    // Logical shares the one-byte storage of uint8, and char the two-byte storage of uint16.
    case mxUINT8_CLASS: case mxLOGICAL_CLASS: return static_cast<const std::uint8_t*>(data)[i];
    case mxINT16_CLASS: return static_cast<const std::int16_t*>(data)[i];
    case mxUINT16_CLASS: case mxCHAR_CLASS: return static_cast<const std::uint16_t*>(data)[i];
    case mxINT32_CLASS: return static_cast<const std::int32_t*>(data)[i];
    case mxUINT32_CLASS: return static_cast<const std::uint32_t*>(data)[i];
    // Values beyond 2^53 come back rounded to the nearest double.
    case mxINT64_CLASS: return static_cast<double>(static_cast<const std::int64_t*>(data)[i]);
    case mxUINT64_CLASS: return static_cast<double>(static_cast<const std::uint64_t*>(data)[i]);
    // Unlisted classes read as 0.
    default: return 0.0;
  }
}

void write_from_double(void* data, mxClassID id, std::size_t i, double v) {
  switch (id) {
    case mxDOUBLE_CLASS: static_cast<double*>(data)[i] = v; break;
    case mxSINGLE_CLASS: static_cast<float*>(data)[i] = to_float(v); break;
    case mxINT8_CLASS: static_cast<std::int8_t*>(data)[i] = saturate<std::int8_t>(v); break;
    case mxUINT8_CLASS: static_cast<std::uint8_t*>(data)[i] = saturate<std::uint8_t>(v); break;
    // Any nonzero value stores 1, NaN included since NaN != 0.
    case mxLOGICAL_CLASS: static_cast<std::uint8_t*>(data)[i] = (v != 0.0); break;
    case mxINT16_CLASS: static_cast<std::int16_t*>(data)[i] = saturate<std::int16_t>(v); break;
    case mxUINT16_CLASS: case mxCHAR_CLASS:
      static_cast<std::uint16_t*>(data)[i] = saturate<std::uint16_t>(v);
      break;
    case mxINT32_CLASS: static_cast<std::int32_t*>(data)[i] = saturate<std::int32_t>(v); break;
    case mxUINT32_CLASS: static_cast<std::uint32_t*>(data)[i] = saturate<std::uint32_t>(v); break;
    case mxINT64_CLASS: static_cast<std::int64_t*>(data)[i] = saturate<std::int64_t>(v); break;
    case mxUINT64_CLASS: static_cast<std::uint64_t*>(data)[i] = saturate<std::uint64_t>(v); break;
    // Unlisted classes are left unwritten.
    default: break;
  }
}

bool can_be_complex(mxClassID id) { return id != mxCHAR_CLASS && id != mxLOGICAL_CLASS; }

// The draw is uniform over sixteen slots: double 3 in 16, uint8 and uint16 2 in 16 each, and every
// other class 1 in 16.
mxClassID any_class(ByteSource& src) {
  // Double most often, uint8 and uint16 twice: the classes the modules take.
  const mxClassID classes[] = {mxDOUBLE_CLASS, mxDOUBLE_CLASS, mxDOUBLE_CLASS, mxSINGLE_CLASS,
                               mxINT8_CLASS,   mxUINT8_CLASS,  mxINT16_CLASS,  mxUINT16_CLASS,
                               mxINT32_CLASS,  mxUINT32_CLASS, mxINT64_CLASS,  mxUINT64_CLASS,
                               mxLOGICAL_CLASS, mxCHAR_CLASS,  mxUINT8_CLASS,  mxUINT16_CLASS};
  return classes[src.below(16)];
}

SparseParts parts_of(const mxArray* a) {
  SparseParts p;
  p.m = mxGetM(a);
  p.n = mxGetN(a);
  p.class_id = mxGetClassID(a);
  // A non-null imaginary part marks the matrix complex.
  p.complex = mxGetPi(a) != nullptr;
  const mwIndex* jc = mxGetJc_730(a);
  const mwIndex* ir = mxGetIr_730(a);
  p.jc.assign(jc, jc + p.n + 1);
  // The last column pointer counts the stored entries: jc = {0, 2, 2, 5} gives nnz 5 over three
  // columns.
  const std::size_t nnz = jc[p.n];
  p.ir.assign(ir, ir + nnz);
  for (std::size_t k = 0; k < nnz; ++k) {
    p.re.push_back(read_as_double(mxGetData(a), p.class_id, k));
    // Imaginary parts are read directly as doubles, not through the class.
    if (p.complex) p.im.push_back(mxGetPi(a)[k]);
  }
  // Spare capacity is kept so that build_sparse recreates the same nzmax.
  p.extra_room = mxGetNzmax_730(a) - nnz;
  return p;
}

// The same class, complexity and spare room around other entries.
SparseParts with_entries(const SparseParts& p, testkit::Csc entries) {
  SparseParts q = p;
  // Assigning through the base replaces only the Csc fields and keeps p's class, complexity and
  // spare room.
  static_cast<testkit::Csc&>(q) = std::move(entries);
  return q;
}

// Adds a stored entry to the column being built.
void push(SparseParts& p, std::uint64_t row, double re, double im) {
  if (p.complex) {
    testkit::push_entry(p, row, re, im);
  } else {
    testkit::push_entry(p, row, re);
  }
}

standin::Array build_sparse(const SparseParts& p) {
  const std::size_t nnz = p.jc.back();
  // The capacity is nnz + extra_room, so parts taken by parts_of come back with the source's
  // nzmax.
  standin::Array a = standin::make_sparse(p.m, p.n, nnz + p.extra_room, p.complex, p.class_id);
  std::copy(p.jc.begin(), p.jc.end(), mxGetJc_730(a.get()));
  mwIndex* ir = mxGetIr_730(a.get());
  std::copy(p.ir.begin(), p.ir.end(), ir);
  void* re = mxGetData(a.get());
  for (std::size_t k = 0; k < nnz; ++k) {
    write_from_double(re, p.class_id, k, p.re[k]);
    if (p.complex) mxGetPi(a.get())[k] = p.im[k];
  }
  // Spare room holds junk a module must never let into a result.
  for (std::size_t k = nnz; k < mxGetNzmax_730(a.get()); ++k) {
    // For integer classes 1e300 saturates to the class maximum. The row index m + 7 lies outside
    // [0, m): m = 3 gives row 10.
    write_from_double(re, p.class_id, k, 1e300);
    ir[k] = p.m + 7;
  }
  return a;
}

// No entries yet, with the size, class and spare room the shape asks for.
SparseParts empty_parts(const SparseShape& s) {
  SparseParts p;
  p.m = s.m;
  p.n = s.n;
  // A logical shape is never complex.
  p.class_id = s.logical ? mxLOGICAL_CLASS : mxDOUBLE_CLASS;
  p.complex = s.complex && !s.logical;
  p.extra_room = s.extra_room;
  return p;
}

std::vector<std::size_t> dims_of(const mxArray* a) { return standin::dimensions(a); }

// Dense copy of `a` (sparse or dense) with another class, dims or complexity;
// elements beyond the source's come from the bytes.
standin::Array rebuild_dense(ByteSource& src, const mxArray* a, std::vector<std::size_t> dims,
                             mxClassID class_id, bool complex) {
  // With too many elements the array is made 0-by-0, so count is 0 and nothing is drawn.
  if (numel_of(dims) > kMaxElements) dims = {0, 0};
  complex = complex && can_be_complex(class_id);
  standin::Array b = standin::make_numeric(dims, class_id, complex);
  const std::size_t count = mxGetNumberOfElements(b.get());
  std::vector<double> re, im;
  if (mxIsSparse(a)) {
    // A sparse source too large to expand leaves re and im empty, so every element comes from the
    // bytes.
    if (numel_of({mxGetM(a), mxGetN(a)}) <= kMaxElements) {
      const SparseParts p = parts_of(a);
      re = testkit::dense_real(p);
      im = testkit::dense_imag(p);
    }
  } else {
    const std::size_t source_count = mxGetNumberOfElements(a);
    for (std::size_t i = 0; i < source_count; ++i) {
      re.push_back(read_as_double(mxGetData(a), mxGetClassID(a), i));
      // A real source contributes zero imaginary parts, so im always matches re in length.
      im.push_back(mxIsComplex(a) ? read_as_double(mxGetPi(a), mxGetClassID(a), i) : 0.0);
    }
  }
  for (std::size_t i = 0; i < count; ++i) {
    // Each element writes its real part, then its imaginary part, and draws only past the source's
    // elements. A 2-element source rebuilt with 3 elements draws one double, or two when complex.
    write_from_double(mxGetData(b.get()), class_id, i, i < re.size() ? re[i] : any_double(src));
    if (complex) write_from_double(mxGetPi(b.get()), class_id, i, i < im.size() ? im[i] : any_double(src));
  }
  return b;
}

}  // namespace fuzzargs
