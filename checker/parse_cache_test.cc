// Checks through a parse cache find exactly what checks without one find, cold and
// warm, and the cache keeps only the lines of the texts checked since its last trim.
#include "checker/parse_cache.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "checker/checker.h"

namespace checker {
namespace {

namespace fs = std::filesystem;

std::string dump(const CheckResult& result) {
  std::ostringstream out;
  for (const Finding& f : result.findings) {
    out << code_info(f.code).id << ' ' << f.at.line << ':' << f.at.column << ' ' << f.message;
    for (const Related& r : f.related)
      out << " | " << r.at.line << ':' << r.at.column << ' ' << r.message;
    out << '\n';
  }
  return out.str();
}

std::span<const uint8_t> bytes_of(const std::string& text) {
  return {reinterpret_cast<const uint8_t*>(text.data()), text.size()};
}

std::string checked(const std::string& text, ParseCache* cache) {
  CheckOptions options;
  options.parse_cache = cache;
  return dump(check_script(bytes_of(text), options));
}

TEST(ParseCache, FindsWhatTheEngineFindsOnEveryGoldenInput) {
  const fs::path golden = fs::path(TAVIQ_SOURCE_DIR) / "tests" / "golden";
  ParseCache cache;  // shared by all files, as lines recur between them
  int compared = 0;
  for (const auto& folder : fs::directory_iterator(golden)) {
    for (const auto& entry : fs::directory_iterator(folder.path())) {
      const std::string ext = entry.path().extension().string();
      if (ext != ".CMD" && ext != ".cmd") continue;
      std::ifstream file(entry.path(), std::ios::binary);
      std::ostringstream read;
      read << file.rdbuf();
      const std::string text = read.str();
      SCOPED_TRACE(entry.path().string());
      const std::string want = checked(text, nullptr);
      EXPECT_EQ(checked(text, &cache), want);  // cold, or warm from other files
      EXPECT_EQ(checked(text, &cache), want);  // warm
      ++compared;
    }
  }
  EXPECT_GE(compared, 40);
}

TEST(ParseCache, TrimKeepsTheLinesOfTheLastTextOnly) {
  ParseCache cache;
  (void)checked("CLEAR\r\nGOTO A\r\nA:\r\n", &cache);
  cache.trim();
  EXPECT_EQ(cache.size(), 3u);
  (void)checked("CLEAR\r\nGOTO B\r\nB:\r\n", &cache);  // two new lines, one reused
  EXPECT_EQ(cache.size(), 5u);
  cache.trim();
  EXPECT_EQ(cache.size(), 3u);  // GOTO A and A: were not parsed since the last trim
  cache.trim();
  EXPECT_EQ(cache.size(), 0u);
}

}  // namespace
}  // namespace checker
