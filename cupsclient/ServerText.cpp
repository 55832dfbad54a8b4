#include "ServerText.h"

#include <cstdint>
#include <vector>

namespace {

// The length of the valid UTF-8 sequence at the start of bytes (overlong forms, surrogates and
// code points past U+10FFFF are not valid), or 0; its code point in *codePoint.
std::size_t ValidSequence(std::string_view bytes, char32_t* codePoint) {
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(bytes[i]); };
  const unsigned char lead = byte(0);
  std::size_t length;
  char32_t value;
  if (lead < 0x80) {
    *codePoint = lead;
    return 1;
  } else if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
    value = lead & 0x1F;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    value = lead & 0x0F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    value = lead & 0x07;
  } else {
    return 0;
  }
  if (bytes.size() < length) return 0;
  for (std::size_t i = 1; i < length; ++i) {
    if ((byte(i) & 0xC0) != 0x80) return 0;
    value = (value << 6) | (byte(i) & 0x3F);
  }
  static constexpr char32_t kSmallest[] = {0, 0, 0x80, 0x800, 0x10000};
  if (value < kSmallest[length] || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) return 0;
  *codePoint = value;
  return length;
}

bool IsControl(char32_t c) { return c < 0x20 || c == 0x7F || (c >= 0x80 && c < 0xA0); }

std::string Escaped(char32_t c) {
  switch (c) {
    case '\n': return "\\n";
    case '\r': return "\\r";
    case '\t': return "\\t";
    case 0x1B: return "\\e";
    case '\\': return "\\\\";
    default: break;
  }
  static const char hex[] = "0123456789ABCDEF";
  // C1 controls arrive as two UTF-8 bytes; shown by their code point.
  return std::string("\\x") + hex[(c >> 4) & 0xF] + hex[c & 0xF];
}

}  // namespace

std::string ControlsEscaped(std::string_view text) {
  std::string line;
  line.reserve(text.size());
  for (std::size_t at = 0; at < text.size();) {
    char32_t c = 0;
    const std::size_t length = ValidSequence(text.substr(at), &c);
    if (length != 0 && IsControl(c))
      line += Escaped(c);
    else
      line.append(text.substr(at, length == 0 ? 1 : length));
    at += length == 0 ? 1 : length;
  }
  return line;
}

std::string PrintableLine(std::string_view text, std::size_t max) {
  static constexpr std::string_view kReplacement = "\xEF\xBF\xBD";
  static constexpr std::string_view kEllipsis = "\xE2\x80\xA6";
  // Each shown piece is one character of the line, or the several characters of an escape.
  std::vector<std::string> pieces;
  std::size_t characters = 0;
  for (std::size_t at = 0; at < text.size() && characters <= max;) {
    char32_t c = 0;
    const std::size_t length = ValidSequence(text.substr(at), &c);
    std::string piece;
    if (length == 0)
      piece = kReplacement;
    else if (IsControl(c) || c == '\\')
      piece = Escaped(c);
    else
      piece = std::string(text.substr(at, length));
    at += length == 0 ? 1 : length;
    characters += piece[0] == '\\' ? piece.size() : 1;
    pieces.push_back(std::move(piece));
  }
  if (characters <= max) {
    std::string line;
    for (const std::string& piece : pieces) line += piece;
    return line;
  }
  // Cut whole pieces, so that no escape is left half shown, until the ellipsis fits.
  std::string line;
  std::size_t kept = 0;
  for (const std::string& piece : pieces) {
    const std::size_t width = piece[0] == '\\' ? piece.size() : 1;
    if (kept + width + 1 > max) break;
    line += piece;
    kept += width;
  }
  return line + std::string(kEllipsis);
}
