// The classic text of the checks' findings: fixed messages, and the domain and
// label messages built with their word, name or line number.
#include "checks/finding_text.h"

#include "checks/message_text.h"

using checks_detail::MessageText;

namespace {

MessageText message;
MessageText detail;

// "<lead><domain word><middle><start line>", the form of every domain message.
const char* domain_text(MessageText& text, const char* lead, const char* word, const char* middle,
                        uint16_t start_line) {
  return text.add(lead).add(word).add(middle).add_line_number(start_line).finish();
}

}  // namespace

const char* FINDING_MESSAGE(const Finding& finding) {
  switch (finding.kind) {
    case FindingKind::kSyntaxError:
      return "Syntax error\r\n$";
    case FindingKind::kUnrecognizedTvect:
      return "Unrecognized TVECT returned\r\n$";
    case FindingKind::kUnrecognizedLabel:
      return "Unrecognized TVECT for a label\r\n$";
    case FindingKind::kDuplicateLabel:
      return "WARNING: Duplicate label\r\n$";
    case FindingKind::kLabelInDomain:
      return domain_text(message, "WARNING: Label in ",
                         checks_detail::domain_word(finding.domain.type),
                         " domain starting: ", finding.domain.start_line);
    case FindingKind::kUnreachableStatement:
      return "WARNING: Cannot reach this statement without a label\r\n$";
    case FindingKind::kDomainOverflow:
      return "WARNING: DO/FOR/IF/SWITCH/WHILE stack overflow\r\n$";
    case FindingKind::kDomainUnderflow:
      return "WARNING: DO/FOR/IF/SWITCH/WHILE stack underflow\r\n$";
    case FindingKind::kOverlappedDomain:
      return "WARNING: Overlapped domain\r\n$";
    case FindingKind::kUnrecognizedVariable:
      return "Unrecognized TVECT variable\r\n$";
    case FindingKind::kInvalidVariableNumber:
      return "Invalid variable number\r\n$";
    case FindingKind::kUndefinedLabel:
      return message.add("WARNING: Undefined label: ")
          .add_bytes(finding.label.data(), kLabelNameChars)
          .finish();
    case FindingKind::kIncompleteDomain:
      return domain_text(message, "WARNING: Incomplete ",
                         checks_detail::incomplete_word(finding.domain.type),
                         " domain starting: ", finding.domain.start_line);
    case FindingKind::kLabelDefined:
    case FindingKind::kLabelReferenced:
    case FindingKind::kDomainOpened:
    case FindingKind::kDomainClosed:
    case FindingKind::kFlowEnded:
      return nullptr;
  }
  return nullptr;
}

const char* FINDING_DETAIL(const Finding& finding) {
  if (finding.kind != FindingKind::kOverlappedDomain || !finding.in_domain) return nullptr;
  return domain_text(detail, ".......  Current domain is ",
                     checks_detail::domain_word(finding.domain.type),
                     " starting: ", finding.domain.start_line);
}
