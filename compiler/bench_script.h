// The generated script of the whole-run benchmarks: blocks of realistic lines of
// every statement family, written block by block. Shared by taviq_bench and
// checker_bench so that both measure the same script.
#pragma once

#include <fstream>
#include <string>
#include <utility>

namespace bench_script {

// One block of a realistic script with every statement family: comments, labels,
// assignments, IF/ELSE, DO, WHILE, FOR, SWITCH, jumps, SET options, screen, file,
// string, transfer and modem statements. The labels carry the block number.
inline void append_block(std::string* out, unsigned block) {
  const std::string tag = std::to_string(block % 100000);
  const std::string loop = "L" + tag;
  const std::string done = "D" + tag;
  const char* const lines[] = {
      "; block of the generated benchmark script",
      "* a starred comment line",
      "",
      "N1 = N2 + 3 * (N4 - 1)",
      "S1 = \"ATDT\" & S2",
      "V5 = S3(1:4) * \"x\"",
      "SET ALARM ON",
      "SET BAUD 9600",
      "SET DUPLEX FULL",
      "SET CR_IN CR_LF",
      "EMULATE VT100",
      "CLEAR",
      "COLOR (BLUE, WHITE)",
      "ATSAY 1, 2, (YELLOW), \"Dialling \" & S1",
      "BOX 1, 1, 10, 40, (LTCYAN)",
      "DIAL S1",
      "WAIT \"CONNECT\", 30",
      "IF CONNECTED",
      "    MESSAGE \"online\"",
      "ELSE",
      "    HANGUP",
      "ENDIF",
      "IF N1 GT 10 GOTO @DONE",
      "DO",
      "    INC N7",
      "    TRANSMIT \"AT\" 13",
      "UNTIL N7 GE 5 OR FAILURE",
      "WHILE NOT EOF",
      "    FREAD S4, 80, N8",
      "ENDWHILE",
      "FOR N9 = 1, 10, 2",
      "    ITOA N9, S5",
      "    CONCAT S6 S5",
      "ENDFOR",
      "SWITCH N1",
      "CASE 1",
      "    SEND ZMODEM \"FILE.ZIP\"",
      "ENDCASE",
      "CASE 2",
      "    GETFILE KERMIT",
      "ENDCASE",
      "DEFAULT",
      "    ALARM 2",
      "ENDCASE",
      "ENDSWITCH",
      "FOPENI \"LOG.TXT\" TEXT",
      "FCLOSEI",
      "LENGTH S1, N3",
      "STRCAT S1 \"end\"",
      "GOSUB @LOOP",
      "GOTO @DONE",
      "@LOOP:",
      "    UPPER S1",
      "    RETURN",
      "@DONE:",
      "PAUSE 1 ; trailing comment",
  };
  for (const char* line : lines) {
    std::string text = line;
    for (const auto& [from, to] : {std::pair<std::string, std::string>{"@LOOP", loop},
                                   std::pair<std::string, std::string>{"@DONE", done}}) {
      for (size_t at = text.find(from); at != std::string::npos; at = text.find(from)) {
        text.replace(at, from.size(), to);
      }
    }
    *out += text;
    *out += "\r\n";
  }
}

inline unsigned lines_per_block() {
  std::string block;
  append_block(&block, 0);
  unsigned count = 0;
  for (char ch : block) count += ch == '\n';
  return count;
}

// Writes the script block by block, so that no copy of it is held in memory.
inline void write_script(const std::string& path, unsigned blocks) {
  std::ofstream file(path, std::ios::binary);
  std::string block;
  for (unsigned i = 0; i < blocks; ++i) {
    block.clear();
    append_block(&block, i);
    file << block;
  }
}

}  // namespace bench_script
