// Windows loaded from tests/data/nib/Dialog.nib, disposed when the test ends, and the events the
// test caused.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "events/EventLog.h"
#include "support/Events.h"
#include "toolkit/Toolkit.h"

inline std::string FixtureNibPath(const char* name = "Dialog.nib") {
  return std::string(VQPDE_TEST_DATA) + "/nib/" + name;
}

// Holds one window and disposes it in the destructor. Copying is deleted because two owners would
// dispose the same window twice. Writing through out() replaces the reference without disposing a
// window already held, so it suits an empty owner.
class OwnedWindow {
 public:
  explicit OwnedWindow(WindowRef window = nullptr) : window_(window) {}
  OwnedWindow(const OwnedWindow&) = delete;
  OwnedWindow& operator=(const OwnedWindow&) = delete;
  ~OwnedWindow() { DisposeWindow(window_); }
  WindowRef get() const { return window_; }
  WindowRef* out() { return &window_; }

 private:
  WindowRef window_;
};

// The caller owns the returned window. It outlives the nib reference, which is disposed here. The
// checks are EXPECT because ASSERT cannot be used in a function that returns a value.
inline WindowRef LoadFixtureWindow(const char* windowName) {
  IBNibRef nib = nullptr;
  EXPECT_EQ(CreateNibReferenceWithPath(FixtureNibPath(), &nib), noErr);
  WindowRef window = nullptr;
  CFRef<CFStringRef> name(CFStringCreateWithUTF8(windowName));
  EXPECT_EQ(CreateWindowFromNib(nib, name.get(), &window), noErr);
  DisposeNibReference(nib);
  return window;
}

// The array reference takes exactly four characters and the terminator, so a signature such as
// "ok" without its padding spaces does not compile.
inline ControlRef Control(WindowRef window, const char (&signature)[5], std::int32_t id) {
  ControlID cid{FourCC(signature), id};
  ControlRef control = nullptr;
  EXPECT_EQ(GetControlByID(window, &cid, &control), noErr) << signature << "/" << id;
  return control;
}

class ToolkitTest : public ::testing::Test {
 protected:
  void SetUp() override { TakeRecordedEvents(); }
  // main_ is destroyed after TearDown, so anything its disposal records is left for the next SetUp
  // to drain.
  void TearDown() override {
    TakeRecordedEvents();
    TakeModalLoopFailure(nullptr);
    SetUserActionSource(nullptr);
  }
  // The main window, shown so that its controls take user actions.
  WindowRef ShownMain() {
    main_ = std::make_unique<OwnedWindow>(LoadFixtureWindow("Main"));
    ShowWindow(main_->get());
    TakeRecordedEvents();
    return main_->get();
  }
  std::vector<vqtest::EventJSON> Events() { return vqtest::TakeEventsAsJSON(); }

  std::unique_ptr<OwnedWindow> main_;
};
