#pragma once
// A tiny HTTP/1.1 server on 127.0.0.1 for the tests of network code: it records every request
// exactly as it arrived and answers with whatever raw bytes the test's handler gives, so a test
// can also send a short body, a bad redirect or nothing at all. One thread per connection; the
// connection is closed after the answer.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "fw/unique_fd.h"

namespace fw::testing {

struct RecordedRequest {
  std::string method;
  std::string target;
  std::vector<std::pair<std::string, std::string>> headers;  // names in lower case
  std::string body;

  // The first value of the header `name`, in whatever case the name is given.
  std::optional<std::string> header(std::string_view name) const {
    std::string lower(name);
    std::ranges::transform(lower, lower.begin(), [](char c) {
      return static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    });
    for (const auto& [key, value] : headers) {
      if (key == lower) return value;
    }
    return std::nullopt;
  }
};

// Raw bytes of a complete answer.
inline std::string http_answer(int status, std::string_view body, std::string_view extra = "",
                               std::string_view content_type = "application/octet-stream") {
  std::string text = "HTTP/1.1 " + std::to_string(status) + " Status\r\n";
  text += "Content-Type: " + std::string(content_type) + "\r\n";
  text += "Content-Length: " + std::to_string(body.size()) + "\r\nConnection: close\r\n";
  text += extra;
  text += "\r\n";
  text += body;
  return text;
}

// Waits until the server stops or `limit` passes; for handlers that must never answer.
inline void hold(std::stop_token stop, std::chrono::milliseconds limit) {
  std::mutex mutex;
  std::condition_variable_any never;
  std::unique_lock lock(mutex);
  never.wait_for(lock, stop, limit, [] { return false; });
}

// The raw bytes to send (none: the connection closes without a word), and how long to keep the
// connection open afterwards, for a body that stalls half-way.
struct Reply {
  Reply(std::string raw_bytes) : bytes(std::move(raw_bytes)) {}  // NOLINT: implicit by design
  Reply(std::string raw_bytes, std::chrono::milliseconds stay_open)
      : bytes(std::move(raw_bytes)), hold_after(stay_open) {}
  std::string bytes;
  std::chrono::milliseconds hold_after{0};
};

class LoopbackHttpServer {
 public:
  using Handler = std::function<Reply(const RecordedRequest&, std::stop_token)>;

  explicit LoopbackHttpServer(Handler handler) : handler_(std::move(handler)) {
    listener_.reset(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = 0;
    ::bind(listener_.get(), reinterpret_cast<sockaddr*>(&address), sizeof address);
    ::listen(listener_.get(), 16);
    socklen_t size = sizeof address;
    ::getsockname(listener_.get(), reinterpret_cast<sockaddr*>(&address), &size);
    port_ = ntohs(address.sin_port);
    acceptor_ = std::jthread([this](std::stop_token stop) { accept_loop(stop); });
  }

  ~LoopbackHttpServer() {
    acceptor_.request_stop();
    acceptor_.join();
    std::vector<std::jthread> connections;
    {
      std::lock_guard lock(mutex_);
      connections = std::move(connections_);
    }
    for (auto& connection : connections) connection.request_stop();
    connections.clear();  // joins
  }

  LoopbackHttpServer(const LoopbackHttpServer&) = delete;
  LoopbackHttpServer& operator=(const LoopbackHttpServer&) = delete;

  int port() const { return port_; }
  std::string origin() const { return "http://127.0.0.1:" + std::to_string(port_); }
  std::string url(std::string_view path) const { return origin() + std::string(path); }

  std::vector<RecordedRequest> requests() const {
    std::lock_guard lock(mutex_);
    return requests_;
  }

  // Connections accepted, complete requests or not: a client speaking another protocol shows up
  // here and never in requests().
  std::size_t connections() const {
    std::lock_guard lock(mutex_);
    return connections_.size();
  }

 private:
  void accept_loop(std::stop_token stop) {
    while (!stop.stop_requested()) {
      pollfd ready{listener_.get(), POLLIN, 0};
      if (::poll(&ready, 1, 50) <= 0) continue;
      UniqueFd client(::accept4(listener_.get(), nullptr, nullptr, SOCK_CLOEXEC));
      if (!client) continue;
      std::lock_guard lock(mutex_);
      connections_.emplace_back([this, client = std::move(client)](std::stop_token own) mutable {
        serve(std::move(client), own);
      });
    }
  }

  static bool read_more(int socket, std::string& buffer, std::stop_token stop) {
    char chunk[4096];
    while (!stop.stop_requested()) {
      pollfd ready{socket, POLLIN, 0};
      if (::poll(&ready, 1, 50) <= 0) continue;
      const auto got = ::recv(socket, chunk, sizeof chunk, 0);
      if (got <= 0) return false;
      buffer.append(chunk, static_cast<std::size_t>(got));
      return true;
    }
    return false;
  }

  void serve(UniqueFd socket, std::stop_token stop) {
    std::string buffer;
    std::size_t head_end = std::string::npos;
    while ((head_end = buffer.find("\r\n\r\n")) == std::string::npos) {
      if (!read_more(socket.get(), buffer, stop)) return;
    }
    RecordedRequest request = parse_head(buffer.substr(0, head_end));
    std::size_t length = 0;
    if (auto declared = request.header("content-length")) length = std::stoul(*declared);
    std::string body = buffer.substr(head_end + 4);
    while (body.size() < length && read_more(socket.get(), body, stop)) {
    }
    request.body = std::move(body);
    {
      std::lock_guard lock(mutex_);
      requests_.push_back(request);
    }
    const Reply answer = handler_(request, stop);
    std::size_t sent = 0;
    while (sent < answer.bytes.size()) {
      const auto wrote = ::send(socket.get(), answer.bytes.data() + sent,
                                answer.bytes.size() - sent, MSG_NOSIGNAL);
      if (wrote <= 0) break;
      sent += static_cast<std::size_t>(wrote);
    }
    if (answer.hold_after.count() > 0) hold(stop, answer.hold_after);
    ::shutdown(socket.get(), SHUT_RDWR);
  }

  static RecordedRequest parse_head(const std::string& head) {
    RecordedRequest request;
    std::size_t start = 0;
    bool first = true;
    while (start <= head.size()) {
      auto end = head.find("\r\n", start);
      if (end == std::string::npos) end = head.size();
      const std::string line = head.substr(start, end - start);
      if (first) {
        const auto space = line.find(' ');
        request.method = line.substr(0, space);
        request.target = line.substr(space + 1, line.rfind(' ') - space - 1);
        first = false;
      } else if (const auto colon = line.find(':'); colon != std::string::npos) {
        std::string name = line.substr(0, colon);
        std::ranges::transform(name, name.begin(), [](char c) {
          return static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        });
        std::string value = line.substr(colon + 1);
        value.erase(0, value.find_first_not_of(' '));
        request.headers.emplace_back(std::move(name), std::move(value));
      }
      start = end + 2;
    }
    return request;
  }

  Handler handler_;
  UniqueFd listener_;
  int port_ = 0;
  mutable std::mutex mutex_;
  std::vector<RecordedRequest> requests_;
  std::vector<std::jthread> connections_;
  std::jthread acceptor_;
};

// A loopback port that nothing listens on: connecting to it is refused at once.
inline int closed_port() {
  const UniqueFd probe(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ::bind(probe.get(), reinterpret_cast<sockaddr*>(&address), sizeof address);
  socklen_t size = sizeof address;
  ::getsockname(probe.get(), reinterpret_cast<sockaddr*>(&address), &size);
  return ntohs(address.sin_port);
}

}  // namespace fw::testing
