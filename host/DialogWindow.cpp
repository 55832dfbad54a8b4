#include "DialogWindow.h"

#include <algorithm>
#include <climits>
#include <stdexcept>

#include "HostStrings.h"
#include "events/EventLog.h"

namespace {

constexpr std::int16_t kMargin = 20;
// The print dialog's pane area is as wide as this at least; a pane's declared width only widens
// it. The panes centre their controls across the area they are given.
constexpr std::uint32_t kPaneAreaWidth = 480;
constexpr std::int16_t kButtonWidth = 80;
constexpr std::int16_t kButtonHeight = 20;
constexpr std::int16_t kChooserHeight = 22;
constexpr std::int16_t kChooserLabelWidth = 50;
constexpr std::int16_t kChooserWidth = 240;
// The panes start below the chooser.
constexpr std::int16_t kPaneTop = kMargin + kChooserHeight + 12;

// The message window's content is this wide at most; its text wraps inside.
constexpr std::int16_t kMessageWidth = 440;
// An estimate of a wrapped line of the desktop's 12 px text: the model knows no fonts, so the
// text's place is sized for the widest characters (CJK) and a little room to spare.
constexpr int kMessageLineHeight = 18;
constexpr int kMessageUnitsPerLine = 52;

void Check(OSStatus status, const char* what) {
  if (status != noErr)
    throw std::runtime_error(std::string("the toolkit refused to ") + what + " (" + std::to_string(status) + ")");
}

}  // namespace

DialogWindow::DialogWindow(std::size_t paneCount) {
  const Rect bounds{60, 60, 460, 560};
  Check(CreateNewWindow(kMovableModalWindowClass, kWindowStandardHandlerAttribute, &bounds, &window_),
        "create the dialog");
  try {
    // Events and the views name the dialog "Print" whatever its title says.
    SetWindowNibName(window_, "Print");
    SetTitle(PrintWindowTitle("", ""));
    const Rect labelBounds{kMargin + 3, kMargin, kMargin + 20, kMargin + kChooserLabelWidth};
    ControlRef label = nullptr;
    Check(CreateControlOfKind(window_, &labelBounds, kControlKindStaticText, &label), "create the pane label");
    paneLabel_ = label;
    CFRef<CFStringRef> labelString(CFStringCreateWithUTF8(HostText("Pane:")));
    CFStringRef labelText = labelString.get();
    Check(SetControlData(label, kControlEntireControl, kControlStaticTextCFStringTag, sizeof labelText, &labelText),
          "label the pane chooser");
    const Rect chooserBounds{kMargin, kMargin + kChooserLabelWidth + 6, kMargin + kChooserHeight,
                             kMargin + kChooserLabelWidth + 6 + kChooserWidth};
    Check(CreateControlOfKind(window_, &chooserBounds, kControlKindPopupButton, &paneChooser_),
          "create the pane chooser");
    const ControlID labelID{FourCC("pnlb"), 1}, chooserID{FourCC("pane"), 1};
    SetControlID(label, &labelID);
    SetControlID(paneChooser_, &chooserID);
    for (std::size_t i = 0; i < paneCount; ++i) {
      const Rect paneBounds{kPaneTop, kMargin, kPaneTop + 60, kMargin + 150};
      ControlRef pane = nullptr;
      Check(CreateUserPaneControl(window_, &paneBounds, 0, &pane), "create a pane");
      // Only the pane in front is visible; the others wait hidden.
      SetControlVisibility(pane, false, false);
      userPanes_.push_back(pane);
    }
    const Rect buttonBounds{0, 0, kButtonHeight, kButtonWidth};
    CFRef<CFStringRef> cancel(CFStringCreateWithUTF8(HostText("Cancel"))),
        print(CFStringCreateWithUTF8(HostText("Print")));
    Check(CreatePushButtonControl(window_, &buttonBounds, cancel.get(), &cancelButton_), "create Cancel");
    Check(CreatePushButtonControl(window_, &buttonBounds, print.get(), &printButton_), "create Print");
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
  // The cap keeps the sums below within 16 bits. A declared 300 by 5000 becomes 480 by 2000, which
  // gives a right edge of 500 and a bottom of 2054. An index without a user pane makes at() throw.
  const auto clamp = [](std::uint32_t v) { return std::int16_t(std::min<std::uint32_t>(v, 2000)); };
  const Rect bounds{kPaneTop, kMargin, std::int16_t(kPaneTop + clamp(height)),
                    std::int16_t(kMargin + clamp(std::max(width, kPaneAreaWidth)))};
  SetControlBounds(userPanes_.at(index), &bounds);
}

void DialogWindow::SetPaneTitles(const std::vector<std::string>& titles) {
  MenuRef menu = GetControlPopupMenuHandle(paneChooser_);
  // Old items are removed first, so the menu holds just the given titles. Their order sets the
  // item numbers, which the caller maps back to panes.
  DeleteMenuItems(menu, 1, CountMenuItems(menu));
  for (const std::string& title : titles) {
    CFRef<CFStringRef> text(CFStringCreateWithUTF8(title));
    AppendMenuItemTextWithCFString(menu, text.get(), 0, 0, nullptr);
  }
  // The popup's value is a menu item number: 1 to the number of titles, or 0 when there are none.
  SetControlMinimum(paneChooser_, titles.empty() ? 0 : 1);
  SetControlMaximum(paneChooser_, std::int16_t(titles.size()));
  // Nothing to choose between when no pane could be built.
  if (titles.empty()) DeactivateControl(paneChooser_);
}

void DialogWindow::SetTitle(const std::string& title) {
  CFRef<CFStringRef> text(CFStringCreateWithUTF8(title));
  Check(SetWindowTitleWithCFString(window_, text.get()), "title the dialog");
}

void DialogWindow::ShowNoPanes() {
  if (noPanes_) return;
  HideControl(paneChooser_);
  HideControl(paneLabel_);
  const Rect bounds{kMargin, kMargin, kMargin + 20, std::int16_t(kMargin + kPaneAreaWidth)};
  Check(CreateControlOfKind(window_, &bounds, kControlKindStaticText, &noPanes_), "say there are no panes");
  const ControlID id{FourCC("nopn"), 1};
  SetControlID(noPanes_, &id);
  CFRef<CFStringRef> text(CFStringCreateWithUTF8(HostText("This printer has no vqpde settings")));
  CFStringRef value = text.get();
  SetControlData(noPanes_, kControlEntireControl, kControlStaticTextCFStringTag, sizeof value, &value);
  Layout();
}

namespace {

OSStatus QuitMessage(EventHandlerCallRef, EventRef, void* window) {
  QuitAppModalLoopForWindow(static_cast<WindowRef>(window));
  return noErr;
}

// The lines a wrapped text takes at the message window's width, counting a CJK character twice.
int EstimatedLines(const std::string& text) {
  int lines = 1, units = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto byte = static_cast<unsigned char>(text[i]);
    if (byte == '\n') {
      ++lines;
      units = 0;
      continue;
    }
    if ((byte & 0xC0) == 0x80) continue;
    units += byte >= 0xE0 ? 2 : 1;
    if (units > kMessageUnitsPerLine) {
      ++lines;
      units = byte >= 0xE0 ? 2 : 1;
    }
  }
  return lines;
}

}  // namespace

void DialogWindow::ShowMessage(const std::string& message) {
  const std::int16_t textHeight = std::int16_t(std::min(20, EstimatedLines(message)) * kMessageLineHeight);
  const std::int16_t width = kMessageWidth + 2 * kMargin;
  const std::int16_t buttonTop = std::int16_t(kMargin + textHeight + kMargin);
  const Rect bounds{0, 0, std::int16_t(buttonTop + kButtonHeight + kMargin), width};
  WindowRef window = nullptr;
  Check(CreateNewWindow(kMovableModalWindowClass, kWindowStandardHandlerAttribute, &bounds, &window),
        "create the message window");
  struct Disposer {
    WindowRef window;
    ~Disposer() { DisposeWindow(window); }
  } disposer{window};
  SetWindowNibName(window, "Message");
  CFStringRef title = nullptr;
  if (CopyWindowTitleAsCFString(window_, &title) == noErr) {
    SetWindowTitleWithCFString(window, title);
    CFRelease(title);
  }
  const Rect textBounds{kMargin, kMargin, std::int16_t(kMargin + textHeight), std::int16_t(kMargin + kMessageWidth)};
  ControlRef text = nullptr;
  Check(CreateControlOfKind(window, &textBounds, kControlKindStaticText, &text), "create the message");
  const ControlID textID{FourCC("mste"), 1}, okID{FourCC("ok  "), 1};
  SetControlID(text, &textID);
  CFRef<CFStringRef> value(CFStringCreateWithUTF8(message));
  CFStringRef shown = value.get();
  SetControlData(text, kControlEntireControl, kControlStaticTextCFStringTag, sizeof shown, &shown);
  const Rect okBounds{buttonTop, std::int16_t(width - kMargin - kButtonWidth), std::int16_t(buttonTop + kButtonHeight),
                      std::int16_t(width - kMargin)};
  ControlRef ok = nullptr;
  CFRef<CFStringRef> okTitle(CFStringCreateWithUTF8(HostText("OK")));
  Check(CreatePushButtonControl(window, &okBounds, okTitle.get(), &ok), "create OK");
  SetControlID(ok, &okID);
  SetWindowDefaultButton(window, ok);
  SetWindowCancelButton(window, ok);
  static const EventTypeSpec hit = {kEventClassControl, kEventControlHit};
  InstallEventHandler(GetControlEventTarget(ok), QuitMessage, 1, &hit, window, nullptr);
  RecordEvent("message", {{"text", message}});
  RepositionWindow(window, window_, kWindowAlertPositionOnParentWindow);
  ShowWindow(window);
  SelectWindow(window);
  RunAppModalLoopForWindow(window);
  HideWindow(window);
}

void DialogWindow::BringPaneToFront(std::size_t index) {
  // Every pane is set, not just the old and new one, so exactly one is visible whatever the state
  // before, given a valid index.
  for (std::size_t i = 0; i < userPanes_.size(); ++i) SetControlVisibility(userPanes_[i], i == index, true);
}

namespace {

// What the control's embedded controls cover, in the coordinates of the control's parent; the
// control's own bounds (a pane's declared height, say) do not count. Empty (bottom above top)
// when nothing is embedded.
Rect ContentExtent(ControlRef control);

// The rectangle that holds the control and everything embedded in it, in the coordinates of the
// control's parent.
Rect Extent(ControlRef control) {
  Rect extent{};
  GetControlBounds(control, &extent);
  const Rect content = ContentExtent(control);
  if (content.bottom < content.top) return extent;
  extent.top = std::min(extent.top, content.top);
  extent.left = std::min(extent.left, content.left);
  extent.bottom = std::max(extent.bottom, content.bottom);
  extent.right = std::max(extent.right, content.right);
  return extent;
}

Rect ContentExtent(ControlRef control) {
  Rect bounds{};
  GetControlBounds(control, &bounds);
  Rect extent{SHRT_MAX, SHRT_MAX, SHRT_MIN, SHRT_MIN};
  std::uint16_t count = 0;
  CountSubControls(control, &count);
  for (std::uint16_t i = 1; i <= count; ++i) {
    ControlRef sub = nullptr;
    if (GetIndexedSubControl(control, i, &sub) != noErr) continue;
    const Rect inner = Extent(sub);
    extent.top = std::min<std::int16_t>(extent.top, std::int16_t(bounds.top + inner.top));
    extent.left = std::min<std::int16_t>(extent.left, std::int16_t(bounds.left + inner.left));
    extent.bottom = std::max<std::int16_t>(extent.bottom, std::int16_t(bounds.top + inner.bottom));
    extent.right = std::max<std::int16_t>(extent.right, std::int16_t(bounds.left + inner.right));
  }
  return extent;
}

}  // namespace

void DialogWindow::Layout() {
  // A pane whose controls reach past its left edge moves right with the others, so that what a
  // pane built lies inside the window whatever it declared.
  std::int16_t overhang = 0;
  for (ControlRef pane : userPanes_)
    overhang = std::max<std::int16_t>(overhang, std::int16_t(kMargin - Extent(pane).left));
  if (overhang > 0)
    for (ControlRef pane : userPanes_) {
      Rect bounds{};
      GetControlBounds(pane, &bounds);
      bounds.left = std::int16_t(bounds.left + overhang);
      bounds.right = std::int16_t(bounds.right + overhang);
      SetControlBounds(pane, &bounds);
    }
  std::int16_t width = std::max<std::int16_t>(2 * kButtonWidth + 3 * kMargin,
                                              kMargin + kChooserLabelWidth + 6 + kChooserWidth + kMargin),
               bottom = kPaneTop;
  for (ControlRef pane : userPanes_) {
    if (noPanes_) break;  // none was built
    // The width is the panes' declared one (they centre their controls across it); the height
    // is what the tallest pane's controls fill, so that no pane leaves an empty band.
    const Rect extent = Extent(pane), content = ContentExtent(pane);
    width = std::max<std::int16_t>(width, std::int16_t(extent.right + kMargin));
    if (content.bottom >= content.top) bottom = std::max(bottom, content.bottom);
  }
  // Without a pane built, the empty user panes take no room.
  for (ControlRef pane : userPanes_) {
    Rect bounds{};
    GetControlBounds(pane, &bounds);
    bounds.bottom = noPanes_ ? bounds.top : std::max(bounds.top, bottom);
    SetControlBounds(pane, &bounds);
  }
  if (noPanes_) {
    Rect notice{};
    GetControlBounds(noPanes_, &notice);
    width = std::max<std::int16_t>(width, std::int16_t(notice.right + kMargin));
    bottom = notice.bottom;
  }
  const std::int16_t top = std::int16_t(bottom + kMargin);
  const Rect print{top, std::int16_t(width - kMargin - kButtonWidth), std::int16_t(top + kButtonHeight),
                   std::int16_t(width - kMargin)};
  const Rect cancel{top, std::int16_t(print.left - kMargin - kButtonWidth), print.bottom,
                    std::int16_t(print.left - kMargin)};
  SetControlBounds(printButton_, &print);
  SetControlBounds(cancelButton_, &cancel);
  SizeWindow(window_, width, std::int16_t(print.bottom + kMargin), false);
}

void DialogWindow::Show() {
  // Where the message window stands: the panes' other windows stand there too.
  RepositionWindow(window_, nullptr, kWindowAlertPositionOnMainScreen);
  ShowWindow(window_);
  SelectWindow(window_);
}

// Only hides: the window and its controls exist until the destructor, so panes can still be
// summarized and terminated after this.
void DialogWindow::Hide() { HideWindow(window_); }
