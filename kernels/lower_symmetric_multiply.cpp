#include "kernels/sparse_kernels.h"

#include <algorithm>

// One pass over the columns: each entry (r, i) below the diagonal scatters
// x[i]*W(r,i) into y[r] and gathers x[r]*W(r,i) into column i's
// accumulator, which starts from what earlier columns scattered into y[i]
// and is stored once, at the end of the column. __restrict throughout: y is
// stored between reads of x, the values and the indices, which the compiler
// would otherwise reload after every store. Large matrices whose rows lie
// far from their columns take a sweep that prefetches those rows instead.
// Figures behind every choice here: bench/NOTES.md.
namespace {

// Entries [p, end) of a column whose x value is xi, gathered into acc, two
// at a time (loads and products side by side, additions still in order).
// The next pair's indices and values are loaded before this pair's stores
// to y: a load whose address matches an earlier store's in the low bits may
// wait for that store, so the speed would depend on where the arrays lie.
// The last pair has nothing to look ahead to, so it leaves the loop.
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

// The near sweep fetches the indices and values kStreamAhead entries ahead
// on matrices of kStreamMinEntries entries or more (16 MiB of them) with at
// most kStreamMaxPerColumn per column on average: there x and y stream at
// up to three distances besides them, more than the hardware prefetcher
// keeps ahead of. Held in the caches, or with long columns, it gains nothing.
constexpr std::int64_t kStreamAhead = 192;
constexpr std::int64_t kStreamMinEntries = std::int64_t{1} << 20;
constexpr std::int64_t kStreamMaxPerColumn = 16;

// How far ahead along the storage the scattered sweep prefetches: at a few
// nanoseconds per entry, more than a miss to memory takes.
constexpr std::int64_t kLookAhead = 128;

// Rows closer than this to their column count as near: as the columns
// advance, the lines of x and y they touch form a window (16 bytes per row)
// that stays in the caches or that the hardware prefetcher follows.
constexpr std::uint64_t kNearRows = std::uint64_t{1} << 15;

// Below this order x and y (16 bytes per row, 16 MiB here) mostly stay in
// the last-level cache whatever the structure, and prefetching them only
// adds work: nothing is sampled.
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
// columns), so that many misses are in flight at once; the near sweep's
// tricks buy nothing where every entry waits on memory. Same operations in
// the same order as the near sweep.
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
// the indices and values: two functions, each kept whole, not one with a
// flag, which was read from the stack in every column and cost the pair
// loops their alignment (a cache-resident stencil ran slower). Each starts
// on a 64-byte line, so where its loops fall in the instruction fetch
// blocks does not depend on whatever the linker puts before it.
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
      // Row i+1 (every banded or stencil matrix) is the last update of
      // y[i+1] before column i+1 overwrites it: handed on in a register,
      // never stored, so no accumulator chain starts by waiting on a store.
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
