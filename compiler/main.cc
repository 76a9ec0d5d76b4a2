// taviq on the POSIX host: the arguments become the DOS command tail, and console
// output is written in large pieces instead of one write for each message piece.
#include <algorithm>
#include <array>

#include "compiler/taviq.h"
#include "library/dos.h"
#include "library/host_posix.h"

namespace {

// The POSIX host with standard output gathered in a buffer. It is written out when
// full, at the end, and before anything else leaves the program or waits (the screen,
// the keyboard, a file, a started program), so that everything arrives in the order it
// was written, also when the output file is standard output itself.
class TaviqHost : public PosixHost {
 public:
  void write_stdout(const uint8_t* bytes, uint16_t count) override {
    if (count > buffer_.size() - used_) flush();
    if (count > buffer_.size()) {
      PosixHost::write_stdout(bytes, count);
      return;
    }
    std::copy(bytes, bytes + count, buffer_.begin() + used_);
    used_ += count;
  }
  [[noreturn]] void exit(uint8_t code) override {
    flush();
    PosixHost::exit(code);
  }
  bool key_waiting() override { return flush(), PosixHost::key_waiting(); }
  Key read_key() override { return flush(), PosixHost::read_key(); }
  DosError open_handle(const char* asciiz_name, uint8_t access, int16_t* handle) override {
    return flush(), PosixHost::open_handle(asciiz_name, access, handle);
  }
  DosError create_handle(const char* asciiz_name, uint16_t attributes, int16_t* handle) override {
    return flush(), PosixHost::create_handle(asciiz_name, attributes, handle);
  }
  DosError delete_file(const char* asciiz_name) override {
    return flush(), PosixHost::delete_file(asciiz_name);
  }
  DosError read_handle(int16_t handle, void* buffer, uint16_t count,
                       uint16_t* bytes_read) override {
    return flush(), PosixHost::read_handle(handle, buffer, count, bytes_read);
  }
  DosError write_handle(int16_t handle, const void* buffer, uint16_t count,
                        uint16_t* bytes_written) override {
    return flush(), PosixHost::write_handle(handle, buffer, count, bytes_written);
  }
  DosError close_handle(int16_t handle) override {
    return flush(), PosixHost::close_handle(handle);
  }
  DosError exec(const char* asciiz_path, const ExecBlock* block) override {
    return flush(), PosixHost::exec(asciiz_path, block);
  }

 protected:
  void put_screen(const uint8_t* bytes, uint16_t count) override {
    flush();
    PosixHost::put_screen(bytes, count);
  }

 private:
  void flush() {
    if (used_ == 0) return;
    PosixHost::write_stdout(buffer_.data(), static_cast<uint16_t>(used_));
    used_ = 0;
  }

  std::array<uint8_t, 8192> buffer_{};
  std::size_t used_ = 0;
};

}  // namespace

int main(int argc, char** argv) {
  open_standard_descriptors();
  TaviqHost host;
  host.set_arguments(argc, argv);
  ScopedHost use(host);
  DOS_EXIT(static_cast<uint8_t>(taviq_main()));
}
