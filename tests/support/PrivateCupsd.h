// A CUPS server of the test's own, beside (never instead of) the machine's: its ServerRoot, spool,
// cache, state, logs and ServerBin in one temporary directory, listening on 127.0.0.1 at a free
// port and on a socket in that directory, with no browsing, sharing or web interface. Queues print
// to a recording backend that keeps, per job, the options string cupsd hands it (argv[5]) and the
// document.
//
// cupsd runs under a guardian process that stops it by its PID and removes the directory as soon
// as the test lets go of it, or dies: nothing is left behind, whatever happens to the test.
//
// Needs root (cupsd runs its backends as lp), cupsd and lpadmin (Debian: cups-daemon, cups-client).
#pragma once

#include <cups/cups.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <pwd.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include "support/Files.h"
#include "support/Programs.h"

namespace vqtest {

using IppMessage = std::unique_ptr<ipp_t, void (*)(ipp_t*)>;

// A text attribute of a job, "" when it has none; and its state.
inline std::string JobString(ipp_t* job, const char* name) {
  const char* text = ippGetString(ippFindAttribute(job, name, IPP_TAG_ZERO), 0, nullptr);
  return text ? text : "";
}
inline int JobState(ipp_t* job) { return ippGetInteger(ippFindAttribute(job, "job-state", IPP_TAG_ENUM), 0); }

// One request to the server on 127.0.0.1:port; null when it did not answer.
inline IppMessage RequestOn(int port, ipp_t* request, const std::string& resource = "/") {
  http_t* http = httpConnect2("127.0.0.1", port, nullptr, AF_INET, HTTP_ENCRYPTION_NEVER, 1, 5000, nullptr);
  if (!http) {
    ippDelete(request);
    return IppMessage(nullptr, ippDelete);
  }
  IppMessage response(cupsDoRequest(http, request, resource.c_str()), ippDelete);
  httpClose(http);
  return response;
}

// Every attribute the server on 127.0.0.1:port keeps of the job, as root asks for them.
inline IppMessage JobAttributesOn(int port, int jobID) {
  ipp_t* request = ippNewRequest(IPP_OP_GET_JOB_ATTRIBUTES);
  const std::string uri = "ipp://127.0.0.1:" + std::to_string(port) + "/jobs/" + std::to_string(jobID);
  ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "job-uri", nullptr, uri.c_str());
  ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_NAME, "requesting-user-name", nullptr, "root");
  ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes", nullptr, "all");
  return RequestOn(port, request);
}

class PrivateCupsd {
 public:
  // The largest request the server takes, document included.
  static constexpr int kLimitRequestBody = 256 * 1024;

  // A port of 127.0.0.1 that nobody listens on now (0 when there is none).
  static int FreePort() {
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    int port = 0;
    if (fd >= 0 && bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
        getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) == 0)
      port = ntohs(address.sin_port);
    if (fd >= 0) close(fd);
    return port;
  }

  // Why the machine cannot run one, or "" when it can.
  static std::string Unavailable() {
    if (geteuid() != 0) return "a private cupsd needs root: it runs its backends as the lp user";
    if (access(kCupsd, X_OK) != 0) return std::string(kCupsd) + " is missing (Debian package cups-daemon)";
    if (access(kLpadmin, X_OK) != 0) return std::string(kLpadmin) + " is missing (Debian package cups-client)";
    if (access(kDaemonDir, X_OK) != 0) return std::string(kDaemonDir) + " is missing (Debian package cups-daemon)";
    return "";
  }

  // Starts the server; failure() says why when it did not come up. limitRequestBody 0 takes
  // requests of any size.
  explicit PrivateCupsd(int limitRequestBody = kLimitRequestBody) : limit_(limitRequestBody) {
    for (int attempt = 0; attempt < 5 && !running_; ++attempt) {
      failure_.clear();
      if (!Prepare() || !Launch()) Stop();
      if (!portTaken_) break;
    }
  }
  ~PrivateCupsd() { Stop(); }
  PrivateCupsd(const PrivateCupsd&) = delete;
  PrivateCupsd& operator=(const PrivateCupsd&) = delete;

  bool running() const { return running_; }
  const std::string& failure() const { return failure_; }
  int port() const { return port_; }
  std::string server() const { return "127.0.0.1:" + std::to_string(port_); }
  const std::filesystem::path& dir() const { return dir_; }
  pid_t cupsdPID() const { return cupsd_; }
  std::filesystem::path recordings() const { return dir_ / "out"; }

  // A client of this server only: no client.conf or lpoptions of the machine or the user is read,
  // cupsGetPPD3 never picks up the machine's own PPD of a queue with the same name, and the
  // client's PPD cache is the server's own.
  std::vector<std::pair<std::string, std::string>> ClientEnvironment() const {
    return {{"CUPS_SERVER", server()},
            {"CUPS_SERVERROOT", (dir_ / "client").string()},
            {"HOME", (dir_ / "home").string()},
            {"XDG_CACHE_HOME", (dir_ / "home/.cache").string()}};
  }

  // The same through the server's socket, where cupsd knows the caller for root.
  std::vector<std::pair<std::string, std::string>> AdministratorEnvironment() const {
    auto env = ClientEnvironment();
    env[0].second = (dir_ / "cups.sock").string();
    return env;
  }

  // An accepting queue that prints to the recording backend; no ppd makes a raw queue, options
  // are more lpadmin arguments. Returns lpadmin's complaint, or "" when the queue is there.
  std::string AddQueue(const std::string& name, const std::string& ppd = "",
                       const std::vector<std::string>& options = {}) const {
    std::vector<std::string> argv = {kLpadmin, "-p", name, "-E", "-v", "recorder:" + recordings().string()};
    if (!ppd.empty()) argv.insert(argv.end(), {"-P", ppd});
    argv.insert(argv.end(), options.begin(), options.end());
    const ProgramRun run = RunProgram(argv, "", AdministratorEnvironment());
    return run.exitStatus == 0 ? "" : "lpadmin " + name + ": " + run.err + run.failure;
  }

  // Puts a backend into this server's backend directory under the name CUPS knows it by, with
  // the mode given (0700: CUPS runs it as root). Returns why it could not, or "".
  std::string InstallBackend(const std::filesystem::path& program, const std::string& scheme, mode_t mode) const {
    const std::filesystem::path target = dir_ / "lib/backend" / scheme;
    std::error_code error;
    std::filesystem::copy_file(program, target, std::filesystem::copy_options::overwrite_existing, error);
    if (error) return "cannot copy " + program.string() + ": " + error.message();
    return chmod(target.c_str(), mode) == 0 ? "" : "cannot set the mode of " + target.string();
  }

  // Runs an administrator's command (cupsreject, lpadmin, ...) against this server.
  ProgramRun Administrator(const std::vector<std::string>& argv) const {
    return RunProgram(argv, "", AdministratorEnvironment());
  }

  // One request to this server; null when it did not answer.
  IppMessage Request(ipp_t* request, const std::string& resource = "/") const {
    return RequestOn(port_, request, resource);
  }

  // Every attribute cupsd keeps of the job.
  IppMessage JobAttributes(int jobID) const { return JobAttributesOn(port_, jobID); }

  // Waits until the job has ended (completed, cancelled or aborted); its attributes then, or null
  // when it did not end within the time.
  IppMessage WaitForJob(int jobID, std::chrono::milliseconds limit = std::chrono::seconds(10)) const {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (true) {
      IppMessage job = JobAttributes(jobID);
      const int state = ippGetInteger(ippFindAttribute(job.get(), "job-state", IPP_TAG_ENUM), 0);
      if (state >= IPP_JSTATE_CANCELED) return job;
      if (std::chrono::steady_clock::now() >= end) return IppMessage(nullptr, ippDelete);
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
  }

  // What the backend recorded of job N: "argv", "options" (argv[5]) or "data"; "" when it did not
  // run.
  std::string Recorded(int jobID, const std::string& what) const {
    const std::filesystem::path base = recordings() / ("job-" + std::to_string(jobID));
    if (!std::filesystem::exists(base.string() + ".done")) return "";
    return Slurp(base.string() + "." + what);
  }

  // Stops cupsd and removes the directory; true when neither is left.
  bool Stop() {
    if (control_ >= 0) close(control_);
    control_ = -1;
    if (guardian_ > 0)
      while (waitpid(guardian_, nullptr, 0) < 0 && errno == EINTR) {
      }
    guardian_ = 0;
    running_ = false;
    std::error_code error;
    // Made but never handed to a guardian.
    if (!dir_.empty() && std::filesystem::exists(dir_, error) && cupsd_ <= 0) std::filesystem::remove_all(dir_, error);
    return !Alive(cupsd_) && (dir_.empty() || !std::filesystem::exists(dir_, error));
  }

  // Running, and not a zombie that no one has waited for yet.
  static bool Alive(pid_t pid) {
    if (pid <= 0) return false;
    // Read by hand: the process may go while its stat file is read, which a stream reports as an
    // exception.
    const int fd = open(("/proc/" + std::to_string(pid) + "/stat").c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    char buffer[1024];
    const ssize_t got = read(fd, buffer, sizeof buffer);
    close(fd);
    if (got <= 0) return false;
    const std::string_view stat(buffer, static_cast<std::size_t>(got));
    const std::size_t end = stat.rfind(')');
    return end != std::string_view::npos && end + 2 < stat.size() && stat[end + 2] != 'Z' && stat[end + 2] != 'X';
  }

 private:
  static constexpr const char* kCupsd = "/usr/sbin/cupsd";
  static constexpr const char* kLpadmin = "/usr/sbin/lpadmin";
  static constexpr const char* kDaemonDir = "/usr/lib/cups/daemon";

  bool Fail(const std::string& why) {
    failure_ = why;
    return false;
  }

  // A configuration text with @DIR@, @PORT@ and @LIMIT@ put in.
  std::string Filled(std::string text) const {
    const std::pair<const char*, std::string> values[] = {
        {"@DIR@", dir_.string()}, {"@PORT@", std::to_string(port_)}, {"@LIMIT@", std::to_string(limit_)}};
    for (const auto& [name, value] : values)
      for (std::size_t at; (at = text.find(name)) != std::string::npos;) text.replace(at, std::strlen(name), value);
    return text;
  }

  static bool WriteExecutable(const std::filesystem::path& path, const std::string& text) {
    Spit(path, text);
    // cupsd runs only root-owned programs that no one else may change.
    return chmod(path.c_str(), 0755) == 0;
  }

  bool Prepare() {
    std::string pattern = "/tmp/vqpde-cupsd-XXXXXX";
    if (!mkdtemp(pattern.data())) return Fail("mkdtemp: " + std::string(std::strerror(errno)));
    dir_ = pattern;
    cupsd_ = 0;
    // Filters and backends run as lp and must get through; mkdtemp made it 0700.
    if (chmod(dir_.c_str(), 0755) != 0) return Fail("chmod " + dir_.string());
    std::error_code error;
    for (const char* sub : {"etc/ppd", "etc/ssl", "spool/tmp", "cache", "state", "log", "lib/backend", "lib/filter",
                            "out", "client", "home"})
      std::filesystem::create_directories(dir_ / sub, error);
    if (error) return Fail("cannot make " + dir_.string() + "'s folders: " + error.message());
    // cupsd starts every filter and backend through daemon/cups-exec of its ServerBin.
    std::filesystem::create_directory_symlink(kDaemonDir, dir_ / "lib/daemon", error);
    if (error) return Fail("cannot link " + std::string(kDaemonDir) + ": " + error.message());
    // The backend runs as lp and writes its recordings there.
    const passwd* lp = getpwnam("lp");
    if (!lp || chown((dir_ / "out").c_str(), lp->pw_uid, lp->pw_gid) != 0)
      return Fail("cannot give the recordings' folder to the lp user");

    // Every path cupsd writes is inside the directory; Printcap's default belongs to the machine's
    // own cupsd.
    Spit(dir_ / "etc/cups-files.conf", Filled(R"(ServerRoot @DIR@/etc
RequestRoot @DIR@/spool
TempDir @DIR@/spool/tmp
CacheDir @DIR@/cache
StateDir @DIR@/state
ServerBin @DIR@/lib
ServerKeychain @DIR@/etc/ssl
CreateSelfSignedCerts no
DataDir /usr/share/cups
DocumentRoot /usr/share/cups/doc-root
ErrorLog @DIR@/log/error_log
AccessLog @DIR@/log/access_log
PageLog @DIR@/log/page_log
Printcap @DIR@/state/printcap
User lp
Group lp
SystemGroup root
LogFileGroup root
FileDevice No
)"));
    // The backend: job-N.argv holds its arguments one a line, job-N.options argv[5] (the job's
    // options) as it came, job-N.data the document, and job-N.done comes last.
    if (!WriteExecutable(dir_ / "lib/backend/recorder", R"sh(#!/bin/sh
if [ $# -eq 0 ]; then echo 'direct recorder "Unknown" "Recording backend (test)"'; exit 0; fi
dir=${DEVICE_URI#recorder:}
job=$1
i=0
for a in "$0" "$@"; do printf 'argv[%d]=%s\n' $i "$a"; i=$((i + 1)); done > "$dir/job-$job.argv" || exit 1
printf '%s' "$5" > "$dir/job-$job.options" || exit 1
if [ $# -eq 6 ]; then cat -- "$6"; else cat; fi > "$dir/job-$job.data" || exit 1
: > "$dir/job-$job.done"
)sh"))
      return Fail("cannot write the recording backend");
    // With cups-daemon alone a PPD queue takes raw jobs only; this stage lets text, PDF and
    // PostScript through unchanged.
    if (!WriteExecutable(dir_ / "lib/filter/passthrough",
                         "#!/bin/sh\nif [ $# -eq 6 ]; then exec cat -- \"$6\"; fi\nexec cat\n"))
      return Fail("cannot write the pass-through filter");
    Spit(dir_ / "etc/passthrough.convs",
         "text/plain application/vnd.cups-postscript 50 passthrough\n"
         "application/pdf application/vnd.cups-postscript 50 passthrough\n"
         "application/postscript application/vnd.cups-postscript 50 passthrough\n");
    return true;
  }

  bool Launch() {
    portTaken_ = false;
    port_ = FreePort();
    if (port_ == 0) return Fail("no free port on 127.0.0.1");
    // LimitRequestBody is small enough that a test can make a document too large. Queues are made
    // and changed by root alone, through the socket: this server runs as root, and every local
    // user reaches its port.
    Spit(dir_ / "etc/cupsd.conf", Filled(R"(LogLevel info
MaxLogSize 0
Listen 127.0.0.1:@PORT@
Listen @DIR@/cups.sock
Browsing No
BrowseLocalProtocols none
DefaultShared No
WebInterface No
DefaultAuthType Basic
ErrorPolicy abort-job
PreserveJobHistory Yes
LimitRequestBody @LIMIT@
<Location />
  Order allow,deny
  Allow from 127.0.0.1
</Location>
# The server's configuration, as a stock server keeps it: for its administrators alone.
<Location /admin/conf>
  AuthType Default
  Require user @SYSTEM
  Order allow,deny
  Allow from 127.0.0.1
</Location>
<Policy default>
  JobPrivateAccess all
  JobPrivateValues none
  <Limit CUPS-Add-Modify-Printer CUPS-Delete-Printer CUPS-Add-Modify-Class CUPS-Delete-Class CUPS-Set-Default CUPS-Accept-Jobs CUPS-Reject-Jobs Pause-Printer Resume-Printer Set-Printer-Attributes>
    AuthType Default
    Require user root
    Order deny,allow
  </Limit>
  <Limit All>
    Order deny,allow
  </Limit>
</Policy>
)"));
    Spit(dir_ / "log/error_log", "");

    int control[2], report[2];
    if (pipe2(control, O_CLOEXEC) != 0 || pipe2(report, O_CLOEXEC) != 0) return Fail("pipe2");
    const pid_t guardian = fork();
    if (guardian < 0) return Fail("fork");
    if (guardian == 0) Guard(control[0], report[1]);
    close(control[0]);
    close(report[1]);
    control_ = control[1];
    guardian_ = guardian;
    if (read(report[0], &cupsd_, sizeof cupsd_) != sizeof cupsd_) cupsd_ = 0;
    close(report[0]);
    if (cupsd_ <= 0) return Fail("cupsd did not start");

    // A port that is taken does not stop cupsd: it goes on with its socket alone, and whoever
    // has the port would answer. Only our own "Listening" line says it is ours.
    const std::string listening = "Listening to 127.0.0.1:" + std::to_string(port_) + " on fd";
    const std::string taken = "Unable to open listen socket for address 127.0.0.1:" + std::to_string(port_);
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (std::chrono::steady_clock::now() < end) {
      const std::string log = Slurp(dir_ / "log/error_log");
      if (log.find(taken) != std::string::npos) {
        portTaken_ = true;
        return Fail("port " + std::to_string(port_) + " was taken");
      }
      if (!Alive(cupsd_)) return Fail("cupsd ended at once:\n" + log + Slurp(dir_ / "log/cupsd.out"));
      if (log.find(listening) != std::string::npos) {
        ipp_t* request = ippNewRequest(IPP_OP_CUPS_GET_PRINTERS);
        if (Request(request)) {
          running_ = true;
          return true;
        }
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return Fail("cupsd did not come up within 10 s:\n" + Slurp(dir_ / "log/error_log"));
  }

  // The guardian: starts cupsd, then waits until the test closes its end of the control pipe (or
  // dies), stops cupsd and removes the directory. It ignores the signals a terminal sends, so
  // that an interrupted test still cleans up.
  [[noreturn]] void Guard(int control, int report) {
    // Holding any other descriptor of the test (the write end of this or another server's control
    // pipe above all) would keep a guardian waiting.
    const int low = std::min(control, report), high = std::max(control, report);
    close_range(3, low - 1, 0);
    close_range(low + 1, high - 1, 0);
    close_range(high + 1, ~0U, 0);
    signal(SIGINT, SIG_IGN);
    signal(SIGTERM, SIG_IGN);
    signal(SIGHUP, SIG_IGN);
    const std::string d = dir_.string();
    const pid_t cupsd = fork();
    if (cupsd == 0) {
      setsid();
      const int null = open("/dev/null", O_RDONLY);
      const int out = open((d + "/log/cupsd.out").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      dup2(null, 0);
      dup2(out, 1);
      dup2(out, 2);
      signal(SIGINT, SIG_DFL);
      signal(SIGTERM, SIG_DFL);
      signal(SIGHUP, SIG_DFL);
      // A clean environment: no CUPS_* of the test, and no system bus for colord to talk to.
      const std::string bus = "DBUS_SYSTEM_BUS_ADDRESS=unix:path=" + d + "/no-system-bus";
      const char* env[] = {"PATH=/usr/sbin:/usr/bin:/sbin:/bin", "LANG=C.UTF-8", bus.c_str(), nullptr};
      const std::string conf = d + "/etc/cupsd.conf", files = d + "/etc/cups-files.conf";
      execle(kCupsd, "cupsd", "-f", "-c", conf.c_str(), "-s", files.c_str(), static_cast<char*>(nullptr), env);
      _exit(127);
    }
    if (write(report, &cupsd, sizeof cupsd) < 0) {
    }
    close(report);
    char byte;
    for (ssize_t got; (got = read(control, &byte, 1)) != 0;)
      if (got < 0 && errno != EINTR) break;
    if (cupsd > 0) {
      kill(cupsd, SIGTERM);
      int status = 0;
      bool ended = false;
      for (int i = 0; i < 500 && !ended; ++i) {
        ended = waitpid(cupsd, &status, WNOHANG) == cupsd;
        if (!ended) usleep(10000);
      }
      if (!ended) {
        kill(cupsd, SIGKILL);
        waitpid(cupsd, &status, 0);
      }
    }
    std::error_code error;
    std::filesystem::remove_all(dir_, error);
    _exit(0);
  }

  std::filesystem::path dir_;
  int limit_;
  std::string failure_;
  int port_ = 0;
  bool portTaken_ = false;
  bool running_ = false;
  int control_ = -1;
  pid_t guardian_ = 0;
  pid_t cupsd_ = 0;
};

}  // namespace vqtest
