// The action hooks: the script language's word rules (names, abbreviated keywords),
// raw word output and the first-letter test, reached through the descriptor.
#include "grammar/actions.h"

#include "library/utility.h"

namespace {

constexpr uint8_t kBlank = ' ';

uint8_t char_at(const ActionCall& call, uint32_t index) {
  return index < call.text_length ? call.text[index] : 0;
}

uint16_t skip_blanks(const ActionCall& call, uint16_t position) {
  while (char_at(call, position) == kBlank) ++position;
  return position;
}

// Word count n and word i of the calling element (the engine has checked that the
// element lies inside the node area).
uint8_t word_count(const ActionCall& call) { return call.element.size() > 1 ? call.element[1] : 0; }

uint16_t word_at(const ActionCall& call, std::size_t i) {
  const std::size_t at = 2 + 2 * i;
  return static_cast<uint16_t>(call.element[at] | call.element[at + 1] << 8);
}

bool skip_word(ActionCall& call) {
  uint16_t position = call.position;
  while (is_word_char(char_at(call, position))) ++position;
  call.position = position;
  return true;
}

bool emit_words(ActionCall& call) {
  const uint8_t n = word_count(call);
  for (std::size_t i = 1; i < n; ++i) {
    if (!call.tvect.put_word(word_at(call, i))) return false;
  }
  return true;
}

bool char_range(ActionCall& call) {
  const uint8_t n = word_count(call);
  if (n < 2) return false;  // no character to compare with
  const uint16_t position = skip_blanks(call, call.position);
  const uint8_t ch = fold_upper(char_at(call, position));
  const auto low = static_cast<uint8_t>(word_at(call, 1) & 0xFF);
  bool match = ch == low;
  if (n >= 3) {
    const auto high = static_cast<uint8_t>(word_at(call, 2) & 0xFF);
    match = low <= ch && ch <= high;
  }
  if (match) call.position = position;
  return match;
}

}  // namespace

bool is_word_char(uint8_t ch) {
  if (ch >= 0x80) return false;
  return ALPHA_TEST(ch) || NUMERIC_TEST(ch) || ch == '^' || ch == '_';
}

bool NAME_ACTION(ActionCall& call) {
  uint16_t position = skip_blanks(call, call.position);
  const uint16_t length_at = call.tvect.count;
  if (!call.tvect.put_byte(0)) return false;
  std::size_t length = 0;
  while (is_word_char(char_at(call, position))) {
    // A token counts at most 255 characters; a longer name is refused, not cut.
    if (length == kMaxTextToken) return false;
    if (!call.tvect.put_byte(call.text[position])) return false;
    ++position;
    ++length;
  }
  if (length == 0) return false;
  call.tvect.bytes[length_at] = static_cast<uint8_t>(length);
  call.position = position;
  return true;
}

bool GRAMMAR_ACTION(ActionCall& call) {
  if (word_count(call) == 0) return false;
  switch (word_at(call, 0)) {
    case kSkipWord:
      return skip_word(call);
    case kEmitWords:
      return emit_words(call);
    case kCharRange:
      return char_range(call);
    default:
      return false;
  }
}

namespace {

struct HookEntry {
  uint32_t far_pointer;
  ActionHook hook;
};

constexpr HookEntry kActionHooks[] = {
    {kNameActionHook, NAME_ACTION},
    {kGrammarActionHook, GRAMMAR_ACTION},
};

}  // namespace

ActionHook resolve_action_hook(uint32_t far_pointer) {
  if (action_absent(far_pointer)) return nullptr;
  for (const HookEntry& entry : kActionHooks) {
    if (entry.far_pointer == far_pointer) return entry.hook;
  }
  return nullptr;
}
