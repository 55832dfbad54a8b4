#include "toolkit/UserActions.h"

#include <algorithm>

#include "events/EventLog.h"
#include "toolkit/ToolkitModel.h"

using namespace toolkit;

namespace {

// Selection offsets are signed 16-bit, so this is the longest text whose end they can still name.
constexpr std::size_t kMaxFieldUnits = 0x7FFF;
constexpr std::uint16_t kDoubleByteLeadCode = 0x81;

// Whether the control takes user input now; records the attempt when it does not.
OSStatus CheckTakesInput(OpaqueControlRef* c) {
  const char* why = nullptr;
  OpaqueWindowPtr* modal = ModalWindow();
  if (!c->window || !c->window->visible || !EffectivelyVisible(c))
    why = "hidden";
  else if (!EffectivelyActive(c))
    why = "inactive";
  else if (modal && c->window != modal)
    why = "modal";
  if (!why) return noErr;
  RecordEvent("ignored", {{"control", FormatControlID(c->id)}, {"why", why}});
  return userActionIgnoredErr;
}

// Reports noErr whatever the handlers answer. The control is not touched after the dispatch, since
// a handler may have disposed of it.
OSStatus SendHit(OpaqueControlRef* c, ControlPartCode part, EventModifiers modifiers) {
  EventRef event = nullptr;
  CreateEvent(nullptr, kEventClassControl, kEventControlHit, 0, kEventAttributeNone, &event);
  ControlRef ref = c;
  SetEventParameter(event, kEventParamDirectObject, typeControlRef, sizeof ref, &ref);
  SetEventParameter(event, kEventParamControlPart, typeControlPartCode, sizeof part, &part);
  // The parameter is declared as typeUInt32, so the 16-bit modifiers are widened to match its
  // size.
  std::uint32_t wide = modifiers;
  SetEventParameter(event, kEventParamKeyModifiers, typeUInt32, sizeof wide, &wide);
  SendEventToEventTarget(event, c->target.get());
  ReleaseEvent(event);
  return noErr;
}

// Whether the window takes a close or a key now: shown, and the running modal loop's if one runs.
// Records the attempt when it does not.
OSStatus CheckWindowTakesInput(OpaqueWindowPtr* w) {
  const char* why = nullptr;
  OpaqueWindowPtr* modal = ModalWindow();
  if (!w->visible)
    why = "hidden";
  else if (modal && modal != w)
    why = "modal";
  if (!why) return noErr;
  RecordEvent("ignored", {{"window", WindowDisplayName(w)}, {"why", why}});
  return userActionIgnoredErr;
}

// Clicks without the input check, for the keys that press a window's buttons.
OSStatus Press(OpaqueControlRef* c) {
  switch (c->kind) {
    case kControlKindPushButton: return SendHit(c, kControlButtonPart, 0);
    case kControlKindCheckBox:
      c->value = c->value ? 0 : 1;
      ClampValue(c);
      return SendHit(c, kControlCheckBoxPart, 0);
    case kControlKindRadioButton:
      c->value = 1;
      ClampValue(c);
      return SendHit(c, kControlRadioButtonPart, 0);
    default: return paramErr;
  }
}

// Makes the field the focus of its window; the field has passed the input check.
void Focus(OpaqueControlRef* c) {
  // MoveFocus records an event, so it is skipped when the field already has the focus.
  if (c->window->focus != c) MoveFocus(c->window, c);
}

// Encodes one character as UTF-16. U+1F600 less 0x10000 is 0xF600; its upper bits 0x3D give 0xD83D
// and its lower ten bits 0x200 give 0xDE00.
std::u16string UnitsOf(char32_t character) {
  std::u16string units;
  if (character >= 0x10000) {
    character -= 0x10000;
    units.push_back(char16_t(0xD800 + (character >> 10)));
    units.push_back(char16_t(0xDC00 + (character & 0x3FF)));
  } else {
    units.push_back(char16_t(character));
  }
  return units;
}

// Runs the key filter; true when the key may reach the field. The filter sees the field as the
// key's target, so a beep it sounds names the field.
bool FilterPasses(OpaqueControlRef* c, std::uint16_t charCode, EventModifiers modifiers) {
  ControlKeyFilterUPP filter = c->keyFilter;
  if (!filter) return true;
  Model& model = TheModel();
  // A filter may set off another key while it runs, so the earlier target is put back afterwards.
  // It goes through LiveControl because the filter may have disposed of it.
  OpaqueControlRef* outer = std::exchange(model.keyTarget, c);
  std::int16_t keyCode = 0;
  auto code = static_cast<std::int16_t>(charCode);
  EventModifiers mods = modifiers;
  // The filter gets local copies; whatever it writes into them is dropped and only its verdict
  // counts.
  ControlKeyFilterResult result = filter(c, &keyCode, &code, &mods);
  model.keyTarget = LiveControl(outer);
  return result != kControlKeyFilterBlockKey;
}

// Replacing units 1 to 3 of a five-unit text with one unit leaves four units and the caret at 2.
// An empty replacement deletes. If the result would be too long, text and selection both stay as
// they were.
void ReplaceSelection(OpaqueControlRef* c, const std::u16string& units) {
  std::size_t start = std::size_t(c->selStart), end = std::size_t(c->selEnd);
  if (c->text.size() - (end - start) + units.size() > kMaxFieldUnits) return;
  c->text.replace(start, end - start, units);
  c->selStart = c->selEnd = std::int16_t(start + units.size());
}

void ApplyEditingKey(OpaqueControlRef* c, std::uint16_t charCode) {
  auto length = std::int16_t(c->text.size());
  bool selection = c->selStart != c->selEnd;
  switch (charCode) {
    case kBackspaceCharCode:
      if (!selection && c->selStart > 0) --c->selStart;
      ReplaceSelection(c, u"");
      break;
    case kDeleteCharCode:
      if (!selection && c->selEnd < length) ++c->selEnd;
      ReplaceSelection(c, u"");
      break;
    case kLeftArrowCharCode:
      c->selEnd = c->selStart = selection ? c->selStart : std::int16_t(std::max(0, c->selStart - 1));
      break;
    case kRightArrowCharCode:
      c->selStart = c->selEnd = selection ? c->selEnd : std::int16_t(std::min<int>(length, c->selEnd + 1));
      break;
    default: break;
  }
}

bool TakesFocusKind(OSType kind) {
  return IsTextFieldKind(kind) || kind == kControlKindPushButton || kind == kControlKindCheckBox ||
         kind == kControlKindRadioButton || kind == kControlKindPopupButton;
}

bool TakesFocus(const OpaqueControlRef* c) {
  return TakesFocusKind(c->kind) && EffectivelyActive(c) && EffectivelyVisible(c);
}

// The control's place in its window's content.
Rect FrameInWindow(const OpaqueControlRef* c) {
  Rect frame = c->bounds;
  for (const OpaqueControlRef* p = c->parent; p; p = p->parent) {
    frame.top = std::int16_t(frame.top + p->bounds.top);
    frame.bottom = std::int16_t(frame.bottom + p->bounds.top);
    frame.left = std::int16_t(frame.left + p->bounds.left);
    frame.right = std::int16_t(frame.right + p->bounds.left);
  }
  return frame;
}

bool InRadioGroup(const OpaqueControlRef* radio, const OpaqueControlRef* other) {
  return other->kind == kControlKindRadioButton && other->parent == radio->parent;
}

// The controls that can take the focus in reading order: a control joins the row of the one
// above it in the order when its middle lies within that one's height, and a row reads left to
// right. A radio group keeps only the button holding the focus, else its chosen one, else its
// first.
std::vector<OpaqueControlRef*> FocusOrder(OpaqueWindowPtr* window) {
  struct Stop {
    OpaqueControlRef* control;
    Rect frame;
  };
  std::vector<Stop> stops;
  auto collect = [&](auto&& self, OpaqueControlRef* node) -> void {
    if (node != window->root.get() && TakesFocus(node)) stops.push_back({node, FrameInWindow(node)});
    for (auto& child : node->children) self(self, child.get());
  };
  collect(collect, window->root.get());
  std::stable_sort(stops.begin(), stops.end(), [](const Stop& a, const Stop& b) { return a.frame.top < b.frame.top; });
  for (std::size_t row = 0; row < stops.size();) {
    std::size_t next = row + 1;
    const Rect first = stops[row].frame;
    while (next < stops.size() && (stops[next].frame.top + stops[next].frame.bottom) / 2 <= first.bottom) ++next;
    std::stable_sort(stops.begin() + long(row), stops.begin() + long(next),
                     [](const Stop& a, const Stop& b) { return a.frame.left < b.frame.left; });
    row = next;
  }
  std::vector<OpaqueControlRef*> order;
  for (const Stop& stop : stops) order.push_back(stop.control);
  const auto groupStop = [&](const OpaqueControlRef* radio) -> const OpaqueControlRef* {
    const OpaqueControlRef* chosen = nullptr;
    for (const OpaqueControlRef* c : order)
      if (InRadioGroup(radio, c)) {
        if (c == window->focus) return c;
        if (!chosen || (c->value && !chosen->value)) chosen = c;
      }
    return chosen;
  };
  std::erase_if(order,
                [&](const OpaqueControlRef* c) { return c->kind == kControlKindRadioButton && groupStop(c) != c; });
  return order;
}

// The stop after (or before) `from` in order, wrapping around; from an absent one, the first (or
// last). order is not empty.
OpaqueControlRef* Neighbour(const std::vector<OpaqueControlRef*>& order, const OpaqueControlRef* from, bool backwards) {
  auto it = std::find(order.begin(), order.end(), from);
  if (it == order.end()) return backwards ? order.back() : order.front();
  if (backwards) return it == order.begin() ? order.back() : *(it - 1);
  return it + 1 == order.end() ? order.front() : *(it + 1);
}

// Moves the window's focus one stop on (or back), wrapping around.
void Advance(OpaqueWindowPtr* window, bool backwards) {
  const std::vector<OpaqueControlRef*> order = FocusOrder(window);
  if (order.empty()) return;
  MoveFocus(window, Neighbour(order, window->focus, backwards));
}

bool PressesWindowButton(char32_t character) {
  return character == kReturnCharCode || character == kEnterCharCode || character == kEscapeCharCode;
}

void PressWindowButton(OpaqueWindowPtr* window, char32_t character) {
  OpaqueControlRef* button = character == kEscapeCharCode ? window->cancelButton : window->defaultButton;
  if (button && CheckTakesInput(button) == noErr) Press(button);
}

// One key in a field that has taken the focus.
void Key(OpaqueControlRef* c, char32_t character, EventModifiers modifiers) {
  OpaqueWindowPtr* window = c->window;
  if (character == kTabCharCode) {
    Advance(window, modifiers & shiftKey);
    return;
  }
  if (PressesWindowButton(character)) {
    PressWindowButton(window, character);
    return;
  }
  std::uint16_t code = CharCodeForTypedCharacter(character);
  ControlRef field = c;
  if (!FilterPasses(c, code, modifiers) || !LiveControl(field)) return;
  if (modifiers & cmdKey) return;
  switch (character) {
    case kBackspaceCharCode:
    case kDeleteCharCode:
    case kLeftArrowCharCode:
    case kRightArrowCharCode:
    case kUpArrowCharCode:
    case kDownArrowCharCode: ApplyEditingKey(c, std::uint16_t(character)); return;
    default:
      if (character < 0x20) return;
      ReplaceSelection(c, UnitsOf(character));
  }
}

// A text with a control character inside it, not only one that ends it with Return or Enter:
// no keyboard sends that, only a script or an input method. Taken as keys, its tab would carry
// the rest into the next field and its NUL or escape would vanish; taken as text, the field's
// whole-text check sees it as it came and refuses it. The editing keys (backspace, delete, the
// arrows) are keys wherever they stand.
bool IsTextNotKeys(std::string_view utf8) {
  auto isControl = [](char32_t c) {
    const bool editing =
        c == kBackspaceCharCode || c == kDeleteCharCode || (c >= kLeftArrowCharCode && c <= kDownArrowCharCode);
    return (c < 0x20 || c == 0x7F) && !editing;
  };
  std::size_t at = 0, count = 0;
  char32_t character = 0, last = 0;
  bool controlBeforeLast = false;
  while (NextUTF8CodePoint(utf8, at, character)) {
    if (count++ > 0) controlBeforeLast = controlBeforeLast || isControl(last);
    last = character;
  }
  const bool endsWithKey = last == kReturnCharCode || last == kEnterCharCode;
  return count > 1 && (controlBeforeLast || (!endsWithKey && isControl(last)));
}

// The focus moves only after the kind and input checks pass. A null return means status holds the
// reason.
OpaqueControlRef* FieldForTyping(ControlRef field, OSStatus* status) {
  OpaqueControlRef* c = LiveControl(field);
  if (!c || !IsTextFieldKind(c->kind)) {
    *status = paramErr;
    return nullptr;
  }
  *status = CheckTakesInput(c);
  if (*status != noErr) return nullptr;
  Focus(c);
  return c;
}

}  // namespace

// Gives the code a key filter sees; the text inserted still comes from the full character. The
// half-width katakana range maps to 0xA1 through 0xDF, so U+FF71 becomes 0xB1. Characters below
// 0x100 pass unchanged and the rest share one lead code.
std::uint16_t CharCodeForTypedCharacter(char32_t character) {
  if (character >= 0xFF61 && character <= 0xFF9F) return std::uint16_t(character - 0xFF61 + 0xA1);
  if (character < 0x100) return std::uint16_t(character);
  return kDoubleByteLeadCode;
}

OSStatus UserClickControl(ControlRef control) {
  OpaqueControlRef* c = LiveControl(control);
  if (!c) return paramErr;
  // Other kinds are a caller's mistake, refused before the input check, so no ignored event is
  // recorded.
  if (c->kind != kControlKindPushButton && c->kind != kControlKindCheckBox && c->kind != kControlKindRadioButton)
    return paramErr;
  if (OSStatus status = CheckTakesInput(c)) return status;
  return Press(c);
}

OSStatus UserPickPopupItem(ControlRef popup, MenuItemIndex item) {
  OpaqueControlRef* c = LiveControl(popup);
  if (!c || c->kind != kControlKindPopupButton) return paramErr;
  // Items count from 1 and must lie both in the menu and in the control's range. The upper limit
  // also makes the narrowing to 16 bits below lossless.
  if (item < 1 || item > c->menu->items.size() || std::int32_t(item) > c->maximum || std::int32_t(item) < c->minimum)
    return paramErr;
  if (OSStatus status = CheckTakesInput(c)) return status;
  c->value = std::int16_t(item);
  return SendHit(c, kControlMenuPart, 0);
}

OSStatus UserFocusField(ControlRef field) {
  OSStatus status;
  FieldForTyping(field, &status);
  return status;
}

OSStatus UserTypeText(ControlRef field, std::string_view utf8, EventModifiers modifiers) {
  // Checked whole first, so a text that is not UTF-8 types nothing; then decoded as it is typed,
  // so a key costs no copy of the text.
  if (!IsUTF8(utf8)) return paramErr;
  OSStatus status;
  OpaqueControlRef* c = FieldForTyping(field, &status);
  if (!c) return status;
  std::size_t at = 0;
  char32_t character;
  if (IsTextNotKeys(utf8)) {
    std::u16string units;
    UTF8ToUTF16(utf8, units);
    if (FilterPasses(c, 'v', cmdKey) && LiveControl(field)) ReplaceSelection(c, units);
    return noErr;
  }
  while (NextUTF8CodePoint(utf8, at, character)) {
    // A filter or a button pressed by Return may take the field away or move the focus.
    if (!LiveControl(field) || c->window->focus != c) break;
    Key(c, character, modifiers);
  }
  return noErr;
}

OSStatus UserPressKey(ControlRef field, std::uint16_t charCode, EventModifiers modifiers) {
  OSStatus status;
  OpaqueControlRef* c = FieldForTyping(field, &status);
  if (!c) return status;
  Key(c, charCode, modifiers);
  return noErr;
}

OSStatus UserPasteText(ControlRef field, std::string_view utf8) {
  std::u16string units;
  // Checked before the focus moves, so an overlong paste has no effect.
  if (!UTF8ToUTF16(utf8, units) || units.size() > kMaxFieldUnits) return paramErr;
  OSStatus status;
  OpaqueControlRef* c = FieldForTyping(field, &status);
  if (!c) return status;
  // The filter sees a paste as Command-V. When it blocks the key, the text stays and the call
  // still succeeds.
  if (!FilterPasses(c, 'v', cmdKey) || !LiveControl(field)) return noErr;
  SetFieldText(c, std::move(units));
  return noErr;
}

OSStatus UserCloseWindow(WindowRef window) {
  OpaqueWindowPtr* w = LiveWindow(window);
  if (!w) return paramErr;
  if (OSStatus status = CheckWindowTakesInput(w)) return status;
  EventRef event = nullptr;
  CreateEvent(nullptr, kEventClassWindow, kEventWindowClose, 0, kEventAttributeNone, &event);
  SetEventParameter(event, kEventParamDirectObject, typeWindowRef, sizeof window, &window);
  SendEventToEventTarget(event, GetWindowEventTarget(window));
  ReleaseEvent(event);
  return noErr;
}

OSStatus UserPressWindowKey(WindowRef window, std::uint16_t charCode, EventModifiers modifiers) {
  OpaqueWindowPtr* w = LiveWindow(window);
  if (!w) return paramErr;
  if (OSStatus status = CheckWindowTakesInput(w)) return status;
  OpaqueControlRef* focus = w->focus && TakesFocus(w->focus) ? w->focus : nullptr;
  if (focus && IsTextFieldKind(focus->kind)) {
    Key(focus, charCode, modifiers);
    return noErr;
  }
  if (charCode == kTabCharCode) {
    Advance(w, modifiers & shiftKey);
    return noErr;
  }
  if (PressesWindowButton(charCode)) {
    PressWindowButton(w, charCode);
    return noErr;
  }
  if (!focus || CheckTakesInput(focus) != noErr) return noErr;
  const bool back = charCode == kUpArrowCharCode || charCode == kLeftArrowCharCode;
  const bool arrow = back || charCode == kDownArrowCharCode || charCode == kRightArrowCharCode;
  if (charCode == ' ' && focus->kind != kControlKindPopupButton) return Press(focus);
  if (!arrow) return noErr;
  if (focus->kind == kControlKindPopupButton) {
    const int item = focus->value + (back ? -1 : 1);
    if (item < 1 || item > int(focus->menu->items.size()) || item < focus->minimum || item > focus->maximum)
      return noErr;
    return UserPickPopupItem(focus, MenuItemIndex(item));
  }
  if (focus->kind != kControlKindRadioButton) return noErr;
  std::vector<OpaqueControlRef*> group;
  auto collect = [&](auto&& self, OpaqueControlRef* node) -> void {
    if (InRadioGroup(focus, node) && TakesFocus(node)) group.push_back(node);
    for (auto& child : node->children) self(self, child.get());
  };
  collect(collect, w->root.get());
  std::stable_sort(group.begin(), group.end(), [](const OpaqueControlRef* a, const OpaqueControlRef* b) {
    const Rect fa = FrameInWindow(a), fb = FrameInWindow(b);
    return fa.top != fb.top ? fa.top < fb.top : fa.left < fb.left;
  });
  if (group.size() < 2 || std::find(group.begin(), group.end(), focus) == group.end()) return noErr;
  OpaqueControlRef* next = Neighbour(group, focus, back);
  MoveFocus(w, next);
  return Press(next);
}
