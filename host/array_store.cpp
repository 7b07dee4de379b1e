// Creating, copying, comparing and destroying host arrays. Arrays created
// inside a module call are recorded in the call's scope so the host can
// release them if the call ends in an error.
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "host/array_record.h"
#include "host/call_scope.h"
#include "host/host_memory.h"
#include "host/standin_host.h"

mxArray_tag::~mxArray_tag() {
  std::free(real);
  std::free(imag);
  std::free(ir);
  std::free(jc);
}

namespace standin {
namespace detail {

std::size_t columns(const mxArray* a) {
  std::size_t n = 1;
  for (std::size_t d = 1; d < a->dims.size(); ++d) n *= a->dims[d];
  return n;
}

std::size_t numel(const mxArray* a) { return a->dims[0] * columns(a); }

std::size_t value_bytes(const mxArray* a) {
  return (a->sparse ? a->nzmax : numel(a)) * element_size(a->class_id);
}

}  // namespace detail

namespace {

using detail::CallScope;

// Trailing singleton dimensions past the second are dropped, as the host does.
std::vector<mwSize> normalized_dims(std::size_t ndim, const mwSize* dims) {
  std::vector<mwSize> out(dims, dims + ndim);
  if (ndim == 0) out = {0, 0};
  if (ndim == 1) out.push_back(1);
  while (out.size() > 2 && out.back() == 1) out.pop_back();
  return out;
}

std::size_t checked_product(const std::vector<mwSize>& dims) {
  std::size_t n = 1;
  for (mwSize d : dims) {
    if (__builtin_mul_overflow(n, d, &n)) raise("Tintora:host:outOfMemory", "Out of memory.");
  }
  return n;
}

// Takes the array off the list of the call that holds it. The owner is the
// one the record names, so an array made by an outer call and destroyed
// inside an inner one leaves no entry behind in either.
void forget(mxArray* a) {
  CallScope* scope = a->scope;
  if (scope == nullptr) return;
  scope->created.erase(std::find(scope->created.begin(), scope->created.end(), a));
  a->scope = nullptr;
}

// Hands a finished array out, recorded as created by the call running on
// this thread (if any).
mxArray* adopt(std::unique_ptr<mxArray_tag> a) {
  if (CallScope* scope = detail::current_scope()) {
    scope->created.push_back(a.get());
    a->scope = scope;
  }
  return a.release();
}

// Zero-filled values (and imaginary parts) of `count` elements.
void allocate_values(mxArray_tag& a, std::size_t count, bool complex) {
  const std::size_t bytes = element_size(a.class_id);
  a.real = detail::host_calloc(count, bytes);
  if (complex) a.imag = detail::host_calloc(count, bytes);
}

// New records are untracked; a failed allocation frees what was made.
std::unique_ptr<mxArray_tag> dense_record(std::vector<mwSize> dims, mxClassID class_id, bool complex) {
  if (element_size(class_id) == 0) {
    raise("Tintora:host:unsupportedClass", "The stand-in host cannot create this class.");
  }
  const std::size_t count = checked_product(dims);
  auto a = std::make_unique<mxArray_tag>();
  a->class_id = class_id;
  a->dims = std::move(dims);
  allocate_values(*a, count, complex);
  return a;
}

std::unique_ptr<mxArray_tag> sparse_record(mwSize m, mwSize n, mwSize nzmax, bool complex,
                                           mxClassID class_id) {
  if (class_id != mxDOUBLE_CLASS && class_id != mxLOGICAL_CLASS) {
    raise("Tintora:host:unsupportedClass", "Sparse arrays are double or logical.");
  }
  std::size_t pointers = 0;
  if (__builtin_add_overflow(n, 1, &pointers)) raise("Tintora:host:outOfMemory", "Out of memory.");
  auto a = std::make_unique<mxArray_tag>();
  a->class_id = class_id;
  a->sparse = true;
  a->dims = {m, n};
  a->nzmax = std::max<mwSize>(nzmax, 1);
  allocate_values(*a, a->nzmax, complex);
  a->ir = static_cast<mwIndex*>(detail::host_calloc(a->nzmax, sizeof(mwIndex)));
  a->jc = static_cast<mwIndex*>(detail::host_calloc(pointers, sizeof(mwIndex)));
  return a;
}

}  // namespace

std::size_t element_size(mxClassID class_id) {
  switch (class_id) {
    case mxDOUBLE_CLASS: case mxINT64_CLASS: case mxUINT64_CLASS: return 8;
    case mxSINGLE_CLASS: case mxINT32_CLASS: case mxUINT32_CLASS: return 4;
    case mxINT16_CLASS: case mxUINT16_CLASS: case mxCHAR_CLASS: return 2;
    case mxINT8_CLASS: case mxUINT8_CLASS: case mxLOGICAL_CLASS: return 1;
    default: return 0;
  }
}

std::vector<std::size_t> dimensions(const mxArray* a) { return a->dims; }

Array make_numeric(const std::vector<std::size_t>& dims, mxClassID class_id, bool complex) {
  return Array(adopt(dense_record(normalized_dims(dims.size(), dims.data()), class_id, complex)));
}

Array make_dense(std::size_t m, std::size_t n, const std::vector<double>& re,
                 const std::vector<double>& im) {
  Array a = make_numeric({m, n}, mxDOUBLE_CLASS, !im.empty());
  const std::size_t count = m * n;
  std::copy_n(re.begin(), std::min(count, re.size()), static_cast<double*>(a->real));
  if (!im.empty()) std::copy_n(im.begin(), std::min(count, im.size()), static_cast<double*>(a->imag));
  return a;
}

Array make_scalar(double value) { return make_dense(1, 1, {value}); }

Array make_char(const std::string& text) {
  Array a = make_numeric({1, text.size()}, mxCHAR_CLASS);
  auto* chars = static_cast<std::uint16_t*>(a->real);
  for (std::size_t i = 0; i < text.size(); ++i) chars[i] = static_cast<unsigned char>(text[i]);
  return a;
}

Array make_sparse(std::size_t m, std::size_t n, std::size_t nzmax, bool complex, mxClassID class_id) {
  return Array(adopt(sparse_record(m, n, nzmax, complex, class_id)));
}

Array make_sparse_csc(std::size_t m, std::size_t n, const std::vector<std::uint64_t>& jc,
                      const std::vector<std::uint64_t>& ir, const std::vector<double>& re,
                      const std::vector<double>& im, std::size_t extra_room) {
  const std::size_t stored = jc.empty() ? 0 : jc.back();
  Array a = make_sparse(m, n, stored + extra_room, !im.empty());
  std::copy(jc.begin(), jc.end(), a->jc);
  std::copy_n(ir.begin(), stored, a->ir);
  auto* values = static_cast<double*>(a->real);
  std::copy_n(re.begin(), stored, values);
  if (!im.empty()) std::copy_n(im.begin(), stored, static_cast<double*>(a->imag));
  // Spare room holds junk a module must never let into a result.
  for (std::size_t p = stored; p < a->nzmax; ++p) {
    values[p] = 1e300;
    a->ir[p] = m + 7;
  }
  return a;
}

// A copy belongs to whoever asked for it, not to the call, so it is not adopted.
Array copy_array(const mxArray* a) {
  std::unique_ptr<mxArray_tag> c =
      a->sparse ? sparse_record(a->dims[0], a->dims[1], a->nzmax, a->imag != nullptr, a->class_id)
                : dense_record(a->dims, a->class_id, a->imag != nullptr);
  const std::size_t bytes = detail::value_bytes(a);
  if (bytes) std::memcpy(c->real, a->real, bytes);
  if (a->imag && bytes) std::memcpy(c->imag, a->imag, bytes);
  if (a->sparse) {
    std::memcpy(c->ir, a->ir, a->nzmax * sizeof(mwIndex));
    std::memcpy(c->jc, a->jc, (a->dims[1] + 1) * sizeof(mwIndex));
  }
  return Array(c.release());
}

bool same_array(const mxArray* a, const mxArray* b) {
  if (a->class_id != b->class_id || a->sparse != b->sparse || a->dims != b->dims ||
      a->nzmax != b->nzmax || (a->imag == nullptr) != (b->imag == nullptr)) {
    return false;
  }
  const std::size_t bytes = detail::value_bytes(a);
  if (bytes && std::memcmp(a->real, b->real, bytes) != 0) return false;
  if (a->imag && bytes && std::memcmp(a->imag, b->imag, bytes) != 0) return false;
  if (a->sparse) {
    if (std::memcmp(a->ir, b->ir, a->nzmax * sizeof(mwIndex)) != 0) return false;
    if (std::memcmp(a->jc, b->jc, (a->dims[1] + 1) * sizeof(mwIndex)) != 0) return false;
  }
  return true;
}

namespace {

// Every element of a dense array, or the stored entries of a sparse one, from
// one of its value buffers.
std::vector<double> doubles_in(const mxArray* a, const void* buffer) {
  const auto* values = static_cast<const double*>(buffer);
  const std::size_t count = a->sparse ? a->jc[a->dims[1]] : detail::numel(a);
  return std::vector<double>(values, values + count);
}

}  // namespace

std::vector<double> real_values(const mxArray* a) { return doubles_in(a, a->real); }

std::vector<double> imag_values(const mxArray* a) {
  return a->imag == nullptr ? std::vector<double>() : doubles_in(a, a->imag);
}

namespace detail {

bool take_created(CallScope& scope, mxArray* a) {
  if (a->scope != &scope) return false;
  forget(a);
  return true;
}

std::size_t release_arrays(CallScope& scope) {
  const std::size_t count = scope.created.size();
  while (!scope.created.empty()) mxDestroyArray(scope.created.back());
  return count;
}

}  // namespace detail
}  // namespace standin

// ---- C operations -------------------------------------------------------------

extern "C" {

mxArray* mxCreateDoubleMatrix_730(std::size_t m, std::size_t n, mxComplexity c) {
  return standin::make_numeric({m, n}, mxDOUBLE_CLASS, c == mxCOMPLEX).release();
}

mxArray* mxCreateSparse_730(mwSize m, mwSize n, mwSize nzmax, mxComplexity c) {
  return standin::make_sparse(m, n, nzmax, c == mxCOMPLEX).release();
}

mxArray* mxCreateNumericArray_730(mwSize ndim, const mwSize* dims, mxClassID class_id,
                                  mxComplexity c) {
  return standin::adopt(standin::dense_record(standin::normalized_dims(ndim, dims), class_id, c == mxCOMPLEX));
}

void mxDestroyArray(mxArray* a) {
  if (a == nullptr) return;
  standin::forget(a);
  delete a;
}

}  // extern "C"
