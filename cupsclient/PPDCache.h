// A queue's PPD, fetched over a CupsConnection and kept per server and queue in the user's cache
// ($XDG_CACHE_HOME/vqpde/ppd, else ~/.cache/vqpde/ppd), so that a print to an unchanged queue
// asks the server only whether the PPD changed (If-Modified-Since, as cupsGetPPD3 asks) and
// downloads nothing.
//
// The download is bounded: a PPD larger than kMaxPPDBytes is refused before a byte past the limit
// is written anywhere. It goes into a private temporary directory that is removed on every way
// out; only a whole download takes the place of the cached file. The cache folder must be the
// user's own and private; a cached file that is not a plain file of the user's, or whose
// contents no longer match what was downloaded, is dropped and fetched again. Without a cache
// folder fit for use the PPD lives in a private temporary directory for as long as it is open.
#pragma once

#include <cstddef>
#include <functional>
#include <string>

#include "Connection.h"

inline constexpr std::size_t kMaxPPDBytes = 64u << 20;
// Once its headers are in, a PPD comes at least this fast (bytes a second, over every span of the
// connection's bound), or the download is given up as stalled: slower than any link a print
// server is reached by, and 64 MiB within 70 minutes.
inline constexpr double kMinPPDRate = 16 * 1024;
// The message of the CupsFailure for a queue that has no PPD (a raw queue).
inline constexpr const char* kNoPPDMessage = "the queue has no PPD";

// The folder for the cache, from the environment; "" when there is none to use.
std::string DefaultPPDCacheFolder();

class PPDFile {
 public:
  // Tells whether the file at path is a usable PPD; a cached copy that is not is fetched again.
  using Check = std::function<bool(const std::string& path)>;

  // Fetches the queue's PPD on the connection (which may be reused afterwards, unless the
  // download was refused or cut). cacheFolder "" keeps no copy. Throws CupsFailure: NoAnswer,
  // Interrupted, or Refused with "the queue has no PPD", "the queue's PPD is larger than 64 MiB"
  // or the server's reason.
  PPDFile(CupsConnection& connection, const std::string& queue, const std::string& cacheFolder, const Check& usable);
  ~PPDFile();
  PPDFile(const PPDFile&) = delete;
  PPDFile& operator=(const PPDFile&) = delete;

  const std::string& path() const { return path_; }
  // Whether the server sent the PPD this time, rather than confirming the cached copy.
  bool downloaded() const { return downloaded_; }

 private:
  std::string path_;
  std::string temporaryDir_;  // removed with the file
  bool downloaded_ = false;
};
