// The protocol's JSON shapes shared by the handlers: error codes, positions and
// ranges read from and written to messages.
#pragma once

#include <cstddef>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string>
#include <string_view>

#include "lsp/text.h"

namespace lsp {

// JSON-RPC and protocol error codes.
inline constexpr int kParseError = -32700;
inline constexpr int kInvalidRequest = -32600;
inline constexpr int kMethodNotFound = -32601;
inline constexpr int kInvalidParams = -32602;
inline constexpr int kServerNotInitialized = -32002;
inline constexpr int kRequestCancelled = -32800;
inline constexpr int kRequestFailed = -32803;

// A request refused for a reason the user should read (a rename to a name that is no
// label): answered as kRequestFailed with the reason as its message.
struct RequestRefused : std::runtime_error {
  explicit RequestRefused(const std::string& reason) : std::runtime_error(reason) {}
};

// A position of a message ({"line", "character"}); throws a json exception (answered
// as invalid params) when a field is missing or not a non-negative integer. Values
// past 32 bits are cut to UINT32_MAX.
[[nodiscard]] Position position(const nlohmann::json& p);

[[nodiscard]] nlohmann::json position_json(Position p);

// The range of byte columns [begin, end) of a line as the protocol gives it; a line
// past the text's last is read as the last, an end before begin as begin.
[[nodiscard]] nlohmann::json range_json(std::string_view text, const LineIndex& index,
                                        uint32_t line, size_t begin, size_t end);

}  // namespace lsp
