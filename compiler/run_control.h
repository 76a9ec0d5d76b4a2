// Run control: the command tail (switches and file names), opening the source and
// creating the output file, the two console prompts and the exit code. The statement
// loop calls the prompts; taviq_main (taviq.h) calls the rest.
#pragma once

#include <array>
#include <cstdint>

inline constexpr uint16_t kNameFieldChars = 81;  // a name token holds at most 81 bytes
inline constexpr int16_t kReplySize = 81;        // 79 typed characters, CR, LF
inline constexpr uint16_t kTailSize = 128;       // length byte, at most 126 characters, CR
inline constexpr uint8_t kTailChars = 126;

// A position in a text (the command tail or a prompt reply) and the count of bytes
// left from it. The count may drop below 0 after a '/' that ends the text.
struct TextCursor {
  const uint8_t* at;
  int16_t left;
};

// The name field: the last token, blank-filled, not terminated. Its one byte more
// than a token can fill stays a blank, so FNAME_EXPAND meets a terminator.
extern std::array<uint8_t, kNameFieldChars + 1> name_field;

// With --HELP or --VERSION (in any letter case) alone on the command tail and no
// input file of that name to open (as it stands or with ".CMD"), prints the usage
// text or the version line "taviq (taviq) X.Y.Z" and gives true: the run ends there,
// with exit code 0. False, with nothing printed, for any other tail.
[[nodiscard]] bool ANSWER_HELP_OR_VERSION();

// Upper-cases the command tail and walks it: switches, then the input and the output
// file names. Fails after printing its messages (usage text, the rest of the tail,
// "... Parameter error"); the run then goes to its closing line.
[[nodiscard]] bool PARSE_COMMAND_TAIL();

// Sets the flags of the switch letter (X 1 T S K Z P); false for any other byte.
[[nodiscard]] bool PARSE_SWITCH(uint8_t letter);

// Skips blanks and copies one file-name token (up to a blank, ';', ',' or CR, or
// the end of the text) into the name field, filled with blanks first. Success: the
// cursor stands behind the token. Failure (no byte, or an 82nd byte): the cursor
// stands at the start of the bad name, after the blanks.
[[nodiscard]] bool GET_FNAME_TOKEN(TextCursor* cursor);

// Take a token, expand it, open the source read-write (with the ".CMD" retry) or
// create the output, and announce it. On failure they print their first message
// ("Error opening file: " and the name, or the echo and "... File name syntax
// error"). The cursor then stands behind the name, or at a bad name's start.
[[nodiscard]] bool OPEN_INPUT(TextCursor* cursor);
[[nodiscard]] bool OPEN_OUTPUT(TextCursor* cursor);

// Upper-cases an expanded name and appends ".CMD" when the name has no extension
// and the result still fits in 81 characters. False, with the name unchanged apart
// from its case, when it has an extension or there is no room.
[[nodiscard]] bool ADD_DEFAULT_EXT(char* expanded_name);

// Ask on the screen until a file opens; false when the reply is empty.
[[nodiscard]] bool PROMPT_INPUT();
[[nodiscard]] bool PROMPT_OUTPUT();

// 0 when the source was read to its end, no syntax error and no semantic warning
// was found (however far the counters wrapped) and no write failed, else 1.
[[nodiscard]] uint8_t EXIT_CODE();

// Closes the files the run still holds; the process end would do the same.
void release_files();
// Back to the state at program start (the name field and the tail copy).
void reset_run_control();
