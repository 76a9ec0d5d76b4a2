// The playground's quick fixes: which finding gets which edit, and the reading of a
// message's placeholder values that the edits are built from.
#include "web/quick_fix.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "checker/checker.h"

namespace {

// Checks the quick fixes with two tables of cases. The first sends small scripts through the real
// checker, asks for the fix of the first finding with a given code, and compares the edit as one
// flat string. The second skips the checker and hands message forms and messages straight to the
// placeholder reader. A change to the checker's findings or message forms can therefore fail the
// first table while the second still passes.
std::vector<uint8_t> bytes(const std::string& text) { return {text.begin(), text.end()}; }

// The fix of the first finding of `code` in the script, as "title|first|count|lines".
std::string fix_of(const std::string& script, const char* code) {
  const std::vector<uint8_t> source = bytes(script);
  const checker::CheckResult result = checker::check_script(source);
  for (const checker::Finding& finding : result.findings) {
    // The std::string makes this a comparison of characters; two plain C strings would compare by
    // address.
    if (checker::code_info(finding.code).id != std::string(code)) continue;
    const std::optional<web::QuickFix> fix = web::quick_fix(source, result, finding);
    // "none" means that the finding exists but has no fix, while "no finding" below means that the
    // checker did not report the code. A case that wants "none" thus still fails if the finding
    // disappears.
    if (!fix) return "none";
    std::string shown =
        fix->title + "|" + std::to_string(fix->first) + "|" + std::to_string(fix->count) + "|";
    // Each line written is closed with a semicolon, so a removal ends in a bare "|" and an added
    // ENDIF shows as "|ENDIF;".
    for (const std::string& line : fix->lines) shown += line + ";";
    return shown;
  }
  return "no finding";
}

TEST(QuickFix, EachFindingGetsItsEdit) {
  struct Case {
    const char* name;
    const char* script;
    const char* code;
    const char* want;
  };
  // Additions at the end expect the line count plus one. "GOTO AWAY" is one line, so its label
  // goes in at 2; the two lines ending in CR LF give 3, because the final line end starts no
  // further line.
  const Case cases[] = {
      {"undefined label defined after the last line", "GOTO NOWHERE\r\nHANGUP\r\n", "TQ201",
       "Define NOWHERE: at the end|3|0|NOWHERE:;"},
      {"undefined label, last line without its end", "GOTO AWAY", "TQ201",
       "Define AWAY: at the end|2|0|AWAY:;"},
      {"second definition removed", "START:\r\nHANGUP\r\nSTART:\r\n", "TQ202",
       "Remove this second definition|3|1|"},
      {"unreachable statement removed", "GOTO DONE\r\nHANGUP\r\nDONE:\r\n", "TQ205",
       "Remove the unreachable statement|2|1|"},
      {"closer with nothing open removed", "HANGUP\r\nENDIF\r\n", "TQ302",
       "Remove the closing statement|2|1|"},
      {"open WHILE closed at the end", "WHILE N1 LT 3\r\n  INC N1\r\n", "TQ304",
       "Add ENDWHILE at the end|3|0|ENDWHILE;"},
      {"open IF closed at the end", "IF N1 EQ 1\r\n  HANGUP\r\n", "TQ304",
       "Add ENDIF at the end|3|0|ENDIF;"},
      // UNTIL needs its condition: a closer that does not parse alone is no fix.
      {"open DO gets no fix", "DO\r\n  INC N1\r\n", "TQ304", "none"},
      {"overlapped closer replaced, its indent kept", "WHILE N1 LT 3\r\n  INC N1\r\n  ENDIF\r\n",
       "TQ301", "Close with ENDWHILE|3|1|  ENDWHILE;"},
      {"overlapped closer that would not parse", "DO\r\n  INC N1\r\nENDWHILE\r\n", "TQ301", "none"},
      {"syntax error gets none", "MESSAGE \"hello\" world\r\n", "TQ101", "none"},
      {"variable out of range gets none", "S1 = S30\r\n", "TQ401", "none"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(fix_of(c.script, c.code), c.want);
  }
}

TEST(QuickFix, PlaceholderValuesAreReadByTheMessageForm) {
  struct Case {
    const char* name;
    const char* form;
    const char* message;
    const char* placeholder;
    const char* want;  // null: none
  };
  const Case cases[] = {
      {"last placeholder", "{domain} domain is never closed: {closer} is missing",
       "WHILE domain is never closed: ENDWHILE is missing", "closer", "ENDWHILE"},
      {"first placeholder", "{domain} domain is never closed: {closer} is missing",
       "WHILE domain is never closed: ENDWHILE is missing", "domain", "WHILE"},
      {"value at the end", "undefined label {label}", "undefined label \"A B\"", "label",
       "\"A B\""},
      {"value holding the next literal's start",
       "{keyword} does not close the innermost domain, the {domain} (it closes with {closer})",
       "ENDIF does not close the innermost domain, the DO domain opened on line 1 (it closes with "
       "UNTIL)",
       "closer", "UNTIL"},
      {"empty value", "undefined label {label}", "undefined label ", "label", ""},
      {"other text", "undefined label {label}", "duplicate label \"X\"", "label", nullptr},
      {"literal missing after the value", "{closer} is missing", "ENDIF is gone", "closer",
       nullptr},
      {"no such placeholder", "undefined label {label}", "undefined label \"X\"", "closer",
       nullptr},
      {"unclosed brace", "undefined {label", "undefined {label", "label", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::optional<std::string> got = web::placeholder_value(c.form, c.message, c.placeholder);
    // A null want asks for no value at all, which differs from the empty string that the empty
    // value case expects.
    if (c.want == nullptr) {
      // The streamed value is evaluated only when the expectation fails, which is when got holds
      // something to show.
      EXPECT_FALSE(got.has_value()) << *got;
    } else {
      // ASSERT leaves the test on failure, so the next line never reads an empty optional; the
      // cases after it are then not run.
      ASSERT_TRUE(got.has_value());
      EXPECT_EQ(*got, c.want);
    }
  }
}

}  // namespace
