// The SSML zsay reads with -m: the text of a <speak> document as pieces to say, with the
// changes of rate and pitch between them. Tags zsay does not know are skipped with
// their attributes and never read out; the text inside them is read. Saying the pieces
// is left to zsay.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

struct SsmlPiece {
  enum class Kind : uint8_t {
    kText,   // text: plain text for the normaliser, on one line
    kRate,   // value: the rate in words per minute from here on
    kPitch,  // value: the pitch, 0-100, from here on
  };
  Kind kind;
  std::string text;
  uint16_t value = 0;
};

// The pieces of a document. Supported: <speak>, <break> (strength, time: a pause said
// as a comma, or as a sentence end from strong or 500 ms up), <say-as interpret-as=
// "characters" (also "spell-out"), "cardinal", "ordinal", "date" (format mdy, dmy or
// ymd), "telephone">, <sub alias>, <prosody rate pitch volume> (volume is read and
// not applied: the driver has no call for it); the entities &amp; &lt; &gt; &quot;
// &apos; and numeric ones below 128; comments and <?...?> skipped. normal_rate and
// normal_pitch are what prosody scales and what its end returns to.
std::vector<SsmlPiece> read_ssml(std::string_view document, uint16_t normal_rate,
                                 uint16_t normal_pitch);
