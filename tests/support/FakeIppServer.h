// A small IPP server of the test's own on 127.0.0.1, for the ways a server fails or lies that a
// real cupsd never shows: it answers each request as the test's handler says, with a reply cut
// off anywhere, a stall, an endless body, a reply that dribbles, interim answers without end, or
// any text at all; it may also take what the client sends at a pace of its own. Each connection
// has a thread of its own; a stalled one waits until the client goes or the server is destroyed.
#pragma once

#include <arpa/inet.h>
#include <cups/cups.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace vqtest {

struct FakeRequest {
  std::string method, path;
  std::map<std::string, std::string> headers;  // names in lower case
  int operation = 0;                           // the IPP operation; 0 for a GET
  int requestID = 0;
  std::map<std::string, std::string> attributes;  // the first value of each, as text
  std::size_t documentBytes = 0;                  // what followed the IPP message
  bool complete = false;                          // the whole body arrived
};

struct FakeReply {
  std::string bytes;  // the whole HTTP response
  // How much of it goes out before the server stalls; all of it when npos.
  std::size_t sent = std::string::npos;
  bool stallAfter = false;  // keep the connection open and say nothing more
  // After bytes (the headers of a chunked reply), chunks of this text go out for as long as the
  // client reads them.
  std::string endlessChunk;
  // A reply that dribbles: from pacedFrom on, bytes goes out piece bytes at a time, one piece
  // every pace.
  std::chrono::milliseconds pace{0};
  std::size_t piece = 1;
  std::size_t pacedFrom = 0;
  // Instead of the reply, "100 Continue" interim answers for as long as the client reads them.
  bool endlessContinue = false;
};

// How fast the server takes what a client sends: at most bytes every interval (a slow link).
struct FakePace {
  std::size_t bytes = 0;  // 0: as fast as it comes
  std::chrono::milliseconds interval{0};
};

class FakeIppServer {
 public:
  using Handler = std::function<FakeReply(const FakeRequest&)>;

  explicit FakeIppServer(Handler handler, FakePace reading = {}) : handler_(std::move(handler)), reading_(reading) {
    listener_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    // A small window, so that a slow reader holds the client back instead of its buffers.
    const int window = 256 << 10;
    if (reading_.bytes && listener_ >= 0) setsockopt(listener_, SOL_SOCKET, SO_RCVBUF, &window, sizeof window);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (listener_ < 0 || bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        listen(listener_, 16) != 0 || getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length) != 0)
      throw std::runtime_error("fake IPP server: " + std::string(std::strerror(errno)));
    port_ = ntohs(address.sin_port);
    stop_ = eventfd(0, EFD_CLOEXEC);
    accepter_ = std::thread([this] { Accept(); });
  }

  ~FakeIppServer() {
    const std::uint64_t one = 1;
    if (write(stop_, &one, sizeof one) < 0) {
    }
    accepter_.join();
    for (std::thread& t : connections_) t.join();
    close(listener_);
    close(stop_);
  }
  FakeIppServer(const FakeIppServer&) = delete;
  FakeIppServer& operator=(const FakeIppServer&) = delete;

  std::string server() const { return "127.0.0.1:" + std::to_string(port_); }
  std::vector<FakeRequest> requests() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return requests_;
  }
  // Requests whose operation is op (GETs: 0).
  int Count(int op) const {
    int count = 0;
    for (const FakeRequest& r : requests()) count += r.operation == op;
    return count;
  }

  // An IPP answer to request with the status and what fill adds.
  static std::string IppAnswer(const FakeRequest& request, ipp_status_t status,
                               const std::function<void(ipp_t*)>& fill = {}) {
    ipp_t* response = ippNew();
    ippSetVersion(response, 2, 0);
    ippSetStatusCode(response, status);
    ippSetRequestId(response, request.requestID);
    ippAddString(response, IPP_TAG_OPERATION, IPP_TAG_CHARSET, "attributes-charset", nullptr, "utf-8");
    ippAddString(response, IPP_TAG_OPERATION, IPP_TAG_LANGUAGE, "attributes-natural-language", nullptr, "en");
    if (fill) fill(response);
    std::string body;
    ippSetState(response, IPP_STATE_IDLE);
    ippWriteIO(
        &body,
        [](void* data, ipp_uchar_t* buffer, size_t bytes) -> ssize_t {
          static_cast<std::string*>(data)->append(reinterpret_cast<char*>(buffer), bytes);
          return static_cast<ssize_t>(bytes);
        },
        1, nullptr, response);
    ippDelete(response);
    return Http("200 OK", "application/ipp", body);
  }

  static std::string Http(const std::string& status, const std::string& type, const std::string& body,
                          const std::string& moreHeaders = "") {
    return "HTTP/1.1 " + status + "\r\nContent-Type: " + type + "\r\nContent-Length: " + std::to_string(body.size()) +
           "\r\n" + moreHeaders + "\r\n" + body;
  }

 private:
  void Accept() {
    while (true) {
      pollfd fds[2] = {{listener_, POLLIN, 0}, {stop_, POLLIN, 0}};
      if (poll(fds, 2, -1) < 0) continue;
      if (fds[1].revents) return;
      const int fd = accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
      if (fd >= 0) connections_.emplace_back([this, fd] { Serve(fd); });
    }
  }

  // Reads into buffer until it holds at least want bytes; false when the client went or the
  // server stops.
  bool Fill(int fd, std::string& buffer, std::size_t want) {
    while (buffer.size() < want) {
      pollfd fds[2] = {{fd, POLLIN, 0}, {stop_, POLLIN, 0}};
      if (poll(fds, 2, -1) < 0) continue;
      if (fds[1].revents) return false;
      char chunk[65536];
      if (reading_.bytes && Stopping(reading_.interval)) return false;
      const ssize_t got = recv(fd, chunk, reading_.bytes ? std::min(reading_.bytes, sizeof chunk) : sizeof chunk, 0);
      if (got <= 0) return false;
      buffer.append(chunk, static_cast<std::size_t>(got));
    }
    return true;
  }

  // Waits for the time given; true when the server stops meanwhile.
  bool Stopping(std::chrono::milliseconds wait) const {
    pollfd stop{stop_, POLLIN, 0};
    return poll(&stop, 1, static_cast<int>(wait.count())) > 0;
  }

  // The reply as the handler shaped it; false when the client went or the server stops.
  bool SendReply(int fd, const FakeReply& reply) {
    if (reply.endlessContinue) {
      while (Send(fd, "HTTP/1.1 100 Continue\r\n\r\n")) {
      }
      return false;
    }
    const std::string out = reply.sent == std::string::npos ? reply.bytes : reply.bytes.substr(0, reply.sent);
    if (reply.pace.count() == 0) return Send(fd, out);
    const std::size_t from = std::min(reply.pacedFrom, out.size());
    if (!Send(fd, out.substr(0, from))) return false;
    for (std::size_t at = from; at < out.size(); at += reply.piece)
      if (Stopping(reply.pace) || !Send(fd, out.substr(at, reply.piece))) return false;
    return true;
  }

  bool Send(int fd, const std::string& bytes) {
    std::size_t at = 0;
    while (at < bytes.size()) {
      pollfd fds[2] = {{fd, POLLOUT, 0}, {stop_, POLLIN, 0}};
      if (poll(fds, 2, -1) < 0) continue;
      if (fds[1].revents) return false;
      const ssize_t put = send(fd, bytes.data() + at, bytes.size() - at, MSG_NOSIGNAL);
      if (put <= 0) return false;
      at += static_cast<std::size_t>(put);
    }
    return true;
  }

  // The whole body, chunked or of a known length; false when it did not all come.
  bool ReadBody(int fd, std::string& buffer, const FakeRequest& request, std::string& body) {
    const auto length = request.headers.find("content-length");
    const auto encoding = request.headers.find("transfer-encoding");
    if (encoding != request.headers.end() && encoding->second.find("chunked") != std::string::npos) {
      while (true) {
        std::size_t end;
        while ((end = buffer.find("\r\n")) == std::string::npos)
          if (!Fill(fd, buffer, buffer.size() + 1)) return false;
        const std::size_t size = std::stoul(buffer.substr(0, end), nullptr, 16);
        if (!Fill(fd, buffer, end + 2 + size + 2)) return false;
        body += buffer.substr(end + 2, size);
        buffer.erase(0, end + 2 + size + 2);
        if (size == 0) return true;
      }
    }
    const std::size_t size = length == request.headers.end() ? 0 : std::stoul(length->second);
    if (!Fill(fd, buffer, size)) {
      body = buffer;
      return false;
    }
    body = buffer.substr(0, size);
    buffer.erase(0, size);
    return true;
  }

  static void ParseIpp(const std::string& body, FakeRequest& request) {
    struct Reader {
      const std::string* body;
      std::size_t at;
    } reader{&body, 0};
    ipp_t* ipp = ippNew();
    const ipp_state_t state = ippReadIO(
        &reader,
        [](void* data, ipp_uchar_t* buffer, size_t bytes) -> ssize_t {
          auto* r = static_cast<Reader*>(data);
          const std::size_t n = std::min(bytes, r->body->size() - r->at);
          std::memcpy(buffer, r->body->data() + r->at, n);
          r->at += n;
          return static_cast<ssize_t>(n);
        },
        1, nullptr, ipp);
    if (state == IPP_STATE_DATA) {
      request.operation = ippGetOperation(ipp);
      request.requestID = ippGetRequestId(ipp);
      for (ipp_attribute_t* a = ippFirstAttribute(ipp); a; a = ippNextAttribute(ipp)) {
        char value[1024];
        ippAttributeString(a, value, sizeof value);
        if (ippGetName(a)) request.attributes.emplace(ippGetName(a), value);
      }
      request.documentBytes = body.size() - reader.at;
    }
    ippDelete(ipp);
  }

  void Serve(int fd) {
    std::string buffer;
    while (true) {
      std::size_t end;
      while ((end = buffer.find("\r\n\r\n")) == std::string::npos)
        if (!Fill(fd, buffer, buffer.size() + 1)) return Close(fd);
      FakeRequest request;
      const std::string head = buffer.substr(0, end);
      buffer.erase(0, end + 4);
      std::size_t lineEnd = head.find("\r\n");
      const std::string first = head.substr(0, lineEnd);
      request.method = first.substr(0, first.find(' '));
      request.path = first.substr(first.find(' ') + 1, first.rfind(' ') - first.find(' ') - 1);
      for (std::size_t at = lineEnd; at != std::string::npos && at < head.size();) {
        const std::size_t next = head.find("\r\n", at + 2);
        const std::string line = head.substr(at + 2, next == std::string::npos ? std::string::npos : next - at - 2);
        const std::size_t colon = line.find(':');
        if (colon != std::string::npos) {
          std::string name = line.substr(0, colon);
          for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
          std::size_t valueAt = colon + 1;
          while (valueAt < line.size() && line[valueAt] == ' ') ++valueAt;
          request.headers[name] = line.substr(valueAt);
        }
        at = next;
      }
      const auto expect = request.headers.find("expect");
      if (expect != request.headers.end() && expect->second.find("100") != std::string::npos &&
          !Send(fd, "HTTP/1.1 100 Continue\r\n\r\n"))
        return Close(fd);
      std::string body;
      FakeReply reply;
      if (request.method == "POST") {
        request.complete = ReadBody(fd, buffer, request, body);
        ParseIpp(body, request);
      }
      {
        std::lock_guard<std::mutex> lock(mutex_);
        requests_.push_back(request);
      }
      reply = handler_(request);
      if (!request.complete && request.method == "POST") return Close(fd);
      if (!SendReply(fd, reply)) return Close(fd);
      if (!reply.endlessChunk.empty()) {
        char size[32];
        std::snprintf(size, sizeof size, "%zx\r\n", reply.endlessChunk.size());
        const std::string chunk = size + reply.endlessChunk + "\r\n";
        while (Send(fd, chunk)) {
        }
        return Close(fd);
      }
      if (reply.stallAfter || reply.sent != std::string::npos) {
        std::string ignored;
        while (Fill(fd, ignored, ignored.size() + 1)) {
        }
        return Close(fd);
      }
    }
  }

  static void Close(int fd) { close(fd); }

  Handler handler_;
  FakePace reading_;
  int listener_ = -1;
  int stop_ = -1;
  int port_ = 0;
  std::thread accepter_;
  std::vector<std::thread> connections_;
  mutable std::mutex mutex_;
  std::vector<FakeRequest> requests_;
};

}  // namespace vqtest
