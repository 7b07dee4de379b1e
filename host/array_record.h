// The stand-in host's array record. Only the host sees inside it; modules
// hold opaque pointers.
#ifndef TINTORA_HOST_ARRAY_RECORD_H
#define TINTORA_HOST_ARRAY_RECORD_H

#include <cstddef>
#include <vector>

#include "frame/host_api.h"

namespace standin::detail {
struct CallScope;
}

// The record owns its storage buffers: deleting it frees them.
struct mxArray_tag {
  mxClassID class_id = mxDOUBLE_CLASS;
  bool sparse = false;
  std::vector<mwSize> dims;  // at least two
  // Dense: numel elements of element_size(class_id) bytes each.
  // Sparse: nzmax of them, plus row indices (nzmax) and column pointers (n + 1).
  // Every buffer has exactly its length, so a read past the end is caught
  // by the sanitizers.
  void* real = nullptr;
  void* imag = nullptr;  // null for a real array
  mwIndex* ir = nullptr;
  mwIndex* jc = nullptr;
  mwSize nzmax = 0;
  // The call that created the array and still holds it (not yet returned or
  // destroyed), or null. Named here so that destroying the array inside a
  // nested call removes it from the list of the call that made it.
  standin::detail::CallScope* scope = nullptr;

  mxArray_tag() = default;
  mxArray_tag(const mxArray_tag&) = delete;
  mxArray_tag& operator=(const mxArray_tag&) = delete;
  ~mxArray_tag();
};

namespace standin::detail {

std::size_t numel(const mxArray* a);
std::size_t columns(const mxArray* a);  // product of every dimension after the first
// Bytes of each storage buffer of the array.
std::size_t value_bytes(const mxArray* a);

}  // namespace standin::detail

#endif  // TINTORA_HOST_ARRAY_RECORD_H
