// The editor highlighting of scripts, written from the statement catalogue and the
// grammar's token rules: a Vim syntax file, a TextMate grammar and the TextMate
// language configuration. Nothing of them is kept by hand.
#pragma once

#include <optional>
#include <string>
#include <string_view>

struct Highlighting {
  std::string vim_syntax;              // syntax/taviq.vim
  std::string textmate_grammar;        // taviq.tmLanguage.json
  std::string language_configuration;  // language-configuration.json
};

// Reads the grammar source's operator, relation and logic words; fails with a message
// naming the node that is missing.
[[nodiscard]] std::optional<std::string> write_highlighting(std::string_view grammar_source,
                                                            Highlighting* out);
