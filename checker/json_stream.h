// JSON text written as it goes, laid out as nlohmann-json lays out a whole document
// (dump with an indent of 2): the containers are opened and closed here, every key
// and value is printed by nlohmann-json, bytes that are not UTF-8 replaced.
#pragma once

#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <vector>

#include "checker/report.h"

namespace checker {

class JsonStream {
 public:
  explicit JsonStream(TextOut& out) : out_(out) {}

  void begin_object();
  void begin_array();
  void end();  // closes the innermost container
  void key(std::string_view name);
  void value(const nlohmann::json& value);
  // A value rendered by render() at this depth.
  void rendered(std::string_view text);
  // The value's text for the place of the next element or key's value.
  [[nodiscard]] std::string render(const nlohmann::json& value) const {
    return render_at(value, levels_.size());
  }
  // The value's text as an element of a container that is the depth-th one open.
  [[nodiscard]] static std::string render_at(const nlohmann::json& value, size_t depth);
  // The line break after the document.
  void finish() { out_.write("\n"); }

 private:
  struct Level {
    bool object;
    bool any = false;
  };
  void before_element();

  TextOut& out_;
  std::vector<Level> levels_;
  bool after_key_ = false;
};

}  // namespace checker
