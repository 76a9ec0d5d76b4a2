// Editing features against the real catalogue and checker: the answers that were
// wrong, completion and hover, rename, highlights, folding, workspace symbols,
// signature help, semantic tokens, code actions and formatting.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "lsp/checker_link.h"
#include "lsp/line_tokens.h"
#include "lsp/protocol.h"
#include "lsp/server.h"
#include "lsp/snippet.h"
#include "lsp/test_session.h"
#include "lsp/text.h"

namespace lsp {
namespace {

using nlohmann::json;

// Drives the language server through JSON requests and notifications, with the real checker and
// language facts behind it, and compares the answers with literal expectations. A Session
// completes the handshake when it is built; a test then opens a text, asks for a feature through
// result, and reads diagnostics through published. Features that answer with edits are judged by
// applying those edits and comparing the whole text. Lines and characters in requests count from
// 0, while messages meant for people count lines from 1.
constexpr const char* kUri = "file:///tmp/T.CMD";

// A client that is past initialize and initialized, so a test can open documents at once. The
// helpers doc and at name kUri only; a document opened under another uri needs its own parameters.
class Session : public TestSession {
 public:
  explicit Session(bool snippets = false) : TestSession(check_with_taviq, language_facts()) {
    json caps = json::object();
    // The capability is sent only on request, so the default session stands for a client that
    // takes plain insert text.
    if (snippets)
      caps = {{"textDocument", {{"completion", {{"completionItem", {{"snippetSupport", true}}}}}}}};
    request("initialize", {{"capabilities", caps}});
    notify("initialized", json::object());
  }
  // Keeps only the result member. Tests that expect a refusal call request instead, because they
  // need the error member of the answer.
  json result(const std::string& method, json params) { return request(method, params)["result"]; }
  // Opening the same uri again replaces the text, which lets one session go through several texts.
  // The version sent is 1 each time.
  void open(const std::string& text, const char* uri = kUri) {
    notify("textDocument/didOpen",
           {{"textDocument",
             {{"uri", uri}, {"languageId", "taviq"}, {"version", 1}, {"text", text}}}});
  }
  static json doc() { return {{"textDocument", {{"uri", kUri}}}}; }
  static json at(uint32_t line, uint32_t character) {
    return {{"textDocument", {{"uri", kUri}}},
            {"position", {{"line", line}, {"character", character}}}};
  }
};

// Adds the members of b to a, b winning where both have a key. Since a is a copy, the parameters
// passed in stay as they were.
json with(json a, const json& b) {
  a.update(b);
  return a;
}

std::string text_of(const json& hover) { return hover["contents"]["value"].get<std::string>(); }

// The edits of a workspace edit or an edit list applied to the text.
std::string applied(std::string text, json edits) {
  // A workspace edit is an object with its edits listed under the uri; a formatting answer is
  // already the list.
  if (edits.is_object()) edits = edits["changes"][kUri];
  // From the last to the first, so that earlier positions stay good.
  std::sort(edits.begin(), edits.end(), [](const json& a, const json& b) {
    // Pairs compare by line and then by character, so an edit at 4:0 is applied before one at 2:6.
    const auto key = [](const json& e) {
      return std::make_pair(e["range"]["start"]["line"].get<int>(),
                            e["range"]["start"]["character"].get<int>());
    };
    return key(a) > key(b);
  });
  for (const json& e : edits) {
    // The server's own apply_edit does the work, so ranges are read here just as did_change reads
    // them.
    apply_edit(&text, position(e["range"]["start"]), position(e["range"]["end"]),
               e["newText"].get<std::string>());
  }
  return text;
}

// Each answer the issue found wrong, as it is now.
TEST(WrongAnswers, Mended) {
  {
    SCOPED_TRACE("references without a context keep the declaration");
    Session s;
    s.open("LOOP:\r\nGOTO LOOP\r\n");
    const json refs = s.result("textDocument/references", s.at(1, 6));
    ASSERT_EQ(refs.size(), 2u);
    EXPECT_EQ(refs[0]["range"]["start"]["line"], 0);
  }
  {
    SCOPED_TRACE("closing a document never opened publishes nothing");
    Session s;
    (void)s.published();
    // DocumentStore::close returns false for this uri, so did_close must not send its clearing
    // notification.
    s.notify("textDocument/didClose", {{"textDocument", {{"uri", "file:///never.CMD"}}}});
    EXPECT_TRUE(s.published().empty());
  }
  {
    SCOPED_TRACE("exit before initialize ends the server, with 1");
    // A Session would send initialize in its constructor, so this case talks to a bare Server
    // whose output is thrown away. An exit that no shutdown came before ends with code 1 under the
    // protocol.
    Server server(check_with_taviq, language_facts(), [](std::string) {});
    server.handle(R"({"jsonrpc":"2.0","method":"exit"})");
    EXPECT_TRUE(server.exited());
    EXPECT_EQ(server.exit_code(), 1);
  }
  {
    SCOPED_TRACE("a label's completion detail counts lines from 1");
    Session s;
    s.open("LOOP:\r\nGOTO \r\n");
    const json items = s.result("textDocument/completion", s.at(1, 5));
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(items[0]["detail"], "label, line 1");
  }
  {
    SCOPED_TRACE("an IF that ELSE replaces keeps the ELSE symbol");
    Session s;
    s.open("IF SUCCESS\r\nCLEAR\r\nELSE\r\nCLEAR\r\nENDIF\r\n");
    const json symbols = s.result("textDocument/documentSymbol", s.doc());
    ASSERT_EQ(symbols.size(), 2u);
    EXPECT_EQ(symbols[0]["name"], "IF");
    EXPECT_EQ(symbols[0]["range"]["end"]["line"], 1);
    EXPECT_EQ(symbols[1]["name"], "ELSE");
    EXPECT_EQ(symbols[1]["range"]["start"]["line"], 2);
    EXPECT_EQ(symbols[1]["range"]["end"]["line"], 4);
  }
  {
    SCOPED_TRACE("a cursor at a label's last character and just past it");
    Session s;
    s.open("LOOP:\r\nGOTO LOOP\r\n");
    // In "GOTO LOOP" the label fills columns 5 to 8. Column 9 is where the cursor stands right
    // after typing it, and it must still find the label.
    for (uint32_t c : {8u, 9u}) {
      EXPECT_EQ(s.result("textDocument/definition", s.at(1, c))["range"]["start"]["line"], 0) << c;
    }
    EXPECT_TRUE(s.result("textDocument/definition", s.at(1, 4)).is_null());  // the blank before
  }
  {
    SCOPED_TRACE("a finding on no word has a range of one character");
    Session s;
    s.open("CLEAR\r\nATSAY 1, 2, (YELLOW), \"A\" )\r\nMESSAGE \"x\" +\r\n");
    const std::vector<json> p = s.published();
    ASSERT_EQ(p.size(), 1u);
    ASSERT_FALSE(p[0]["diagnostics"].empty());
    // The strict comparison on one line rules out empty ranges, which leave an editor little or
    // nothing to underline.
    for (const json& d : p[0]["diagnostics"]) {
      SCOPED_TRACE(d.dump());
      EXPECT_EQ(d["range"]["start"]["line"], d["range"]["end"]["line"]);
      EXPECT_LT(d["range"]["start"]["character"], d["range"]["end"]["character"]);
    }
  }
  {
    SCOPED_TRACE("a change with the version held is taken");
    Session s;
    s.open("CLEAR\r\n");
    (void)s.published();
    // The document was opened as version 1 and the change says 1 again; only a lower version is
    // stale. The change has no range, so it replaces the whole text, and the single finding shows
    // that the new text was checked.
    s.notify("textDocument/didChange", {{"textDocument", {{"uri", kUri}, {"version", 1}}},
                                        {"contentChanges", {{{"text", "FOO BAR\r\n"}}}}});
    const std::vector<json> p = s.published();
    ASSERT_EQ(p.size(), 1u);
    EXPECT_EQ(p[0]["diagnostics"].size(), 1u);
  }
}

TEST(Diagnostics, EachCodeLinksToItsExplanation) {
  Session s;
  s.open("FOO BAR\r\nGOTO NOWHERE\r\n");
  const std::vector<json> p = s.published();
  ASSERT_EQ(p.size(), 1u);
  ASSERT_EQ(p[0]["diagnostics"].size(), 2u);
  for (const json& d : p[0]["diagnostics"]) {
    std::string code = d["code"];
    // The anchors are written in lower case. The cast to unsigned char is needed because tolower
    // is undefined for negative values other than EOF.
    for (char& c : code) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    const std::string href = d["codeDescription"]["href"];
    // Searching backwards from position 0 can match only at the start, so this is a prefix test.
    EXPECT_EQ(href.rfind("file:///", 0), 0u) << href;
    // The hyphen after the code makes the match cover the whole code, not the first part of a
    // longer one.
    EXPECT_NE(href.find("/taviq-check.md#" + code + "-"), std::string::npos) << href;
  }
}

TEST(Completion, FullSpellingsAndOperandSnippets) {
  Session plain;
  plain.open("MES\r\nSET AL\r\n");
  // Gives a null value when no item has the label; the is_object assertions after each call catch
  // that.
  const auto find = [](const json& items, const std::string& label) {
    for (const json& i : items) {
      if (i["label"] == label) return i;
    }
    return json();
  };
  json item = find(plain.result("textDocument/completion", plain.at(0, 3)), "MESSAGE");
  ASSERT_TRUE(item.is_object());
  EXPECT_EQ(item["insertText"], "MESSAGE");
  EXPECT_FALSE(item.contains("insertTextFormat"));  // the client takes no snippets
  // MESSAGE is looked up by its full spelling, but the detail starts with the short keyword and
  // then the operands.
  EXPECT_EQ(item["detail"].get<std::string>().rfind("MESS ", 0), 0u);
  // The server does not filter by the typed prefix when the first word is completed, so this loop
  // checks the label of each statement it offers.
  for (const json& i : plain.result("textDocument/completion", plain.at(0, 3))) {
    const std::string label = i["label"];
    EXPECT_EQ(label.find_first_of("abcdefghijklmnopqrstuvwxyz"), std::string::npos) << label;
  }
  // At column 6 the word AL is still being typed. SET is the only complete word, which is the case
  // where options are offered rather than their values.
  item = find(plain.result("textDocument/completion", plain.at(1, 6)), "ALARM");
  ASSERT_TRUE(item.is_object());
  Session snippets(true);
  snippets.open("AD\r\n");
  item = find(snippets.result("textDocument/completion", snippets.at(0, 2)), "ADD");
  ASSERT_TRUE(item.is_object());
  // The value 2 marks the insert text as a snippet; without it a client would insert the
  // placeholders literally.
  EXPECT_EQ(item["insertTextFormat"], 2);
  // The keyword and the full spelling of ADD are the same, so the insert text and the detail start
  // alike. Each operand becomes a numbered tab stop.
  EXPECT_EQ(item["insertText"], "ADD ${1:number}, ${2:number}, ${3:Nn}");
  EXPECT_EQ(item["detail"], "ADD number, number, Nn");
}

TEST(Completion, SnippetsOfOperandForms) {
  struct Case {
    const char* name;
    const char* spelling;
    const char* operands;
    const char* want;
  };
  // Operands in square brackets are optional and get no placeholder, and the stops are numbered
  // over those that remain: "Sn [(number)] [*] text" gives stops 1 and 2. A slash list outside
  // brackets becomes a choice. A dollar sign or closing brace in a name is escaped, since it would
  // otherwise be read as snippet syntax.
  for (const Case& c : {
           Case{"none", "CLEAR", "", "CLEAR"},
           Case{"commas", "ADD", "number, number, Nn", "ADD ${1:number}, ${2:number}, ${3:Nn}"},
           Case{"optional left out", "ALARM", "[number]", "ALARM"},
           Case{"optional inside", "CONCAT", "Sn [(number)] [*] text", "CONCAT ${1:Sn} ${2:text}"},
           Case{"a choice", "DATE", "Sn [0/1]", "DATE ${1:Sn}"},
           Case{"listed values", "X", "ON/OFF", "X ${1|ON,OFF|}"},
           Case{"blanks kept", "ATGET", "row, column, colour, number Sn",
                "ATGET ${1:row}, ${2:column}, ${3:colour}, ${4:number} ${5:Sn}"},
           Case{"snippet syntax escaped", "X", "a$b}", "X ${1:a\\$b\\}}"},
       }) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(operand_snippet(c.spelling, c.operands), c.want);
  }
}

TEST(Hover, LabelsVariablesStatementsAndOptions) {
  Session s;
  //      0        1          2             3               4           5
  s.open(
      "LOOP:\r\nN1 = 5\r\nADD N1, 2, N1\r\nGOTO LOOP\r\nGOSUB LOOP\r\nSET ALARM ON\r\n"
      "MESSAGE S2\r\nGOTO NOWHERE\r\n");
  struct Case {
    const char* name;
    uint32_t line, character;
    std::vector<std::string> holds;
  };
  for (const Case& c : {
           Case{"a label's definition",
                0,
                1,
                {"**LOOP** label", "Defined on line 1", "used 2 times"}},
           Case{"a jump's target", 3, 6, {"Defined on line 1"}},
           Case{"an undefined label", 7, 6, {"Not defined", "used once"}},
           Case{"a numeric variable",
                2,
                4,
                {"**N1** numeric variable (N0-N99)", "Set on lines 2 and 3", "named 3 times"}},
           Case{"a string variable never set",
                6,
                9,
                {"**S2** string variable (S0-S29)", "Never set", "named once"}},
           Case{"a statement", 2, 1, {"**ADD**", "`ADD number, number, Nn`", "Adds"}},
           Case{"a full spelling", 4, 2, {"**GOSUB** (`GOSU`)", "`GOSUB label`"}},
           Case{"an option", 5, 5, {"**ALARM** (`ALAR`)"}},
       }) {
    SCOPED_TRACE(c.name);
    const json hover = s.result("textDocument/hover", s.at(c.line, c.character));
    ASSERT_TRUE(hover.is_object());
    for (const std::string& h : c.holds)
      EXPECT_NE(text_of(hover).find(h), std::string::npos) << text_of(hover);
  }
  // Column 11 lies in ON, the value of the option, for which there is nothing to show.
  EXPECT_TRUE(s.result("textDocument/hover", s.at(5, 11)).is_null());  // a value
}

TEST(Rename, LabelsAndTheirRefusals) {
  Session s;
  const std::string text = "START:\r\nGOSUB Sub1\r\nGOTO START\r\nSUB1:\r\nRETURN\r\nOTHER:\r\n";
  s.open(text);
  const json prepared = s.result("textDocument/prepareRename", s.at(1, 7));
  // The placeholder is the name as written at the cursor, Sub1, although the definition spells it
  // SUB1.
  EXPECT_EQ(prepared["placeholder"], "Sub1");
  EXPECT_EQ(prepared["range"]["start"]["character"], 6);
  EXPECT_TRUE(s.result("textDocument/prepareRename", s.at(4, 2)).is_null());  // RETURN
  // The rename starts at the definition and must also reach the jump, whose spelling differs in
  // case. The new name goes in exactly as typed, and START and OTHER stay as they are.
  const json edit = s.result("textDocument/rename", with(s.at(3, 1), {{"newName", "Login"}}));
  EXPECT_EQ(applied(text, edit),
            "START:\r\nGOSUB Login\r\nGOTO START\r\nLogin:\r\nRETURN\r\nOTHER:\r\n");
  struct Refusal {
    const char* name;
    const char* new_name;
    const char* reason;
  };
  for (const Refusal& r : {
           Refusal{"empty", "", "needs a name"},
           Refusal{"a blank", "A B", "is not a label"},
           Refusal{"a colon", "A:", "is not a label"},
           Refusal{"another label", "other", "is the label OTHER already, defined on line 6"},
           Refusal{"the same once cut to 8", "OTHER", "is the label OTHER"},
           Refusal{"read as a variable by the jump", "N5",
                   "would not be read as a label target on line 2"},
       }) {
    SCOPED_TRACE(r.name);
    const json answer =
        s.request("textDocument/rename", with(s.at(3, 1), {{"newName", r.new_name}}));
    ASSERT_TRUE(answer.contains("error")) << answer.dump();
    // This is the protocol's code for a well-formed request that could not be carried out, so the
    // client can show the reason to the user.
    EXPECT_EQ(answer["error"]["code"], -32803);
    EXPECT_NE(answer["error"]["message"].get<std::string>().find(r.reason), std::string::npos)
        << answer["error"]["message"];
  }
  // Cut to its 8 significant characters, a longer name collides too.
  s.open("LONGNAME1:\r\nGOTO LONGNAME1\r\nB:\r\n");
  // LONGNAME1 and longname2 both come down to LONGNAME, so renaming B would leave two definitions
  // of one label.
  const json answer =
      s.request("textDocument/rename", with(s.at(2, 0), {{"newName", "longname2"}}));
  EXPECT_NE(answer["error"]["message"].get<std::string>().find("LONGNAME"), std::string::npos);
  EXPECT_EQ(s.request("textDocument/rename", with(s.at(1, 1), {{"newName", "X"}}))["error"]["code"],
            -32803);  // GOTO is no label
}

TEST(Highlights, LabelsAndVariablesReadAndWritten) {
  Session s;
  s.open("LOOP:\r\nN1 = 5\r\nINC N1\r\nIF N1 GT 3\r\nGOTO LOOP\r\nENDIF\r\n");
  json h = s.result("textDocument/documentHighlight", s.at(4, 6));
  ASSERT_EQ(h.size(), 2u);
  EXPECT_EQ(h[0]["kind"], 3);  // the definition
  EXPECT_EQ(h[1]["kind"], 2);
  h = s.result("textDocument/documentHighlight", s.at(3, 3));
  // INC both reads and changes its variable, and such a place counts as written.
  ASSERT_EQ(h.size(), 3u);
  EXPECT_EQ(h[0]["kind"], 3);  // N1 = 5
  EXPECT_EQ(h[1]["kind"], 3);  // INC N1
  EXPECT_EQ(h[2]["kind"], 2);  // IF N1 GT 3
  // The cursor is on ENDIF, neither a label nor a variable. The document is open, so the answer is
  // an empty array and not null.
  EXPECT_TRUE(s.result("textDocument/documentHighlight", s.at(5, 1)).empty());
}

TEST(Folding, EveryDomainAndCommentRuns) {
  Session s;
  s.open(
      "; one\r\n; two\r\nDO\r\n  IF SUCCESS\r\n    CLEAR\r\n  ELSE\r\n    CLEAR\r\n  ENDIF\r\n"
      "UNTIL SUCCESS\r\nWHILE SUCCESS\r\n  CLEAR\r\nENDWHILE\r\nFOR N1 = 1, 3\r\n  CLEAR\r\n"
      "ENDFOR\r\nSWITCH N1\r\n  CASE 1\r\n    CLEAR\r\n  ENDCASE\r\nENDSWITCH\r\nIF SUCCESS\r\n  "
      "CLEAR\r\n");
  std::vector<std::string> got;
  for (const json& f : s.result("textDocument/foldingRange", s.doc())) {
    got.push_back(std::to_string(f["startLine"].get<int>()) + "-" +
                  std::to_string(f["endLine"].get<int>()) + " " + f["kind"].get<std::string>());
  }
  // The entries are sorted as strings, so "12-13" comes before "2-7". The expected list follows
  // that order, not the order of lines.
  std::sort(got.begin(), got.end());
  EXPECT_EQ(got, (std::vector<std::string>{"0-1 comment", "12-13 region", "15-18 region",
                                           "16-17 region", "2-7 region", "20-22 region",
                                           "3-4 region", "5-6 region", "9-10 region"}));
}

// The outline as "NAME@line" with children in brackets.
std::string outline(const json& symbols) {
  std::string out;
  for (const json& sym : symbols) {
    if (!out.empty()) out += " ";
    // The line is taken from selectionRange, the part that names the symbol, and not from the full
    // extent of the block.
    out += sym["name"].get<std::string>() + "@" +
           std::to_string(sym["selectionRange"]["start"]["line"].get<int>());
    // Brackets appear whenever the children member exists, so a symbol with an empty list would
    // print as "WHILE@0 []" and fail. A leaf must have no such member.
    if (sym.contains("children")) out += " [" + outline(sym["children"]) + "]";
  }
  return out;
}

TEST(DocumentSymbols, BlocksByTheirFullSpelling) {
  struct Case {
    const char* name;
    const char* text;
    const char* want;
  };
  // Short and lower-case spellings must all give the full upper-case name. A label inside a block
  // is a child of that block, beside the nested blocks, and a block left open is still listed.
  for (const Case& c : {
           Case{"a loop", "WHILE SUCCESS\r\n    CLEAR\r\nENDWHILE\r\n", "WHILE@0"},
           Case{"written short", "WHIL SUCCESS\r\nENDW\r\n", "WHILE@0"},
           Case{"written in lower case", "while success\r\nendwhile\r\n", "WHILE@0"},
           Case{"a switch and its case", "SWITCH N1\r\nCASE 1\r\nENDCASE\r\nENDSWITCH\r\n",
                "SWITCH@0 [CASE@1]"},
           Case{"nested, a label inside", "DO\r\nTOP:\r\nIF SUCCESS\r\nENDIF\r\nUNTIL SUCCESS\r\n",
                "DO@0 [TOP@1 IF@2]"},
           Case{"left open", "WHILE SUCCESS\r\nCLEAR\r\n", "WHILE@0"},
       }) {
    SCOPED_TRACE(c.name);
    Session s;
    s.open(c.text);
    EXPECT_EQ(outline(s.result("textDocument/documentSymbol", s.doc())), c.want);
  }
}

TEST(WorkspaceSymbols, LabelsOfEveryOpenDocument) {
  Session s;
  s.open("START:\r\nLOGIN:\r\n", "file:///a/A.CMD");
  s.open("LOGOUT:\r\n", "file:///a/B.CMD");
  std::vector<std::string> got;
  // The query matches regardless of case and leaves START out. Results come grouped by document,
  // with A.CMD before B.CMD.
  for (const json& sym : s.result("workspace/symbol", {{"query", "log"}})) {
    got.push_back(sym["name"].get<std::string>() + "@" + sym["location"]["uri"].get<std::string>());
  }
  EXPECT_EQ(got, (std::vector<std::string>{"LOGIN@file:///a/A.CMD", "LOGOUT@file:///a/B.CMD"}));
  // An empty query filters nothing and gives all three labels.
  EXPECT_EQ(s.result("workspace/symbol", {{"query", ""}}).size(), 3u);
}

TEST(SignatureHelp, TheOperandUnderTheCursor) {
  Session s;
  s.open("ADD 1, \"a,b\", \r\nSET ALARM \r\nCLEAR\r\nADD\r\n");
  json help = s.result("textDocument/signatureHelp", s.at(0, 4));
  EXPECT_EQ(help["signatures"][0]["label"], "ADD number, number, Nn");
  // Parameter labels are start and end offsets into the signature label, the end not included. In
  // "ADD number, number, Nn" the last operand fills columns 20 and 21, hence 20 and 22.
  EXPECT_EQ(help["signatures"][0]["parameters"][2]["label"], json::parse("[20, 22]"));
  EXPECT_EQ(help["activeParameter"], 0);
  // Column 14 is the end of the line, past two separating commas, so the active operand is number
  // 2. The comma inside "a,b" must not count, or the index would be 3.
  EXPECT_EQ(s.result("textDocument/signatureHelp", s.at(0, 14))["activeParameter"], 2);
  help = s.result("textDocument/signatureHelp", s.at(1, 10));
  EXPECT_EQ(help["signatures"][0]["label"].get<std::string>().rfind("SET ALARM ", 0), 0u);
  EXPECT_TRUE(s.result("textDocument/signatureHelp", s.at(2, 5)).is_null());  // no operands
  // At column 3 the cursor still touches ADD with no blank after it, so no operand has been
  // started.
  EXPECT_TRUE(s.result("textDocument/signatureHelp", s.at(3, 3)).is_null());  // in the keyword
}

// Decoded tokens as "line:start:length type modifiers".
std::vector<std::string> decoded(const json& data) {
  std::vector<std::string> out;
  uint32_t line = 0, start = 0;
  // Each token is five numbers: line step, start step, length, type and modifiers. An incomplete
  // group at the end is left out.
  for (size_t i = 0; i + 4 < data.size() + 0 && i + 5 <= data.size(); i += 5) {
    const uint32_t dl = data[i], ds = data[i + 1];
    line += dl;
    // The start is relative to the previous token only on the same line. After a token at 2:0,
    // steps of 0 and 3 give 2:3, while a step to a new line makes the second number the column
    // itself.
    start = dl == 0 ? start + ds : ds;
    out.push_back(std::to_string(line) + ":" + std::to_string(start) + ":" +
                  std::to_string(data[i + 2].get<uint32_t>()) + " " +
                  std::to_string(data[i + 3].get<uint32_t>()) + " " +
                  std::to_string(data[i + 4].get<uint32_t>()));
  }
  return out;
}

TEST(SemanticTokens, EveryKindFullAndByRange) {
  Session s;
  s.open(
      "; c\r\nLOOP:\r\nN1 = 0x1F + 2\r\nSET ALARM ON ; on\r\nMESSAGE \"a`\"b\" & S2\r\n"
      "IF N1 GE 3 AND V7 EQ 1\r\nGOTO LOOP\r\nFOO BAR \"s\"\r\n");
  const std::vector<std::string> full =
      decoded(s.result("textDocument/semanticTokens/full", s.doc())["data"]);
  // Types: 0 keyword 1 property 2 label 3 variable 4 string 5 number 6 operator 7 comment
  // 8 enumMember;
  // modifiers: 1 declaration 2 modification 4 numeric 8 string 16 dynamic.
  EXPECT_EQ(full, (std::vector<std::string>{
                      "0:0:3 7 0",   "1:0:4 2 1",                                             //
                      "2:0:2 3 6",   "2:3:1 6 0",  "2:5:4 5 0",  "2:10:1 6 0", "2:12:1 5 0",  //
                      "3:0:3 0 0",   "3:4:5 1 0",  "3:10:2 8 0", "3:13:4 7 0",                //
                      "4:0:7 0 0",   "4:8:6 4 0",  "4:15:1 6 0", "4:17:2 3 8",                //
                      "5:0:2 0 0",   "5:3:2 3 4",  "5:6:2 6 0",  "5:9:1 5 0",  "5:11:3 6 0",
                      "5:15:2 3 16", "5:18:2 6 0", "5:21:1 5 0",  //
                      "6:0:4 0 0",   "6:5:4 2 0",                 //
                      "7:8:3 4 0"}));
  const json range = s.result("textDocument/semanticTokens/range",
                              with(s.doc(), {{"range",
                                              {{"start", {{"line", 6}, {"character", 0}}},
                                               {"end", {{"line", 6}, {"character", 9}}}}}}));
  EXPECT_EQ(decoded(range["data"]), (std::vector<std::string>{"6:0:4 0 0", "6:5:4 2 0"}));
}

// Status words, colour names and ON/OFF in operands are operand keywords (type 8);
// a variable, an operator word, a label, a string or a line that does not parse is not.
TEST(SemanticTokens, OperandKeywords) {
  struct Case {
    const char* name;
    const char* text;
    const char* want;  // the type-8 pieces as "line:column:length", blank-separated
  };
  // The same word can differ by its place: SUCCESS after IF is a status word, but as a label or a
  // jump's target it is not. ON inside quotes stays part of the string.
  for (const Case& c : {
           Case{"an option's value", "SET ALARM OFF\r\n", "0:10:3"},
           Case{"in lower case", "set alarm on\r\n", "0:10:2"},
           Case{"a status word in full", "IF SUCCESS\r\nENDIF\r\n", "0:3:7"},
           Case{"a status word written short", "WHILE FAIL\r\nENDWHILE\r\n", "0:6:4"},
           Case{"NOT is an operator, FOUND a status word", "IF NOT FOUND\r\nENDIF\r\n", "0:7:5"},
           Case{"colours in brackets", "COLOR (BLACK,LTMAGENTA)\r\n", "0:7:5 0:13:9"},
           Case{"a three-letter colour", "COLOR (RED)\r\n", "0:7:3"},
           Case{"a comparison has none", "IF N1 EQ 2 AND S1 NE \"ON\"\r\nENDIF\r\n", ""},
           Case{"a label named like a status word", "SUCCESS:\r\nGOTO SUCCESS\r\n", ""},
           Case{"a line that does not parse", "FOO BLACK ON\r\n", ""},
       }) {
    SCOPED_TRACE(c.name);
    Session s;
    s.open(c.text);
    std::string got;
    for (const std::string& t :
         decoded(s.result("textDocument/semanticTokens/full", s.doc())["data"])) {
      // Selects tokens of type 8 without modifiers. The suffix is four characters long, so "0:10:3
      // 8 0" is cut to "0:10:3" below.
      if (!t.ends_with(" 8 0")) continue;
      got += (got.empty() ? "" : " ") + t.substr(0, t.size() - 4);
    }
    EXPECT_EQ(got, c.want);
  }
}

// The writer's rule: the table's names (and the colour names) at the word's start,
// case folded; short names and names the table ends with a blank only whole.
TEST(SemanticTokens, WhichWordsAreOperandKeywords) {
  struct Case {
    const char* word;
    bool want;
  };
  // ON and EOF must be the whole word, so ONCE and EOFS fail. RED matches at the start and so
  // accepts REDDISH. Blac is enough for BLACK, but BLA is too short.
  for (const Case& c : {
           Case{"ON", true},        Case{"on", true},        Case{"OFF", true},
           Case{"ONCE", false},     Case{"OF", false},       Case{"BLACK", true},
           Case{"Blac", true},      Case{"BLA", false},      Case{"RED", true},
           Case{"REDDISH", true},   Case{"LTMAGENTA", true}, Case{"SUCCESS", true},
           Case{"FAILURE", true},   Case{"EOF", true},       Case{"EOFS", false},
           Case{"CONNECTED", true}, Case{"LOOP", false},     Case{"", false},
           Case{"X", false},
       }) {
    SCOPED_TRACE(c.word);
    EXPECT_EQ(is_operand_keyword(c.word), c.want);
  }
}

TEST(CodeActions, SureFixesDisablingAndFormatting) {
  struct Case {
    const char* name;
    const char* text;
    const char* code;
    uint32_t line;
    const char* title;
    const char* want;
  };
  // The closer cases follow the search in missing_closer. In the IF case the lines of the closed
  // DO block are passed over and QUIT, at the opener's depth, stops the search, so ENDIF goes
  // before it. In the WHILE case nothing stops it, so the closer lands after CLEAR and before the
  // blank line, with the opener's two blanks. In "DO, CLEAR" without a final line end, a CR LF is
  // written before UNTIL.
  for (
      const Case& c : {
          Case{"a misspelt statement", "MESAGE \"hi\"\r\n", "TQ101", 0, "Did you mean MESSAGE?",
               "MESSAGE \"hi\"\r\n"},
          Case{"a misspelt indented statement", "DO\r\n    HANUP\r\nUNTIL SUCCESS\r\n", "TQ101", 1,
               "Did you mean HANGUP?", "DO\r\n    HANGUP\r\nUNTIL SUCCESS\r\n"},
          Case{"a misspelt SET option", "SET ALRM ON\r\n", "TQ101", 0, "Did you mean ALARM?",
               "SET ALARM ON\r\n"},
          Case{"a misspelt SET option in lower case, indented",
               "IF SUCCESS\r\n  set  alrm on\r\nENDIF\r\n", "TQ101", 1, "Did you mean alarm?",
               "IF SUCCESS\r\n  set  alarm on\r\nENDIF\r\n"},
          Case{"a misspelt statement in lower case", "mesage \"hi\"\r\n", "TQ101", 0,
               "Did you mean message?", "message \"hi\"\r\n"},
          Case{
              "a closer before the next statement at the opener's depth",
              "IF SUCCESS\r\n    CLEAR\r\n    DO\r\n        CLEAR\r\n    UNTIL SUCCESS\r\nQUIT\r\n",
              "TQ304", 0, "Insert ENDIF",
              "IF SUCCESS\r\n    CLEAR\r\n    DO\r\n        CLEAR\r\n    UNTIL SUCCESS\r\nENDIF\r\n"
              "QUIT\r\n"},
          Case{"a closer at the end, after the last text", "  WHILE SUCCESS\r\n    CLEAR\r\n\r\n",
               "TQ304", 0, "Insert ENDWHILE", "  WHILE SUCCESS\r\n    CLEAR\r\n  ENDWHILE\r\n\r\n"},
          Case{"a closer after a last line with no line end", "DO\r\n  CLEAR", "TQ304", 0,
               "Insert UNTIL", "DO\r\n  CLEAR\r\nUNTIL"},
          Case{"LF line ends", "CLEAR\nQUIT\n", "TQ501", 0, "Convert the line ends to CR LF",
               "CLEAR\r\nQUIT\r\n"},
          Case{"disable on the line", "CLEAR\r\nGOTO NOWHERE\r\n", "TQ201", 1,
               "Disable TQ201 for this line",
               "CLEAR\r\n* taviq-check: disable=TQ201\r\nGOTO NOWHERE\r\n"},
          Case{"disable added to the list", "* taviq-check: disable=TQ205 why\r\nGOTO NOWHERE\r\n",
               "TQ201", 1, "Disable TQ201 for this line",
               "* taviq-check: disable=TQ205,TQ201 why\r\nGOTO NOWHERE\r\n"},
      }) {
    SCOPED_TRACE(c.name);
    Session s;
    s.open(c.text);
    // The diagnostic is built by hand. The handler reads its code and the line of its start, so a
    // range of one character is enough.
    const json diagnostic = {{"code", c.code},
                             {"range",
                              {{"start", {{"line", c.line}, {"character", 0}}},
                               {"end", {{"line", c.line}, {"character", 1}}}}}};
    // Asking for quickfix only keeps the formatting action out of the answer.
    const json actions = s.result(
        "textDocument/codeAction",
        with(s.doc(), {{"range", diagnostic["range"]},
                       {"context", {{"diagnostics", {diagnostic}}, {"only", {"quickfix"}}}}}));
    // Stays null when no action has the title, and the assertion then prints the actions that were
    // offered.
    json chosen;
    for (const json& a : actions) {
      if (a["title"] == c.title) chosen = a;
    }
    ASSERT_TRUE(chosen.is_object()) << actions.dump();
    EXPECT_EQ(chosen["kind"], "quickfix");
    EXPECT_EQ(applied(c.text, chosen["edit"]), c.want);
  }
  // No sure suggestion, no fix; a word already disabled is not offered again.
  Session s;
  s.open("XYZZYQ\r\n* taviq-check: disable=TQ201\r\ngoto NOWHERE\r\n");
  const json d0 = {
      {"code", "TQ101"},
      {"range",
       {{"start", {{"line", 0}, {"character", 0}}}, {"end", {{"line", 0}, {"character", 1}}}}}};
  const json d2 = {
      {"code", "TQ201"},
      {"range",
       {{"start", {{"line", 2}, {"character", 0}}}, {"end", {{"line", 2}, {"character", 1}}}}}};
  // Without an "only" list both kinds of action are wanted, and the quick fixes come before
  // formatting.
  const json actions =
      s.result("textDocument/codeAction",
               with(s.doc(), {{"range", d0["range"]}, {"context", {{"diagnostics", {d0, d2}}}}}));
  std::vector<std::string> titles;
  for (const json& a : actions) titles.push_back(a["title"]);
  EXPECT_EQ(titles, (std::vector<std::string>{"Disable TQ101 for this line", "Format document"}));
}

// The quick fix of a checker's own TQ101 finding names the spelling its message names.
TEST(CodeActions, MisspeltWordFixSaysWhatTheMessageSays) {
  struct Case {
    const char* text;
    const char* spelling;  // "" for no fix
  };
  // The spelling offered follows the case of what was typed, so "alrm" leads to "alarm". The last
  // two texts also give TQ101, but their keywords are known, so neither the message nor the
  // actions may suggest a word.
  for (const Case& c : {
           Case{"MESAGE \"hi\"\r\n", "MESSAGE"}, Case{"SET ALRM ON\r\n", "ALARM"},
           Case{"set alrm on\r\n", "alarm"},
           Case{"MESSAGE \"hi\" world\r\n", ""},  // a known keyword: the fault is elsewhere
           Case{"SET ALARM MAYBE\r\n", ""},       // a known option
       }) {
    SCOPED_TRACE(c.text);
    Session s;
    s.open(c.text);
    json diagnostic;
    // The diagnostic comes from the checker itself, unlike in the test above, so its message can
    // be compared with the action's title.
    for (const json& p : s.published()) {
      for (const json& d : p["diagnostics"]) {
        if (d["code"] == "TQ101") diagnostic = d;
      }
    }
    ASSERT_TRUE(diagnostic.is_object());
    const json actions = s.result(
        "textDocument/codeAction",
        with(s.doc(), {{"range", diagnostic["range"]},
                       {"context", {{"diagnostics", {diagnostic}}, {"only", {"quickfix"}}}}}));
    std::string fixes;
    for (const json& a : actions) {
      const std::string title = a["title"];
      // Titles are joined into one string, so a second suggestion would make the comparison below
      // fail as surely as a missing one.
      if (title.starts_with("Did you mean ")) fixes += title;
    }
    const std::string message = diagnostic["message"];
    if (*c.spelling == '\0') {
      EXPECT_EQ(fixes, "");
      EXPECT_EQ(message.find("did you mean"), std::string::npos) << message;
      continue;
    }
    EXPECT_EQ(fixes, "Did you mean " + std::string(c.spelling) + "?");
    EXPECT_NE(message.find("did you mean " + std::string(c.spelling) + "?"), std::string::npos)
        << message;
  }
}

TEST(Formatting, WholeDocumentAndRange) {
  Session s;
  const std::string text = "if success\r\nmess \"a\"\r\ndo\r\nclear\r\nuntil success\r\nendif\r\n";
  s.open(text);
  // The request says a tab size of 8, yet the expected text is indented by 4: the client's options
  // do not set the indent.
  json edits = s.result("textDocument/formatting",
                        with(s.doc(), {{"options", {{"tabSize", 8}, {"insertSpaces", true}}}}));
  const std::string formatted = applied(text, edits);
  // Keywords are spelt out in full and in upper case, mess becoming MESSAGE, while the operand
  // success keeps its case.
  EXPECT_EQ(formatted,
            "IF success\r\n    MESSAGE \"a\"\r\n    DO\r\n        CLEAR\r\n    UNTIL success\r\n"
            "ENDIF\r\n");
  edits = s.result("textDocument/rangeFormatting",
                   with(s.doc(), {{"range",
                                   {{"start", {{"line", 2}, {"character", 0}}},
                                    {"end", {{"line", 4}, {"character", 0}}}}}}));
  EXPECT_EQ(applied(text, edits),
            "if success\r\nmess \"a\"\r\n    DO\r\n        CLEAR\r\nuntil success\r\nendif\r\n");
  // Formatting must settle in one pass: its own output, opened as a document, gives no further
  // edits.
  s.open(formatted);
  EXPECT_TRUE(s.result("textDocument/formatting", s.doc()).empty());
  // A line that does not parse is left as written.
  s.open("FOO   BAR\r\n");
  EXPECT_TRUE(s.result("textDocument/formatting", s.doc()).empty());
}

}  // namespace
}  // namespace lsp
