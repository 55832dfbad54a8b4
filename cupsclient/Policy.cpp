/*
 * Fetches cupsd.conf from the server, edits one policy block in its text, and puts the text back.
 * The text functions work on strings alone; the two transfer functions work on the connection and
 * report trouble by throwing CupsFailure. The earlier policy of each queue is stored as comment
 * lines inside the block itself. As the block is rewritten whole, RememberedPolicies has to be
 * read from the old text before WithPolicyBlock replaces it, or those lines are lost.
 */
#include "Policy.h"

#include <cups/cups.h>
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <vector>

#include "Owned.h"
#include "PaneEntries.h"

namespace vqcups {

namespace {

constexpr const char* kConfResource = "/admin/conf/cupsd.conf";
// Both written and searched for: a block is recognised by this being its whole line, blanks around
// it and letter case aside.
constexpr const char* kBlockStart = "<Policy vqpde>";
// Block writes this and RememberedPolicies looks for it, so a change to the wording would orphan
// the lines already in a server's file.
constexpr const char* kRememberPrefix = "  # vqpde-queue: earlier policy of ";

// The stock default policy's operation limits (CUPS 2.4).
constexpr const char* kStockLimits = R"(  <Limit Create-Job Print-Job Print-URI Validate-Job>
    Order deny,allow
  </Limit>
  <Limit Send-Document Send-URI Hold-Job Release-Job Restart-Job Purge-Jobs Set-Job-Attributes Create-Job-Subscription Renew-Subscription Cancel-Subscription Get-Notifications Reprocess-Job Cancel-Current-Job Suspend-Current-Job Resume-Job Cancel-My-Jobs Close-Job CUPS-Move-Job>
    Require user @OWNER @SYSTEM
    Order deny,allow
  </Limit>
  <Limit CUPS-Get-Document>
    AuthType Default
    Require user @OWNER @SYSTEM
    Order deny,allow
  </Limit>
  <Limit CUPS-Add-Modify-Printer CUPS-Delete-Printer CUPS-Add-Modify-Class CUPS-Delete-Class CUPS-Set-Default CUPS-Get-Devices>
    AuthType Default
    Require user @SYSTEM
    Order deny,allow
  </Limit>
  <Limit Pause-Printer Resume-Printer Enable-Printer Disable-Printer Pause-Printer-After-Current-Job Hold-New-Jobs Release-Held-New-Jobs Deactivate-Printer Activate-Printer Restart-Printer Shutdown-Printer Startup-Printer Promote-Job Schedule-Job-After Cancel-Jobs CUPS-Accept-Jobs CUPS-Reject-Jobs>
    AuthType Default
    Require user @SYSTEM
    Order deny,allow
  </Limit>
  <Limit Cancel-Job CUPS-Authenticate-Job>
    Require user @OWNER @SYSTEM
    Order deny,allow
  </Limit>
  <Limit All>
    Order deny,allow
  </Limit>
)";

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// Takes off the carriage return too, so a file with CRLF line ends is matched like any other.
std::string Trimmed(const std::string& line) {
  const std::size_t start = line.find_first_not_of(" \t\r\n");
  if (start == std::string::npos) return "";
  return line.substr(start, line.find_last_not_of(" \t\r\n") - start + 1);
}

// Where the block starts and where the line after its end is; npos when there is none. cupsd
// reads directives case-insensitively.
std::pair<std::size_t, std::size_t> FindBlock(const std::string& conf) {
  std::size_t at = 0;
  std::size_t start = std::string::npos;
  while (at < conf.size()) {
    std::size_t end = conf.find('\n', at);
    // end lies past the newline, or at the end of the text for a last line without one, so the
    // block is cut out in whole lines.
    end = end == std::string::npos ? conf.size() : end + 1;
    const std::string line = Trimmed(conf.substr(at, end - at));
    if (start == std::string::npos && strcasecmp(line.c_str(), kBlockStart) == 0) start = at;
    // Other policies' end lines are passed over until the start was seen. For "A\n<Policy
    // vqpde>\n</Policy>\nB\n" the result is {2, 27}, and the text from 27 on is "B\n". A start
    // without an end counts as no block.
    if (start != std::string::npos && strcasecmp(line.c_str(), "</Policy>") == 0) return {start, end};
    at = end;
  }
  return {std::string::npos, std::string::npos};
}

std::string Block(const std::map<std::string, std::string>& remembered) {
  std::string block = std::string(kBlockStart) + "\n";
  // The map is sorted by queue, so equal input gives the same text each time.
  for (const auto& [queue, policy] : remembered) block += kRememberPrefix + queue + " was " + policy + "\n";
  // The line is left open here, because the private names must follow "default" on the same line;
  // the next literal starts with the newline that ends it.
  block += "  JobPrivateAccess default\n  JobPrivateValues default";
  for (const std::string& name : PrivateEntryNames()) block += " " + name;
  block += "\n  SubscriptionPrivateAccess default\n  SubscriptionPrivateValues default\n";
  block += kStockLimits;
  block += "</Policy>\n";
  return block;
}

}  // namespace

std::map<std::string, std::string> RememberedPolicies(const std::string& conf) {
  std::map<std::string, std::string> remembered;
  const auto [start, end] = FindBlock(conf);
  if (start == std::string::npos) return remembered;
  // Trimmed like the lines it is compared with, which takes off the indentation and also the blank
  // at its end.
  const std::string prefix = Trimmed(kRememberPrefix);
  for (const std::string& raw : Lines(conf.substr(start, end - start))) {
    const std::string line = Trimmed(raw);
    if (!line.starts_with(prefix)) continue;
    const std::string rest = line.substr(prefix.size() + 1);
    const std::size_t was = rest.find(" was ");
    // For "office was default" the divider is at 6 and the policy starts at 11. A line without the
    // divider, or with nothing on one side of it, is skipped.
    if (was == std::string::npos || was == 0 || was + 5 >= rest.size()) continue;
    remembered[rest.substr(0, was)] = rest.substr(was + 5);
  }
  return remembered;
}

// When wanted is false the block is removed and remembered is not looked at. Text outside the
// block is kept byte for byte.
std::string WithPolicyBlock(const std::string& conf, const std::map<std::string, std::string>& remembered,
                            bool wanted) {
  const std::string block = wanted ? Block(remembered) : "";
  const auto [start, end] = FindBlock(conf);
  if (start != std::string::npos) return conf.substr(0, start) + block + conf.substr(end);
  if (block.empty()) return conf;
  // A last line without a newline gets one first; otherwise the block's start would run on from it
  // and FindBlock would not recognise it.
  return conf + (conf.empty() || conf.back() == '\n' ? "" : "\n") + block;
}

namespace {

// A temporary file whose name goes with it; the descriptor closes first.
struct TemporaryFile {
  // cupsTempFd creates the file and puts its name in path. If that fails the constructor throws,
  // and as the destructor does not run then, no unset name is unlinked.
  TemporaryFile() : fd(cupsTempFd(path, sizeof path)) {
    if (!fd.valid())
      throw CupsFailure(CupsFailure::Kind::Refused,
                        std::string("cannot make a temporary file (") + std::strerror(errno) + ")");
  }
  ~TemporaryFile() {
    fd.reset();
    unlink(path);
  }
  char path[1024];
  UniqueFd fd;
};

}  // namespace

std::string GetServerConfig(CupsConnection& connection) {
  const CupsConnection::Step step = connection.Begin("reading the server's configuration");
  http_t* http = connection.http();
  http_status_t status = HTTP_STATUS_ERROR;
  // The server asks for the administrator's credentials first; libcups gives them (the local
  // certificate of root on this computer, or a password).
  for (int attempt = 0; attempt < 3; ++attempt) {
    // Fields from an earlier request or attempt must not go out with this one; the authorization
    // is then set anew from what the connection holds.
    httpClearFields(http);
    httpSetField(http, HTTP_FIELD_AUTHORIZATION, httpGetAuthString(http));
    // A request that cannot be sent gets one reconnect and one more try. The timeout is turned
    // into the milliseconds httpReconnect2 takes.
    if (httpGet(http, kConfResource) != 0 &&
        (httpReconnect2(http, static_cast<int>(connection.timeout() * 1000), nullptr) != 0 ||
         httpGet(http, kConfResource) != 0))
      throw connection.Failure("cannot ask for the configuration");
    while ((status = httpUpdate(http)) == HTTP_STATUS_CONTINUE) {
    }
    if (status != HTTP_STATUS_UNAUTHORIZED) break;
    // Reads away the body of the refusal, so that the next answer is not mixed up with it.
    httpFlush(http);
    // Without credentials the loop ends with status still UNAUTHORIZED, which the check after it
    // reports. Three refusals in a row end the same way.
    if (cupsDoAuthentication(http, "GET", kConfResource) != 0) break;
    if (httpReconnect2(http, static_cast<int>(connection.timeout() * 1000), nullptr) != 0)
      throw connection.Failure("cannot ask for the configuration");
  }
  if (status != HTTP_STATUS_OK) {
    // What else the server sends is of no interest, and may never end.
    const CupsFailure failure =
        connection.Failure(std::string("cannot read the configuration (") + httpStatus(status) + ")");
    connection.Abort();
    throw failure;
  }
  // This runs as root: a server that sends without end fills neither memory nor a disk.
  const bool lengthKnown = httpGetField(http, HTTP_FIELD_CONTENT_LENGTH)[0] != '\0';
  const off_t announced = lengthKnown ? httpGetLength2(http) : -1;
  std::string text;
  char buffer[65536];
  for (ssize_t got; (got = httpRead2(http, buffer, sizeof buffer)) != 0;) {
    // Tested before the append, so text does not grow past the limit. The negative case comes
    // first, since cast to size_t it would be a huge number.
    if (got < 0 || text.size() + static_cast<std::size_t>(got) > kMaxConfigBytes) {
      const CupsFailure failure =
          got < 0 ? connection.Failure("the configuration was cut off")
                  : CupsFailure(CupsFailure::Kind::Refused,
                                "the configuration is larger than " + std::to_string(kMaxConfigBytes >> 20) + " MiB");
      connection.Abort();
      throw failure;
    }
    text.append(buffer, static_cast<std::size_t>(got));
  }
  // A part of it, put back with the block, would lose the rest.
  if (connection.timedOut() || connection.interrupted() ||
      (lengthKnown && text.size() != static_cast<std::size_t>(announced)) ||
      (!lengthKnown && httpGetState(http) != HTTP_STATE_WAITING)) {
    // Reached when the read loop ended but the body was not whole: fewer or more bytes than
    // announced or, with no length given, a connection that is not back to waiting for a request.
    const CupsFailure failure = connection.Failure("the configuration was cut off");
    connection.Abort();
    throw failure;
  }
  return text;
}

void PutServerConfig(CupsConnection& connection, const std::string& conf) {
  // Declared first so that it outlives the upload and is removed on each way out, a throw
  // included.
  TemporaryFile file;
  if (!WriteAll(file.fd.get(), conf))
    throw CupsFailure(CupsFailure::Kind::Refused,
                      std::string("cannot write a temporary file (") + std::strerror(errno) + ")");
  // Writing left the offset at the end of the file; the upload is to begin at its first byte.
  lseek(file.fd.get(), 0, SEEK_SET);
  const CupsConnection::Step step = connection.Begin("replacing the server's configuration");
  // cupsPutFd answers a demand for credentials itself, so no loop like the one in GetServerConfig
  // is needed.
  const http_status_t status = cupsPutFd(connection.http(), kConfResource, file.fd.get());
  if (status != HTTP_STATUS_CREATED && status != HTTP_STATUS_OK)
    throw connection.Failure(std::string("cannot replace the configuration (") + httpStatus(status) + ")");
}

}  // namespace vqcups
