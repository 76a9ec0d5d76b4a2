// The JSON values the JSON and SARIF forms are made of, shared by the streaming
// writers and the whole-document builders.
#pragma once

#include <nlohmann/json.hpp>
#include <string>

#include "checker/checker.h"

namespace checker {

// One finding of the JSON form.
nlohmann::json finding_json(const Finding& finding);

// The SARIF rule of every code.
nlohmann::json sarif_rules();
// A file of the run as a SARIF artifact.
nlohmann::json sarif_artifact(const std::string& name);
// A finding of the file at that artifact index as a SARIF result.
nlohmann::json sarif_result(const std::string& name, size_t artifact, const Finding& finding);
// A file that could not be read, as a tool execution notification.
nlohmann::json sarif_notification(const std::string& name, const std::string& error);

}  // namespace checker
