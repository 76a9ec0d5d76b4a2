// The server's read loop on two descriptors: frames read as they come, each batch
// of waiting input handled together, diagnostics published when input goes quiet.
#include <poll.h>
#include <unistd.h>

#include <cerrno>

#include "lsp/framing.h"
#include "lsp/server.h"

namespace lsp {

int run_language_server(int in_fd, int out_fd, CheckFunction check, const LanguageFacts& facts) {
  bool write_failed = false;
  Server server(std::move(check), facts, [&](std::string body) {
    const std::string out = frame(body);
    size_t done = 0;
    while (!write_failed && done < out.size()) {
      const ssize_t n = ::write(out_fd, out.data() + done, out.size() - done);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) {
        write_failed = true;  // the client is gone; the read side will end too
        break;
      }
      done += static_cast<size_t>(n);
    }
  });
  FrameReader reader;
  std::vector<char> chunk(1 << 16);
  bool input_ended = false;
  while (!server.exited() && !write_failed) {
    // Wait for input only when nothing is queued; then take all that is waiting, so
    // that a batch of changes is checked once, at its newest version.
    std::vector<std::string> batch;
    bool malformed = false;
    for (bool wait = true;; wait = false) {
      pollfd pfd{in_fd, POLLIN, 0};
      const int ready = input_ended ? 0 : ::poll(&pfd, 1, wait ? -1 : 0);
      if (ready < 0 && errno == EINTR) continue;
      if (ready <= 0) break;
      const ssize_t n = ::read(in_fd, chunk.data(), chunk.size());
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) {
        input_ended = true;
        break;
      }
      reader.add(std::string_view(chunk.data(), static_cast<size_t>(n)));
      std::string body;
      for (FrameReader::Result r; (r = reader.take(&body)) != FrameReader::Result::None;) {
        if (r == FrameReader::Result::Frame) batch.push_back(std::move(body));
        if (r == FrameReader::Result::Malformed) malformed = true;
      }
    }
    if (malformed) server.malformed();
    server.handle_batch(batch);
    if (server.exited()) break;
    server.idle();
    if (input_ended) break;
  }
  return server.exited() ? server.exit_code() : 1;
}

}  // namespace lsp
