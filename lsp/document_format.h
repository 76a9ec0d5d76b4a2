// A document laid out by the formatter, as text edits: the whole text, or the lines
// of a range each laid out at the depth the lines before it leave.
#pragma once

#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>

#include "lsp/document_store.h"

namespace lsp {

// The indent for the document: its file's .editorconfig indent_size where one
// applies, else the formatter's 4. A uri that is no file: uri has none.
[[nodiscard]] uint8_t indent_for(const std::string& uri);

// The path of a file: uri ("file:///a%20b" is "/a b"), or empty.
[[nodiscard]] std::string path_of_uri(const std::string& uri);

// The edits that lay the whole analysed document out: none when it is laid out.
[[nodiscard]] nlohmann::json format_edits(const Document& doc, uint8_t indent);

// The edits that lay out lines [first, last] of the analysed document, line ends and
// blank lines kept as they are.
[[nodiscard]] nlohmann::json range_format_edits(const Document& doc, uint8_t indent, uint32_t first,
                                                uint32_t last);

}  // namespace lsp
