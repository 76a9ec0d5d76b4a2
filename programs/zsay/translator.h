// --phonemes in process: the module's translator linked into zsay, on a host whose voice
// calls are answered in place, so a word costs no socket round trip and no driver is
// looked for. The speak strings it would send are kept for phoneme_line (capture.h).
#pragma once

#include <string>
#include <vector>

#include "library/host_posix.h"

class InProcessTranslator {
 public:
  InProcessTranslator();
  ~InProcessTranslator();  // closes the translator and puts the previous host back
  InProcessTranslator(const InProcessTranslator&) = delete;
  InProcessTranslator& operator=(const InProcessTranslator&) = delete;

  // Loads an exception file as FAR_LOAD_EXCEPTION does: 0, or the DOS error.
  uint16_t load_exceptions(const std::string& path);
  // Translates text as FAR_TALK does, or passes codes on as FAR_PHONETIC does.
  void talk(const char* text);
  void phonetic(const char* codes);
  // The speak strings sent since the last take, each without its '$'.
  std::vector<std::string> take();

 private:
  // The POSIX host for files; the voice calls answered here.
  class VoiceHere : public PosixHost {
   public:
    bool voice_vector_set() override { return true; }
    bool voice_call(IntRegs* regs) override;
    std::vector<std::string> speech;
  };

  VoiceHere host_;
  ScopedHost use_;
};
