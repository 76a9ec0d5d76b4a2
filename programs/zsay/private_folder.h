// A folder of zsay's own under $TMPDIR (or /tmp), mode 0700, for the socket of
// --phonemes and the WAV file of --stdout; removed with its files when it goes.
#pragma once

#include <string>

class PrivateFolder {
 public:
  PrivateFolder() = default;
  ~PrivateFolder();
  PrivateFolder(const PrivateFolder&) = delete;
  PrivateFolder& operator=(const PrivateFolder&) = delete;

  // Makes "<tmp>/<prefix>XXXXXX". False, with the reason in *error, when it cannot.
  bool make(const std::string& prefix, std::string* error);
  // The folder's path, empty until made.
  const std::string& path() const { return path_; }
  std::string file(const std::string& name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};
