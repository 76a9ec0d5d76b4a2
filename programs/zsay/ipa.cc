// Driver codes to IPA, longest code first at each place.
#include "programs/zsay/ipa.h"

#include "programs/zsay/driver_codes.h"

std::string ipa_line(std::string_view phonemes) {
  std::string out;
  size_t i = 0;
  while (i < phonemes.size()) {
    size_t length = 0;
    const int code = match_driver_code(phonemes.substr(i), &length);
    if (code >= 0) {
      out += kDriverCodes[static_cast<size_t>(code)].ipa;
      i += length;
      continue;
    }
    out += phonemes[i] == '_' ? ' ' : phonemes[i];
    ++i;
  }
  return out;
}
