// Streamed JSON text: separators and indents where nlohmann-json's dump puts them.
#include "checker/json_stream.h"

namespace checker {

namespace {

// Writes a JSON document piece by piece while levels_ holds the open containers. Keys, values and
// opening brackets all pass through before_element, which places the comma, line break and indent;
// right after a key it writes nothing, so the value stays on the key's line. Callers must give a
// key before each value in an object and end each container they begin.
std::string dump(const nlohmann::json& value) {
  return value.dump(2, ' ', false, nlohmann::json::error_handler_t::replace);
}

}  // namespace

void JsonStream::before_element() {
  if (after_key_) {
    after_key_ = false;
    return;
  }
  if (levels_.empty()) return;
  Level& level = levels_.back();
  out_.write(level.any ? ",\n" : "\n");
  level.any = true;
  out_.write(std::string(levels_.size() * 2, ' '));
}

void JsonStream::begin_object() {
  before_element();
  out_.write("{");
  // Pushed after before_element, which has to indent for the parent and mark the parent as filled.
  levels_.push_back(Level{true});
}

void JsonStream::begin_array() {
  before_element();
  out_.write("[");
  levels_.push_back(Level{false});
}

void JsonStream::end() {
  if (levels_.empty()) return;
  const Level level = levels_.back();
  // Popped before the indent is written, so the closing bracket lines up with the parent's
  // elements. An empty container closes on its own line as "{}" or "[]".
  levels_.pop_back();
  if (level.any) {
    out_.write("\n");
    out_.write(std::string(levels_.size() * 2, ' '));
  }
  out_.write(level.object ? "}" : "]");
}

void JsonStream::key(std::string_view name) {
  before_element();
  out_.write(dump(nlohmann::json(std::string(name))));
  out_.write(": ");
  after_key_ = true;
}

void JsonStream::value(const nlohmann::json& value) { rendered(render(value)); }

void JsonStream::rendered(std::string_view text) {
  before_element();
  out_.write(text);
}

// Only lines after the first are indented, since before_element indents the first. At depth 1, an
// object's members move from 2 blanks to 4 and its closing brace from 0 to 2.
std::string JsonStream::render_at(const nlohmann::json& value, size_t depth) {
  const std::string text = dump(value);
  const std::string indent(depth * 2, ' ');
  std::string placed;
  placed.reserve(text.size());
  // A line break in the dump is always between elements: strings hold it escaped.
  for (char ch : text) {
    placed += ch;
    if (ch == '\n') placed += indent;
  }
  return placed;
}

}  // namespace checker
