// docs/language.md, the language reference for script writers, written from the
// grammar source (grammar/script.gram) and the limits the compiler and checks keep.
#pragma once

#include <ostream>
#include <string>
#include <string_view>

namespace checker {

// Writes the reference; false, with the reason, when the grammar source lacks a
// node the reference is built from.
bool write_language_docs(std::ostream& out, std::string_view gram_text, std::string* error);

}  // namespace checker
