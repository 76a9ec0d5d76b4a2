// The kinds of finding taviq-check reports, as the finding table (checks/finding_table.h)
// holds them: code, severity, summary, message, example and taviq's text in one entry,
// read by the checker, the output formats and the docs.
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>

#include "checks/finding_table.h"

namespace checker {

using Severity = FindingSeverity;
using Code = FindingCode;
using CodeInfo = FindingEntry;

inline constexpr const auto& kCodes = kFindingTable;
inline constexpr std::size_t kCodeCount = kFindingCodes;

inline const CodeInfo& code_info(Code code) { return finding_entry(code); }

// A message of the table with its {placeholders} filled; one with no value given is
// kept as written.
using MessageValues = std::initializer_list<std::pair<std::string_view, std::string>>;
std::string fill_message(const char* form, MessageValues values);

// The example of a code as the bytes of a script file (see CodeInfo::example).
std::string example_script(const CodeInfo& info);

// "error", "warning", "note".
const char* severity_name(Severity severity);

// The code of an id such as "TQ101" (letters in either case); none for an unknown id.
std::optional<Code> parse_code(std::string_view id);
// The severity of "error", "warning" or "note"; none for anything else.
std::optional<Severity> parse_severity(std::string_view name);

}  // namespace checker
