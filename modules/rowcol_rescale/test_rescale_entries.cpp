// The rescale of stored entries, run directly: the plain loops, and the
// streaming version on small matrices (the module uses it only for very large
// ones). Bit for bit the entries of the per-entry definition
// (s * d1[r]) * d2[j], the structure copied, nothing written past the stored
// entries, whatever the target's offset from a cache line and whatever the
// column lengths (empty, odd, longer than a chunk).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "frame/sparse_records.h"
#include "modules/rowcol_rescale/rescale_entries.h"
#include "modules/rowcol_rescale/rescale_streaming.h"
#include "testkit/host_arrays.h"
#include "testkit/sparse.h"

namespace {

using testkit::Csc;
using testkit::view_of;
using Index = std::uint64_t;

constexpr double kSentinel = -7.25;
constexpr Index kIndexSentinel = 0xdeadbeefu;
constexpr std::size_t kSpare = 5;  // room past the stored entries

// Columns of the given lengths at random distinct rows, random values.
Csc random_columns(const std::vector<int>& lengths, std::size_t m, bool complex, std::mt19937& rng) {
  std::uniform_real_distribution<double> value(-3.0, 3.0);
  Csc s = testkit::start_csc(m, lengths.size());
  for (int length : lengths) {
    std::vector<Index> rows(m);
    for (std::size_t r = 0; r < m; ++r) rows[r] = r;
    std::shuffle(rows.begin(), rows.end(), rng);
    rows.resize(static_cast<std::size_t>(length));
    std::sort(rows.begin(), rows.end());
    for (Index r : rows) {
      // Real part first: a call's arguments have no fixed order of evaluation.
      const double re = value(rng);
      if (complex) {
        const double im = value(rng);
        testkit::push_entry(s, r, re, im);
      } else {
        testkit::push_entry(s, r, re);
      }
    }
    testkit::end_column(s);
  }
  return s;
}

// Such a matrix and factors for its rows and columns (some zero, some
// negative), all drawn from one seed.
struct Input {
  Csc s;
  std::vector<double> d1, d2;
};

Input random_input(const std::vector<int>& lengths, std::size_t m, bool complex, unsigned seed) {
  std::mt19937 rng(seed);
  Input in{random_columns(lengths, m, complex, rng), {}, {}};
  std::uniform_real_distribution<double> value(-3.0, 3.0);
  for (std::size_t r = 0; r < m; ++r) in.d1.push_back(r % 7 == 3 ? 0.0 : value(rng));
  for (std::size_t j = 0; j < lengths.size(); ++j) in.d2.push_back(j % 5 == 2 ? -0.0 : value(rng));
  return in;
}

// Target arrays placed `offset` doubles past a 64-byte boundary (per array),
// every slot holding a sentinel.
struct Target {
  std::vector<double> re_store, im_store;
  std::vector<Index> ir_store, jc_store;
  SparseResult view{};
};

template <typename T>
T* at_offset(std::vector<T>& store, std::size_t offset) {
  auto address = reinterpret_cast<std::uintptr_t>(store.data());
  const std::uintptr_t aligned = (address + 63) & ~std::uintptr_t{63};
  return reinterpret_cast<T*>(aligned) + offset;
}

Target make_target(const Csc& s, bool complex, std::size_t value_offset, std::size_t index_offset) {
  const std::size_t room = s.ir.size() + kSpare;
  Target t;
  t.re_store.assign(room + 16, kSentinel);
  t.ir_store.assign(room + 16, kIndexSentinel);
  t.jc_store.assign(s.n + 1 + 16, kIndexSentinel);
  t.view.rows = static_cast<std::int64_t>(s.m);
  t.view.cols = static_cast<std::int64_t>(s.n);
  t.view.values = at_offset(t.re_store, value_offset);
  t.view.row_indices = at_offset(t.ir_store, index_offset);
  t.view.col_pointers = at_offset(t.jc_store, 3);
  if (complex) {
    t.im_store.assign(room + 16, kSentinel);
    t.view.imag = at_offset(t.im_store, value_offset);
  }
  return t;
}

bool same_bits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// True when target slot p (an entry or the spare room) holds its sentinels.
bool untouched(const Target& t, std::size_t p) {
  return same_bits(t.view.values[p], kSentinel) && t.view.row_indices[p] == kIndexSentinel &&
         (!t.view.imag || same_bits(t.view.imag[p], kSentinel));
}

// The target against the definition, entry by entry, and its spare room
// untouched.
void expect_scaled(const Csc& s, const Target& t, const double* d1, const double* d2) {
  const auto n = static_cast<std::int64_t>(s.n);
  for (std::int64_t j = 0; j <= n; ++j) {
    ASSERT_EQ(t.view.col_pointers[j], s.jc[j]) << "pointer " << j;
  }
  for (std::int64_t j = 0; j < n; ++j) {
    for (Index p = s.jc[j]; p < s.jc[j + 1]; ++p) {
      const Index r = s.ir[p];
      double want_re = s.re[p];
      double want_im = s.im.empty() ? 0.0 : s.im[p];
      if (d1) want_re = want_re * d1[r], want_im = want_im * d1[r];
      if (d2) want_re = want_re * d2[j], want_im = want_im * d2[j];
      ASSERT_EQ(t.view.row_indices[p], r) << "entry " << p;
      ASSERT_TRUE(same_bits(t.view.values[p], want_re)) << "entry " << p;
      if (!s.im.empty()) {
        ASSERT_TRUE(same_bits(t.view.imag[p], want_im)) << "entry " << p;
      }
    }
  }
  for (std::size_t p = s.ir.size(); p < s.ir.size() + kSpare; ++p) {
    ASSERT_TRUE(untouched(t, p)) << "spare " << p;
  }
}

struct Pattern {
  std::string name;
  std::vector<int> lengths;
  std::size_t m;
};

std::vector<Pattern> patterns() {
  std::vector<Pattern> out;
  out.push_back({"ten per column", std::vector<int>(40, 10), 60});
  out.push_back({"one long column", {300}, 400});
  out.push_back({"single entries", std::vector<int>(70, 1), 5});
  out.push_back({"odd lengths", std::vector<int>(50, 3), 9});
  std::mt19937 rng(11);
  std::vector<int> mixed{0, 0};  // leading empty columns
  for (int j = 0; j < 80; ++j) mixed.push_back(static_cast<int>(rng() % 4 == 0 ? 0 : rng() % 23));
  mixed.push_back(0);  // and a trailing one
  out.push_back({"mixed with empty columns", mixed, 30});
  out.push_back({"fewer entries than a chunk", {2, 0, 3, 1}, 4});
  return out;
}

// The scaling cases; the streaming code leaves the last to the plain loops.
struct Scaling {
  const char* name;
  bool rows, columns;
};
constexpr Scaling kScalings[] = {
    {"rows and columns", true, true}, {"rows", true, false}, {"columns", false, true}, {"none", false, false}};

// Every pattern, real and complex, with a random input of its own, under
// every scaling (`with_none`: the unscaled copy too): check(input, complex,
// d1, d2), a null factor meaning that side is not scaled.
template <typename Check>
void for_each_case(unsigned seed, bool with_none, Check check) {
  for (const Pattern& pattern : patterns()) {
    for (bool complex : {false, true}) {
      const Input in = random_input(pattern.lengths, pattern.m, complex, seed);
      for (const Scaling& scaling : kScalings) {
        if (!with_none && !scaling.rows && !scaling.columns) continue;
        SCOPED_TRACE(pattern.name + (complex ? ", complex, " : ", real, ") + scaling.name);
        check(in, complex, scaling.rows ? in.d1.data() : nullptr, scaling.columns ? in.d2.data() : nullptr);
      }
    }
  }
}

// The three scaling cases, real and complex, for every pattern and every
// offset of the target from a cache line (so every length of the entries
// done singly before the first whole line).
TEST(RescaleStreaming, MatchesTheDefinitionBitForBit) {
  if (!rescale_streaming::streaming_stores_available()) {
    GTEST_SKIP() << "no streaming stores on this machine: the plain loops serve every size";
  }
  for_each_case(5, false, [](const Input& in, bool complex, const double* d1, const double* d2) {
    for (std::size_t offset = 0; offset < 8; ++offset) {
      SCOPED_TRACE("offset " + std::to_string(offset));
      Target t = make_target(in.s, complex, offset, offset + 2);
      ASSERT_TRUE(rescale_streaming::rescale_entries_streaming(view_of(in.s), d1, d2, t.view));
      expect_scaled(in.s, t, d1, d2);
    }
  });
}

// Cases it leaves to the plain loops, writing nothing: no factors (a plain
// copy), no stored entries, and target arrays at different offsets from a
// 16-byte boundary, which paired streaming stores cannot serve.
TEST(RescaleStreaming, DeclinesWithoutTouchingTheTarget) {
  const Input s = random_input(std::vector<int>(20, 6), 30, true, 9);
  const Input empty = random_input(std::vector<int>(4, 0), 3, false, 9);
  struct Case {
    std::string name;
    const Input* source;
    bool rows, columns;
    std::size_t value_offset, index_offset;
  } cases[] = {
      {"no factors", &s, false, false, 0, 0},
      {"no stored entries", &empty, true, true, 0, 0},
      {"row indices off by 8 bytes", &s, true, true, 0, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Target t = make_target(c.source->s, !c.source->s.im.empty(), c.value_offset, c.index_offset);
    const std::vector<double> before = t.re_store;
    EXPECT_FALSE(rescale_streaming::rescale_entries_streaming(
        view_of(c.source->s), c.rows ? c.source->d1.data() : nullptr,
        c.columns ? c.source->d2.data() : nullptr, t.view));
    EXPECT_EQ(t.re_store, before);
    EXPECT_EQ(t.view.col_pointers[0], kIndexSentinel);
  }
}

// The plain loops for every scaling case, none included.
TEST(RescaleEntries, MatchesTheDefinitionBitForBit) {
  for_each_case(7, true, [](const Input& in, bool complex, const double* d1, const double* d2) {
    Target t = make_target(in.s, complex, 0, 0);
    rescale_entries(view_of(in.s), d1, d2, t.view);
    expect_scaled(in.s, t, d1, d2);
  });
}

// Complex parts interleaved in one array (real, imaginary, real, ...), as a
// host may keep them: the same bits as the definition from the plain loops
// and from the streaming version, nothing written past the stored entries.
TEST(RescaleInterleaved, MatchesTheDefinitionBitForBit) {
  for_each_case(13, true, [](const Input& in, bool complex, const double* d1, const double* d2) {
    if (!complex) return;
    std::vector<double> source_values;
    for (std::size_t p = 0; p < in.s.re.size(); ++p) {
      source_values.push_back(in.s.re[p]);
      source_values.push_back(in.s.im[p]);
    }
    SparseView source = view_of(in.s);
    source.values = source_values.data();
    source.imag = source.values + 1;
    source.interleaved = true;
    for (bool streaming : {false, true}) {
      if (streaming && (!rescale_streaming::streaming_stores_available() || (!d1 && !d2))) continue;
      SCOPED_TRACE(streaming ? "streaming" : "plain loops");
      Target t = make_target(in.s, false, 0, 1);
      std::vector<double> store(2 * (in.s.ir.size() + kSpare) + 16, kSentinel);
      t.view.values = at_offset(store, 0);
      t.view.imag = t.view.values + 1;
      t.view.interleaved = true;
      if (streaming) {
        ASSERT_TRUE(rescale_streaming::rescale_entries_streaming(source, d1, d2, t.view));
      } else {
        rescale_entries(source, d1, d2, t.view);
      }
      for (std::int64_t j = 0; j < static_cast<std::int64_t>(in.s.n); ++j) {
        for (Index p = in.s.jc[j]; p < in.s.jc[j + 1]; ++p) {
          double want_re = in.s.re[p];
          double want_im = in.s.im[p];
          if (d1) want_re = want_re * d1[in.s.ir[p]], want_im = want_im * d1[in.s.ir[p]];
          if (d2) want_re = want_re * d2[j], want_im = want_im * d2[j];
          ASSERT_EQ(t.view.row_indices[p], in.s.ir[p]) << "entry " << p;
          ASSERT_TRUE(same_bits(t.view.values[2 * p], want_re)) << "entry " << p;
          ASSERT_TRUE(same_bits(t.view.values[2 * p + 1], want_im)) << "entry " << p;
        }
      }
      for (std::size_t p = 2 * in.s.ir.size(); p < 2 * (in.s.ir.size() + kSpare); ++p) {
        ASSERT_TRUE(same_bits(t.view.values[p], kSentinel)) << "spare " << p;
      }
      ASSERT_EQ(t.view.col_pointers[in.s.n], in.s.jc[in.s.n]);
    }
  });
}

}  // namespace
