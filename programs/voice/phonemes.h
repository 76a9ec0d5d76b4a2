// The voice driver's phoneme codes and their spelling in espeak-ng's phoneme input;
// turns the speak strings of the module into text for the synthesizer. Sound, threads
// and sockets are left to speech.h and server.h.
#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <string_view>

// One driver code and the espeak-ng (en-us) phoneme mnemonic that says it.
struct PhonemeCode {
  const char* code;    // as the translator sends it, one or two characters
  const char* espeak;  // inside [[ ]] of espeak-ng's phoneme input
  const char* sample;  // a word with the sound, for people reading the table
};

// The 48 driver codes other than the blank, in the order of the module's phoneme
// table (entry 48, the blank, is a word break and has no mnemonic).
extern const std::array<PhonemeCode, 48> kPhonemeCodes;

// The code at the start of text, longest first ("DH" before "D"), or null when the
// text does not begin with a driver code. Letters must already be upper case.
const PhonemeCode* match_code(std::string_view text);

// Gathers speak strings into one utterance of espeak-ng input: each string's codes
// become one bracketed word ("[[h@l'oU]]"), blanks and unknown separators a word
// break, ",", ";" and ":" a clause pause, ".", "!" and "?" a sentence end. Lower
// case letters count as upper case; bytes that are no code are skipped.
class Utterance {
 public:
  // Adds the part of dollar_text before its first '$' (the whole text when it has
  // none).
  void add(std::string_view dollar_text);
  bool empty() const { return text_.empty(); }
  // True once a sentence end was added: a good place to hand the text on.
  bool sentence_ended() const { return sentence_ended_; }
  size_t size() const { return text_.size(); }
  // The espeak-ng input gathered so far; empties the utterance.
  std::string take();

 private:
  void open_word();
  void close_word();
  void punctuate(char mark);

  std::string text_;
  bool in_word_ = false;
  const PhonemeCode* last_ = nullptr;  // the previous phoneme of the open word
  bool sentence_ended_ = false;
};

// The espeak-ng input for one speak string on its own (what Utterance gives for it).
std::string espeak_input(std::string_view dollar_text);
