#pragma once
// A raw TCP peer on 127.0.0.1 for abuse tests: it sends exactly what it is told, when it is told,
// and every wait has a deadline.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>
#include <thread>

namespace quillary::testing {

class Peer {
 public:
  using Clock = std::chrono::steady_clock;

  explicit Peer(std::uint16_t port, int receive_buffer = 0) : fd_(::socket(AF_INET, SOCK_STREAM, 0)) {
    // A small receive buffer makes a slow reader fill up quickly.
    if (receive_buffer) ::setsockopt(fd_, SOL_SOCKET, SO_RCVBUF, &receive_buffer, sizeof receive_buffer);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    connected_ = ::connect(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
  }
  ~Peer() { ::close(fd_); }
  Peer(const Peer&) = delete;
  Peer& operator=(const Peer&) = delete;

  bool connected() const { return connected_; }

  // Sends what fits without waiting; answers how much went out.
  std::size_t send(std::string_view text) {
    std::size_t sent = 0;
    while (sent < text.size()) {
      const auto n = ::send(fd_, text.data() + sent, text.size() - sent, MSG_NOSIGNAL | MSG_DONTWAIT);
      if (n <= 0) break;
      sent += static_cast<std::size_t>(n);
    }
    return sent;
  }

  // Reads until the server closes the connection or `within` has passed.
  struct Received {
    std::string text;
    bool closed = false;  // end of stream or reset
  };
  Received read_until_closed(std::chrono::milliseconds within) { return read(within, [](const std::string&) { return false; }); }

  // Reads until `count` whole answers (by Content-Length) have arrived, the server closes, or
  // `within` has passed.
  Received read_answers(std::size_t count, std::chrono::milliseconds within) {
    return read(within, [count](const std::string& text) { return complete_answers(text) >= count; });
  }

  // Reads at most `step` bytes, pauses, and again, until `count` whole answers have arrived, the
  // server closes, or `within` has passed: a viewer that reads steadily but slowly.
  Received read_steadily(std::size_t count, std::size_t step, std::chrono::milliseconds pause,
                         std::chrono::milliseconds within) {
    Received received;
    const auto deadline = Clock::now() + within;
    std::string chunk(step, '\0');
    while (complete_answers(received.text) < count && Clock::now() < deadline) {
      pollfd ready{fd_, POLLIN, 0};
      if (::poll(&ready, 1, 100) <= 0) continue;
      const auto n = ::recv(fd_, chunk.data(), chunk.size(), 0);
      if (n <= 0) {
        received.closed = true;
        break;
      }
      received.text.append(chunk.data(), static_cast<std::size_t>(n));
      std::this_thread::sleep_for(pause);
    }
    return received;
  }

  static std::size_t complete_answers(std::string_view text) {
    std::size_t found = 0;
    while (true) {
      const auto end = text.find("\r\n\r\n");
      if (end == std::string_view::npos) return found;
      std::size_t length = 0;
      if (auto at = text.substr(0, end).find("Content-Length: "); at != std::string_view::npos)
        length = std::stoul(std::string(text.substr(at + 16, end - at - 16)));
      if (text.size() < end + 4 + length) return found;
      ++found;
      text.remove_prefix(end + 4 + length);
    }
  }

 private:
  template <class Done>
  Received read(std::chrono::milliseconds within, Done done) {
    Received received;
    const auto deadline = Clock::now() + within;
    char chunk[16384];
    while (!done(received.text)) {
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
      if (left <= 0) break;
      pollfd ready{fd_, POLLIN, 0};
      if (::poll(&ready, 1, static_cast<int>(left)) <= 0) continue;
      const auto n = ::recv(fd_, chunk, sizeof chunk, 0);
      if (n <= 0) {
        received.closed = true;
        break;
      }
      received.text.append(chunk, static_cast<std::size_t>(n));
    }
    return received;
  }

  int fd_;
  bool connected_ = false;
};

}  // namespace quillary::testing
