// Rename and prepareRename of labels: every definition and jump of the label gets the
// new name, refused with a reason when the new name would not be read as that label
// on every line it goes to, or is the name of another label once cut and folded.
#include <cctype>

#include "lsp/context.h"
#include "lsp/protocol.h"

namespace lsp {

using nlohmann::json;

namespace {

// The label's sites: its definitions, then its references.
std::vector<LabelSite> sites_of(const Analysis& a, const std::string& name) {
  std::vector<LabelSite> out;
  for (const auto* list : {&a.definitions, &a.references}) {
    for (const LabelSite& s : *list) {
      if (s.name == name) out.push_back(s);
    }
  }
  return out;
}

// The name as the checks compare it: at most 8 significant characters, upper case.
std::string significant(std::string_view word) {
  std::string name;
  for (size_t i = 0; i < word.size() && name.size() < kLabelNameChars; ++i) {
    name.push_back(static_cast<char>(fold_upper(static_cast<uint8_t>(word[i]))));
  }
  return name;
}

// Why the new name cannot replace the label at its sites, or empty: each line with
// the new name put in is read again and must define or name exactly the new label.
std::string refusal(Document& doc, const std::vector<LabelSite>& sites,
                    const std::string& new_name) {
  if (new_name.empty()) return "a label needs a name";
  for (const char c : new_name) {
    const auto u = static_cast<unsigned char>(c);
    if (!(std::isalnum(u) || c == '@' || c == '^' || c == '_') || u >= 0x80) {
      return "\"" + new_name + "\" is not a label: a label is letters, digits, @, ^ and _";
    }
  }
  const std::string folded = significant(new_name);
  std::string lines;
  uint32_t last = UINT32_MAX;
  std::vector<bool> defines;
  std::vector<uint32_t> original;
  for (const LabelSite& s : sites) {
    if (s.line == last) continue;
    std::string line(doc.index->line(doc.text, s.line));
    // Every site of this line, from the right so the columns stay good.
    for (auto it = sites.rbegin(); it != sites.rend(); ++it) {
      if (it->line == s.line) line.replace(it->begin, it->end - it->begin, new_name);
    }
    lines += line + "\r\n";
    defines.push_back(doc.analysis.lines[s.line].code == kLabelLine);
    original.push_back(s.line);
    last = s.line;
  }
  const LineIndex index(lines);
  const Analysis again = analyse(lines, index, doc.cache);
  for (size_t i = 0; i < defines.size(); ++i) {
    const std::vector<LabelSite>& list = defines[i] ? again.definitions : again.references;
    bool found = false;
    for (const LabelSite& s : list) found = found || (s.line == i && s.name == folded);
    if (!found) {
      return "\"" + new_name + "\" would not be read as a label " +
             (defines[i] ? "definition" : "target") + " on line " + std::to_string(original[i] + 1);
    }
  }
  return "";
}

}  // namespace

json prepare_rename(Context& context, const json& params) {
  Position p;
  LabelSite site;
  Document* at = context.documents.at_position(params, &p);
  if (at == nullptr || !at->label_under(p, &site)) return nullptr;
  const std::string_view line = at->index->line(at->text, site.line);
  return {{"range", range_json(at->text, *at->index, site.line, site.begin, site.end)},
          {"placeholder", std::string(line.substr(site.begin, site.end - site.begin))}};
}

json rename(Context& context, const json& params) {
  Position p;
  LabelSite site;
  Document* at = context.documents.at_position(params, &p);
  if (at == nullptr) return nullptr;
  if (!at->label_under(p, &site)) throw RequestRefused("only labels can be renamed");
  Document& doc = *at;
  const std::string new_name = params.at("newName").get<std::string>();
  const std::vector<LabelSite> sites = sites_of(doc.analysis, site.name);
  const std::string folded = significant(new_name);
  if (folded != site.name) {
    for (const LabelSite& d : doc.analysis.definitions) {
      if (d.name == folded) {
        throw RequestRefused("\"" + new_name + "\" is the label " + folded +
                             " already, defined on line " + std::to_string(d.line + 1));
      }
    }
  }
  if (const std::string why = refusal(doc, sites, new_name); !why.empty()) {
    throw RequestRefused(why);
  }
  json edits = json::array();
  for (const LabelSite& s : sites) {
    edits.push_back({{"range", range_json(doc.text, *doc.index, s.line, s.begin, s.end)},
                     {"newText", new_name}});
  }
  const std::string uri = params["textDocument"]["uri"];
  return {{"changes", {{uri, edits}}}};
}

}  // namespace lsp
