/*
 * Turns the fuzzer's input into draws. ByteSource hands out the input bytes in order and then a
 * pseudo-random stream seeded from the input's length. below, bits and one_in are built on byte,
 * and the value and size helpers turn a few draws into doubles, sizes and result counts. Every
 * draw depends on the input alone.
 */
#include "fuzz/byte_source.h"

#include <cfloat>
#include <cstring>
#include <limits>

namespace fuzzargs {

// ---- Bytes --------------------------------------------------------------------

ByteSource::ByteSource(const std::uint8_t* data, std::size_t size)
    : data_(data), size_(size), stream_((0x9E3779B97F4A7C15ull ^ (size * 0x100000001B3ull)) | 1) {}

std::uint8_t ByteSource::byte() {
  // Input bytes are consumed first; the stream advances only once they run out.
  if (next_ < size_) return data_[next_++];
  // xorshift64*: only used to lengthen short inputs, never for checking.
  stream_ ^= stream_ >> 12;
  stream_ ^= stream_ << 25;
  stream_ ^= stream_ >> 27;
  return static_cast<std::uint8_t>((stream_ * 0x2545F4914F6CDD1Dull) >> 56);
}

std::uint64_t ByteSource::bits(int count) {
  std::uint64_t v = 0;
  // Reads whole bytes, earlier ones in the high bits: count 12 reads two bytes and keeps the low
  // 12 bits.
  for (int b = 0; b < count; b += 8) v = (v << 8) | byte();
  // A shift by 64 is undefined, so a full count skips the mask.
  return count >= 64 ? v : v & ((std::uint64_t{1} << count) - 1);
}

std::size_t ByteSource::below(std::size_t bound) {
  if (bound == 0) return 0;
  // A bound up to 256 costs one byte and a larger one four: bound 6 with byte 200 gives 2.
  return static_cast<std::size_t>(bound <= 256 ? byte() % bound : bits(32) % bound);
}

bool ByteSource::one_in(unsigned n) { return below(n) == 0; }

// ---- Values and sizes -------------------------------------------------------------

double any_double(ByteSource& src) {
  const std::uint8_t kind = src.byte() % 16;
  const std::uint8_t b = src.byte();
  const double sign = (b & 0x80) ? -1.0 : 1.0;
  switch (kind) {
    case 0: case 1: case 2: case 3: case 4: case 5:
      // Kinds 0 to 5 give the whole numbers -2 to 6; kinds 6 to 8 give steps of 1/32 from -4 to
      // 3.96875.
      return static_cast<double>(b % 9) - 2.0;
    case 6: case 7: case 8:
      return (static_cast<double>(b) - 128.0) / 32.0;
    case 9: return sign * std::numeric_limits<double>::quiet_NaN();
    case 10: return sign * std::numeric_limits<double>::infinity();
    case 11: return sign * ((b & 1) ? DBL_MAX : 1e300);
    case 12: return -0.0;
    case 13: return sign * ((b & 1) ? 4.9e-324 : 1e-310);
    case 14: {
      const double powers[] = {2147483647.0, 2147483648.0, 4294967296.0, 9007199254740993.0,
                               9223372036854775808.0, 18446744073709551616.0, 65535.5, 255.5};
      return sign * powers[b % 8];
    }
    default: {
      // The last kind gives raw bits, with b as the top byte.
      const std::uint64_t raw = (std::uint64_t{b} << 56) | src.bits(56);
      double v;
      std::memcpy(&v, &raw, sizeof v);
      return v;
    }
  }
}

std::size_t small_size(ByteSource& src, std::size_t typical_max) {
  const std::uint8_t b = src.byte();
  // A b below 200 gives 0 to typical_max, 200 to 224 give zero, 225 to 249 give up to 64 past
  // typical_max, and the rest give 200 to 455.
  if (b < 200) return b % (typical_max + 1);
  if (b < 225) return 0;
  if (b < 250) return typical_max + 1 + src.byte() % 64;
  return 200 + src.byte();
}

// Sizes no argument can really have, for arrays with no elements.
std::size_t huge_size(ByteSource& src) {
  const std::size_t sizes[] = {std::size_t{1} << 31, (std::size_t{1} << 31) + 1,
                               (std::size_t{1} << 32) + 2, std::size_t{1} << 40,
                               std::size_t{2147483647}, std::size_t{1} << 62};
  return sizes[src.below(6)];
}

int requested_results(ByteSource& src) {
  const int table[] = {1, 1, 1, 1, 1, 0, 2, 3, 1, 1, 0, 4};
  return table[src.below(12)];
}

}  // namespace fuzzargs
