// The driver's synthesis thread: speak strings, rate and pitch wait in a queue and are
// turned into sound by espeak-ng, played on the default audio device or written to a
// WAV file, so a speak call is answered before its sound is made.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>

#include "programs/voice/phonemes.h"
#include "programs/voice/wav.h"

enum class SoundOutput {
  kAudio,  // the default audio device; nothing is heard when there is none
  kWav,    // a WAV file
};

// Rate: the 16-bit value is espeak-ng's speed in words per minute, 80 to 450; 0 is the
// normal 175, 1 to 79 count as 80 and anything above 450 as 450.
int espeak_rate(uint16_t value);
// Pitch: the 16-bit value is espeak-ng's base pitch, 0 (lowest) to 100 (highest),
// normal 50; anything above 100 counts as 100.
int espeak_pitch(uint16_t value);

// espeak-ng's version, such as "1.51".
const char* espeak_version();

// Settings the driver takes at its start (from its environment) and keeps: the
// synthesizer's voice, its amplitude (0-200, normal 100) and the gap between words in
// units of 10 ms; -1 leaves espeak-ng's own.
struct VoiceSettings {
  std::string voice = "en-us";
  int amplitude = -1;
  int word_gap = -1;
};

// The voices espeak-ng offers, one line each ("LANGUAGE NAME IDENTIFIER"), those of
// languages that begin with `language` when it is not empty. False, with the reason,
// when espeak-ng cannot be set up.
bool list_voices(const std::string& language, std::string* text, std::string* error);

inline constexpr int kNormalRate = 175;
inline constexpr int kNormalPitch = 50;
// The queue holds at most this many bytes: each speak string's length and, for every
// item, kItemCost more (a rate or a pitch is an item too). A full queue takes nothing
// until the thread has made room: the driver then holds back its answer.
inline constexpr size_t kQueueLimit = 16 * 1024;
inline constexpr size_t kItemCost = 32;
// An utterance is handed to the synthesizer at a sentence end, before a change of
// rate or pitch, at this size, or once no speech has come for kIdleMilliseconds.
inline constexpr size_t kUtteranceLimit = 2000;
inline constexpr int kIdleMilliseconds = 150;

class Speech {
 public:
  using Note = std::function<void(const std::string&)>;

  Speech() = default;
  ~Speech();
  Speech(const Speech&) = delete;
  Speech& operator=(const Speech&) = delete;

  // Sets up espeak-ng (voice en-us) and starts the thread. wav is used for kWav and
  // must outlive the Speech; note receives the thread's own remarks (the audio device
  // lost, a failed write). For kAudio a moment of silence is played first, so a
  // missing audio device is found here. False, with the reason in *error, when
  // espeak-ng cannot be set up or the audio device cannot be opened.
  bool start(SoundOutput output, WavFile* wav, Note note, std::string* error);
  // Before start: the settings it uses in place of the defaults.
  void configure(const VoiceSettings& settings) { settings_ = settings; }
  // Queue a speak string, a rate or a pitch. False when the queue has no room for it
  // (or the thread is ending): nothing was queued; try again once room_fd() is readable.
  [[nodiscard]] bool speak(std::string_view dollar_text);
  [[nodiscard]] bool set_rate(uint16_t value);
  [[nodiscard]] bool set_pitch(uint16_t value);
  // Readable after the thread has taken an item off the queue; read_room() clears it.
  int room_fd() const { return room_fd_; }
  void read_room();
  // The most the queue has held, in bytes as counted against kQueueLimit.
  size_t peak_queued() const;
  // Ends the thread: with drain, everything queued is spoken (or written) first;
  // without it, the queue is dropped. Safe to call twice.
  void finish(bool drain);

  // True once a write of the WAV failed: the file holds less than was spoken.
  bool wav_failed() const { return wav_failed_; }
  // Called by the synthesizer, on the thread, with each block of samples.
  void take_samples(const int16_t* samples, size_t count);

 private:
  struct Item {
    enum class Kind { kText, kRate, kPitch } kind;
    std::string text;
    uint16_t value = 0;
  };

  bool push(Item item);
  void run();
  void say(const std::string& espeak_text);

  SoundOutput output_ = SoundOutput::kAudio;
  WavFile* wav_ = nullptr;
  Note note_;
  bool audio_failed_ = false;
  bool wav_failed_ = false;

  mutable std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<Item> queue_;
  size_t queued_bytes_ = 0;
  size_t peak_bytes_ = 0;
  int room_fd_ = -1;  // an eventfd
  bool stopping_ = false;
  bool drain_ = true;
  std::thread thread_;
  bool started_ = false;
  VoiceSettings settings_;
};
