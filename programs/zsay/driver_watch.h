// zsay's own look at the voice driver, beside the module's link to it: whether the
// driver is still there, whether it answers, and ending a resident driver
// (--release). All of it on the socket the module uses (voice_socket_path).
#pragma once

#include <sys/types.h>

#include <string>

enum class DriverState {
  kNone,        // nothing listens on the socket
  kAnswers,     // a voice driver answers identify
  kSilent,      // something takes the connection and does not answer
  kNotADriver,  // it answers identify with another word
  kBusy,        // a voice driver that serves as many hosts as it can took no call
};

// Asks whatever listens on the driver socket to identify itself, waiting at most
// wait_ms for the answer.
DriverState probe_driver(int wait_ms);

// A connection of zsay's own to the driver, held while the module speaks: the driver
// sends nothing unasked, so its end of the connection closing means it has gone.
class DriverWatch {
 public:
  DriverWatch() = default;
  ~DriverWatch() { stop(); }
  DriverWatch(const DriverWatch&) = delete;
  DriverWatch& operator=(const DriverWatch&) = delete;

  // Connects; false when no driver listens.
  bool start();
  // True once the driver has gone. A driver too busy to take this connection is not
  // watched: it refused the connection, not the module's.
  bool gone() const;
  // Lets go of the connection, which counts as a host to the driver: before the
  // module releases it.
  void stop();

 private:
  mutable int fd_ = -1;
};

// Sends release to a resident driver and waits for the answer. kNone when none is
// resident; kAnswers once it has answered (it ends once no other host is connected);
// kBusy when it took no call.
DriverState release_resident_driver(std::string* path);

// The process of the driver that listens on the socket, from its credentials on a
// connection of zsay's (closed again at once, no call made); 0 when none listens.
pid_t driver_process();

// Waits until process pid has ended (gone, or a zombie that its parent has yet to
// reap), at most wait_ms; true once it has.
bool wait_for_end(pid_t pid, int wait_ms);
