// Transliteration through iconv's "ASCII//TRANSLIT", under the C.UTF-8 locale (its
// tables depend on the locale, and C.UTF-8 ships with every glibc), used in this
// thread only so the program's own locale is left alone.
#include "programs/zsay/transliterate.h"

#include <iconv.h>
#include <locale.h>

#include <array>

namespace {

// One converter for the life of the program, or none when the locale or the
// conversion is missing (every character above 0x7F then becomes a blank).
struct Converter {
  locale_t locale = nullptr;
  iconv_t cd = reinterpret_cast<iconv_t>(-1);

  Converter() {
    locale = ::newlocale(LC_CTYPE_MASK, "C.UTF-8", nullptr);
    if (locale == nullptr) {
      return;
    }
    const locale_t previous = ::uselocale(locale);
    cd = ::iconv_open("ASCII//TRANSLIT", "UTF-8");
    ::uselocale(previous);
  }
  ~Converter() {
    if (cd != reinterpret_cast<iconv_t>(-1)) {
      ::iconv_close(cd);
    }
    if (locale != nullptr) {
      ::freelocale(locale);
    }
  }
  Converter(const Converter&) = delete;
  Converter& operator=(const Converter&) = delete;
  bool usable() const { return cd != reinterpret_cast<iconv_t>(-1); }
};

Converter& converter() {
  static Converter instance;
  return instance;
}

// The UTF-8 bytes of a code point below 0x110000 (no surrogates reach here).
size_t encode_utf8(char32_t c, std::array<char, 4>* out) {
  auto byte = [](char32_t value) { return static_cast<char>(static_cast<uint8_t>(value)); };
  if (c < 0x80) {
    (*out)[0] = byte(c);
    return 1;
  }
  if (c < 0x800) {
    (*out)[0] = byte(0xC0 | (c >> 6));
    (*out)[1] = byte(0x80 | (c & 0x3F));
    return 2;
  }
  if (c < 0x10000) {
    (*out)[0] = byte(0xE0 | (c >> 12));
    (*out)[1] = byte(0x80 | ((c >> 6) & 0x3F));
    (*out)[2] = byte(0x80 | (c & 0x3F));
    return 3;
  }
  (*out)[0] = byte(0xF0 | (c >> 18));
  (*out)[1] = byte(0x80 | ((c >> 12) & 0x3F));
  (*out)[2] = byte(0x80 | ((c >> 6) & 0x3F));
  (*out)[3] = byte(0x80 | (c & 0x3F));
  return 4;
}

}  // namespace

Decoded decode_utf8(std::string_view text) {
  const auto lead = static_cast<uint8_t>(text[0]);
  const Decoded latin1{lead, 1};
  size_t length = 0;
  char32_t value = 0;
  char32_t smallest = 0;  // below this the sequence is overlong
  if (lead < 0x80) {
    return latin1;
  } else if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2, value = lead & 0x1F, smallest = 0x80;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3, value = lead & 0x0F, smallest = 0x800;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4, value = lead & 0x07, smallest = 0x10000;
  } else {
    return latin1;
  }
  if (text.size() < length) {
    return latin1;
  }
  for (size_t i = 1; i < length; ++i) {
    const auto next = static_cast<uint8_t>(text[i]);
    if ((next & 0xC0) != 0x80) {
      return latin1;
    }
    value = (value << 6) | (next & 0x3F);
  }
  if (value < smallest || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) {
    return latin1;
  }
  return Decoded{value, length};
}

std::string ascii_for(char32_t code_point) {
  if (code_point < 0x80) {
    return std::string(1, static_cast<char>(code_point));
  }
  Converter& conv = converter();
  if (code_point < 0xA0 || code_point > 0x10FFFF || !conv.usable()) {
    return " ";  // C1 controls have no spelling
  }
  std::array<char, 4> in{};
  size_t in_left = encode_utf8(code_point, &in);
  char* in_at = in.data();
  std::array<char, 32> out{};
  size_t out_left = out.size();
  char* out_at = out.data();
  const locale_t previous = ::uselocale(conv.locale);
  ::iconv(conv.cd, nullptr, nullptr, nullptr, nullptr);  // a fresh shift state
  const size_t result = ::iconv(conv.cd, &in_at, &in_left, &out_at, &out_left);
  ::uselocale(previous);
  std::string ascii(out.data(), out.size() - out_left);
  // iconv marks a character it cannot spell with '?'.
  if (result == static_cast<size_t>(-1) || in_left != 0 || ascii.empty() || ascii == "?") {
    return " ";
  }
  for (const char c : ascii) {
    if (static_cast<uint8_t>(c) >= 0x80) {
      return " ";
    }
  }
  return ascii;
}

std::string transliterate(std::string_view text) {
  std::string ascii;
  ascii.reserve(text.size());
  while (!text.empty()) {
    if (static_cast<uint8_t>(text[0]) < 0x80) {
      ascii += text[0];
      text.remove_prefix(1);
      continue;
    }
    const Decoded decoded = decode_utf8(text);
    ascii += ascii_for(decoded.code_point);
    text.remove_prefix(decoded.length);
  }
  return ascii;
}
