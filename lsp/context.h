// What every handler of the language server is given: the language facts, the
// checker, the open documents, the session's state and a way to notify the client.
#pragma once

#include <functional>
#include <nlohmann/json.hpp>
#include <string>

#include "lsp/document_store.h"
#include "lsp/finding.h"
#include "lsp/language_facts.h"

namespace lsp {

struct Context {
  Context(CheckFunction check_function, const LanguageFacts& language,
          std::function<void(std::string)> send_body)
      : check(std::move(check_function)), facts(language), send(std::move(send_body)) {}

  // Sends a notification of the method to the client.
  void notify(const char* method, nlohmann::json params) const;

  CheckFunction check;
  const LanguageFacts& facts;
  std::function<void(std::string)> send;  // one message body
  DocumentStore documents;
  bool initialized = false;  // initialize was answered
  bool shutdown = false;     // shutdown was answered: only exit is served
  bool exited = false;       // exit came: the server stops
  bool snippets = false;     // the client takes completion snippets
};

}  // namespace lsp
