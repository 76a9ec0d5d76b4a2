// The spill store and the record parts.
#include "checker/spill.h"

#include <cerrno>
#include <cstring>

namespace checker {

Spill::~Spill() {
  if (file_ != nullptr) std::fclose(file_);
}

bool Spill::write(std::string_view bytes) {
  // An error sticks: later writes, rewinds and reads fail too until clear().
  if (!error_.empty()) return false;
  if (!in_file_ && memory_.size() + bytes.size() <= kMemoryBytes) {
    memory_.append(bytes);
    return true;
  }
  if (!in_file_) {
    if (file_ == nullptr) file_ = std::tmpfile();
    if (file_ == nullptr) {
      error_ = std::string("no temporary file: ") + std::strerror(errno);
      return false;
    }
    // Set before the nested write, so that it takes the file branch instead of coming back here.
    // The bytes held so far must reach the file before the new ones to keep the order.
    in_file_ = true;
    if (!write(memory_)) return false;
    memory_.clear();
    memory_.shrink_to_fit();
  }
  if (!bytes.empty() && std::fwrite(bytes.data(), 1, bytes.size(), file_) != bytes.size()) {
    error_ = std::string("writing the temporary file: ") + std::strerror(errno);
    return false;
  }
  return true;
}

bool Spill::rewind() {
  read_at_ = 0;
  if (!in_file_ || !error_.empty()) return error_.empty();
  // Buffered bytes may fail to reach the file only at this flush, and the stream must be
  // repositioned between writing and reading.
  if (std::fflush(file_) != 0 || std::fseek(file_, 0, SEEK_SET) != 0) {
    error_ = std::string("writing the temporary file: ") + std::strerror(errno);
    return false;
  }
  return true;
}

bool Spill::read(size_t count, std::string* bytes) {
  if (!error_.empty()) return false;
  if (!in_file_) {
    // When fewer than count bytes are left, *bytes and read_at_ stay as they are.
    if (memory_.size() - read_at_ < count) return false;
    bytes->assign(memory_, read_at_, count);
    read_at_ += count;
    return true;
  }
  bytes->resize(count);
  if (count > 0 && std::fread(bytes->data(), 1, count, file_) != count) {
    // A short read without a stream error is the end of the data: false, with error() empty.
    if (std::ferror(file_))
      error_ = std::string("reading the temporary file: ") + std::strerror(errno);
    return false;
  }
  return true;
}

void Spill::clear() {
  memory_.clear();
  read_at_ = 0;
  error_.clear();
  // Closing the stream discards the temporary file, so the next spill starts with an empty one.
  if (file_ != nullptr) {
    std::fclose(file_);
    file_ = nullptr;
  }
  in_file_ = false;
}

void put_u32(std::string* record, uint32_t value) {
  for (int i = 0; i < 4; ++i) record->push_back(static_cast<char>(value >> (8 * i)));
}

void put_u64(std::string* record, uint64_t value) {
  for (int i = 0; i < 8; ++i) record->push_back(static_cast<char>(value >> (8 * i)));
}

void put_text(std::string* record, std::string_view text) {
  put_u32(record, static_cast<uint32_t>(text.size()));
  record->append(text);
}

bool RecordReader::u32(uint32_t* value) {
  if (record_.size() < 4) return false;
  *value = 0;
  // The cast to uint8_t keeps a byte of 0x80 or more from being sign-extended into the higher
  // bits.
  for (size_t i = 0; i < 4; ++i)
    *value |= static_cast<uint32_t>(static_cast<uint8_t>(record_[i])) << (8 * i);
  record_.remove_prefix(4);
  return true;
}

bool RecordReader::u64(uint64_t* value) {
  if (record_.size() < 8) return false;
  *value = 0;
  for (size_t i = 0; i < 8; ++i)
    *value |= static_cast<uint64_t>(static_cast<uint8_t>(record_[i])) << (8 * i);
  record_.remove_prefix(8);
  return true;
}

bool RecordReader::text(std::string* value) {
  uint32_t size = 0;
  // A length larger than what is left fails here, with its four bytes already taken from the
  // record.
  if (!u32(&size) || record_.size() < size) return false;
  value->assign(record_.substr(0, size));
  record_.remove_prefix(size);
  return true;
}

}  // namespace checker
