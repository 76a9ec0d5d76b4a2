// The language server of the script language: JSON-RPC requests and notifications
// of the protocol, one table from method name to handler, and the open documents.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <vector>

#include "lsp/analysis.h"
#include "lsp/text.h"

namespace lsp {

// A finding of the checker on a document: zero-based line, byte columns in that
// line, and related places (the first definition of a duplicate label, the
// references of an undefined one).
struct Related {
  uint32_t line = 0;
  size_t begin = 0;
  size_t end = 0;
  std::string message;
};

struct Finding {
  uint32_t line = 0;
  size_t begin = 0;
  size_t end = 0;
  std::string severity;  // "error", "warning" or "note"
  std::string code;
  std::string message;
  std::vector<Related> related;
};

// Checks a whole document and gives its findings, parsing through the document's cache.
using CheckFunction =
    std::function<std::vector<Finding>(std::string_view text, checker::ParseCache& cache)>;

// What completion and hover offer: the statements and SET options with their
// operand forms and descriptions, the values an option takes, the colour names.
struct KeywordEntry {
  std::string keyword;
  std::string detail;         // operand forms
  std::string documentation;  // Markdown
};

struct LanguageFacts {
  std::map<uint16_t, KeywordEntry> statements;   // by statement code
  std::map<uint16_t, KeywordEntry> set_options;  // by SET sub-code
  std::map<uint16_t, std::vector<std::string>> option_values;
  std::vector<std::string> colours;
  std::vector<uint16_t> colour_statements;  // statements whose operands are colours
};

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

  [[nodiscard]] bool exited() const { return exited_; }
  [[nodiscard]] int exit_code() const { return shutdown_ ? 0 : 1; }

 private:
  struct Document {
    int64_t version = 0;
    std::string text;
    bool dirty = true;
    bool analysed = false;
    checker::ParseCache cache;
    Analysis analysis;
    std::unique_ptr<LineIndex> index;
  };
  using Handler = nlohmann::json (Server::*)(const nlohmann::json& params);
  struct Method {
    Handler handler;
    bool request;  // false: a notification, answered never
  };

  void dispatch(const nlohmann::json& message, bool cancelled);
  void respond(const nlohmann::json& id, nlohmann::json result);
  void respond_error(const nlohmann::json& id, int code, const std::string& message);
  void notify(const char* method, nlohmann::json params);
  Document* document(const nlohmann::json& params);
  Document& fresh(Document& doc);
  // The document of a request, analysed, when its position's line is in the text.
  Document* at_position(const nlohmann::json& params, Position* p);
  static bool label_under(const Document& doc, Position p, LabelSite* site);
  void publish(const std::string& uri, Document& doc);

  nlohmann::json initialize(const nlohmann::json& params);
  nlohmann::json initialized(const nlohmann::json& params);
  nlohmann::json shutdown(const nlohmann::json& params);
  nlohmann::json exit(const nlohmann::json& params);
  nlohmann::json ignore(const nlohmann::json& params);
  nlohmann::json did_open(const nlohmann::json& params);
  nlohmann::json did_change(const nlohmann::json& params);
  nlohmann::json did_save(const nlohmann::json& params);
  nlohmann::json did_close(const nlohmann::json& params);
  nlohmann::json completion(const nlohmann::json& params);
  nlohmann::json hover(const nlohmann::json& params);
  nlohmann::json definition(const nlohmann::json& params);
  nlohmann::json references(const nlohmann::json& params);
  nlohmann::json document_symbol(const nlohmann::json& params);

  static const std::map<std::string, Method>& methods();

  CheckFunction check_;
  const LanguageFacts& facts_;
  std::function<void(std::string)> send_;
  std::map<std::string, Document> documents_;
  bool initialized_ = false;
  bool shutdown_ = false;
  bool exited_ = false;
};

// Serves the protocol on the descriptors until exit or the end of input; gives the
// process's exit code.
int run_language_server(int in_fd, int out_fd, CheckFunction check, const LanguageFacts& facts);

}  // namespace lsp
