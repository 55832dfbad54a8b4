#include "DialogWindow.h"

#include <algorithm>
#include <stdexcept>

namespace {

constexpr std::int16_t kMargin = 20;
constexpr std::int16_t kButtonWidth = 80;
constexpr std::int16_t kButtonHeight = 20;

void Check(OSStatus status, const char* what) {
  if (status != noErr) throw std::runtime_error(std::string("the toolkit refused to ") + what + " (" + std::to_string(status) + ")");
}

}  // namespace

DialogWindow::DialogWindow(std::size_t paneCount) {
  const Rect bounds{60, 60, 460, 560};
  Check(CreateNewWindow(kMovableModalWindowClass, kWindowStandardHandlerAttribute, &bounds, &window_), "create the dialog");
  try {
    Check(SetWindowTitleWithCFString(window_, CFSTR("Print")), "title the dialog");
    for (std::size_t i = 0; i < paneCount; ++i) {
      const Rect paneBounds{kMargin, kMargin, kMargin + 60, kMargin + 150};
      ControlRef pane = nullptr;
      Check(CreateUserPaneControl(window_, &paneBounds, 0, &pane), "create a pane");
      // Only the pane in front is visible; the others wait hidden.
      SetControlVisibility(pane, false, false);
      userPanes_.push_back(pane);
    }
    const Rect buttonBounds{0, 0, kButtonHeight, kButtonWidth};
    Check(CreatePushButtonControl(window_, &buttonBounds, CFSTR("Cancel"), &cancelButton_), "create Cancel");
    Check(CreatePushButtonControl(window_, &buttonBounds, CFSTR("Print"), &printButton_), "create Print");
    const ControlID printID{FourCC("prnt"), 1}, cancelID{FourCC("cncl"), 2};
    SetControlID(printButton_, &printID);
    SetControlID(cancelButton_, &cancelID);
    Check(SetWindowDefaultButton(window_, printButton_), "set the default button");
    Check(SetWindowCancelButton(window_, cancelButton_), "set the cancel button");
    Layout();
  } catch (...) {
    DisposeWindow(window_);
    throw;
  }
}

DialogWindow::~DialogWindow() { DisposeWindow(window_); }

void DialogWindow::SetPaneSize(std::size_t index, std::uint32_t width, std::uint32_t height) {
  const auto clamp = [](std::uint32_t v) { return std::int16_t(std::min<std::uint32_t>(v, 2000)); };
  const Rect bounds{kMargin, kMargin, std::int16_t(kMargin + clamp(height)), std::int16_t(kMargin + clamp(width))};
  SetControlBounds(userPanes_.at(index), &bounds);
}

void DialogWindow::BringPaneToFront(std::size_t index) {
  for (std::size_t i = 0; i < userPanes_.size(); ++i) SetControlVisibility(userPanes_[i], i == index, true);
}

void DialogWindow::Layout() {
  std::int16_t width = 2 * kButtonWidth + 3 * kMargin, bottom = kMargin;
  for (ControlRef pane : userPanes_) {
    Rect bounds{};
    GetControlBounds(pane, &bounds);
    width = std::max<std::int16_t>(width, std::int16_t(bounds.right + kMargin));
    bottom = std::max(bottom, bounds.bottom);
  }
  const std::int16_t top = std::int16_t(bottom + kMargin);
  const Rect print{top, std::int16_t(width - kMargin - kButtonWidth), std::int16_t(top + kButtonHeight),
                   std::int16_t(width - kMargin)};
  const Rect cancel{top, std::int16_t(print.left - kMargin - kButtonWidth), print.bottom, std::int16_t(print.left - kMargin)};
  SetControlBounds(printButton_, &print);
  SetControlBounds(cancelButton_, &cancel);
  SizeWindow(window_, width, std::int16_t(print.bottom + kMargin), false);
}

void DialogWindow::Show() {
  ShowWindow(window_);
  SelectWindow(window_);
}

void DialogWindow::Hide() { HideWindow(window_); }
