#include "Connection.h"

#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/timerfd.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <mutex>
#include <thread>

#include "Interrupts.h"
#include "ServerText.h"

namespace {

// How often a wait that got nothing is looked at: often enough that a signal ends it at once.
constexpr double kCheckInterval = 0.25;
// How often the watchdog looks at a step's deadline: what it may pass it by.
constexpr auto kWatchInterval = std::chrono::milliseconds(100);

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

// What the socket received from the server, and what of ours the server took; false for a socket
// that does not say (a local one).
bool Counters(int fd, std::uint64_t* received, std::uint64_t* acked) {
  TcpInfoWithBytes info{};
  socklen_t length = sizeof info;
  if (fd < 0 || getsockopt(fd, IPPROTO_TCP, TCP_INFO, &info, &length) != 0 || length < sizeof info) return false;
  *received = info.bytesReceived;
  *acked = info.bytesAcked;
  return true;
}

}  // namespace

// Holds each step's answer to its deadline from a thread of its own: libcups, reading, never calls
// back while bytes keep coming, however few. The thread sleeps on a timer that runs only while a
// step does, so a step over before the first look (most are) costs it no wake-up, and a request
// left on the connection between steps is never cut.
class CupsConnection::Watchdog {
 public:
  explicit Watchdog(CupsConnection& connection)
      : connection_(connection),
        timer_(::timerfd_create(CLOCK_MONOTONIC, TFD_CLOEXEC | TFD_NONBLOCK)),
        stop_(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {
    // Without them no deadline beyond the bound without progress holds; that is all there is
    // to lose.
    if (timer_.valid() && stop_.valid()) thread_ = std::thread([this] { Run(); });
  }
  ~Watchdog() {
    if (!thread_.joinable()) return;
    const std::uint64_t one = 1;
    if (::write(stop_.get(), &one, sizeof one) < 0) {
    }
    thread_.join();
  }
  Watchdog(const Watchdog&) = delete;
  Watchdog& operator=(const Watchdog&) = delete;

  // A step on fd begins; its answer's deadline runs from now unless a document goes first.
  void Arm(int fd, bool answerNow) {
    const std::lock_guard lock(mutex_);
    cut_ = false;
    Watch(fd);
    phase_ = fd < 0 ? Phase::Idle : answerNow ? Phase::Answer : Phase::Sending;
    since_ = Now();
    SetTimer(phase_ != Phase::Idle);
  }
  // The step goes on on a new connection.
  void Retarget(int fd) {
    const std::lock_guard lock(mutex_);
    if (phase_ == Phase::Idle) return;
    Watch(fd);
    since_ = Now();
  }
  void AwaitAnswer() { Enter(Phase::Answer, 0); }
  void StreamBody(double bytesPerSecond) { Enter(Phase::Body, bytesPerSecond); }
  void Disarm() {
    const std::lock_guard lock(mutex_);
    phase_ = Phase::Idle;
    SetTimer(false);
  }
  // Whether it shut the socket of the last step down.
  bool cut() const {
    const std::lock_guard lock(mutex_);
    return cut_;
  }

 private:
  enum class Phase {
    Idle,     // no step, or one whose socket is cut
    Sending,  // a document goes: only the bound without progress holds
    Answer,   // the whole answer is due within the bound after the last of the request went
    Body,     // a body must keep its rate
  };

  void SetTimer(bool running) {
    const long interval = std::chrono::nanoseconds(kWatchInterval).count();
    const timespec every{interval / 1000000000, interval % 1000000000};
    const itimerspec setting{running ? every : timespec{}, running ? every : timespec{}};
    ::timerfd_settime(timer_.get(), 0, &setting, nullptr);
  }

  void Watch(int fd) {
    struct stat info {};
    fd_ = fd >= 0 && ::fstat(fd, &info) == 0 ? fd : -1;
    inode_ = info.st_ino;
    std::uint64_t received = 0;
    acked_ = 0;
    if (fd_ >= 0 && Counters(fd_, &received, &acked_)) received_ = received;
  }

  void Enter(Phase phase, double bytesPerSecond) {
    const std::lock_guard lock(mutex_);
    if (phase_ == Phase::Idle) return;
    phase_ = phase;
    rate_ = bytesPerSecond;
    since_ = Now();
    std::uint64_t acked = 0;
    Counters(fd_, &received_, &acked);
  }

  void Run() {
    while (true) {
      pollfd fds[2] = {{timer_.get(), POLLIN, 0}, {stop_.get(), POLLIN, 0}};
      if (::poll(fds, 2, -1) < 0) continue;
      if (fds[1].revents) return;
      std::uint64_t expired = 0;
      if (::read(timer_.get(), &expired, sizeof expired) < 0) continue;
      const std::lock_guard lock(mutex_);
      if (phase_ != Phase::Idle) Check();
    }
  }

  void Check() {
    // libcups asks about signals only in a wait that got nothing, which a read from a server
    // that keeps sending a little never is. (A write to one that takes little is: the socket is
    // seldom ready for more.)
    if (phase_ != Phase::Sending && connection_.interruptible_ && InterruptWatch::Signal()) {
      connection_.interrupted_ = true;
      return Cut();
    }
    const double now = Now();
    const double bound = connection_.timeout_;
    std::uint64_t received = 0, acked = 0;
    const bool counted = Counters(fd_, &received, &acked);
    // The server taking more of the request moves the answer's deadline on: it counts from the
    // last of the request, whatever the step sent before it (an authentication, a retry).
    if (counted && acked != acked_) {
      acked_ = acked;
      if (phase_ == Phase::Answer) since_ = now;
    }
    if (now - since_ < bound) return;
    // A local socket moves a body of any size in far less than the bound.
    if (phase_ == Phase::Answer || (phase_ == Phase::Body && !counted)) return TimedOut();
    if (phase_ != Phase::Body) return;
    if (static_cast<double>(received - received_) < rate_ * bound) return TimedOut();
    since_ = now;
    received_ = received;
  }

  void TimedOut() {
    connection_.timedOut_ = true;
    Cut();
  }

  // Ends the wait inside libcups, whose read or write then fails; the step's failure says why.
  void Cut() {
    cut_ = true;
    phase_ = Phase::Idle;
    SetTimer(false);
    // Only the socket the step began on: libcups may have closed it, and the number may be
    // another file's by now.
    struct stat info {};
    if (::fstat(fd_, &info) == 0 && info.st_ino == inode_ && S_ISSOCK(info.st_mode)) ::shutdown(fd_, SHUT_RDWR);
  }

  CupsConnection& connection_;
  const UniqueFd timer_, stop_;
  mutable std::mutex mutex_;
  Phase phase_ = Phase::Idle;
  bool cut_ = false;
  int fd_ = -1;
  ino_t inode_ = 0;
  double since_ = 0;  // the start of the span of the bound that is being watched
  double rate_ = 0;
  std::uint64_t received_ = 0, acked_ = 0;  // as at the last look
  std::thread thread_;                      // last: it runs on the members above
};

std::string CupsServerName() {
  const char* server = cupsServer();
  if (server[0] == '/') return PrintableLine(server);
  return PrintableLine(std::string(server) + ":" + std::to_string(ippPort()));
}

CupsConnection::CupsConnection(double timeoutSeconds) : timeout_(timeoutSeconds) {
  Connect();
  watchdog_ = std::make_unique<Watchdog>(*this);
}

CupsConnection::~CupsConnection() { watchdog_.reset(); }

void CupsConnection::Connect() {
  const int msec = static_cast<int>(std::ceil(timeout_ * 1000));
  if (http_ && httpReconnect2(http_.get(), msec, nullptr) == 0) return;
  if (!http_)
    http_.reset(httpConnect2(cupsServer(), ippPort(), nullptr, AF_UNSPEC, cupsEncryption(), 1, msec, nullptr));
  if (!http_ || httpGetFd(http_.get()) < 0)
    throw CupsFailure(CupsFailure::Kind::Unreachable,
                      "cannot reach the CUPS server (" + PrintableLine(WhyNoConnection(msec)) + ")");
  httpSetTimeout(http_.get(), kCheckInterval < timeout_ ? kCheckInterval : timeout_, OnStall, this);
  if (watchdog_) watchdog_->Retarget(httpGetFd(http_.get()));
}

void CupsConnection::Refresh() {
  // Within a step, the step's name and deadline stay.
  if (inStep_)
    stallStart_ = lastCheck_ = Now();
  else
    Start("connect");
  if (http_ && httpGetFd(http_.get()) >= 0 && !httpGetReady(http_.get())) {
    // Nothing to read and no end from the server: still open, and a new connection would only
    // cost time.
    pollfd wait{httpGetFd(http_.get()), POLLIN, 0};
    if (::poll(&wait, 1, 0) == 0) return;
  }
  Connect();
}

long long CupsConnection::Moved() const {
  std::uint64_t received = 0, acked = 0;
  if (!http_ || !Counters(httpGetFd(http_.get()), &received, &acked)) return -1;
  return static_cast<long long>(received + acked);
}

void CupsConnection::Start(const std::string& requestName) {
  request_ = requestName;
  timedOut_ = false;
  stallStart_ = lastCheck_ = Now();
  lastMoved_ = Moved();
}

CupsConnection::Step CupsConnection::Begin(const std::string& requestName, Sends sends) {
  // A socket the watchdog shut down carries nothing more; an aborted connection is gone.
  if (!http_ || watchdog_->cut()) Connect();
  Start(requestName);
  inStep_ = true;
  watchdog_->Arm(httpGetFd(http_.get()), sends == Sends::Request);
  return Step(*this);
}

void CupsConnection::AwaitAnswer() { watchdog_->AwaitAnswer(); }

void CupsConnection::StreamBody(double bytesPerSecond) { watchdog_->StreamBody(bytesPerSecond); }

void CupsConnection::End() {
  watchdog_->Disarm();
  inStep_ = false;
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
  const Step step = Begin(requestName);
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
  watchdog_->Disarm();
  const int fd = httpGetFd(http_.get());
  if (fd >= 0) {
    // A reset instead of an orderly end: the server sees a request cut off, never its end.
    const linger reset{1, 0};
    setsockopt(fd, SOL_SOCKET, SO_LINGER, &reset, sizeof reset);
  }
  http_.reset();
}
