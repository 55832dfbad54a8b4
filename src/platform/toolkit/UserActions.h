// The one way front ends act on the model: the scripted user now, a desktop window later. Every
// path a person can take goes through these calls, so the tests take the same paths.
//
// A control takes an action only while it is active and visible, its window is visible, and,
// while a modal loop runs, it belongs to that loop's window. Otherwise nothing changes, the
// attempt is recorded as {"event":"ignored","control":"sig/id","why":"inactive"|"hidden"|"modal"}
// and the call answers userActionIgnoredErr. A control of the wrong kind for the action, or an
// item that is not in the menu, is paramErr and is not recorded.
//
// A hit first changes the control's value (a check box toggles, a radio button becomes 1, a
// popup takes the item), then sends the hit ("cntl" kind 1) to the control, so its handlers see
// the new value. Keeping radio buttons exclusive is the caller's business.
//
// Typing: each character becomes one key with a character code, the code the key filters test:
// half-width katakana U+FF61..U+FF9F give 0xA1..0xDF (their single-byte codes), other characters
// below U+0100 give themselves, and every other character (also one outside the Basic
// Multilingual Plane) gives 0x81, a double-byte lead code that no single-byte range admits, so
// a field that screens its keys refuses it with a beep. The filter gets the code and the
// modifiers; when it passes the key, the character replaces the selection. A key with the
// command key held never inserts anything. Keys the field handles itself: backspace (8) and
// forward delete (127) remove the selection or the unit before or after the insertion point;
// the left and right arrows (28, 29) move the insertion point; up and down (30, 31) do nothing.
// These go through the filter too. Tab (9) moves the focus on as UserPressWindowKey does,
// Return (13) and Enter (3) press the window's default button and Escape (27) its cancel button,
// without reaching the field or its filter. A text of several characters with any other control
// character (U+0000 to U+001F) than the editing keys above, or a Return or Enter before its end,
// is no keyboard's: it goes through the filter as a paste does and replaces the selection whole,
// for the field's own checks to judge.
//
// Full keyboard access: besides the fields, every push button, check box, radio button and popup
// that takes input can hold the focus. Tab goes to the next of them in reading order (rows top to
// bottom, each row left to right), Tab with shiftKey to the previous one, wrapping around; a radio
// group (the radio buttons of one parent control) is one stop, at its chosen button. The panes
// still only ever set the focus into a field themselves.
#pragma once

#include <string_view>

#include "toolkit/ToolkitTypes.h"

// The character code a typed character gives the key filters.
std::uint16_t CharCodeForTypedCharacter(char32_t character);

// Clicks a push button, check box or radio button.
OSStatus UserClickControl(ControlRef control);
// Picks item (1-based) of a popup's menu.
OSStatus UserPickPopupItem(ControlRef popup, MenuItemIndex item);
// Clicks into a text field: it takes the keyboard focus, with the insertion point at the end.
OSStatus UserFocusField(ControlRef field);
// Types UTF-8 text into the field, character by character (focusing it first). A blocked key
// does not stop the keys after it. paramErr for text that is not UTF-8.
OSStatus UserTypeText(ControlRef field, std::string_view utf8, EventModifiers modifiers = 0);
// Presses one key with that character code in the field (focusing it first).
OSStatus UserPressKey(ControlRef field, std::uint16_t charCode, EventModifiers modifiers = 0);
// Closes the window as its close box does: the window gets its close event. A window that is not
// shown, or not the one a running modal loop is for, is ignored like an unusable control, with
// {"window": name} in place of the control.
OSStatus UserCloseWindow(WindowRef window);
// Pastes: the command-key "v" goes through the key filter, and when it passes, the UTF-8 text
// replaces the field's text, with the insertion point at its end.
OSStatus UserPasteText(ControlRef field, std::string_view utf8);
// A key pressed in the window, going to whatever holds its focus: in a field, as UserPressKey;
// Tab and shift-Tab move the focus; space clicks a focused button, check box or radio button;
// the arrow keys pick the previous or next item of a focused popup, and the previous or next
// button of a radio group, which takes the focus and is clicked; Return and Enter press the
// default button and Escape the cancel button, wherever the focus is. Other keys do nothing. A
// window that is not shown, or not the running modal loop's, is ignored as for UserCloseWindow.
OSStatus UserPressWindowKey(WindowRef window, std::uint16_t charCode, EventModifiers modifiers = 0);
