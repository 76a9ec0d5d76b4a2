// A test host whose voice driver is a recording in memory: it is resident or not,
// answers identify with a chosen word, and a start of the driver program (exec) can
// make it resident. Files, console and the rest are FakeHost's. Test code only.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "library/host_fake.h"
#include "zedera/talk.h"
#include "zedera/zedera.h"

class RecordingHost : public FakeHost {
 public:
  bool resident = true;
  uint16_t identification = kVoiceIdentification;
  bool exec_installs = false;  // a successful start makes the driver resident
  DosError exec_error = 0;     // nonzero: the start fails with it
  // Every call: "speak TEXT", "pitch N", "rate N", "identify", "release",
  // "exec PATH TAIL" (the tail's bytes in hexadecimal) and "env N" for its block.
  std::vector<std::string> calls;

  std::vector<std::string> spoken() const {
    std::vector<std::string> texts;
    for (const std::string& call : calls) {
      if (call.rfind("speak ", 0) == 0) texts.push_back(call.substr(6));
    }
    return texts;
  }

  bool voice_vector_set() override { return resident; }

  bool voice_call(IntRegs* regs) override {
    if (!resident) return false;
    switch (regs->ax >> 8) {
      case 0x00: {
        std::string text;
        for (size_t i = 0; regs->ds_bx[i] != '$'; ++i) {
          if (i > 1000) {
            text += "<no $>";
            break;
          }
          text.push_back(static_cast<char>(regs->ds_bx[i]));
        }
        calls.push_back("speak " + text);
        regs->ax = 0;
        return true;
      }
      case 0x01:
        calls.push_back("pitch " + std::to_string(regs->cx));
        regs->ax = 0;
        return true;
      case 0x02:
        calls.push_back("rate " + std::to_string(regs->cx));
        regs->ax = 0;
        return true;
      case 0x62:
        calls.push_back("identify");
        regs->ax = identification;
        return true;
      case 0x63:
        calls.push_back("release");
        regs->ax = 0;
        return true;
      default:
        calls.push_back("unknown " + std::to_string(regs->ax >> 8));
        return true;
    }
  }

  DosError exec(const char* asciiz_path, const ExecBlock* block) override {
    std::string tail;
    for (size_t i = 0; i < 4; ++i) {
      char hex[4];
      std::snprintf(hex, sizeof hex, "%02X", block->tail[i]);
      tail += hex;
    }
    calls.push_back("exec " + std::string(asciiz_path) + " " + tail);
    calls.push_back(
        "env " + std::to_string(block->environment) +
        (block->first_fcb == nullptr && block->second_fcb == nullptr ? " no fcb" : " fcb"));
    if (exec_error != 0) return exec_error;
    if (exec_installs) resident = true;
    return 0;
  }
};

// Puts a RecordingHost in place and brings TALK to a known state: closed, no driver
// started, default driver path, empty dictionary, nothing recorded.
struct TalkSetup {
  TalkSetup() {
    reset_zedera();
    host.calls.clear();
  }
  ~TalkSetup() {
    host.resident = true;
    CLOSE_TALK();
  }
  TalkSetup(const TalkSetup&) = delete;
  TalkSetup& operator=(const TalkSetup&) = delete;

  RecordingHost host;
  ScopedHost use{host};
};
