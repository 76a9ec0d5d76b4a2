// The installed docs' address of a code's explanation.
#include "checker/explanation_link.h"

#include <cctype>

#include "checker/uri.h"

#ifndef TAVIQ_INSTALL_FULL_DOCDIR
#error "TAVIQ_INSTALL_FULL_DOCDIR names the installed docs folder"
#endif

namespace checker {

// Derives a code's address from the docs folder fixed at compile time: docs_folder feeds
// codes_page, and explanation_uri joins that path with the anchor.
const char* docs_folder() { return TAVIQ_INSTALL_FULL_DOCDIR; }

std::string codes_page() { return std::string(docs_folder()) + "/taviq-check.md"; }

std::string explanation_anchor(const CodeInfo& info) {
  std::string anchor;
  for (const char* p : {info.id, " ", info.name}) {
    for (; *p != '\0'; ++p) {
      // tolower is undefined for a negative char, hence the unsigned copy.
      const auto c = static_cast<unsigned char>(*p);
      anchor.push_back(c == ' ' ? '-' : static_cast<char>(std::tolower(c)));
    }
  }
  return anchor;
}

std::string explanation_uri(const CodeInfo& info) {
  // The "#" is added after encoding because it must stay literal to start the fragment.
  return "file://" + percent_encoded(codes_page()) + "#" + explanation_anchor(info);
}

}  // namespace checker
