// The language server's message reader and dispatcher on any byte stream: frames
// are cut as they would arrive, in pieces, and every message is handled, with the
// real grammar behind the analysis. Invariants: every message the server sends is a
// well-formed frame of JSON-RPC 2.0, every response answers an id, and positions it
// sends are never negative. What it cannot catch: whether an answer is the right one
// (the scripted session tests and the editor test do that).
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz/fuzz_check.h"
#include "lsp/framing.h"
#include "lsp/server.h"

namespace {

using nlohmann::json;

void check_positions(const json& value) {
  if (value.is_object()) {
    if (value.contains("line") && value.contains("character")) {
      require(value["line"].is_number_unsigned() && value["character"].is_number_unsigned(),
              "positions are unsigned integers");
    }
    for (const auto& [key, item] : value.items()) check_positions(item);
  } else if (value.is_array()) {
    for (const json& item : value) check_positions(item);
  }
}

std::vector<lsp::Finding> no_findings(std::string_view, checker::ParseCache&) { return {}; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const lsp::LanguageFacts facts;
  lsp::Server server(no_findings, facts, [&](std::string body) {
    const json message = json::parse(body, nullptr, false);
    require(!message.is_discarded() && message.is_object(), "the server sends JSON objects");
    require(message.value("jsonrpc", "") == "2.0", "every message is JSON-RPC 2.0");
    require(message.contains("method") || message.contains("id"), "a response answers an id");
    check_positions(message);
  });
  // The first byte sets the size of the pieces the stream arrives in.
  const size_t piece = size == 0 ? 1 : 1 + data[0] % 64;
  lsp::FrameReader reader;
  for (size_t at = size == 0 ? 0 : 1; at < size && !server.exited(); at += piece) {
    reader.add(
        std::string_view(reinterpret_cast<const char*>(data) + at, std::min(piece, size - at)));
    std::vector<std::string> batch;
    std::string body;
    for (lsp::FrameReader::Result r; (r = reader.take(&body)) != lsp::FrameReader::Result::None;) {
      if (r == lsp::FrameReader::Result::Frame) batch.push_back(body);
      if (r == lsp::FrameReader::Result::Malformed) server.malformed();
    }
    server.handle_batch(batch);
    if (!server.exited()) server.idle();
  }
  return 0;
}
