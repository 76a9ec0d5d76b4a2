// The voice driver's wire form: one driver call as bytes on the driver's stream
// socket, and its answer. The host layer writes requests with encode_voice_request;
// VOICE.EXE and the test drivers read them with VoiceCallDecoder. Where the socket is
// lies with the host (voice_socket_path in host_posix.h).
//
// | function  | byte | request after the function byte  | answer word |
// |-----------|------|----------------------------------|-------------|
// | speak     | 0x00 | the string up to and with its '$' | 0           |
// | set pitch | 0x01 | the 16-bit value                 | 0           |
// | set rate  | 0x02 | the 16-bit value                 | 0           |
// | identify  | 0x62 | nothing                          | 0x5644      |
// | release   | 0x63 | nothing                          | 0           |
//
// Numbers are little-endian. The answer is one 16-bit word, sent once the driver has
// taken the request. A driver takes any other byte as a call without payload and
// answers it with 0. A driver with no room for a connection says so (kVoiceBusy).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

// The driver's functions, in AH of the interrupt call and as the request's first byte.
enum class VoiceFunction : uint8_t {
  SPEAK = 0x00,      // DS:BX a '$'-terminated phoneme string
  SET_PITCH = 0x01,  // CX the value
  SET_RATE = 0x02,   // CX the value
  IDENTIFY = 0x62,   // answers the identification word in AX
  RELEASE = 0x63,
};

// What follows the function byte in a request.
enum class VoicePayload : uint8_t { kNone, kDollarText, kWord };

struct VoiceFunctionFacts {
  VoiceFunction function;
  const char* name;  // as the driver's journal writes it
  VoicePayload payload;
};

inline constexpr std::array<VoiceFunctionFacts, 5> kVoiceFunctions = {{
    {VoiceFunction::SPEAK, "speak", VoicePayload::kDollarText},
    {VoiceFunction::SET_PITCH, "set pitch", VoicePayload::kWord},
    {VoiceFunction::SET_RATE, "set rate", VoicePayload::kWord},
    {VoiceFunction::IDENTIFY, "identify", VoicePayload::kNone},
    {VoiceFunction::RELEASE, "release", VoicePayload::kNone},
}};

constexpr bool voice_functions_in_order() {
  for (size_t i = 1; i < kVoiceFunctions.size(); ++i) {
    if (kVoiceFunctions[i - 1].function >= kVoiceFunctions[i].function) {
      return false;
    }
  }
  return true;
}
static_assert(voice_functions_in_order(), "kVoiceFunctions is sorted by function byte");

// The facts of a function byte, or null for a byte that is no function.
constexpr const VoiceFunctionFacts* voice_function_facts(uint8_t byte) {
  for (const VoiceFunctionFacts& facts : kVoiceFunctions) {
    if (static_cast<uint8_t>(facts.function) == byte) {
      return &facts;
    }
  }
  return nullptr;
}

inline constexpr uint16_t kVoiceIdentification = 0x5644;  // the driver's answer to identify
inline constexpr size_t kVoiceReplySize = 2;
// A driver that serves as many connections as it can take sends this word at once on a
// new one, reads nothing from it and closes it: no call on it was taken, so a host may
// send its call again on a new connection later. No call is ever answered so.
inline constexpr uint16_t kVoiceBusy = 0xFFFF;

// The answer word a driver gives to a function byte: the identification for identify,
// 0 for everything else.
constexpr uint16_t voice_reply_word(uint8_t function) {
  return function == static_cast<uint8_t>(VoiceFunction::IDENTIFY) ? kVoiceIdentification : 0;
}

constexpr std::array<uint8_t, kVoiceReplySize> encode_voice_word(uint16_t word) {
  return {static_cast<uint8_t>(word & 0xFF), static_cast<uint8_t>(word >> 8)};
}

constexpr uint16_t decode_voice_word(std::span<const uint8_t, kVoiceReplySize> bytes) {
  return static_cast<uint16_t>(bytes[0] | (bytes[1] << 8));
}

// Writes the request of one call into request: the function byte, then for speak the
// bytes of dollar_text up to and with its '$', for set pitch and set rate the value.
// Gives the request's length, or 0 when the byte is no function, dollar_text is null
// or has no '$' within the room of request.
[[nodiscard]] size_t encode_voice_request(uint8_t function, uint16_t value,
                                          const uint8_t* dollar_text, std::span<uint8_t> request);

// Takes the calls of one connection apart from its byte stream, however the bytes
// arrive. A speak string is kept up to kTextLimit bytes before its '$'; the rest is
// read and dropped, and the call says it was cut.
class VoiceCallDecoder {
 public:
  static constexpr size_t kTextLimit = 4096;

  struct Call {
    uint8_t function = 0;
    std::span<const uint8_t> text;  // speak: the string as kept, its '$' included
    uint16_t value = 0;             // set pitch, set rate
    bool cut = false;               // speak: the string was longer than kTextLimit
  };

  // Takes bytes up to the end of the next call and gives how many it took; when that
  // call is complete, complete() is true and call() describes it until the next take.
  size_t take(std::span<const uint8_t> bytes);
  bool complete() const { return complete_; }
  Call call() const;

  // True while a call has begun and not ended.
  bool mid_call() const { return state_ != State::kFunction; }
  // Of the unfinished call: its function byte and the payload bytes received so far.
  uint8_t function() const { return function_; }
  size_t payload_received() const;

 private:
  enum class State : uint8_t { kFunction, kText, kValueLow, kValueHigh };

  State state_ = State::kFunction;
  bool complete_ = false;
  uint8_t function_ = 0;
  uint16_t value_ = 0;
  size_t text_received_ = 0;  // bytes of the speak string before its '$', kept or not
  size_t text_kept_ = 0;
  std::array<uint8_t, kTextLimit + 1> text_{};
};
