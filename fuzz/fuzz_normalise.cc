// zsay's normaliser on any text. Beyond not crashing: no byte of 0x80 or above comes
// out, the output grows at most by a fixed factor, and for ASCII input a second pass
// changes nothing (no rule writes text that another rule would rewrite).
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz/fuzz_check.h"
#include "programs/zsay/normalise.h"

namespace {

constexpr size_t kMaxInput = 4096;
// The longest words for one input byte: a digit of a 16-digit figure read digit by
// digit ("seven "), or of a 15-digit cardinal.
constexpr size_t kGrowth = 64;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > kMaxInput) return 0;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const std::string once = normalise(text);
  bool ascii = true;
  for (const char c : text) ascii = ascii && static_cast<uint8_t>(c) < 0x80;
  for (const char c : once) {
    require(static_cast<uint8_t>(c) < 0x80, "no byte of 0x80 or above reaches the module");
  }
  require(once.size() <= kGrowth * size + kGrowth, "the output grows by a bounded factor");
  if (ascii) {
    require(normalise(once) == once, "a second pass over ASCII text changes nothing");
  }
  return 0;
}
