// A store for records written once and read back once, in order: in memory while
// small, in an unnamed temporary file beyond that, so that what a run must hold back
// (the findings before the end-of-file ones are known, the SARIF results before the
// invocation) takes bounded memory whatever its size.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

namespace checker {

class Spill {
 public:
  Spill() = default;
  Spill(const Spill&) = delete;
  Spill& operator=(const Spill&) = delete;
  ~Spill();

  // Appends bytes; false (with error()) when the temporary file could not be written.
  bool write(std::string_view bytes);
  // Ends the writing and starts reading from the first byte.
  bool rewind();
  // The next count bytes into *bytes; false at the end or on an error.
  bool read(size_t count, std::string* bytes);
  // Empties the store for another use (the file, when one was made, is kept).
  void clear();

  [[nodiscard]] const std::string& error() const { return error_; }

 private:
  static constexpr size_t kMemoryBytes = 1u << 20;

  std::string memory_;
  size_t read_at_ = 0;
  std::FILE* file_ = nullptr;
  bool in_file_ = false;
  std::string error_;
};

// The fixed-width parts of a record, little-endian, and length-prefixed text.
void put_u32(std::string* record, uint32_t value);
void put_u64(std::string* record, uint64_t value);
void put_text(std::string* record, std::string_view text);

// Reads the parts back from a record; false when the record ends too soon.
class RecordReader {
 public:
  explicit RecordReader(std::string_view record) : record_(record) {}
  bool u32(uint32_t* value);
  bool u64(uint64_t* value);
  bool text(std::string* value);

 private:
  std::string_view record_;
};

}  // namespace checker
