// The in-process translator: the module's entries called directly, the driver's answers
// given as a driver gives them (library/voice_wire.h).
#include "programs/zsay/translator.h"

#include "library/voice_wire.h"
#include "zedera/zedera.h"

namespace {

// The module's longest speak string is 126 codes and its '$'; a string is never read
// further than this.
constexpr size_t kSpeakLimit = 256;

}  // namespace

// A speak string is read up to its '$'.
bool InProcessTranslator::VoiceHere::voice_call(IntRegs* regs) {
  const uint8_t function = static_cast<uint8_t>(regs->ax >> 8);
  if (function == static_cast<uint8_t>(VoiceFunction::SPEAK) && regs->ds_bx != nullptr) {
    std::string text;
    for (size_t k = 0; k < kSpeakLimit && regs->ds_bx[k] != '$'; ++k) {
      text += static_cast<char>(regs->ds_bx[k]);
    }
    speech.push_back(std::move(text));
  }
  regs->ax = voice_reply_word(function);
  return true;
}

InProcessTranslator::InProcessTranslator() : use_(host_) {
  uint16_t result = 0;
  FAR_OPEN_TALK(&result);  // answered here: it cannot fail
}

InProcessTranslator::~InProcessTranslator() { FAR_CLOSE_TALK(); }

uint16_t InProcessTranslator::load_exceptions(const std::string& path) {
  uint16_t result = 0;
  FAR_LOAD_EXCEPTION(&result, path.c_str());
  return result;
}

void InProcessTranslator::talk(const char* text) { FAR_TALK(text); }

void InProcessTranslator::phonetic(const char* codes) { FAR_PHONETIC(codes); }

std::vector<std::string> InProcessTranslator::take() {
  std::vector<std::string> taken;
  taken.swap(host_.speech);
  return taken;
}
