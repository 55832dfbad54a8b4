/*
 * Calls the panes' callbacks as a print dialog would and checks their results, the panel's state
 * and what reaches the panel's controls. The tests run for both panes, with the differences held
 * in PaneCase. SetUp obtains the callback table and a session; Prologue then creates the context
 * with its panel, and a fake control added to that panel logs the operations it receives.
 * Initialize, Sync and the others work on that context until Terminate succeeds. A test that
 * terminates the context itself must set context_ to null, because TearDown terminates whatever is
 * left there.
 */
#include <gtest/gtest.h>

#include <stdlib.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "../panel/FakeControl.h"
#include "bundle/CFBundle.h"
#include "credentials/CredentialStore.h"
#include "pde/PDEPlugIn.h"
#include "plugin/PaneContext.h"
#include "plugin/PlugInInterface.h"
#include "printing/PrintingHost.h"
#include "stores/StoreRoot.h"
#include "support/TempDir.h"
#include "toolkit/Toolkit.h"

namespace {

using Log = std::vector<std::string>;
using Factory = void* (*)(CFAllocatorRef, CFUUIDRef);

// What the tests expect to differ between the panes.
struct PaneCase {
  const char* name;
  Factory factory;
  std::uint32_t horizontalSize;
  const char* kind;
  const char* title;
  // The control IDs that Initialize must put in the encode array, in this order.
  std::vector<ControlID> encoded;
  // Whether a Sync towards the ticket first asks the controls and gives up on a false answer.
  bool validatesBeforeWrite;
  // Whether Close is passed on to the controls. Open is passed on for both panes.
  bool closeReachesPanel;
  // Makes the test framework show the name in failures instead of the bytes of the struct.
  friend void PrintTo(const PaneCase& c, std::ostream* os) { *os << c.name; }
};

const std::string kPPDs = VQPDE_TEST_DATA "/ppd/panes/";
// Handed to the fake control by address, so it lives outside the fixture.
constexpr ControlID kFake{FourCC("fake"), 9};

// A panel whose own Terminate and summary can refuse.
class RefusingPanel : public CBasePrintPanel {
 public:
  explicit RefusingPanel(bool* refuse) : refuse_(refuse) {}
  // The 1 is the panel's own failure value; the callbacks are expected to report -9530 in its
  // place.
  OSStatus Terminate(unsigned long, long) override { return *refuse_ ? 1 : 0; }
  OSStatus GetSummaryText(CFMutableArrayRef, CFMutableArrayRef) override { return *refuse_ ? 1 : 0; }

 private:
  // Not owned, and read again at Terminate, so the bool must still exist then.
  bool* refuse_;
};

class PaneCallbacksTest : public ::testing::TestWithParam<PaneCase> {
 protected:
  void SetUp() override {
    std::string error;
    bundle_.reset(CFBundleCreateWithPath(VQPDE_BUNDLE_DIR, &error));
    ASSERT_TRUE(bundle_) << error;
    CFRef<CFUUIDRef> type(CFUUIDCreateFromString(CFSTR(kPDEPrinterDriverTypeIDString)));
    void* instance = GetParam().factory(kCFAllocatorDefault, type.get());
    ASSERT_NE(instance, nullptr);
    // An instance starts with a pointer to its function table, which is why the untyped pointer
    // can be read as a pointer to a table pointer.
    auto* base = *static_cast<IUnknownFunctions**>(instance);
    CFRef<CFUUIDRef> paneInterface(CFUUIDCreateFromString(CFSTR(kPDEPaneInterfaceIDString)));
    void* out = nullptr;
    ASSERT_EQ(base->QueryInterface(instance, CFUUIDGetUUIDBytes(paneInterface.get()), &out), 0);
    // The pane object has a count of its own, so the instance that made it can go at once.
    base->Release(instance);
    object_ = static_cast<PMPlugInHeaderInterface*>(out);
    // A copy, because the original table goes with the object, and TearDown releases the object
    // through this one.
    f_ = *object_->functions;
    session_ = PMHostCreateSession("Q");
  }

  void TearDown() override {
    if (context_) {
      // Also holds for contexts whose Initialize was refused: terminating them must still succeed.
      // It comes before the session and the object are released.
      EXPECT_EQ(f_.Terminate(context_, 0), 0);
    }
    if (session_) PMHostReleaseSession(session_);
    if (object_) f_.Release(&object_);
  }

  // Prologue, with a fake control added to the pane's panel.
  void Start() {
    OSType creator = 0;
    CFStringRef kind = nullptr;
    CFStringRef title = nullptr;
    std::uint32_t h = 0, v = 0;
    ASSERT_EQ(f_.Prologue(&context_, &creator, &kind, &title, &h, &v), 0);
    // The title belongs to the caller and is released; the kind is not.
    CFRelease(title);
    // The panel exists only from Prologue on, and the control must be in it before Initialize to
    // see those calls. The panel keeps to a member of the fixture, which outlives TearDown.
    Panel().RunTimeAddNewControl(&control_);
  }
  void OpenPPD(const char* name) {
    std::string error;
    ASSERT_TRUE(PMHostSessionOpenPPD(session_, kPPDs + name, &error)) << error;
  }
  // The dialog's opaque context is really a PaneContext. Usable from Prologue until a Terminate
  // that succeeds.
  PaneContext& Context() { return *reinterpret_cast<PaneContext*>(context_); }
  CBasePrintPanel& Panel() { return *Context().panel; }
  // Counts exact log entries: "Open" looks for "fake.Open" and does not match longer names.
  long Count(const std::string& operation) { return std::count(log_.begin(), log_.end(), "fake." + operation); }

  CFRef<CFBundleRef> bundle_;
  PMPlugInHeaderInterface* object_ = nullptr;
  PDEPaneFunctions f_{};
  PMPrintSession session_ = nullptr;
  PMPDEContext context_ = nullptr;
  Log log_;
  FakeControl control_{"fake", &kFake, &log_};
};

TEST_P(PaneCallbacksTest, PrologueDescribesThePane) {
  OSType creator = 0;
  CFStringRef kind = nullptr;
  CFStringRef title = nullptr;
  std::uint32_t h = 0, v = 0;
  ASSERT_EQ(f_.Prologue(&context_, &creator, &kind, &title, &h, &v), 0);
  EXPECT_EQ(creator, FourCC("pde "));
  EXPECT_EQ(CFStringGetUTF8(kind), GetParam().kind);
  EXPECT_EQ(CFStringGetUTF8(title), GetParam().title);
  EXPECT_EQ(h, GetParam().horizontalSize);
  EXPECT_EQ(v, 60u);
  CFRelease(title);
  // The panel stays in this state until a later callback moves it to idle.
  EXPECT_EQ(Panel().GetCallbackState(), kPanelStateCreated);
  EXPECT_FALSE(Context().encodeArray);
}

TEST_P(PaneCallbacksTest, InitializeWithoutSessionDoesNothing) {
  Start();
  // No session counts as success, yet the state does move from created to idle.
  EXPECT_EQ(f_.Initialize(context_, nullptr, nullptr, nullptr, nullptr), 0);
  EXPECT_EQ(Panel().GetCallbackState(), kPanelStateIdle);
  EXPECT_FALSE(Context().encodeArray);
  EXPECT_TRUE(log_.empty());
}

TEST_P(PaneCallbacksTest, InitializeRefusesAPPDWithoutItsResourceSet) {
  for (const char* ppd : {"NoResourceSet.ppd", "MissingHelp.ppd"}) {
    SCOPED_TRACE(ppd);
    Start();
    OpenPPD(ppd);
    EXPECT_EQ(f_.Initialize(context_, nullptr, nullptr, nullptr, session_), -9530);
    EXPECT_EQ(Panel().GetCallbackState(), kPanelStateIdle);
    EXPECT_EQ(Count("InitializeCtrl4"), 0);
    // The refused context is ended here so that the next round can start with a new one.
    EXPECT_EQ(f_.Terminate(context_, 0), 0);
    context_ = nullptr;
  }
  Start();
  // The third way to fail: the session still has the PPD from the last round, so its reference is
  // taken away.
  PMHostSessionRemoveData(session_, CFSTR("kPMPPDReference"));
  EXPECT_EQ(f_.Initialize(context_, nullptr, nullptr, nullptr, session_), -9530);
}

TEST_P(PaneCallbacksTest, InitializeBindsAndShowsWithoutResettingThenSyncResets) {
  Start();
  OpenPPD("Standard.ppd");
  ASSERT_EQ(f_.Initialize(context_, nullptr, nullptr, nullptr, session_), 0);
  EXPECT_EQ(Panel().GetCallbackState(), kPanelStateIdle);
  EXPECT_EQ(Count("InitializeCtrl4"), 1);
  EXPECT_EQ(Count("SetUIValueToIniData"), 1);
  EXPECT_EQ(Count("GetValueToPreference"), 1);
  EXPECT_EQ(Count("SetControlValueToUI"), 1);
  EXPECT_EQ(Count("ResetStatus"), 0);  // the Sync that Initialize runs keeps the fresh status
  EXPECT_EQ(CFStringGetUTF8(Panel().GetCurrentPrinterString()), "Q");

  CFArrayRef encode = Context().encodeArray.get();
  // An assertion, because the loop below indexes the expected list by the array's count.
  ASSERT_EQ(CFArrayGetCount(encode), CFIndex(GetParam().encoded.size()));
  for (CFIndex i = 0; i < CFArrayGetCount(encode); ++i) {
    auto* entry = static_cast<const ControlID*>(CFArrayGetValueAtIndex(encode, i));
    EXPECT_EQ(entry->signature, GetParam().encoded[i].signature);
    EXPECT_EQ(entry->id, GetParam().encoded[i].id);
  }

  log_.clear();
  // Direction 1 goes towards the panel, and the reset must come before the controls get their
  // values.
  EXPECT_EQ(f_.Sync(context_, session_, 1), 0);
  EXPECT_EQ(log_.front(), "fake.ResetStatus");
  EXPECT_EQ(Panel().GetCallbackState(), kPanelStateIdle);
  log_.clear();
  EXPECT_EQ(f_.Sync(context_, session_, 2), 0);  // neither direction
  EXPECT_TRUE(log_.empty());
}

TEST_P(PaneCallbacksTest, SyncTowardsTheTicketWritesWithTheEncodeArray) {
  // Built into a dialog's pane, so that the pane's own fields show their values and the fake
  // control alone decides the validation. Their values are saved in a store of the test's own.
  vqtest::TempDir root("callbacks");
  ASSERT_FALSE(root.path().empty());
  StoresSetRootDirectory(root.path().string());
  CredentialStoreSetBackend(kCredentialBackendVault);
  WindowRef dialog = nullptr;
  Rect dialogBounds{100, 100, 600, 800}, paneBounds{40, 10, 100, 610};
  ASSERT_EQ(CreateNewWindow(kDocumentWindowClass, kWindowNoAttributes, &dialogBounds, &dialog), noErr);
  ControlRef pane = nullptr;
  ASSERT_EQ(CreateUserPaneControl(dialog, &paneBounds, 0, &pane), noErr);
  Start();
  OpenPPD("Standard.ppd");
  ASSERT_EQ(f_.Initialize(context_, nullptr, nullptr, pane, session_), 0);
  log_.clear();
  // Direction 0 goes towards the ticket and saves the preferences as well.
  EXPECT_EQ(f_.Sync(context_, session_, 0), 0);
  EXPECT_EQ(Count("SetValueToPreference"), 1);
  EXPECT_EQ(Count("SetValueToTicket3"), 1);
  EXPECT_EQ(Count("InvalidateData"), GetParam().validatesBeforeWrite ? 1 : 0);

  // Despite the operation's name, false is the answer that stops the write. The validating pane
  // then returns -9531 and writes neither preference nor ticket; the other does not ask and writes
  // both.
  control_.answers["InvalidateData"] = false;
  log_.clear();
  EXPECT_EQ(f_.Sync(context_, session_, 0), GetParam().validatesBeforeWrite ? -9531 : 0);
  EXPECT_EQ(Count("SetValueToTicket3"), GetParam().validatesBeforeWrite ? 0 : 1);
  EXPECT_EQ(Count("SetValueToPreference"), GetParam().validatesBeforeWrite ? 0 : 1);
  EXPECT_EQ(Panel().GetCallbackState(), kPanelStateIdle);
  // The panel was built inside the dialog's pane, so it ends before the window is disposed of.
  EXPECT_EQ(f_.Terminate(context_, 0), 0);
  context_ = nullptr;
  DisposeWindow(dialog);
  // These settings are not part of the fixture, so the test resets them itself.
  StoresSetRootDirectory("");
  CredentialStoreSetBackend(kCredentialBackendNone);
}

TEST_P(PaneCallbacksTest, SyncNeedsSessionTicketAndPrinter) {
  Start();
  EXPECT_EQ(f_.Sync(context_, nullptr, 1), -30879);
  PMPrintSession noPrinter = PMHostCreateSession(nullptr);
  // Set by hand so that an untouched state can be told from the idle one a finished callback
  // leaves.
  Panel().SetCallbackState(kPanelStateCreated);
  EXPECT_EQ(f_.Sync(context_, noPrinter, 1), -30879);
  EXPECT_EQ(Panel().GetCallbackState(), kPanelStateCreated);  // left as it was
  PMHostReleaseSession(noPrinter);
  PMHostSessionRemoveData(session_, CFSTR("PMPrintSettingsTicket"));
  // The missing ticket is noticed later than a missing session or printer: the state has moved to
  // idle, though no control was called.
  EXPECT_EQ(f_.Sync(context_, session_, 0), -30891);
  EXPECT_EQ(Panel().GetCallbackState(), kPanelStateIdle);
  EXPECT_TRUE(log_.empty());
  EXPECT_EQ(f_.Sync(nullptr, session_, 1), -9530);
}

TEST_P(PaneCallbacksTest, SummaryHandsTwoArraysToTheDialog) {
  Start();
  CFArrayRef titles = nullptr;
  CFArrayRef values = nullptr;
  EXPECT_EQ(f_.GetSummaryText(context_, &titles, &values), 0);
  ASSERT_TRUE(titles && values);
  // A count of one means the caller holds the sole reference, and its release frees the array.
  EXPECT_EQ(CFGetRetainCount(titles), 1);
  EXPECT_EQ(Count("GetSummaryText"), 1);
  EXPECT_EQ(Panel().GetCallbackState(), kPanelStateIdle);
  CFRelease(titles);
  CFRelease(values);

  // An address that is no array serves as a marker. With a null context the call reports success
  // and must leave both pointers as they are.
  titles = values = reinterpret_cast<CFArrayRef>(&log_);
  EXPECT_EQ(f_.GetSummaryText(nullptr, &titles, &values), 0);
  EXPECT_EQ(titles, reinterpret_cast<CFArrayRef>(&log_));  // untouched

  // A failing panel still hands over both arrays.
  bool refuse = true;
  // Replaces the panel that held the fake control, so the log says nothing about what follows.
  Context().panel = std::make_unique<RefusingPanel>(&refuse);
  EXPECT_EQ(f_.GetSummaryText(context_, &titles, &values), -9530);
  ASSERT_TRUE(titles && values);
  EXPECT_EQ(Panel().GetCallbackState(), kPanelStateIdle);
  CFRelease(titles);
  CFRelease(values);
  refuse = false;
  // Terminated here rather than in TearDown, because the panel reads a local bool that ends with
  // this test.
  EXPECT_EQ(f_.Terminate(context_, 0), 0);
  context_ = nullptr;
}

TEST_P(PaneCallbacksTest, OpenAndCloseNeedAPanel) {
  EXPECT_EQ(f_.Open(nullptr), -9530);
  EXPECT_EQ(f_.Close(nullptr), -9530);
  Start();
  EXPECT_EQ(f_.Open(context_), 0);
  EXPECT_EQ(f_.Close(context_), 0);
  EXPECT_EQ(Count("Open"), 1);
  EXPECT_EQ(Count("Close"), GetParam().closeReachesPanel ? 1 : 0);
}

TEST_P(PaneCallbacksTest, TerminateThatThePanelRefusesKeepsTheContext) {
  EXPECT_EQ(f_.Terminate(nullptr, 0), -9530);
  Start();
  OpenPPD("Standard.ppd");
  ASSERT_EQ(f_.Initialize(context_, nullptr, nullptr, nullptr, session_), 0);
  bool refuse = true;
  Context().panel = std::make_unique<RefusingPanel>(&refuse);
  EXPECT_EQ(f_.Terminate(context_, 0), -9530);
  EXPECT_EQ(Panel().GetCallbackState(), kPanelStateTerminated);
  // The encode data is already gone although the panel refused, while the context itself remains
  // valid for another try.
  EXPECT_FALSE(Context().encodeArray);
  EXPECT_TRUE(Context().encodeEntries.empty());
  refuse = false;
  // The second call on the same context completes what the first could not.
  EXPECT_EQ(f_.Terminate(context_, 0), 0);
  context_ = nullptr;
}

// Tests are named after the pane, as in Panes/PaneCallbacksTest.OpenAndCloseNeedAPanel/jba.
INSTANTIATE_TEST_SUITE_P(
    Panes, PaneCallbacksTest,
    ::testing::Values(PaneCase{"jba",
                               VQPDEPluginFactoryJBA,
                               150,
                               "com.corvane.mrt.pde.JBAKind",
                               "Job Accounting",
                               {{FourCC("uptt"), 303}, {FourCC("uptt"), 1303}, {FourCC("uptt"), 506}},
                               false,
                               false},
                      PaneCase{"printType",
                               VQPDEPluginFactoryPrintType,
                               80,
                               "com.corvane.mrt.pde.PrintTypeKind",
                               "Print Type",
                               {{FourCC("sppi"), 206}},
                               true,
                               true}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
