#include "CupsQueue.h"

#include <cups/ppd.h>
#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <ctime>
#include <filesystem>

#include "HostError.h"
#include "core/CFString.h"
#include "printing/PrintingHost.h"

// libcups marks the PPD API deprecated; the panes read the queue's PPD all the same.
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
#include <cups/ppd.h>

namespace {

constexpr std::size_t kIppNameMax = 255;
constexpr const char* kOctetStream = "application/octet-stream";

// Owns one IPP message.
struct IppHolder {
  ipp_t* ipp;
  ~IppHolder() { ippDelete(ipp); }
};

bool IsUTF8(const std::string& text) {
  std::u16string ignored;
  return UTF8ToUTF16(text, ignored);
}

// Cuts valid UTF-8 to at most max bytes without splitting a character.
std::string CutUTF8(std::string text, std::size_t max) {
  if (text.size() <= max) return text;
  std::size_t end = max;
  while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
  text.resize(end);
  return text;
}

// What the first bytes say the document is. Text is UTF-8 (or ASCII) without control characters
// other than blanks, line and page breaks; anything else is left to the server's own typing.
std::string ContentTypeOf(const unsigned char* bytes, std::size_t length) {
  const std::string_view head(reinterpret_cast<const char*>(bytes), length);
  if (head.starts_with("%PDF-")) return "application/pdf";
  if (head.starts_with("%!")) return "application/postscript";
  std::size_t checked = length;
  // A character the read cut in two is not a fault of the file.
  for (std::size_t back = 1; back <= 3 && back <= length; ++back) {
    const unsigned char c = bytes[length - back];
    if ((c & 0xC0) == 0xC0) {
      checked = length - back;
      break;
    }
    if ((c & 0x80) == 0) break;
  }
  for (std::size_t i = 0; i < checked; ++i) {
    const unsigned char c = bytes[i];
    if ((c < 0x20 && c != '\t' && c != '\n' && c != '\r' && c != '\f') || c == 0x7F) return kOctetStream;
  }
  return IsUTF8(std::string(head.substr(0, checked))) ? "text/plain" : kOctetStream;
}

// The server as messages name it.
std::string ServerName() {
  const char* server = cupsServer();
  if (server[0] == '/') return server;
  return std::string(server) + ":" + std::to_string(ippPort());
}

// Why no connection came about. libcups tries every address of the server and keeps only a
// summary ("Host is down", also for a server that is merely stopped); one plain connect to the
// first address gives the system's own reason.
std::string WhyNoConnection() {
  const std::string summary = cupsLastErrorString();
  http_addrlist_t* addresses = httpAddrGetList(cupsServer(), AF_UNSPEC, std::to_string(ippPort()).c_str());
  if (!addresses) return cupsLastErrorString();
  std::string reason = summary;
  const int fd = ::socket(addresses->addr.addr.sa_family, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd >= 0) {
    if (::connect(fd, &addresses->addr.addr, static_cast<socklen_t>(httpAddrLength(&addresses->addr))) != 0)
      reason = std::strerror(errno);
    ::close(fd);
  }
  httpAddrFreeList(addresses);
  return reason;
}

bool Failed(ipp_status_t status) { return status > IPP_STATUS_OK_EVENTS_COMPLETE; }

// Ctrl-C, a hang-up or a termination request while the job is being sent stops the sending, so
// that the job is cancelled instead of left half-sent. A second one ends pdehost at once.
volatile std::sig_atomic_t interruption = 0;

void NoteInterruption(int signal) {
  if (interruption) {
    std::signal(signal, SIG_DFL);
    std::raise(signal);
  }
  interruption = signal;
}

class InterruptionWatch {
 public:
  InterruptionWatch() {
    interruption = 0;
    struct sigaction action {};
    action.sa_handler = NoteInterruption;
    sigemptyset(&action.sa_mask);
    for (std::size_t i = 0; i < std::size(kSignals); ++i) sigaction(kSignals[i], &action, &previous_[i]);
  }
  ~InterruptionWatch() {
    for (std::size_t i = 0; i < std::size(kSignals); ++i) sigaction(kSignals[i], &previous_[i], nullptr);
  }
  bool interrupted() const { return interruption != 0; }

 private:
  static constexpr int kSignals[] = {SIGINT, SIGTERM, SIGHUP};
  struct sigaction previous_[std::size(kSignals)];
};

}  // namespace

bool IsIppNameText(const std::string& text) { return text.size() <= kIppNameMax && IsUTF8(text); }

// --- The document --------------------------------------------------------------------------------

PrintDocument::PrintDocument(const std::string& path) : path_(path) {
  // Not blocking, so that a FIFO named by mistake is refused instead of waited on.
  fd_ = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
  if (fd_ < 0) throw HostError("document: cannot read " + path + " (" + std::strerror(errno) + ")");
  struct stat status {};
  std::string problem;
  if (::fstat(fd_, &status) != 0)
    problem = "cannot read " + path + " (" + std::strerror(errno) + ")";
  else if (S_ISDIR(status.st_mode))
    problem = path + " is a directory";
  else if (!S_ISREG(status.st_mode))
    problem = path + " is not a regular file";
  else if (status.st_size == 0)
    problem = path + " is empty: there is nothing to print";
  unsigned char head[4096];
  ssize_t got = 0;
  if (problem.empty() && (got = ::pread(fd_, head, sizeof head, 0)) < 0)
    problem = "cannot read " + path + " (" + std::strerror(errno) + ")";
  if (!problem.empty()) {
    ::close(fd_);
    throw HostError("document: " + problem);
  }
  contentType_ = ContentTypeOf(head, static_cast<std::size_t>(got));
}

PrintDocument::~PrintDocument() {
  if (fd_ >= 0) ::close(fd_);
}

std::string PrintDocument::JobName() const {
  std::string name = std::filesystem::path(path_).filename().string();
  if (!IsUTF8(name)) {
    // File names are bytes; one that is not UTF-8 is most likely Latin-1, which always decodes.
    std::u16string units;
    DecodeBytes(reinterpret_cast<const std::uint8_t*>(name.data()), name.size(), kCFStringEncodingISOLatin1, units);
    UTF16ToUTF8(units, name);
  }
  return CutUTF8(name, kIppNameMax);
}

// --- The queue -----------------------------------------------------------------------------------

std::string DefaultQueueName() {
  cups_dest_t* dest = cupsGetNamedDest(CUPS_HTTP_DEFAULT, nullptr, nullptr);
  if (!dest)
    throw NotSubmitted("the CUPS server on " + ServerName() + " names no default queue (" + cupsLastErrorString() +
                       ")");
  std::string name = dest->name;
  cupsFreeDests(1, dest);
  return name;
}

std::vector<std::string> QueuesWithPanes(std::string* defaultQueue) {
  defaultQueue->clear();
  std::vector<std::string> queues;
  cups_dest_t* dests = nullptr;
  const int count = cupsGetDests2(CUPS_HTTP_DEFAULT, &dests);
  for (int i = 0; i < count; ++i) {
    if (dests[i].instance) continue;
    char path[1024] = "";
    time_t modified = 0;
    if (cupsGetPPD3(CUPS_HTTP_DEFAULT, dests[i].name, &modified, path, sizeof path) != HTTP_STATUS_OK) continue;
    ppd_file_t* ppd = ppdOpenFile(path);
    ::unlink(path);
    if (!ppd) continue;
    if (ppdFindAttr(ppd, "VQZPrintTypeSettings", nullptr) || ppdFindAttr(ppd, "VQZAccountingSettings", nullptr)) {
      queues.emplace_back(dests[i].name);
      if (dests[i].is_default) *defaultQueue = dests[i].name;
    }
    ppdClose(ppd);
  }
  cupsFreeDests(count, dests);
  return queues;
}

CupsQueue::CupsQueue(const std::string& name) : name_(name), server_(ServerName()) {
  char uri[HTTP_MAX_URI];
  httpAssembleURIf(HTTP_URI_CODING_ALL, uri, sizeof uri, "ipp", nullptr, "localhost", ippPort(), "/printers/%s",
                   name.c_str());
  printerURI_ = uri;
  resource_ = "/printers/" + name;

  http_.reset(httpConnect2(cupsServer(), ippPort(), nullptr, AF_UNSPEC, cupsEncryption(), 1, 30000, nullptr));
  if (!http_) Fail("cannot reach the CUPS server (" + WhyNoConnection() + ")");

  ipp_t* request = ippNewRequest(IPP_OP_GET_PRINTER_ATTRIBUTES);
  ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr, printerURI_.c_str());
  ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_NAME, "requesting-user-name", nullptr, cupsUser());
  static const char* const wanted[] = {"printer-name", "document-format-supported"};
  ippAddStrings(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes", 2, nullptr, wanted);
  IppHolder response{cupsDoRequest(http_.get(), request, "/")};
  if (!response.ipp || Failed(cupsLastError())) Fail(cupsLastErrorString());
  ipp_attribute_t* formats = ippFindAttribute(response.ipp, "document-format-supported", IPP_TAG_MIMETYPE);
  for (int i = 0; i < ippGetCount(formats); ++i) formats_.emplace_back(ippGetString(formats, i, nullptr));
}

void CupsQueue::Fail(const std::string& what) const {
  throw NotSubmitted("queue " + name_ + " on " + server_ + ": " + what);
}

void CupsQueue::OpenPPD(PMPrintSession session) {
  char path[1024] = "";
  time_t modified = 0;
  const http_status_t status = cupsGetPPD3(http_.get(), name_.c_str(), &modified, path, sizeof path);
  if (status == HTTP_STATUS_NOT_FOUND) Fail("the queue has no PPD");
  if (status != HTTP_STATUS_OK) Fail(std::string("cannot get the queue's PPD (") + cupsLastErrorString() + ")");
  std::string error;
  const bool opened = PMHostSessionOpenPPD(session, path, &error);
  // A temporary copy, or a link to the server's own file: either way ours to remove.
  ::unlink(path);
  if (!opened) {
    if (error.starts_with(path)) error.erase(0, std::strlen(path) + 2);
    Fail("the queue's PPD cannot be read: " + error);
  }
}

std::string CupsQueue::DocumentFormat(const PrintDocument& document, const std::string& requested) const {
  auto accepted = [&](const std::string& format) {
    for (const std::string& supported : formats_)
      if (strcasecmp(supported.c_str(), format.c_str()) == 0) return true;
    return false;
  };
  if (!requested.empty()) {
    // A server that does not list its formats is left to judge the document itself.
    if (!formats_.empty() && !accepted(requested)) Fail("the queue does not take " + requested + " documents");
    return requested;
  }
  return accepted(document.contentType()) ? document.contentType() : kOctetStream;
}

SubmittedJob CupsQueue::Submit(const std::vector<TicketEntry>& ticket, const PrintDocument& document,
                               const std::string& jobName, const std::string& format) {
  // The dialog may have stayed open longer than the server keeps an idle connection.
  if (httpReconnect2(http_.get(), 30000, nullptr) != 0)
    Fail("cannot reach the CUPS server (" + WhyNoConnection() + ")");
  const InterruptionWatch watch;
  ipp_t* request = ippNewRequest(IPP_OP_CREATE_JOB);
  ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr, printerURI_.c_str());
  ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_NAME, "requesting-user-name", nullptr, cupsUser());
  ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_NAME, "job-name", nullptr, jobName.c_str());
  for (const auto& [key, value] : ticket)
    ippAddString(request, IPP_TAG_JOB, IPP_TAG_NAME, key.c_str(), nullptr, value.c_str());
  IppHolder created{cupsDoRequest(http_.get(), request, resource_.c_str())};
  const int jobID = ippGetInteger(ippFindAttribute(created.ipp, "job-id", IPP_TAG_INTEGER), 0);
  if (!created.ipp || Failed(cupsLastError()) || jobID <= 0)
    Fail(std::string("Create-Job refused: ") + cupsLastErrorString());

  SubmittedJob job;
  job.id = jobID;
  job.queue = name_;
  const char* uri = ippGetString(ippFindAttribute(created.ipp, "job-uri", IPP_TAG_URI), 0, nullptr);
  job.uri = uri ? uri : "";

  std::string failure;
  if (watch.interrupted()) {
    failure = "interrupted";
  } else if (cupsStartDocument(http_.get(), name_.c_str(), jobID, jobName.c_str(), format.c_str(), 1) !=
             HTTP_STATUS_CONTINUE) {
    failure = cupsLastErrorString();
  } else {
    char buffer[65536];
    off_t offset = 0;
    while (failure.empty()) {
      if (watch.interrupted()) {
        failure = "interrupted";
        break;
      }
      const ssize_t got = ::pread(document.fd(), buffer, sizeof buffer, offset);
      if (got < 0 && errno == EINTR) continue;
      if (got < 0) {
        failure = "cannot read " + document.path() + " (" + std::strerror(errno) + ")";
        break;
      }
      if (got == 0) break;
      offset += got;
      if (cupsWriteRequestData(http_.get(), buffer, static_cast<std::size_t>(got)) != HTTP_STATUS_CONTINUE)
        failure = cupsLastErrorString();
    }
    // The server's answer says why it stopped taking the document.
    const ipp_status_t finished = cupsFinishDocument(http_.get(), name_.c_str());
    if (failure.empty() && Failed(finished)) failure = cupsLastErrorString();
  }
  if (failure.empty()) return job;

  Fail("Send-Document failed: " + failure + "; job " + std::to_string(jobID) + Cancel(jobID));
}

std::string CupsQueue::Cancel(int jobID) {
  // The connection that failed may be unusable; the cancel goes on a new one.
  http_t* http = httpConnect2(cupsServer(), ippPort(), nullptr, AF_UNSPEC, cupsEncryption(), 1, 30000, nullptr);
  std::string outcome = " cancelled";
  if (!http || Failed(cupsCancelJob2(http, name_.c_str(), jobID, 0)))
    outcome = std::string(" could not be cancelled (") + cupsLastErrorString() + ")";
  if (http) httpClose(http);
  return outcome;
}
