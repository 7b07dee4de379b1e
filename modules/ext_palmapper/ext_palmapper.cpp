// RGB = ext_palmapper(X, CMAP): an index image and a P-by-3 colour table in
// [0, 1] become an M-by-N-by-3 uint8 image. X holds one-based double indices
// or zero-based uint8 / uint16 indices; out-of-range indices take the nearest
// end of the table.
#include <cstdint>

#include "frame/errors.h"
#include "frame/host_api.h"
#include "frame/host_array_views.h"
#include "modules/ext_palmapper/ext_palmapper_map.h"

namespace {

enum Argument { kIndexImage, kColourMap, kArgumentCount };
enum Result { kRgbImage, kResultCount };

// In this order: the first failure is the one reported.
void check_arguments(int nlhs, int nrhs, const mxArray* prhs[]) {
  if (nrhs != kArgumentCount) {
    raise_error("Tintora:palmapper:wrongNumInputs", "PALMAPPER expected two input arguments.");
  }
  // A second result would be left undefined, and Octave stores such a value
  // into a cs-list or struct array without complaint.
  if (nlhs > kResultCount) {
    raise_error("Tintora:palmapper:wrongNumOutputs", "PALMAPPER expected at most one output argument.");
  }
  const mxArray* x = prhs[kIndexImage];
  const mxArray* cmap = prhs[kColourMap];
  if (!mxIsDouble(x) && !mxIsUint8(x) && !mxIsUint16(x)) {
    raise_error("Tintora:palmapper:invalidInputType", "X must be uint8, uint16, or double.");
  }
  if (mxGetNumberOfDimensions_730(x) != 2) {
    raise_error("Tintora:palmapper:inputNot2D", "X must be two-dimensional.");
  }
  if (mxIsSparse(x)) raise_error("Tintora:palmapper:sparseInput", "X must not be sparse.");
  if (mxGetNumberOfDimensions_730(cmap) != 2 || matrix_size(cmap).cols != 3) {
    raise_error("Tintora:palmapper:invalidMapSize", "CMAP must be a P-by-3 matrix.");
  }
  if (!mxIsDouble(cmap)) raise_error("Tintora:palmapper:invalidMapType", "CMAP must be double.");
  if (mxIsSparse(cmap)) raise_error("Tintora:palmapper:sparseMap", "CMAP must not be sparse.");
  if (matrix_size(cmap).rows == 0) {
    raise_error("Tintora:palmapper:emptyMap", "CMAP must have at least one row.");
  }
}

// An intensity in [0, 1] as a byte, rounded half up; NaN and values below 0
// give 0, values above 1 give 255.
std::uint8_t intensity_byte(double v) {
  if (mxIsNaN(v) || v < 0.0) return 0;
  if (v > 1.0) return 255;
  return static_cast<std::uint8_t>(static_cast<int>(v * 255.0 + 0.5));
}

void fill_channel_table(const double* column, std::int64_t count, std::uint8_t* table) {
  for (std::int64_t i = 0; i < count; ++i) table[i] = intensity_byte(column[i]);
}

ext_palmapper::IndexKind index_kind(const mxArray* x) {
  switch (mxGetClassID(x)) {
    case mxUINT8_CLASS: return ext_palmapper::IndexKind::uint8;
    case mxUINT16_CLASS: return ext_palmapper::IndexKind::uint16;
    default: return ext_palmapper::IndexKind::float64;  // the checks let nothing else through
  }
}

}  // namespace

extern "C" void mexFunction(int nlhs, mxArray* plhs[], int nrhs, const mxArray* prhs[]) {
  check_arguments(nlhs, nrhs, prhs);
  const mxArray* x = prhs[kIndexImage];
  const mxArray* cmap = prhs[kColourMap];

  // Sizes and plane offsets stay 64-bit: images of 2^30 pixels and more are fine.
  const std::int64_t pixels = static_cast<std::int64_t>(mxGetNumberOfElements(x));
  const MatrixSize size = matrix_size(x);
  const mwSize dims[3] = {size.rows, size.cols, 3};
  mxArray* rgb = mxCreateNumericArray_730(3, dims, mxUINT8_CLASS, mxREAL);
  plhs[kRgbImage] = rgb;

  const std::int64_t colours = static_cast<std::int64_t>(matrix_size(cmap).rows);
  const double* map = static_cast<const double*>(mxGetData(cmap));
  auto* red = static_cast<std::uint8_t*>(mxMalloc(static_cast<std::size_t>(colours)));
  auto* green = static_cast<std::uint8_t*>(mxMalloc(static_cast<std::size_t>(colours)));
  auto* blue = static_cast<std::uint8_t*>(mxMalloc(static_cast<std::size_t>(colours)));
  fill_channel_table(map, colours, red);
  fill_channel_table(map + colours, colours, green);
  fill_channel_table(map + 2 * colours, colours, blue);

  auto* planes = static_cast<std::uint8_t*>(mxGetData(rgb));
  const ext_palmapper::RgbPlanes out = {planes, planes + pixels, planes + 2 * pixels};
  const ext_palmapper::ChannelTables tables = {red, green, blue, colours};
  ext_palmapper::map_pixels(ext_palmapper::fastest_variant(), index_kind(x), mxGetData(x), pixels, tables, out);

  mxFree(red);
  mxFree(green);
  mxFree(blue);
}
