#include "jba/ClientIdentification.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "core/CFData.h"
#include "panel/Identity.h"
#include "runloop/CFRunLoop.h"
#include "system/HostName.h"
#include "system/Resolver.h"

namespace {

constexpr int kTicketTextSize = 256;
// The printer keeps at most this many bytes of the machine name.
constexpr std::size_t kMachineNameBytes = 32;
constexpr int kNumericAddressSize = 46;
// Longer than any dotted IPv4 address.
constexpr std::size_t kLongestIPv4Text = 15;

// Where the running resolution puts its answer; filled by MyCFHostClientCallBack.
char* outString = nullptr;
// Size of outString in bytes, with the terminator; the callback copies at most one byte less.
int outStringLen = 0;
// Set once the callback has turned at least one address into text, and cleared at the start of the
// next lookup.
bool result = false;
// The host of the running resolution until MyCFHostCleanup lets it go.
CFHostRef resolvingHost = nullptr;
// True only while getHostAddress sits in its run loop.
bool resolving = false;

// The resolution the pane started when it opened, for the host name it had then, so that Print
// waits only for what is left of the resolver's bound instead of all of it.
struct EarlyResolution {
  CFHostRef host = nullptr;  // until its answer came or it was given up
  std::string name;
  bool started = false;
  bool answered = false;
  bool found = false;
  char text[kClientAddressSize] = {};
};
EarlyResolution early;
// getHostAddress runs the loop for the early resolution's answer.
bool waitingForEarly = false;

bool WriteEntry(PMTicketRef ticket, CFStringRef key, const char* text, bool locked) {
  return PMTicketSetCString(ticket, GetAppClientID(), key, text, locked) == kPMNoError;
}

// "I" and two uppercase hexadecimal digits per group of a dotted address, or nothing when the
// text is no such address.
void FormatAddress(const char* text, char* address) {
  std::memset(address, 0, kClientAddressSize);
  // An IPv6 text short enough to get here ("::1") is not four groups of digits.
  if (std::strchr(text, ':')) return;
  const std::size_t length = std::strlen(text);
  std::string formatted = "I";
  std::size_t pos = 0;
  for (int group = 0; group < 4; ++group) {
    std::size_t end = pos;
    while (end < length && text[end] != '.') ++end;
    if (end - pos > 3) return;
    unsigned value = 0;
    for (std::size_t i = pos; i < end && text[i] >= '0' && text[i] <= '9'; ++i)
      value = value * 10 + unsigned(text[i] - '0');
    if (value > 255) return;
    char digits[3];
    std::snprintf(digits, sizeof digits, "%02X", value);
    formatted += digits;
    pos = end + 1;
    if (pos > kLongestIPv4Text) break;
  }
  std::memcpy(address, formatted.c_str(), formatted.size() + 1);
}

// Appends to a zero-terminated buffer of kClientDateTimeSize bytes, never past its end.
void Append(char* buffer, const char* format, ...) {
  // The bounded search does not run past the buffer even when it holds no terminator.
  const std::size_t used = strnlen(buffer, kClientDateTimeSize);
  if (used + 1 >= std::size_t(kClientDateTimeSize)) return;
  va_list arguments;
  va_start(arguments, format);
  // Only the room left is offered, so a longer text is cut and still terminated.
  std::vsnprintf(buffer + used, kClientDateTimeSize - used, format, arguments);
  va_end(arguments);
}

}  // namespace

bool SetInformationToTicket(PMTicketRef ticket, bool locked) {
  // These limits replace control characters below the space but keep accented letters and other
  // non-ASCII text, since UTF-8 never uses the byte 0xFF.
  static const std::uint8_t lowest = 0x20;
  static const std::uint8_t highest = 0xFE;
  CFRef<CFStringRef> machineName(CSCopyMachineName());
  // With a capacity of 64, a name of 33 to 63 bytes is cut to fit, while one of 64 or more is
  // written as the empty string.
  if (!SetCFStringToTicketWithByteFilter(ticket, machineName.get(),
                                         CFSTR("com.corvane.mrt.printsettings.JBAMacHostNameStringTicket"), locked,
                                         &lowest, &highest, 64))
    return false;

  char hostName[kClientHostNameSize] = {};
  char address[kClientAddressSize] = {};
  GetClientIPAddress(hostName, address);
  if (!SetCStringToTicket(ticket, hostName, CFSTR("com.corvane.mrt.printsettings.JBAHostNameStringTicket"), locked))
    return false;
  if (!SetCStringToTicket(ticket, address, CFSTR("com.corvane.mrt.printsettings.JBAIPAddressStringTicket"), locked))
    return false;

  char date[kClientDateTimeSize] = {};
  char time[kClientDateTimeSize] = {};
  GetCurrentDateAndTime(date, time);
  if (!SetCStringToTicket(ticket, date, CFSTR("com.corvane.mrt.printsettings.JBATavoPrintDateTicketKey"), locked))
    return false;
  return SetCStringToTicket(ticket, time, CFSTR("com.corvane.mrt.printsettings.JBATavoPrintTimeTicketKey"), locked);
}

bool SetCStringToTicket(PMTicketRef ticket, const char* value, CFStringRef key, bool locked) {
  char buffer[kTicketTextSize] = {};
  if (value) {
    // The detour through a string screens the value: invalid UTF-8 gives no string, and more than
    // 255 bytes do not fit the buffer.
    CFRef<CFStringRef> text(CFStringCreateWithCString(value, kCFStringEncodingUTF8));
    // On failure the buffer is left empty.
    if (text) CFStringGetCString(text.get(), buffer, sizeof buffer, kCFStringEncodingUTF8);
  }
  return WriteEntry(ticket, key, buffer, locked);
}

bool SetCFStringToTicketWithByteFilter(PMTicketRef ticket, CFStringRef value, CFStringRef key, bool locked,
                                       const std::uint8_t* lowest, const std::uint8_t* highest, int capacity) {
  if (capacity < 1) capacity = kTicketTextSize;
  if (capacity > kTicketTextSize) return false;
  char buffer[kTicketTextSize] = {};
  if (!value || !CFStringGetCString(value, buffer, capacity, kCFStringEncodingUTF8))
    return WriteEntry(ticket, key, "", locked);

  auto* bytes = reinterpret_cast<std::uint8_t*>(buffer);
  std::size_t n = strnlen(buffer, std::size_t(capacity));
  if (n > kMachineNameBytes) {
    // Cut between characters, so that the ticket never holds a broken UTF-8 sequence.
    n = kMachineNameBytes;
    while (n > 0 && (bytes[n] & 0xC0) == 0x80) --n;
    std::memset(buffer + n, 0, sizeof buffer - n);
  }
  if (std::all_of(bytes, bytes + n, [](std::uint8_t b) { return b == ' '; }))
    return WriteEntry(ticket, key, "", locked);

  const std::uint8_t low = lowest ? *lowest : 0x00;
  const std::uint8_t high = highest ? *highest : 0xFF;
  for (std::size_t i = 0; i < n; ++i) {
    if (bytes[i] < low || bytes[i] > high) bytes[i] = '_';
    // U+2019, the apostrophe of a possessive, which the printer cannot show.
    if (i + 2 < n && bytes[i] == 0xE2 && bytes[i + 1] == 0x80 && bytes[i + 2] == 0x99) {
      bytes[i] = bytes[i + 1] = bytes[i + 2] = '_';
      i += 2;
    }
  }
  return WriteEntry(ticket, key, buffer, locked);
}

void GetClientIPAddress(char* hostName, char* address) {
  if (!hostName || !address) return;
  std::memset(hostName, 0, kClientHostNameSize);
  std::memset(address, 0, kClientAddressSize);
  std::string name;
  if (!SystemGetHostName(name) || name.empty()) return;
  if (name.size() > 255) name.resize(255);
  // Only the ticket's copy is cut to 64 bytes; the lookup below uses the name at up to 255, as a
  // shortened name could resolve to another host or to none.
  std::memcpy(hostName, name.data(), std::min<std::size_t>(name.size(), kClientHostNameSize - 1));

  char text[kClientAddressSize] = {};
  if (!getHostAddress(name.c_str(), text, sizeof text)) return;
  // A longer text cannot be a dotted IPv4 address, so the address stays empty.
  if (std::strlen(text) > kLongestIPv4Text) return;
  FormatAddress(text, address);
}

bool getHostAddress(const char* hostName, char* out, int outLen) {
  if (resolving) return false;
  result = false;
  if (!hostName || !out || outLen < 0) return false;
  if (early.started && early.name == hostName) {
    // Print takes the answer of the resolution the pane started, waiting for the rest of its bound.
    if (!early.answered) {
      resolving = waitingForEarly = true;
      CFRunLoopRun();
      resolving = waitingForEarly = false;
    }
    const bool found = early.answered && early.found;
    std::memset(out, 0, std::size_t(outLen));
    if (found && outLen > 0)
      std::memcpy(out, early.text, std::min<std::size_t>(std::strlen(early.text), std::size_t(outLen - 1)));
    CancelClientAddressResolution();
    return result = found;
  }
  // The host name changed since the pane opened: that answer is for another name.
  CancelClientAddressResolution();
  CFRef<CFStringRef> name(CFStringCreateWithCString(hostName, kCFStringEncodingASCII));
  if (!name) return false;
  outString = out;
  outStringLen = outLen;
  std::memset(out, 0, std::size_t(outLen));

  CFHostRef host = CFHostCreateWithName(kCFAllocatorDefault, name.get());
  if (!host) return false;
  const CFHostClientContext context{0, const_cast<void*>(static_cast<const void*>(name.get())), CFRetain, CFRelease,
                                    nullptr};
  if (!CFHostSetClient(host, MyCFHostClientCallBack, &context)) {
    CFRelease(host);
    return false;
  }
  resolvingHost = host;
  CFHostScheduleWithRunLoop(host, CFRunLoopGetCurrent(), kCFRunLoopCommonModes);
  CFStreamError error{};
  if (!CFHostStartInfoResolution(host, kCFHostAddresses, &error)) {
    MyCFHostCleanup(host);
    return false;
  }
  name.reset();

  resolving = true;
  CFRunLoopRun();
  resolving = false;
  // Someone else stopped the loop before the answer came: the answer must not reach a buffer
  // whose owner has moved on.
  if (resolvingHost) {
    CFHostCancelInfoResolution(resolvingHost, kCFHostAddresses);
    MyCFHostCleanup(resolvingHost);
  }
  outString = nullptr;
  outStringLen = 0;
  return result;
}

namespace {

// The numeric text of the address the entry takes from the host's answer, into out; false when
// the answer gives none.
bool PickAddress(CFHostRef host, CFHostInfoType typeInfo, const CFStreamError* error, void* info, char* out,
                 int outLen) {
  if ((error && error->error != 0) || typeInfo != kCFHostAddresses) return false;
  CFArrayRef addresses = CFHostGetAddressing(host, nullptr);
  const auto name = static_cast<CFStringRef>(info);
  if (!addresses || !name) return false;
  std::vector<char> ascii(
      std::size_t(CFStringGetMaximumSizeForEncoding(CFStringGetLength(name), kCFStringEncodingASCII)) + 1);
  if (!CFStringGetCString(name, ascii.data(), CFIndex(ascii.size()), kCFStringEncodingASCII)) return false;

  // The entry holds an IPv4 address, so an IPv4 address wins over any other the resolver lists
  // after it; among equals the last one is kept.
  std::string kept;
  bool keptIPv4 = false, found = false;
  for (CFIndex i = 0; i < CFArrayGetCount(addresses); ++i) {
    const auto address = static_cast<CFDataRef>(CFArrayGetValueAtIndex(addresses, i));
    char text[kNumericAddressSize];
    if (SystemGetNumericAddress(CFDataGetBytePtr(address), std::size_t(CFDataGetLength(address)), text, sizeof text) !=
        0)
      continue;
    const bool isIPv4 = !std::strchr(text, ':');
    if (keptIPv4 && !isIPv4) continue;
    kept = text;
    keptIPv4 = isIPv4;
    found = true;
  }
  if (found && out && outLen > 0) {
    std::memset(out, 0, std::size_t(outLen));
    std::memcpy(out, kept.data(), std::min<std::size_t>(kept.size(), std::size_t(outLen - 1)));
  }
  return found;
}

void EarlyCallBack(CFHostRef host, CFHostInfoType typeInfo, const CFStreamError* error, void* info) {
  early.found = PickAddress(host, typeInfo, error, info, early.text, sizeof early.text);
  early.answered = true;
  early.host = nullptr;
  MyCFHostCleanup(host);
  // Only the wait in getHostAddress is ended; an answer served by another loop (a modal window's)
  // is kept for Print.
  if (waitingForEarly) CFRunLoopStop(CFRunLoopGetCurrent());
}

}  // namespace

void MyCFHostClientCallBack(CFHostRef host, CFHostInfoType typeInfo, const CFStreamError* error, void* info) {
  if (PickAddress(host, typeInfo, error, info, outString, outStringLen)) result = true;
  MyCFHostCleanup(host);
  CFRunLoopStop(CFRunLoopGetCurrent());
}

void StartClientAddressResolution() {
  CancelClientAddressResolution();
  std::string name;
  if (!SystemGetHostName(name) || name.empty()) return;
  if (name.size() > 255) name.resize(255);
  CFRef<CFStringRef> text(CFStringCreateWithCString(name.c_str(), kCFStringEncodingASCII));
  if (!text) return;
  CFHostRef host = CFHostCreateWithName(kCFAllocatorDefault, text.get());
  if (!host) return;
  const CFHostClientContext context{0, const_cast<void*>(static_cast<const void*>(text.get())), CFRetain, CFRelease,
                                    nullptr};
  if (!CFHostSetClient(host, EarlyCallBack, &context)) {
    CFRelease(host);
    return;
  }
  CFHostScheduleWithRunLoop(host, CFRunLoopGetCurrent(), kCFRunLoopCommonModes);
  CFStreamError error{};
  if (!CFHostStartInfoResolution(host, kCFHostAddresses, &error)) {
    MyCFHostCleanup(host);
    return;
  }
  early.host = host;
  early.name = name;
  early.started = true;
}

void CancelClientAddressResolution() {
  if (early.host) {
    CFHostCancelInfoResolution(early.host, kCFHostAddresses);
    MyCFHostCleanup(early.host);
  }
  early = EarlyResolution{};
}

void MyCFHostCleanup(CFHostRef host) {
  if (!host) return;
  // Forgetting the host tells getHostAddress, once its loop returns, that there is nothing left to
  // cancel or release a second time.
  if (host == resolvingHost) resolvingHost = nullptr;
  CFHostUnscheduleFromRunLoop(host, CFRunLoopGetCurrent(), kCFRunLoopCommonModes);
  // Dropping the client also gives back the context's reference to the name.
  CFHostSetClient(host, nullptr, nullptr);
  // Balances CFHostCreateWithName in getHostAddress.
  CFRelease(host);
}

void GetCurrentDateAndTime(char* date, char* time) {
  CFGregorianDate now;
  GetCurrentDateAndTime(&now);
  // Whole seconds as a clock shows them: 59.7 seconds is still second 59.
  if (date) Append(date, "%02d/%02d/%04ld", int(now.month), int(now.day), long(now.year));
  // Hours run to 23 and each part has two digits: seven minutes and three seconds past five in the
  // afternoon gives "17:07:03".
  if (time) Append(time, "%02d:%02d:%02d", int(now.hour), int(now.minute), int(now.second));
}

bool GetCurrentDateAndTime(CFGregorianDate* date) {
  if (!date) return false;
  *date = CFGregorianDate{};
  CFRef<CFTimeZoneRef> zone(CFTimeZoneCopySystem());
  *date = CFAbsoluteTimeGetGregorianDate(CFAbsoluteTimeGetCurrent(), zone.get());
  return true;
}
