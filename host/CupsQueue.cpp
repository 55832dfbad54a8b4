/*
 * Talks to a CUPS server through libcups to find queues, fetch a queue's PPD and hand over a
 * document as one job. PrintDocument opens and types the file up front, and sending later reads
 * through that same descriptor. CupsQueue asks for formats, device and policy when it is built;
 * its later methods use those stored values or the same connection. Submit creates the job first
 * and sends the data second, so a failure in between leads to Cancel on a separate connection. A
 * CupsFailure on a chosen queue becomes NotSubmitted, whereas QueuesWithPanes shortens its list
 * and Cancel returns words for the message.
 */
#include "CupsQueue.h"

#include <arpa/inet.h>
#include <cups/ppd.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <ctime>
#include <filesystem>

#include "ClientAddress.h"
#include "HostError.h"
#include "Interrupts.h"
#include "Jobs.h"
#include "Options.h"
#include "PPDCache.h"
#include "ServerText.h"
#include "core/CFString.h"
#include "printing/PrintingHost.h"
#include "system/HostName.h"
#include "system/Resolver.h"
#include "system/SystemSeams.h"

// libcups marks the PPD API deprecated; the panes read the queue's PPD all the same.
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
#include <cups/ppd.h>

namespace {

// Counted in bytes of UTF-8, not characters: 128 two-byte letters make 256 bytes and are already
// too long.
constexpr std::size_t kIppNameMax = 255;
constexpr const char* kOctetStream = "application/octet-stream";

// The conversion serves only as a validator; its result is thrown away.
bool IsUTF8(const std::string& text) {
  std::u16string ignored;
  return UTF8ToUTF16(text, ignored);
}

// Cuts valid UTF-8 to at most max bytes without splitting a character.
std::string CutUTF8(std::string text, std::size_t max) {
  if (text.size() <= max) return text;
  // text[end] is the first byte to be dropped. While it is a continuation byte the cut would fall
  // inside a character, so the cut moves back to that character's lead byte. With max 255 and a
  // two-byte character at 254 and 255, end goes from 255 to 254 and the whole character is
  // dropped.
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
  // Only the bytes before checked are judged as text. An unfinished character has at most three
  // bytes, so looking back three is enough. If the read ends in E2 82, the first two bytes of a
  // three-byte character, back 1 finds a continuation byte, back 2 finds the lead byte, and
  // checked becomes length - 2.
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
    // Bytes from 0x80 up pass here and are left to the UTF-8 check below. A single ESC (0x1B), as
    // printer languages use, is enough to rule out text.
    if ((c < 0x20 && c != '\t' && c != '\n' && c != '\r' && c != '\f') || c == 0x7F) return kOctetStream;
  }
  return IsUTF8(std::string(head.substr(0, checked))) ? "text/plain" : kOctetStream;
}

// Success codes are numbered below redirections and errors, so the last of them serves as the
// upper limit; a success with ignored attributes still counts. No response at all is a failure.
bool SubmittedWell(ipp_t* response) { return response && ippGetStatusCode(response) <= IPP_STATUS_OK_EVENTS_COMPLETE; }

// A queue name the server hands out, checked as one from the command line would be.
std::string CheckedServerQueueName(const std::string& name, const std::string& what) {
  try {
    CheckPrinterID(name, what);
  } catch (const ExitError& e) {
    // Rethrown as NotSubmitted so the message blames the server, not something the user typed.
    throw NotSubmitted(std::string("the CUPS server on ") + CupsServerName() + " names " + e.what());
  }
  return name;
}

}  // namespace

// Turns the exception of CheckPrinterID into a yes or no, so that a caller going through a list
// can skip a name and carry on.
bool IsQueueName(const std::string& name) {
  try {
    CheckPrinterID(name, "");
    return true;
  } catch (const ExitError&) {
    return false;
  }
}

bool IsIppNameText(const std::string& text) { return text.size() <= kIppNameMax && IsUTF8(text); }

// --- The document --------------------------------------------------------------------------------

PrintDocument::PrintDocument(const std::string& path) : path_(path) {
  // Not blocking, so that a FIFO named by mistake is refused instead of waited on.
  fd_.reset(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
  if (!fd_.valid()) throw HostError("document: cannot read " + path + " (" + std::strerror(errno) + ")");
  struct stat status {};
  // The checks run on the open descriptor, not the path, so the file examined here is the one sent
  // later even if the path is replaced meanwhile. The first check that fails sets the problem, and
  // the read below is then skipped.
  std::string problem;
  if (::fstat(fd_.get(), &status) != 0)
    problem = "cannot read " + path + " (" + std::strerror(errno) + ")";
  else if (S_ISDIR(status.st_mode))
    problem = path + " is a directory";
  else if (!S_ISREG(status.st_mode))
    problem = path + " is not a regular file";
  else if (status.st_size == 0)
    problem = path + " is empty: there is nothing to print";
  unsigned char head[4096];
  ssize_t got = 0;
  // pread takes its own offset and leaves the descriptor's position alone. A file shorter than the
  // buffer gives a smaller got, which becomes the length that is typed.
  if (problem.empty() && (got = ::pread(fd_.get(), head, sizeof head, 0)) < 0)
    problem = "cannot read " + path + " (" + std::strerror(errno) + ")";
  if (!problem.empty()) throw HostError("document: " + problem);
  contentType_ = ContentTypeOf(head, static_cast<std::size_t>(got));
}

std::string PrintDocument::JobName() const {
  std::string name = std::filesystem::path(path_).filename().string();
  if (!IsUTF8(name)) {
    // File names are bytes; one that is not UTF-8 is most likely Latin-1, which always decodes.
    std::u16string units;
    DecodeBytes(reinterpret_cast<const std::uint8_t*>(name.data()), name.size(), kCFStringEncodingISOLatin1, units);
    UTF16ToUTF8(units, name);
  }
  // The cut comes after the conversion because Latin-1 can double in size. A name of 200 bytes
  // 0xE9 becomes 400 bytes of UTF-8 and is cut to 254, since byte 255 would split a letter.
  return CutUTF8(name, kIppNameMax);
}

// --- The queue -----------------------------------------------------------------------------------

std::string DefaultQueueName(double timeout) {
  std::string name;
  try {
    CupsConnection connection(timeout);
    // The Step is held in a named variable so that it lives until the lookup is over, not just to
    // the end of this line.
    const CupsConnection::Step step = connection.Begin("CUPS-Get-Default");
    // The user's own default (lpoptions, LPDEST, PRINTER) before the server's.
    const OwnedArray<cups_dest_t, cupsFreeDests> dest(1, cupsGetNamedDest(connection.http(), nullptr, nullptr));
    if (!dest.get()) throw connection.Failure(cupsLastErrorString());
    name = dest[0].name;
  } catch (const CupsFailure& e) {
    throw NotSubmitted("the CUPS server on " + CupsServerName() + " names no default queue (" + e.what() + ")");
  }
  return CheckedServerQueueName(name, "as its default queue");
}

std::vector<std::string> QueuesWithPanes(std::string* defaultQueue, double timeout) {
  // Cleared first, so it stays "" on an early return and also when the server's default queue
  // turns out to have no panes.
  defaultQueue->clear();
  std::vector<std::string> queues;
  // Held by pointer so that it can be built inside the try and still be used after it.
  std::unique_ptr<CupsConnection> connection;
  try {
    connection = std::make_unique<CupsConnection>(timeout);
  } catch (const CupsFailure&) {
    // The default queue's own lookup says why.
    return queues;
  }
  cups_dest_t* got = nullptr;
  int count = 0;
  {
    // The inner braces end this Step before the loop starts fetching PPDs over the same
    // connection.
    const CupsConnection::Step step = connection->Begin("CUPS-Get-Printers");
    count = cupsGetDests2(connection->http(), &got);
  }
  const OwnedArray<cups_dest_t, cupsFreeDests> dests(count, got);
  for (int i = 0; i < dests.size(); ++i) {
    // An instance such as office/draft is a saved set of options for the queue office; listing it
    // would name the same queue twice.
    if (dests[i].instance || !IsQueueName(dests[i].name)) continue;
    bool withPanes = false;
    try {
      // The work happens in the callback, while the PPDFile is being constructed. It reports
      // through withPanes, and its return value says whether the file could be parsed. Either
      // attribute is enough.
      const PPDFile file(*connection, dests[i].name, DefaultPPDCacheFolder(), [&](const std::string& path) {
        const Owned<ppd_file_t, ppdClose> ppd(ppdOpenFile(path.c_str()));
        withPanes = ppd && (ppdFindAttr(ppd.get(), "VQZPrintTypeSettings", nullptr) ||
                            ppdFindAttr(ppd.get(), "VQZAccountingSettings", nullptr));
        return ppd != nullptr;
      });
    } catch (const CupsFailure& e) {
      // A queue whose PPD cannot be had is not offered; a server that stopped answering is asked
      // no more.
      if (e.kind() != CupsFailure::Kind::Refused) break;
      // The next queue is asked over this same connection, so the refused exchange is ended before
      // going on.
      connection->Abort();
      continue;
    }
    if (withPanes) {
      queues.emplace_back(dests[i].name);
      if (dests[i].is_default) *defaultQueue = dests[i].name;
    }
  }
  return queues;
}

// name_ and server_ are set before the try block because Fail builds its message from them.
CupsQueue::CupsQueue(const std::string& name, double timeout)
    : name_(name), server_(CupsServerName()), timeout_(timeout) {
  printerURI_ = vqcups::PrinterURI(name);
  // For a queue called office this is /printers/office, the path that both Create-Job and
  // Send-Document are posted to.
  resource_ = "/printers/" + name;

  try {
    connection_ = std::make_unique<CupsConnection>(timeout_);
    ipp_t* request = ippNewRequest(IPP_OP_GET_PRINTER_ATTRIBUTES);
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr, printerURI_.c_str());
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_NAME, "requesting-user-name", nullptr, cupsUser());
    static const char* const wanted[] = {"printer-name", "document-format-supported", "device-uri",
                                         "printer-op-policy"};
    ippAddStrings(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes", std::size(wanted), nullptr,
                  wanted);
    IppMessage response = connection_->Do(request, "/", "Get-Printer-Attributes");
    // The libcups getters accept a missing attribute, giving a count of 0 or a null string. An
    // absent format list thus leaves formats_ empty, which DocumentFormat treats as "not known",
    // and an absent policy becomes "", for which PrivacyWarning warns.
    ipp_attribute_t* formats = ippFindAttribute(response.get(), "document-format-supported", IPP_TAG_MIMETYPE);
    for (int i = 0; i < ippGetCount(formats); ++i) formats_.emplace_back(ippGetString(formats, i, nullptr));
    const char* device = ippGetString(ippFindAttribute(response.get(), "device-uri", IPP_TAG_URI), 0, nullptr);
    deviceURI_ = device ? device : "";
    const char* policy = ippGetString(ippFindAttribute(response.get(), "printer-op-policy", IPP_TAG_NAME), 0, nullptr);
    policy_ = policy ? policy : "";
  } catch (const CupsFailure& e) {
    Fail(e.what());
  }
}

// Changes the process-wide seams, not this object, so the effect outlasts the queue. Starting from
// a copy of the current seams keeps the others as they are.
void CupsQueue::IdentifyClient() const {
  const ClientAddress client = ClientAddressForQueue(deviceURI_, cupsServer(), SystemResolveTimeout());
  SystemSeams seams = CurrentSystemSeams();
  std::string hostName;
  SystemGetHostName(hostName);
  // Captured by value, because the resolver is called after this function has returned.
  seams.resolve = [client, hostName, real = SystemResolver()](const std::string& name, SystemAddressList& addresses) {
    addresses.clear();
    if (!client.address.empty() && name == hostName) {
      // An address list entry holds the raw bytes of a socket address, so the known address is
      // packed as a sockaddr_in. Names other than this computer's own go to the real resolver.
      sockaddr_in address{};
      address.sin_family = AF_INET;
      inet_pton(AF_INET, client.address.c_str(), &address.sin_addr);
      const auto* bytes = reinterpret_cast<const std::uint8_t*>(&address);
      addresses.emplace_back(bytes, bytes + sizeof address);
      return 0;
    }
    const int status = real(name, addresses);
    // Loopback addresses are right when the device is this computer, so nothing is filtered then.
    if (status != 0 || client.local) return status;
    // What /etc/hosts gives the host name on a stock system (127.0.1.1) names no computer.
    std::erase_if(addresses, [](const std::vector<std::uint8_t>& bytes) {
      sockaddr_in address{};
      // Entries of another size, such as IPv6 addresses, are kept. The size is checked before the
      // copy, and the copy avoids reading a struct from bytes that may not be aligned for it.
      if (bytes.size() != sizeof address) return false;
      std::memcpy(&address, bytes.data(), sizeof address);
      return address.sin_family == AF_INET && (ntohl(address.sin_addr.s_addr) >> 24) == 127;
    });
    // An emptied list is reported as an unknown name, so callers never get success without an
    // address.
    return addresses.empty() ? EAI_NONAME : 0;
  };
  SetSystemSeams(std::move(seams));
}

std::string CupsQueue::PrivacyWarning() const {
  if (policy_ == "vqpde") return "";
  return "queue " + name_ + " on " + server_ +
         " is not protected: other users of the server can read this job's entries (vqpde-queue setup " + name_ +
         " protects them)";
}

void CupsQueue::Fail(const std::string& what, int exitStatus) const {
  throw NotSubmitted("queue " + name_ + " on " + server_ + ": " + what, exitStatus);
}

void CupsQueue::OpenPPD(PMPrintSession session) {
  // Shared with the callback, which clears it at each call, so only the last attempt decides the
  // outcome.
  std::string error;
  const auto open = [&](const std::string& path) {
    error.clear();
    if (PMHostSessionOpenPPD(session, path, &error)) return true;
    // Removes the path and the two characters after it: "/x/a.ppd: bad line" becomes "bad line".
    // The path is that of a passing copy and would tell the reader nothing.
    if (error.starts_with(path)) error.erase(0, path.size() + 2);
    return false;
  };
  // A person who gives up on a slow download leaves nothing of it behind.
  const InterruptWatch watch;
  connection_->SetInterruptible(true);
  try {
    const PPDFile ppd(*connection_, name_, DefaultPPDCacheFolder(), open);
    connection_->SetInterruptible(false);
  } catch (const CupsFailure& e) {
    // A signal and a server failure arrive through the same exception; the recorded signal decides
    // the exit status.
    const int signal = InterruptWatch::Signal();
    Fail(e.what(), signal ? ExitStatusForSignal(signal) : kExitNotSubmitted);
  }
  if (!error.empty()) Fail("the queue's PPD cannot be read: " + PrintableLine(error));
}

std::string CupsQueue::DocumentFormat(const PrintDocument& document, const std::string& requested) const {
  auto accepted = [&](const std::string& format) {
    // MIME types are compared without regard to case.
    for (const std::string& supported : formats_)
      if (strcasecmp(supported.c_str(), format.c_str()) == 0) return true;
    return false;
  };
  if (!requested.empty()) {
    // A server that does not list its formats is left to judge the document itself.
    if (!formats_.empty() && !accepted(requested)) Fail("the queue does not take " + requested + " documents");
    return requested;
  }
  // Unlike a requested format, the document's own type is never refused: a PDF for a queue that
  // lists only application/postscript goes out as application/octet-stream.
  return accepted(document.contentType()) ? document.contentType() : kOctetStream;
}

SubmittedJob CupsQueue::Submit(const std::vector<TicketEntry>& ticket, const PrintDocument& document,
                               const std::string& jobName, const std::string& format) {
  // Watched from before the job exists, so that no signal can leave one behind.
  const InterruptWatch watch;
  // Kept outside the try because the sending and cancelling below need it.
  int jobID = 0;
  SubmittedJob job;
  try {
    connection_->Refresh();
    ipp_t* request = ippNewRequest(IPP_OP_CREATE_JOB);
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr, printerURI_.c_str());
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_NAME, "requesting-user-name", nullptr, cupsUser());
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_NAME, "job-name", nullptr, jobName.c_str());
    // Comes last because IPP wants the operation attributes ahead of the job attributes.
    AddTicketAttributes(request, ticket);
    IppMessage created = connection_->Do(request, resource_, "Create-Job");
    jobID = ippGetInteger(ippFindAttribute(created.get(), "job-id", IPP_TAG_INTEGER), 0);
    // Real job IDs start at 1, and a missing attribute reads as 0. Without an ID there is nothing
    // to send to or to cancel.
    if (jobID <= 0) Fail("Create-Job refused: the server gave no job ID");
    job.id = jobID;
    job.queue = name_;
    const char* uri = ippGetString(ippFindAttribute(created.get(), "job-uri", IPP_TAG_URI), 0, nullptr);
    job.uri = uri ? uri : "";
  } catch (const CupsFailure& e) {
    if (e.kind() == CupsFailure::Kind::Refused) Fail(std::string("Create-Job refused: ") + e.what());
    Fail(e.what());
  }

  std::string failure =
      InterruptWatch::Signal() ? "Send-Document: interrupted" : SendDocument(jobID, document, jobName, format);
  // A signal that came once the whole document was sent still means the person wants no print.
  if (failure.empty() && InterruptWatch::Signal()) failure = "interrupted";
  if (failure.empty()) return job;
  const int signal = InterruptWatch::Signal();
  // Cancel runs while the message is put together, before anything is thrown. Its text brings its
  // own leading space, giving for example "Send-Document: interrupted; job 42 cancelled".
  Fail(failure + "; job " + std::to_string(jobID) + Cancel(jobID),
       signal ? ExitStatusForSignal(signal) : kExitNotSubmitted);
}

std::string CupsQueue::SendDocument(int jobID, const PrintDocument& document, const std::string& jobName,
                                    const std::string& format) {
  // The size and modification time taken here are the baseline: the size is announced to the
  // server, and both are compared before each piece goes out.
  struct stat before {};
  if (::fstat(document.fd(), &before) != 0) return "cannot read " + document.path() + " (" + std::strerror(errno) + ")";
  ipp_t* request = ippNewRequest(IPP_OP_SEND_DOCUMENT);
  ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr, printerURI_.c_str());
  ippAddInteger(request, IPP_TAG_OPERATION, IPP_TAG_INTEGER, "job-id", jobID);
  ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_NAME, "requesting-user-name", nullptr, cupsUser());
  ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_NAME, "document-name", nullptr, jobName.c_str());
  ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_MIMETYPE, "document-format", nullptr, format.c_str());
  // The job has this one document, so the server need not wait for more before it processes the
  // job.
  ippAddBoolean(request, IPP_TAG_OPERATION, "last-document", 1);
  // cupsSendRequest does not free the request, so it is owned here for every way out.
  const IppMessage owned(request);

  // The length goes ahead of the document, so a request cut off anywhere is never a whole one.
  CupsConnection& connection = *connection_;
  const CupsConnection::Step step = connection.Begin("Send-Document", CupsConnection::Sends::Document);
  connection.SetInterruptible(true);
  // Callers' arguments are evaluated before this body runs, so the error text is taken from the
  // connection before Abort.
  const auto cut = [&](const std::string& why) {
    connection.Abort();
    return why;
  };
  if (cupsSendRequest(connection.http(), request, resource_.c_str(),
                      ippLength(request) + static_cast<std::size_t>(before.st_size)) != HTTP_STATUS_CONTINUE)
    return cut(connection.Failure(cupsLastErrorString()).what());
  char buffer[65536];
  off_t offset = 0;
  // A file of 150000 bytes goes out as 65536, 65536 and 18928. The offset grows by what was really
  // read, so a short read only leads to another round.
  while (offset < before.st_size) {
    if (InterruptWatch::Signal()) return cut("Send-Document: interrupted");
    const std::size_t want = static_cast<std::size_t>(std::min<off_t>(sizeof buffer, before.st_size - offset));
    const ssize_t got = ::pread(document.fd(), buffer, want, offset);
    // Going back to the top of the loop checks for a signal before the read is tried again.
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return cut("cannot read " + document.path() + " (" + std::strerror(errno) + ")");
    struct stat now {};
    // Looked at before every piece, the last one included, so a change is caught before the
    // server could see the end of the document.
    if (got == 0 || ::fstat(document.fd(), &now) != 0 || now.st_size != before.st_size ||
        now.st_mtim.tv_sec != before.st_mtim.tv_sec || now.st_mtim.tv_nsec != before.st_mtim.tv_nsec)
      return cut(document.path() + " changed while it was sent");
    if (cupsWriteRequestData(connection.http(), buffer, static_cast<std::size_t>(got)) != HTTP_STATUS_CONTINUE)
      return cut(std::string("Send-Document failed: ") + connection.Failure(cupsLastErrorString()).what());
    offset += got;
  }
  // The whole document is with the server; only its answer is left, and no signal cuts that.
  connection.SetInterruptible(false);
  connection.AwaitAnswer();
  const IppMessage answer(cupsGetResponse(connection.http(), resource_.c_str()));
  // Asked before the answer is judged, so that a timeout is reported as one and not as a refusal.
  if (connection.timedOut()) return connection.Failure("").what();
  if (!SubmittedWell(answer.get()))
    return std::string("Send-Document failed: ") + connection.Failure(cupsLastErrorString()).what();
  return "";
}

std::string CupsQueue::Cancel(int jobID) const {
  // The connection that failed may be unusable; the cancel goes on a new one.
  try {
    // Built inside the try, so that a server that cannot be reached yields text for Submit's
    // message and does not replace the original failure.
    CupsConnection connection(timeout_);
    ipp_t* request = ippNewRequest(IPP_OP_CANCEL_JOB);
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr, printerURI_.c_str());
    ippAddInteger(request, IPP_TAG_OPERATION, IPP_TAG_INTEGER, "job-id", jobID);
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_NAME, "requesting-user-name", nullptr, cupsUser());
    connection.Do(request, "/jobs/", "Cancel-Job");
  } catch (const CupsFailure& e) {
    return std::string(" could not be cancelled (") + e.what() + ")";
  }
  return " cancelled";
}
