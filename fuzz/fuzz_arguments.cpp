#include "fuzz/fuzz_arguments.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <map>

#include "testkit/host_arrays.h"
#include "testkit/sparse.h"

namespace fuzzargs {

// ---- Bytes --------------------------------------------------------------------

ByteSource::ByteSource(const std::uint8_t* data, std::size_t size)
    : data_(data), size_(size), stream_((0x9E3779B97F4A7C15ull ^ (size * 0x100000001B3ull)) | 1) {}

std::uint8_t ByteSource::byte() {
  // The input's own bytes come first; the stream advances only once they run out.
  if (next_ < size_) return data_[next_++];
  // xorshift64*: only used to lengthen short inputs, never for checking.
  stream_ ^= stream_ >> 12;
  stream_ ^= stream_ << 25;
  stream_ ^= stream_ >> 27;
  // The top byte of the scrambled state is returned.
  return static_cast<std::uint8_t>((stream_ * 0x2545F4914F6CDD1Dull) >> 56);
}

std::uint64_t ByteSource::bits(int count) {
  std::uint64_t v = 0;
  // Whole bytes, most significant first: count 20 reads three bytes and keeps the low 20 bits.
  for (int b = 0; b < count; b += 8) v = (v << 8) | byte();
  // A shift by 64 would be undefined, so count 64 returns every bit.
  return count >= 64 ? v : v & ((std::uint64_t{1} << count) - 1);
}

std::size_t ByteSource::below(std::size_t bound) {
  if (bound == 0) return 0;
  // A bound up to 256 takes one byte: bound 6 with byte 200 gives 200 % 6 = 2. Larger bounds take
  // 32 bits, so their results stay below 2^32.
  return static_cast<std::size_t>(bound <= 256 ? byte() % bound : bits(32) % bound);
}

// An n of 0 or 1 always gives true, since below then returns 0.
bool ByteSource::one_in(unsigned n) { return below(n) == 0; }

// ---- Values and sizes -------------------------------------------------------------

double any_double(ByteSource& src) {
  // At least two bytes each time: the first picks one of 16 kinds, the second gives the value and,
  // through its top bit, the sign.
  const std::uint8_t kind = src.byte() % 16;
  const std::uint8_t b = src.byte();
  const double sign = (b & 0x80) ? -1.0 : 1.0;
  switch (kind) {
    case 0: case 1: case 2: case 3: case 4: case 5:
      // b % 9 - 2 spans the whole numbers -2 to 6.
      return static_cast<double>(b % 9) - 2.0;
    case 6: case 7: case 8:
      // (b - 128) / 32 spans -4 to 3.96875 in steps of 1/32.
      return (static_cast<double>(b) - 128.0) / 32.0;
    case 9: return sign * std::numeric_limits<double>::quiet_NaN();
    case 10: return sign * std::numeric_limits<double>::infinity();
    case 11: return sign * ((b & 1) ? DBL_MAX : 1e300);
    case 12: return -0.0;
    case 13: return sign * ((b & 1) ? 4.9e-324 : 1e-310);
    case 14: {
      const double powers[] = {2147483647.0, 2147483648.0, 4294967296.0, 9007199254740993.0,
                               9223372036854775808.0, 18446744073709551616.0, 65535.5, 255.5};
      return sign * powers[b % 8];
    }
    default: {
      // Kind 15 reads seven more bytes and reinterprets all 64 bits, so any NaN payload, subnormal
      // or infinity can appear.
      const std::uint64_t raw = (std::uint64_t{b} << 56) | src.bits(56);
      double v;
      std::memcpy(&v, &raw, sizeof v);
      return v;
    }
  }
}

std::size_t small_size(ByteSource& src, std::size_t typical_max) {
  const std::uint8_t b = src.byte();
  // A b below 200 gives 0 to typical_max: with typical_max 5, b = 13 gives 1.
  if (b < 200) return b % (typical_max + 1);
  if (b < 225) return 0;
  // A b from 225 to 249 gives a size just past the usual range, up to 64 beyond it; 250 and above
  // give 200 to 455.
  if (b < 250) return typical_max + 1 + src.byte() % 64;
  return 200 + src.byte();
}

namespace {

// Sizes no argument can really have, for arrays with no elements.
std::size_t huge_size(ByteSource& src) {
  const std::size_t sizes[] = {std::size_t{1} << 31, (std::size_t{1} << 31) + 1,
                               (std::size_t{1} << 32) + 2, std::size_t{1} << 40,
                               std::size_t{2147483647}, std::size_t{1} << 62};
  // One draw picks among the six sizes.
  return sizes[src.below(6)];
}

std::size_t numel_of(const std::vector<std::size_t>& dims) {
  std::size_t n = 1;
  for (std::size_t d : dims) {
    // Overflow saturates to SIZE_MAX, which is above kMaxElements, so an overflowing shape counts
    // as too large.
    if (__builtin_mul_overflow(n, d, &n)) return std::numeric_limits<std::size_t>::max();
  }
  return n;
}

// 16384 elements: a dense array above this is made 0-by-0.
constexpr std::size_t kMaxElements = 1 << 14;

template <typename T>
T saturate(double v) {
  // NaN becomes 0, and out-of-range values clamp before the cast, whose conversion would be
  // undefined for them.
  if (std::isnan(v)) return 0;
  if (v <= static_cast<double>(std::numeric_limits<T>::lowest())) return std::numeric_limits<T>::lowest();
  // The bound is tested with >= because an integer max may round up as a double: int64's becomes
  // 2^63, which the cast could not hold.
  if (v >= static_cast<double>(std::numeric_limits<T>::max())) return std::numeric_limits<T>::max();
  return static_cast<T>(v);
}

float to_float(double v) {
  if (std::isnan(v)) return std::numeric_limits<float>::quiet_NaN();
  // Doubles past float's range map to a same-signed infinity instead of being narrowed.
  if (v > FLT_MAX) return std::numeric_limits<float>::infinity();
  if (v < -FLT_MAX) return -std::numeric_limits<float>::infinity();
  return static_cast<float>(v);
}

// Element i of a storage buffer of class `id`, as a double.
double read_as_double(const void* data, mxClassID id, std::size_t i) {
  switch (id) {
    case mxDOUBLE_CLASS: return static_cast<const double*>(data)[i];
    case mxSINGLE_CLASS: return static_cast<const float*>(data)[i];
    case mxINT8_CLASS: return static_cast<const std::int8_t*>(data)[i];
    // Logical shares uint8's storage and char shares uint16's.
    case mxUINT8_CLASS: case mxLOGICAL_CLASS: return static_cast<const std::uint8_t*>(data)[i];
    case mxINT16_CLASS: return static_cast<const std::int16_t*>(data)[i];
    case mxUINT16_CLASS: case mxCHAR_CLASS: return static_cast<const std::uint16_t*>(data)[i];
    case mxINT32_CLASS: return static_cast<const std::int32_t*>(data)[i];
    case mxUINT32_CLASS: return static_cast<const std::uint32_t*>(data)[i];
    case mxINT64_CLASS: return static_cast<double>(static_cast<const std::int64_t*>(data)[i]);
    // A value beyond 2^53 comes back rounded.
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
    // Any nonzero value stores 1, NaN included, and 0 stores 0; 0.5 stores 1.
    case mxLOGICAL_CLASS: static_cast<std::uint8_t*>(data)[i] = (v != 0.0); break;
    case mxINT16_CLASS: static_cast<std::int16_t*>(data)[i] = saturate<std::int16_t>(v); break;
    case mxUINT16_CLASS: case mxCHAR_CLASS:
      // Char is written as a saturated uint16, so 70000 gives 65535.
      static_cast<std::uint16_t*>(data)[i] = saturate<std::uint16_t>(v);
      break;
    case mxINT32_CLASS: static_cast<std::int32_t*>(data)[i] = saturate<std::int32_t>(v); break;
    case mxUINT32_CLASS: static_cast<std::uint32_t*>(data)[i] = saturate<std::uint32_t>(v); break;
    case mxINT64_CLASS: static_cast<std::int64_t*>(data)[i] = saturate<std::int64_t>(v); break;
    case mxUINT64_CLASS: static_cast<std::uint64_t*>(data)[i] = saturate<std::uint64_t>(v); break;
    default: break;
  }
}

// Char and logical arrays never get an imaginary part.
bool can_be_complex(mxClassID id) { return id != mxCHAR_CLASS && id != mxLOGICAL_CLASS; }

// Sixteen slots, so below(16) picks uniformly: double 3 in 16, uint8 and uint16 2 in 16 each,
// every other class 1 in 16.
const mxClassID kClasses[] = {mxDOUBLE_CLASS, mxDOUBLE_CLASS, mxDOUBLE_CLASS, mxSINGLE_CLASS,
                              mxINT8_CLASS,   mxUINT8_CLASS,  mxINT16_CLASS,  mxUINT16_CLASS,
                              mxINT32_CLASS,  mxUINT32_CLASS, mxINT64_CLASS,  mxUINT64_CLASS,
                              mxLOGICAL_CLASS, mxCHAR_CLASS,  mxUINT8_CLASS,  mxUINT16_CLASS};

mxClassID any_class(ByteSource& src) { return kClasses[src.below(16)]; }

// A sparse matrix in parts: its stored entries (values as doubles, whatever
// the class; imaginary parts when complex) and what the host array adds.
struct SparseParts : testkit::Csc {
  // The class of the host array when built; values are converted to it as they are written.
  mxClassID class_id = mxDOUBLE_CLASS;
  bool complex = false;
  // Capacity beyond the stored entries, so that nzmax is nnz + extra_room.
  std::size_t extra_room = 0;
};

SparseParts parts_of(const mxArray* a) {
  SparseParts p;
  p.m = mxGetM(a);
  p.n = mxGetN(a);
  p.class_id = mxGetClassID(a);
  // A non-null imaginary part marks the matrix complex.
  p.complex = mxGetPi(a) != nullptr;
  const mwIndex* jc = mxGetJc_730(a);
  const mwIndex* ir = mxGetIr_730(a);
  // There are n + 1 column pointers; the last, jc[n], is the number of stored entries.
  p.jc.assign(jc, jc + p.n + 1);
  const std::size_t nnz = jc[p.n];
  p.ir.assign(ir, ir + nnz);
  for (std::size_t k = 0; k < nnz; ++k) {
    p.re.push_back(read_as_double(mxGetData(a), p.class_id, k));
    // Imaginary parts are read directly as doubles, not through the class.
    if (p.complex) p.im.push_back(mxGetPi(a)[k]);
  }
  // The spare room is kept so that a rebuilt matrix has the same nzmax.
  p.extra_room = mxGetNzmax_730(a) - nnz;
  return p;
}

// The same class, complexity and spare room around other entries.
SparseParts with_entries(const SparseParts& p, testkit::Csc entries) {
  SparseParts q = p;
  // Only the Csc base is replaced, so the class, complexity and extra_room stay p's.
  static_cast<testkit::Csc&>(q) = std::move(entries);
  return q;
}

// Adds a stored entry to the column being built.
void push(SparseParts& p, std::uint64_t row, double re, double im) {
  // Only a complex matrix keeps an imaginary value; for a real one, im is dropped.
  if (p.complex) {
    testkit::push_entry(p, row, re, im);
  } else {
    testkit::push_entry(p, row, re);
  }
}

standin::Array build_sparse(const SparseParts& p) {
  const std::size_t nnz = p.jc.back();
  // The host array gets nzmax = nnz + extra_room: jc.back() = 5 with extra_room 2 gives seven
  // slots.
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
    // Integer classes saturate 1e300 to their maximum. The row m + 7 lies outside [0, m).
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
  p.class_id = s.logical ? mxLOGICAL_CLASS : mxDOUBLE_CLASS;
  // Logical wins over complex: a logical shape is always real.
  p.complex = s.complex && !s.logical;
  p.extra_room = s.extra_room;
  return p;
}

// Column-wise entries from a predicate over (row, column); only for small m.
SparseParts sparse_from_pattern(ByteSource& src, const SparseShape& s) {
  SparseParts p = empty_parts(s);
  // Density runs from 1 to 256 out of 256, and a cell is picked when its byte is below it. So 256
  // picks every cell, and 1 picks only cells whose byte is 0.
  const unsigned density = 1 + src.byte();  // of 256
  // Symmetric: the lower half decides, the upper half mirrors it.
  std::vector<double> lower_re, lower_im;
  std::vector<char> lower_has;
  if (s.pattern == Pattern::kFullSymmetric) {
    // Column-major tables of m * n cells record each lower-half entry so that its upper-half
    // mirror gets the same value.
    lower_has.assign(s.m * s.n, 0);
    lower_re.assign(s.m * s.n, 0.0);
    lower_im.assign(s.m * s.n, 0.0);
  }
  // Logical values are 0 or 1, so an explicitly stored 0 can occur.
  auto value = [&](bool logical) { return logical ? static_cast<double>(src.byte() & 1) : any_double(src); };
  for (std::size_t j = 0; j < s.n; ++j) {
    for (std::size_t i = 0; i < s.m; ++i) {
      bool stored = false;
      // A byte is drawn for every cell whatever the pattern, so each cell costs exactly one byte
      // before its values are drawn.
      const bool random_pick = src.byte() < density;
      switch (s.pattern) {
        case Pattern::kRandom: stored = random_pick; break;
        case Pattern::kLowerWithDiagonal: stored = i == j || (i > j && random_pick); break;
        case Pattern::kLowerNoDiagonal: stored = i > j && random_pick; break;
        case Pattern::kUpperWithDiagonal: stored = i == j || (i < j && random_pick); break;
        case Pattern::kUpperNoDiagonal: stored = i < j && random_pick; break;
        case Pattern::kFullSymmetric:
          // Columns run in order, so for i < j the cell (j, i) in column i is already decided, and
          // the bounds keep (j, i) inside a non-square matrix. For m = n = 3, (0, 2) reads index 0
          // * 3 + 2, which was written when (2, 0) was stored.
          if (i < j && i < s.n && j < s.m) {
            stored = lower_has[i * s.m + j] != 0;  // mirror of (j, i)
          } else {
            // The diagonal is always stored, and other cells follow the pick.
            stored = i == j || random_pick;
          }
          break;
        // kNone stores nothing, so every column ends empty.
        case Pattern::kNone: break;
      }
      if (!stored) continue;
      double re = 0.0, im = 0.0;
      if (s.pattern == Pattern::kFullSymmetric && i < j && i < s.n && j < s.m) {
        re = lower_re[i * s.m + j];
        im = lower_im[i * s.m + j];
      } else {
        re = value(p.class_id == mxLOGICAL_CLASS);
        if (p.complex) im = any_double(src);
        // Only a newly drawn entry is recorded; a mirrored one is copied from the tables.
        if (s.pattern == Pattern::kFullSymmetric) {
          lower_has[j * s.m + i] = 1;
          lower_re[j * s.m + i] = re;
          lower_im[j * s.m + i] = im;
        }
      }
      push(p, i, re, im);
    }
    // Ends column j even when it got no entries.
    testkit::end_column(p);
  }
  return p;
}

// Rows far apart for a matrix with too many rows to walk: a few increasing
// rows per column, some of them beyond 32 bits.
SparseParts sparse_tall(ByteSource& src, const SparseShape& s) {
  SparseParts p = empty_parts(s);
  // Rows near the 2^31 and 2^32 boundaries, plus the last row; a candidate not below m is skipped.
  const std::uint64_t candidates[] = {0, 1, 2, 2147483647ull, 2147483648ull, 4294967295ull,
                                      4294967296ull, s.m - 1};
  for (std::size_t j = 0; j < s.n; ++j) {
    if (s.pattern != Pattern::kNone) {
      // Bit c of one byte decides whether candidate c is stored in this column.
      const std::uint8_t pick = src.byte();
      for (int c = 0; c < 8; ++c) {
        const std::uint64_t row = candidates[c];
        // Rows must increase within a column, so a candidate is taken only when the column has no
        // entries yet or the last row is smaller. s.m - 1 can repeat an earlier candidate or fall
        // below one, and is then skipped; with m = 0 it wraps and fails row < m.
        const bool after_last = p.ir.size() == p.jc.back() || p.ir.back() < row;
        if ((pick >> c & 1) && row < s.m && after_last) {
          const double re = p.class_id == mxLOGICAL_CLASS ? 1.0 : any_double(src);
          push(p, row, re, p.complex ? any_double(src) : 0.0);
        }
      }
    }
    testkit::end_column(p);
  }
  return p;
}

// ---- Changes to one argument ---------------------------------------------------

std::vector<std::size_t> dims_of(const mxArray* a) { return standin::dimensions(a); }

// Dense copy of `a` (sparse or dense) with another class, dims or complexity;
// elements beyond the source's come from the bytes.
standin::Array rebuild_dense(ByteSource& src, const mxArray* a, std::vector<std::size_t> dims,
                             mxClassID class_id, bool complex) {
  // Over kMaxElements the copy becomes 0-by-0.
  if (numel_of(dims) > kMaxElements) dims = {0, 0};
  complex = complex && can_be_complex(class_id);
  standin::Array b = standin::make_numeric(dims, class_id, complex);
  const std::size_t count = mxGetNumberOfElements(b.get());
  std::vector<double> re, im;
  if (mxIsSparse(a)) {
    // A sparse source is expanded only when m * n fits; otherwise every element comes from the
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
      // Zeros pad im for a real source, which keeps re and im the same length.
      im.push_back(mxIsComplex(a) ? read_as_double(mxGetPi(a), mxGetClassID(a), i) : 0.0);
    }
  }
  for (std::size_t i = 0; i < count; ++i) {
    // Elements past the source's draw any_double, real part then imaginary part for each element.
    write_from_double(mxGetData(b.get()), class_id, i, i < re.size() ? re[i] : any_double(src));
    if (complex) write_from_double(mxGetPi(b.get()), class_id, i, i < im.size() ? im[i] : any_double(src));
  }
  return b;
}

// A sparse matrix from a dense two-dimensional array: its nonzero elements.
standin::Array to_sparse(ByteSource& src, const mxArray* a) {
  const std::vector<std::size_t> dims = dims_of(a);
  SparseParts p;
  p.m = dims[0];
  // Dimensions after the second are folded into n, so an m-by-2-by-3 array gives 6 columns.
  p.n = dims.size() == 2 ? dims[1] : mxGetN(a);
  // Past 4096 columns, the argument is returned unchanged.
  if (p.n > 4096) return standin::copy_array(a);  // column pointers stay affordable
  // Logical stays logical; every other class becomes double.
  p.class_id = mxGetClassID(a) == mxLOGICAL_CLASS ? mxLOGICAL_CLASS : mxDOUBLE_CLASS;
  p.complex = mxIsComplex(a) && p.class_id == mxDOUBLE_CLASS;
  // Half the time, 0 to 3 spare slots are added.
  p.extra_room = src.one_in(2) ? src.below(4) : 0;
  for (std::size_t j = 0; j < p.n; ++j) {
    for (std::size_t i = 0; i < p.m; ++i) {
      // Column-major index: (i, j) of an m-row array is element j * m + i.
      const std::size_t e = j * p.m + i;
      const double re = read_as_double(mxGetData(a), mxGetClassID(a), e);
      const double im = mxIsComplex(a) ? read_as_double(mxGetPi(a), mxGetClassID(a), e) : 0.0;
      // Zeros are skipped, -0.0 included since it equals 0.0, while NaN is kept.
      if (re == 0.0 && im == 0.0) continue;
      push(p, i, re, im);
    }
    testkit::end_column(p);
  }
  return build_sparse(p);
}

standin::Array reshaped(ByteSource& src, const mxArray* a) {
  std::vector<std::size_t> dims = dims_of(a);
  const bool complex = mxIsComplex(a);
  const mxClassID id = mxGetClassID(a);
  if (mxIsSparse(a)) {
    SparseParts p = parts_of(a);
    switch (src.below(4)) {
      // Transposes only when m ≤ 4096, since m becomes the column count; otherwise the same matrix
      // is rebuilt.
      case 0: return build_sparse(p.m <= 4096 ? with_entries(p, testkit::transpose(p)) : p);
      case 1: ++p.m; return build_sparse(p);  // one empty row more
      // The new empty column needs its own column pointer.
      case 2: ++p.n; testkit::end_column(p); return build_sparse(p);  // one empty column more
      default: {
        if (p.m == 0) return build_sparse(p);
        const std::size_t last = p.m - 1;
        // Drops the last row and every entry in it; a 0-row matrix is rebuilt unchanged.
        SparseParts f = with_entries(p, testkit::filtered(p, [last](std::uint64_t r, std::size_t) { return r < last; }));
        f.m = last;
        return build_sparse(f);
      }
    }
  }
  // A dense shape changes in one of six ways, and the new shape is filled from the old elements in
  // order, then from the bytes.
  switch (src.below(6)) {
    case 0: std::swap(dims[0], dims[1]); break;               // row for column
    case 1: dims = {numel_of(dims), 1}; break;                // one column
    case 2: dims[src.below(dims.size())] += 1; break;         // one too many
    case 3: if (dims[0] > 0) dims[0] -= 1; break;             // one too few
    case 4: dims.push_back(1 + src.below(3)); if (src.one_in(2)) dims.push_back(2); break;  // N-d
    default: dims[src.below(dims.size())] = 0; break;         // empty
  }
  return rebuild_dense(src, a, dims, id, complex);
}

standin::Array with_special_values(ByteSource& src, const mxArray* a) {
  standin::Array b = standin::copy_array(a);
  const mxClassID id = mxGetClassID(b.get());
  // For a sparse array only stored entries are poked, so count is jc[n] rather than m * n.
  const std::size_t count = mxIsSparse(b.get()) ? mxGetJc_730(b.get())[mxGetN(b.get())]
                                                : mxGetNumberOfElements(b.get());
  // With no element to change, the copy is returned as it is.
  if (count == 0) return b;
  const double specials[] = {std::numeric_limits<double>::quiet_NaN(),
                             std::numeric_limits<double>::infinity(),
                             -std::numeric_limits<double>::infinity(),
                             DBL_MAX, -DBL_MAX, -0.0, 4.9e-324, 1e300, 0.0,
                             2147483648.0, 65536.0, 256.0, -1.0};
  const int pokes = 1 + static_cast<int>(src.below(4));
  for (int k = 0; k < pokes; ++k) {
    // One poke in three is any_double; the rest take one of the 13 specials.
    const double v = src.one_in(3) ? any_double(src) : specials[src.below(13)];
    // Writes go to real parts only and are converted to the class, so integer classes see
    // saturated values and NaN as 0; the same index may be hit twice.
    write_from_double(mxGetData(b.get()), id, src.below(count), v);
  }
  return b;
}

standin::Array changed(ByteSource& src, const mxArray* a) {
  const bool sparse = mxIsSparse(a);
  const mxClassID id = mxGetClassID(a);
  // Eight rewrites, picked uniformly.
  switch (src.below(8)) {
    case 0: return any_array(src);
    case 1: {  // another class
      const mxClassID to = any_class(src);
      // Only double and logical stay sparse, and complexity survives only as double.
      if (sparse && (to == mxDOUBLE_CLASS || to == mxLOGICAL_CLASS)) {
        SparseParts p = parts_of(a);
        p.class_id = to;
        p.complex = p.complex && to == mxDOUBLE_CLASS;
        return build_sparse(p);
      }
      // A sparse source gives a 2-D m-by-n dense copy.
      const std::vector<std::size_t> dims =
          sparse ? std::vector<std::size_t>{mxGetM(a), mxGetN(a)} : dims_of(a);
      return rebuild_dense(src, a, dims, to, mxIsComplex(a));
    }
    case 2: {  // complex for real, real for complex
      if (sparse) {
        SparseParts p = parts_of(a);
        // Only a double sparse matrix may become complex, so other classes are copied unchanged.
        if (p.class_id != mxDOUBLE_CLASS) return standin::copy_array(a);
        p.complex = !p.complex;
        p.im.clear();
        if (p.complex) {
          // Half the new imaginary parts are 0; the rest are any_double.
          for (std::size_t k = 0; k < p.ir.size(); ++k) p.im.push_back(src.one_in(2) ? 0.0 : any_double(src));
        }
        return build_sparse(p);
      }
      return rebuild_dense(src, a, dims_of(a), id, !mxIsComplex(a));
    }
    case 3:  // dense for sparse, sparse for dense
      // A sparse argument becomes a dense double of its own size and complexity.
      if (sparse) return rebuild_dense(src, a, {mxGetM(a), mxGetN(a)}, mxDOUBLE_CLASS, mxIsComplex(a));
      return to_sparse(src, a);
    case 4: return reshaped(src, a);
    case 5: return with_special_values(src, a);
    case 6: {  // spare room, or the diagonal dropped
      // A dense argument has no spare room or stored pattern, so its values are poked instead.
      if (!sparse) return with_special_values(src, a);
      SparseParts p = parts_of(a);
      if (src.one_in(2)) {
        // Adds 1 to 8 spare slots.
        p.extra_room += 1 + src.below(8);
        return build_sparse(p);
      }
      // Keeps only the entries whose row differs from their column.
      return build_sparse(with_entries(p, testkit::filtered(p, [](std::uint64_t r, std::size_t c) { return r != c; })));
    }
    default: {  // empty, of the same kind
      std::vector<std::size_t> dims{0, 0};
      // Half the time one dimension becomes 1 to 4, or, one time in three, a huge size.
      if (src.one_in(2)) dims[src.below(2)] = src.one_in(3) ? huge_size(src) : 1 + src.below(4);
      if (sparse) {
        SparseParts p;
        p.m = dims[0];
        // More than 64 columns becomes 0 columns, so only the row count can be huge.
        p.n = dims[1] > 64 ? 0 : dims[1];
        p.class_id = id;
        p.complex = mxIsComplex(a);
        // All n + 1 pointers are 0: no stored entries.
        p.jc.assign(p.n + 1, 0);
        return build_sparse(p);
      }
      return rebuild_dense(src, a, dims, id, mxIsComplex(a));
    }
  }
}

}  // namespace

// ---- Arrays ---------------------------------------------------------------------

standin::Array sparse_matrix(ByteSource& src, const SparseShape& shape) {
  // Walking cell by cell needs m ≤ 4096 and m * n ≤ 16384: 100 by 100 walks, while 200 by 100
  // takes the tall route.
  const bool walkable = shape.m <= 4096 && shape.m * shape.n <= kMaxElements;
  SparseShape s = shape;
  // Only the tall route caps the columns, at 4096.
  if (!walkable && s.n > 4096) s.n = 4096;  // column pointers stay affordable
  return build_sparse(walkable ? sparse_from_pattern(src, s) : sparse_tall(src, s));
}

standin::Array dense_array(ByteSource& src, const std::vector<std::size_t>& dims,
                           mxClassID class_id, bool complex) {
  complex = complex && can_be_complex(class_id);
  // Over kMaxElements the array is made 0-by-0 and nothing is drawn.
  standin::Array a = standin::make_numeric(numel_of(dims) > kMaxElements ? std::vector<std::size_t>{0, 0} : dims,
                                           class_id, complex);
  const std::size_t count = mxGetNumberOfElements(a.get());
  for (std::size_t i = 0; i < count; ++i) {
    // In a complex array each element draws its real part, then its imaginary part.
    for (int part = 0; part < (complex ? 2 : 1); ++part) {
      void* data = part == 0 ? mxGetData(a.get()) : mxGetPi(a.get());
      switch (class_id) {
        case mxDOUBLE_CLASS: case mxSINGLE_CLASS:
          write_from_double(data, class_id, i, any_double(src));
          break;
        case mxLOGICAL_CLASS: write_from_double(data, class_id, i, src.byte() & 1); break;
        // Characters run from 32 to 127.
        case mxCHAR_CLASS: write_from_double(data, class_id, i, 32 + src.byte() % 96); break;
        default: {
          const std::size_t size = standin::element_size(class_id);
          // Integer classes get raw bits of the element's width: int16 reads two bytes, int64
          // eight.
          const std::uint64_t raw = src.bits(static_cast<int>(8 * size));
          std::memcpy(static_cast<char*>(data) + i * size, &raw, size);  // little-endian
        }
      }
    }
  }
  return a;
}

// A real double vector, 1-by-n when as_row and n-by-1 otherwise.
standin::Array dense_vector(ByteSource& src, std::size_t n, bool as_row) {
  return dense_array(src, as_row ? std::vector<std::size_t>{1, n} : std::vector<std::size_t>{n, 1},
                     mxDOUBLE_CLASS);
}

standin::Array any_array(ByteSource& src) {
  // byte % 8: 0 to 4 give a dense array, 5 an empty one, 6 and 7 a sparse one.
  const std::uint8_t kind = src.byte() % 8;
  if (kind <= 4) {
    // Two sizes, usually up to 5; one time in four a third dimension is added, one time in eight a
    // fourth.
    std::vector<std::size_t> dims{small_size(src, 5), small_size(src, 5)};
    if (src.one_in(4)) dims.push_back(small_size(src, 4));
    if (src.one_in(8)) dims.push_back(small_size(src, 3));
    const mxClassID id = any_class(src);
    return dense_array(src, dims, id, src.one_in(4));
  }
  if (kind == 5) {  // empty, possibly with sizes no array could hold elements for
    std::vector<std::size_t> dims{0, 0};
    if (src.one_in(2)) dims[src.below(2)] = src.one_in(2) ? huge_size(src) : small_size(src, 5);
    // Empty arrays are always real.
    return standin::make_numeric(dims, any_class(src), false);
  }
  SparseShape s;
  // One sparse matrix in ten gets a huge row count and so takes the tall route.
  s.m = src.one_in(10) ? huge_size(src) : small_size(src, 8);
  s.n = small_size(src, 8);
  // Any of seven pattern values.
  s.pattern = static_cast<Pattern>(src.below(7));
  s.complex = src.one_in(3);
  // Logical is drawn after complex and, through empty_parts, overrides it.
  s.logical = src.one_in(5);
  s.extra_room = src.one_in(3) ? src.below(5) : 0;
  return sparse_matrix(src, s);
}

// ---- Calls ----------------------------------------------------------------------

std::vector<const mxArray*> Call::pointers() const { return testkit::pointers(args); }

Pattern usually(ByteSource& src, Pattern usual, unsigned n) {
  // One time in n, any of the seven patterns replaces the usual one.
  return src.one_in(n) ? static_cast<Pattern>(src.below(7)) : usual;
}

SparseShape half_stored_operator(ByteSource& src, std::size_t n, unsigned odd) {
  SparseShape w;
  w.m = w.n = n;
  // A square shape, stored as its lower half with the diagonal except one time in `odd`.
  w.pattern = usually(src, Pattern::kLowerWithDiagonal, odd);
  return w;
}

int requested_results(ByteSource& src) {
  const int table[] = {1, 1, 1, 1, 1, 0, 2, 3, 1, 1, 0, 4};
  // Twelve slots: 1 in seven of them, 0 in two, and 2, 3 and 4 in one each.
  return table[src.below(12)];
}

void mutate_call(ByteSource& src, Call& call) {
  const std::uint8_t how_many = src.byte() % 8;
  // byte % 8 gives no change for 0 to 3, one for 4 and 5, two for 6 and three for 7.
  const int changes = how_many < 4 ? 0 : how_many < 6 ? 1 : how_many == 6 ? 2 : 3;
  for (int c = 0; c < changes; ++c) {
    // Kinds 0 to 9 change an argument, 10 removes one, 11 appends one, 12 swaps two and 13 clears
    // them all. Kinds 14 and 15, and any kind whose condition fails (0 with no arguments, say),
    // set nlhs to 0 to 5.
    const std::size_t kind = src.below(16);
    if (kind < 10 && !call.args.empty()) {  // one argument changed
      standin::Array& a = call.args[src.below(call.args.size())];
      // changed reads the old array before the assignment replaces it.
      a = changed(src, a.get());
    } else if (kind == 10 && !call.args.empty()) {
      call.args.erase(call.args.begin() + static_cast<std::ptrdiff_t>(src.below(call.args.size())));
    } else if (kind == 11) {
      if (!call.args.empty() && src.one_in(2)) {
        call.args.push_back(standin::copy_array(call.args[src.below(call.args.size())].get()));
      } else {
        call.args.push_back(any_array(src));
      }
    } else if (kind == 12 && call.args.size() >= 2) {
      // Both indices are drawn independently, so an argument can be swapped with itself.
      std::swap(call.args[src.below(call.args.size())], call.args[src.below(call.args.size())]);
    } else if (kind == 13) {
      call.args.clear();
    } else {
      call.nlhs = static_cast<int>(src.below(6));
    }
  }
}

// ---- Checking -------------------------------------------------------------------

namespace {

std::string describe(const mxArray* a) {
  if (a == nullptr) return "(null)";
  std::string text = mxIsSparse(a) ? "sparse " : "";
  // The class appears as its numeric id.
  text += "class " + std::to_string(mxGetClassID(a)) + (mxIsComplex(a) ? " complex" : "") + " [";
  const std::vector<std::size_t> dims = standin::dimensions(a);
  for (std::size_t d = 0; d < dims.size(); ++d) text += (d ? " " : "") + std::to_string(dims[d]);
  text += "]";
  if (mxIsSparse(a)) text += " nnz " + std::to_string(mxGetJc_730(a)[mxGetN(a)]) + " nzmax " +
                             std::to_string(mxGetNzmax_730(a));
  return text;
}

// Exactly two colons and three nonempty fields: x:y:z passes, while :y:z, x::z, x:y: and x:y:z:w
// do not.
bool three_field_identifier(const std::string& id) {
  const std::size_t first = id.find(':');
  if (first == std::string::npos || first == 0) return false;
  const std::size_t second = id.find(':', first + 1);
  if (second == std::string::npos || second == first + 1 || second + 1 >= id.size()) return false;
  return id.find(':', second + 1) == std::string::npos;
}

// With TINTORA_FUZZ_TALLY set, counts outcomes (success or error
// identifier/message) and prints them at exit: shows whether the inputs reach
// the computing paths or stop at a check.
class Tally {
 public:
  // The environment is read once, when tally() first constructs the object.
  Tally() : enabled_(std::getenv("TINTORA_FUZZ_TALLY") != nullptr) {}
  // Runs at program exit, when the function-local static is destroyed; the counts print in key
  // order.
  ~Tally() {
    if (!enabled_) return;
    std::size_t total = 0;
    for (const auto& entry : counts_) total += entry.second;
    std::fprintf(stderr, "outcomes of %zu calls:\n", total);
    for (const auto& entry : counts_) std::fprintf(stderr, "%9zu  %s\n", entry.second, entry.first.c_str());
  }
  void add(const standin::CallOutcome& out) {
    if (!enabled_) return;
    // The key is ok, the quoted message of a plain error, or the error identifier.
    ++counts_[out.ok ? std::string("ok") : out.error_id.empty() ? "'" + out.error_message + "'" : out.error_id];
  }

 private:
  bool enabled_;
  std::map<std::string, std::size_t> counts_;
};

Tally& tally() {
  // Constructed on the first call and shared by every later run_input.
  static Tally t;
  return t;
}

}  // namespace

void fail(const std::string& what, const Call& call, const standin::CallOutcome& out) {
  // Prints to stderr and then aborts, with one line for each argument and each result.
  std::fprintf(stderr, "\n*** fuzz check failed: %s\n    nlhs %d, %zu arguments\n", what.c_str(),
               call.nlhs, call.args.size());
  for (std::size_t i = 0; i < call.args.size(); ++i) {
    std::fprintf(stderr, "    arg %zu: %s\n", i + 1, describe(call.args[i].get()).c_str());
  }
  std::fprintf(stderr, "    outcome: ok %d, id '%s', message '%s'\n", out.ok, out.error_id.c_str(),
               out.error_message.c_str());
  for (std::size_t i = 0; i < out.results.size(); ++i) {
    std::fprintf(stderr, "    result %zu: %s\n", i + 1, describe(out.results[i].get()).c_str());
  }
  std::abort();
}

void check_common(const Call& call, const standin::CallOutcome& out,
                  const std::vector<std::string>& plain_messages) {
  // These four rules are checked for every outcome, success or error.
  if (out.invalid_frees != 0) fail("mxFree of a block the host never gave out", call, out);
  if (out.leaked_blocks != 0) fail("scratch block left live", call, out);
  if (out.stray_arrays != 0) fail("array created but not returned", call, out);
  if (!out.arguments_unchanged) fail("an argument was changed", call, out);
  if (out.ok) {
    if (!out.freed_in_allocation_order()) fail("scratch not freed in allocation order", call, out);
    // A successful call must fill max(nlhs, 1) slots, so a nlhs of 0 still means one.
    if (out.results.size() != static_cast<std::size_t>(std::max(call.nlhs, 1))) {
      fail("wrong number of result slots", call, out);
    }
    return;
  }
  if (out.error_message.empty()) fail("error without a message", call, out);
  if (out.error_id == "Tintora:host:unexpectedException") fail("a C++ exception left the module", call, out);
  // A plain error has no identifier and must match one of plain_messages word for word; an empty
  // list rejects every plain error.
  if (out.error_id.empty()) {
    if (std::find(plain_messages.begin(), plain_messages.end(), out.error_message) == plain_messages.end()) {
      fail("plain error that is not one of the documented messages", call, out);
    }
  } else if (!three_field_identifier(out.error_id)) {
    fail("error identifier without three fields", call, out);
  }
}

void check_product_result(const Call& call, const standin::CallOutcome& out, std::size_t argument_count) {
  // fail never returns, so each check below runs only when every earlier one passed.
  if (call.args.size() < argument_count) fail("succeeded without all its arguments", call, out);
  // A success is accepted only with a nlhs of 0 or 1.
  if (call.nlhs > 1) fail("succeeded with more than one requested result", call, out);
  const mxArray* x = call.args[0].get();
  const mxArray* w = call.args[1].get();
  // W is the second argument, and its row count fixes n.
  if (!mxIsSparse(w) || mxGetClassID(w) != mxDOUBLE_CLASS || mxIsComplex(w) || mxGetN(w) != mxGetM(w)) {
    fail("accepted a W that is not a sparse real double square matrix", call, out);
  }
  const std::size_t n = mxGetM(w);
  // x may hold more than n elements, but not fewer.
  if (mxIsSparse(x) || mxGetClassID(x) != mxDOUBLE_CLASS || mxIsComplex(x) || mxGetNumberOfElements(x) < n) {
    fail("accepted an x that is not a dense real double array of at least n elements", call, out);
  }
  const mxArray* y = out.results[0].get();
  if (y == nullptr || mxIsSparse(y) || mxGetClassID(y) != mxDOUBLE_CLASS || mxIsComplex(y) ||
      standin::dimensions(y) != std::vector<std::size_t>{n, 1}) {
    fail("y is not a real double n-by-1 array", call, out);
  }
}

bool same_value(double expected, double got) {
  if (std::isnan(expected) && std::isnan(got)) return true;
  // The bitwise comparison tells 0.0 from -0.0 and checks every bit of ordinary values.
  return std::memcmp(&expected, &got, sizeof expected) == 0;
}

namespace {
// Enough digits to tell apart any two doubles.
std::string exact(double v) {
  char text[32];
  // %.17g prints seventeen significant digits.
  std::snprintf(text, sizeof text, "%.17g", v);
  return text;
}
}  // namespace

void check_result_values(const Call& call, const standin::CallOutcome& out, const std::vector<double>& expected) {
  // Reads only expected.size() elements of y; the first that differs aborts with both values
  // shown.
  const double* y = mxGetPr(out.results[0].get());
  for (std::size_t i = 0; i < expected.size(); ++i) {
    if (!same_value(expected[i], y[i])) {
      fail("y(" + std::to_string(i + 1) + ") is " + exact(y[i]) + ", the plain-loop reference gives " +
               exact(expected[i]),
           call, out);
    }
  }
}

const standin::ModuleFile& load_module(const char* path, std::size_t allocation_limit) {
  // The lambda runs once, on the first call, and later path and limit arguments are ignored. The
  // limit is set before the module loads, and the ModuleFile is never deleted, so the returned
  // reference stays valid.
  static const standin::ModuleFile* module = [path, allocation_limit] {
    standin::set_allocation_limit(allocation_limit);
    return new standin::ModuleFile(path);
  }();
  return *module;
}

int run_input(const std::uint8_t* data, std::size_t size, const standin::ModuleFile& module,
              BuildCall build, CheckResults check_results,
              const std::vector<std::string>& plain_messages) {
  ByteSource src(data, size);
  Call call;
  try {
    // Building and mutating draw from the same source, so mutations continue where the call's own
    // draws stopped.
    call = build(src);
    mutate_call(src, call);
  } catch (const standin::HostError&) {
    return 0;  // an argument the host itself could not make
  }
  const standin::CallOutcome out = standin::call_module(module, call.nlhs, call.pointers());
  // The outcome is counted before checking, since a failing check aborts.
  tally().add(out);
  check_common(call, out, plain_messages);
  // Result values are checked only after a success that passed check_common.
  if (out.ok) check_results(call, out);
  // Every input returns 0, whether it was checked or skipped.
  return 0;
}

}  // namespace fuzzargs
