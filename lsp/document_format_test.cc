// The server's .editorconfig lookup for a document's file, and file: uris as paths.
#include "lsp/document_format.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <string>

namespace lsp {
namespace {

TEST(DocumentFormat, PathsOfUris) {
  struct Case {
    const char* uri;
    const char* want;
  };
  for (const Case& c : {
           Case{"file:///tmp/A.CMD", "/tmp/A.CMD"},
           Case{"file:///tmp/a%20b/A.CMD", "/tmp/a b/A.CMD"},
           Case{"file:///tmp/%zz", "/tmp/%zz"},  // no escape: kept
           Case{"file:///tmp/%2", "/tmp/%2"},    // cut short: kept
           Case{"file:///tmp/%00x", ""},         // a NUL is no path
           Case{"untitled:1", ""},
           Case{"file://host/x", ""},
       }) {
    SCOPED_TRACE(c.uri);
    EXPECT_EQ(path_of_uri(c.uri), c.want);
  }
}

TEST(DocumentFormat, IndentFromTheFilesEditorconfig) {
  char folder[] = "/tmp/lsp_editorconfig_XXXXXX";
  ASSERT_NE(mkdtemp(folder), nullptr);
  const std::string dir = folder;
  std::ofstream(dir + "/.editorconfig")
      << "root = true\n[*.CMD]\nindent_size = 2\n[*.BIG]\nindent_size = 99\n";
  std::ofstream(dir + "/A.CMD") << "CLEAR\r\n";
  std::ofstream(dir + "/A.BIG") << "CLEAR\r\n";
  EXPECT_EQ(indent_for("file://" + dir + "/A.CMD"), 2);
  EXPECT_EQ(indent_for("file://" + dir + "/A.BIG"), 4);  // past the formatter's limit
  EXPECT_EQ(indent_for("file://" + dir + "/MISSING.CMD"), 4);
  EXPECT_EQ(indent_for("untitled:1"), 4);
  for (const char* name : {"/A.CMD", "/A.BIG", "/.editorconfig"}) std::remove((dir + name).c_str());
  rmdir(folder);
}

}  // namespace
}  // namespace lsp
