// Reading and searching the lexicon file. Every offset and length is checked once, when
// the file is taken in, so the searches index only bytes known to be inside it.
#include "programs/zsay/lexicon.h"

#include <fstream>
#include <iterator>

#include "programs/zsay/driver_codes.h"
#include "programs/zsay/lexicon_format.h"

namespace {

// Little-endian whatever the host: 10 01 00 00 in hex gives 16 + 256 = 272. The inner cast keeps
// bytes from 0x80 up from being sign-extended. The caller makes sure that four bytes are there.
uint32_t read32(std::string_view bytes, size_t at) {
  uint32_t value = 0;
  for (size_t k = 0; k < 4; ++k) {
    value |= static_cast<uint32_t>(static_cast<uint8_t>(bytes[at + k])) << (8 * k);
  }
  return value;
}

}  // namespace

bool Lexicon::load(const std::string& path, std::string* error) {
  bytes_.clear();
  count_ = 0;
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    *error = "cannot be read";
    return false;
  }
  in.seekg(0, std::ios::end);
  const std::streamoff length = in.tellg();
  // A failed tellg gives -1, which must be caught before the cast to unsigned. The limit is tested
  // before memory is set aside for the file.
  if (length < 0 || static_cast<uint64_t>(length) > kLexiconFileLimit) {
    *error = "is larger than a lexicon can be";
    return false;
  }
  in.seekg(0, std::ios::beg);
  std::string bytes(static_cast<size_t>(length), '\0');
  if (!in.read(bytes.data(), length)) {
    *error = "cannot be read";
    return false;
  }
  return adopt(std::move(bytes), error);
}

// Works on its own copy and fills the members only after the last check, so each failure leaves
// the lexicon empty. The views used on the way point into that copy, which therefore must not move
// before then.
bool Lexicon::adopt(std::string bytes, std::string* error) {
  bytes_.clear();
  count_ = 0;
  const std::string_view b = bytes;
  if (b.size() < kLexiconHeaderBytes || b.substr(0, kLexiconMagic.size()) != kLexiconMagic) {
    *error = "is not a lexicon file";
    return false;
  }
  const size_t count = read32(b, 8);
  const size_t area = read32(b, 12);
  const size_t index_bytes = b.size() - kLexiconHeaderBytes;
  // Dividing avoids an overflow of 4 * count, and the first test keeps the subtraction from going
  // below zero. With 34 bytes and 2 entries, 18 follow the header, 8 are index and the area must
  // be 10.
  if (count > index_bytes / 4 || index_bytes - 4 * count != area) {
    *error = "has an index or entry area of the wrong size";
    return false;
  }
  const size_t area_start = kLexiconHeaderBytes + 4 * count;
  std::string_view previous;
  size_t expected = 0;  // entries are packed: each begins where the last ended
  for (size_t i = 0; i < count; ++i) {
    const size_t at = read32(b, kLexiconHeaderBytes + 4 * i);
    // An entry with the key "NO" and two phonemes takes 1 + 2 + 1 + 2 = 6 bytes, so after one at 0
    // the next must begin at 6.
    if (at != expected || at >= area) {
      *error = "has an entry out of place (entry " + std::to_string(i) + ")";
      return false;
    }
    const size_t key_length = static_cast<uint8_t>(b[area_start + at]);
    const size_t count_at = at + 1 + key_length;
    if (key_length == 0 || key_length > kLexiconKeyLimit || count_at >= area) {
      *error = "has a key of a wrong length (entry " + std::to_string(i) + ")";
      return false;
    }
    const std::string_view key = b.substr(area_start + at + 1, key_length);
    const size_t phoneme_count = static_cast<uint8_t>(b[area_start + count_at]);
    // count_at is below area by now, so the subtraction cannot wrap.
    if (phoneme_count == 0 || phoneme_count > kLexiconPhonemeLimit ||
        area - count_at - 1 < phoneme_count) {
      *error = "has a pronunciation of a wrong length (entry " + std::to_string(i) + ")";
      return false;
    }
    // Strictly ascending, which also refuses duplicates; find() relies on this order.
    bool good = i == 0 || previous < key;
    for (const char c : key) {
      good = good && is_lexicon_key_char(c);
    }
    for (size_t k = 0; k < phoneme_count; ++k) {
      // codes() indexes kDriverCodes with these bytes unchecked.
      good = good && static_cast<uint8_t>(b[area_start + count_at + 1 + k]) < kDriverCodes.size();
    }
    if (!good) {
      *error = "has a key or phoneme that cannot be, or keys out of order (entry " +
               std::to_string(i) + ")";
      return false;
    }
    previous = key;
    expected = count_at + 1 + phoneme_count;
  }
  // Also refuses a file with no entries but a filled area; one with neither is a valid, empty
  // lexicon.
  if (expected != area) {
    *error = "has bytes after its last entry";
    return false;
  }
  bytes_ = std::move(bytes);
  count_ = count;
  return true;
}

// Index offsets count from the entry area, so header and index are added: with 2 entries, offset 6
// is byte 16 + 8 + 6 = 30. i must be below count_.
size_t Lexicon::entry_at(size_t i) const {
  return kLexiconHeaderBytes + 4 * count_ + read32(bytes_, kLexiconHeaderBytes + 4 * i);
}

// The view points into bytes_ and holds only until the next load() or adopt(); the same goes for
// the span from phonemes().
std::string_view Lexicon::key(size_t i) const {
  const size_t at = entry_at(i);
  return std::string_view(bytes_).substr(at + 1, static_cast<uint8_t>(bytes_[at]));
}

std::span<const uint8_t> Lexicon::phonemes(size_t i) const {
  const size_t at = entry_at(i);
  const size_t count_at = at + 1 + static_cast<uint8_t>(bytes_[at]);
  const auto* data = reinterpret_cast<const uint8_t*>(bytes_.data());
  return {data + count_at + 1, data[count_at]};
}

std::string Lexicon::codes(size_t i) const {
  std::string out;
  for (const uint8_t p : phonemes(i)) {
    out += kDriverCodes[p].code;
  }
  return out;
}

// Binary search: a matching key, if there is one, lies in [low, high), and each step leaves out
// middle, so the loop ends. A word in lower case is not found, since keys hold only capitals and
// apostrophes.
std::optional<size_t> Lexicon::find(std::string_view word) const {
  size_t low = 0;
  size_t high = count_;
  while (low < high) {
    const size_t middle = low + (high - low) / 2;
    const std::string_view k = key(middle);
    if (k < word) {
      low = middle + 1;
    } else if (word < k) {
      high = middle;
    } else {
      return middle;
    }
  }
  return std::nullopt;
}
