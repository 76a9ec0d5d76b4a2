// Writing a driver call's request and taking a byte stream apart into calls.
#include "library/voice_wire.h"

// Turns one driver call into request bytes and rebuilds calls from a stream that may arrive in
// pieces. Both directions look the function byte up in the same facts table to learn which payload
// follows. The encoder gives 0 on failure, when request may already be partly written. The decoder
// keeps its state between calls of take, which stops after one complete call, so a caller passes
// the remaining bytes in again.
size_t encode_voice_request(uint8_t function, uint16_t value, const uint8_t* dollar_text,
                            std::span<uint8_t> request) {
  const VoiceFunctionFacts* facts = voice_function_facts(function);
  if (facts == nullptr || request.empty()) {
    return 0;
  }
  size_t length = 0;
  request[length++] = function;
  switch (facts->payload) {
    case VoicePayload::kNone:
      break;
    case VoicePayload::kWord: {
      if (request.size() < 1 + kVoiceReplySize) {
        return 0;
      }
      for (const uint8_t byte : encode_voice_word(value)) {
        request[length++] = byte;
      }
      break;
    }
    case VoicePayload::kDollarText: {
      if (dollar_text == nullptr) {
        return 0;
      }
      for (size_t i = 0;; ++i) {
        // Tested before each byte is read, the '$' included: with room for 4, "AB$" fits after the
        // function byte and "ABC$" gives 0.
        if (length >= request.size()) {
          return 0;  // too long for one request: the driver never sees it
        }
        request[length++] = dollar_text[i];
        if (dollar_text[i] == '$') {
          break;
        }
      }
      break;
    }
  }
  return length;
}

size_t VoiceCallDecoder::take(std::span<const uint8_t> bytes) {
  complete_ = false;
  size_t used = 0;
  while (used < bytes.size() && !complete_) {
    const uint8_t b = bytes[used++];
    switch (state_) {
      case State::kFunction: {
        // The fields are reset here and not when a call ends, so that call() can still describe
        // the finished one.
        function_ = b;
        value_ = 0;
        text_received_ = 0;
        text_kept_ = 0;
        const VoiceFunctionFacts* facts = voice_function_facts(b);
        const VoicePayload payload = facts != nullptr ? facts->payload : VoicePayload::kNone;
        if (payload == VoicePayload::kDollarText) {
          state_ = State::kText;
        } else if (payload == VoicePayload::kWord) {
          state_ = State::kValueLow;
        } else {
          complete_ = true;
        }
        break;
      }
      case State::kText:
        if (b == '$') {
          text_[text_kept_++] = '$';  // the room after kTextLimit is for it
          state_ = State::kFunction;
          complete_ = true;
        } else {
          // Bytes beyond the limit are still counted, which is how call() knows of the cut: 4096
          // is whole, 4097 is cut.
          if (text_kept_ < kTextLimit) {
            text_[text_kept_++] = b;
          }
          ++text_received_;
        }
        break;
      case State::kValueLow:
        value_ = b;
        state_ = State::kValueHigh;
        break;
      case State::kValueHigh:
        value_ = static_cast<uint16_t>(value_ | (b << 8));
        state_ = State::kFunction;
        complete_ = true;
        break;
    }
  }
  return used;
}

VoiceCallDecoder::Call VoiceCallDecoder::call() const {
  Call call;
  call.function = function_;
  call.value = value_;
  // A view into text_, not a copy: a later take overwrites the bytes.
  call.text = std::span<const uint8_t>(text_.data(), text_kept_);
  call.cut = text_received_ > kTextLimit;
  return call;
}

size_t VoiceCallDecoder::payload_received() const {
  switch (state_) {
    case State::kText:
      return text_received_;
    case State::kValueHigh:
      return 1;
    // Between calls text_received_ still holds the last string's count, so it is not used here.
    case State::kFunction:
    case State::kValueLow:
      break;
  }
  return 0;
}
