// WAV writing and reading for the driver and its tests.
#include "programs/voice/wav.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <iterator>
#include <vector>

namespace {

// Writes 16-bit mono PCM samples to a WAV file or a stream, and reads the format of a WAV file
// back. open decides between the two: a regular file is written by offset and has its header
// rewritten after each add, while a stream is written in sequence after a single header.
// data_bytes_ ties the steps together for a regular file, giving both the place of the next
// samples and the size in the header. read_wav_info walks the chunks and fills the WavInfo that
// seconds() turns into a length.
constexpr size_t kHeaderBytes = 44;
// The RIFF size fields are 32 bits wide.
constexpr uint64_t kDataLimit = 0xFFFFFFFFull - (kHeaderBytes - 8);

// Low byte first, whatever the byte order of the machine: 22050 is 0x5622 and becomes 0x22, 0x56.
void put16(uint8_t* at, uint32_t value) {
  at[0] = static_cast<uint8_t>(value);
  at[1] = static_cast<uint8_t>(value >> 8);
}

void put32(uint8_t* at, uint32_t value) {
  put16(at, value & 0xFFFF);
  put16(at + 2, value >> 16);
}

uint32_t get16(const uint8_t* at) { return static_cast<uint32_t>(at[0] | (at[1] << 8)); }

uint32_t get32(const uint8_t* at) { return get16(at) | (get16(at + 2) << 16); }

// Leaves the file position alone, so flush_header can rewrite the start between two appends. A
// short write advances all three values and goes on.
bool write_all_at(int fd, const uint8_t* bytes, size_t count, off_t offset) {
  while (count > 0) {
    const ssize_t n = ::pwrite(fd, bytes, count, offset);
    if (n < 0 && errno == EINTR) {
      continue;
    }
    if (n <= 0) {
      return false;
    }
    bytes += n;
    count -= static_cast<size_t>(n);
    offset += n;
  }
  return true;
}

// For pipes and FIFOs, where pwrite fails because they cannot seek.
bool write_all(int fd, const uint8_t* bytes, size_t count) {
  while (count > 0) {
    const ssize_t n = ::write(fd, bytes, count);
    if (n < 0 && errno == EINTR) {
      continue;
    }
    if (n <= 0) {
      return false;
    }
    bytes += n;
    count -= static_cast<size_t>(n);
  }
  return true;
}

}  // namespace

WavFile::~WavFile() { close(); }

bool WavFile::open(const std::string& path) {
  close();
  fd_ = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOCTTY, 0666);
  if (fd_ < 0) {
    error_ = std::strerror(errno);
    return false;
  }
  data_bytes_ = 0;
  struct stat info {};
  stream_ = ::fstat(fd_, &info) == 0 && !S_ISREG(info.st_mode);
  header_written_ = false;
  if (stream_) {
    return true;  // the header waits for the sample rate (flush_header or add)
  }
  // Even a file that never gets samples is a whole WAV. A rate set after this still counts, as the
  // next add writes the header again.
  if (!flush_header()) {
    close();
    return false;
  }
  return true;
}

bool WavFile::flush_header() {
  if (fd_ < 0) {
    return false;
  }
  // A stream cannot go back to its header, so add may call this before every block and only the
  // first call writes.
  if (stream_ && header_written_) {
    return true;
  }
  std::array<uint8_t, kHeaderBytes> header{};
  // The stream value is chosen so that adding 36 below gives 0xFFFFFFFF without wrapping. A
  // regular file with 44100 data bytes gets a RIFF size of 44136.
  const auto data = stream_ ? 0xFFFFFFFFu - static_cast<uint32_t>(kHeaderBytes - 8)
                            : static_cast<uint32_t>(data_bytes_);
  std::memcpy(&header[0], "RIFF", 4);
  put32(&header[4], data + static_cast<uint32_t>(kHeaderBytes - 8));
  std::memcpy(&header[8], "WAVEfmt ", 8);
  put32(&header[16], 16);  // size of the format chunk
  put16(&header[20], 1);   // PCM
  put16(&header[22], 1);   // mono
  put32(&header[24], sample_rate_);
  put32(&header[28], sample_rate_ * 2);  // bytes per second
  put16(&header[32], 2);                 // bytes per frame
  put16(&header[34], 16);                // bits per sample
  std::memcpy(&header[36], "data", 4);
  put32(&header[40], stream_ ? 0xFFFFFFFFu : data);
  if (stream_ ? !write_all(fd_, header.data(), header.size())
              : !write_all_at(fd_, header.data(), header.size(), 0)) {
    error_ = std::strerror(errno);
    return false;
  }
  header_written_ = true;
  return true;
}

bool WavFile::add(const int16_t* samples, size_t count) {
  if (fd_ < 0) {
    return false;
  }
  const uint64_t bytes = count * 2;
  // Checked before anything is written, so a refused block leaves the file as it was.
  if (!stream_ && data_bytes_ + bytes > kDataLimit) {
    error_ = "the WAV file is full (4 GiB)";
    return false;
  }
  std::vector<uint8_t> little(bytes);
  for (size_t i = 0; i < count; ++i) {
    put16(&little[2 * i], static_cast<uint16_t>(samples[i]));
  }
  if (stream_) {
    if (!flush_header() || !write_all(fd_, little.data(), little.size())) {
      error_ = std::strerror(errno);
      return false;
    }
    data_bytes_ += bytes;
    return true;
  }
  // Samples go before the header, which thus never counts bytes not yet written. If this fails,
  // data_bytes_ stays and the next add starts at the same offset.
  if (!write_all_at(fd_, little.data(), little.size(),
                    static_cast<off_t>(kHeaderBytes + data_bytes_))) {
    error_ = std::strerror(errno);
    return false;
  }
  data_bytes_ += bytes;
  return flush_header();
}

void WavFile::close() {
  if (fd_ >= 0) {
    ::close(fd_);
    fd_ = -1;
  }
}

double WavInfo::seconds() const {
  // One second of this format is 44100 bytes: divided by a frame of 2 and a rate of 22050 it gives
  // 1.0.
  const uint32_t frame = static_cast<uint32_t>(channels) * (bits / 8u);
  if (sample_rate == 0 || frame == 0) {
    return 0.0;
  }
  return static_cast<double>(data_bytes) / frame / sample_rate;
}

bool read_wav_info(const std::string& path, WavInfo* info) {
  std::ifstream in(path, std::ios::binary);
  const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)),
                                   std::istreambuf_iterator<char>());
  if (bytes.size() < 12 || std::memcmp(bytes.data(), "RIFF", 4) != 0 ||
      std::memcmp(bytes.data() + 8, "WAVE", 4) != 0) {
    return false;
  }
  bool have_format = false;
  size_t at = 12;
  while (at + 8 <= bytes.size()) {
    const uint32_t size = get32(&bytes[at + 4]);
    const uint8_t* body = &bytes[at + 8];
    const size_t left = bytes.size() - at - 8;
    // Both the stated size and the bytes really left must cover the 16 that are read here.
    if (std::memcmp(&bytes[at], "fmt ", 4) == 0 && size >= 16 && left >= 16) {
      if (get16(body) != 1) {
        return false;  // not PCM
      }
      info->channels = static_cast<uint16_t>(get16(body + 2));
      info->sample_rate = get32(body + 4);
      info->bits = static_cast<uint16_t>(get16(body + 14));
      have_format = true;
    } else if (std::memcmp(&bytes[at], "data", 4) == 0) {
      // A writer that streams may leave a size larger than what it wrote.
      info->data_bytes = static_cast<uint32_t>(size < left ? size : left);
      // The walk ends at the first data chunk, so a format chunk that comes after it is not seen.
      return have_format;
    }
    at += 8 + size + (size & 1);
  }
  return false;
}
