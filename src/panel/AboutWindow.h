// The message window: a small modal window that shows one localized message with an OK button.
// The text fields report a rejected text through it.
#pragma once

#include <memory>

#include "controls/TextEditControl.h"
#include "panel/TWindow.h"

// The message text of the "About" window; its text is set directly, never read back.
extern const ControlID aboutMsgWndStatictTextCtrlID;
extern const ControlAccessInfo aboutMsgWndStatictTextAccessInfo;

class AboutWindow : public TWindow {
 public:
  // Loads the window hidden, binds the message text and places the window in front of the dialog.
  AboutWindow(CFStringRef nibName, CFStringRef windowName, CFBundleRef bundle);
  ~AboutWindow() override;

  // "ok  " ends the window's modal loop; nothing else is handled here.
  bool HandleCommand(MenuCommand command) override;
  // Shows the localized text of messageKey (the definition's own text when there is no key)
  // until OK; answers the status of hiding the window afterwards.
  virtual OSStatus RunModal(CFBundleRef bundle, CFStringRef messageKey);  // 14

  // The message window of the print-type interface definition, run modally once.
  static void Present(CFBundleRef bundle, CFStringRef messageKey);

 private:
  std::unique_ptr<CTextEditControl> message_;
};
