// Frame reader and writer of the language server.
#include "lsp/framing.h"

#include <cctype>
#include <charconv>

namespace lsp {

namespace {

bool equal_nocase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (std::tolower(static_cast<unsigned char>(a[i])) !=
        std::tolower(static_cast<unsigned char>(b[i]))) {
      return false;
    }
  }
  return true;
}

size_t find_nocase(std::string_view haystack, std::string_view needle) {
  for (size_t i = 0; i + needle.size() <= haystack.size(); ++i) {
    if (equal_nocase(haystack.substr(i, needle.size()), needle)) return i;
  }
  return std::string_view::npos;
}

std::string_view trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

// The Content-Length of a header block (its lines without the final empty line),
// or false when it has none, a bad one or two.
bool content_length(std::string_view headers, size_t* length) {
  bool found = false;
  while (!headers.empty()) {
    const size_t eol = headers.find("\r\n");
    const std::string_view line = headers.substr(0, eol);
    headers.remove_prefix(eol == std::string_view::npos ? headers.size() : eol + 2);
    const size_t colon = line.find(':');
    if (colon == std::string_view::npos) return false;
    if (!equal_nocase(trim(line.substr(0, colon)), "Content-Length")) continue;
    if (found) return false;
    const std::string_view value = trim(line.substr(colon + 1));
    const auto [end, err] = std::from_chars(value.data(), value.data() + value.size(), *length);
    if (err != std::errc() || end != value.data() + value.size() || value.empty()) return false;
    found = true;
  }
  return found;
}

}  // namespace

FrameReader::Result FrameReader::take(std::string* body) {
  if (skip_ > 0) {
    const size_t n = std::min(skip_, buffer_.size());
    buffer_.erase(0, n);
    skip_ -= n;
    if (skip_ > 0) return Result::None;
  }
  const size_t end = buffer_.find("\r\n\r\n");
  if (end == std::string::npos) {
    if (buffer_.size() <= kMaxHeader) return Result::None;
    // No header block ends within the limit: drop what we have but the last bytes,
    // which may begin the end of a block.
    buffer_.erase(0, buffer_.size() - 3);
    return Result::Malformed;
  }
  size_t length = 0;
  const bool ok =
      end <= kMaxHeader && content_length(std::string_view(buffer_).substr(0, end), &length);
  if (!ok) {
    // Bytes left over from a frame whose length was wrong stand before the next
    // header: start again at a later "Content-Length" in the block, if there is one.
    const size_t again = find_nocase(std::string_view(buffer_).substr(1, end), "content-length");
    buffer_.erase(0, again == std::string_view::npos ? end + 4 : again + 1);
    return Result::Malformed;
  }
  if (length > kMaxBody) {
    buffer_.erase(0, end + 4);
    skip_ = length;
    return Result::Malformed;
  }
  if (buffer_.size() - (end + 4) < length) return Result::None;
  body->assign(buffer_, end + 4, length);
  buffer_.erase(0, end + 4 + length);
  return Result::Frame;
}

std::string frame(std::string_view body) {
  std::string out = "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n";
  out.append(body);
  return out;
}

}  // namespace lsp
