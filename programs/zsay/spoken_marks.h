// What --punct and -k add to a normalised line: the names of punctuation marks, and the
// word "capital" before a word that begins with one.
#pragma once

#include <string>
#include <string_view>

// Each punctuation mark of `marks` (all ASCII punctuation when empty) said by its name;
// a mark that makes a pause (, . ; : ! ?) is kept after its name so the pause stays.
// An apostrophe inside a word ("don't") is no mark.
std::string with_punctuation_names(std::string_view line, std::string_view marks);
// "capital" before each word whose first letter is a capital.
std::string with_capitals_named(std::string_view line);
