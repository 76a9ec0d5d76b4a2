// Cutting lines at blanks.
#include "programs/zsay/pieces.h"

// Cleans the line, then takes pieces from the front, each backed up to just after its last blank:
// with a limit of 5, "ab cdef" gives "ab " and "cdef". Joined again, the pieces give the cleaned
// text.
std::vector<std::string> cut_pieces(std::string_view line, size_t limit) {
  std::string text(line);
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) {
    text.pop_back();
  }
  for (char& c : text) {
    if (c == '\0') {
      c = ' ';
    }
  }
  std::vector<std::string> pieces;
  std::string_view rest = text;
  // A limit of 0 gives no pieces; without this test the loop would never shorten rest.
  while (!rest.empty() && limit > 0) {
    size_t length = rest.size();
    if (length > limit) {
      const size_t blank = rest.substr(0, limit).find_last_of(' ');
      length = blank == std::string_view::npos ? limit : blank + 1;
    }
    pieces.emplace_back(rest.substr(0, length));
    rest.remove_prefix(length);
  }
  return pieces;
}
