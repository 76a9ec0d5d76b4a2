// The dispatcher: reads each message of a batch, answers the protocol's errors, and
// hands the rest to the handler its method table names.
#include "lsp/server.h"

#include <set>

#include "lsp/documents.h"
#include "lsp/methods.h"
#include "lsp/protocol.h"

namespace lsp {

using nlohmann::json;

namespace {

std::string dumped(const json& message) {
  // Bytes that are not valid UTF-8 are replaced in the output; under the default handler dump
  // would throw on them and the message would not be sent. The indent of -1 keeps the JSON on one
  // line.
  return message.dump(-1, ' ', false, json::error_handler_t::replace);
}

}  // namespace

void Context::notify(const char* method, json params) const {
  send(dumped(json{{"jsonrpc", "2.0"}, {"method", method}, {"params", std::move(params)}}));
}

Server::Server(CheckFunction check, const LanguageFacts& facts,
               std::function<void(std::string)> send)
    : context_(std::move(check), facts, std::move(send)) {}

void Server::respond(const json& id, json result) {
  context_.send(dumped(json{{"jsonrpc", "2.0"}, {"id", id}, {"result", std::move(result)}}));
}

void Server::respond_error(const json& id, int code, const std::string& message) {
  context_.send(dumped(
      json{{"jsonrpc", "2.0"}, {"id", id}, {"error", {{"code", code}, {"message", message}}}}));
}

// The id is null because a frame that cannot be read yields none to answer under.
void Server::malformed() { respond_error(nullptr, kParseError, "unreadable message frame"); }

void Server::handle(std::string_view body) { handle_batch({std::string(body)}); }

// Two passes: all bodies are parsed and the cancelled ids gathered before anything is dispatched,
// so a cancel takes effect though it follows its request in the batch. One that arrives in a later
// batch finds its request already handled. Answers to bodies that are not JSON go out in the first
// pass, ahead of the batch's other replies.
void Server::handle_batch(const std::vector<std::string>& bodies) {
  std::vector<json> messages;
  messages.reserve(bodies.size());
  std::set<std::string> cancelled;  // ids as JSON text
  for (const std::string& body : bodies) {
    json message = json::parse(body, nullptr, false);
    if (message.is_discarded()) {
      respond_error(nullptr, kParseError, "the message is not JSON");
      continue;
    }
    if (message.is_object() && message.contains("method") &&
        message["method"] == "$/cancelRequest" && message.contains("params") &&
        message["params"].is_object() && message["params"].contains("id")) {
      // Kept as dumped text so that the number 1 and the string "1" remain different ids.
      cancelled.insert(message["params"]["id"].dump());
    }
    messages.push_back(std::move(message));
  }
  for (const json& message : messages) {
    const bool is_cancelled =
        message.is_object() && message.contains("id") && cancelled.count(message["id"].dump()) > 0;
    dispatch(message, is_cancelled);
    // Whatever follows an exit in the same batch is dropped unanswered.
    if (context_.exited) return;
  }
}

void Server::dispatch(const json& message, bool cancelled) {
  if (!message.is_object() || !message.contains("method") || !message["method"].is_string()) {
    // A response from the client (to nothing we asked) or garbage.
    if (message.is_object() && (message.contains("result") || message.contains("error"))) return;
    const json id = message.is_object() && message.contains("id") ? message["id"] : json(nullptr);
    respond_error(id, kInvalidRequest, "not a request or notification");
    return;
  }
  const std::string method = message["method"];
  const bool has_id = message.contains("id");
  const json id = has_id ? message["id"] : json(nullptr);
  // An id that is present but null, 1.5 or an object is refused, and the answer goes out under
  // null instead of repeating it.
  if (has_id && !id.is_string() && !id.is_number_integer()) {
    respond_error(nullptr, kInvalidRequest, "the id must be a number or a string");
    return;
  }
  const Method* entry = find_method(method);
  if (entry == nullptr) {
    // Unknown notifications are dropped, unknown requests answered.
    if (has_id) respond_error(id, kMethodNotFound, "unknown method " + method);
    return;
  }
  // A cancelled message always carries an id, so there is one to answer under. Standing after the
  // lookup, this leaves an unknown method reported as unknown even when cancelled.
  if (cancelled) {
    respond_error(id, kRequestCancelled, "cancelled");
    return;
  }
  // exit passes this gate and the next, so a client can end the session in any state.
  // Notifications stopped at either are dropped silently, having no id to answer.
  if (!context_.initialized && method != "initialize" && method != "exit") {
    if (has_id) respond_error(id, kServerNotInitialized, "the server is not initialized");
    return;
  }
  if (context_.shutdown && method != "exit") {
    if (has_id) respond_error(id, kInvalidRequest, "the server is shut down");
    return;
  }
  const json params = message.contains("params") ? message["params"] : json::object();
  json result;
  try {
    // A handler refuses by throwing: a json exception becomes invalid params, a RequestRefused a
    // failed request with its reason. Other exception types are not caught here.
    result = entry->handler(context_, params);
  } catch (const json::exception& e) {
    if (has_id) respond_error(id, kInvalidParams, e.what());
    return;
  } catch (const RequestRefused& e) {
    if (has_id) respond_error(id, kRequestFailed, e.what());
    return;
  }
  // Both conditions count: a request method sent without an id has run, but its result is
  // discarded.
  if (has_id && entry->kind == Kind::kRequest) respond(id, std::move(result));
}

// Kept apart from handle_batch so that publishing happens once after a whole batch, not after each
// change in it.
void Server::idle() { publish_changed(context_); }

}  // namespace lsp
