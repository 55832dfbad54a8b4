#include "printing/PPDFileCheck.h"

#include <sys/stat.h>
#include <zlib.h>

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "core/SmallFile.h"

namespace {

constexpr off_t kMaxPPDBytes = off_t(64) << 20;

// The PPD text of a gzip file, or why it is not whole: libcups reads a stream cut short as if it
// ended there.
bool Inflate(const char* compressed, std::size_t size, std::string& text, std::string& why) {
  z_stream stream{};
  if (inflateInit2(&stream, 16 + MAX_WBITS) != Z_OK) return why = "cannot be decompressed", false;
  stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(compressed));
  stream.avail_in = uInt(size);
  char buffer[65536];
  int status = Z_OK;
  while (status == Z_OK) {
    stream.next_out = reinterpret_cast<Bytef*>(buffer);
    stream.avail_out = sizeof buffer;
    status = inflate(&stream, Z_NO_FLUSH);
    text.append(buffer, sizeof buffer - stream.avail_out);
    // A PPD is a few hundred kilobytes; a small file that inflates beyond this is a bomb.
    if (text.size() > std::size_t(kMaxPPDBytes)) status = Z_MEM_ERROR;
  }
  inflateEnd(&stream);
  if (status == Z_STREAM_END) return true;
  why = status == Z_BUF_ERROR ? "the compressed file is cut short" : "the compressed file is damaged";
  return false;
}

// Where the line holding the byte at `at` starts, looking back no further than `floor`: npos when
// no line ends between floor and at, so the line started before floor.
std::size_t LineStartAfter(std::string_view text, std::size_t floor, std::size_t at) {
  const char* base = text.data();
  const auto* newline = static_cast<const char*>(memrchr(base + floor, '\n', at - floor));
  const std::size_t from = newline ? std::size_t(newline - base) + 1 : floor;
  const auto* ret = static_cast<const char*>(memrchr(base + from, '\r', at - from));
  if (ret) return std::size_t(ret - base) + 1;
  return newline ? from : std::string_view::npos;
}

// The first line end at or after `at`, or the text's end.
std::size_t LineEnd(std::string_view text, std::size_t at) {
  const char* base = text.data();
  const auto* newline = static_cast<const char*>(std::memchr(base + at, '\n', text.size() - at));
  const std::size_t bound = newline ? std::size_t(newline - base) : text.size();
  const auto* ret = static_cast<const char*>(std::memchr(base + at, '\r', bound - at));
  return ret ? std::size_t(ret - base) : bound;
}

}  // namespace

// The text is scanned quote to quote with memchr, never byte by byte. Only a quote outside a value
// asks whether it lies on a comment line, and the look back for that line's start stops where the
// last value or comment ended, so every byte is looked at a bounded number of times.
bool PPDQuotesClosed(std::string_view text, std::string& why) {
  const char* base = text.data();
  // Outside a value, from `floor` on: no line starts in it before floor unless floorIsLineStart.
  std::size_t floor = 0;
  bool floorIsLineStart = true;
  std::size_t at = 0;
  while (at < text.size()) {
    const auto* quote = static_cast<const char*>(std::memchr(base + at, '"', text.size() - at));
    if (!quote) return true;
    const std::size_t q = std::size_t(quote - base);
    std::size_t line = LineStartAfter(text, floor, q);
    if (line == std::string_view::npos && floorIsLineStart) line = floor;
    if (line != std::string_view::npos && base[line] == '*' && base[line + 1] == '%') {
      const std::size_t end = LineEnd(text, q);
      if (end == text.size()) return true;
      floor = at = end + 1;
      floorIsLineStart = true;
      continue;
    }
    const auto* close = static_cast<const char*>(std::memchr(base + q + 1, '"', text.size() - q - 1));
    if (!close) {
      const auto lineNumber = 1 + std::count(base, base + q, '\n');
      why = "line " + std::to_string(lineNumber) + ": a quoted value is never closed (the file is cut short)";
      return false;
    }
    floor = at = std::size_t(close - base) + 1;
    floorIsLineStart = false;
  }
  return true;
}

bool CheckWholePPD(const std::string& path, std::string& why) {
  // Opened without waiting, so a pipe swapped in for the file cannot hold the dialog up, and
  // looked at through the descriptor that is then read. A file that shrinks under the read is
  // checked as it was read; one that grows, up to its size when it was opened.
  SmallFile file(path, std::size_t(kMaxPPDBytes));
  std::string bytes;
  switch (file.status()) {
    case SmallFileRead::CannotOpen: return true;  // libcups names the reason
    case SmallFileRead::NotRegular:
      // A device or a pipe could be endless (/dev/zero) and is read twice here.
      return why = S_ISDIR(file.info().st_mode) ? "cannot be read (Is a directory)"
                                                : "cannot be read (not a regular file)",
             false;
    case SmallFileRead::TooLarge: return why = "is larger than 64 MiB, far beyond any PPD", false;
    case SmallFileRead::Read:
      if (file.Read(bytes) != SmallFileRead::Read) return true;  // libcups meets the same error
  }
  if (bytes.size() >= 2 && std::uint8_t(bytes[0]) == 0x1F && std::uint8_t(bytes[1]) == 0x8B) {
    std::string inflated;
    return Inflate(bytes.data(), bytes.size(), inflated, why) && PPDQuotesClosed(inflated, why);
  }
  return PPDQuotesClosed(bytes, why);
}
