// The test host: real files in the test's scratch folder, a captured console, keys
// from a string, a clock that steps, a settable DOS version and fault hooks.
#include "library/host_fake.h"

namespace {

constexpr uint32_t kHundredthsPerDay = 24U * 60 * 60 * 100;
constexpr Key kEnter{13, 0x1C};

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

Key FakeHost::read_key() {
  for (;;) {
    if (key_position_ >= keys.size()) {
      return kEnter;
    }
    const auto byte = static_cast<uint8_t>(keys[key_position_++]);
    const bool was_after_cr = after_cr_;
    after_cr_ = byte == '\r';
    if (byte == '\n' && was_after_cr) {
      continue;
    }
    if (byte == '\r' || byte == '\n') {
      return kEnter;
    }
    if (byte == 8 || byte == 127) {
      return Key{8, 0x0E};
    }
    if (byte != 0x1B) {
      return Key{byte, 0};
    }
    const size_t start = key_position_ - 1;
    if (key_position_ >= keys.size() ||
        (keys[key_position_] != '[' && keys[key_position_] != 'O')) {
      return Key{0x1B, 0x01};
    }
    ++key_position_;
    while (key_position_ < keys.size()) {
      const auto next = static_cast<uint8_t>(keys[key_position_++]);
      if (next >= 0x40 && next <= 0x7E) {
        break;
      }
    }
    return key_of_escape(reinterpret_cast<const uint8_t*>(keys.data() + start),
                         static_cast<uint16_t>(key_position_ - start));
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

DosError FakeHost::read_handle(int16_t handle, void* buffer, uint16_t count,
                               uint16_t* bytes_read) {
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
