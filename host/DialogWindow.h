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
};
