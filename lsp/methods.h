// The methods the language server serves: one table from method name to handler,
// with what each handler adds to the capabilities of the initialize answer, so that
// the server offers exactly what it dispatches.
#pragma once

#include <nlohmann/json.hpp>
#include <span>
#include <string_view>

#include "lsp/context.h"

namespace lsp {

// A handler reads the message's params (an empty object when it had none) and gives
// the result of a request (ignored for a notification). A missing or mistyped field
// throws a json exception, which the dispatcher answers as invalid params.
using Handler = nlohmann::json (*)(Context& context, const nlohmann::json& params);

enum class Kind { kRequest, kNotification };

struct Method {
  std::string_view name;
  Handler handler;
  Kind kind;
  // JSON object merged into the capabilities of the initialize answer ("" for none).
  std::string_view capability;
};

// The table, in the order it is written.
[[nodiscard]] std::span<const Method> methods();
// The entry of a method name, or null.
[[nodiscard]] const Method* find_method(std::string_view name);
// The capabilities object of the initialize answer: every entry's capability merged.
[[nodiscard]] nlohmann::json capabilities();

}  // namespace lsp
