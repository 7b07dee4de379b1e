#include "frame/errors.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>

#include "frame/host_api.h"

void raise_error(const char* identifier, const char* format, ...) {
  char message[512];
  va_list args;
  va_start(args, format);
  std::vsnprintf(message, sizeof message, format, args);
  va_end(args);
  // The message goes through "%s" so a '%' in it is never read as a format.
  mexErrMsgIdAndTxt(identifier, "%s", message);
  std::abort();  // a host's error operation never returns
}

void raise_plain_error(const char* message) {
  mexErrMsgTxt(message);
  std::abort();
}
