// The voice driver link: finds, identifies and starts the driver, passes speech, rate
// and pitch on, releases a driver the module started, and keeps the open/closed state.
// It calls nothing of the translator (talk.cc), which sits above it.

#include "library/disc.h"
#include "library/dos.h"
#include "library/utility.h"
#include "zedera/talk.h"

namespace {

constexpr uint8_t kSet = 0xFF;
constexpr uint8_t kClear = 0;

uint8_t closed_flag = kSet;
uint8_t driver_started = kClear;  // set just before this module starts the driver program
std::array<char, kDriverPathSize> driver_path_buffer{};  // the last byte is never written

constexpr char kDefaultDriver[] = "VOICE.EXE";

// The driver program's command tail: length 2, "/Q", carriage return.
constexpr std::array<uint8_t, 4> kDriverTail{0x02, '/', 'Q', 0x0D};
// The program start block: environment 0 (a copy of the host's environment), the
// tail above, and no file control blocks (0xFFFF:0xFFFF in the DOS block; the flat
// host has none).
constexpr ExecBlock kDriverStart{0, kDriverTail.data(), nullptr, nullptr};

// One driver call; gives AX as the driver left it (unchanged when the call was ignored).
uint16_t call_driver(VoiceFunction function, uint16_t value = 0, const uint8_t* text = nullptr) {
  IntRegs regs{static_cast<uint16_t>(static_cast<uint16_t>(function) << 8), value, text};
  static_cast<void>(DOS_SOFT_INT(kVoiceInterrupt, &regs));  // an ignored call is not noticed
  return regs.ax;
}

}  // namespace

bool FIND_VOICE() {
  for (;;) {
    if (DOS_GETVECTOR(kVoiceInterrupt) != 0) {
      // Something owns the interrupt: it must answer as the voice driver. The mark
      // stays as it is either way.
      return call_driver(VoiceFunction::IDENTIFY) == kVoiceIdentification;
    }
    if (driver_started != kClear) {  // the program ran but left no driver
      driver_started = kClear;
      return false;
    }
    if (driver_path_buffer[0] == '\0') {
      FNAME_EXPAND(kDefaultDriver, driver_path_buffer.data());  // kept from now on
    }
    driver_started = kSet;
    if (EXEC(driver_path_buffer.data(), &kDriverStart) != 0) {
      driver_started = kClear;  // no message for a failed start
      return false;
    }
  }
}

bool OPEN_TALK() {
  if (!FIND_VOICE()) return false;
  if (closed_flag != kClear) empty_exceptions();
  closed_flag = kClear;
  return true;
}

void close_talk_link() {
  closed_flag = kSet;
  if (driver_started != kClear) {
    driver_started = kClear;
    call_driver(VoiceFunction::RELEASE);
  }
}

void SET_VRATE(uint16_t value) {
  if (closed_flag == kClear) call_driver(VoiceFunction::SET_RATE, value);
}

void SET_VPITCH(uint16_t value) {
  if (closed_flag == kClear) call_driver(VoiceFunction::SET_PITCH, value);
}

void SET_VNAME(const char* asciiz_name) {
  for (size_t i = 0; i < kDriverPathChars; ++i) {
    driver_path_buffer[i] = asciiz_name[i];
    if (asciiz_name[i] == '\0') break;
  }
}

bool talk_closed() { return closed_flag != kClear; }

void speak_phonemes(const uint8_t* dollar_text) {
  call_driver(VoiceFunction::SPEAK, 0, dollar_text);
}

const std::array<char, kDriverPathSize>& driver_path() { return driver_path_buffer; }

void reset_talk_link() {
  closed_flag = kSet;
  driver_started = kClear;
  driver_path_buffer.fill('\0');
}
