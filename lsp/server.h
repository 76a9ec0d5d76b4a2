// The language server of the script language: JSON-RPC requests and notifications
// of the protocol, dispatched through the method table (methods.h) to the handlers,
// one file per editor feature.
#pragma once

#include <functional>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <vector>

#include "lsp/context.h"
#include "lsp/finding.h"
#include "lsp/language_facts.h"
#include "lsp/text.h"

namespace lsp {

class Server {
 public:
  Server(CheckFunction check, const LanguageFacts& facts, std::function<void(std::string)> send);

  // One message body as it arrived; malformed() for a frame that could not be read.
  void handle(std::string_view body);
  void malformed();
  // A batch of bodies read together: a request cancelled within the batch is
  // answered as cancelled without running.
  void handle_batch(const std::vector<std::string>& bodies);
  // No more input is waiting: publish the diagnostics of documents that changed.
  void idle();

  [[nodiscard]] bool exited() const { return context_.exited; }
  [[nodiscard]] int exit_code() const { return context_.shutdown ? 0 : 1; }

 private:
  void dispatch(const nlohmann::json& message, bool cancelled);
  void respond(const nlohmann::json& id, nlohmann::json result);
  void respond_error(const nlohmann::json& id, int code, const std::string& message);

  Context context_;
};

// Serves the protocol on the descriptors until exit or the end of input; gives the
// process's exit code.
int run_language_server(int in_fd, int out_fd, CheckFunction check, const LanguageFacts& facts);

}  // namespace lsp
