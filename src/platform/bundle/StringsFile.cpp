/*
 * Reads the text of a .strings file into a table of UTF-16 keys and values. ParseStringsFile first
 * decodes the bytes by their byte order mark, then runs a Parser once over the whole text. The
 * parser moves a single index forward: SkipSpace brings it to the next meaningful character, and
 * Token reads a key or value there. The first error stops the parse and leaves the index where the
 * line number is counted from.
 */
#include "bundle/StringsFile.h"

#include "core/CFString.h"

namespace {

// An odd byte count is refused, as it would leave half a unit. Surrogates are copied without being
// checked or paired. Little-endian bytes 41 00 give (0x00 << 8) | 0x41 = 0x41, "A".
bool DecodeUTF16(std::string_view bytes, bool bigEndian, std::u16string& out) {
  if (bytes.size() % 2) return false;
  out.clear();
  for (std::size_t i = 0; i < bytes.size(); i += 2) {
    auto a = std::uint8_t(bytes[i]), b = std::uint8_t(bytes[i + 1]);
    out.push_back(char16_t(bigEndian ? (a << 8) | b : (b << 8) | a));
  }
  return true;
}

bool Decode(std::string_view bytes, std::u16string& text) {
  // substr stops at the end of the bytes, so a file shorter than the mark simply does not match.
  auto starts = [&](std::string_view bom) { return bytes.substr(0, bom.size()) == bom; };
  if (starts("\xFF\xFE")) return DecodeUTF16(bytes.substr(2), false, text);
  if (starts("\xFE\xFF")) return DecodeUTF16(bytes.substr(2), true, text);
  if (starts("\xEF\xBB\xBF")) bytes.remove_prefix(3);
  return UTF8ToUTF16(bytes, text);
}

int HexDigit(char16_t c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Since '/' is allowed here, "//" inside an unquoted word belongs to the word; comments start only
// where SkipSpace looks for them.
bool IsBareChar(char16_t c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '.' ||
         c == '$' || c == ':' || c == '/' || c == '-';
}

class Parser {
 public:
  explicit Parser(const std::u16string& text) : s_(text) {}

  bool Parse(StringsTable& table) {
    while (SkipSpace()) {
      // The opening brace counts only before the first entry; later on, '{' falls through to Token
      // and is an error.
      if (At() == '{' && table.empty() && !braced_) {  // the dictionary form of the same table
        braced_ = true;
        ++p_;
        continue;
      }
      if (At() == '}' && braced_) {
        ++p_;
        braced_ = false;
        if (SkipSpace()) return Fail("text after the closing brace");
        return true;
      }
      std::u16string key, value;
      if (!Token(key)) return false;
      if (!SkipSpace()) return Fail("missing ';' after a key");
      if (At() == '=') {
        ++p_;
        if (!SkipSpace()) return Fail("missing value after '='");
        if (!Token(value)) return false;
        if (!SkipSpace()) return Fail("missing ';' after a value");
      } else {
        value = key;  // "key"; alone stands for "key" = "key";
      }
      if (At() != ';') return Fail("expected ';'");
      ++p_;
      // A repeated key takes the value read last.
      table[std::move(key)] = std::move(value);
    }
    // SkipSpace also returns false inside an open comment, so reaching the end of the loop does
    // not yet mean success.
    if (unclosed_) return Fail("unterminated comment");
    if (braced_) return Fail("missing closing brace");
    return true;
  }

  // Counts the line breaks before the index, so it is meaningful right after a failure. An
  // unclosed comment moves the index to the end, so the last line is reported.
  int Line() const {
    int line = 1;
    for (std::size_t i = 0; i < p_ && i < s_.size(); ++i) line += s_[i] == '\n';
    return line;
  }
  const std::string& Reason() const { return reason_; }

 private:
  // Needs an index inside the text, so callers first make sure that SkipSpace returned true.
  char16_t At() const { return s_[p_]; }

  bool Fail(const char* reason) {
    // An unclosed comment hides the rest of the entry, so it replaces the reason that would only
    // name the symptom, such as a missing ';'.
    reason_ = unclosed_ ? "unterminated comment" : reason;
    return false;
  }

  // Skips blanks and comments; false at the end of the text (or inside an unclosed comment).
  bool SkipSpace() {
    while (p_ < s_.size()) {
      char16_t c = s_[p_];
      if (c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v' || c == 0xFEFF) {
        ++p_;
      } else if (c == '/' && p_ + 1 < s_.size() && s_[p_ + 1] == '*') {
        auto end = s_.find(u"*/", p_ + 2);
        if (end == std::u16string::npos) {
          unclosed_ = true;
          p_ = s_.size();
          return false;
        }
        p_ = end + 2;
      } else if (c == '/' && p_ + 1 < s_.size() && s_[p_ + 1] == '/') {
        auto end = s_.find(u'\n', p_);
        p_ = end == std::u16string::npos ? s_.size() : end + 1;
      } else {
        return true;
      }
    }
    return false;
  }

  bool Token(std::u16string& out) {
    if (At() == '"') return Quoted(out);
    while (p_ < s_.size() && IsBareChar(s_[p_])) out.push_back(s_[p_++]);
    if (out.empty()) return Fail("expected a quoted string");
    return true;
  }

  bool Quoted(std::u16string& out) {
    ++p_;
    while (p_ < s_.size()) {
      // Plain characters up to the next quote or escape go over in one piece.
      const std::size_t plain = s_.find_first_of(u"\"\\", p_);
      const std::size_t end = plain == std::u16string::npos ? s_.size() : plain;
      out.append(s_, p_, end - p_);
      p_ = end;
      if (p_ >= s_.size()) break;
      char16_t c = s_[p_++];
      if (c == '"') return true;
      if (c != '\\') {
        out.push_back(c);
        continue;
      }
      if (p_ >= s_.size()) break;
      char16_t e = s_[p_++];
      switch (e) {
        case 'n': out.push_back('\n'); break;
        case 't': out.push_back('\t'); break;
        case 'r': out.push_back('\r'); break;
        case 'a': out.push_back('\a'); break;
        case 'b': out.push_back('\b'); break;
        case 'f': out.push_back('\f'); break;
        case 'v': out.push_back('\v'); break;
        case 'U':
        case 'u': {
          unsigned unit = 0;
          int digits = 0;
          // Takes one to four hex digits and stops at the first other character. Each escape makes
          // one UTF-16 unit, so a character beyond U+FFFF takes two escapes.
          for (int d; digits < 4 && p_ < s_.size() && (d = HexDigit(s_[p_])) >= 0; ++digits, ++p_)
            unit = unit * 16 + unsigned(d);
          if (digits == 0) return Fail("\\U without hex digits");
          out.push_back(char16_t(unit));
          break;
        }
        default:
          if (e >= '0' && e <= '7') {
            unsigned unit = e - '0';
            // Up to three octal digits: \101 gives 1, then 8, then 65, "A". The largest, \777, is
            // 511 and fits one unit.
            for (int i = 1; i < 3 && p_ < s_.size() && s_[p_] >= '0' && s_[p_] <= '7'; ++i)
              unit = unit * 8 + (s_[p_++] - '0');
            out.push_back(char16_t(unit));
          } else {
            out.push_back(e);  // \" \\ \' and any other character stand for themselves
          }
      }
    }
    return Fail("unterminated string");
  }

  // Only a reference, so the text must outlive the parser.
  const std::u16string& s_;
  std::size_t p_ = 0;
  bool braced_ = false;
  bool unclosed_ = false;
  std::string reason_;
};

}  // namespace

bool ParseStringsFile(std::string_view bytes, StringsTable& table, std::string* error) {
  table.clear();
  std::u16string text;
  if (!Decode(bytes, text)) {
    if (error) *error = "not UTF-8 or UTF-16 text";
    return false;
  }
  Parser parser(text);
  bool ok = parser.Parse(table);
  if (!ok) {
    // Entries read before the error are dropped, so a failed parse never leaves a partial table.
    table.clear();
    if (error) *error = "line " + std::to_string(parser.Line()) + ": " + parser.Reason();
  }
  return ok;
}
