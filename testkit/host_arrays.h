// Between the kit's matrices and the stand-in host: host arrays from Csc and
// back, kernel views of a Csc, and argument lists written in one expression.
#ifndef TINTORA_TESTKIT_HOST_ARRAYS_H
#define TINTORA_TESTKIT_HOST_ARRAYS_H

#include <cstddef>
#include <utility>
#include <vector>

#include "frame/sparse_records.h"
#include "host/standin_host.h"
#include "testkit/sparse.h"

namespace testkit {

// A read-only view of `a` for the kernels and the references (rows, columns,
// values, imaginary parts when complex).
SparseView view_of(const Csc& a);

// A sparse double host array; `extra_room` adds spare room past the stored
// entries, filled with junk values a module must ignore.
standin::Array to_host(const Csc& a, std::size_t extra_room = 0);
Csc from_host(const mxArray* a);

// A dense n-by-1 double host array.
standin::Array column(const std::vector<double>& values);

// Argument lists: arrays(num(2), str("int8")) holds both.
template <typename... Arrays>
std::vector<standin::Array> arrays(Arrays... args) {
  std::vector<standin::Array> list;
  (list.push_back(std::move(args)), ...);
  return list;
}
std::vector<const mxArray*> pointers(const std::vector<standin::Array>& args);

// Keeps arrays alive for a test's table of calls and hands out their pointers:
// {hold(make_dense(...)), w, b} in a case's argument list.
class HeldArrays {
 public:
  const mxArray* operator()(standin::Array a) {
    held_.push_back(std::move(a));
    return held_.back().get();
  }

 private:
  std::vector<standin::Array> held_;
};

}  // namespace testkit

#endif  // TINTORA_TESTKIT_HOST_ARRAYS_H
