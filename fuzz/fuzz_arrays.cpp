/*
 * Builds host arrays from fuzzer bytes: sparse matrices are filled column by column into
 * SparseParts and handed to build_sparse, dense arrays of any class are filled element by element,
 * and any_array picks between the two at random. sparse_matrix either walks every cell of a small
 * matrix or places a few far-apart rows in a tall one. Every size, choice and value is drawn in
 * turn from the one ByteSource, so the order of the draws decides which bytes feed which part.
 */
#include "fuzz/fuzz_arrays.h"

#include <cstring>

#include "fuzz/array_parts.h"

namespace fuzzargs {

namespace {

// Column-wise entries from a predicate over (row, column); only for small m.
SparseParts sparse_from_pattern(ByteSource& src, const SparseShape& s) {
  SparseParts p = empty_parts(s);
  // Density runs from 1 to 256, so random_pick holds with chance density/256. Density 1 keeps only
  // byte 0, and density 256 keeps every byte.
  const unsigned density = 1 + src.byte();  // of 256
  // Symmetric: the lower half decides, the upper half mirrors it.
  std::vector<double> lower_re, lower_im;
  // For kFullSymmetric these hold, at index column*m + row, every entry that was drawn rather than
  // copied. Column i is walked before column j, so the entry at (j, i) is already there when (i,
  // j) above the diagonal copies it.
  std::vector<char> lower_has;
  if (s.pattern == Pattern::kFullSymmetric) {
    lower_has.assign(s.m * s.n, 0);
    lower_re.assign(s.m * s.n, 0.0);
    lower_im.assign(s.m * s.n, 0.0);
  }
  auto value = [&](bool logical) { return logical ? static_cast<double>(src.byte() & 1) : any_double(src); };
  for (std::size_t j = 0; j < s.n; ++j) {
    for (std::size_t i = 0; i < s.m; ++i) {
      bool stored = false;
      // A byte is read for every cell, even where the pattern ignores it (the diagonal, mirrored
      // cells, kNone), so choosing the cells always takes m*n bytes.
      const bool random_pick = src.byte() < density;
      switch (s.pattern) {
        case Pattern::kRandom: stored = random_pick; break;
        case Pattern::kLowerWithDiagonal: stored = i == j || (i > j && random_pick); break;
        case Pattern::kLowerNoDiagonal: stored = i > j && random_pick; break;
        case Pattern::kUpperWithDiagonal: stored = i == j || (i < j && random_pick); break;
        case Pattern::kUpperNoDiagonal: stored = i < j && random_pick; break;
        case Pattern::kFullSymmetric:
          // The mirror applies only where (j, i) lies inside the matrix. In a 2-by-3 matrix, cell
          // (0, 2) has no (2, 0), so it is drawn like any other cell.
          if (i < j && i < s.n && j < s.m) {
            stored = lower_has[i * s.m + j] != 0;  // mirror of (j, i)
          } else {
            stored = i == j || random_pick;
          }
          break;
        case Pattern::kNone: break;
      }
      // kNone stores nothing. Rows are pushed in increasing i within each column.
      if (!stored) continue;
      double re = 0.0, im = 0.0;
      if (s.pattern == Pattern::kFullSymmetric && i < j && i < s.n && j < s.m) {
        re = lower_re[i * s.m + j];
        im = lower_im[i * s.m + j];
      } else {
        // A logical value is the low bit of a byte. An imaginary part is drawn only for complex
        // parts.
        re = value(p.class_id == mxLOGICAL_CLASS);
        if (p.complex) im = any_double(src);
        if (s.pattern == Pattern::kFullSymmetric) {
          lower_has[j * s.m + i] = 1;
          lower_re[j * s.m + i] = re;
          lower_im[j * s.m + i] = im;
        }
      }
      push(p, i, re, im);
    }
    testkit::end_column(p);
  }
  return p;
}

// Rows far apart for a matrix with too many rows to walk: a few increasing
// rows per column, some of them beyond 32 bits.
SparseParts sparse_tall(ByteSource& src, const SparseShape& s) {
  SparseParts p = empty_parts(s);
  // Rows are tried in this order. s.m - 1 comes last and is kept only if it lies past the row
  // taken before it. For m = 3 the candidates below m are 0, 1, 2 and then 2 again, which
  // after_last drops; for m = 2^33 all eight fit.
  const std::uint64_t candidates[] = {0, 1, 2, 2147483647ull, 2147483648ull, 4294967295ull,
                                      4294967296ull, s.m - 1};
  for (std::size_t j = 0; j < s.n; ++j) {
    if (s.pattern != Pattern::kNone) {
      // Bit c of pick chooses candidate c. The pattern itself is ignored, except that kNone leaves
      // every column empty.
      const std::uint8_t pick = src.byte();
      for (int c = 0; c < 8; ++c) {
        const std::uint64_t row = candidates[c];
        // ir.size() == jc.back() is taken to mean that nothing has been pushed since the last
        // closed column. Otherwise the row must exceed the last row pushed, which keeps the rows
        // strictly increasing.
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

}  // namespace

standin::Array sparse_matrix(ByteSource& src, const SparseShape& shape) {
  // A matrix is walked cell by cell only when m <= 4096 and it has at most kMaxElements cells.
  // Otherwise it goes to sparse_tall with m unchanged, so a huge m yields rows beyond 32 bits.
  const bool walkable = shape.m <= 4096 && shape.m * shape.n <= kMaxElements;
  SparseShape s = shape;
  // This applies only to matrices that are not walked, such as m = 100 with an n so large that m*n
  // exceeds kMaxElements.
  if (!walkable && s.n > 4096) s.n = 4096;  // column pointers stay affordable
  return build_sparse(walkable ? sparse_from_pattern(src, s) : sparse_tall(src, s));
}

standin::Array dense_array(ByteSource& src, const std::vector<std::size_t>& dims,
                           mxClassID class_id, bool complex) {
  // Complexity is dropped for any class that can_be_complex rejects.
  complex = complex && can_be_complex(class_id);
  // An array with too many elements becomes 0-by-0 instead, so the loop below reads no bytes.
  standin::Array a = standin::make_numeric(numel_of(dims) > kMaxElements ? std::vector<std::size_t>{0, 0} : dims,
                                           class_id, complex);
  const std::size_t count = mxGetNumberOfElements(a.get());
  for (std::size_t i = 0; i < count; ++i) {
    // For each element the real part is drawn before the imaginary part.
    for (int part = 0; part < (complex ? 2 : 1); ++part) {
      void* data = part == 0 ? mxGetData(a.get()) : mxGetPi(a.get());
      switch (class_id) {
        case mxDOUBLE_CLASS: case mxSINGLE_CLASS:
          write_from_double(data, class_id, i, any_double(src));
          break;
        case mxLOGICAL_CLASS: write_from_double(data, class_id, i, src.byte() & 1); break;
        // Characters fall in 32..127.
        case mxCHAR_CLASS: write_from_double(data, class_id, i, 32 + src.byte() % 96); break;
        default: {
          const std::size_t size = standin::element_size(class_id);
          // Every other class takes 8*size raw bits per element, copied in host byte order.
          const std::uint64_t raw = src.bits(static_cast<int>(8 * size));
          std::memcpy(static_cast<char*>(data) + i * size, &raw, size);  // little-endian
        }
      }
    }
  }
  return a;
}

standin::Array dense_vector(ByteSource& src, std::size_t n, bool as_row) {
  return dense_array(src, as_row ? std::vector<std::size_t>{1, n} : std::vector<std::size_t>{n, 1},
                     mxDOUBLE_CLASS);
}

standin::Array any_array(ByteSource& src) {
  // Kinds 0 to 4 (5 in 8) give a dense array, 5 an empty one, and 6 or 7 a sparse matrix.
  const std::uint8_t kind = src.byte() % 8;
  if (kind <= 4) {
    std::vector<std::size_t> dims{small_size(src, 5), small_size(src, 5)};
    if (src.one_in(4)) dims.push_back(small_size(src, 4));
    if (src.one_in(8)) dims.push_back(small_size(src, 3));
    const mxClassID id = any_class(src);
    return dense_array(src, dims, id, src.one_in(4));
  }
  if (kind == 5) {  // empty, possibly with sizes no array could hold elements for
    std::vector<std::size_t> dims{0, 0};
    // At most one dimension becomes nonzero, so the array has no elements even when that dimension
    // is huge.
    if (src.one_in(2)) dims[src.below(2)] = src.one_in(2) ? huge_size(src) : small_size(src, 5);
    return standin::make_numeric(dims, any_class(src), false);
  }
  SparseShape s;
  s.m = src.one_in(10) ? huge_size(src) : small_size(src, 8);
  s.n = small_size(src, 8);
  // Any of the seven patterns can come up, kNone included, so some sparse arguments have no
  // entries.
  s.pattern = static_cast<Pattern>(src.below(7));
  s.complex = src.one_in(3);
  s.logical = src.one_in(5);
  s.extra_room = src.one_in(3) ? src.below(5) : 0;
  return sparse_matrix(src, s);
}

Pattern usually(ByteSource& src, Pattern usual, unsigned n) {
  return src.one_in(n) ? static_cast<Pattern>(src.below(7)) : usual;
}

SparseShape half_stored_operator(ByteSource& src, std::size_t n, unsigned odd) {
  SparseShape w;
  w.m = w.n = n;
  w.pattern = usually(src, Pattern::kLowerWithDiagonal, odd);
  return w;
}

}  // namespace fuzzargs
