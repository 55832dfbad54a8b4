// Arbitrary bytes through the text rules and the key checks: the length rule, the UTF-8
// conversion into a buffer of exactly the size the callers give it, the whole-text checks, and
// both key checks on a real field holding the text, directly and through an installed filter.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "events/EventLog.h"
#include "input/KeyChecks.h"
#include "input/TextRules.h"
#include "toolkit/Controls.h"
#include "toolkit/UserActions.h"
#include "toolkit/Windows.h"

namespace {

struct Reader {
  const std::uint8_t* data;
  std::size_t size;
  std::uint8_t Byte() {
    if (!size) return 0;
    --size;
    return *data++;
  }
  std::uint16_t Word() { return std::uint16_t(Byte() | Byte() << 8); }
};

// The case's filter and key. The count is taken as it stands, also negative or above 20.
struct KeyCase {
  TextEditFilterData filter{};
  std::int16_t charCode = 0;
  std::int32_t maxLength = 0;
  EventModifiers modifiers = 0;
  bool nullModifiers = false;
};

KeyCase KeyCaseFrom(Reader& in) {
  KeyCase c;
  c.filter.keyRanges.count = std::int8_t(in.Byte());
  c.charCode = std::int16_t(in.Word());
  c.maxLength = std::int16_t(in.Word());
  const std::uint8_t m = in.Byte();
  c.nullModifiers = m & 1;
  c.modifiers = EventModifiers(m & 0xFE) << 8;
  c.filter.keyScreen = (m & 2) ? KeyScreen::kWhole : KeyScreen::kLowByte;
  const int ranges = std::min<int>(std::abs(c.filter.keyRanges.count), kInputFilterRanges);
  for (int i = 0; i < ranges; ++i) {
    c.filter.keyRanges.ranges[i] = {std::int16_t(in.Word()), std::int16_t(in.Word())};
  }
  c.filter.textRanges = c.filter.keyRanges;
  return c;
}

struct Fields {
  WindowRef window = nullptr;
  ControlRef field = nullptr;
  ControlRef password = nullptr;
};

// Key filters get no user data, so the case they screen for is a file-scope value.
KeyCase current;

// The password's rule: digits, cut back when full.
const TextEditFilterData kPasswordFilter = {{1, {{'0', '9'}}}, {1, {{'0', '9'}}}, KeyScreen::kLowByte, nullptr, true};

ControlKeyFilterResult FieldFilter(ControlRef control, std::int16_t*, std::int16_t* charCode,
                                   EventModifiers* modifiers) {
  return ScreenTypedKey(control, *charCode, modifiers, current.maxLength, current.filter);
}
ControlKeyFilterResult PasswordFilter(ControlRef control, std::int16_t*, std::int16_t* charCode,
                                      EventModifiers* modifiers) {
  return ScreenTypedKey(control, *charCode, modifiers, current.maxLength, kPasswordFilter);
}

const Fields& TheFields() {
  static const Fields fields = [] {
    Fields f;
    const Rect bounds = {100, 100, 300, 400};
    CreateNewWindow(kDocumentWindowClass, 0, &bounds, &f.window);
    const Rect fieldBounds = {10, 10, 30, 200};
    CreateControlOfKind(f.window, &fieldBounds, kControlKindEditText, &f.field);
    CreateControlOfKind(f.window, &fieldBounds, kControlKindPasswordText, &f.password);
    ControlKeyFilterUPP field = FieldFilter, password = PasswordFilter;
    SetControlData(f.field, kControlEditTextPart, kControlEditTextKeyFilterTag, sizeof field, &field);
    SetControlData(f.password, kControlEditTextPart, kControlEditTextKeyFilterTag, sizeof password, &password);
    ShowWindow(f.window);
    return f;
  }();
  return fields;
}

void SetText(ControlRef field, ResType tag, CFStringRef text) {
  SetControlData(field, kControlEditTextPart, tag, sizeof text, &text);
}

void CheckTextRules(const char* c, const TextEditFilterData& filter) {
  const std::size_t bytes = std::strlen(c);
  const std::int32_t length = GetControlLength(c);
  if (length < 0 || std::size_t(length) > 2 * bytes) std::abort();

  // Callers size the buffer for as many units as the text has bytes, plus the terminator.
  auto units = std::make_unique<UniChar[]>(bytes + 1);
  const bool valid = ConvertUTF8ToUnicode(c, units.get(), bytes + 1);
  if (!valid && units[0] != 0) std::abort();
  if (valid && bytes > 0) {
    std::int32_t counted = 0;
    for (const UniChar* p = units.get(); *p; ++p) counted += *p < 0x100 ? 1 : 2;
    if (counted != length) std::abort();
    validateInput(units.get(), filter);
    IsAllSpace(units.get());
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  Reader in{data, size};
  current = KeyCaseFrom(in);
  const std::string text(reinterpret_cast<const char*>(in.data), in.size);
  CheckTextRules(text.c_str(), current.filter);

  const Fields& f = TheFields();
  CFRef<CFStringRef> string(CFStringCreateWithUTF8(text.c_str()));
  if (string) {
    CFRef<CFStringRef> cut(CFStringCreateWithCopyCut(string.get(), 50));
    if (!cut || CFStringGetLength(cut.get()) > 50) std::abort();
  }
  CFStringRef shown = string ? string.get() : CFSTR("");
  SetText(f.field, kControlEditTextCFStringTag, shown);
  SetText(f.password, kControlEditTextPasswordCFStringTag, shown);

  const EventModifiers* modifiers = current.nullModifiers ? nullptr : &current.modifiers;
  const auto a = ScreenTypedKey(f.field, current.charCode, modifiers, current.maxLength, current.filter);
  const auto b = ScreenTypedKey(f.password, current.charCode, modifiers, current.maxLength, kPasswordFilter);
  if ((a != kControlKeyFilterPassKey && a != kControlKeyFilterBlockKey) ||
      (b != kControlKeyFilterPassKey && b != kControlKeyFilterBlockKey))
    std::abort();

  // The same text typed key by key through the installed filters.
  if (string && text.size() <= 64) {
    SetText(f.field, kControlEditTextCFStringTag, CFSTR(""));
    SetText(f.password, kControlEditTextPasswordCFStringTag, CFSTR(""));
    UserTypeText(f.field, text, current.modifiers);
    UserTypeText(f.password, text, current.modifiers);
  }
  TakeRecordedEvents();
  return 0;
}
