// The classic text of the checks' findings, as the finding table gives it: filled
// with the label's name, the domain's word and its opening line.
#include "checks/finding_text.h"

#include <array>
#include <cstring>

#include "checks/finding_table.h"
#include "checks/message_text.h"

using checks_detail::MessageText;

namespace {

// Two buffers, so that building a detail line does not overwrite the text FINDING_MESSAGE returned
// last.
MessageText message;
MessageText detail;

constexpr size_t kKinds = static_cast<size_t>(FindingKind::kFlowEnded) + 1;

// The table's classic text of each kind, looked up once at compile time.
constexpr std::array<ClassicOf, kKinds> kClassicByKind = [] {
  std::array<ClassicOf, kKinds> by_kind{};
  for (size_t kind = 0; kind < kKinds; ++kind) by_kind[kind] = classic_of(FindingKind(kind));
  return by_kind;
}();

bool placeholder_is(const char* at, const char* end, const char* name) {
  for (; at < end && *name != '\0'; ++at, ++name) {
    if (*at != *name) return false;
  }
  return at == end && *name == '\0';
}

// The template with its placeholders filled from the finding; an unknown one is kept
// as written.
const char* filled(MessageText& text, const char* form, const Finding& finding) {
  while (*form != '\0') {
    const char* close = *form == '{' ? std::strchr(form, '}') : nullptr;
    if (close == nullptr) {
      text.add_bytes(reinterpret_cast<const uint8_t*>(form), 1);
      ++form;
      continue;
    }
    const char* name = form + 1;
    if (placeholder_is(name, close, "name")) {
      text.add_bytes(finding.label.data(), kLabelNameChars);
    } else if (placeholder_is(name, close, "word")) {
      text.add(checks_detail::domain_word(finding.domain.type));
    } else if (placeholder_is(name, close, "listed")) {
      text.add(checks_detail::incomplete_word(finding.domain.type));
    } else if (placeholder_is(name, close, "start")) {
      text.add_line_number(finding.domain.start_line);
    } else {
      text.add_bytes(reinterpret_cast<const uint8_t*>(form),
                     static_cast<uint16_t>(close - form + 1));
    }
    form = close + 1;
  }
  return text.finish();
}

}  // namespace

const char* FINDING_MESSAGE(const Finding& finding) {
  const size_t kind = static_cast<size_t>(finding.kind);
  if (kind >= kKinds || kClassicByKind[kind].text == nullptr) return nullptr;
  return filled(message, kClassicByKind[kind].text, finding);
}

const char* FINDING_DETAIL(const Finding& finding) {
  const size_t kind = static_cast<size_t>(finding.kind);
  if (kind >= kKinds || kClassicByKind[kind].entry == nullptr || !finding.in_domain) return nullptr;
  const char* form = kClassicByKind[kind].entry->classic_detail;
  return form == nullptr ? nullptr : filled(detail, form, finding);
}
