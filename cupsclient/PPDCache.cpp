#include "PPDCache.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <utility>

#include "Owned.h"
#include "ServerText.h"

namespace {

constexpr const char* kSumSuffix = ".sum";

// The bytes of a file name that stands for text: letters, digits, '.', '-', '_' as they are,
// everything else as %XX, so that no server or queue name can reach outside the folder.
std::string FileNamePart(const std::string& text) {
  static const char hex[] = "0123456789ABCDEF";
  std::string part;
  for (unsigned char c : text) {
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_' ||
        (c == '.' && !part.empty()))
      part += static_cast<char>(c);
    else
      part += std::string("%") + hex[c >> 4] + hex[c & 15];
  }
  return part;
}

// What the cache remembers of a download, beside it. Any change to the file after it took its
// place (a write, a cut, a new modification time) moves its change time, which no one can set
// back; another file in its place has another inode.
struct Fingerprint {
  long long size = 0, modified = 0, changed = 0, changedNanoseconds = 0, inode = 0;
  bool operator==(const Fingerprint&) const = default;
};

bool Measure(int fd, Fingerprint* print) {
  struct stat status {};
  if (::fstat(fd, &status) != 0) return false;
  *print = {static_cast<long long>(status.st_size), static_cast<long long>(status.st_mtime),
            static_cast<long long>(status.st_ctim.tv_sec), static_cast<long long>(status.st_ctim.tv_nsec),
            static_cast<long long>(status.st_ino)};
  return true;
}

constexpr const char* kFingerprintFormat = "%lld %lld %lld %lld %lld\n";

std::string Slurp(int fd) {
  std::string text;
  char buffer[256];
  for (ssize_t got; (got = ::read(fd, buffer, sizeof buffer)) > 0;) text.append(buffer, static_cast<std::size_t>(got));
  return text;
}

// A plain file of ours that no one else may change, opened without following a link.
UniqueFd OpenOwnFile(const std::string& path) {
  UniqueFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK));
  if (!fd.valid()) return fd;
  struct stat status {};
  if (::fstat(fd.get(), &status) != 0 || !S_ISREG(status.st_mode) || status.st_uid != geteuid() ||
      (status.st_mode & 022) != 0 || status.st_nlink != 1)
    return UniqueFd();
  return fd;
}

// The cached copy's modification time when it is still what was downloaded, else 0.
time_t CachedModification(const std::string& path) {
  UniqueFd file = OpenOwnFile(path);
  UniqueFd sum = OpenOwnFile(path + kSumSuffix);
  Fingerprint now, then;
  bool same = file.valid() && sum.valid() && Measure(file.get(), &now);
  if (same)
    same = std::sscanf(Slurp(sum.get()).c_str(), kFingerprintFormat, &then.size, &then.modified, &then.changed,
                       &then.changedNanoseconds, &then.inode) == 5;
  file.reset();
  sum.reset();
  if (same && now == then && now.modified > 0) return static_cast<time_t>(now.modified);
  // Gone or not ours to trust: fetched again.
  ::unlink(path.c_str());
  ::unlink((path + kSumSuffix).c_str());
  return 0;
}

// A folder of ours alone, made with its missing parents; false when it is anything else.
bool PrivateFolder(const std::string& path) {
  struct stat status {};
  if (::lstat(path.c_str(), &status) != 0) {
    std::filesystem::path made;
    for (const auto& part : std::filesystem::path(path)) {
      made /= part;
      if (::mkdir(made.c_str(), 0700) != 0 && errno != EEXIST) return false;
    }
  }
  return ::lstat(path.c_str(), &status) == 0 && S_ISDIR(status.st_mode) && status.st_uid == geteuid() &&
         (status.st_mode & 077) == 0;
}

class TemporaryDir {
 public:
  explicit TemporaryDir(const std::string& base) {
    std::string pattern = base + "/vqpde-ppd-XXXXXX";
    if (::mkdtemp(pattern.data())) path_ = pattern;
  }
  ~TemporaryDir() {
    std::error_code error;
    if (!path_.empty()) std::filesystem::remove_all(path_, error);
  }
  const std::string& path() const { return path_; }
  std::string Release() { return std::exchange(path_, std::string()); }

 private:
  std::string path_;
};

std::string TemporaryBase() {
  const char* tmp = std::getenv("TMPDIR");
  return tmp && tmp[0] == '/' ? tmp : "/tmp";
}

[[noreturn]] void Refuse(const std::string& why) { throw CupsFailure(CupsFailure::Kind::Refused, why); }

// GET of the PPD into fd. Returns false when the server says the copy of modified is current.
bool Download(CupsConnection& connection, const std::string& resource, time_t modified, int fd, time_t* lastModified) {
  const CupsConnection::Step step = connection.Begin("the PPD download");
  http_t* http = nullptr;
  const auto send = [&] {
    http = connection.http();
    httpClearFields(http);
    if (modified > 0) httpSetField(http, HTTP_FIELD_IF_MODIFIED_SINCE, httpGetDateString(modified));
    return httpGet(http, resource.c_str()) == 0;
  };
  if (!send()) {
    // The server may have closed a connection that sat idle.
    connection.Refresh();
    if (!send()) throw connection.Failure(cupsLastErrorString());
  }
  http_status_t status;
  while ((status = httpUpdate(http)) == HTTP_STATUS_CONTINUE) {
  }
  if (connection.timedOut() || connection.interrupted()) throw connection.Failure("");
  if (status == HTTP_STATUS_NOT_MODIFIED && modified > 0) return false;
  if (status != HTTP_STATUS_OK) {
    // What else the server sends is of no interest, and may never end.
    connection.Abort();
    if (status == HTTP_STATUS_NOT_FOUND) Refuse(kNoPPDMessage);
    Refuse("cannot get the queue's PPD (" +
           PrintableLine(status == HTTP_STATUS_ERROR ? cupsLastErrorString() : httpStatus(status)) + ")");
  }
  const std::string tooLarge = "the queue's PPD is larger than " + std::to_string(kMaxPPDBytes >> 20) + " MiB";
  // Without a length the body runs to the end of the connection, or comes in chunks.
  const bool lengthKnown = httpGetField(http, HTTP_FIELD_CONTENT_LENGTH)[0] != '\0';
  const off_t announced = lengthKnown ? httpGetLength2(http) : -1;
  if (announced > static_cast<off_t>(kMaxPPDBytes)) {
    connection.Abort();
    Refuse(tooLarge);
  }
  connection.StreamBody(kMinPPDRate);
  *lastModified = httpGetDateTime(httpGetField(http, HTTP_FIELD_LAST_MODIFIED));
  std::size_t total = 0;
  char buffer[65536];
  while (true) {
    const ssize_t got = httpRead2(http, buffer, sizeof buffer);
    if (got == 0) break;
    if (got < 0) {
      const CupsFailure failure = connection.Failure("the PPD download was cut off");
      connection.Abort();
      throw failure;
    }
    if (total + static_cast<std::size_t>(got) > kMaxPPDBytes) {
      connection.Abort();
      Refuse(tooLarge);
    }
    if (!WriteAll(fd, std::string_view(buffer, static_cast<std::size_t>(got)))) {
      const int why = errno;
      connection.Abort();
      Refuse(std::string("cannot keep the queue's PPD (") + std::strerror(why) + ")");
    }
    total += static_cast<std::size_t>(got);
  }
  if (connection.timedOut() || connection.interrupted() ||
      (lengthKnown && total != static_cast<std::size_t>(announced)) ||
      (!lengthKnown && httpGetState(http) != HTTP_STATE_WAITING)) {
    const CupsFailure failure = connection.Failure("the PPD download was cut off");
    connection.Abort();
    throw failure;
  }
  return true;
}

}  // namespace

std::string DefaultPPDCacheFolder() {
  const char* cache = std::getenv("XDG_CACHE_HOME");
  // The base directory rules ignore a relative path.
  if (cache && cache[0] == '/') return std::string(cache) + "/vqpde/ppd";
  const char* home = std::getenv("HOME");
  if (home && home[0] == '/') return std::string(home) + "/.cache/vqpde/ppd";
  return "";
}

PPDFile::PPDFile(CupsConnection& connection, const std::string& queue, const std::string& cacheFolder,
                 const Check& usable) {
  const std::string resource = "/printers/" + queue + ".ppd";
  std::string cached;
  if (!cacheFolder.empty() && PrivateFolder(cacheFolder)) {
    const std::string name = FileNamePart(CupsServerName()) + "@" + FileNamePart(queue) + ".ppd";
    // Names too long for the file system are simply not cached.
    if (name.size() + std::strlen(kSumSuffix) < 255) cached = cacheFolder + "/" + name;
  }
  time_t modified = cached.empty() ? 0 : CachedModification(cached);

  for (int attempt = 0; attempt < 2; ++attempt) {
    // In the cache folder itself, so that the finished file is renamed into place.
    TemporaryDir download(cached.empty() ? TemporaryBase() : cacheFolder);
    if (download.path().empty()) Refuse(std::string("cannot keep the queue's PPD (") + std::strerror(errno) + ")");
    const std::string file = download.path() + "/" + FileNamePart(queue) + ".ppd";
    UniqueFd fd(::open(file.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600));
    if (!fd.valid()) Refuse(std::string("cannot keep the queue's PPD (") + std::strerror(errno) + ")");
    time_t lastModified = 0;
    const bool fresh = Download(connection, resource, modified, fd.get(), &lastModified);
    if (!fresh) {
      fd.reset();
      if (usable(cached)) {
        path_ = cached;
        return;
      }
      // A copy that matches its fingerprint but does not open: the server's own may differ.
      ::unlink(cached.c_str());
      ::unlink((cached + kSumSuffix).c_str());
      modified = 0;
      continue;
    }
    downloaded_ = true;
    if (lastModified > 0) {
      const timespec times[2] = {{lastModified, 0}, {lastModified, 0}};
      ::futimens(fd.get(), times);
    }
    if (!cached.empty() && lastModified > 0 && ::rename(file.c_str(), cached.c_str()) == 0) {
      path_ = cached;
      // Taken once the file is in place, since the move itself changes it. Without it the copy is
      // simply fetched again next time.
      Fingerprint print;
      const std::string sum = download.path() + "/sum";
      UniqueFd sumFd(::open(sum.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600));
      char text[128];
      const int length = Measure(fd.get(), &print)
                             ? std::snprintf(text, sizeof text, kFingerprintFormat, print.size, print.modified,
                                             print.changed, print.changedNanoseconds, print.inode)
                             : 0;
      const bool written = sumFd.valid() && length > 0 &&
                           WriteAll(sumFd.get(), std::string_view(text, static_cast<std::size_t>(length)));
      sumFd.reset();
      if (written) ::rename(sum.c_str(), (cached + kSumSuffix).c_str());
      fd.reset();
      usable(path_);
      return;
    }
    fd.reset();
    path_ = file;
    temporaryDir_ = download.Release();
    usable(path_);
    return;
  }
  Refuse("the queue's PPD cannot be read");
}

PPDFile::~PPDFile() {
  std::error_code error;
  if (!temporaryDir_.empty()) std::filesystem::remove_all(temporaryDir_, error);
}
