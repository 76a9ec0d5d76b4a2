// zsay's lexicon reader on any file. Beyond not crashing: a file it takes has every one
// of its keys found at its own index, and every word of running text looked up in it
// gives codes of the driver only.
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz/fuzz_check.h"
#include "programs/zsay/driver_codes.h"
#include "programs/zsay/lexicon.h"
#include "programs/zsay/pronounce.h"

namespace {

constexpr size_t kMaxInput = 1 << 16;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > kMaxInput) return 0;
  Lexicon lexicon;
  std::string error;
  if (!lexicon.adopt(std::string(reinterpret_cast<const char*>(data), size), &error)) {
    require(lexicon.empty(), "a refused file leaves the lexicon empty");
    return 0;
  }
  for (size_t i = 0; i < lexicon.size(); ++i) {
    const std::string key(lexicon.key(i));
    require(lexicon.find(key) == i, "every key is found at its own index");
    for (const std::string& word : {key, key + "S", key + "'S", key + "ED", key + "ING"}) {
      const std::optional<std::string> codes = pronounce(lexicon, word);
      if (!codes) continue;
      for (size_t at = 0; at < codes->size();) {
        size_t length = 0;
        if ((*codes)[at] == ' ') {
          ++at;
          continue;
        }
        require(match_driver_code(std::string_view(*codes).substr(at), &length) >= 0,
                "a pronunciation holds driver codes only");
        at += length;
      }
    }
  }
  return 0;
}
