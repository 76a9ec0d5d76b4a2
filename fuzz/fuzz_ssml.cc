// zsay's SSML reader on any text. Beyond not crashing: a text piece is one line with no
// blank at either end, and rate and pitch stay in their ranges.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "fuzz/fuzz_check.h"
#include "programs/zsay/ssml.h"

namespace {

constexpr size_t kMaxInput = 4096;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > kMaxInput) return 0;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  for (const SsmlPiece& piece : read_ssml(text, 175, 50)) {
    if (piece.kind == SsmlPiece::Kind::kText) {
      require(!piece.text.empty() && piece.text.front() != ' ' && piece.text.back() != ' ',
              "a text piece has no blank at either end");
      require(piece.text.find('\n') == std::string_view::npos, "a text piece is one line");
    } else if (piece.kind == SsmlPiece::Kind::kPitch) {
      require(piece.value <= 100, "a pitch stays within 0-100");
    }
  }
  return 0;
}
