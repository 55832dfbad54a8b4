// The print dialog's window: the pane chooser (a popup with a label) at the top, one parent user
// pane per pane below it, of which only the front one is visible, a Print button (the default
// button, which the panes hook) and a Cancel button. Bounds follow the toolkit's rule: relative
// to the parent control, a top-level control's parent being the window's content.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "toolkit/Toolkit.h"

class DialogWindow {
 public:
  explicit DialogWindow(std::size_t paneCount);
  ~DialogWindow();
  DialogWindow(const DialogWindow&) = delete;
  DialogWindow& operator=(const DialogWindow&) = delete;

  WindowRef window() const { return window_; }
  ControlRef userPane(std::size_t index) const { return userPanes_.at(index); }
  ControlRef printButton() const { return printButton_; }
  ControlRef cancelButton() const { return cancelButton_; }
  ControlRef paneChooser() const { return paneChooser_; }

  // The chooser's items, one per title, in order.
  void SetPaneTitles(const std::vector<std::string>& titles);

  // Sizes a user pane before its pane is built into it.
  void SetPaneSize(std::size_t index, std::uint32_t width, std::uint32_t height);
  // The window's title (PrintWindowTitle).
  void SetTitle(const std::string& title);
  // In place of the panes, for a printer whose PPD enables none: says so, and Print still prints.
  void ShowNoPanes();
  // A message window over the dialog, with the dialog's title, the text wrapped inside and OK at
  // the right; returns once the person has pressed OK (or Return or Escape). Recorded as
  // {"event":"message","text":...}.
  void ShowMessage(const std::string& text);

  // Shows the one pane, hides the others.
  void BringPaneToFront(std::size_t index);
  // Fits the window around the panes as they grew while they were built, buttons below.
  void Layout();
  void Show();
  void Hide();

 private:
  WindowRef window_ = nullptr;
  std::vector<ControlRef> userPanes_;
  ControlRef printButton_ = nullptr;
  ControlRef cancelButton_ = nullptr;
  ControlRef paneChooser_ = nullptr;
  ControlRef paneLabel_ = nullptr;
  ControlRef noPanes_ = nullptr;
};
