/*
 * Alters a Call that a target has already built, in place. mutate_call decides how many edits to
 * make and what kind each one is. changed picks one of eight ways to alter a single argument, some
 * of them through to_sparse, reshaped or with_special_values. Sparse edits take the array apart
 * with parts_of, change its SparseParts and rebuild it with build_sparse, while dense edits go
 * through rebuild_dense. Every decision is drawn from the same ByteSource that built the call.
 */
#include "fuzz/fuzz_call.h"

#include <cfloat>
#include <limits>

#include "fuzz/array_parts.h"
#include "testkit/host_arrays.h"
#include "testkit/sparse.h"

namespace fuzzargs {

namespace {

// A sparse matrix from a dense two-dimensional array: its nonzero elements.
standin::Array to_sparse(ByteSource& src, const mxArray* a) {
  const std::vector<std::size_t> dims = dims_of(a);
  SparseParts p;
  p.m = dims[0];
  // With more than two dimensions, the column count comes from mxGetN instead of the second
  // dimension.
  p.n = dims.size() == 2 ? dims[1] : mxGetN(a);
  // An array this wide comes back as an unchanged dense copy.
  if (p.n > 4096) return standin::copy_array(a);  // column pointers stay affordable
  // Logical stays logical and every other class becomes double. Only a complex double keeps its
  // imaginary parts.
  p.class_id = mxGetClassID(a) == mxLOGICAL_CLASS ? mxLOGICAL_CLASS : mxDOUBLE_CLASS;
  p.complex = mxIsComplex(a) && p.class_id == mxDOUBLE_CLASS;
  p.extra_room = src.one_in(2) ? src.below(4) : 0;
  for (std::size_t j = 0; j < p.n; ++j) {
    for (std::size_t i = 0; i < p.m; ++i) {
      // Elements are read in column-major order, e = j*m + i, so rows arrive in increasing order
      // within each column.
      const std::size_t e = j * p.m + i;
      const double re = read_as_double(mxGetData(a), mxGetClassID(a), e);
      const double im = mxIsComplex(a) ? read_as_double(mxGetPi(a), mxGetClassID(a), e) : 0.0;
      // An element is stored when either part is nonzero. NaN compares unequal to zero, so it is
      // kept.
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
      // Transposing makes m the column count, so it is done only when m <= 4096; a taller matrix
      // comes back unchanged.
      case 0: return build_sparse(p.m <= 4096 ? with_entries(p, testkit::transpose(p)) : p);
      case 1: ++p.m; return build_sparse(p);  // one empty row more
      // The new column is closed at once, which gives it no entries.
      case 2: ++p.n; testkit::end_column(p); return build_sparse(p);  // one empty column more
      default: {
        // With no rows there is no last row to drop.
        if (p.m == 0) return build_sparse(p);
        const std::size_t last = p.m - 1;
        // Entries in the last row are filtered out before m shrinks, so no row index reaches the
        // new m. For m = 3, rows 0 and 1 are kept and m becomes 2.
        SparseParts f = with_entries(p, testkit::filtered(p, [last](std::uint64_t r, std::size_t) { return r < last; }));
        f.m = last;
        return build_sparse(f);
      }
    }
  }
  switch (src.below(6)) {
    case 0: std::swap(dims[0], dims[1]); break;               // row for column
    case 1: dims = {numel_of(dims), 1}; break;                // one column
    // The index is drawn over every dimension, so a trailing dimension of an N-d array can grow
    // too.
    case 2: dims[src.below(dims.size())] += 1; break;         // one too many
    case 3: if (dims[0] > 0) dims[0] -= 1; break;             // one too few
    case 4: dims.push_back(1 + src.below(3)); if (src.one_in(2)) dims.push_back(2); break;  // N-d
    // Setting any one dimension to zero leaves an empty array of the same class.
    default: dims[src.below(dims.size())] = 0; break;         // empty
  }
  return rebuild_dense(src, a, dims, id, complex);
}

standin::Array with_special_values(ByteSource& src, const mxArray* a) {
  standin::Array b = standin::copy_array(a);
  const mxClassID id = mxGetClassID(b.get());
  // For a sparse array, only the entries counted by the last column pointer are eligible, so spare
  // room past them is never written.
  const std::size_t count = mxIsSparse(b.get()) ? mxGetJc_730(b.get())[mxGetN(b.get())]
                                                : mxGetNumberOfElements(b.get());
  // An empty array has no element to overwrite.
  if (count == 0) return b;
  const double specials[] = {std::numeric_limits<double>::quiet_NaN(),
                             std::numeric_limits<double>::infinity(),
                             -std::numeric_limits<double>::infinity(),
                             DBL_MAX, -DBL_MAX, -0.0, 4.9e-324, 1e300, 0.0,
                             2147483648.0, 65536.0, 256.0, -1.0};
  // Between 1 and 4 writes are made, and they may hit the same index.
  const int pokes = 1 + static_cast<int>(src.below(4));
  for (int k = 0; k < pokes; ++k) {
    // below(13) spans the 13 entries of specials, which are used two times in three. Since 0.0 is
    // among them, a sparse entry can become an explicitly stored zero.
    const double v = src.one_in(3) ? any_double(src) : specials[src.below(13)];
    // Only the real part is written.
    write_from_double(mxGetData(b.get()), id, src.below(count), v);
  }
  return b;
}

standin::Array changed(ByteSource& src, const mxArray* a) {
  const bool sparse = mxIsSparse(a);
  const mxClassID id = mxGetClassID(a);
  switch (src.below(8)) {
    case 0: return any_array(src);
    case 1: {  // another class
      const mxClassID to = any_class(src);
      // A sparse argument stays sparse only when the new class is double or logical. Any other
      // class makes it dense, with the same m and n.
      if (sparse && (to == mxDOUBLE_CLASS || to == mxLOGICAL_CLASS)) {
        SparseParts p = parts_of(a);
        p.class_id = to;
        // A logical sparse result is never complex.
        p.complex = p.complex && to == mxDOUBLE_CLASS;
        return build_sparse(p);
      }
      const std::vector<std::size_t> dims =
          sparse ? std::vector<std::size_t>{mxGetM(a), mxGetN(a)} : dims_of(a);
      return rebuild_dense(src, a, dims, to, mxIsComplex(a));
    }
    case 2: {  // complex for real, real for complex
      if (sparse) {
        SparseParts p = parts_of(a);
        // A sparse logical array has no complex form, so it comes back as a plain copy.
        if (p.class_id != mxDOUBLE_CLASS) return standin::copy_array(a);
        p.complex = !p.complex;
        p.im.clear();
        if (p.complex) {
          // One imaginary part is drawn per stored entry, and half of them are zero.
          for (std::size_t k = 0; k < p.ir.size(); ++k) p.im.push_back(src.one_in(2) ? 0.0 : any_double(src));
        }
        return build_sparse(p);
      }
      return rebuild_dense(src, a, dims_of(a), id, !mxIsComplex(a));
    }
    case 3:  // dense for sparse, sparse for dense
      if (sparse) return rebuild_dense(src, a, {mxGetM(a), mxGetN(a)}, mxDOUBLE_CLASS, mxIsComplex(a));
      return to_sparse(src, a);
    case 4: return reshaped(src, a);
    case 5: return with_special_values(src, a);
    case 6: {  // spare room, or the diagonal dropped
      if (!sparse) return with_special_values(src, a);
      SparseParts p = parts_of(a);
      if (src.one_in(2)) {
        // Adds 1 to 8 spare slots past the stored entries.
        p.extra_room += 1 + src.below(8);
        return build_sparse(p);
      }
      // Entries whose row equals their column are removed, so the diagonal is no longer stored.
      return build_sparse(with_entries(p, testkit::filtered(p, [](std::uint64_t r, std::size_t c) { return r != c; })));
    }
    default: {  // empty, of the same kind
      std::vector<std::size_t> dims{0, 0};
      // At most one dimension becomes nonzero, so the array stays empty even when that size is
      // huge.
      if (src.one_in(2)) dims[src.below(2)] = src.one_in(3) ? huge_size(src) : 1 + src.below(4);
      if (sparse) {
        SparseParts p;
        p.m = dims[0];
        // An empty sparse result keeps at most 64 columns, because jc still needs n + 1 pointers.
        // Its m may be huge, since it has no entries.
        p.n = dims[1] > 64 ? 0 : dims[1];
        p.class_id = id;
        p.complex = mxIsComplex(a);
        p.jc.assign(p.n + 1, 0);
        return build_sparse(p);
      }
      return rebuild_dense(src, a, dims, id, mxIsComplex(a));
    }
  }
}

}  // namespace

std::vector<const mxArray*> Call::pointers() const { return testkit::pointers(args); }

void mutate_call(ByteSource& src, Call& call) {
  // Values 0 to 3 leave the call as built (half of the inputs), 4 or 5 make one change, 6 makes
  // two and 7 makes three.
  const std::uint8_t how_many = src.byte() % 8;
  const int changes = how_many < 4 ? 0 : how_many < 6 ? 1 : how_many == 6 ? 2 : 3;
  for (int c = 0; c < changes; ++c) {
    // Kinds 0 to 9 change an argument, 10 drops one, 11 adds one, 12 swaps two and 13 drops them
    // all. Every other case sets nlhs to 0..5, including a kind whose condition fails, such as 3
    // on an empty call or 12 with a single argument.
    const std::size_t kind = src.below(16);
    if (kind < 10 && !call.args.empty()) {  // one argument changed
      standin::Array& a = call.args[src.below(call.args.size())];
      // changed reads the old array before the assignment replaces it.
      a = changed(src, a.get());
    } else if (kind == 10 && !call.args.empty()) {
      call.args.erase(call.args.begin() + static_cast<std::ptrdiff_t>(src.below(call.args.size())));
    } else if (kind == 11) {
      if (!call.args.empty() && src.one_in(2)) {
        // Half the time the new argument is a copy of an existing one.
        call.args.push_back(standin::copy_array(call.args[src.below(call.args.size())].get()));
      } else {
        call.args.push_back(any_array(src));
      }
    } else if (kind == 12 && call.args.size() >= 2) {
      // The two indices are drawn independently, so an argument may be swapped with itself.
      std::swap(call.args[src.below(call.args.size())], call.args[src.below(call.args.size())]);
    } else if (kind == 13) {
      call.args.clear();
    } else {
      call.nlhs = static_cast<int>(src.below(6));
    }
  }
}

}  // namespace fuzzargs
