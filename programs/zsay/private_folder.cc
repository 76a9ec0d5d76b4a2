// Making and removing the private folder.
#include "programs/zsay/private_folder.h"

#include <dirent.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

// Makes a uniquely named folder and empties and removes it on destruction. path_ links the two:
// make sets it only on success, so after a failed make the destructor has nothing to do. Files are
// unlinked first because rmdir takes only an empty folder.
PrivateFolder::~PrivateFolder() {
  if (path_.empty()) {
    return;
  }
  // Only zsay writes here: plain files, no folders.
  if (DIR* dir = ::opendir(path_.c_str())) {
    while (const dirent* entry = ::readdir(dir)) {
      if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0) {
        ::unlink(file(entry->d_name).c_str());
      }
    }
    ::closedir(dir);
  }
  ::rmdir(path_.c_str());
}

bool PrivateFolder::make(const std::string& prefix, std::string* error) {
  const char* tmp = std::getenv("TMPDIR");
  std::string pattern =
      std::string(tmp != nullptr && tmp[0] == '/' ? tmp : "/tmp") + "/" + prefix + "XXXXXX";
  // mkdtemp writes the chosen name over the X's in pattern itself, so pattern holds the real path
  // afterwards.
  if (::mkdtemp(pattern.data()) == nullptr) {  // mode 0700
    *error = "cannot make a private folder " + pattern + ": " + std::strerror(errno);
    return false;
  }
  path_ = pattern;
  return true;
}
