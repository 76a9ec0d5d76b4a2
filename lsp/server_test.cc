// Scripted sessions with the language server: each request kind, the errors of the
// protocol, incremental edits, stale versions and cancellation.
#include "lsp/server.h"

#include <gtest/gtest.h>

#include "lsp/framing.h"
#include "lsp/test_session.h"

namespace lsp {
namespace {

using nlohmann::json;

// A few statements and one SET option, enough to show what completion and hover
// take from the facts.
const LanguageFacts& test_facts() {
  // Built once on first use and kept for the life of the process, so the reference the server is
  // given stays valid for each session.
  static const LanguageFacts facts = [] {
    LanguageFacts f;
    // The map key is the statement's code. GOSU beside GOSUB shows why an entry has two names: the
    // short keyword is what script words are matched against, the full spelling is what the editor
    // is shown.
    f.statements[87] = {"GOTO", "GOTO", "label", "Jumps to a label."};
    f.statements[86] = {"GOSU", "GOSUB", "label", "Calls a subroutine."};
    f.statements[89] = {"IF", "IF", "condition", "Opens an IF domain."};
    f.statements[59] = {"ENDI", "ENDIF", "", "Closes an IF domain."};
    f.statements[47] = {"DO", "DO", "", "Opens a DO domain."};
    f.statements[161] = {"UNTI", "UNTIL", "condition", "Closes a DO domain."};
    f.statements[141] = {"SET", "SET", "option value", "Sets an option."};
    f.statements[22] = {"COLO", "COLOR", "colour", "Sets the colours."};
    f.set_options[5] = {"ALAR", "ALARM", "ON/OFF", "The alarm."};
    // Key 5 is the same as in set_options above, which ties ON and OFF to ALARM; in the same way
    // 22 in colour_statements points back at the COLO entry.
    f.option_values[5] = {"ON", "OFF"};
    f.colours = {"RED", "BLUE"};
    f.colour_statements = {22};
    return f;
  }();
  return facts;
}

// One finding for every "BAD" in the text.
std::vector<Finding> fake_check(std::string_view text, checker::ParseCache&) {
  // Looks only for the first BAD of a line, so a line gives at most one finding. Offsets are bytes
  // within the line, not UTF-16 columns; the server has to convert them before publishing.
  std::vector<Finding> out;
  const LineIndex index(text);
  for (size_t i = 0; i < index.count(); ++i) {
    const std::string_view line = index.line(text, i);
    if (const size_t at = line.find("BAD"); at != std::string_view::npos) {
      Finding f{static_cast<uint32_t>(i), at, at + 3, "error", "TQ001", "bad word", {}};
      f.related.push_back({0, 0, 1, "see here"});
      out.push_back(f);
    }
  }
  return out;
}

// A session around one document, kUri. Call start() before anything but a test of the
// uninitialized state, and open() before asking about positions.
class Session : public TestSession {
 public:
  Session() : TestSession(fake_check, test_facts()) {}

  void start() {
    // A failed ASSERT leaves only start(), not the test that called it, and it needs a function
    // returning void.
    ASSERT_TRUE(request("initialize", {{"capabilities", json::object()}}).contains("result"));
    notify("initialized", json::object());
  }
  void open(const std::string& text, int version = 1) {
    notify("textDocument/didOpen",
           {{"textDocument",
             {{"uri", kUri}, {"languageId", "taviq"}, {"version", version}, {"text", text}}}});
  }
  json at(uint32_t line, uint32_t character) const {
    return {{"textDocument", {{"uri", kUri}}},
            {"position", {{"line", line}, {"character", character}}}};
  }

  static constexpr const char* kUri = "file:///tmp/T.CMD";
};

// Keys of b replace those of a at the top level only. A "position" in b therefore replaces the
// whole position, while the "textDocument" from at() stays.
json merged(json a, const json& b) {
  a.update(b);
  return a;
}

// Keeps the server's order, so comparisons check order as well as content. Each item must have a
// label; an empty array or a null result gives an empty vector.
std::vector<std::string> labels_of(const json& items) {
  std::vector<std::string> out;
  for (const json& i : items) out.push_back(i["label"]);
  return out;
}

TEST(LanguageServer, LifecycleAndProtocolErrors) {
  Session s;
  EXPECT_EQ(s.request("textDocument/hover", s.at(0, 0))["error"]["code"],
            -32002);  // before initialize
  s.start();
  EXPECT_TRUE(s.request("initialize", json::object())["result"]["capabilities"]["hoverProvider"]);
  // Raw bodies go straight to handle(), since request() can only send well-formed messages with an
  // integer id. The reply is then read as the last message sent.
  s.server_.handle("{not json");
  EXPECT_EQ(s.sent_.back()["error"]["code"], -32700);
  EXPECT_TRUE(s.sent_.back()["id"].is_null());
  s.server_.malformed();
  EXPECT_EQ(s.sent_.back()["error"]["code"], -32700);
  EXPECT_EQ(s.request("no/such", json::object())["error"]["code"], -32601);
  const size_t before = s.sent_.size();
  s.notify("no/such/notification", json::object());
  s.notify("$/progress", json::object());
  EXPECT_EQ(s.sent_.size(), before);  // unknown notifications are dropped
  // An id must be a string, a number or null, so an object is an invalid request. The shutdown in
  // it must not take effect: the requests below still have to be served.
  s.server_.handle(R"({"jsonrpc":"2.0","id":{"x":1},"method":"shutdown"})");
  EXPECT_EQ(s.sent_.back()["error"]["code"], -32600);
  // Valid JSON but not a request object, hence -32600 rather than the parse error -32700.
  s.server_.handle(R"([1,2])");
  EXPECT_EQ(s.sent_.back()["error"]["code"], -32600);
  // The document has to be open here, so that the parameters are the only thing wrong in the cases
  // below.
  s.open("GOTO X\r\n");
  struct Bad {
    const char* what;
    json params;
  };
  for (const Bad& b :
       {Bad{"negative line", merged(s.at(0, 0), {{"position", {{"line", -1}, {"character", 0}}}})},
        Bad{"no position", {{"textDocument", {{"uri", Session::kUri}}}}},
        Bad{"character a string",
            merged(s.at(0, 0), {{"position", {{"line", 0}, {"character", "x"}}}})}}) {
    SCOPED_TRACE(b.what);
    EXPECT_EQ(s.request("textDocument/definition", b.params)["error"]["code"], -32602);
  }
  // A position past the text is no error: there is nothing there.
  EXPECT_TRUE(s.request("textDocument/definition", s.at(40, 3))["result"].is_null());
  EXPECT_TRUE(s.request("shutdown", nullptr)["result"].is_null());
  // After shutdown the same hover request is an invalid request, no longer the -32002 it got
  // before initialize.
  EXPECT_EQ(s.request("textDocument/hover", s.at(0, 0))["error"]["code"], -32600);
  s.notify("exit", nullptr);
  EXPECT_TRUE(s.server_.exited());
  EXPECT_EQ(s.server_.exit_code(), 0);
}

TEST(LanguageServer, ExitWithoutShutdownGivesOne) {
  Session s;
  s.start();
  s.notify("exit", nullptr);
  EXPECT_TRUE(s.server_.exited());
  // exit_code() gives 0 only once shutdown has been requested, and this session goes straight to
  // exit.
  EXPECT_EQ(s.server_.exit_code(), 1);
}

TEST(LanguageServer, DiagnosticsFollowFullAndIncrementalEdits) {
  Session s;
  s.start();
  s.open("CLEAR\r\nBAD\r\n");
  // notify() calls idle() after the message, so the diagnostics are already out when open()
  // returns.
  std::vector<json> p = s.published();
  ASSERT_EQ(p.size(), 1u);
  EXPECT_EQ(p[0]["version"], 1);
  ASSERT_EQ(p[0]["diagnostics"].size(), 1u);
  // Refers into p, so it must not be used once p is assigned again below.
  const json& d = p[0]["diagnostics"][0];
  EXPECT_EQ(d["range"],
            json::parse(R"({"start":{"line":1,"character":0},"end":{"line":1,"character":3}})"));
  EXPECT_EQ(d["severity"], 1);
  EXPECT_EQ(d["code"], "TQ001");
  EXPECT_EQ(d["relatedInformation"][0]["location"]["uri"], Session::kUri);
  // Incremental: "\xC3\xA9" is one UTF-16 unit, so BAD moves by one column.
  s.notify("textDocument/didChange",
           json::parse(R"({"textDocument":{"uri":"file:///tmp/T.CMD","version":2},
      "contentChanges":[{"range":{"start":{"line":1,"character":0},"end":{"line":1,"character":0}},
                         "text":"\u00e9"}]})"));
  p = s.published();
  ASSERT_EQ(p.size(), 1u);
  EXPECT_EQ(p[0]["version"], 2);
  // The line is now "\xC3\xA9" followed by BAD: fake_check reports byte 2, and utf16_column counts
  // the two-byte sequence as one unit, giving column 1.
  EXPECT_EQ(p[0]["diagnostics"][0]["range"]["start"]["character"], 1);
  // Full text.
  s.notify("textDocument/didChange", {{"textDocument", {{"uri", Session::kUri}, {"version", 3}}},
                                      {"contentChanges", {{{"text", "CLEAR\n"}}}}});
  p = s.published();
  ASSERT_EQ(p.size(), 1u);
  // A change without a range replaces the whole text. The empty list still has to be sent, or the
  // editor would go on showing the old finding; closing the document below clears it likewise.
  EXPECT_TRUE(p[0]["diagnostics"].empty());
  s.notify("textDocument/didClose", {{"textDocument", {{"uri", Session::kUri}}}});
  p = s.published();
  ASSERT_EQ(p.size(), 1u);
  EXPECT_TRUE(p[0]["diagnostics"].empty());
  EXPECT_TRUE(s.request("textDocument/hover", s.at(0, 0))["result"].is_null());  // closed
}

TEST(LanguageServer, ABatchOfChangesIsCheckedOnceAtItsNewestVersion) {
  Session s;
  s.start();
  s.open("A\n");
  (void)s.published();
  // The bodies are collected for handle_batch() because notify() would call idle() after each one
  // and publish each version separately.
  std::vector<std::string> batch;
  for (int v = 2; v <= 5; ++v) {
    batch.push_back(json{{"jsonrpc", "2.0"},
                         {"method", "textDocument/didChange"},
                         {"params",
                          {{"textDocument", {{"uri", Session::kUri}, {"version", v}}},
                           {"contentChanges", {{{"text", v == 5 ? "BAD\n" : "A\n"}}}}}}}
                        .dump());
  }
  // A change older than what the server holds is stale and dropped.
  batch.push_back(json{{"jsonrpc", "2.0"},
                       {"method", "textDocument/didChange"},
                       {"params",
                        {{"textDocument", {{"uri", Session::kUri}, {"version", 3}}},
                         {"contentChanges", {{{"text", "A\n"}}}}}}}
                      .dump());
  s.server_.handle_batch(batch);
  s.server_.idle();
  const std::vector<json> p = s.published();
  ASSERT_EQ(p.size(), 1u);
  EXPECT_EQ(p[0]["version"], 5);
  // Only version 5 contains BAD, so one finding proves that the newest text was checked and that
  // the late version 3, which has no BAD, did not overwrite it.
  EXPECT_EQ(p[0]["diagnostics"].size(), 1u);
}

TEST(LanguageServer, ACancelledRequestIsAnsweredAsCancelled) {
  Session s;
  s.start();
  s.open("GOTO X\n");
  s.server_.handle_batch(
      {R"({"jsonrpc":"2.0","id":"c1","method":"textDocument/hover",)"
       R"("params":{"textDocument":{"uri":"file:///tmp/T.CMD"},"position":{"line":0,"character":1}}})",
       R"({"jsonrpc":"2.0","method":"$/cancelRequest","params":{"id":"c1"}})",
       R"({"jsonrpc":"2.0","method":"$/cancelRequest","params":{"id":99}})"});
  ASSERT_FALSE(s.sent_.empty());
  // The cancellation stands after its request in the batch and still applies. Id 99 matches no
  // request and must produce no reply, or c1's answer would not be the last message.
  EXPECT_EQ(s.sent_.back()["id"], "c1");
  EXPECT_EQ(s.sent_.back()["error"]["code"], -32800);
}

TEST(LanguageServer, CompletionByPlaceInTheStatement) {
  Session s;
  s.start();
  s.open("LOOP:\r\nGOTO \r\nSET \r\nSET ALARM O\r\nCOLOR (R\r\nGO\r\nEXIT:\r\nLOOP:\r\nCOLOR \r\n");
  struct Case {
    uint32_t line, character;
    std::vector<std::string> want;
  };
  // The full spellings, by code.
  const std::vector<std::string> statements = {"COLOR", "DO", "ENDIF", "GOSUB",
                                               "GOTO",  "IF", "SET",   "UNTIL"};
  // What is already typed does not narrow the list: after "(R" both RED and BLUE are wanted, and
  // "GO" brings all the statements, in ascending order of code.
  for (const Case& c : {Case{1, 5, {"LOOP", "EXIT"}}, Case{2, 4, {"ALARM"}},
                        Case{3, 11, {"ON", "OFF"}}, Case{4, 8, {"RED", "BLUE"}},
                        Case{5, 2, statements}, Case{8, 6, {}} /* a bare colour is a number */}) {
    SCOPED_TRACE(testing::Message() << "line " << c.line);
    EXPECT_EQ(labels_of(s.request("textDocument/completion", s.at(c.line, c.character))["result"]),
              c.want);
  }
}

TEST(LanguageServer, HoverDefinitionReferencesAndSymbols) {
  Session s;
  s.start();
  //        0            1          2        3      4              5       6
  s.open(
      "  START:\r\nDO\r\nIF SUCCESS\r\nGOSUB Sub1\r\nENDI\r\nUNTIL SUCCESS\r\nGOTO "
      "start\r\nSUB1:\r\nSET ALARM ON\r\n");
  json hover = s.request("textDocument/hover", s.at(3, 2))["result"];
  EXPECT_NE(hover["contents"]["value"].get<std::string>().find("Calls a subroutine."),
            std::string::npos);
  EXPECT_EQ(hover["range"]["end"]["character"], 5);  // the whole word GOSUB
  hover = s.request("textDocument/hover", s.at(8, 6))["result"];
  EXPECT_NE(hover["contents"]["value"].get<std::string>().find("The alarm."), std::string::npos);
  EXPECT_TRUE(
      s.request("textDocument/hover", s.at(8, 11))["result"].is_null());  // a value: nothing

  const json def = s.request("textDocument/definition", s.at(3, 8))["result"];
  EXPECT_EQ(def["range"]["start"], json::parse(R"({"line":7,"character":0})"));
  EXPECT_EQ(s.request("textDocument/definition", s.at(6, 7))["result"]["range"]["start"],
            json::parse(R"({"line":0,"character":2})"));
  json refs =
      s.request("textDocument/references",
                merged(s.at(0, 3), {{"context", {{"includeDeclaration", true}}}}))["result"];
  ASSERT_EQ(refs.size(), 2u);
  EXPECT_EQ(refs[1]["range"]["start"]["line"], 6);
  refs = s.request("textDocument/references",
                   merged(s.at(0, 3), {{"context", {{"includeDeclaration", false}}}}))["result"];
  EXPECT_EQ(refs.size(), 1u);

  const json symbols = s.request("textDocument/documentSymbol",
                                 {{"textDocument", {{"uri", Session::kUri}}}})["result"];
  // An ASSERT, because the lines below index into the array. IF is not counted: SymbolBuilder
  // jumps from a block's opening line to its closing line and lists what lies between as children.
  ASSERT_EQ(symbols.size(), 3u);  // START, the DO block, SUB1
  EXPECT_EQ(symbols[0]["name"], "START");
  EXPECT_EQ(symbols[1]["name"], "DO");
  EXPECT_EQ(symbols[1]["range"]["end"]["line"], 5);
  EXPECT_EQ(symbols[1]["children"][0]["name"], "IF");
  EXPECT_EQ(symbols[1]["children"][0]["range"]["end"]["line"], 4);
  EXPECT_EQ(symbols[2]["name"], "SUB1");
}

}  // namespace
}  // namespace lsp
