/*
 * Shows one message in a modal window and records what was shown. RunModal sets the text, logs the
 * event, shows the window and then blocks until HandleCommand sees OK and ends the loop.
 */
#include "panel/AboutWindow.h"

#include "events/EventLog.h"
#include "panel/Identity.h"

const ControlID aboutMsgWndStatictTextCtrlID = {FourCC("mste"), 600};
const ControlAccessInfo aboutMsgWndStatictTextAccessInfo = {FourCC("text"), FourCC("text"), nullptr, nullptr,
                                                            nullptr};

AboutWindow::AboutWindow(CFStringRef nibName, CFStringRef windowName, CFBundleRef bundle)
    : TWindow(nibName, windowName, bundle),
      message_(std::make_unique<CTextEditControl>(&aboutMsgWndStatictTextCtrlID, nullptr, nullptr, nullptr,
                                                  &aboutMsgWndStatictTextAccessInfo)) {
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
  RecordedEvent event = RecordedEvent::object();
  event["key"] = nullptr;
  event["text"] = nullptr;
  if (messageKey) {
    // The key doubles as the default value, so a message without a translation shows its key.
    CFRef<CFStringRef> message(bundle ? CFBundleCopyLocalizedString(bundle, messageKey, messageKey, nullptr)
                                      : CFStringCreateCopy(messageKey));
    if (text && message) {
      CFStringRef value = message.get();
      SetControlData(text, kControlEditTextPart, kControlStaticTextCFStringTag, sizeof value, &value);
    }
    event["key"] = CFStringGetUTF8(messageKey);
  }
  // The text is read back from the control, so the event holds what is really displayed, including
  // the definition's own text when no key was given.
  CFStringRef shown = nullptr;
  if (text && GetControlData(text, kControlEditTextPart, kControlStaticTextCFStringTag, sizeof shown, &shown,
                             nullptr) == noErr && shown) {
    event["text"] = CFStringGetUTF8(shown);
    // Reading this tag hands over a string that the caller must release.
    CFRelease(shown);
  }
  RecordEvent("message", std::move(event));
  Show();
  // Blocks here until HandleCommand quits the loop for this same window.
  RunAppModalLoopForWindow(GetWindowRef());
  return Hide();
}

void AboutWindow::Present(CFBundleRef bundle, CFStringRef messageKey) {
  AboutWindow window(GetPDENibFileName(), CFSTR("About"), bundle);
  window.RunModal(bundle, messageKey);
}
