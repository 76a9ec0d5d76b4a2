// The method table: the capabilities it offers in the initialize answer, its lookup,
// and every entry served as its kind says through a real server.
#include "lsp/methods.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "lsp/protocol.h"
#include "lsp/server.h"

namespace lsp {
namespace {

using nlohmann::json;

// Stands in for the real checker, so that the tests turn on dispatch alone and not on what a check
// finds.
std::vector<Finding> no_findings(std::string_view, checker::ParseCache&) { return {}; }

// A server whose sent bodies are kept as text.
struct Probe {
  // The callback holds this, so a Probe must stay where it was built. Members are made in the
  // order they are declared: facts and sent exist before the server that uses them and outlive it.
  Probe() : server(no_findings, facts, [this](std::string body) { sent.push_back(body); }) {}
  void send(const json& message) {
    // The same order as the read loop, handling first and idle after, so whatever idle publishes
    // lands in sent as well.
    server.handle(message.dump());
    server.idle();
  }
  LanguageFacts facts;
  std::vector<std::string> sent;
  Server server;
};

TEST(MethodTable, InitializeOffersWhatTheTableServes) {
  Probe p;
  p.send({{"jsonrpc", "2.0"}, {"id", 1}, {"method", "initialize"}, {"params", json::object()}});
  ASSERT_EQ(p.sent.size(), 1u);
  // The whole text can be compared because nlohmann::json keeps object keys sorted, whatever the
  // order of the table's rows. A changed capability in the table has to be changed here too.
  EXPECT_EQ(p.sent[0],
            R"({"id":1,"jsonrpc":"2.0","result":{"capabilities":{"codeActionProvider":)"
            R"({"codeActionKinds":["quickfix","source.format"]},"completionProvider":)"
            R"({"triggerCharacters":[" "]},"definitionProvider":true,)"
            R"("documentFormattingProvider":true,"documentHighlightProvider":true,)"
            R"("documentRangeFormattingProvider":true,"documentSymbolProvider":true,)"
            R"("foldingRangeProvider":true,"hoverProvider":true,"positionEncoding":"utf-16",)"
            R"("referencesProvider":true,"renameProvider":{"prepareProvider":true},)"
            R"("semanticTokensProvider":{"full":true,"legend":{"tokenModifiers":)"
            R"(["declaration","modification","numeric","string","dynamic"],"tokenTypes":)"
            R"(["keyword","property","label","variable","string","number","operator",)"
            R"("comment","enumMember"]},"range":true},"signatureHelpProvider":)"
            R"({"triggerCharacters":[" ",","]},"textDocumentSync":{"change":2,)"
            R"("openClose":true,"save":{"includeText":false}},"workspaceSymbolProvider":true},)"
            R"("serverInfo":{"name":"taviq-check"}}})");
}

TEST(MethodTable, EveryCapabilityIsAnObjectAndEveryNameStandsOnce) {
  std::set<std::string_view> names;
  for (const Method& m : methods()) {
    SCOPED_TRACE(std::string(m.name));
    EXPECT_TRUE(names.insert(m.name).second);
    EXPECT_NE(m.handler, nullptr);
    if (!m.capability.empty()) {
      // With exceptions off, bad JSON gives a discarded value, which is no object, so one
      // expectation catches both malformed text and a wrong type.
      const json fragment = json::parse(m.capability, nullptr, false);
      EXPECT_TRUE(fragment.is_object()) << m.capability;
    }
  }
}

TEST(MethodTable, LookupIsByTheWholeExactName) {
  struct Case {
    const char* name;
    bool found;
  };
  // The misses differ from a real name by one thing each: a capital, a lost last letter, a
  // trailing space, nothing at all, or the part after the slash alone.
  for (const Case& c :
       {Case{"textDocument/hover", true}, Case{"initialize", true},
        Case{"textDocument/Hover", false}, Case{"textDocument/hove", false},
        Case{"textDocument/hover ", false}, Case{"", false}, Case{"hover", false}}) {
    SCOPED_TRACE(c.name);
    const Method* m = find_method(c.name);
    EXPECT_EQ(m != nullptr, c.found);
    if (m != nullptr) {
      EXPECT_EQ(m->name, c.name);
    }
  }
}

// After initialize, each request of the table is answered once under its id (an
// error of params at worst, never "unknown method"), and each notification not at
// all. exit is left for last: it ends the session.
TEST(MethodTable, EachEntryIsServedAsItsKindSays) {
  Probe p;
  p.send({{"jsonrpc", "2.0"}, {"id", 0}, {"method", "initialize"}, {"params", json::object()}});
  int id = 1;
  for (const Method& m : methods()) {
    // After shutdown the dispatcher refuses everything but exit, so both are held back until the
    // other entries have had their turn.
    if (m.name == "exit" || m.name == "shutdown") continue;
    SCOPED_TRACE(std::string(m.name));
    // Dropping earlier replies lets the size checks below count only what this message caused.
    p.sent.clear();
    json message = {{"jsonrpc", "2.0"}, {"method", m.name}, {"params", json::object()}};
    // Raised before use, so the first request of the loop goes out as 2 and id still holds the
    // number its answer must carry. A notification leaves it unchanged.
    if (m.kind == Kind::kRequest) message["id"] = ++id;
    p.send(message);
    if (m.kind == Kind::kNotification) {
      // The streamed text is evaluated only when the expectation fails, that is when sent has a
      // first element.
      EXPECT_TRUE(p.sent.empty()) << p.sent.front();
      continue;
    }
    ASSERT_EQ(p.sent.size(), 1u);
    const json answer = json::parse(p.sent[0]);
    EXPECT_EQ(answer["id"], id);
    if (answer.contains("error")) {
      // Empty params lack fields that some handlers require, such as newName or range, so this one
      // error code is accepted and any other fails.
      EXPECT_EQ(answer["error"]["code"], kInvalidParams);
    }
  }
  p.send({{"jsonrpc", "2.0"}, {"id", ++id}, {"method", "shutdown"}});
  EXPECT_EQ(json::parse(p.sent.back())["result"], nullptr);
  // Sent after shutdown, the order in which the exit code is expected to be 0.
  p.send({{"jsonrpc", "2.0"}, {"method", "exit"}});
  EXPECT_TRUE(p.server.exited());
  EXPECT_EQ(p.server.exit_code(), 0);
}

}  // namespace
}  // namespace lsp
