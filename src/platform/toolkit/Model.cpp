/*
 * Keeps the toolkit's table of live objects and the operations on windows, controls and text that
 * build on it. References are looked up by address before use, so a stale one gives null without
 * being followed. A control starts in NewControl, which registers it, and gets its place and its
 * window from AttachControl; KillControlTree marks a subtree dead and takes it out of the tables.
 * Other functions walk the parent links to answer questions about a control, and MoveFocus reports
 * each change of focus to the event log.
 */
#include <algorithm>
#include <cstdio>

#include "events/EventLog.h"
#include "toolkit/ToolkitModel.h"

namespace toolkit {

Model& TheModel() {
  static Model model;
  return model;
}

OpaqueWindowPtr* LiveWindow(WindowRef window) {
  if (!window) return nullptr;
  auto& windows = TheModel().windows;
  return windows.count(window) ? window : nullptr;
}

// The table holds weak references, so an entry whose control has already been freed counts as
// stale too.
OpaqueControlRef* LiveControl(ControlRef control) {
  if (!control) return nullptr;
  auto& controls = TheModel().controls;
  auto it = controls.find(control);
  return it != controls.end() && !it->second.expired() ? control : nullptr;
}

OpaqueMenuRef* LiveMenu(MenuRef menu) {
  if (!menu) return nullptr;
  auto& menus = TheModel().menus;
  auto it = menus.find(menu);
  return it != menus.end() && !it->second.expired() ? menu : nullptr;
}

OpaqueEventRef* LiveEvent(EventRef event) {
  if (!event) return nullptr;
  return TheModel().events.count(event) ? event : nullptr;
}

bool IsTextFieldKind(OSType kind) { return kind == kControlKindEditText || kind == kControlKindPasswordText; }

bool IsTextKind(OSType kind) { return IsTextFieldKind(kind) || kind == kControlKindStaticText; }

bool IsEmbedderKind(OSType kind) {
  return kind == kControlKindRoot || kind == kControlKindUserPane || kind == kControlKindGroupBox;
}

namespace {
void SetWindowOfTree(OpaqueControlRef* control, OpaqueWindowPtr* window) {
  control->window = window;
  control->target->window = window;
  for (auto& child : control->children) SetWindowOfTree(child.get(), window);
}
}  // namespace

// The table does not keep the control alive: the caller must hold the returned pointer until
// AttachControl puts it in a parent's child list. A popup owns its menu in the same way.
std::shared_ptr<OpaqueControlRef> NewControl(OpaqueWindowPtr* window, OSType kind, const Rect& bounds) {
  auto control = std::make_shared<OpaqueControlRef>();
  control->serial = ++TheModel().lastSerial;
  control->kind = kind;
  control->bounds = bounds;
  control->window = window;
  control->target = std::make_shared<OpaqueEventTargetRef>();
  control->target->window = window;
  control->target->control = control.get();
  switch (kind) {
    case kControlKindCheckBox:
    case kControlKindRadioButton: control->maximum = 1; break;
    case kControlKindPopupButton:
      control->menu = std::make_shared<OpaqueMenuRef>();
      TheModel().menus[control->menu.get()] = control->menu;
      break;
    default: break;
  }
  TheModel().controls[control.get()] = control;
  return control;
}

void AttachControl(OpaqueControlRef* parent, std::shared_ptr<OpaqueControlRef> control) {
  control->parent = parent;
  // Must come before the move below, which leaves the local pointer empty. Children attached
  // earlier get the new window as well.
  SetWindowOfTree(control.get(), parent->window);
  parent->children.push_back(std::move(control));
}

std::shared_ptr<OpaqueControlRef> DetachControl(OpaqueControlRef* control) {
  OpaqueControlRef* parent = control->parent;
  if (!parent) return nullptr;
  auto& siblings = parent->children;
  auto it = std::find_if(siblings.begin(), siblings.end(), [&](const auto& c) { return c.get() == control; });
  if (it == siblings.end()) return nullptr;
  // This copy keeps the control alive when its parent's list lets go of it.
  std::shared_ptr<OpaqueControlRef> held = *it;
  siblings.erase(it);
  control->parent = nullptr;
  return held;
}

// Frees and detaches nothing itself: the dead and removed marks tell whoever still holds a
// control, target or handler that it is finished.
void KillControlTree(OpaqueControlRef* control) {
  for (auto& child : control->children) KillControlTree(child.get());
  Model& model = TheModel();
  control->dead = true;
  control->target->dead = true;
  for (auto& handler : control->target->handlers) {
    handler->removed = true;
    model.handlers.erase(handler.get());
  }
  control->target->handlers.clear();
  if (control->menu) model.menus.erase(control->menu.get());
  model.controls.erase(control);
  if (model.keyTarget == control) model.keyTarget = nullptr;
}

bool IsInSubtree(const OpaqueControlRef* control, const OpaqueControlRef* subtreeRoot) {
  for (const OpaqueControlRef* c = control; c; c = c->parent)
    if (c == subtreeRoot) return true;
  return false;
}

// Works only while the parent links inside the subtree are intact, since it climbs from the button
// or focus up to the control.
void ForgetControlTreeInWindow(OpaqueWindowPtr* window, OpaqueControlRef* control) {
  if (!window) return;
  if (window->defaultButton && IsInSubtree(window->defaultButton, control)) window->defaultButton = nullptr;
  if (window->cancelButton && IsInSubtree(window->cancelButton, control)) window->cancelButton = nullptr;
  if (window->focus && IsInSubtree(window->focus, control)) MoveFocus(window, nullptr);
}

// One inactive ancestor is enough to make a control inactive. Its own flag stays as it was, so
// activating the ancestor again brings back the earlier state.
bool EffectivelyActive(const OpaqueControlRef* control) {
  for (const OpaqueControlRef* c = control; c; c = c->parent)
    if (!c->active) return false;
  return true;
}

bool EffectivelyVisible(const OpaqueControlRef* control) {
  for (const OpaqueControlRef* c = control; c; c = c->parent)
    if (!c->visible) return false;
  return true;
}

// Needs minimum <= maximum, because std::clamp is undefined otherwise.
void ClampValue(OpaqueControlRef* control) {
  control->value = std::clamp(control->value, control->minimum, control->maximum);
}

std::string WindowDisplayName(const OpaqueWindowPtr* window) {
  if (!window->nibName.empty()) return window->nibName;
  std::string title;
  UTF16ToUTF8(window->title, title);
  return title;
}

void RecordWindowShown(OpaqueWindowPtr* window, bool shown) {
  RecordEvent("window", {{"name", WindowDisplayName(window)}, {"shown", shown}});
}

void MoveFocus(OpaqueWindowPtr* window, OpaqueControlRef* control) {
  if (window->focus == control) return;
  window->focus = control;
  if (control) {
    // Puts an empty selection at the end of the text. The cast holds for up to 0x7FFF units.
    control->selStart = control->selEnd = std::int16_t(control->text.size());
    RecordEvent("focus", {{"window", WindowDisplayName(window)}, {"control", FormatControlID(control->id)}});
  } else {
    RecordEvent("focus", {{"window", WindowDisplayName(window)}, {"control", nullptr}});
  }
}

std::size_t TextByteCount(std::u16string_view text) {
  std::size_t count = 0;
  for (char16_t unit : text) count += unit < 0x100 ? 1 : 2;
  return count;
}

// Units below 0x100 take one byte, others two with the high byte first. With capacity 2, "A"
// followed by U+20AC stores 0x41 and 0x20: put still counts the byte that did not fit, and the
// final min brings 3 back to 2. No terminator is written.
std::size_t CopyTextBytes(std::u16string_view text, char* out, std::size_t capacity) {
  std::size_t at = 0;
  auto put = [&](char byte) {
    if (at < capacity) out[at] = byte;
    ++at;
  };
  for (char16_t unit : text) {
    if (at >= capacity) break;
    if (unit < 0x100) {
      put(char(unit));
    } else {
      put(char(unit >> 8));
      put(char(unit & 0xFF));
    }
  }
  return std::min(at, capacity);
}

void SetFieldText(OpaqueControlRef* control, std::u16string text) {
  control->text = std::move(text);
  control->selStart = control->selEnd = std::int16_t(control->text.size());
}

}  // namespace toolkit

// The signature 0x6D61696E with id 5 gives "main/5"; a signature with a byte outside 0x20 to 0x7E,
// such as 0, gives "0x00000000/5".
std::string FormatControlID(const ControlID& id) {
  char signature[5];
  bool printable = true;
  for (int i = 0; i < 4; ++i) {
    auto c = static_cast<unsigned char>(id.signature >> (24 - 8 * i));
    printable = printable && c >= 0x20 && c <= 0x7E;
    signature[i] = char(c);
  }
  signature[4] = 0;
  std::string text;
  if (printable) {
    text = signature;
  } else {
    char hex[11];
    std::snprintf(hex, sizeof hex, "0x%08X", unsigned(id.signature));
    text = hex;
  }
  return text + "/" + std::to_string(id.id);
}
