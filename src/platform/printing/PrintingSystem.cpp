#include <cups/ppd.h>
#include <sys/stat.h>
#include <zlib.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>

#include "core/CFData.h"
#include "core/CFNumber.h"
#include "printing/PMPrinting.h"
#include "printing/PrintingHost.h"

// libcups marks the whole PPD API deprecated; it is still the one parser the panes share.
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"

struct PMPrinterObject {
  CFRef<CFStringRef> id;
};

struct PMPrintSessionObject {
  bool hasPrinter = false;
  PMPrinterObject printer;
  PMTicketRef ticket = 0;
  CFRef<CFNumberRef> ticketData;
  ppd_file_t* ppd = nullptr;
  bool ownsPPD = false;
  CFRef<CFDataRef> ppdData;
};

namespace {

struct Ticket {
  std::vector<PMTicketEntry> entries;
};

std::map<PMTicketRef, Ticket>& Tickets() {
  static std::map<PMTicketRef, Ticket> tickets;
  return tickets;
}

// Handles are never reused, so a handle kept past its session names nothing rather than a
// stranger's ticket.
PMTicketRef NewTicket() {
  static PMTicketRef next = 1;
  PMTicketRef handle = next;
  next = next == INT32_MAX ? 1 : next + 1;
  Tickets()[handle];
  return handle;
}

void DropPPD(PMPrintSession session) {
  if (session->ownsPPD && session->ppd) ppdClose(session->ppd);
  session->ppd = nullptr;
  session->ownsPPD = false;
  session->ppdData.reset();
}

}  // namespace

OSStatus PMSessionGetDataFromSession(PMPrintSession session, CFStringRef key, CFTypeRef* data) {
  if (!data) return kPMInvalidParameter;
  *data = nullptr;
  if (!session || !key) return kPMInvalidParameter;
  if (CFEqual(key, CFSTR("PMPrintSettingsTicket"))) *data = session->ticketData.get();
  else if (CFEqual(key, CFSTR("kPMPPDReference"))) *data = session->ppdData.get();
  return *data ? kPMNoError : kPMNoSuchEntry;
}

OSStatus PMSessionGetCurrentPrinter(PMPrintSession session, PMPrinter* printer) {
  if (!printer) return kPMInvalidParameter;
  *printer = nullptr;
  if (!session) return kPMInvalidParameter;
  if (!session->hasPrinter) return kPMNoSuchEntry;
  *printer = &session->printer;
  return kPMNoError;
}

CFStringRef PMPrinterGetID(PMPrinter printer) { return printer ? printer->id.get() : nullptr; }

OSStatus PMTicketSetCString(PMTicketRef ticket, CFStringRef client, CFStringRef key, const char* value, bool locked) {
  auto found = Tickets().find(ticket);
  if (found == Tickets().end()) return kPMInvalidTicket;
  if (!key || !value || CFStringGetLength(key) == 0) return kPMInvalidParameter;
  std::string name = CFStringGetUTF8(key);
  auto& entries = found->second.entries;
  auto entry = std::find_if(entries.begin(), entries.end(), [&](const PMTicketEntry& e) { return e.key == name; });
  if (entry == entries.end()) {
    entries.push_back({name, value, CFStringGetUTF8(client), locked});
    return kPMNoError;
  }
  if (entry->locked) return kPMLockedEntry;
  entry->value = value;
  entry->client = CFStringGetUTF8(client);
  entry->locked = locked;
  return kPMNoError;
}

PMPrintSession PMHostCreateSession(const char* printerID) {
  auto* session = new PMPrintSessionObject();
  if (printerID && *printerID) {
    session->printer.id.reset(CFStringCreateWithUTF8(printerID));
    session->hasPrinter = bool(session->printer.id);
  }
  session->ticket = NewTicket();
  std::int32_t handle = session->ticket;
  session->ticketData.reset(CFNumberCreate(kCFNumberSInt32Type, &handle));
  return session;
}

void PMHostReleaseSession(PMPrintSession session) {
  if (!session) return;
  DropPPD(session);
  Tickets().erase(session->ticket);
  delete session;
}

namespace {

constexpr off_t kMaxPPDBytes = off_t(64) << 20;

// The PPD text of a gzip file, or why it is not whole: libcups reads a stream cut short as if it
// ended there.
bool Inflate(const std::string& compressed, std::string& text, std::string& why) {
  z_stream stream{};
  if (inflateInit2(&stream, 16 + MAX_WBITS) != Z_OK) return why = "cannot be decompressed", false;
  stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(compressed.data()));
  stream.avail_in = uInt(compressed.size());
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

// The checks libcups leaves out in its relaxed reading: a file cut short (a compressed stream
// that does not end, a quoted value that is never closed) would otherwise pass as a PPD with
// whatever came before the cut.
bool CheckWholePPD(const std::string& path, std::string& why) {
  struct stat st {};
  if (stat(path.c_str(), &st) != 0) return true;  // libcups names the reason
  if (S_ISDIR(st.st_mode)) return why = "cannot be read (Is a directory)", false;
  // A device or a pipe could be endless (/dev/zero) and is read twice here.
  if (!S_ISREG(st.st_mode)) return why = "cannot be read (not a regular file)", false;
  if (st.st_size > kMaxPPDBytes) return why = "is larger than 64 MiB, far beyond any PPD", false;
  std::ifstream in(path, std::ios::binary);
  if (!in) return true;
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::string inflated;
  const bool compressed = bytes.size() >= 2 && std::uint8_t(bytes[0]) == 0x1F && std::uint8_t(bytes[1]) == 0x8B;
  if (compressed && !Inflate(bytes, inflated, why)) return false;
  const std::string& text = compressed ? inflated : bytes;
  // Quotes delimit values; outside a value, a line "*%..." is a comment that may hold any.
  bool quoted = false, lineStart = true;
  std::size_t opened = 0, line = 1;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (!quoted && lineStart && c == '*' && i + 1 < text.size() && text[i + 1] == '%') {
      while (i < text.size() && text[i] != '\n' && text[i] != '\r') ++i;
      if (i < text.size() && text[i] == '\n') ++line;
      continue;
    }
    lineStart = c == '\n' || c == '\r';
    if (c == '\n') ++line;
    if (c == '"') {
      quoted = !quoted;
      if (quoted) opened = line;
    }
  }
  if (quoted)
    return why = "line " + std::to_string(opened) + ": a quoted value is never closed (the file is cut short)", false;
  return true;
}

}  // namespace

bool PMHostSessionOpenPPD(PMPrintSession session, const std::string& path, std::string* error) {
  if (!session) return false;
  std::string why;
  if (!CheckWholePPD(path, why)) {
    if (error) *error = path + ": " + why;
    return false;
  }
  ppd_file_t* ppd = ppdOpenFile(path.c_str());
  if (!ppd) {
    int line = 0;
    ppd_status_t status = ppdLastError(&line);
    if (error) {
      if (status == PPD_FILE_OPEN_ERROR) *error = path + ": cannot be read (" + std::strerror(errno) + ")";
      else *error = path + ": line " + std::to_string(line) + ": " + ppdErrorString(status);
    }
    return false;
  }
  PMHostSessionSetPPD(session, ppd, true);
  return true;
}

void PMHostSessionSetPPD(PMPrintSession session, ppd_file_t* ppd, bool takeOwnership) {
  if (!session) return;
  if (session->ppd != ppd) DropPPD(session);
  session->ppd = ppd;
  session->ownsPPD = ppd && takeOwnership;
  session->ppdData.reset();
  if (ppd) session->ppdData.reset(CFDataCreate(reinterpret_cast<const std::uint8_t*>(&ppd), sizeof ppd));
}

ppd_file_t* PMHostSessionGetPPD(PMPrintSession session) { return session ? session->ppd : nullptr; }

PMTicketRef PMHostSessionGetTicket(PMPrintSession session) { return session ? session->ticket : 0; }

void PMHostSessionRemoveData(PMPrintSession session, CFStringRef key) {
  if (!session) return;
  if (CFEqual(key, CFSTR("PMPrintSettingsTicket"))) session->ticketData.reset();
  else if (CFEqual(key, CFSTR("kPMPPDReference"))) session->ppdData.reset();
}

std::vector<PMTicketEntry> PMHostTicketGetEntries(PMTicketRef ticket) {
  auto found = Tickets().find(ticket);
  return found == Tickets().end() ? std::vector<PMTicketEntry>() : found->second.entries;
}
