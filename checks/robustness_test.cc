// Random and truncated TVECTs through every check: under the sanitizer build any
// read outside the TVECT buffer or the tables fails the run.
#include <random>

#include "checks/test_support.h"

namespace {

using Robustness = ChecksTest;

TEST_F(Robustness, MalformedTvectsStayInBounds) {
  std::mt19937 random(20261220);
  // Fragments that look like tokens, so walks go deep before they meet garbage.
  const uint8_t fragments[][6] = {
      {0x05, 0x01, 'A', 0x00, 0, 0}, {0x05, 0x00, 0, 0, 0, 0},    {0x05, 0x02, 0, 0, 1, 0},
      {0x01, 30, 0, 0, 0, 0},        {0x03, 0xFF, 0, 0, 0, 0},    {0x04, 0x01, 'Z', 0, 0, 0},
      {0x05, 0xFF, 0, 0, 0, 0},      {0x05, 0x01, 0x57, 0, 0, 0},
  };
  const uint16_t codes[] = {0, 1, 18, 37, 47, 54, 57, 59, 61, 86, 87, 89, 117, 154, 168, 1003};
  for (int round = 0; round < 20000; ++round) {
    if (round % 500 == 0) reset_checks();
    TvectBuilder built;
    built.head(codes[random() % std::size(codes)]);
    const int pieces = static_cast<int>(random() % 80);
    for (int i = 0; i < pieces; ++i) {
      const auto& piece = fragments[random() % std::size(fragments)];
      const size_t take = 1 + random() % 6;
      for (size_t b = 0; b < take; ++b) built.bytes({piece[b]});
      if (random() % 4 == 0) built.bytes({static_cast<uint8_t>(random())});
    }
    const uint16_t lengths[] = {static_cast<uint16_t>(random() % 300), 0xFFFF, 256, 255};
    line_ = built.load_with_length(lengths[random() % std::size(lengths)],
                                   static_cast<uint16_t>(round));
    CHECK_LABEL_DEFINITION(line_, sink_);
    CHECK_DOMAINS(line_, sink_);
    CHECK_VARIABLES(line_, sink_);
    take_output();
  }
  LIST_UNDEFINED_LABELS(sink_);
  LIST_INCOMPLETE_DOMAINS(sink_);
  REPORT_VARIABLES();
  EXPECT_LE(label_count, kLabelCapacity);
  EXPECT_EQ(domain_depth, 0);
}

}  // namespace
