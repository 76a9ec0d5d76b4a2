// Test helper: whole taviq runs in process with the fake host, in a scratch folder
// under /tmp that is the current directory for the test and is removed afterwards.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <array>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <system_error>
#include <vector>

#include "compiler/taviq.h"
#include "library/host_fake.h"

class TaviqRun : public testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/tvqXXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir_ = pattern;
    ASSERT_EQ(getcwd(previous_.data(), previous_.size()), previous_.data());
    ASSERT_EQ(chdir(dir_.c_str()), 0);
    // The DOS form of the folder, as FNAME_EXPAND writes it.
    dos_dir_ = "C:" + dir_;
    for (char& ch : dos_dir_) ch = ch == '/' ? '\\' : ch;
  }
  void TearDown() override {
    ASSERT_EQ(chdir(previous_.data()), 0);
    std::error_code ignored;
    std::filesystem::remove_all(dir_, ignored);
  }

  void write_file(const std::string& name, const std::string& bytes) const {
    std::ofstream(dir_ + "/" + name, std::ios::binary) << bytes;
  }
  std::string file(const std::string& name) const {
    std::ifstream in(dir_ + "/" + name, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
  }
  bool exists(const std::string& name) const {
    return access((dir_ + "/" + name).c_str(), F_OK) == 0;
  }
  // The text with each '@' replaced by the scratch folder's DOS name.
  std::string in_dir(const std::string& text) const {
    std::string result;
    for (char ch : text) result += ch == '@' ? dos_dir_ : std::string(1, ch);
    return result;
  }

  int run(std::vector<const char*> args) { return run_on(fake_, std::move(args)); }
  static int run_on(FakeHost& host, std::vector<const char*> args) {
    args.insert(args.begin(), "taviq");
    host.set_arguments(static_cast<int>(args.size()), args.data());
    ScopedHost use(host);
    return taviq_main();
  }

  FakeHost fake_;
  std::string dir_;
  std::string dos_dir_;
  std::array<char, 4096> previous_{};
};
