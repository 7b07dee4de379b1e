#include "kernels/sparse_kernels.h"

#include <algorithm>

// One pass over the stored entries: each entry (r, i) below the diagonal
// scatters x[i]*W(r,i) into y[r] and gathers x[r]*W(r,i) into column i's
// accumulator. The accumulator starts from what earlier columns scattered
// into y[i] and is stored once, at the end of the column.
//
// The order of the floating-point operations is fixed: every product is
// rounded before it is added, each accumulator adds its terms in storage
// order, and each y[r] receives its updates in column order. Within that
// order five things make it fast (on a core with two address units for
// loads and stores together, every load or store saved per column counts):
// - __restrict: y is written between reads of x, the values and the row
//   indices; without the promise that they never overlap, the compiler
//   reloads them after every store to y.
// - What column i+1 starts from, carried in registers: its first entry
//   (column i's end), x[i+1] and the sum y[i+1] starts from. When column
//   i's first entry below the diagonal is row i+1 (every banded or stencil
//   matrix), its update of y[i+1] is the last one before column i+1
//   starts, as rows increase within a column: the updated value is handed
//   on in a register and never stored, since column i+1 overwrites y[i+1]
//   with its accumulator (a load that waits for its store would otherwise
//   head every accumulator chain). Otherwise the values are read once
//   column i is done.
// - Entries two at a time: the loads, the two products for the accumulator
//   and the two updates of y side by side, the additions still in order.
// - The next pair's indices and values read before this pair's stores (see
//   scatter_gather): the speed no longer depends on where the arrays lie.
// - On large matrices with short columns, the row indices and values
//   fetched kStreamAhead entries ahead, once per column: besides them the
//   sweep streams x and y at up to three distances (a stencil's near and far
//   bands), more streams per byte of the matrix than the hardware
//   prefetcher keeps far enough ahead (0.7 of the time on a 7-point stencil
//   of order 1.1e6, 0.94 on a 27-point one). Matrices held in the caches and
//   long columns gained nothing and lost up to 8 %, so they go without.
//
// Scattered rows (each entry's row anywhere in a large matrix) make every
// x[r] and y[r] a miss to memory, and the sweep above waits for them a few
// at a time. A cheap sample of the structure sends such matrices to a plain
// sweep that prefetches the rows of the entries some way ahead in the
// storage, with the same operations in the same order; everything else
// keeps the sweep above.
namespace {

// Entries [p, end) of a column whose x value is xi, gathered into acc.
// The next pair's row indices and values are loaded before this pair's
// stores to y: a load that follows a store whose address matches it in the
// low bits may be held back until that store is resolved, and the streams
// of indices and values would meet such stores at arbitrary places,
// depending only on where the arrays happen to lie (a large slowdown on a
// matrix held in cache; bench/RESULTS.md keeps the figures). Loaded first,
// they never wait. The last pair needs no look-ahead, so it leaves the loop.
inline double scatter_gather(const std::uint64_t* __restrict ir, const double* __restrict v,
                             const double* __restrict x, double* __restrict y, std::int64_t p,
                             std::int64_t end, double xi, double acc) {
  if (p + 1 < end) {
    std::uint64_t r0 = ir[p], r1 = ir[p + 1];
    double v0 = v[p], v1 = v[p + 1];
    for (p += 2; p + 1 < end; p += 2) {
      const std::uint64_t next_r0 = ir[p], next_r1 = ir[p + 1];
      const double next_v0 = v[p], next_v1 = v[p + 1];
      const double g0 = x[r0] * v0, g1 = x[r1] * v1;
      acc = acc + g0;
      acc = acc + g1;
      y[r0] = y[r0] + xi * v0;
      y[r1] = y[r1] + xi * v1;
      r0 = next_r0;
      r1 = next_r1;
      v0 = next_v0;
      v1 = next_v1;
    }
    const double g0 = x[r0] * v0, g1 = x[r1] * v1;
    acc = acc + g0;
    acc = acc + g1;
    y[r0] = y[r0] + xi * v0;
    y[r1] = y[r1] + xi * v1;
  }
  if (p < end) {
    const std::uint64_t r = ir[p];
    acc = acc + x[r] * v[p];
    y[r] = y[r] + xi * v[p];
  }
  return acc;
}

// A prefetch with intent to write: the line arrives owned, so the store that
// follows needs no second request. For __builtin_prefetch(p, 1) compilers
// targeting plain x86-64 emit an ordinary prefetch; prefetchw is decoded by
// every x86-64 core (older ones treat it as a no-op).
inline void prefetch_for_write(const double* p) {
#if defined(__x86_64__)
  asm volatile("prefetchw %0" : : "m"(*p));
#else
  __builtin_prefetch(p, 1, 3);
#endif
}

// x[r] and y[r] (y to be written) for the row stored at q.
inline void prefetch_row(const std::uint64_t* __restrict ir, const double* x, const double* y, std::int64_t q) {
  const std::uint64_t r = ir[q];
  __builtin_prefetch(x + r, 0, 3);
  prefetch_for_write(y + r);
}

// How far ahead the sweep above fetches the row indices and values (1.5 KiB
// of each); from 64 to 512 entries, 192 did best on stencils. It does so
// from kStreamMinEntries stored entries (16 MiB of indices and values) and
// at most kStreamMaxPerColumn entries per column on average.
constexpr std::int64_t kStreamAhead = 192;
constexpr std::int64_t kStreamMinEntries = std::int64_t{1} << 20;
constexpr std::int64_t kStreamMaxPerColumn = 16;

// How far ahead along the storage the scattered sweep prefetches. At a few
// nanoseconds per entry this covers a miss to memory with room to spare;
// from 64 to 256 the speed hardly changes.
constexpr std::int64_t kLookAhead = 128;

// Rows closer than this to their column count as near: as the columns
// advance, the lines of x and y they touch form a window (16 bytes per row)
// that stays in the caches or that the hardware prefetcher follows.
constexpr std::uint64_t kNearRows = std::uint64_t{1} << 15;

// Below this order x and y (16 bytes per row, 16 MiB here) mostly stay in
// the last-level cache whatever the structure; there the prefetches only
// add work (measured on a random matrix of order 5e5), so nothing is looked
// at or prefetched.
constexpr std::int64_t kScatteredMinOrder = std::int64_t{1} << 20;

// The sample: runs of consecutive columns at evenly spread places (a run,
// not single columns, so that a pattern repeating with the columns cannot
// hide from a stride), the first few entries of each.
constexpr std::int64_t kSamplePlaces = 32;
constexpr std::int64_t kSampleRun = 8;
constexpr std::uint64_t kSampleEntries = 8;

// Whether most stored rows lie far from their columns, judged from a sample
// of at most a few thousand entries: then nearly every x[r] and y[r] misses
// the caches. Banded, stencil and other locally numbered matrices keep their
// rows near.
bool rows_scattered(std::int64_t n, const std::uint64_t* jc, const std::uint64_t* ir) {
  if (n < kScatteredMinOrder) return false;
  std::uint64_t far = 0, seen = 0;
  for (std::int64_t place = 0; place < kSamplePlaces; ++place) {
    const std::int64_t first = n / kSamplePlaces * place;
    for (std::int64_t i = first; i < first + kSampleRun; ++i) {
      const std::uint64_t col = static_cast<std::uint64_t>(i);
      const std::uint64_t end = std::min(jc[i + 1], jc[i] + kSampleEntries);
      for (std::uint64_t q = jc[i]; q < end; ++q) {
        const std::uint64_t distance = ir[q] > col ? ir[q] - col : col - ir[q];
        far += distance >= kNearRows;
        ++seen;
      }
    }
  }
  return 2 * far > seen;
}

// The sweep for scattered rows: one entry at a time, each prefetching the
// rows of the entry kLookAhead places further along the storage (across
// columns), so that many entries' misses are in flight at once. The pair
// loop's tricks buy nothing here, where every entry waits on memory. The
// arithmetic and its order are those of the sweep above.
void multiply_scattered(std::int64_t n, const std::uint64_t* __restrict jc, const std::uint64_t* __restrict ir,
                        const double* __restrict v, const double* __restrict x, double* __restrict y) {
  const std::int64_t last = static_cast<std::int64_t>(jc[n]) - 1;
  for (std::int64_t i = 0; i < n; ++i) {
    std::int64_t p = static_cast<std::int64_t>(jc[i]);
    const std::int64_t end = static_cast<std::int64_t>(jc[i + 1]);
    const double xi = x[i];
    double acc = y[i];
    // The diagonal's own look-ahead; a column without one prefetches its
    // first look-ahead twice.
    if (p < end) prefetch_row(ir, x, y, std::min(p + kLookAhead, last));
    if (p < end && ir[p] == static_cast<std::uint64_t>(i)) {
      acc = acc + xi * v[p];
      ++p;
    }
    for (; p < end; ++p) {
      prefetch_row(ir, x, y, std::min(p + kLookAhead, last));
      const std::uint64_t r = ir[p];
      y[r] = y[r] + xi * v[p];
      acc = acc + x[r] * v[p];
    }
    y[i] = acc;
  }
}

// The sweep for rows near their columns, with or without the look-ahead of
// the indices and values. Each is a function of its own rather than a flag
// tested in every column: with the flag, kept on the stack for want of
// registers, and the pair loops unaligned in the larger function, a
// cache-resident 27-point stencil took up to a fifth longer. Each starts on
// a 64-byte line, so where its loops fall in the instruction fetch blocks
// does not depend on whatever the linker puts before it (the same loops
// moved by up to 7 % with that).
template <bool kFetchAhead>
__attribute__((noinline, aligned(64))) void multiply_near(std::int64_t n, const std::uint64_t* __restrict jc,
                                                         const std::uint64_t* __restrict ir,
                                                         const double* __restrict v, const double* __restrict x,
                                                         double* __restrict y) {
  double y_next = 0.0;   // y[i] as the columns before i left it
  double x_next = x[0];  // x[i]
  std::int64_t p = static_cast<std::int64_t>(jc[0]);
  const std::int64_t last = std::max<std::int64_t>(static_cast<std::int64_t>(jc[n]) - 1, 0);
  for (std::int64_t i = 0; i < n; ++i) {
    const std::int64_t end = static_cast<std::int64_t>(jc[i + 1]);
    if constexpr (kFetchAhead) {
      const std::int64_t ahead = std::min(p + kStreamAhead, last);
      __builtin_prefetch(ir + ahead);
      __builtin_prefetch(v + ahead);
    }
    const double xi = x_next;
    double acc = y_next;
    if (p < end && ir[p] == static_cast<std::uint64_t>(i)) {
      acc = acc + xi * v[p];
      ++p;
    }
    if (p < end && ir[p] == static_cast<std::uint64_t>(i + 1)) {
      // Column i+1 starts from this sum; y[i+1] itself is written only
      // by column i+1, at its end.
      x_next = x[i + 1];
      y_next = y[i + 1] + xi * v[p];
      acc = acc + x_next * v[p];
      y[i] = scatter_gather(ir, v, x, y, p + 1, end, xi, acc);
    } else {
      y[i] = scatter_gather(ir, v, x, y, p, end, xi, acc);
      if (i + 1 < n) {
        x_next = x[i + 1];
        y_next = y[i + 1];
      }
    }
    p = end;
  }
}

}  // namespace

void lower_symmetric_multiply(std::int64_t n, const SparseView& W, const double* x, double* y) {
  for (std::int64_t i = 0; i < n; ++i) y[i] = 0.0;
  lower_symmetric_multiply_into_zeros(n, W, x, y);
}

void lower_symmetric_multiply_into_zeros(std::int64_t n, const SparseView& W, const double* __restrict x,
                                         double* __restrict y) {
  const std::uint64_t* __restrict jc = W.col_pointers;
  const std::uint64_t* __restrict ir = W.row_indices;
  const double* __restrict v = W.values;
  if (n <= 0) return;
  if (rows_scattered(n, jc, ir)) {
    multiply_scattered(n, jc, ir, v, x, y);
    return;
  }
  const std::int64_t entries = static_cast<std::int64_t>(jc[n] - jc[0]);
  if (entries >= kStreamMinEntries && entries <= kStreamMaxPerColumn * n) {
    multiply_near<true>(n, jc, ir, v, x, y);
  } else {
    multiply_near<false>(n, jc, ir, v, x, y);
  }
}
