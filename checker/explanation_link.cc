// The installed docs' address of a code's explanation.
#include "checker/explanation_link.h"

#include <cctype>

namespace checker {

std::string explanation_anchor(const CodeInfo& info) {
  std::string anchor;
  for (const char* p : {info.id, " ", info.name}) {
    for (; *p != '\0'; ++p) {
      const auto c = static_cast<unsigned char>(*p);
      anchor.push_back(c == ' ' ? '-' : static_cast<char>(std::tolower(c)));
    }
  }
  return anchor;
}

std::string explanation_uri(const CodeInfo& info) {
  return std::string("file://") + TAVIQ_INSTALL_FULL_DOCDIR + "/taviq-check.md#" +
         explanation_anchor(info);
}

}  // namespace checker
