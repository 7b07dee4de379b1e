#include "frame/array_description.h"

#include <cstdio>

namespace {

const char* class_name(mxClassID id) {
  switch (id) {
    case mxCELL_CLASS: return "cell";
    case mxSTRUCT_CLASS: return "struct";
    case mxLOGICAL_CLASS: return "logical";
    case mxCHAR_CLASS: return "char";
    case mxDOUBLE_CLASS: return "double";
    case mxSINGLE_CLASS: return "single";
    case mxINT8_CLASS: return "int8";
    case mxUINT8_CLASS: return "uint8";
    case mxINT16_CLASS: return "int16";
    case mxUINT16_CLASS: return "uint16";
    case mxINT32_CLASS: return "int32";
    case mxUINT32_CLASS: return "uint32";
    case mxINT64_CLASS: return "int64";
    case mxUINT64_CLASS: return "uint64";
    case mxFUNCTION_CLASS: return "function handle";
    default: return "unknown-class";
  }
}

// Numbers and logicals come dense or sparse; saying which is the point of
// most messages about them. Other classes have only one storage.
bool has_storage_kind(mxClassID id) {
  return id == mxLOGICAL_CLASS || (id >= mxDOUBLE_CLASS && id <= mxUINT64_CLASS);
}

}  // namespace

ArrayDescription describe_array(const mxArray* a) {
  ArrayDescription d{};
  const mxClassID id = mxGetClassID(a);
  const char* storage = !has_storage_kind(id) ? "" : mxIsSparse(a) ? "sparse " : "dense ";
  const char* complexity = mxIsComplex(a) ? "complex " : "";
  int used = std::snprintf(d.text, sizeof d.text, "a %s%s%s array of size ", storage, complexity, class_name(id));

  // Up to kShownDimensions in full; a longer shape shows its first ones and
  // the count, so the description always fits and ends cleanly.
  constexpr mwSize kShownDimensions = 6;
  const mwSize count = mxGetNumberOfDimensions_730(a);
  const mwSize* dims = mxGetDimensions_730(a);
  const mwSize shown = count <= kShownDimensions ? count : kShownDimensions - 2;
  for (mwSize i = 0; i < shown; ++i) {
    used += std::snprintf(d.text + used, sizeof d.text - used, i == 0 ? "%zu" : "-by-%zu", dims[i]);
  }
  if (shown < count) std::snprintf(d.text + used, sizeof d.text - used, "-by-... (%zu dimensions)", count);
  return d;
}
