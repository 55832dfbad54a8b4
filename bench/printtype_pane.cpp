// What the panes cost a print dialog, beside what the same dialog pays anyway, each as a ratio
// taken in this one process:
// - opening: Prologue and Initialize of both panes on a PPD the host has just opened and marked,
//   a fresh PPD every round as a dialog meets it ("ratio" against ppdOpenFile + ppdMarkDefaults);
// - Sync towards the controls, and towards the ticket with changed values (against a floor that
//   writes the same five entries and makes one atomic preference save, and the vault's own write
//   of the changed password) and with unchanged ones;
// - one key typed into the document name holding 11 characters, and one a full user ID refuses;
// - Print after a name server that takes 1.9 s, the user having spent 1 s in the dialog.
// The job-accounting pane's BM_JBA rows measure its own opening, its Syncs and a key typed into
// the user settings window's user ID.
// Each runs on the shipped sample PPD and on the largest PPD Debian's openprinting-ppds prints
// (over 9000 constraints), with the panes' resource sets and hard-disk option added. The counter
// "allocs" is the number of heap allocations (malloc, calloc, realloc; operator new goes through
// malloc) per operation.
#include <benchmark/benchmark.h>
#include <cups/ppd.h>
#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "bundle/CFBundle.h"
#include "controls/TextEditControl.h"
#include "core/CFDictionary.h"
#include "credentials/CredentialStore.h"
#include "events/EventLog.h"
#include "pde/PDEPlugIn.h"
#include "plist/PropertyList.h"
#include "plugin/PlugInInterface.h"
#include "prefs/CFPreferences.h"
#include "printing/PrintingHost.h"
#include "stores/StoreFiles.h"
#include "stores/StoreRoot.h"
#include "support/BenchPPDs.h"
#include "support/TempDir.h"
#include "system/SystemSeams.h"
#include "toolkit/Events.h"
#include "toolkit/Toolkit.h"

// --- Counting heap allocations -------------------------------------------------------------------

namespace {
std::atomic<long> allocations{0};
}  // namespace

extern "C" {
void* __libc_malloc(std::size_t size);
void* __libc_calloc(std::size_t count, std::size_t size);
void* __libc_realloc(void* pointer, std::size_t size);
void* malloc(std::size_t size) {
  allocations.fetch_add(1, std::memory_order_relaxed);
  return __libc_malloc(size);
}
void* calloc(std::size_t count, std::size_t size) {
  allocations.fetch_add(1, std::memory_order_relaxed);
  return __libc_calloc(count, size);
}
void* realloc(void* pointer, std::size_t size) {
  allocations.fetch_add(1, std::memory_order_relaxed);
  return __libc_realloc(pointer, size);
}
}

namespace {

namespace fs = std::filesystem;

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"

// A scratch folder for the stores and the large PPD, removed at exit.
struct Scratch {
  vqtest::TempDir folder{"bench-printtype"};
  const fs::path& root = folder.path();
  Scratch() {
    StoresSetRootDirectory((root / "store").string());
    CredentialStoreSetBackend(kCredentialBackendVault);
  }
};
Scratch& TheScratch() {
  static Scratch scratch;
  return scratch;
}

const std::string& LargePPD() {
  static const std::string path = bench::WriteLargePPD(TheScratch().root);
  return path;
}

const std::string& PPDFor(int which) { return which == 0 ? bench::kSamplePPD : LargePPD(); }
using bench::PPDLabel;

CFBundleRef Bundle() {
  static CFBundleRef bundle = CFBundleCreateWithPath(VQPDE_BUNDLE_DIR, nullptr);
  return bundle;
}

// A pane's table of functions, as the dialog gets it from the pane's factory.
using Factory = void* (*)(CFAllocatorRef, CFUUIDRef);
PDEPaneFunctions PaneFunctions(Factory factory) {
  CFRef<CFUUIDRef> type(CFUUIDCreateFromString(CFSTR(kPDEPrinterDriverTypeIDString)));
  void* instance = factory(kCFAllocatorDefault, type.get());
  auto* base = *static_cast<IUnknownFunctions**>(instance);
  CFRef<CFUUIDRef> paneInterface(CFUUIDCreateFromString(CFSTR(kPDEPaneInterfaceIDString)));
  void* out = nullptr;
  base->QueryInterface(instance, CFUUIDGetUUIDBytes(paneInterface.get()), &out);
  base->Release(instance);
  auto* object = static_cast<PMPlugInHeaderInterface*>(out);
  return *object->functions;
}

// One pane of the dialog: its functions and, while it is open, its context.
struct OpenPane {
  PDEPaneFunctions f;
  PMPDEContext context = nullptr;
};

// Which panes a dialog loads; both in pdehost's default order.
enum class Panes { PrintType, JBA, Both };

// A print dialog with the panes' parent pane, for one printer and PPD.
struct Dialog {
  std::vector<OpenPane> panes;
  PMPrintSession session = nullptr;
  WindowRef window = nullptr;
  ControlRef pane = nullptr;
  bool ok = false;

  // Without a PPD the dialog waits for OpenPPD.
  explicit Dialog(const std::string& ppd, Panes which = Panes::Both) {
    TheScratch();
    if (which != Panes::JBA) panes.push_back({PaneFunctions(VQPDEPluginFactoryPrintType)});
    if (which != Panes::PrintType) panes.push_back({PaneFunctions(VQPDEPluginFactoryJBA)});
    if (!Bundle()) return;
    Rect bounds{100, 100, 600, 800}, paneBounds{40, 10, 100, 610};
    CreateNewWindow(kDocumentWindowClass, kWindowNoAttributes, &bounds, &window);
    CreateUserPaneControl(window, &paneBounds, 0, &pane);
    // Hidden windows take no input.
    ShowWindow(window);
    ok = !ppd.empty() && OpenPPD(ppd);
  }
  ~Dialog() {
    Close();
    if (window) DisposeWindow(window);
    if (session) PMHostReleaseSession(session);
    TakeRecordedEvents();
  }
  // A new session whose PPD the host has just opened and marked, as for a dialog opened anew.
  bool OpenPPD(const std::string& ppd) {
    if (session) PMHostReleaseSession(session);
    session = PMHostCreateSession("BenchQueue");
    // The host's part of opening a printer: what the panes are measured against.
    std::string error;
    return PMHostSessionOpenPPD(session, ppd, &error);
  }
  bool Open() {
    for (OpenPane& p : panes) {
      OSType creator = 0;
      CFStringRef kind = nullptr, title = nullptr;
      std::uint32_t h = 0, v = 0;
      if (p.f.Prologue(&p.context, &creator, &kind, &title, &h, &v) != 0) return false;
      if (title) CFRelease(title);
    }
    for (OpenPane& p : panes)
      if (p.f.Initialize(p.context, nullptr, nullptr, pane, session) != 0) return false;
    return true;
  }
  void Close() {
    for (OpenPane& p : panes)
      if (p.context) p.f.Terminate(std::exchange(p.context, nullptr), 0);
  }
  // Every pane's Sync, as the dialog's Print does: one preference batch for all of them.
  bool Sync(std::uint8_t direction) {
    bool synced = true;
    CFPreferencesBatch preferences;
    CredentialStoreBatch credentials;
    for (OpenPane& p : panes) synced = p.f.Sync(p.context, session, direction) == 0 && synced;
    return synced;
  }
  ControlRef Control(const char* signature, std::int32_t id) {
    ControlID cid{0, id};
    for (int i = 0; i < 4; ++i) cid.signature = (cid.signature << 8) | static_cast<unsigned char>(signature[i]);
    ControlRef control = nullptr;
    GetControlByID(window, &cid, &control);
    return control;
  }
  // A secure job with every field filled, as a user leaves the pane before printing. False when
  // the toolkit ignored any of it, so no benchmark measures keys that never reach a field.
  bool FillSecureJob(const char* user = "alice", const char* password = "123456") {
    bool taken = UserPickPopupItem(Control("ssls", 202), 2) == noErr &&
                 UserPickPopupItem(Control("dnls", 310), 2) == noErr && Retype(Control("spui", 204), user) &&
                 Retype(Control("sppi", 206), password) && Retype(Control("dnui", 210), "Budget Q3xx");
    TakeRecordedEvents();
    return taken;
  }
  // Earlier benchmarks leave their values behind as preferences, so a field is emptied first.
  static bool Retype(ControlRef field, const char* text) {
    CFIndex size = 0;
    for (int key = 0;
         key < 256 && GetControlDataSize(field, kControlEditTextPart, kControlEditTextTextTag, &size) == noErr &&
         size > 0;
         ++key)
      if (UserPressKey(field, 8) != noErr) return false;
    return size == 0 && UserTypeText(field, text) == noErr;
  }
};

double Seconds(std::chrono::steady_clock::time_point since) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

void Report(benchmark::State& state, long allocationsBefore, long operationsPerIteration = 1) {
  const double operations = double(state.iterations()) * double(operationsPerIteration);
  state.counters["allocs"] = double(allocations.load() - allocationsBefore) / operations;
  state.SetItemsProcessed(std::int64_t(operations));
  state.SetLabel(PPDLabel(int(state.range(0))));
}

void BM_PPDOpenAndMarkDefaults(benchmark::State& state) {
  const std::string& path = PPDFor(int(state.range(0)));
  if (path.empty()) return state.SkipWithError("openprinting-ppds is not installed");
  const long before = allocations.load();
  for (auto _ : state) {
    ppd_file_t* ppd = ppdOpenFile(path.c_str());
    ppdMarkDefaults(ppd);
    benchmark::DoNotOptimize(ppd);
    ppdClose(ppd);
  }
  Report(state, before);
}

// Cold: every round the host opens the PPD afresh and marks its defaults, as pdehost and every
// dialog does, and then both panes open on it. The timing is the panes' alone; "ratio" divides
// it by the host's open of the same round.
void BM_OpenBothPanesCold(benchmark::State& state) {
  const std::string& path = PPDFor(int(state.range(0)));
  if (path.empty() || !Bundle()) return state.SkipWithError("no PPD or bundle");
  double panes = 0, host = 0;
  long counted = 0;
  for (auto _ : state) {
    state.PauseTiming();
    auto dialog = std::make_unique<Dialog>("");
    auto start = std::chrono::steady_clock::now();
    const bool opened = dialog->OpenPPD(path);
    host += Seconds(start);
    state.ResumeTiming();
    if (!opened) return state.SkipWithError("the PPD did not open");
    const long before = allocations.load();
    start = std::chrono::steady_clock::now();
    if (!dialog->Open()) return state.SkipWithError("Initialize failed");
    panes += Seconds(start);
    counted += allocations.load() - before;
    state.PauseTiming();
    dialog.reset();
    state.ResumeTiming();
  }
  state.counters["ratio"] = panes / host;
  state.counters["host_open_us"] = host / double(state.iterations()) * 1e6;
  state.counters["allocs"] = double(counted) / double(state.iterations());
  state.SetItemsProcessed(state.iterations());
  state.SetLabel(PPDLabel(int(state.range(0))));
}

void BM_SyncTowardsControls(benchmark::State& state) {
  Dialog dialog(PPDFor(int(state.range(0))), Panes::PrintType);
  if (!dialog.ok || !dialog.Open()) return state.SkipWithError("the pane could not be built");
  const long before = allocations.load();
  for (auto _ : state) benchmark::DoNotOptimize(dialog.Sync(1));
  Report(state, before);
}

// What Sync towards the ticket cannot do without: the print-type pane's five entries written and
// one atomic preference save of them (temporary file, fsync, rename, fsync of the directory),
// through the same libraries.
double SyncFloorSeconds(int rounds) {
  const std::string scratch = TheScratch().root.string();
  const StoreFolder folder(::open(scratch.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC), scratch,
                           StoreScope::CurrentUser);
  const auto start = std::chrono::steady_clock::now();
  for (int round = 0; round < rounds; ++round) {
    PMPrintSession session = PMHostCreateSession("BenchQueue");
    const PMTicketRef ticket = PMHostSessionGetTicket(session);
    CFRef<CFMutableDictionaryRef> values(CFDictionaryCreateMutable());
    const char* const entries[][2] = {{"com.corvane.mrt.printsettings.PrintTypeTicketKey", "2"},
                                      {"com.corvane.mrt.printsettings.PrintTypeUserNameTicketKey", "alice"},
                                      {"com.corvane.mrt.printsettings.DocumentNameTypeTicketKey", "2"},
                                      {"com.corvane.mrt.printsettings.DocumentNameTicketKey", "Budget Q3xx"},
                                      {"com.corvane.mrt.printsettings.PrintTypePasswordTicketKey", "Z2NpBWNn"}};
    for (const auto& [key, value] : entries) {
      CFRef<CFStringRef> name(CFStringCreateWithUTF8(key));
      CFRef<CFStringRef> text(CFStringCreateWithUTF8(round % 2 ? value : "1"));
      PMTicketSetCString(ticket, CFSTR("com.corvane.mrt.AccountKind"), name.get(), value, false);
      CFDictionarySetValue(values.get(), name.get(), text.get());
    }
    std::string xml;
    CFPropertyListWriteXML(values.get(), xml);
    StoreReplaceFile(folder, "floor.plist", xml, 0600);
    PMHostReleaseSession(session);
  }
  return Seconds(start) / rounds;
}

// The vault's write of a changed password, as Sync makes it for the password field.
double CredentialWriteSeconds(int rounds) {
  const auto start = std::chrono::steady_clock::now();
  for (int round = 0; round < rounds; ++round)
    CredentialStoreSetText(CFSTR("BenchQueueFloorPassword"), round % 2 ? CFSTR("123456") : CFSTR("654321"),
                           kCFPreferencesCurrentUser);
  return Seconds(start) / rounds;
}

// Sync towards the ticket of the print-type pane, a secure job whose user ID and password change
// every round, so that the preferences and the vault are written each time. "floor" is the time
// over the floor's; "goal" over 1.5 times the floor plus the vault's write (at most 1 is the aim).
void BM_SyncTowardsTicket(benchmark::State& state) {
  Dialog dialog(PPDFor(int(state.range(0))), Panes::PrintType);
  if (!dialog.ok || !dialog.Open()) return state.SkipWithError("the pane could not be built");
  if (!dialog.FillSecureJob()) return state.SkipWithError("the toolkit ignored the filled-in job");
  ControlRef user = dialog.Control("spui", 204), password = dialog.Control("sppi", 206);
  double seconds = 0;
  long counted = 0, round = 0;
  for (auto _ : state) {
    state.PauseTiming();
    const bool changed = Dialog::Retype(user, ++round % 2 ? "alice" : "bobby") &&
                         Dialog::Retype(password, round % 2 ? "123456" : "654321");
    state.ResumeTiming();
    if (!changed) return state.SkipWithError("the toolkit ignored the changed values");
    const long before = allocations.load();
    const auto start = std::chrono::steady_clock::now();
    if (!dialog.Sync(0)) return state.SkipWithError("Sync refused the values");
    seconds += Seconds(start);
    counted += allocations.load() - before;
  }
  const double sync = seconds / double(state.iterations());
  const double floor = SyncFloorSeconds(200), credential = CredentialWriteSeconds(200);
  state.counters["floor"] = sync / floor;
  state.counters["goal"] = sync / (1.5 * floor + credential);
  state.counters["floor_us"] = floor * 1e6;
  state.counters["credential_us"] = credential * 1e6;
  state.counters["allocs"] = double(counted) / double(state.iterations());
  state.SetLabel(PPDLabel(int(state.range(0))));
}

// The same print again with the same values: nothing is written.
void BM_SyncTowardsTicketUnchanged(benchmark::State& state) {
  Dialog dialog(PPDFor(int(state.range(0))), Panes::PrintType);
  if (!dialog.ok || !dialog.Open()) return state.SkipWithError("the pane could not be built");
  if (!dialog.FillSecureJob()) return state.SkipWithError("the toolkit ignored the filled-in job");
  if (!dialog.Sync(0)) return state.SkipWithError("Sync refused the values");
  const long before = allocations.load();
  for (auto _ : state) benchmark::DoNotOptimize(dialog.Sync(0));
  Report(state, before);
}

// A key and the backspace that takes it back, in the document name holding 11 of its 12
// characters, so the field never fills; reported per key.
void BM_TypedKey(benchmark::State& state) {
  Dialog dialog(PPDFor(int(state.range(0))), Panes::PrintType);
  if (!dialog.ok || !dialog.Open()) return state.SkipWithError("the pane could not be built");
  if (!dialog.FillSecureJob()) return state.SkipWithError("the toolkit ignored the filled-in job");
  ControlRef field = dialog.Control("dnui", 210);
  UserFocusField(field);
  TakeRecordedEvents();
  const long before = allocations.load();
  for (auto _ : state) {
    UserPressKey(field, 'x');
    UserPressKey(field, 8);
  }
  Report(state, before, 2);
  // A beep or an ignored key would make this the cost of refusing keys instead.
  if (!TakeRecordedEvents().empty()) state.SkipWithError("a key did not reach the field");
}

// A key the full user ID refuses with a beep.
void BM_RefusedKey(benchmark::State& state) {
  Dialog dialog(PPDFor(int(state.range(0))), Panes::PrintType);
  if (!dialog.ok || !dialog.Open()) return state.SkipWithError("the pane could not be built");
  if (!dialog.FillSecureJob("alicebob")) return state.SkipWithError("the toolkit ignored the filled-in job");
  ControlRef field = dialog.Control("spui", 204);
  UserFocusField(field);
  UserPressKey(field, 'z');  // the run of beeps starts here
  const long before = allocations.load();
  for (auto _ : state) UserPressKey(field, 'z');
  Report(state, before);
  const std::vector<RecordedEvent> events = TakeRecordedEvents();
  if (events.empty() || std::strcmp(events.back().kind, "beep") != 0) state.SkipWithError("the key was not refused");
}

// The pane's own share of a key: the key filter on the user ID alone, without the front end that
// delivers the key.
void BM_KeyFilterAlone(benchmark::State& state) {
  Dialog dialog(PPDFor(int(state.range(0))), Panes::PrintType);
  if (!dialog.ok || !dialog.Open()) return state.SkipWithError("the pane could not be built");
  if (!dialog.FillSecureJob()) return state.SkipWithError("the toolkit ignored the filled-in job");
  ControlRef field = dialog.Control("spui", 204);
  const long before = allocations.load();
  for (auto _ : state) {
    std::int16_t keyCode = 0, charCode = 'x';
    EventModifiers modifiers = 0;
    benchmark::DoNotOptimize(TextFieldKeyFilter(field, &keyCode, &charCode, &modifiers));
  }
  Report(state, before);
}

// A name server that answers after 1.9 s (the bound is 2 s) and a user who spends 1 s in the
// dialog before pressing Print: Print waits only for what is left, about 0.9 s. "print_wait_s" is
// the time both panes' Sync took.
void BM_PrintAfterSlowNameServer(benchmark::State& state) {
  if (PPDFor(int(state.range(0))).empty() || !Bundle()) return state.SkipWithError("no PPD or bundle");
  SystemSeams seams;
  seams.resolve = [](const std::string&, SystemAddressList& out) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1900));
    out.push_back({2, 0, 0, 0, 127, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0});  // a sockaddr_in for 127.0.0.1
    return 0;
  };
  SetSystemSeams(seams);
  double waited = 0;
  for (auto _ : state) {
    state.PauseTiming();
    auto dialog = std::make_unique<Dialog>(PPDFor(int(state.range(0))));
    const bool opened = dialog->ok && dialog->Open() && dialog->FillSecureJob();
    std::this_thread::sleep_for(std::chrono::seconds(1));
    state.ResumeTiming();
    if (!opened) {
      state.SkipWithError("the panes could not be built");
      break;
    }
    const auto start = std::chrono::steady_clock::now();
    dialog->Sync(0);
    waited += Seconds(start);
    state.PauseTiming();
    dialog.reset();
    state.ResumeTiming();
  }
  ResetSystemSeams();
  state.counters["print_wait_s"] = waited / double(state.iterations());
  state.SetLabel(PPDLabel(int(state.range(0))));
}

// --- The job-accounting pane ---------------------------------------------------------------------

// The pane built anew into the same dialog, a warm PPD; the teardown is not timed.
void BM_JBAPrologueAndInitialize(benchmark::State& state) {
  Dialog dialog(PPDFor(int(state.range(0))), Panes::JBA);
  if (!dialog.ok) return state.SkipWithError("no PPD or bundle");
  long counted = 0;
  for (auto _ : state) {
    const long before = allocations.load();
    if (!dialog.Open()) return state.SkipWithError("Initialize failed");
    counted += allocations.load() - before;
    state.PauseTiming();
    dialog.Close();
    TakeRecordedEvents();
    state.ResumeTiming();
  }
  state.counters["allocs"] = double(counted) / double(state.iterations());
  state.SetItemsProcessed(state.iterations());
  state.SetLabel(PPDLabel(int(state.range(0))));
}

void BM_JBASyncTowardsControls(benchmark::State& state) {
  Dialog dialog(PPDFor(int(state.range(0))), Panes::JBA);
  if (!dialog.ok || !dialog.Open()) return state.SkipWithError("the pane could not be built");
  const long before = allocations.load();
  for (auto _ : state) benchmark::DoNotOptimize(dialog.Sync(1));
  Report(state, before);
}

// The sixteen entries and the client's five, with every preference and password write.
void BM_JBASyncTowardsTicket(benchmark::State& state) {
  Dialog dialog(PPDFor(int(state.range(0))), Panes::JBA);
  if (!dialog.ok || !dialog.Open()) return state.SkipWithError("the pane could not be built");
  if (!dialog.Sync(0)) return state.SkipWithError("Sync failed");
  const long before = allocations.load();
  for (auto _ : state) benchmark::DoNotOptimize(dialog.Sync(0));
  Report(state, before);
}

// Runs a body once inside the modal loop of the window a click opened, then cancels the window.
class InsideModalLoop : public UserActionSource {
 public:
  explicit InsideModalLoop(std::function<void()> body) : body_(std::move(body)), previous_(SetUserActionSource(this)) {}
  ~InsideModalLoop() override { SetUserActionSource(previous_); }
  OSStatus PerformNextAction() override {
    if (body_) std::exchange(body_, nullptr)();
    ControlRef cancel = nullptr;
    GetWindowCancelButton(FrontWindow(), &cancel);
    return cancel ? UserClickControl(cancel) : userActionsExhaustedErr;
  }

 private:
  std::function<void()> body_;
  UserActionSource* previous_;
};

// A key and the backspace that takes it back in the user settings window's typed user ID.
void BM_JBATypedKey(benchmark::State& state) {
  Dialog dialog(PPDFor(int(state.range(0))), Panes::JBA);
  if (!dialog.ok || !dialog.Open()) return state.SkipWithError("the pane could not be built");
  bool reached = false;
  long before = 0;
  InsideModalLoop user([&] {
    const ControlID popupID{FourCC("uilc"), 301}, fieldID{FourCC("uitt"), 302};
    ControlRef popup = nullptr, field = nullptr;
    GetControlByID(FrontWindow(), &popupID, &popup);
    GetControlByID(FrontWindow(), &fieldID, &field);
    if (UserPickPopupItem(popup, 2) != noErr || UserFocusField(field) != noErr) return;
    TakeRecordedEvents();
    before = allocations.load();
    for (auto _ : state) {
      UserPressKey(field, 'x');
      UserPressKey(field, 8);
    }
    Report(state, before, 2);
    // A beep or an ignored key would make this the cost of refusing keys instead.
    reached = TakeRecordedEvents().empty();
  });
  UserClickControl(dialog.Control("jibt", 102));
  TakeModalLoopFailure(nullptr);
  if (!reached) state.SkipWithError("a key did not reach the field");
}

#pragma GCC diagnostic pop

}  // namespace

BENCHMARK(BM_PPDOpenAndMarkDefaults)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_OpenBothPanesCold)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SyncTowardsControls)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SyncTowardsTicket)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SyncTowardsTicketUnchanged)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_TypedKey)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RefusedKey)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_KeyFilterAlone)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PrintAfterSlowNameServer)->Arg(0)->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_JBAPrologueAndInitialize)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_JBASyncTowardsControls)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_JBASyncTowardsTicket)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_JBATypedKey)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
