// Placeholder until the module lands.
#include "frame/errors.h"
#include "frame/host_api.h"

extern "C" void mexFunction(int, mxArray*[], int, const mxArray*[]) {
  raise_error("Tintora:rowcol_rescale:notImplemented", "rowcol_rescale is not implemented yet.");
}
