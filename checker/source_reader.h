// The checker's line reader: the lines of a script as taviq's reader gives them
// (tabs to stops of 8, Ctrl-Z ends the text, lines cut at 256 characters), except
// that a lone LF ends a line too, and with where each line lies in the file. It
// reads its input in blocks and holds one line of the file at a time, so a file of
// any size reads in the same memory; a line longer than kMaxLineBytes is refused.
#pragma once

#include <array>
#include <cstdint>
#include <cstdio>
#include <span>
#include <string>
#include <vector>

namespace checker {

inline constexpr uint16_t kReaderLineChars = 256;
// The longest line of a file the reader takes (1 MiB): an input with no line end
// in that many bytes (/dev/zero, a binary file) is no script.
inline constexpr uint32_t kMaxLineBytes = 1u << 20;

// Where the bytes come from: an open file or bytes in memory.
class ByteInput {
 public:
  virtual ~ByteInput() = default;
  // Up to into.size() bytes; 0 at the end; -1 on an error, with its reason.
  virtual long read(std::span<uint8_t> into, std::string* error) = 0;
};

class MemoryInput : public ByteInput {
 public:
  explicit MemoryInput(std::span<const uint8_t> bytes) : bytes_(bytes) {}
  long read(std::span<uint8_t> into, std::string* error) override;

 private:
  std::span<const uint8_t> bytes_;
  size_t at_ = 0;
};

// Reads a stdio stream (not closed here).
class FileInput : public ByteInput {
 public:
  explicit FileInput(std::FILE* file) : file_(file) {}
  long read(std::span<uint8_t> into, std::string* error) override;

 private:
  std::FILE* file_;
};

// One line as taviq reads it: a whole line of the file, or a 256-character piece of
// a longer one. start and end count bytes from the start of the file's line.
struct ReaderLine {
  uint32_t physical = 0;     // the file's line, from 1
  uint64_t line_offset = 0;  // offset of the file's line in the file
  uint32_t start = 0;        // the piece's first byte in the file's line
  uint32_t end = 0;          // after its last byte
  bool cut = false;          // cut at 256 characters: the file's line goes on
  bool lone_lf = false;      // ended by an LF with no CR beside it
};

class SourceReader {
 public:
  explicit SourceReader(ByteInput& input) : input_(input) {}

  // The next line into text (NUL after it) and where it lies; false at the end of
  // the text or when the input failed (see error()).
  // A CR ends a line; an LF is ignored beside a CR (so CR LF and LF CR end one line)
  // and ends a line where it stands alone.
  [[nodiscard]] bool next(std::array<uint8_t, kReaderLineChars + 1>& text, ReaderLine* where);

  // The bytes of the file's line of the last piece, without its line end.
  [[nodiscard]] std::span<const uint8_t> line() const { return line_; }

  // Why reading stopped early: a read error, a line past kMaxLineBytes, more lines
  // than a line number holds; empty when the text was read to its end.
  [[nodiscard]] const std::string& error() const { return error_; }

 private:
  enum class End : uint8_t { kCr, kLoneLf, kText };  // kText: Ctrl-Z or the input's end

  bool fill();
  int peek();  // the next byte, -1 at the input's end
  bool read_line();

  ByteInput& input_;
  std::array<uint8_t, 65536> block_{};
  size_t block_at_ = 0;
  size_t block_size_ = 0;
  bool input_done_ = false;
  bool text_ended_ = false;  // Ctrl-Z or the input's end met
  std::vector<uint8_t> line_;
  End line_end_ = End::kText;
  uint32_t piece_at_ = 0;  // where the next piece of line_ starts
  bool in_line_ = false;   // the last piece was cut: the next one continues its line
  uint32_t physical_ = 0;
  uint64_t offset_ = 0;       // of the next byte to take from the input
  uint64_t line_offset_ = 0;  // of line_'s first byte
  std::string error_;
};

// The 1-based byte column in the file's line of a position in a piece's expanded
// text (tabs counted as the blanks they became); a position past the text gives
// the column after the piece's last byte.
[[nodiscard]] uint32_t file_column(std::span<const uint8_t> line, const ReaderLine& piece,
                                   uint16_t expanded_position);

}  // namespace checker
