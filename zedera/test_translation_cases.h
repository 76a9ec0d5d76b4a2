// The translation examples: a text and the strings the driver receives for it, with
// the built-in rules and either an empty dictionary or test_dictionary_file. Shared by
// the tests of TALK and of the loaded module. Test code only.
#pragma once

#include <string>
#include <vector>

struct TranslationCase {
  const char* name;
  std::string text;
  std::vector<std::string> spoken;
  bool with_dictionary = false;
};

// HELLO with a blank inside its translation, and a translation holding '$'.
inline constexpr char kTestDictionaryFile[] = "HELLO=/HEH LOW\r\nWORLD=WE$RL$D\r\n";

inline const std::vector<TranslationCase>& translation_cases() {
  static const std::vector<TranslationCase> cases{
      {"MAKE", "MAKE", {"MEYK"}},
      {"Hello, world.", "Hello, world.", {"/HEHLOW", ",", " ", "WERLD", "."}},
      {"THE", "THE", {"DHAX"}},
      {"THERE", "THERE", {"DHEHR"}},
      {"2001", "2001", {"TUWZIYROWZIYROWWAHN"}},
      {"don't", "don't", {"DUWN'T"}},
      {"AB~CD", "AB~CD", {"AEB", "KD"}},
      {"Time: 10:45", "Time: 10:45", {"TAYM", " ", "WAHNZIYROW", "FOHRFAYV"}},
      {"E alone", "E", {}},
      {"HELLO from the dictionary", "Hello", {"/HEH LOW "}, true},
      {"$ left out of a translation", "world.", {"WERLD ", "."}, true},
      {"A", "A", {"AX"}},
      {"E", "E", {}},
      {"I", "I", {"AY"}},
      {"O", "O", {"OW"}},
      {"U", "U", {"UH"}},
      {"Y", "Y", {"IY"}},
      {"X", "X", {"EHKS"}},
      {"H", "H", {" "}},
      {"TABLE", "TABLE", {"TEYBL"}},
      {"PHONE", "PHONE", {"FOWN"}},
      {"NATION", "NATION", {"NAESHUHN"}},
      {"CASE", "CASE", {"KEHS"}},
      {"CITY", "CITY", {"SAYTIY"}},
      {"PEOPLE", "PEOPLE", {"PIYPL"}},
      {"ONCE", "ONCE", {"WAHNS"}},
      {"QUICK", "QUICK", {"KWIHK"}},
      {"NIGHT", "NIGHT", {"NAYT"}},
      {"LEADER", "LEADER", {"ER"}},
      {"PLEAD", "PLEAD", {"P"}},
  };
  return cases;
}
