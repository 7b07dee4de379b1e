#include "testkit/host_arrays.h"

namespace testkit {

SparseView view_of(const Csc& a) {
  SparseView v{};
  v.rows = static_cast<std::int64_t>(a.m);
  v.cols = static_cast<std::int64_t>(a.n);
  v.values = a.re.data();
  v.imag = a.im.empty() ? nullptr : a.im.data();
  v.row_indices = a.ir.data();
  v.col_pointers = a.jc.data();
  return v;
}

standin::Array to_host(const Csc& a, std::size_t extra_room) {
  return standin::make_sparse_csc(a.m, a.n, a.jc, a.ir, a.re, a.im, extra_room);
}

Csc from_host(const mxArray* a) {
  Csc c = start_csc(mxGetM(a), mxGetN(a));
  const mwIndex* jc = mxGetJc_730(a);
  c.jc.assign(jc, jc + c.n + 1);
  const mwIndex* ir = mxGetIr_730(a);
  c.ir.assign(ir, ir + c.nnz());
  c.re = standin::real_values(a);
  c.im = standin::imag_values(a);
  return c;
}

standin::Array column(const std::vector<double>& values) {
  return standin::make_dense(values.size(), 1, values);
}

std::vector<const mxArray*> pointers(const std::vector<standin::Array>& args) {
  std::vector<const mxArray*> p;
  for (const standin::Array& a : args) p.push_back(a.get());
  return p;
}

}  // namespace testkit
