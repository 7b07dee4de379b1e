// ext_palmapper's AVX2 paths, for the self-test's late faults
// (tests/fixtures/late_fault.cpp, AVX2_PATH in faults_ext_palmapper.cmake):
// whether a call runs path `path` of the AVX2 variant, the only place a
// fault of that round shows.
#ifndef TINTORA_MODULES_EXT_PALMAPPER_TEST_FAULT_PATHS_H
#define TINTORA_MODULES_EXT_PALMAPPER_TEST_FAULT_PATHS_H

#include <cstddef>

#include "frame/host_api.h"
#include "modules/ext_palmapper/ext_palmapper_map.h"

// 1: uint8 indices, up to 64 colours (the shuffles of 16-colour slices);
// 2: uint16 indices, more than 256 colours (the tables themselves);
// 3: double indices, 65 to 256 colours (one packed table).
inline bool on_avx2_path(int path, int nrhs, const mxArray* prhs[]) {
  if (nrhs != 2 || ext_palmapper::fastest_variant() != ext_palmapper::MapVariant::avx2) return false;
  const std::size_t colours = mxGetM(prhs[1]);
  switch (path) {
    case 1: return mxIsUint8(prhs[0]) && colours <= 64;
    case 2: return mxIsUint16(prhs[0]) && colours > 256;
    default: return mxIsDouble(prhs[0]) && colours > 64 && colours <= 256;
  }
}

#endif  // TINTORA_MODULES_EXT_PALMAPPER_TEST_FAULT_PATHS_H
