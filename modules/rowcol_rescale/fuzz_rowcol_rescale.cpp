// Fuzz target: T = rowcol_rescale(S, d1, d2). A nearly valid call is a sparse
// m-by-n S (real or complex, maybe with spare room) and factors that are
// 0-by-0 or of length m and n, as rows or columns. A success must give S's
// structure exactly, every entry scaled as (S(p)*d1(r))*d2(j) and the spare
// room untouched.
#include <algorithm>
#include <cstring>

#include "fuzz/fuzz_target.h"

namespace {
using namespace fuzzargs;

const std::vector<std::string> kPlainMessages = {
    "Three input arguments required",
    "Too many output arguments.",
    "Input argument #1 must be of type sparse",
    "Input argument #2 & #3 must be of type full",
    "Row multiplication dimension mismatch.",
    "Column multiplication dimension mismatch.",
    "Not enough space for the output matrix.",
};

standin::Array factor(ByteSource& src, std::size_t length) {
  switch (src.below(5)) {
    case 0: return dense_array(src, {0, 0}, mxDOUBLE_CLASS);
    case 1: return dense_vector(src, length, true);
    default: return dense_vector(src, length, false);
  }
}

Call build(ByteSource& src) {
  Call call;
  call.nlhs = src.one_in(4) ? requested_results(src) : 1 - static_cast<int>(src.below(2));
  SparseShape s;
  // Now and then more rows than 32 bits count, some entries beyond them.
  s.m = src.one_in(12) ? (std::size_t{1} << 31) + src.below(1u << 31) * 3 : small_size(src, 8);
  s.n = small_size(src, 8);
  s.pattern = src.one_in(8) ? Pattern::kNone : Pattern::kRandom;
  s.complex = src.one_in(3);
  s.extra_room = src.one_in(3) ? src.below(5) : 0;
  call.args.push_back(sparse_matrix(src, s));
  call.args.push_back(factor(src, mxGetM(call.args[0].get())));
  call.args.push_back(factor(src, mxGetN(call.args[0].get())));
  return call;
}

bool same_words(const void* a, const void* b, std::size_t count) {
  return count == 0 || std::memcmp(a, b, count * sizeof(std::uint64_t)) == 0;
}

// The factor's values when it scales (a non-empty dense real double), else null.
const double* scaling(const mxArray* d) {
  if (std::max(mxGetM(d), mxGetN(d)) == 0) return nullptr;
  return mxGetPr(d);
}

void check(const Call& call, const standin::CallOutcome& out) {
  if (call.args.size() != 3) fail("succeeded without exactly three arguments", call, out);
  if (call.nlhs > 1) fail("succeeded with more than one requested result", call, out);
  const mxArray* s = call.args[0].get();
  const mxArray* d1 = call.args[1].get();
  const mxArray* d2 = call.args[2].get();
  const mxArray* t = out.results[0].get();
  if (t == nullptr || !mxIsSparse(t) || mxGetClassID(t) != mxDOUBLE_CLASS) fail("T is not sparse double", call, out);
  if (!mxIsSparse(s) || mxGetClassID(s) != mxDOUBLE_CLASS) fail("accepted an S that is not sparse double", call, out);
  const bool factors_double = mxGetClassID(d1) == mxDOUBLE_CLASS && mxGetClassID(d2) == mxDOUBLE_CLASS;
  if (!factors_double || mxIsSparse(d1) || mxIsSparse(d2)) fail("accepted factors that are not dense double", call, out);
  const std::size_t m = mxGetM(s), n = mxGetN(s);
  if (standin::dimensions(t) != std::vector<std::size_t>{m, n}) fail("T is not m-by-n", call, out);
  if (mxIsComplex(t) != mxIsComplex(s)) fail("T's complexity differs from S's", call, out);
  if (mxGetNzmax_730(t) != mxGetNzmax_730(s)) fail("T's room differs from S's", call, out);
  const std::size_t nnz = mxGetJc_730(s)[n];
  if (!same_words(mxGetJc_730(t), mxGetJc_730(s), n + 1) || !same_words(mxGetIr_730(t), mxGetIr_730(s), nnz)) {
    fail("T's structure differs from S's", call, out);
  }
  const double* r = scaling(d1);
  const double* c = scaling(d2);
  const mwIndex* ir = mxGetIr_730(s);
  const mwIndex* jc = mxGetJc_730(s);
  for (int part = 0; part < (mxIsComplex(s) ? 2 : 1); ++part) {
    const double* from = part == 0 ? mxGetPr(s) : mxGetPi(s);
    const double* to = part == 0 ? mxGetPr(t) : mxGetPi(t);
    for (std::size_t j = 0; j < n; ++j) {
      for (std::size_t p = jc[j]; p < jc[j + 1]; ++p) {
        double expected = from[p];
        if (r) expected = expected * r[ir[p]];
        if (c) expected = expected * c[j];
        if (!same_value(expected, to[p])) fail("an entry is not scaled as documented", call, out);
      }
    }
    // Spare room is never written: it keeps the zeros T was created with,
    // none of the junk in S's.
    for (std::size_t p = nnz; p < mxGetNzmax_730(t); ++p) {
      if (!same_value(0.0, to[p]) || mxGetIr_730(t)[p] != 0) fail("T's spare room was written", call, out);
    }
  }
}

}  // namespace

const fuzzargs::FuzzTarget fuzzargs::kFuzzTarget = {build, check, kPlainMessages};
