// The host function "ones", as much of it as the tests call: an array of ones
// of the requested size and class.
//   ones            1-by-1 double
//   ones(n)         n-by-n
//   ones(m, n, ...) m-by-n-by-...
//   ones([m n ...]) the same from one size row vector
//   ones(..., cls)  of class cls ('double', 'single', 'int8' ... 'uint64', 'logical')
// Sizes are real full doubles holding whole numbers; negative ones count as 0.
// Trailing singleton dimensions past the second are dropped, as every host
// array does.
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "host/standin_host.h"

namespace standin::detail {
namespace {

[[noreturn]] void reject(const std::string& reason, const std::string& message) {
  raise("Tintora:ones:" + reason, "ones: " + message);
}

mxClassID class_named(const mxArray* a) {
  struct ClassName {
    const char* name;
    mxClassID id;
  };
  static const ClassName classes[] = {
      {"double", mxDOUBLE_CLASS}, {"single", mxSINGLE_CLASS}, {"int8", mxINT8_CLASS},
      {"uint8", mxUINT8_CLASS},   {"int16", mxINT16_CLASS},   {"uint16", mxUINT16_CLASS},
      {"int32", mxINT32_CLASS},   {"uint32", mxUINT32_CLASS}, {"int64", mxINT64_CLASS},
      {"uint64", mxUINT64_CLASS}, {"logical", mxLOGICAL_CLASS},
  };
  const auto* chars = static_cast<const std::uint16_t*>(mxGetData(a));
  std::string name;
  for (std::size_t i = 0; i < mxGetNumberOfElements(a); ++i) {
    name += chars[i] < 128 ? static_cast<char>(chars[i]) : '?';
  }
  for (const ClassName& c : classes) {
    if (name == c.name) return c.id;
  }
  reject("unknownClass", "unknown class name '" + name + "'.");
}

// The values of a size argument, checked to be whole numbers (NaN and
// infinities are not); negative counts as 0, and 2^64 or more is beyond any
// array the host can hold.
std::vector<mwSize> sizes_in(const mxArray* a, const std::string& where) {
  if (!mxIsDouble(a) || mxIsSparse(a) || mxIsComplex(a)) {
    reject("invalidSize", where + " must be a real full double.");
  }
  const double* values = mxGetPr(a);
  std::vector<mwSize> sizes;
  for (std::size_t i = 0; i < mxGetNumberOfElements(a); ++i) {
    const double v = values[i];
    if (!std::isfinite(v) || v != std::floor(v)) reject("nonIntegerSize", where + " is not a finite integer.");
    if (v >= 18446744073709551616.0) raise("Tintora:host:outOfMemory", "Out of memory.");
    sizes.push_back(v <= 0 ? 0 : static_cast<mwSize>(v));
  }
  return sizes;
}

std::vector<mwSize> requested_dims(int count, const mxArray* const prhs[]) {
  if (count == 0) return {1, 1};
  if (count == 1) {
    if (mxGetNumberOfDimensions_730(prhs[0]) != 2 || mxGetM(prhs[0]) > 1) {
      reject("invalidSize", "a size vector must be a row vector.");
    }
    std::vector<mwSize> dims = sizes_in(prhs[0], "size argument 1");
    if (dims.size() < 2) dims.resize(2, dims.empty() ? 0 : dims[0]);  // ones(n) is n-by-n
    return dims;
  }
  std::vector<mwSize> dims;
  for (int k = 0; k < count; ++k) {
    const std::string where = "size argument " + std::to_string(k + 1);
    if (mxGetNumberOfElements(prhs[k]) != 1) reject("invalidSize", where + " must be a scalar.");
    dims.push_back(sizes_in(prhs[k], where)[0]);
  }
  return dims;
}

template <typename T>
void fill_with(void* data, std::size_t count, T one) {
  T* values = static_cast<T*>(data);
  for (std::size_t i = 0; i < count; ++i) values[i] = one;
}

void fill_ones(mxArray* a) {
  void* data = mxGetData(a);
  const std::size_t count = mxGetNumberOfElements(a);
  switch (mxGetClassID(a)) {
    case mxDOUBLE_CLASS: fill_with<double>(data, count, 1.0); break;
    case mxSINGLE_CLASS: fill_with<float>(data, count, 1.0f); break;
    case mxINT64_CLASS: case mxUINT64_CLASS: fill_with<std::uint64_t>(data, count, 1); break;
    case mxINT32_CLASS: case mxUINT32_CLASS: fill_with<std::uint32_t>(data, count, 1); break;
    case mxINT16_CLASS: case mxUINT16_CLASS: fill_with<std::uint16_t>(data, count, 1); break;
    default: std::memset(data, 1, count); break;  // one-byte classes
  }
}

}  // namespace

void ones(int nlhs, mxArray* plhs[], int nrhs, const mxArray* const prhs[]) {
  int size_count = nrhs;
  mxClassID class_id = mxDOUBLE_CLASS;
  if (nrhs > 0 && mxGetClassID(prhs[nrhs - 1]) == mxCHAR_CLASS) {
    class_id = class_named(prhs[nrhs - 1]);
    --size_count;
  }
  std::vector<mwSize> dims = requested_dims(size_count, prhs);

  // Nothing is made for a caller that takes no result, so nothing is left over.
  if (nlhs < 1) return;
  // Too many elements or bytes is the host's out-of-memory error, raised by
  // the creation before anything is recorded.
  mxArray* result = mxCreateNumericArray_730(dims.size(), dims.data(), class_id, mxREAL);
  fill_ones(result);
  plhs[0] = result;
}

}  // namespace standin::detail
