// A print dialog as a pane meets it: the shipped bundle, a dialog window holding the user pane the
// pane builds into, and the printer's PPD opened and marked with its defaults as the host does.
// Open and OpenPPD assert, so call them through ASSERT_NO_FATAL_FAILURE.
#pragma once

#include <cups/ppd.h>
#include <gtest/gtest.h>

#include <string>

#include "bundle/CFBundle.h"
#include "toolkit/Toolkit.h"

namespace vqtest {

class PaneDialog {
 public:
  static constexpr Rect kDialogBounds{100, 100, 600, 800};
  static constexpr Rect kPaneBounds{40, 10, 100, 610};

  PaneDialog() = default;
  PaneDialog(const PaneDialog&) = delete;
  PaneDialog& operator=(const PaneDialog&) = delete;
  ~PaneDialog() { Close(); }

  // language: the bundle's localization the panes read, or null for the bundle's own choice.
  void Open(const char* language = "en") {
    std::string error;
    bundle_.reset(CFBundleCreateWithPath(VQPDE_BUNDLE_DIR, &error));
    ASSERT_TRUE(bundle_) << error;
    if (language) {
      ASSERT_TRUE(CFBundleSetPreferredLanguage(language));
      languageSet_ = true;
    }
    ASSERT_EQ(CreateNewWindow(kDocumentWindowClass, kWindowNoAttributes, &kDialogBounds, &window_), noErr);
    ASSERT_EQ(CreateUserPaneControl(window_, &kPaneBounds, 0, &pane_), noErr);
  }

  void OpenPPD(const std::string& path) {
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
    ppd_ = ppdOpenFile(path.c_str());
    ASSERT_NE(ppd_, nullptr) << path;
    ppdMarkDefaults(ppd_);
#pragma GCC diagnostic pop
  }

  // Whatever was built into the pane must be gone first: its controls live in this window.
  void Close() {
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
    if (ppd_) ppdClose(ppd_);
#pragma GCC diagnostic pop
    ppd_ = nullptr;
    if (window_) DisposeWindow(window_);
    window_ = nullptr;
    pane_ = nullptr;
    if (languageSet_) CFBundleSetPreferredLanguage(nullptr);
    languageSet_ = false;
    bundle_.reset();
  }

  CFBundleRef bundle() const { return bundle_.get(); }
  WindowRef window() const { return window_; }
  ControlRef pane() const { return pane_; }
  ppd_file_t* ppd() const { return ppd_; }

  ControlRef InDialog(const ControlID& id) const {
    ControlRef control = nullptr;
    GetControlByID(window_, &id, &control);
    return control;
  }

  // A text field's text as the screen shows it; empty for a control without one.
  static std::string EditText(ControlRef control) {
    CFStringRef text = nullptr;
    GetControlData(control, kControlEditTextPart, kControlEditTextCFStringTag, sizeof text, &text, nullptr);
    CFRef<CFStringRef> owned(text);
    return text ? CFStringGetUTF8(text) : "";
  }
  static std::string Title(ControlRef control) {
    CFRef<CFStringRef> title;
    CopyControlTitleAsCFString(control, title.out());
    return title ? CFStringGetUTF8(title.get()) : "";
  }

 private:
  CFRef<CFBundleRef> bundle_;
  WindowRef window_ = nullptr;
  ControlRef pane_ = nullptr;
  ppd_file_t* ppd_ = nullptr;
  bool languageSet_ = false;
};

}  // namespace vqtest
