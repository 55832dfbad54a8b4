#include "Connection.h"

#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <ctime>

#include "Interrupts.h"
#include "ServerText.h"

namespace {

// How often a wait that got nothing is looked at: often enough that a signal ends it at once.
constexpr double kCheckInterval = 0.25;

double Now() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

std::string Seconds(double seconds) {
  char text[32];
  std::snprintf(text, sizeof text, "%g", seconds);
  return text;
}

bool Successful(ipp_status_t status) { return status <= IPP_STATUS_OK_EVENTS_COMPLETE; }

// Why no connection came about. libcups tries every address of the server and keeps only a
// summary ("Host is down", also for a server that is merely stopped); one plain connect to the
// first address gives the system's own reason.
std::string WhyNoConnection(int msec) {
  const std::string summary = cupsLastErrorString();
  const Owned<http_addrlist_t, httpAddrFreeList> addresses(
      httpAddrGetList(cupsServer(), AF_UNSPEC, std::to_string(ippPort()).c_str()));
  if (!addresses) return cupsLastErrorString();
  std::string reason = summary;
  const UniqueFd probe(::socket(addresses->addr.addr.sa_family, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
  if (probe.valid()) {
    const int fd = probe.get();
    int error = 0;
    if (::connect(fd, &addresses->addr.addr, static_cast<socklen_t>(httpAddrLength(&addresses->addr))) != 0)
      error = errno;
    if (error == EINPROGRESS) {
      pollfd wait{fd, POLLOUT, 0};
      socklen_t length = sizeof error;
      if (::poll(&wait, 1, msec) != 1 || getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &length) != 0) error = 0;
    }
    if (error) reason = std::strerror(error);
  }
  return reason;
}

// The kernel's TCP_INFO goes on past what the C library's struct tcp_info declares (the kernel
// only ever appends to it); the byte counters come right after.
struct TcpInfoWithBytes {
  tcp_info known;
  std::uint64_t pacingRate, maxPacingRate, bytesAcked, bytesReceived;
};

}  // namespace

std::string CupsServerName() {
  const char* server = cupsServer();
  if (server[0] == '/') return PrintableLine(server);
  return PrintableLine(std::string(server) + ":" + std::to_string(ippPort()));
}

CupsConnection::CupsConnection(double timeoutSeconds) : timeout_(timeoutSeconds) { Connect(); }

CupsConnection::~CupsConnection() = default;

void CupsConnection::Connect() {
  const int msec = static_cast<int>(std::ceil(timeout_ * 1000));
  if (http_ && httpReconnect2(http_.get(), msec, nullptr) == 0) return;
  if (!http_)
    http_.reset(httpConnect2(cupsServer(), ippPort(), nullptr, AF_UNSPEC, cupsEncryption(), 1, msec, nullptr));
  if (!http_ || httpGetFd(http_.get()) < 0)
    throw CupsFailure(CupsFailure::Kind::Unreachable,
                      "cannot reach the CUPS server (" + PrintableLine(WhyNoConnection(msec)) + ")");
  httpSetTimeout(http_.get(), kCheckInterval < timeout_ ? kCheckInterval : timeout_, OnStall, this);
}

void CupsConnection::Refresh() {
  Begin("connect");
  if (http_ && httpGetFd(http_.get()) >= 0 && !httpGetReady(http_.get())) {
    // Nothing to read and no end from the server: still open, and a new connection would only
    // cost time.
    pollfd wait{httpGetFd(http_.get()), POLLIN, 0};
    if (::poll(&wait, 1, 0) == 0) return;
  }
  Connect();
}

long long CupsConnection::Moved() const {
  if (!http_) return -1;
  TcpInfoWithBytes info{};
  socklen_t length = sizeof info;
  if (getsockopt(httpGetFd(http_.get()), IPPROTO_TCP, TCP_INFO, &info, &length) != 0 || length < sizeof info) return -1;
  return static_cast<long long>(info.bytesReceived + info.bytesAcked);
}

void CupsConnection::Begin(const std::string& requestName) {
  request_ = requestName;
  timedOut_ = false;
  stallStart_ = lastCheck_ = Now();
  lastMoved_ = Moved();
}

int CupsConnection::OnStall(http_t*, void* data) {
  auto* self = static_cast<CupsConnection*>(data);
  // Once given up, every later wait of the same step (libcups retries some) ends at once too.
  if (self->timedOut_ || self->interrupted_) return 0;
  if (self->interruptible_ && InterruptWatch::Signal()) {
    self->interrupted_ = true;
    return 0;
  }
  const double now = Now();
  const long long moved = self->Moved();
  if (moved >= 0) {
    if (moved != self->lastMoved_) self->stallStart_ = now;
    self->lastMoved_ = moved;
  } else if (now - self->lastCheck_ > 2 * kCheckInterval) {
    // A local socket tells nothing of what it moved; a wait that began after a pause of the
    // checks follows a read or a write that got through.
    self->stallStart_ = now - kCheckInterval;
  }
  self->lastCheck_ = now;
  if (now - self->stallStart_ < self->timeout_) return 1;
  self->timedOut_ = true;
  return 0;
}

CupsFailure CupsConnection::Failure(const std::string& reason) const {
  if (interrupted_) return CupsFailure(CupsFailure::Kind::Interrupted, request_ + ": interrupted");
  if (timedOut_)
    return CupsFailure(CupsFailure::Kind::NoAnswer,
                       request_ + ": no answer from the server in " + Seconds(timeout_) + " s");
  return CupsFailure(CupsFailure::Kind::Refused, PrintableLine(reason));
}

IppMessage CupsConnection::Do(ipp_t* request, const std::string& resource, const std::string& requestName) {
  if (!http_) Connect();
  Begin(requestName);
  IppMessage response(cupsDoRequest(http_.get(), request, resource.c_str()));
  if (interrupted_ || timedOut_) throw Failure("");
  if (!response) throw Failure(cupsLastErrorString());
  if (!Successful(ippGetStatusCode(response.get()))) {
    const char* message = ippGetString(ippFindAttribute(response.get(), "status-message", IPP_TAG_TEXT), 0, nullptr);
    throw Failure(message ? message : ippErrorString(ippGetStatusCode(response.get())));
  }
  return response;
}

void CupsConnection::Abort() {
  if (!http_) return;
  const int fd = httpGetFd(http_.get());
  if (fd >= 0) {
    // A reset instead of an orderly end: the server sees a request cut off, never its end.
    const linger reset{1, 0};
    setsockopt(fd, SOL_SOCKET, SO_LINGER, &reset, sizeof reset);
  }
  http_.reset();
}
