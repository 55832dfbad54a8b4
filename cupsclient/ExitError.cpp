#include "ExitError.h"

namespace {

std::string OneLine(const std::string& message) {
  std::string line;
  line.reserve(message.size());
  for (const char byte : message) {
    const auto c = static_cast<unsigned char>(byte);
    if (c >= 0x20 && c != 0x7F) {
      line += byte;
      continue;
    }
    switch (c) {
      case '\n': line += "\\n"; break;
      case '\r': line += "\\r"; break;
      case '\t': line += "\\t"; break;
      case 0x1B: line += "\\e"; break;
      default: {
        static const char hex[] = "0123456789ABCDEF";
        line += "\\x";
        line += hex[c >> 4];
        line += hex[c & 0xF];
      }
    }
  }
  return line;
}

}  // namespace

ExitError::ExitError(int status, const std::string& message) : std::runtime_error(OneLine(message)), status_(status) {}
