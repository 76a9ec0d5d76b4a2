// Findings as records: each field in order, places as line, column, line offset and
// end column.
#include "checker/finding_record.h"

namespace checker {

namespace {

// Turns a Finding into a length-prefixed record in a Spill and back. spill_finding builds the
// whole record in memory, then writes its length and its bytes; next_finding reads them in the
// same two steps and decodes the fields. Nothing in a record names its fields, so writer and
// reader must keep the same order and widths, and a change to one needs the same change in the
// other.
void put_position(std::string* record, Position at) {
  put_u32(record, at.line);
  put_u32(record, at.column);
  put_u64(record, at.line_offset);
  put_u32(record, at.end_column);
}

// Stops at the first field that cannot be read, so *at may be partly filled on false.
bool get_position(RecordReader& reader, Position* at) {
  return reader.u32(&at->line) && reader.u32(&at->column) && reader.u64(&at->line_offset) &&
         reader.u32(&at->end_column);
}

}  // namespace

bool spill_finding(Spill& spill, const Finding& finding) {
  std::string record;
  put_u32(&record, static_cast<uint32_t>(finding.code));
  put_u32(&record, static_cast<uint32_t>(finding.severity));
  put_position(&record, finding.at);
  put_text(&record, finding.message);
  put_text(&record, finding.classic);
  put_u32(&record, finding.classic_line);
  // The count goes before the places, as next_finding needs it to know how many to read.
  put_u32(&record, static_cast<uint32_t>(finding.related.size()));
  for (const Related& related : finding.related) {
    put_position(&record, related.at);
    put_text(&record, related.message);
  }
  put_u32(&record, static_cast<uint32_t>(finding.fixes.size()));
  for (const Fix& fix : finding.fixes) {
    put_text(&record, fix.description);
    put_position(&record, fix.at);
    put_text(&record, fix.text);
  }
  // The length can be written only once the record is complete. It does not count its own four
  // bytes, which next_finding reads separately.
  std::string head;
  put_u32(&head, static_cast<uint32_t>(record.size()));
  return spill.write(head) && spill.write(record);
}

bool next_finding(Spill& spill, Finding* finding, bool* broken) {
  *broken = false;
  std::string bytes;
  // A failed read here leaves *broken false, which is how a caller tells the end of the store or a
  // read error from a damaged record.
  if (!spill.read(4, &bytes)) return false;
  uint32_t size = 0;
  RecordReader head(bytes);
  *broken = !head.u32(&size) || !spill.read(size, &bytes);
  if (*broken) return false;
  RecordReader reader(bytes);
  uint32_t code = 0;
  uint32_t severity = 0;
  uint32_t related = 0;
  *finding = Finding{};
  *broken = !reader.u32(&code) || code >= kCodeCount || !reader.u32(&severity) || severity > 2 ||
            !get_position(reader, &finding->at) || !reader.text(&finding->message) ||
            !reader.text(&finding->classic) || !reader.u32(&finding->classic_line) ||
            !reader.u32(&related) || related > size;
  finding->code = static_cast<Code>(code);
  finding->severity = static_cast<Severity>(severity);
  // The count was checked against the record's size, which bounds this loop when the count is
  // damaged. The first place that cannot be read also ends it.
  for (uint32_t i = 0; !*broken && i < related; ++i) {
    Related place;
    *broken = !get_position(reader, &place.at) || !reader.text(&place.message);
    finding->related.push_back(std::move(place));
  }
  uint32_t fixes = 0;
  *broken = *broken || !reader.u32(&fixes) || fixes > size;
  for (uint32_t i = 0; !*broken && i < fixes; ++i) {
    Fix fix;
    *broken =
        !reader.text(&fix.description) || !get_position(reader, &fix.at) || !reader.text(&fix.text);
    finding->fixes.push_back(std::move(fix));
  }
  return !*broken;
}

}  // namespace checker
