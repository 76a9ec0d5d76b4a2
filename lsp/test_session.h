// A language server driven in process by a test: requests and notifications go in as
// JSON, and every message the server sends is kept. Test code only.
#pragma once

#include <nlohmann/json.hpp>
#include <string>
#include <utility>
#include <vector>

#include "lsp/server.h"

namespace lsp {

class TestSession {
 public:
  TestSession(CheckFunction check, const LanguageFacts& facts)
      : server_(std::move(check), facts,
                [this](std::string body) { sent_.push_back(nlohmann::json::parse(body)); }) {}

  // Sends a request and gives its response (the last message with its id).
  nlohmann::json request(const std::string& method, nlohmann::json params) {
    const int id = next_id_++;
    server_.handle(
        nlohmann::json{{"jsonrpc", "2.0"}, {"id", id}, {"method", method}, {"params", params}}
            .dump());
    server_.idle();
    for (auto it = sent_.rbegin(); it != sent_.rend(); ++it) {
      if (it->contains("id") && (*it)["id"] == id) return *it;
    }
    return nullptr;
  }
  void notify(const std::string& method, nlohmann::json params) {
    server_.handle(
        nlohmann::json{{"jsonrpc", "2.0"}, {"method", method}, {"params", params}}.dump());
    server_.idle();
  }
  // The diagnostics notifications sent since the last call.
  std::vector<nlohmann::json> published() {
    std::vector<nlohmann::json> out;
    for (; seen_ < sent_.size(); ++seen_) {
      if (sent_[seen_].value("method", "") == "textDocument/publishDiagnostics")
        out.push_back(sent_[seen_]["params"]);
    }
    return out;
  }

  // Open to the tests, which also drive the server and read its messages directly.
  Server server_;
  std::vector<nlohmann::json> sent_;
  size_t seen_ = 0;
  int next_id_ = 1;
};

}  // namespace lsp
