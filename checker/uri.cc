// Percent-encoding of file paths.
#include "checker/uri.h"

namespace checker {

// Builds the encoded path byte by byte, so a multi-byte character becomes several %XX groups.
std::string percent_encoded(std::string_view path) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string encoded;
  encoded.reserve(path.size());
  for (const char byte : path) {
    // A plain char may be negative, which would index outside kHex; as unsigned, 0xE9 gives %E9.
    const auto ch = static_cast<unsigned char>(byte);
    const bool plain = (ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z') ||
                       (ch >= '0' && ch <= '9') || ch == '-' || ch == '.' || ch == '_' ||
                       ch == '~' || ch == '/';
    if (plain) {
      encoded += static_cast<char>(ch);
    } else {
      encoded += '%';
      encoded += kHex[ch >> 4];
      encoded += kHex[ch & 15];
    }
  }
  return encoded;
}

}  // namespace checker
