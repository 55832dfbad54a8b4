/*
 * Builds, searches and changes the control tree of a window, and serves the popup menus, menu
 * commands and keyboard focus that go with it. Handles are first looked up with LiveControl,
 * LiveWindow or LiveMenu, and a null result becomes an error or a neutral answer such as 0 or
 * false. The tree owns the controls: a window holds its root and a parent holds its children,
 * while the handles given out are plain pointers. Focus is kept per window, so disposing, hiding,
 * deactivating or moving a control to another window must also release a focus held inside it.
 */
#include <algorithm>

#include "toolkit/ToolkitModel.h"

using namespace toolkit;

namespace {

// The root kind is refused along with unknown kinds, as a window already has its root control.
bool IsCreatableKind(OSType kind) {
  switch (kind) {
    case kControlKindUserPane:
    case kControlKindPopupButton:
    case kControlKindCheckBox:
    case kControlKindRadioButton:
    case kControlKindEditText:
    case kControlKindPasswordText:
    case kControlKindStaticText:
    case kControlKindPushButton:
    case kControlKindGroupBox: return true;
    default: return false;
  }
}

// Searches depth first, a control before its children. When two controls share an identity, one
// nested in an earlier pane wins over a later sibling of that pane. The root is passed over even
// if its own identity matches.
OpaqueControlRef* FindByID(OpaqueControlRef* control, const ControlID& id) {
  if (control->kind != kControlKindRoot && control->id == id) return control;
  for (auto& child : control->children)
    if (OpaqueControlRef* found = FindByID(child.get(), id)) return found;
  return nullptr;
}

}  // namespace

// The result is cleared as soon as its pointer is known to be usable, so a caller finds null after
// any later failure.
OSStatus CreateControlOfKind(WindowRef window, const Rect* bounds, OSType kind, ControlRef* control) {
  if (!control) return paramErr;
  *control = nullptr;
  OpaqueWindowPtr* w = LiveWindow(window);
  if (!w) return errInvalidWindowRef;
  if (!bounds || !IsCreatableKind(kind)) return paramErr;
  auto created = NewControl(w, kind, *bounds);
  *control = created.get();
  // Ownership passes to the tree here, so the handle has to be read from created before this move.
  AttachControl(w->root.get(), std::move(created));
  return noErr;
}

// The features argument is ignored.
OSStatus CreateUserPaneControl(WindowRef window, const Rect* bounds, std::uint32_t, ControlRef* control) {
  return CreateControlOfKind(window, bounds, kControlKindUserPane, control);
}

OSStatus CreatePushButtonControl(WindowRef window, const Rect* bounds, CFStringRef title, ControlRef* control) {
  OSStatus status = CreateControlOfKind(window, bounds, kControlKindPushButton, control);
  // A null title is allowed and leaves the title empty. The status test comes first because the
  // handle is null after a failure.
  if (status == noErr && title) (*control)->title = CFStringGetUTF16(title);
  return status;
}

void DisposeControl(ControlRef control) {
  OpaqueControlRef* c = LiveControl(control);
  if (!c || c->kind == kControlKindRoot) return;
  // The window must drop its references to the tree first, while the control still hangs in it.
  // Detaching then takes away the parent's ownership, and held keeps the control alive until
  // KillControlTree has finished with it.
  ForgetControlTreeInWindow(c->window, c);
  std::shared_ptr<OpaqueControlRef> held = DetachControl(c);
  KillControlTree(c);
}

bool IsValidControlHandle(ControlRef control) { return LiveControl(control) != nullptr; }

std::uint64_t GetControlSerialNumber(ControlRef control) {
  OpaqueControlRef* c = LiveControl(control);
  // 0 is the answer for a handle that is no longer live.
  return c ? c->serial : 0;
}

OSStatus GetControlByID(WindowRef window, const ControlID* id, ControlRef* control) {
  if (!control) return paramErr;
  *control = nullptr;
  OpaqueWindowPtr* w = LiveWindow(window);
  if (!w) return errInvalidWindowRef;
  if (!id) return paramErr;
  *control = FindByID(w->root.get(), *id);
  return *control ? noErr : errUnknownControl;
}

OSStatus GetControlID(ControlRef control, ControlID* id) {
  if (!id) return paramErr;
  OpaqueControlRef* c = LiveControl(control);
  if (!c) return errUnknownControl;
  *id = c->id;
  return noErr;
}

OSStatus SetControlID(ControlRef control, const ControlID* id) {
  OpaqueControlRef* c = LiveControl(control);
  if (!c) return errUnknownControl;
  if (!id) return paramErr;
  c->id = *id;
  return noErr;
}

OSStatus GetControlKind(ControlRef control, ControlKind* kind) {
  if (!kind) return paramErr;
  OpaqueControlRef* c = LiveControl(control);
  if (!c) return errUnknownControl;
  *kind = ControlKind{kControlKindSignatureToolkit, c->kind};
  return noErr;
}

OSStatus GetRootControl(WindowRef window, ControlRef* root) {
  if (!root) return paramErr;
  *root = nullptr;
  OpaqueWindowPtr* w = LiveWindow(window);
  if (!w) return errInvalidWindowRef;
  *root = w->root.get();
  return noErr;
}

OSStatus GetSuperControl(ControlRef control, ControlRef* parent) {
  if (!parent) return paramErr;
  *parent = nullptr;
  OpaqueControlRef* c = LiveControl(control);
  if (!c) return errUnknownControl;
  *parent = c->parent;
  // A root control has no parent, so asking for it is an error although the handle is live.
  return c->parent ? noErr : errUnknownControl;
}

OSStatus CountSubControls(ControlRef control, std::uint16_t* count) {
  if (!count) return paramErr;
  *count = 0;
  OpaqueControlRef* c = LiveControl(control);
  if (!c) return errUnknownControl;
  *count = std::uint16_t(c->children.size());
  return noErr;
}

OSStatus GetIndexedSubControl(ControlRef control, std::uint16_t index, ControlRef* subControl) {
  if (!subControl) return paramErr;
  *subControl = nullptr;
  OpaqueControlRef* c = LiveControl(control);
  if (!c) return errUnknownControl;
  // With three children, 1 to 3 are valid; 0 must be refused before the subtraction below.
  if (index < 1 || index > c->children.size()) return paramErr;
  *subControl = c->children[index - 1].get();
  return noErr;
}

WindowRef GetControlOwner(ControlRef control) {
  OpaqueControlRef* c = LiveControl(control);
  return c ? c->window : nullptr;
}

OSStatus EmbedControl(ControlRef control, ControlRef container) {
  OpaqueControlRef* c = LiveControl(control);
  OpaqueControlRef* into = LiveControl(container);
  if (!c || !into) return errUnknownControl;
  if (c->kind == kControlKindRoot) return errCantEmbedRoot;
  if (!IsEmbedderKind(into->kind)) return errControlIsNotEmbedder;
  // True when the container is the control itself or lies anywhere beneath it. Attaching it there
  // would make the control its own ancestor and cut the whole branch off from the window.
  if (IsInSubtree(into, c)) return errCantEmbedIntoSelf;
  // Has to run before the move, while c->window still names the old window. Within one window the
  // focus and the button roles stay with the control.
  if (into->window != c->window) ForgetControlTreeInWindow(c->window, c);
  // Between the two parents held is what keeps the control alive. Embedding into the present
  // parent is allowed and moves the control behind its siblings.
  std::shared_ptr<OpaqueControlRef> held = DetachControl(c);
  AttachControl(into, std::move(held));
  return noErr;
}

Rect* GetControlBounds(ControlRef control, Rect* bounds) {
  if (!bounds) return bounds;
  OpaqueControlRef* c = LiveControl(control);
  *bounds = c ? c->bounds : Rect{0, 0, 0, 0};
  return bounds;
}

void SetControlBounds(ControlRef control, const Rect* bounds) {
  OpaqueControlRef* c = LiveControl(control);
  // Children need no change, since their bounds are relative to this control.
  if (c && bounds) c->bounds = *bounds;
}

OSStatus ActivateControl(ControlRef control) {
  OpaqueControlRef* c = LiveControl(control);
  if (!c) return errUnknownControl;
  // Sets only the control's own flag: it still counts as inactive while a control around it is
  // inactive. A focus lost by deactivating does not come back.
  c->active = true;
  return noErr;
}

OSStatus DeactivateControl(ControlRef control) {
  OpaqueControlRef* c = LiveControl(control);
  if (!c) return errUnknownControl;
  c->active = false;
  // The focus may sit on a control deep inside this one, such as a field in a deactivated pane, so
  // the whole subtree is tested. A focus elsewhere in the window stays.
  if (c->window && c->window->focus && IsInSubtree(c->window->focus, c)) MoveFocus(c->window, nullptr);
  return noErr;
}

bool IsControlActive(ControlRef control) {
  OpaqueControlRef* c = LiveControl(control);
  return c && EffectivelyActive(c);
}

OSStatus SetControlVisibility(ControlRef control, bool visible, bool) {
  OpaqueControlRef* c = LiveControl(control);
  if (!c) return errUnknownControl;
  c->visible = visible;
  // Hiding releases the focus like deactivating does; showing the control again does not restore
  // it.
  if (!visible && c->window && c->window->focus && IsInSubtree(c->window->focus, c)) MoveFocus(c->window, nullptr);
  return noErr;
}

void ShowControl(ControlRef control) { SetControlVisibility(control, true, true); }
void HideControl(ControlRef control) { SetControlVisibility(control, false, true); }

bool IsControlVisible(ControlRef control) {
  OpaqueControlRef* c = LiveControl(control);
  return c && EffectivelyVisible(c);
}

std::int16_t GetControlValue(ControlRef control) {
  OpaqueControlRef* c = LiveControl(control);
  return c ? c->value : 0;
}

void SetControlValue(ControlRef control, std::int16_t value) {
  OpaqueControlRef* c = LiveControl(control);
  if (!c) return;
  c->value = value;
  // Out-of-range values are pulled to the nearest bound, not refused: 5 in a range of 0 to 1 is
  // kept as 1.
  ClampValue(c);
}

std::int16_t GetControlMinimum(ControlRef control) {
  OpaqueControlRef* c = LiveControl(control);
  return c ? c->minimum : 0;
}

void SetControlMinimum(ControlRef control, std::int16_t minimum) {
  OpaqueControlRef* c = LiveControl(control);
  if (!c) return;
  c->minimum = minimum;
  // The bounds must be in order before the value is clamped. Minimum 5 on a range of 1 to 3 raises
  // the maximum to 5, and the value becomes 5.
  if (c->maximum < minimum) c->maximum = minimum;
  ClampValue(c);
}

std::int16_t GetControlMaximum(ControlRef control) {
  OpaqueControlRef* c = LiveControl(control);
  return c ? c->maximum : 0;
}

void SetControlMaximum(ControlRef control, std::int16_t maximum) {
  OpaqueControlRef* c = LiveControl(control);
  if (!c) return;
  c->maximum = maximum;
  // The mirror case of SetControlMinimum. Where the bounds do not cross, only the value may move:
  // maximum 2 on a range of 1 to 4 takes a value of 3 down to 2.
  if (c->minimum > maximum) c->minimum = maximum;
  ClampValue(c);
}

OSStatus SetControlTitleWithCFString(ControlRef control, CFStringRef title) {
  OpaqueControlRef* c = LiveControl(control);
  if (!c) return errUnknownControl;
  // Unlike the help tag, a title is not removed by null; an empty string does that.
  if (!title) return paramErr;
  c->title = CFStringGetUTF16(title);
  return noErr;
}

OSStatus SetControlHelpTag(ControlRef control, CFStringRef text) {
  OpaqueControlRef* c = LiveControl(control);
  if (!c) return errUnknownControl;
  c->helpTag = text ? CFStringGetUTF16(text) : std::u16string();
  return noErr;
}

OSStatus CopyControlHelpTag(ControlRef control, CFStringRef* text) {
  if (!text) return paramErr;
  *text = nullptr;
  OpaqueControlRef* c = LiveControl(control);
  if (!c) return errUnknownControl;
  // Having no help tag is not an error: the caller gets noErr with a null string and must test for
  // it before use.
  if (!c->helpTag.empty()) *text = CFStringCreateWithUTF16(c->helpTag);
  return noErr;
}

OSStatus CopyControlTitleAsCFString(ControlRef control, CFStringRef* title) {
  if (!title) return paramErr;
  *title = nullptr;
  OpaqueControlRef* c = LiveControl(control);
  if (!c) return errUnknownControl;
  *title = CFStringCreateWithUTF16(c->title);
  return noErr;
}

OSStatus SetControlCommandID(ControlRef control, MenuCommand command) {
  OpaqueControlRef* c = LiveControl(control);
  if (!c) return errUnknownControl;
  c->command = command;
  return noErr;
}

OSStatus GetControlCommandID(ControlRef control, MenuCommand* command) {
  if (!command) return paramErr;
  OpaqueControlRef* c = LiveControl(control);
  if (!c) return errUnknownControl;
  *command = c->command;
  return noErr;
}

void Draw1Control(ControlRef) {}

OSStatus SetKeyboardFocus(WindowRef window, ControlRef control, ControlFocusPart part) {
  OpaqueWindowPtr* w = LiveWindow(window);
  if (!w) return errInvalidWindowRef;
  // The control argument is not read on this path, which lets ClearKeyboardFocus pass null. The
  // answer is noErr even when there was no focus to clear.
  if (part == kControlFocusNoPart) {
    // The panes clear the focus to take it out of a field; a button or popup that the person
    // gave the focus by keyboard keeps it, or a radio click would lose their place.
    if (w->focus && IsTextFieldKind(w->focus->kind)) MoveFocus(w, nullptr);
    return noErr;
  }
  OpaqueControlRef* c = LiveControl(control);
  // A live control of another window is refused as unknown, so a window's focus stays within its
  // own tree.
  if (!c || c->window != w) return errUnknownControl;
  // Tests the effective state, so a field whose own flags are set is still refused inside a hidden
  // or inactive pane.
  if (!IsTextFieldKind(c->kind) || !EffectivelyActive(c) || !EffectivelyVisible(c)) return errCouldntSetFocus;
  MoveFocus(w, c);
  return noErr;
}

OSStatus ClearKeyboardFocus(WindowRef window) { return SetKeyboardFocus(window, nullptr, kControlFocusNoPart); }

OSStatus GetKeyboardFocus(WindowRef window, ControlRef* control) {
  if (!control) return paramErr;
  *control = nullptr;
  OpaqueWindowPtr* w = LiveWindow(window);
  if (!w) return errInvalidWindowRef;
  *control = w->focus;
  return noErr;
}

MenuRef GetControlPopupMenuHandle(ControlRef control) {
  OpaqueControlRef* c = LiveControl(control);
  // The menu still belongs to the control; the caller gets a plain pointer and must not dispose of
  // it.
  return c ? c->menu.get() : nullptr;
}

std::uint16_t CountMenuItems(MenuRef menu) {
  OpaqueMenuRef* m = LiveMenu(menu);
  return m ? std::uint16_t(m->items.size()) : 0;
}

OSStatus DeleteMenuItems(MenuRef menu, MenuItemIndex first, std::uint32_t count) {
  OpaqueMenuRef* m = LiveMenu(menu);
  if (!m) return paramErr;
  if (first < 1) return paramErr;
  std::size_t from = first - 1;
  // Starting past the last item deletes nothing and still succeeds, so clearing an empty menu is
  // no error.
  if (from >= m->items.size()) return noErr;
  // The end is cut to the items there are: with 5 items, first 4 and count 10, from is 3 and to is
  // 5, so items 4 and 5 go.
  std::size_t to = std::min<std::size_t>(m->items.size(), from + count);
  m->items.erase(m->items.begin() + std::ptrdiff_t(from), m->items.begin() + std::ptrdiff_t(to));
  return noErr;
}

OSStatus AppendMenuItemTextWithCFString(MenuRef menu, CFStringRef text, std::uint32_t, MenuCommand command,
                                        MenuItemIndex* newItem) {
  OpaqueMenuRef* m = LiveMenu(menu);
  if (!m || !text) return paramErr;
  // Item numbers are 16-bit and popup values signed 16-bit.
  if (m->items.size() >= 0x7FFF) return paramErr;
  m->items.push_back({CFStringGetUTF16(text), command});
  // Read after the append, so the count is the new item's 1-based number.
  if (newItem) *newItem = MenuItemIndex(m->items.size());
  return noErr;
}

OSStatus CopyMenuItemTextAsCFString(MenuRef menu, MenuItemIndex item, CFStringRef* text) {
  if (!text) return paramErr;
  *text = nullptr;
  OpaqueMenuRef* m = LiveMenu(menu);
  if (!m || item < 1 || item > m->items.size()) return paramErr;
  *text = CFStringCreateWithUTF16(m->items[item - 1].text);
  return noErr;
}

void EnableMenuCommand(MenuRef menu, MenuCommand command) {
  if (menu) return;  // popup items are always enabled in the model
  auto& enabled = TheModel().enabledCommands;
  // Each command is listed once, however often it is enabled, so one disable is enough to undo it.
  if (std::find(enabled.begin(), enabled.end(), command) == enabled.end()) enabled.push_back(command);
}

void DisableMenuCommand(MenuRef menu, MenuCommand command) {
  if (menu) return;
  auto& enabled = TheModel().enabledCommands;
  // Disabling a command that is not listed changes nothing.
  enabled.erase(std::remove(enabled.begin(), enabled.end(), command), enabled.end());
}

bool IsMenuCommandEnabled(MenuRef menu, MenuCommand command) {
  // For a popup only the menu's own handle is checked; the command is not looked up among its
  // items.
  if (menu) return LiveMenu(menu) != nullptr;
  auto& enabled = TheModel().enabledCommands;
  return std::find(enabled.begin(), enabled.end(), command) != enabled.end();
}
