// A typed key, taken or refused, costs no heap memory: the key filter, the toolkit's edit and the
// beep it records. Counted through operator new, which the toolkit's and the pane's own code use
// for everything they allocate.
#include <cups/ppd.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <new>
#include <string>

#include "bundle/CFBundle.h"
#include "events/EventLog.h"
#include "printtype/PrintTypePanel.h"
#include "printtype/PrintTypeTables.h"
#include "toolkit/Toolkit.h"
#include "toolkit/UserActions.h"

namespace {
long newCalls = 0;
}  // namespace

void* operator new(std::size_t size) {
  ++newCalls;
  if (void* p = std::malloc(size ? size : 1)) return p;
  throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

namespace {

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"

class KeyAllocationTest : public ::testing::Test {
 protected:
  void SetUp() override {
    bundle_.reset(CFBundleCreateWithPath(VQPDE_BUNDLE_DIR, nullptr));
    ASSERT_TRUE(bundle_);
    Rect dialogBounds{100, 100, 600, 800}, paneBounds{40, 10, 100, 610};
    ASSERT_EQ(CreateNewWindow(kDocumentWindowClass, kWindowNoAttributes, &dialogBounds, &dialog_), noErr);
    ASSERT_EQ(CreateUserPaneControl(dialog_, &paneBounds, 0, &pane_), noErr);
    ppd_ = ppdOpenFile(VQPDE_SOURCE_DIR "/samples/VQZOffice.ppd");
    ASSERT_TRUE(ppd_);
    ppdMarkDefaults(ppd_);
    panel_ = std::make_unique<CPrintTypePanel>();
    ASSERT_EQ(panel_->InitializeUserPane(0, pane_, bundle_.get(), ppd_), 0);
    ShowWindow(dialog_);
    ASSERT_EQ(UserPickPopupItem(InDialog(printTypeListCtrlID), 2), noErr);
    ASSERT_EQ(UserPickPopupItem(InDialog(documentNameListCtrlID), 2), noErr);
  }
  void TearDown() override {
    panel_.reset();
    if (ppd_) ppdClose(ppd_);
    DisposeWindow(dialog_);
    TakeRecordedEvents();
  }
  ControlRef InDialog(const ControlID& id) {
    ControlRef control = nullptr;
    GetControlByID(dialog_, &id, &control);
    return control;
  }
  // Heap allocations while the text is typed.
  static long Typing(ControlRef field, const std::string& text) {
    const long before = newCalls;
    EXPECT_EQ(UserTypeText(field, text), noErr);
    return newCalls - before;
  }

  CFRef<CFBundleRef> bundle_;
  WindowRef dialog_ = nullptr;
  ControlRef pane_ = nullptr;
  ppd_file_t* ppd_ = nullptr;
  std::unique_ptr<CPrintTypePanel> panel_;
};

TEST_F(KeyAllocationTest, TakenAndRefusedKeysAllocateNothing) {
  ControlRef documentName = InDialog(documentNameCtrlID), userID = InDialog(printTypeUserNameCtrlID);
  ASSERT_TRUE(documentName && userID);
  std::string takenAndErased;
  for (int i = 0; i < 64; ++i) takenAndErased += "y\b";

  // The first round may grow the field's text and start the beep's event; the second is the
  // cost of the keys themselves.
  Typing(documentName, "Budget Q3xx");
  Typing(documentName, takenAndErased);
  EXPECT_EQ(Typing(documentName, takenAndErased), 0) << "keys the field takes, into 11 characters";

  Typing(userID, "alicebob");
  Typing(userID, std::string(64, 'z'));
  EXPECT_EQ(Typing(userID, std::string(64, 'z')), 0) << "keys a full field refuses";
  const std::vector<RecordedEvent> events = TakeRecordedEvents();
  ASSERT_FALSE(events.empty());
  EXPECT_STREQ(events.back().kind, "beep");
  EXPECT_EQ(events.back().count, 128);
}

#pragma GCC diagnostic pop

}  // namespace
