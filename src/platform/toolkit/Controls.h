// Controls: a tree under each window's root control. Each control has a kind, a ControlID, bounds
// relative to its parent (so a control moves with the control it is embedded in), an own active
// and an own visible flag, a 16-bit value with minimum and maximum, a title, a command, and per
// kind a popup menu or an editable text with its key filter. Also popup menus, the application's
// menu commands, keyboard focus and the beep.
//
// A control counts as active (visible) only while it and every control it is embedded in are
// active (visible); IsControlActive and IsControlVisible answer that. The window's own
// visibility is apart: controls of a hidden window keep answering visible.
#pragma once

#include <string>

#include "core/CFString.h"
#include "toolkit/ToolkitTypes.h"

// What a control is; the interface definitions name them (userpane, popup, ...).
struct ControlKind {
  OSType signature;  // kControlKindSignatureToolkit
  OSType kind;
};
enum : OSType {
  kControlKindSignatureToolkit = FourCC("vqtk"),
  kControlKindRoot = FourCC("root"),
  kControlKindUserPane = FourCC("upan"),
  kControlKindPopupButton = FourCC("popb"),
  kControlKindCheckBox = FourCC("cbox"),
  kControlKindRadioButton = FourCC("rdio"),
  kControlKindEditText = FourCC("etxt"),
  kControlKindPasswordText = FourCC("pwtx"),
  kControlKindStaticText = FourCC("stxt"),
  kControlKindPushButton = FourCC("push"),
  kControlKindGroupBox = FourCC("grpb"),
};

enum : ControlPartCode {
  kControlNoPart = 0,
  kControlEntireControl = 0,
  kControlMenuPart = 2,
  kControlEditTextPart = 5,
  kControlButtonPart = 10,
  kControlCheckBoxPart = 11,
  kControlRadioButtonPart = 12,
};
enum : ControlFocusPart {
  kControlFocusNoPart = 0,
};

// Control data tags (SetControlData / GetControlData / GetControlDataSize), on part 0 (the whole
// control) or 5 (the edit-text part) of a text control:
//   "cfst"  CFStringRef: the text. Get hands out a new string the caller releases; a password
//           field answers with its mask (one U+2022 per character), never its clear text.
//   "pwcf"  CFStringRef: a password field's clear text (errDataNotSupported on other kinds).
//   "text"  bytes: the text in the toolkit's single/double-byte form, the printer's count: a
//           UTF-16 unit below 0x100 is that one byte, any other unit two bytes, high byte first.
//           The size is thus the length rule of the panes (1 per unit below 0x100, 2 per other).
//           Get copies at most the buffer's size and reports the whole size.
//   "pass"  bytes (password fields): set replaces the clear text; bytes that are a prefix of the
//           field's own "text" form give back the units they hold (a double-byte unit cut in
//           half is dropped), any other bytes are taken one unit per byte. Get as "text".
//   "sele"  ControlEditTextSelectionRec: the selection, in UTF-16 units; equal ends are the
//           insertion point.
//   "fltr"  ControlKeyFilterUPP: the key filter every typed key goes through first.
// Other tags, or these on a control of another kind, answer errDataNotSupported; other parts
// errInvalidPartCode. Sizes that do not match the tag's record answer errDataSizeMismatch.
enum : ResType {
  kControlEditTextCFStringTag = FourCC("cfst"),
  kControlEditTextPasswordCFStringTag = FourCC("pwcf"),
  kControlEditTextTextTag = FourCC("text"),
  kControlEditTextPasswordTag = FourCC("pass"),
  kControlEditTextSelectionTag = FourCC("sele"),
  kControlEditTextKeyFilterTag = FourCC("fltr"),
  kControlStaticTextCFStringTag = FourCC("cfst"),
};

struct ControlEditTextSelectionRec {
  std::int16_t selStart;
  std::int16_t selEnd;
};

// Key filters see each typed key before it changes the field: the field, the key code (the
// model passes 0), the character code and the modifiers; they may not change them.
using ControlKeyFilterResult = std::int16_t;
enum : ControlKeyFilterResult {
  kControlKeyFilterBlockKey = 0,
  kControlKeyFilterPassKey = 1,
};
using ControlKeyFilterProcPtr = ControlKeyFilterResult (*)(ControlRef control, std::int16_t* keyCode,
                                                           std::int16_t* charCode, EventModifiers* modifiers);
using ControlKeyFilterUPP = ControlKeyFilterProcPtr;

enum : EventModifiers {
  cmdKey = 0x0100,
  shiftKey = 0x0200,
  alphaLock = 0x0400,
  optionKey = 0x0800,
  controlKey = 0x1000,
};

// Character codes of the keys the fields handle themselves.
enum : std::uint16_t {
  kEnterCharCode = 3,
  kBackspaceCharCode = 8,
  kTabCharCode = 9,
  kReturnCharCode = 13,
  kEscapeCharCode = 27,
  kLeftArrowCharCode = 28,
  kRightArrowCharCode = 29,
  kUpArrowCharCode = 30,
  kDownArrowCharCode = 31,
  kDeleteCharCode = 127,
};

// --- Creating, finding and embedding -------------------------------------------------------

// New controls go at the end of the window's root control, visible and active. bounds is
// relative to the root control (the window's content).
OSStatus CreateUserPaneControl(WindowRef window, const Rect* bounds, std::uint32_t features, ControlRef* control);
OSStatus CreatePushButtonControl(WindowRef window, const Rect* bounds, CFStringRef title, ControlRef* control);
// Any kind of ControlKind above except the root, with an empty title and the kind's value range.
OSStatus CreateControlOfKind(WindowRef window, const Rect* bounds, OSType kind, ControlRef* control);
// Disposes the control with its sub-controls and their handlers.
void DisposeControl(ControlRef control);
bool IsValidControlHandle(ControlRef control);
// As GetWindowSerialNumber, for controls (windows and controls share one sequence).
std::uint64_t GetControlSerialNumber(ControlRef control);

// The first control of the window, in tree order, with that identity; errUnknownControl when
// there is none.
OSStatus GetControlByID(WindowRef window, const ControlID* id, ControlRef* control);
OSStatus GetControlID(ControlRef control, ControlID* id);
OSStatus SetControlID(ControlRef control, const ControlID* id);
OSStatus GetControlKind(ControlRef control, ControlKind* kind);
OSStatus GetRootControl(WindowRef window, ControlRef* root);
OSStatus GetSuperControl(ControlRef control, ControlRef* parent);
OSStatus CountSubControls(ControlRef control, std::uint16_t* count);
// index counts from 1.
OSStatus GetIndexedSubControl(ControlRef control, std::uint16_t index, ControlRef* subControl);
WindowRef GetControlOwner(ControlRef control);

// Moves the control, with every control embedded in it, to the end of the container, also into
// another window; its bounds stay relative to its new parent. The old window forgets it as focus,
// default or cancel button. Only the root, user panes and group boxes contain controls
// (errControlIsNotEmbedder); a control cannot go into itself or one of its own sub-controls
// (errCantEmbedIntoSelf), nor can a root control move (errCantEmbedRoot).
OSStatus EmbedControl(ControlRef control, ControlRef container);

// Bounds are relative to the parent control.
Rect* GetControlBounds(ControlRef control, Rect* bounds);
void SetControlBounds(ControlRef control, const Rect* bounds);

// --- State ------------------------------------------------------------------------------------

OSStatus ActivateControl(ControlRef control);
OSStatus DeactivateControl(ControlRef control);
bool IsControlActive(ControlRef control);
void ShowControl(ControlRef control);
void HideControl(ControlRef control);
// draw is accepted and has no effect: the model draws nothing.
OSStatus SetControlVisibility(ControlRef control, bool visible, bool draw);
bool IsControlVisible(ControlRef control);

// 16-bit values. The value always lies within [minimum, maximum]: setting it clamps, and moving
// a bound past the other moves that one along (maximum 0 below minimum 1 makes both 0) and
// clamps the value. Popups count items from 1, check boxes and radio buttons are 0 or 1.
std::int16_t GetControlValue(ControlRef control);
void SetControlValue(ControlRef control, std::int16_t value);
std::int16_t GetControlMinimum(ControlRef control);
void SetControlMinimum(ControlRef control, std::int16_t minimum);
std::int16_t GetControlMaximum(ControlRef control);
void SetControlMaximum(ControlRef control, std::int16_t maximum);

OSStatus SetControlTitleWithCFString(ControlRef control, CFStringRef title);
// A new string for the caller.
OSStatus CopyControlTitleAsCFString(ControlRef control, CFStringRef* title);
// The help tag: a short text a desktop shows over the control, such as why it cannot be used
// now. Null or empty removes it; a control without one copies null.
OSStatus SetControlHelpTag(ControlRef control, CFStringRef text);
OSStatus CopyControlHelpTag(ControlRef control, CFStringRef* text);
// The command a push button sends its window when it is hit and nobody handles the hit.
OSStatus SetControlCommandID(ControlRef control, MenuCommand command);
OSStatus GetControlCommandID(ControlRef control, MenuCommand* command);
// Redraws the control; the model has nothing to draw, so this only checks the handle.
void Draw1Control(ControlRef control);

// --- Data -------------------------------------------------------------------------------------

OSStatus SetControlData(ControlRef control, ControlPartCode part, ResType tag, CFIndex size, const void* data);
OSStatus GetControlData(ControlRef control, ControlPartCode part, ResType tag, CFIndex bufferSize, void* buffer,
                        CFIndex* actualSize);
OSStatus GetControlDataSize(ControlRef control, ControlPartCode part, ResType tag, CFIndex* size);

// --- Keyboard focus ---------------------------------------------------------------------------

// Only text fields (edit text, password) that are active and visible take the focus
// (errCouldntSetFocus otherwise); kControlFocusNoPart clears it from a field. The person's
// keyboard may also put it on a button or popup (UserActions.h). A change is recorded as
// {"event":"focus","window":name,"control":"sig/id"} (control null when cleared).
OSStatus SetKeyboardFocus(WindowRef window, ControlRef control, ControlFocusPart part);
OSStatus ClearKeyboardFocus(WindowRef window);
OSStatus GetKeyboardFocus(WindowRef window, ControlRef* control);

// --- Menus ------------------------------------------------------------------------------------

// A popup's menu; the popup owns it. Null for other kinds.
MenuRef GetControlPopupMenuHandle(ControlRef control);
std::uint16_t CountMenuItems(MenuRef menu);
// Deletes count items from first (1-based) on, as far as there are items.
OSStatus DeleteMenuItems(MenuRef menu, MenuItemIndex first, std::uint32_t count);
// Appends an item with a copy of the text; newItem (may be null) gets its number.
OSStatus AppendMenuItemTextWithCFString(MenuRef menu, CFStringRef text, std::uint32_t attributes, MenuCommand command,
                                        MenuItemIndex* newItem);
// A new string for the caller.
OSStatus CopyMenuItemTextAsCFString(MenuRef menu, MenuItemIndex item, CFStringRef* text);
// A null menu stands for the application's menu bar, whose commands are enabled one by one.
void EnableMenuCommand(MenuRef menu, MenuCommand command);
void DisableMenuCommand(MenuRef menu, MenuCommand command);
bool IsMenuCommandEnabled(MenuRef menu, MenuCommand command);

// --- Sound ------------------------------------------------------------------------------------

// Recorded as {"event":"beep"}, with "control" naming the field while a typed key is handled.
void SysBeep(std::int16_t duration);

// "sig/id" for events and messages: the signature's four characters as they stand (blanks
// kept), or 0x followed by eight hex digits when one is not printable ASCII.
std::string FormatControlID(const ControlID& id);
