// The host function "ones": an array of ones of the requested size and class.
//   ones            1-by-1 double
//   ones(n)         n-by-n
//   ones(m, n, ...) m-by-n-by-...
//   ones([m n ...]) the same from one size row vector
//   ones(..., cls)  of class cls ('double', 'single', 'int8' ... 'uint64', 'logical')
// Negative sizes count as 0. Trailing singleton dimensions past the second are
// dropped, as every host array does.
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

[[noreturn]] void too_large() { raise("Tintora:host:outOfMemory", "Out of memory."); }

struct ClassName {
  const char* name;
  mxClassID id;
};

const ClassName kClasses[] = {
    {"double", mxDOUBLE_CLASS}, {"single", mxSINGLE_CLASS}, {"int8", mxINT8_CLASS},
    {"uint8", mxUINT8_CLASS},   {"int16", mxINT16_CLASS},   {"uint16", mxUINT16_CLASS},
    {"int32", mxINT32_CLASS},   {"uint32", mxUINT32_CLASS}, {"int64", mxINT64_CLASS},
    {"uint64", mxUINT64_CLASS}, {"logical", mxLOGICAL_CLASS},
};

std::string text_of(const mxArray* a) {
  const auto* chars = static_cast<const std::uint16_t*>(mxGetData(a));
  std::string text;
  for (std::size_t i = 0; i < mxGetNumberOfElements(a); ++i) {
    text += chars[i] < 128 ? static_cast<char>(chars[i]) : '?';
  }
  return text;
}

mxClassID class_named(const mxArray* a) {
  const std::string name = text_of(a);
  if (mxGetM(a) == 1) {
    for (const ClassName& c : kClasses) {
      if (name == c.name) return c.id;
    }
  }
  reject("unknownClass", "unknown class name '" + name +
                             "'; expected 'double', 'single', 'int8', 'uint8', 'int16', "
                             "'uint16', 'int32', 'uint32', 'int64', 'uint64' or 'logical'.");
}

bool is_size_class(mxClassID id) {
  switch (id) {
    case mxDOUBLE_CLASS: case mxSINGLE_CLASS: case mxLOGICAL_CLASS:
    case mxINT8_CLASS: case mxUINT8_CLASS: case mxINT16_CLASS: case mxUINT16_CLASS:
    case mxINT32_CLASS: case mxUINT32_CLASS: case mxINT64_CLASS: case mxUINT64_CLASS:
      return true;
    default:
      return false;
  }
}

// Size from a floating-point value: whole and finite, negative counts as 0,
// beyond any size the host can hold is out of memory.
mwSize size_from_real(double v, const std::string& where) {
  if (std::isnan(v)) reject("nanSize", where + " is NaN; sizes must be integers.");
  if (std::isinf(v)) reject("infiniteSize", where + " is infinite; sizes must be finite integers.");
  if (v != std::floor(v)) reject("nonIntegerSize", where + " is not an integer.");
  if (v <= 0) return 0;
  if (v >= 18446744073709551616.0) too_large();  // 2^64
  return static_cast<mwSize>(v);
}

template <typename T>
mwSize size_from_integer(T v) {
  return v <= 0 ? 0 : static_cast<mwSize>(v);
}

// Element `i` of a size argument, read exactly in its own class.
mwSize size_element(const mxArray* a, std::size_t i, const std::string& where) {
  const void* data = mxGetData(a);
  switch (mxGetClassID(a)) {
    case mxDOUBLE_CLASS: return size_from_real(static_cast<const double*>(data)[i], where);
    case mxSINGLE_CLASS: return size_from_real(static_cast<const float*>(data)[i], where);
    case mxLOGICAL_CLASS: return static_cast<const std::uint8_t*>(data)[i] != 0;
    case mxINT8_CLASS: return size_from_integer(static_cast<const std::int8_t*>(data)[i]);
    case mxUINT8_CLASS: return size_from_integer(static_cast<const std::uint8_t*>(data)[i]);
    case mxINT16_CLASS: return size_from_integer(static_cast<const std::int16_t*>(data)[i]);
    case mxUINT16_CLASS: return size_from_integer(static_cast<const std::uint16_t*>(data)[i]);
    case mxINT32_CLASS: return size_from_integer(static_cast<const std::int32_t*>(data)[i]);
    case mxUINT32_CLASS: return size_from_integer(static_cast<const std::uint32_t*>(data)[i]);
    case mxINT64_CLASS: return size_from_integer(static_cast<const std::int64_t*>(data)[i]);
    case mxUINT64_CLASS: return size_from_integer(static_cast<const std::uint64_t*>(data)[i]);
    default: reject("nonNumericSize", where + " is not a number.");
  }
}

// Sizes must be real, dense numbers; a char array is a class name only in
// the last position, which the caller has already taken off.
void check_size_argument(const mxArray* a, const std::string& where) {
  if (!is_size_class(mxGetClassID(a))) {
    reject("nonNumericSize", where + " must be a real number, not of class " +
                                 (mxGetClassID(a) == mxCHAR_CLASS ? "char" : "non-numeric") + ".");
  }
  if (mxIsSparse(a)) reject("sparseSize", where + " must be a full (not sparse) array.");
  if (mxIsComplex(a)) reject("complexSize", where + " must be real, not complex.");
}

std::vector<mwSize> sizes_from_vector(const mxArray* a) {
  const std::string where = "size argument 1";
  check_size_argument(a, where);
  const std::size_t count = mxGetNumberOfElements(a);
  if (count == 0) return {0, 0};
  if (mxGetNumberOfDimensions_730(a) != 2 || mxGetM(a) != 1) {
    reject("sizeNotRowVector", "a size vector must be a row vector.");
  }
  std::vector<mwSize> dims(count);
  for (std::size_t i = 0; i < count; ++i) {
    dims[i] = size_element(a, i, "element " + std::to_string(i + 1) + " of the size vector");
  }
  if (count == 1) dims.push_back(dims[0]);  // ones(n) is n-by-n
  return dims;
}

std::vector<mwSize> sizes_from_scalars(int count, mxArray* prhs[]) {
  std::vector<mwSize> dims(static_cast<std::size_t>(count));
  for (int k = 0; k < count; ++k) {
    const std::string where = "size argument " + std::to_string(k + 1);
    check_size_argument(prhs[k], where);
    if (mxGetNumberOfElements(prhs[k]) != 1) {
      reject("nonScalarSize", where + " must be a scalar when several sizes are given.");
    }
    dims[static_cast<std::size_t>(k)] = size_element(prhs[k], 0, where);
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

void ones(int nlhs, mxArray* plhs[], int nrhs, mxArray* prhs[]) {
  if (nlhs > 1) reject("tooManyOutputs", "gives one result, not " + std::to_string(nlhs) + ".");

  int size_count = nrhs;
  mxClassID class_id = mxDOUBLE_CLASS;
  if (nrhs > 0 && mxGetClassID(prhs[nrhs - 1]) == mxCHAR_CLASS) {
    class_id = class_named(prhs[nrhs - 1]);
    --size_count;
  }

  std::vector<mwSize> dims = {1, 1};
  if (size_count == 1) dims = sizes_from_vector(prhs[0]);
  if (size_count > 1) dims = sizes_from_scalars(size_count, prhs);

  // Nothing is made for a caller that takes no result, so nothing is left over.
  if (nlhs < 1) return;
  // Too many elements or bytes is the host's out-of-memory error, raised by
  // the creation before anything is recorded.
  mxArray* result = mxCreateNumericArray_730(dims.size(), dims.data(), class_id, mxREAL);
  fill_ones(result);
  plhs[0] = result;
}

}  // namespace standin::detail
