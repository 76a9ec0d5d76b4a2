// A 16-bit mono PCM WAV file that grows as speech arrives; its header is brought up
// to date after every block, so the file is whole whenever the driver stops. A path
// that is no regular file (a pipe, a FIFO) gets a stream: the header, once, with the
// sizes left open (0xFFFFFFFF, as streaming WAV writers do), then the samples as they
// come.
#pragma once

#include <cstdint>
#include <string>

class WavFile {
 public:
  WavFile() = default;
  ~WavFile();
  WavFile(const WavFile&) = delete;
  WavFile& operator=(const WavFile&) = delete;

  // Creates or empties the file and writes the header of an empty sound. False on
  // failure, with the reason in error().
  bool open(const std::string& path);
  bool is_open() const { return fd_ >= 0; }
  // Fixed before the first samples are added (espeak-ng's rate, 22050 Hz).
  void set_sample_rate(uint32_t rate) { sample_rate_ = rate; }
  // Appends samples and updates the header. False once the file cannot take more
  // (a write failed or the 4 GiB limit of the format was reached).
  bool add(const int16_t* samples, size_t count);
  bool is_stream() const { return stream_; }
  bool flush_header();
  void close();
  uint64_t data_bytes() const { return data_bytes_; }
  const std::string& error() const { return error_; }

 private:
  int fd_ = -1;
  bool stream_ = false;
  bool header_written_ = false;
  uint32_t sample_rate_ = 22050;
  uint64_t data_bytes_ = 0;
  std::string error_;
};

// Reads the format of a WAV file written by WavFile or espeak-ng: sample rate,
// channels, bits per sample and the size of its data chunk. False when the file
// cannot be read or is no PCM WAV.
struct WavInfo {
  uint32_t sample_rate = 0;
  uint16_t channels = 0;
  uint16_t bits = 0;
  uint32_t data_bytes = 0;
  double seconds() const;
};
bool read_wav_info(const std::string& path, WavInfo* info);
