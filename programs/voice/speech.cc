// The synthesis thread and its use of espeak-ng. All espeak-ng calls after start()
// are made on the thread.
#include "programs/voice/speech.h"

#include <espeak-ng/speak_lib.h>
#include <strings.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>

namespace {

int synth_callback(short* samples, int count, espeak_EVENT* events) {
  // The samples belong to the Speech whose pointer say() gave espeak_Synth as user data. The test
  // sound in start() passes null there, so anything it produces is dropped here.
  if (samples != nullptr && count > 0 && events != nullptr && events->user_data != nullptr) {
    static_cast<Speech*>(events->user_data)
        ->take_samples(reinterpret_cast<const int16_t*>(samples), static_cast<size_t>(count));
  }
  return 0;  // go on
}

}  // namespace

int espeak_rate(uint16_t value) {
  // Zero has to be tested before the lower limit, or it would be raised to the minimum instead of
  // meaning the normal rate.
  if (value == 0) {
    return kNormalRate;
  }
  if (value < espeakRATE_MINIMUM) {
    return espeakRATE_MINIMUM;
  }
  return value > espeakRATE_MAXIMUM ? espeakRATE_MAXIMUM : value;
}

int espeak_pitch(uint16_t value) { return value > 100 ? 100 : value; }

const char* espeak_version() { return espeak_Info(nullptr); }

Speech::~Speech() {
  // The thread writes to room_fd_, so it must be joined before the descriptor is closed.
  finish(false);
  if (room_fd_ >= 0) {
    ::close(room_fd_);
  }
}

namespace {

// Whether a voice speaks this language (compared without regard to case); espeak-ng
// gives some voice for any language asked for.
bool language_offered(const std::string& language) {
  const espeak_VOICE** voices = espeak_ListVoices(nullptr);
  for (size_t v = 0; voices != nullptr && voices[v] != nullptr; ++v) {
    // languages: a priority byte and a NUL-terminated name, repeated, then a NUL.
    for (const char* l = voices[v]->languages; l != nullptr && l[0] != 0;
         l += std::strlen(l + 1) + 2) {
      // The name starts one byte in, after the priority byte. An entry for "en-us" takes 1 + 5 + 1
      // = 7 bytes, which is the step of strlen + 2 in the loop.
      if (strcasecmp(l + 1, language.c_str()) == 0) {
        return true;
      }
    }
  }
  return false;
}

}  // namespace

// Sets up and shuts down espeak-ng's process-wide state by itself, so it must not run while a
// Speech is started. On failure *text is left as it was.
bool list_voices(const std::string& language, std::string* text, std::string* error) {
  if (espeak_Initialize(AUDIO_OUTPUT_SYNCHRONOUS, 0, nullptr, 0) <= 0) {
    *error = "espeak-ng could not be set up (is espeak-ng-data installed?)";
    return false;
  }
  text->clear();
  const espeak_VOICE** voices = espeak_ListVoices(nullptr);
  for (size_t v = 0; voices != nullptr && voices[v] != nullptr; ++v) {
    // languages: a priority byte and a NUL-terminated name, repeated, then a NUL.
    const char* languages = voices[v]->languages;
    const std::string first = languages != nullptr && languages[0] != 0 ? languages + 1 : "";
    // Only a voice's first language is compared, as a prefix and with regard to case: "en" matches
    // "en-us", and an empty string matches every voice.
    if (first.rfind(language, 0) != 0) {
      continue;
    }
    *text += first + " " + (voices[v]->name != nullptr ? voices[v]->name : "") + " " +
             (voices[v]->identifier != nullptr ? voices[v]->identifier : "") + "\n";
  }
  espeak_Terminate();
  return true;
}

bool Speech::start(SoundOutput output, WavFile* wav, Note note, std::string* error) {
  output_ = output;
  wav_ = wav;
  note_ = std::move(note);
  // Synchronous modes: each espeak_Synth returns once its sound is written or played.
  const espeak_AUDIO_OUTPUT mode =
      output == SoundOutput::kWav ? AUDIO_OUTPUT_SYNCHRONOUS : AUDIO_OUTPUT_SYNCH_PLAYBACK;
  const int sample_rate = espeak_Initialize(mode, 0, nullptr, 1 << 15);
  if (sample_rate <= 0) {
    *error = "espeak-ng could not be set up (is espeak-ng-data installed?)";
    return false;
  }
  // A voice by its name ("en-us"), else by its language ("en-gb"), as espeak-ng's
  // own program finds it.
  espeak_VOICE wanted{};
  wanted.languages = settings_.voice.c_str();
  // Selection by properties accepts nearly any language and falls back to some voice, so
  // language_offered() must confirm the language first; otherwise a misspelt name would speak in
  // the wrong voice.
  if (espeak_SetVoiceByName(settings_.voice.c_str()) != EE_OK &&
      (!language_offered(settings_.voice) || espeak_SetVoiceByProperties(&wanted) != EE_OK)) {
    *error = "espeak-ng has no voice " + settings_.voice + " (VOICE.EXE --voices lists them)";
    // started_ is still false on the failure paths, so finish() would return early; each path
    // after a successful set-up must shut espeak-ng down itself.
    espeak_Terminate();
    return false;
  }
  espeak_SetSynthCallback(synth_callback);
  espeak_SetParameter(espeakRATE, kNormalRate, 0);
  espeak_SetParameter(espeakPITCH, kNormalPitch, 0);
  if (settings_.amplitude >= 0) {
    espeak_SetParameter(espeakVOLUME, settings_.amplitude, 0);
  }
  if (settings_.word_gap >= 0) {
    espeak_SetParameter(espeakWORDGAP, settings_.word_gap, 0);
  }
  if (output == SoundOutput::kAudio) {
    // A short pause, played: espeak-ng opens the device only when it plays.
    constexpr char kSilence[] = "[[_]]";
    if (espeak_Synth(kSilence, sizeof kSilence, 0, POS_CHARACTER, 0,
                     espeakCHARS_8BIT | espeakPHONEMES, nullptr, nullptr) != EE_OK) {
      *error =
          "no audio device could be opened, so nothing would be heard (write the speech to "
          "a file with /W instead)";
      espeak_Terminate();
      return false;
    }
  }
  if (wav_ != nullptr) {
    // The sample rate is known only once espeak-ng is initialized, and it must be set before the
    // thread starts adding samples.
    wav_->set_sample_rate(static_cast<uint32_t>(sample_rate));
    wav_->flush_header();
  }
  // Made before the thread starts, because run() writes to it after each item. Non-blocking, so
  // read_room() returns at once when there is nothing to clear.
  room_fd_ = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
  if (room_fd_ < 0) {
    *error = "cannot make an event counter";
    espeak_Terminate();
    return false;
  }
  started_ = true;
  thread_ = std::thread([this] { run(); });
  return true;
}

namespace {

// The fixed part bounds the number of items as well as their text: a rate change costs 32 bytes,
// so at most 16384 / 32 = 512 of them fit.
size_t cost_of(const std::string& text) { return text.size() + kItemCost; }

}  // namespace

bool Speech::push(Item item) {
  std::lock_guard<std::mutex> lock(mutex_);
  const size_t cost = cost_of(item.text);
  // Refusing while stopping_ is set lets the queue run dry, so run() can reach its end.
  if (stopping_ || queued_bytes_ + cost > kQueueLimit) {
    return false;
  }
  queue_.push_back(std::move(item));
  queued_bytes_ += cost;
  peak_bytes_ = std::max(peak_bytes_, queued_bytes_);
  wake_.notify_one();
  return true;
}

bool Speech::speak(std::string_view dollar_text) {
  return push(Item{Item::Kind::kText, std::string(dollar_text), 0});
}

bool Speech::set_rate(uint16_t value) { return push(Item{Item::Kind::kRate, {}, value}); }

bool Speech::set_pitch(uint16_t value) { return push(Item{Item::Kind::kPitch, {}, value}); }

void Speech::read_room() {
  uint64_t count = 0;
  // One read resets the counter to zero however many items were taken since, so several wake-ups
  // merge into one.
  if (room_fd_ >= 0 && ::read(room_fd_, &count, sizeof count) < 0) {
    // nothing to clear
  }
}

size_t Speech::peak_queued() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return peak_bytes_;
}

void Speech::finish(bool drain) {
  if (!started_) {
    return;
  }
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // Set under the mutex so that the thread cannot miss the change between testing its wait
    // condition and going to sleep.
    stopping_ = true;
    drain_ = drain;
    if (!drain) {
      queue_.clear();
      queued_bytes_ = 0;
    }
    wake_.notify_one();
  }
  // Waits for an espeak_Synth call in progress even without drain. Only after the join may
  // espeak-ng be terminated, since the thread is its user.
  thread_.join();
  espeak_Terminate();
  started_ = false;
}

// Takes items in order and gathers text into an utterance, so that strings split by the host are
// spoken as one. Stopping is looked at only when the queue is empty, which is how a drain gets
// every queued item handled.
void Speech::run() {
  Utterance utterance;
  for (;;) {
    Item item;
    {
      std::unique_lock<std::mutex> lock(mutex_);
      if (queue_.empty() && !stopping_) {
        if (utterance.empty()) {
          // With no text pending there is nothing to time out for, so the thread sleeps until an
          // item or the stop arrives.
          wake_.wait(lock, [this] { return !queue_.empty() || stopping_; });
        } else {
          wake_.wait_for(lock, std::chrono::milliseconds(kIdleMilliseconds),
                         [this] { return !queue_.empty() || stopping_; });
        }
      }
      if (queue_.empty()) {
        if (stopping_) {
          break;
        }
        // Synthesis can last as long as the sound itself; holding the mutex through it would block
        // push() and with it the caller's loop.
        lock.unlock();
        say(utterance.take());  // nothing more came for a while
        continue;
      }
      item = std::move(queue_.front());
      queue_.pop_front();
      // The room is given back when the item is taken, not when it has been spoken, and before the
      // write below, so a caller woken by it finds the space free.
      queued_bytes_ -= cost_of(item.text);
    }
    const uint64_t one = 1;
    if (::write(room_fd_, &one, sizeof one) < 0) {
      // the counter is already readable
    }
    switch (item.kind) {
      case Item::Kind::kText:
        utterance.add(item.text);
        // The size is tested after the whole string is added, so an utterance can exceed the limit
        // by up to one string's output.
        if (utterance.sentence_ended() || utterance.size() >= kUtteranceLimit) {
          say(utterance.take());
        }
        break;
      case Item::Kind::kRate:
        // Text gathered so far was sent before the change, so it is spoken at the old rate first.
        say(utterance.take());
        espeak_SetParameter(espeakRATE, espeak_rate(item.value), 0);
        break;
      case Item::Kind::kPitch:
        say(utterance.take());
        espeak_SetParameter(espeakPITCH, espeak_pitch(item.value), 0);
        break;
    }
  }
  bool drain = false;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    drain = drain_;
  }
  // Text already taken off the queue may still sit in the utterance; without drain it is dropped
  // like the rest.
  if (drain) {
    say(utterance.take());
  }
}

void Speech::say(const std::string& espeak_text) {
  // After a failure the thread keeps emptying the queue without sound, so callers still get room
  // and their answers.
  if (espeak_text.empty() || audio_failed_ || wav_failed_) {
    return;
  }
  const espeak_ERROR result =
      espeak_Synth(espeak_text.c_str(), espeak_text.size() + 1, 0, POS_CHARACTER, 0,
                   espeakCHARS_8BIT | espeakPHONEMES | espeakENDPAUSE, nullptr, this);
  if (result != EE_OK && output_ == SoundOutput::kAudio) {
    audio_failed_ = true;  // the device went away: stay quiet from now on
    note_("the audio device failed: speech is not heard");
  }
}

void Speech::take_samples(const int16_t* samples, size_t count) {
  if (output_ != SoundOutput::kWav || wav_ == nullptr || wav_failed_) {
    return;
  }
  // Reached from inside espeak_Synth in say(), on the same thread. The first failed write sets the
  // flag, so the remark is made once and later blocks are ignored.
  if (!wav_->add(samples, count)) {
    wav_failed_ = true;
    note_("the WAV file cannot take more speech: " + wav_->error());
  }
}
