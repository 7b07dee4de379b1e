// The fuzzer's bytes and the draws every argument is made from.
#ifndef TINTORA_FUZZ_BYTE_SOURCE_H
#define TINTORA_FUZZ_BYTE_SOURCE_H

#include <cstddef>
#include <cstdint>

namespace fuzzargs {

// The fuzzer's bytes, read front to back. Past the end it continues with a
// fixed pseudo-random stream, so short inputs still make full calls.
class ByteSource {
 public:
  ByteSource(const std::uint8_t* data, std::size_t size);
  std::uint8_t byte();
  std::uint64_t bits(int count);        // up to 64 bits, from whole bytes
  std::size_t below(std::size_t bound);  // [0, bound); 0 when bound is 0
  bool one_in(unsigned n);               // true with probability about 1/n

 private:
  const std::uint8_t* data_;
  std::size_t size_;
  std::size_t next_ = 0;
  std::uint64_t stream_;
};

// Doubles as arguments hold them: mostly small whole numbers and fractions,
// now and then NaN, infinities, huge, tiny, negative zero or raw bit patterns.
double any_double(ByteSource& src);

// Sizes: usually small; now and then 0 or a large count.
std::size_t small_size(ByteSource& src, std::size_t typical_max);

// Sizes no argument can really have, for arrays with no elements.
std::size_t huge_size(ByteSource& src);

// The number of requested results: 1 mostly; sometimes 0, 2, 3 or 4.
int requested_results(ByteSource& src);

}  // namespace fuzzargs

#endif  // TINTORA_FUZZ_BYTE_SOURCE_H
