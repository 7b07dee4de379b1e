// The array library's read operations. Like the host they answer for any
// array: a data pointer is handed out whatever the class, and storage a kind
// of array lacks (row indices of a dense array) comes back null.
#include <cmath>

#include "host/array_record.h"

extern "C" {

std::size_t mxGetM(const mxArray* a) { return a->dims[0]; }
std::size_t mxGetN(const mxArray* a) { return standin::detail::columns(a); }
std::size_t mxGetNumberOfElements(const mxArray* a) { return standin::detail::numel(a); }
mwSize mxGetNumberOfDimensions_730(const mxArray* a) { return a->dims.size(); }
const mwSize* mxGetDimensions_730(const mxArray* a) { return a->dims.data(); }
mxClassID mxGetClassID(const mxArray* a) { return a->class_id; }

bool mxIsSparse(const mxArray* a) { return a->sparse; }
bool mxIsDouble(const mxArray* a) { return a->class_id == mxDOUBLE_CLASS; }
bool mxIsUint8(const mxArray* a) { return a->class_id == mxUINT8_CLASS; }
bool mxIsUint16(const mxArray* a) { return a->class_id == mxUINT16_CLASS; }
bool mxIsComplex(const mxArray* a) { return a->imag != nullptr; }
bool mxIsNaN(double value) { return std::isnan(value); }

double* mxGetPr(const mxArray* a) { return static_cast<double*>(a->real); }
double* mxGetPi(const mxArray* a) { return static_cast<double*>(a->imag); }
void* mxGetData(const mxArray* a) { return a->real; }
mwIndex* mxGetIr_730(const mxArray* a) { return a->ir; }
mwIndex* mxGetJc_730(const mxArray* a) { return a->jc; }
mwSize mxGetNzmax_730(const mxArray* a) { return a->sparse ? a->nzmax : standin::detail::numel(a); }

}  // extern "C"
