// Statement codes of the TVECT head that the semantic checks act on (the keyword
// statements by their keyword, and the assignment and one-line IF/ELSE codes).
#pragma once

#include <cstdint>

enum StatementCode : uint16_t {
  kAcce = 1,
  kBye = 17,
  kCase = 18,
  kConn = 27,
  kDefa = 37,
  kDo = 47,
  kElse = 54,
  kEndc = 57,
  kEndf = 58,
  kEndi = 59,
  kEnds = 60,
  kEndw = 61,
  kExec = 63,
  kExit = 64,
  kFor = 75,
  kFret = 80,
  kGosu = 86,
  kGoto = 87,
  kIf = 89,
  kOn = 117,
  kQuit = 124,
  kRetu = 129,
  kSwit = 154,
  kTerm = 155,
  kUnti = 161,
  kWhil = 167,
  kWope = 168,
  kNumericAssign = 1000,
  kIfWithStatement = 1002,
  kElseWithStatement = 1003,
};
