// Run control: command-tail parse, file set-up with its messages, the prompts and
// the exit code. Messages go to standard output through DOS; echoed text and file
// names through DOS direct console output; the prompts to the screen.
#include "compiler/run_control.h"

#include <array>

#include "compiler/state.h"
#include "library/crtkbd.h"
#include "library/disc.h"
#include "library/dos.h"
#include "library/utility.h"
#include "library/version.h"

namespace {

constexpr DosError kFileNotFound = 2;
constexpr uint8_t kCr = 13;

constexpr const char kUsageText[] =
    "\r\n"
    "usage is: \"d>\" TAVIQ [/switch] [<InFile> [<OutFile>]] \r\n"
    "\r\n"
    "where /switch is one or more of:\r\n"
    "      /1 -> partial strip input\r\n"
    "      /S -> full strip input\r\n"
    "      /K -> keep output after syntax error\r\n"
    "\r\n"
    "<InFile>  specifies a script source file\r\n"
    "<OutFile> specifies the file to write\r\n$";

// The command tail, copied so that it can be upper-cased in place.
std::array<uint8_t, kTailSize> command_tail{};

// The reply to a prompt, as KB_READ leaves it.
std::array<uint8_t, kReplySize> reply{};

void put_text(const TextCursor& cursor) { DOS_STRDISP_CNT(cursor.at, cursor.left); }

void put_name(const char* expanded_name) {
  DOS_STRDISP_CNT(reinterpret_cast<const uint8_t*>(expanded_name),
                  static_cast<int16_t>(LEN_ASCIIZ(expanded_name)));
}

void new_line() { DOS_STRING_OUT("\r\n$"); }

// What is left of the text from the cursor, a line break, then the error's words.
void put_error_tail(const TextCursor& cursor, const char* dollar_words) {
  new_line();
  put_text(cursor);
  new_line();
  DOS_STRING_OUT(dollar_words);
}

void file_name_syntax_error(const TextCursor& cursor) {
  put_text(cursor);
  new_line();
  DOS_STRING_OUT("... File name syntax error\r\n$");
}

void open_error(const char* expanded_name) {
  DOS_STRING_OUT("Error opening file: $");
  put_name(expanded_name);
  new_line();
}

void close_file(FileState* file) {
  if (file->handle >= 0) (void)CLOSE(file->handle);
  file->open = 0;
  file->handle = -1;
}

// The name token at the cursor into an expanded name; false after the syntax
// error message. A name that does not get into the expanded name whole (too long,
// or holding bytes a name cannot carry) is such an error too: its cut form would
// open, create or delete another file than the one named. The cursor then stands
// at the start of the name.
bool take_name(TextCursor* cursor, char* expanded_name) {
  TextCursor start = *cursor;
  while (start.left > 0 && *start.at == ' ') {
    ++start.at;
    --start.left;
  }
  if (!GET_FNAME_TOKEN(cursor)) {
    file_name_syntax_error(*cursor);
    return false;
  }
  if (!fname_expand_whole(reinterpret_cast<const char*>(name_field.data()), expanded_name)) {
    *cursor = start;
    file_name_syntax_error(*cursor);
    return false;
  }
  return true;
}

// Shared by both prompts: the open routine is tried on each reply until it
// succeeds or the reply is empty.
bool prompt(const char* dollar_prompt, bool (*open)(TextCursor*)) {
  for (;;) {
    STRDISP(dollar_prompt);
    const int16_t length = KB_READ(reply.data(), kReplySize);
    if (length < 2 || reply[0] == kCr) return false;
    // No switch is typed here, so a '/' can only separate directories, as in a
    // host path: it becomes DOS's '\\', and a reply that starts with it is absolute.
    for (int16_t i = 0; i + 2 < length; ++i) {
      if (reply[static_cast<uint16_t>(i)] == '/') reply[static_cast<uint16_t>(i)] = '\\';
    }
    // Only the typed characters are offered; the token stops at their end.
    TextCursor cursor{reply.data(), static_cast<int16_t>(length - 2)};
    if (open(&cursor)) return true;
  }
}

// The name --HELP or --VERSION would open as the input file, tried as OPEN_INPUT
// tries it.
std::array<char, kExpandedNameSize> probe_name{};

// The command tail copied and upper-cased; its length.
uint8_t copy_tail(const uint8_t* tail) {
  const uint8_t length = tail[0] <= kTailChars ? tail[0] : kTailChars;
  MOVE(tail, command_tail.data(), static_cast<int16_t>(1 + length));
  command_tail[0] = length;
  command_tail[1u + length] = kCr;
  UPPER_CASE(command_tail.data() + 1, length);
  return length;
}

bool is_blank(uint8_t ch) { return ch == ' ' || ch == '\t'; }

// The text is the word, byte for byte.
bool is_word(const TextCursor& text, const char* word) {
  const uint16_t length = LEN_ASCIIZ(word);
  if (text.left != static_cast<int16_t>(length)) return false;
  for (uint16_t i = 0; i < length; ++i) {
    if (text.at[i] != static_cast<uint8_t>(word[i])) return false;
  }
  return true;
}

// Whether the input file the word names, as it stands or with ".CMD", is there to
// open. A name that cannot be expanded whole names no file.
bool input_file_exists(TextCursor word) {
  if (!GET_FNAME_TOKEN(&word)) return false;
  char* name = probe_name.data();
  if (!fname_expand_whole(reinterpret_cast<const char*>(name_field.data()), name)) return false;
  for (;;) {
    int16_t handle = -1;
    const DosError error = OPEN_RO(name, &handle);
    if (error == 0) {
      (void)CLOSE(handle);
      return true;
    }
    // Anything but "not found" (a folder, a file that may not be read) is there.
    if (error != kFileNotFound) return true;
    if (!ADD_DEFAULT_EXT(name)) return false;
  }
}

void put_asciiz(const char* text) {
  DOS_STRDISP_CNT(reinterpret_cast<const uint8_t*>(text), static_cast<int16_t>(LEN_ASCIIZ(text)));
}

}  // namespace

std::array<uint8_t, kNameFieldChars + 1> name_field{};

bool ANSWER_HELP_OR_VERSION() {
  const uint8_t* tail = DOS_COMMAND_TAIL();
  if (tail == nullptr) return false;
  const uint8_t length = copy_tail(tail);
  uint16_t start = 1;
  uint16_t end = 1u + length;
  while (start < end && is_blank(command_tail[start])) ++start;
  while (end > start && is_blank(command_tail[end - 1u])) --end;
  const TextCursor word{command_tail.data() + start, static_cast<int16_t>(end - start)};
  const bool help = is_word(word, "--HELP");
  if (!help && !is_word(word, "--VERSION")) return false;
  if (input_file_exists(word)) return false;
  if (help) {
    DOS_STRING_OUT(kUsageText);
    return true;
  }
  DOS_STRING_OUT("taviq ($");
  put_asciiz(kProjectName);
  DOS_STRING_OUT(") $");
  put_asciiz(kProjectVersion);
  new_line();
  return true;
}

bool PARSE_COMMAND_TAIL() {
  const uint8_t* tail = DOS_COMMAND_TAIL();
  if (tail == nullptr) {
    // The command line did not fit in a tail: refused whole, since a cut one would
    // name other files.
    DOS_STRING_OUT(kUsageText);
    put_error_tail(TextCursor{command_tail.data() + 1, 0}, "... Parameter error\r\n$");
    return false;
  }
  const uint8_t length = copy_tail(tail);

  TextCursor cursor{command_tail.data() + 1, length};
  uint8_t names = 0;
  while (cursor.left > 0) {
    const uint8_t ch = *cursor.at;
    if (ch == ' ' || ch == '\t') {
      ++cursor.at;
      --cursor.left;
      continue;
    }
    if (ch == '/') {
      // A '/' at the very end reads the closing CR as its letter.
      const TextCursor letter{cursor.at + 1, static_cast<int16_t>(cursor.left - 1)};
      if (!PARSE_SWITCH(*letter.at)) {
        DOS_STRING_OUT(kUsageText);
        put_error_tail(letter, "... Parameter error\r\n$");
        return false;
      }
      cursor.at += 2;
      cursor.left = static_cast<int16_t>(cursor.left - 2);
      continue;
    }
    ++names;
    if (names > 2) {
      DOS_STRING_OUT(kUsageText);
      put_error_tail(cursor, "... Parameter error\r\n$");
      return false;
    }
    if (!(names == 1 ? OPEN_INPUT(&cursor) : OPEN_OUTPUT(&cursor))) {
      put_error_tail(cursor, "... Parameter error\r\n$");
      return false;
    }
  }
  return true;
}

bool PARSE_SWITCH(uint8_t letter) {
  constexpr uint8_t kOn = 0xFF;
  switch (letter) {
    case 'X':
      run_options.tvect_dump = kOn;
      return true;
    case '1':
      run_options.partial_strip = kOn;
      run_options.output_wanted = kOn;
      return true;
    case 'T':
      return true;
    case 'S':
      run_options.full_strip = kOn;
      run_options.output_wanted = kOn;
      return true;
    case 'K':
      run_options.keep_output = kOn;
      return true;
    case 'Z':
      run_options.token_strip = kOn;
      run_options.output_wanted = kOn;
      return true;
    case 'P':
      run_options.prefix_strip = kOn;
      run_options.output_wanted = kOn;
      return true;
    default:
      return false;
  }
}

bool GET_FNAME_TOKEN(TextCursor* cursor) {
  while (cursor->left > 0 && *cursor->at == ' ') {
    ++cursor->at;
    --cursor->left;
  }
  const TextCursor start = *cursor;
  name_field.fill(' ');
  uint16_t copied = 0;
  while (cursor->left > 0) {
    const uint8_t ch = *cursor->at;
    if (ch == ' ' || ch == ';' || ch == ',' || ch == kCr) break;
    if (copied == kNameFieldChars) {
      *cursor = start;
      return false;
    }
    name_field[copied++] = ch;
    ++cursor->at;
    --cursor->left;
  }
  if (copied == 0) {
    *cursor = start;
    return false;
  }
  return true;
}

bool OPEN_INPUT(TextCursor* cursor) {
  close_file(&input_file);
  char* name = input_file.expanded_name.data();
  if (!take_name(cursor, name)) return false;
  int16_t handle = -1;
  for (;;) {
    // Read-write, so that a file marked read-only is refused as the source.
    const DosError error = OPEN_RW(name, &handle);
    if (error == 0) break;
    if (error == kFileNotFound && ADD_DEFAULT_EXT(name)) continue;
    open_error(name);
    return false;
  }
  input_file.handle = handle;
  input_file.open = 0xFF;
  DOS_STRING_OUT("Using file:     $");
  put_name(name);
  new_line();
  return true;
}

bool OPEN_OUTPUT(TextCursor* cursor) {
  close_file(&output_file);
  char* name = output_file.expanded_name.data();
  if (!take_name(cursor, name)) return false;
  int16_t handle = -1;
  // A name that leads to the source (another spelling, a link, the ".CMD" retry's
  // name) would be emptied by the create: it fails as a create that failed.
  if ((input_file.open != 0 && DOS_SAME_FILE(name, input_file.handle)) ||
      CREATE(name, 0, &handle) != 0) {
    open_error(name);
    return false;
  }
  // Until the loop has closed it, an interruption removes the output it leaves.
  DOS_WATCH_OUTPUT(name, handle);
  output_file.handle = handle;
  output_file.open = 0xFF;
  DOS_STRING_OUT("Output file is: $");
  put_name(name);
  new_line();
  return true;
}

bool ADD_DEFAULT_EXT(char* expanded_name) {
  constexpr char kExtension[] = ".CMD";
  constexpr uint16_t kExtensionChars = 4;
  uint16_t length = 0;
  while (length < kExpandedNameChars && expanded_name[length] != '\0') ++length;
  UPPER_CASE(reinterpret_cast<uint8_t*>(expanded_name), static_cast<int16_t>(length));
  while (length > 0 && expanded_name[length - 1] == ' ') --length;
  for (uint16_t i = length; i > 0; --i) {
    const char ch = expanded_name[i - 1];
    if (ch == '.') return false;
    if (ch == '\\' || ch == ':') break;
  }
  // The name may already fill its 81 characters: without room for the extension
  // it is treated as having one, and the first open's failure stands.
  if (length + kExtensionChars > kExpandedNameChars) return false;
  for (uint16_t i = 0; i <= kExtensionChars; ++i) expanded_name[length + i] = kExtension[i];
  return true;
}

bool PROMPT_INPUT() { return prompt("Input file:  $", OPEN_INPUT); }

bool PROMPT_OUTPUT() { return prompt("Output file: $", OPEN_OUTPUT); }

// 0 only for a source read to its end with nothing found and nothing lost: a run
// that stopped early, or whose read or write failed, would otherwise pass for clean.
uint8_t EXIT_CODE() {
  const bool clean =
      source_read_to_end != 0 && syntax_error_found == 0 && warning_found == 0 && file_error == 0;
  return clean ? 0 : 1;
}

void release_files() {
  close_file(&input_file);
  if (output_file.handle >= 0) (void)CLOSE(output_file.handle);
  output_file.handle = -1;
  DOS_RELEASE_OUTPUT(false);
}

void reset_run_control() {
  command_tail.fill(0);
  name_field.fill(' ');
  reply.fill(0);
  probe_name.fill(0);
}
