// The driver's request decoder (VoiceCallDecoder) on any byte stream of one connection,
// handed over in pieces the first input byte chooses. Beyond not crashing: every take
// uses at least one byte and stops at the end of a call; the calls found are the same
// whatever the pieces (one byte at a time, the whole stream, the chosen pieces); each
// call agrees with a reading of the wire form written apart from the decoder's state
// machine (function byte, then a '$'-ended string or a 16-bit word, by the function's
// facts); a speak string keeps at most 4,096 bytes before its '$' and is marked cut
// exactly when more came; a call not cut encodes back to the bytes it was read from.
#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "fuzz/fuzz_check.h"
#include "library/voice_wire.h"

namespace {

constexpr size_t kMaxStream = 3 * VoiceCallDecoder::kTextLimit;
constexpr size_t kPieces[] = {1, 2, 3, 7, 64, 4095, 4096, 4097};

struct Seen {
  uint8_t function;
  std::vector<uint8_t> text;
  uint16_t value;
  bool cut;
  bool operator==(const Seen&) const = default;
};

// The stream taken apart in pieces of `piece` bytes (0: the whole stream at once).
std::vector<Seen> decode(std::span<const uint8_t> stream, size_t piece, bool* mid_call) {
  VoiceCallDecoder decoder;
  std::vector<Seen> calls;
  size_t at = 0;
  while (at < stream.size()) {
    const size_t size = piece == 0 ? stream.size() - at : std::min(piece, stream.size() - at);
    std::span<const uint8_t> bytes = stream.subspan(at, size);
    while (!bytes.empty()) {
      const size_t used = decoder.take(bytes);
      require(used >= 1 && used <= bytes.size(), "a take uses between one byte and all");
      require(decoder.complete() || used == bytes.size(),
              "a take stops early only at the end of a call");
      if (decoder.complete()) {
        const VoiceCallDecoder::Call call = decoder.call();
        calls.push_back(
            {call.function, {call.text.begin(), call.text.end()}, call.value, call.cut});
      }
      bytes = bytes.subspan(used);
    }
    at += size;
  }
  *mid_call = decoder.mid_call();
  return calls;
}

// The wire form read by its rules, not by the decoder's states.
std::vector<Seen> reference(std::span<const uint8_t> stream, bool* mid_call) {
  std::vector<Seen> calls;
  size_t at = 0;
  *mid_call = false;
  while (at < stream.size()) {
    const uint8_t function = stream[at++];
    const VoiceFunctionFacts* facts = voice_function_facts(function);
    const VoicePayload payload = facts != nullptr ? facts->payload : VoicePayload::kNone;
    if (payload == VoicePayload::kDollarText) {
      const auto dollar = std::find(stream.begin() + static_cast<std::ptrdiff_t>(at), stream.end(),
                                    static_cast<uint8_t>('$'));
      if (dollar == stream.end()) {
        *mid_call = true;
        break;
      }
      const size_t length = static_cast<size_t>(dollar - stream.begin()) - at;
      const size_t kept = std::min(length, VoiceCallDecoder::kTextLimit);
      std::vector<uint8_t> text(stream.begin() + static_cast<std::ptrdiff_t>(at),
                                stream.begin() + static_cast<std::ptrdiff_t>(at + kept));
      text.push_back('$');
      calls.push_back({function, text, 0, length > VoiceCallDecoder::kTextLimit});
      at += length + 1;
    } else if (payload == VoicePayload::kWord) {
      if (stream.size() - at < 2) {
        *mid_call = true;
        break;
      }
      calls.push_back(
          {function, {}, static_cast<uint16_t>(stream[at] | stream[at + 1] << 8), false});
      at += 2;
    } else {
      calls.push_back({function, {}, 0, false});
    }
  }
  return calls;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1 || size > kMaxStream + 1) return 0;
  const size_t chosen = kPieces[data[0] % std::size(kPieces)];
  const std::span<const uint8_t> stream(data + 1, size - 1);

  bool want_mid = false;
  const std::vector<Seen> want = reference(stream, &want_mid);
  for (const size_t piece : {static_cast<size_t>(1), static_cast<size_t>(0), chosen}) {
    bool mid = false;
    const std::vector<Seen> got = decode(stream, piece, &mid);
    require(got == want, "the calls are the wire form's, whatever the pieces");
    require(mid == want_mid, "an unfinished last call is seen as one");
  }

  std::array<uint8_t, VoiceCallDecoder::kTextLimit + 8> request{};
  for (const Seen& call : want) {
    require(call.text.size() <= VoiceCallDecoder::kTextLimit + 1, "a kept string fits");
    if (call.cut || voice_function_facts(call.function) == nullptr) continue;
    const size_t length = encode_voice_request(
        call.function, call.value, call.text.empty() ? nullptr : call.text.data(), request);
    const VoicePayload payload = voice_function_facts(call.function)->payload;
    if (payload == VoicePayload::kDollarText) {
      require(length == call.text.size() + 1 && request[0] == call.function &&
                  std::equal(call.text.begin(), call.text.end(), request.begin() + 1),
              "a speak call encodes back to its bytes");
    } else if (payload == VoicePayload::kWord) {
      require(length == 3 && request[1] == (call.value & 0xFF) && request[2] == (call.value >> 8),
              "a word call encodes back to its bytes");
    } else {
      require(length == 1 && request[0] == call.function, "a bare call encodes to its byte");
    }
  }
  return 0;
}
