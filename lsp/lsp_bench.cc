// lsp_bench: the language server on a 10,000-line script, in process with the real
// checker. Times each one-character edit from its arrival as a frame to its
// published diagnostics (median and worst of 100); then, each right after an edit
// (so the document is analysed anew), the answers to semantic tokens, completion
// and rename; then makes 10,000 edits and prints the resident memory before and
// after, which must not grow.
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "lsp/checker_link.h"
#include "lsp/framing.h"
#include "lsp/language_facts.h"
#include "lsp/server.h"

namespace {

using nlohmann::json;
using Clock = std::chrono::steady_clock;

// A clean block of 25 lines with labels, jumps and every kind of block.
void append_block(std::string* out, unsigned block) {
  const std::string n = std::to_string(block);
  for (const std::string& line : std::initializer_list<std::string>{"* block " + n,
                                                                    "A" + n + ":",
                                                                    "N1 = N2 + 3 * (N4 - 1)",
                                                                    "S1 = \"ATDT\" & S2",
                                                                    "SET ALARM ON",
                                                                    "IF CONNECTED",
                                                                    "    MESSAGE \"online\"",
                                                                    "ELSE",
                                                                    "    HANGUP",
                                                                    "ENDIF",
                                                                    "DO",
                                                                    "    INC N7",
                                                                    "UNTIL N7 GE 5 OR FAILURE",
                                                                    "WHILE NOT EOF",
                                                                    "    FREAD S4, 80, N8",
                                                                    "ENDWHILE",
                                                                    "SWITCH N1",
                                                                    "CASE 1",
                                                                    "    GOSUB B" + n,
                                                                    "ENDCASE",
                                                                    "ENDSWITCH",
                                                                    "GOTO C" + n,
                                                                    "B" + n + ":",
                                                                    "RETURN",
                                                                    "C" + n + ":"}) {
    *out += line;
    *out += "\r\n";
  }
}

// The second field of statm is the resident size in pages, so it is scaled by the page size: with
// 4096-byte pages, 1000 pages are 4000 KiB. If the file cannot be read, both values stay 0 and so
// does the result.
long resident_kib() {
  std::ifstream statm("/proc/self/statm");
  long pages = 0, resident = 0;
  statm >> pages >> resident;
  return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

}  // namespace

// Builds the script, opens it in a server within this process, then measures edits, requests and
// memory in turn. The phases share one server, one document and one version counter, so each
// starts from the state the last one left.
int main() {
  std::string text;
  unsigned blocks = 0;
  while (std::count(text.begin(), text.end(), '\n') < 10000) append_block(&text, blocks++);
  const auto lines = static_cast<unsigned>(std::count(text.begin(), text.end(), '\n'));

  // The server's output callback writes these three by reference, and the lambdas below read them
  // after the server calls return. They are declared before the server so that they outlive it.
  Clock::time_point published;
  Clock::time_point answered;
  size_t diagnostics = 0;
  lsp::Server server(lsp::check_with_taviq, lsp::language_facts(), [&](std::string body) {
    const json message = json::parse(body);
    // A message with an id is the answer to a request; notifications carry none. Only its arrival
    // time is kept, and the content of the answer is not checked.
    if (message.contains("id")) {
      answered = Clock::now();
      return;
    }
    if (message.value("method", "") != "textDocument/publishDiagnostics") return;
    published = Clock::now();
    diagnostics = message["params"]["diagnostics"].size();
  });
  const std::string uri = "file:///BENCH.CMD";
  // The protocol wants initialize before anything else, so it comes ahead of didOpen. These first
  // messages go straight to handle() without framing, as they are not timed.
  server.handle(
      json{{"jsonrpc", "2.0"}, {"id", 1}, {"method", "initialize"}, {"params", json::object()}}
          .dump());
  server.handle(json{{"jsonrpc", "2.0"},
                     {"method", "textDocument/didOpen"},
                     {"params", {{"textDocument", {{"uri", uri}, {"version", 1}, {"text", text}}}}}}
                    .dump());
  server.idle();
  std::printf("language server, %u-line script, %zu diagnostics\n", lines, diagnostics);

  // Edit k turns the digit in "N2 + 3" of block k % blocks into another digit.
  int version = 1;
  // One reader serves edits and requests alike. Both lambdas empty it before they return, so no
  // frame is carried over into the next measurement.
  lsp::FrameReader reader;
  const auto edit = [&](unsigned k) -> double {
    const uint32_t line = (k % blocks) * 25 + 2;
    const json change = {{"jsonrpc", "2.0"},
                         {"method", "textDocument/didChange"},
                         {"params",
                          {{"textDocument", {{"uri", uri}, {"version", ++version}}},
                           {"contentChanges",
                            {{{"range",
                               {{"start", {{"line", line}, {"character", 10}}},
                                {"end", {{"line", line}, {"character", 11}}}}},
                              {"text", std::to_string(k % 10)}}}}}}};
    // The change is already built as a JSON value here, but writing it out as text and framing it
    // fall within the measured time.
    const Clock::time_point start = Clock::now();
    reader.add(lsp::frame(change.dump()));
    std::string body;
    std::vector<std::string> batch;
    while (reader.take(&body) == lsp::FrameReader::Result::Frame) batch.push_back(body);
    server.handle_batch(batch);
    server.idle();
    // The end is the time the callback noted for the latest published diagnostics, not the return
    // of idle(), so work done after publishing is not counted.
    return std::chrono::duration<double, std::milli>(published - start).count();
  };
  std::vector<double> times;
  for (unsigned k = 0; k < 100; ++k) times.push_back(edit(k));
  std::sort(times.begin(), times.end());
  // With 100 sorted times, index 50 is the upper of the two middle values; the same holds for the
  // request figures below.
  std::printf("edit to published diagnostics: median %.2f ms, worst %.2f ms (100 edits)\n",
              times[50], times.back());
  // A request right after an edit, from its frame to its answer.
  int id = 100;
  const auto answer = [&](const char* method, json params) -> double {
    // params is a copy, so adding the document here leaves the request table unchanged for the
    // next round.
    params["textDocument"] = {{"uri", uri}};
    const json request = {{"jsonrpc", "2.0"}, {"id", ++id}, {"method", method}, {"params", params}};
    const Clock::time_point start = Clock::now();
    reader.add(lsp::frame(request.dump()));
    std::string body;
    std::vector<std::string> batch;
    while (reader.take(&body) == lsp::FrameReader::Result::Frame) batch.push_back(body);
    server.handle_batch(batch);
    // Each batch holds a single request, so the time noted for the last message with an id belongs
    // to this one. idle() is not called, as the answer is expected from handle_batch() itself.
    return std::chrono::duration<double, std::milli>(answered - start).count();
  };
  struct Request {
    const char* what;
    const char* method;
    json params;
  };
  // Line 18 of a block is "    GOSUB Bn": completion after GOSUB, rename of Bn.
  const json at_gosub = {{"position", {{"line", 18}, {"character", 10}}}};
  for (const Request& r : {
           Request{"semantic tokens (full)", "textDocument/semanticTokens/full", json::object()},
           Request{"completion (labels after GOSUB)", "textDocument/completion", at_gosub},
           Request{"rename of a label",
                   "textDocument/rename",
                   {{"position", {{"line", 18}, {"character", 11}}}, {"newName", "LOGIN0"}}},
       }) {
    std::vector<double> t;
    for (unsigned k = 0; k < 100; ++k) {
      (void)edit(k);
      // The rename answer only proposes edits, and nothing here applies them, so the label is
      // still B0 in every round.
      t.push_back(answer(r.method, r.params));
    }
    std::sort(t.begin(), t.end());
    std::printf("edit, then %s: median %.2f ms, worst %.2f ms (100 requests)\n", r.what, t[50],
                t.back());
  }
  const long before = resident_kib();
  // k runs from 100 to 10,099, which is 10,000 edits: with 400 blocks, each block is edited 25
  // times. The times are dropped, as only the memory before and after matters.
  for (unsigned k = 100; k < 10100; ++k) (void)edit(k);
  const long after = resident_kib();
  // The plus flag prints the sign of the difference, so growth and shrinkage are told apart. The
  // figure is only reported: the program returns 0 whatever it is.
  std::printf("resident memory: %ld KiB after 100 edits, %ld KiB after 10,100 (%+ld KiB)\n", before,
              after, after - before);
  return 0;
}
