/*
 * Shows one localized message in a modal window and waits for its OK button. Present makes a
 * window for a single message; RunModal fills in the text, records what is displayed and blocks in
 * the modal loop. HandleCommand ends that loop, after which RunModal hides the window and
 * Present's copy is destroyed.
 */
#include "panel/AboutWindow.h"

#include "events/EventLog.h"
#include "panel/Identity.h"

const ControlID aboutMsgWndStatictTextCtrlID = {FourCC("mste"), 600};
const ControlAccessInfo aboutMsgWndStatictTextAccessInfo = {FourCC("text"), FourCC("text"), PreferenceScope::kNone,
                                                            nullptr, nullptr};

AboutWindow::AboutWindow(CFStringRef nibName, CFStringRef windowName, CFBundleRef bundle)
    : TWindow(nibName, windowName, bundle),
      message_(std::make_unique<CTextEditControl>(&aboutMsgWndStatictTextCtrlID, nullptr, nullptr, nullptr,
                                                  &aboutMsgWndStatictTextAccessInfo)) {
  // Binding comes first because RunModal gets the control's reference from message_.
  message_->InitializeCtrl(GetWindowRef(), nullptr, bundle, nullptr);
  RepositionWindow(GetWindowRef(), nullptr, kWindowAlertPositionOnParentWindowScreen);
}

AboutWindow::~AboutWindow() = default;

bool AboutWindow::HandleCommand(MenuCommand command) {
  if (command != kHICommandOK) return false;
  QuitAppModalLoopForWindow(GetWindowRef());
  return true;
}

OSStatus AboutWindow::RunModal(CFBundleRef bundle, CFStringRef messageKey) {
  ControlRef text = message_->GetControlRef();
  EventValue key, shownText;
  if (messageKey) {
    // The key doubles as the fallback value, so a missing translation shows the key itself. Both
    // branches yield a string owned here, which CFRef releases.
    CFRef<CFStringRef> message(bundle ? CFBundleCopyLocalizedString(bundle, messageKey, messageKey, nullptr)
                                      : CFStringCreateCopy(messageKey));
    if (text && message) {
      CFStringRef value = message.get();
      SetControlData(text, kControlEditTextPart, kControlStaticTextCFStringTag, sizeof value, &value);
    }
    key = CFStringGetUTF8(messageKey);
  }
  // Read back from the control, so the record also holds the definition's own text when no key was
  // given.
  CFStringRef shown = nullptr;
  if (text &&
      GetControlData(text, kControlEditTextPart, kControlStaticTextCFStringTag, sizeof shown, &shown, nullptr) ==
          noErr &&
      shown) {
    shownText = CFStringGetUTF8(shown);
    CFRelease(shown);
  }
  RecordEvent("message", {{"key", key}, {"text", shownText}});
  Show();
  RunAppModalLoopForWindow(GetWindowRef());
  return Hide();
}

void AboutWindow::Present(CFBundleRef bundle, CFStringRef messageKey) {
  AboutWindow window(GetPDENibFileName(), CFSTR("About"), bundle);
  window.RunModal(bundle, messageKey);
}
