// A shown window with one text field and one password field, for trying typed keys on them; the
// events recorded while it is built are dropped.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "support/Events.h"
#include "toolkit/Controls.h"
#include "toolkit/Windows.h"

namespace vqtest {

class KeyFieldsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const Rect bounds = {100, 100, 300, 400};
    ASSERT_EQ(CreateNewWindow(kDocumentWindowClass, 0, &bounds, &window_), noErr);
    const Rect fieldBounds = {10, 10, 30, 200};
    ASSERT_EQ(CreateControlOfKind(window_, &fieldBounds, kControlKindEditText, &field_), noErr);
    ASSERT_EQ(CreateControlOfKind(window_, &fieldBounds, kControlKindPasswordText, &password_), noErr);
    ShowWindow(window_);
    TakeRecordedEvents();
  }
  void TearDown() override {
    DisposeWindow(window_);
    TakeRecordedEvents();
  }

  static void SetText(ControlRef field, std::string_view utf8, ResType tag = kControlEditTextCFStringTag) {
    CFRef<CFStringRef> text(CFStringCreateWithUTF8(utf8));
    CFStringRef ref = text.get();
    ASSERT_EQ(SetControlData(field, kControlEditTextPart, tag, sizeof ref, &ref), noErr);
  }
  static std::string ClearText(ControlRef field, ResType tag) {
    CFStringRef text = nullptr;
    EXPECT_EQ(GetControlData(field, kControlEditTextPart, tag, sizeof text, &text, nullptr), noErr);
    CFRef<CFStringRef> owned(text);
    return CFStringGetUTF8(text);
  }
  // The beeps since the last call.
  static int Beeps() {
    int beeps = 0;
    for (const auto& e : TakeEventsAsJSON())
      if (e["event"] == "beep") beeps += e.value("count", 1);
    return beeps;
  }

  WindowRef window_ = nullptr;
  ControlRef field_ = nullptr;
  ControlRef password_ = nullptr;
};

}  // namespace vqtest
