// A look at the toolkit model as a person would see it: every window with its controls, each
// with its place in the window, its state and what it shows. Read through the toolkit's own calls
// only, so a password field shows its mask, never its clear text. The desktop window mirrors
// these views; tests check their layout.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "toolkit/Toolkit.h"

struct ControlView {
  ControlRef ref = nullptr;
  std::uint64_t serial = 0;  // the model's serial number: the control's identity
  int parent = -1;           // index of the control it is embedded in; -1 under the window's root
  OSType kind = 0;
  ControlID id{0, 0};
  std::string name;  // "sig/id"
  Rect bounds{};     // relative to the parent control, as the model keeps them
  Rect frame{};      // in the window's content coordinates
  bool visible = false;
  bool active = false;
  int value = 0, minimum = 0, maximum = 0;
  std::string title;                         // buttons, check boxes, radio buttons, group boxes
  std::string text;                          // fields and static texts; a password field's mask
  std::vector<std::string> items;            // popups
  int selectionStart = 0, selectionEnd = 0;  // fields, in UTF-16 units
  bool focused = false;
  bool isDefault = false, isCancel = false;
  // What names the control to a screen reader: its title, or for a field or popup the static
  // text that labels it.
  std::string accessibleName;
  std::string helpTag;  // why the control cannot be used, where its pane says
};

struct WindowView {
  WindowRef ref = nullptr;
  std::uint64_t serial = 0;
  std::string name;  // the interface definition's window name, or the title
  std::string title;
  Rect bounds{};  // the content rectangle, in screen coordinates
  bool visible = false;
  std::vector<ControlView> controls;  // tree order: a control before those embedded in it
};

// Every window of the model, front to back, hidden ones included.
std::vector<WindowView> ViewAllWindows();
WindowView ViewWindow(WindowRef window);

bool IsFieldKind(OSType kind);
