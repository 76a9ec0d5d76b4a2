// Positions and ranges of the protocol, to and from JSON.
#include "lsp/protocol.h"

#include <algorithm>

namespace lsp {

using nlohmann::json;

namespace {

uint32_t to_u32(const json& value) {
  // The library stores a parsed 3 as unsigned but a 3 built from an int as signed, so both forms
  // are taken. -1 and 1.0 are refused.
  if (!value.is_number_unsigned() && !(value.is_number_integer() && value.get<int64_t>() >= 0)) {
    throw json::type_error::create(302, "a position must be a non-negative integer", &value);
  }
  const uint64_t v = value.get<uint64_t>();
  return v > UINT32_MAX ? UINT32_MAX : static_cast<uint32_t>(v);
}

}  // namespace

Position position(const json& p) { return {to_u32(p.at("line")), to_u32(p.at("character"))}; }

json position_json(Position p) { return {{"line", p.line}, {"character", p.character}}; }

json range_json(std::string_view text, const LineIndex& index, uint32_t line, size_t begin,
                size_t end) {
  // Done before the line is fetched, so the lookup gets an existing line. It relies on count()
  // being at least 1.
  if (line >= index.count()) line = static_cast<uint32_t>(index.count() - 1);
  const std::string_view l = index.line(text, line);
  return {{"start", position_json({line, utf16_column(l, begin)})},
          {"end", position_json({line, utf16_column(l, std::max(begin, end))})}};
}

}  // namespace lsp
