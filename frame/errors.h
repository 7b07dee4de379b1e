// The one way module code raises a host error. Both helpers end the call:
// the host never returns to the caller.
#ifndef TINTORA_FRAME_ERRORS_H
#define TINTORA_FRAME_ERRORS_H

// MinGW checks "printf" formats against Microsoft's C runtime; its own
// formatting, which the build selects, follows the C standard.
#ifdef __MINGW32__
#define TINTORA_PRINTF_FORMAT gnu_printf
#else
#define TINTORA_PRINTF_FORMAT printf
#endif

// Error with an identifier "Tintora:<function>:<reason>" and a printf-style
// message.
[[noreturn]] void raise_error(const char* identifier, const char* format, ...)
    __attribute__((format(TINTORA_PRINTF_FORMAT, 2, 3)));

// Error with a fixed plain text and no identifier.
[[noreturn]] void raise_plain_error(const char* message);

#endif  // TINTORA_FRAME_ERRORS_H
