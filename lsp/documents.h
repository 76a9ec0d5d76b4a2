// The document notifications (didOpen, didChange, didSave, didClose) and the
// diagnostics published for them.
#pragma once

#include "lsp/context.h"

namespace lsp {

// Checks every document changed since its last diagnostics and publishes them.
void publish_changed(Context& context);

}  // namespace lsp
