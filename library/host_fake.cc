// The test host: real files in the test's scratch folder, a captured console, keys
// from a string, a clock that steps, a settable DOS version and fault hooks.
#include "library/host_fake.h"

namespace {

constexpr uint32_t kHundredthsPerDay = 24U * 60 * 60 * 100;
constexpr Key kEnter{13, 0x1C};

// The keys of the script, one byte after the other; none once they are used up.
class ScriptedKeys : public KeySource {
 public:
  ScriptedKeys(const std::string& keys, size_t* position) : keys_(keys), position_(position) {}
  int next_byte(int /*timeout_ms*/) override {
    return *position_ < keys_.size() ? static_cast<uint8_t>(keys_[(*position_)++]) : kNoKeyByte;
  }

 private:
  const std::string& keys_;
  size_t* position_;
};

}  // namespace

uint16_t FakeHost::version() { return version_ax; }

void FakeHost::exit(uint8_t code) {
  exit_code = code;
  throw FakeExit{code};
}

void FakeHost::write_stdout(const uint8_t* bytes, uint16_t count) {
  out.append(reinterpret_cast<const char*>(bytes), count);
}

void FakeHost::write_tty(uint8_t ch) { PosixHost::write_tty(ch); }

void FakeHost::put_screen(const uint8_t* bytes, uint16_t count) {
  screen.append(reinterpret_cast<const char*>(bytes), count);
}

bool FakeHost::key_waiting() { return true; }

// The keys come through the POSIX host's decoding: the line ends of a stream, then
// each key as a terminal sends it.
Key FakeHost::read_key() {
  ScriptedKeys more(keys, &key_position_);
  for (;;) {
    const int byte = more.next_byte(0);
    if (byte == KeySource::kNoKeyByte) {
      return kEnter;
    }
    if (!line_ends_.drop(static_cast<uint8_t>(byte))) {
      return terminal_key(static_cast<uint8_t>(byte), more);
    }
  }
}

DosDate FakeHost::get_date() { return date; }

DosTime FakeHost::get_time() {
  const DosTime now = time;
  uint32_t total = ((time.hour * 60U + time.minute) * 60U + time.second) * 100U + time.hundredths;
  total = static_cast<uint32_t>((total + clock_step) % kHundredthsPerDay);
  time.hundredths = static_cast<uint8_t>(total % 100);
  total /= 100;
  time.second = static_cast<uint8_t>(total % 60);
  total /= 60;
  time.minute = static_cast<uint8_t>(total % 60);
  time.hour = static_cast<uint8_t>(total / 60);
  return now;
}

DosError FakeHost::open_handle(const char* asciiz_name, uint8_t access, int16_t* handle) {
  if (open_fault) {
    if (std::optional<DosError> result = open_fault(asciiz_name, access)) {
      return *result;
    }
  }
  return PosixHost::open_handle(asciiz_name, access, handle);
}

DosError FakeHost::create_handle(const char* asciiz_name, uint16_t attributes, int16_t* handle) {
  if (create_fault) {
    if (std::optional<DosError> result = create_fault(asciiz_name)) {
      return *result;
    }
  }
  return PosixHost::create_handle(asciiz_name, attributes, handle);
}

DosError FakeHost::read_handle(int16_t handle, void* buffer, uint16_t count, uint16_t* bytes_read) {
  if (read_fault) {
    if (std::optional<DosError> result = read_fault(handle, count, bytes_read)) {
      return *result;
    }
  }
  return PosixHost::read_handle(handle, buffer, count, bytes_read);
}

DosError FakeHost::write_handle(int16_t handle, const void* buffer, uint16_t count,
                                uint16_t* bytes_written) {
  if (write_fault) {
    if (std::optional<DosError> result = write_fault(handle, buffer, count, bytes_written)) {
      return *result;
    }
  }
  return PosixHost::write_handle(handle, buffer, count, bytes_written);
}

DosError FakeHost::exec(const char* asciiz_path, const ExecBlock* block) {
  if (exec_fault) {
    if (std::optional<DosError> result = exec_fault(asciiz_path)) {
      return *result;
    }
  }
  return PosixHost::exec(asciiz_path, block);
}
