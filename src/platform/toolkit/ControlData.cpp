/*
 * Reads and writes the text, selection and key filter of text controls through untyped buffers
 * whose layout the tag decides. The three data calls go through CheckAccess, which turns the
 * handle into a live control and refuses parts and tags that do not fit, before a switch on the
 * tag checks the size and copies. GetControlData and GetControlDataSize both take the size from
 * DataSize, so they report the same number for the same state. The field itself keeps UTF-16
 * units; the byte tags convert on the way in and out.
 */
#include <cstring>

#include "events/EventLog.h"
#include "toolkit/ToolkitModel.h"

using namespace toolkit;

namespace {

// The selection is 16-bit, so a field holds at most this many UTF-16 units.
constexpr std::size_t kMaxFieldUnits = 0x7FFF;
// Stands in for every unit of a password field when its text is read as a string.
constexpr char16_t kMaskCharacter = u'\u2022';

// Which tags a control kind answers to.
bool Supports(const OpaqueControlRef* c, ResType tag) {
  switch (tag) {
    case kControlEditTextCFStringTag:
    case kControlEditTextTextTag: return IsTextKind(c->kind);
    case kControlEditTextPasswordCFStringTag:
    case kControlEditTextPasswordTag: return c->kind == kControlKindPasswordText;
    case kControlEditTextSelectionTag:
    case kControlEditTextKeyFilterTag: return IsTextFieldKind(c->kind);
    default: return false;
  }
}

// The checks run from handle to part to tag, so a dead handle is reported first whatever else is
// wrong. out is written only on noErr; callers must not use it otherwise.
OSStatus CheckAccess(ControlRef control, ControlPartCode part, ResType tag, OpaqueControlRef** out) {
  OpaqueControlRef* c = LiveControl(control);
  if (!c) return errUnknownControl;
  if (part != kControlEntireControl && part != kControlEditTextPart) return errInvalidPartCode;
  if (!Supports(c, tag)) return errDataNotSupported;
  *out = c;
  return noErr;
}

// Bytes of "pass" data back to units: as long as they follow the field's own single/double-byte
// form they give its units (a double-byte unit cut in half is dropped); beyond that one unit per
// byte.
std::u16string UnitsFromPasswordBytes(const std::u16string& current, const unsigned char* bytes, std::size_t size) {
  // With current text "a" and U+20AC, the form is 61 20 AC. Bytes 61 20 give "a", the half unit
  // being dropped; bytes 61 62 leave the form after "a" and give "ab".
  std::u16string units;
  std::size_t at = 0;
  for (char16_t unit : current) {
    if (unit < 0x100) {
      if (at + 1 > size || bytes[at] != unit) break;
      units.push_back(unit);
      at += 1;
    } else {
      if (at + 2 > size || bytes[at] != (unit >> 8) || bytes[at + 1] != (unit & 0xFF)) {
        // The first byte of this unit ends the bytes: what was cut in half is dropped.
        if (at + 1 == size && bytes[at] == (unit >> 8)) at = size;
        break;
      }
      units.push_back(unit);
      at += 2;
    }
  }
  // Runs only for bytes past the matching part; after a cut unit, at already equals size and
  // nothing is added.
  for (; at < size; ++at) units.push_back(bytes[at]);
  return units;
}

// The mask has as many characters as the text has units, so selection offsets fit both.
std::u16string VisibleText(const OpaqueControlRef* c) {
  if (c->kind != kControlKindPasswordText) return c->text;
  return std::u16string(c->text.size(), kMaskCharacter);
}

// For the byte tags the size follows the current text and changes with it: "a" and U+20AC count 3.
// The string tags count only the reference, not the characters.
CFIndex DataSize(const OpaqueControlRef* c, ResType tag) {
  switch (tag) {
    case kControlEditTextCFStringTag:
    case kControlEditTextPasswordCFStringTag: return sizeof(CFStringRef);
    case kControlEditTextTextTag:
    case kControlEditTextPasswordTag: return CFIndex(TextByteCount(c->text));
    case kControlEditTextSelectionTag: return sizeof(ControlEditTextSelectionRec);
    case kControlEditTextKeyFilterTag: return sizeof(ControlKeyFilterUPP);
    default: return 0;
  }
}

}  // namespace

OSStatus SetControlData(ControlRef control, ControlPartCode part, ResType tag, CFIndex size, const void* data) {
  OpaqueControlRef* c = nullptr;
  if (OSStatus status = CheckAccess(control, part, tag, &c)) return status;
  // Null data is accepted with size 0, which empties the field through the byte tags; the other
  // tags then fail their own size check.
  if (size < 0 || (size > 0 && !data)) return paramErr;
  switch (tag) {
    case kControlEditTextCFStringTag:
    case kControlEditTextPasswordCFStringTag: {
      if (size != sizeof(CFStringRef)) return errDataSizeMismatch;
      // The buffer is untyped and may be unaligned, so values are copied out of it instead of read
      // through a cast pointer.
      CFStringRef text;
      std::memcpy(&text, data, sizeof text);
      if (!text) return paramErr;
      std::u16string units = CFStringGetUTF16(text);
      if (units.size() > kMaxFieldUnits) return errDataSizeMismatch;
      SetFieldText(c, std::move(units));
      return noErr;
    }
    case kControlEditTextTextTag: {
      // Plain bytes are taken one unit per byte, as the single-byte set they stand for.
      if (std::size_t(size) > kMaxFieldUnits) return errDataSizeMismatch;
      auto bytes = static_cast<const unsigned char*>(data);
      SetFieldText(c, std::u16string(bytes, bytes + size));
      return noErr;
    }
    case kControlEditTextPasswordTag: {
      if (std::size_t(size) > kMaxFieldUnits) return errDataSizeMismatch;
      // The field's present text is the key to reading the bytes, so the conversion has to finish
      // before SetFieldText replaces it.
      SetFieldText(c, UnitsFromPasswordBytes(c->text, static_cast<const unsigned char*>(data), std::size_t(size)));
      return noErr;
    }
    case kControlEditTextSelectionTag: {
      if (size != sizeof(ControlEditTextSelectionRec)) return errDataSizeMismatch;
      ControlEditTextSelectionRec selection;
      std::memcpy(&selection, data, sizeof selection);
      // Fits 16 bits because the setters above refuse text longer than kMaxFieldUnits.
      auto length = std::int16_t(c->text.size());
      auto clampUnit = [&](std::int16_t v) { return std::int16_t(v < 0 ? 0 : v > length ? length : v); };
      c->selStart = clampUnit(selection.selStart);
      c->selEnd = clampUnit(selection.selEnd);
      // Keeps selStart at or below selEnd. In a field of 3 units, a selection of 5 to -1 is
      // clamped to 3 and 0, then swapped to 0 and 3.
      if (c->selEnd < c->selStart) std::swap(c->selStart, c->selEnd);
      return noErr;
    }
    case kControlEditTextKeyFilterTag: {
      if (size != sizeof(ControlKeyFilterUPP)) return errDataSizeMismatch;
      std::memcpy(&c->keyFilter, data, sizeof c->keyFilter);
      return noErr;
    }
    default: return errDataNotSupported;
  }
}

OSStatus GetControlData(ControlRef control, ControlPartCode part, ResType tag, CFIndex bufferSize, void* buffer,
                        CFIndex* actualSize) {
  OpaqueControlRef* c = nullptr;
  if (OSStatus status = CheckAccess(control, part, tag, &c)) return status;
  if (bufferSize < 0 || (bufferSize > 0 && !buffer)) return paramErr;
  CFIndex size = DataSize(c, tag);
  // Set before the buffer is checked, so a caller whose buffer is too small still learns the size
  // needed.
  if (actualSize) *actualSize = size;
  switch (tag) {
    case kControlEditTextCFStringTag:
    case kControlEditTextPasswordCFStringTag: {
      // Checked before the string is created, since a string made for a failed call would have
      // nobody to release it.
      if (bufferSize < CFIndex(sizeof(CFStringRef))) return errDataSizeMismatch;
      // Only "cfst" goes through the mask; "pwcf" was already limited to password fields by
      // CheckAccess and hands out the text itself.
      CFStringRef text = CFStringCreateWithUTF16(tag == kControlEditTextCFStringTag ? VisibleText(c) : c->text);
      std::memcpy(buffer, &text, sizeof text);
      return noErr;
    }
    case kControlEditTextTextTag:
    case kControlEditTextPasswordTag: {
      // A short buffer is no error here, unlike for the fixed-size tags; the caller compares
      // actualSize with its buffer to notice a cut.
      CopyTextBytes(c->text, static_cast<char*>(buffer), std::size_t(bufferSize));
      return noErr;
    }
    case kControlEditTextSelectionTag: {
      if (bufferSize < size) return errDataSizeMismatch;
      ControlEditTextSelectionRec selection{c->selStart, c->selEnd};
      std::memcpy(buffer, &selection, sizeof selection);
      return noErr;
    }
    case kControlEditTextKeyFilterTag: {
      if (bufferSize < size) return errDataSizeMismatch;
      std::memcpy(buffer, &c->keyFilter, sizeof c->keyFilter);
      return noErr;
    }
    default: return errDataNotSupported;
  }
}

OSStatus GetControlDataSize(ControlRef control, ControlPartCode part, ResType tag, CFIndex* size) {
  if (!size) return paramErr;
  *size = 0;
  OpaqueControlRef* c = nullptr;
  if (OSStatus status = CheckAccess(control, part, tag, &c)) return status;
  *size = DataSize(c, tag);
  return noErr;
}

// The duration is ignored. The event names a control only while keyTarget is set.
void SysBeep(std::int16_t) {
  OpaqueControlRef* field = TheModel().keyTarget;
  if (field)
    RecordEvent("beep", {{"control", FormatControlID(field->id)}});
  else
    RecordEvent("beep");
}
