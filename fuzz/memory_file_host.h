// A test host with one file held in memory behind a fixed handle: reads give at most
// `chunk` bytes each and, when `fail_at` is reached, a DOS read error. The rest is
// FakeHost's. Test code only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "library/host_fake.h"

class MemoryFileHost : public FakeHost {
 public:
  static constexpr int16_t kHandle = 77;
  static constexpr DosError kReadFault = 30;  // DOS "read fault"

  const uint8_t* file = nullptr;
  size_t file_size = 0;
  size_t position = 0;
  size_t chunk = 512;
  size_t fail_at = SIZE_MAX;  // the read that starts at or after this offset fails

  void open(const uint8_t* bytes, size_t size, size_t read_chunk, size_t read_fail_at) {
    file = bytes;
    file_size = size;
    position = 0;
    chunk = read_chunk == 0 ? 1 : read_chunk;
    fail_at = read_fail_at;
  }

  DosError read_handle(int16_t handle, void* buffer, uint16_t count,
                       uint16_t* bytes_read) override {
    if (handle != kHandle) return FakeHost::read_handle(handle, buffer, count, bytes_read);
    if (position >= fail_at) return kReadFault;
    size_t take = file_size - position;
    if (take > count) take = count;
    if (take > chunk) take = chunk;
    if (take > 0) std::memcpy(buffer, file + position, take);
    position += take;
    *bytes_read = static_cast<uint16_t>(take);
    return 0;
  }
};
