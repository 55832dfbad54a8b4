// What the print-type pane costs a print dialog, beside what opening the printer's PPD costs the
// same dialog: Prologue with Initialize, Sync towards the controls, Sync towards the ticket (with
// its preference and password writes), and one key typed into the user ID field (through the
// front end, and the key filter alone). The job-accounting pane's BM_JBA twins measure the same
// for that pane, its key typed into the user settings window's user ID. Each runs on the
// shipped sample PPD and on the largest PPD Debian's openprinting-ppds prints (over 9000
// constraints), with the pane's resource set and hard-disk option added. The counter
// "allocs" is the number of heap allocations (malloc, calloc, realloc; operator new goes through
// malloc) per operation.
#include <benchmark/benchmark.h>
#include <cups/ppd.h>
#include <stdlib.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <utility>

#include "bundle/CFBundle.h"
#include "credentials/CredentialStore.h"
#include "events/EventLog.h"
#include "pde/PDEPlugIn.h"
#include "plugin/PlugInInterface.h"
#include "printing/PrintingHost.h"
#include "printtype/PrintTypeKeyFilters.h"
#include "stores/StoreRoot.h"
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

const std::string kSamplePPD = VQPDE_SOURCE_DIR "/samples/VQZOffice.ppd";
// The largest PPD of openprinting-ppds 20230202: 9286 constraints, 70 options.
const char kLargePPDName[] = "openprinting-ppds:0/ppd/openprinting/Canon/cnprc650x1g.ppd";
const char kOpenPrintingDriver[] = "/usr/lib/cups/driver/openprinting-ppds";

// What the pane needs of a printer's PPD, as a vendor adds it to its own.
const char kPaneAttributes[] =
    "\n*VQZPrintTypeSettings: \"Printer00-Standard\"\n"
    "*VQZAccountingSettings: \"Printer01-Standard\"\n"
    "*OpenGroup: VQInstallable/VQ Installed Options\n"
    "*OpenUI *VQHardDisk/Hard Disk: Boolean\n"
    "*OrderDependency: 10 AnySetup *VQHardDisk\n"
    "*DefaultVQHardDisk: True\n"
    "*VQHardDisk True/Installed: \"\"\n"
    "*VQHardDisk False/Not Installed: \"\"\n"
    "*CloseUI: *VQHardDisk\n"
    "*CloseGroup: VQInstallable\n";

// A scratch directory for the stores and the large PPD, removed at exit.
struct Scratch {
  fs::path root;
  Scratch() {
    std::string pattern = (fs::temp_directory_path() / "vqpde-bench-XXXXXX").string();
    if (mkdtemp(pattern.data())) root = pattern;
    StoresSetRootDirectory((root / "store").string());
    CredentialStoreSetBackend(kCredentialBackendVault);
  }
  ~Scratch() {
    std::error_code ignored;
    if (!root.empty()) fs::remove_all(root, ignored);
  }
};
Scratch& TheScratch() {
  static Scratch scratch;
  return scratch;
}

// The large PPD as the driver prints it, with the pane's attributes; empty when the driver is
// not installed.
const std::string& LargePPD() {
  static const std::string path = []() -> std::string {
    if (access(kOpenPrintingDriver, X_OK) != 0) return "";
    const fs::path out = TheScratch().root / "large.ppd";
    const std::string command = std::string(kOpenPrintingDriver) + " cat '" + kLargePPDName + "' > '" +
                                out.string() + "'";
    if (std::system(command.c_str()) != 0 || fs::file_size(out) == 0) return "";
    std::ofstream(out, std::ios::app) << kPaneAttributes;
    return out.string();
  }();
  return path;
}

const std::string& PPDFor(int which) { return which == 0 ? kSamplePPD : LargePPD(); }
const char* PPDLabel(int which) { return which == 0 ? "sample" : "openprinting-largest"; }

CFBundleRef Bundle() {
  static CFBundleRef bundle = CFBundleCreateWithPath(VQPDE_BUNDLE_DIR, nullptr);
  return bundle;
}

using PaneFactory = void* (*)(CFAllocatorRef, CFUUIDRef);

// A pane's table of functions, as the dialog gets it from the factory.
PDEPaneFunctions PaneFunctions(PaneFactory factory) {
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

// A print dialog with the pane's parent pane, for one printer and PPD.
struct Dialog {
  PDEPaneFunctions f;
  PMPrintSession session = nullptr;
  WindowRef window = nullptr;
  ControlRef pane = nullptr;
  PMPDEContext context = nullptr;
  bool ok = false;

  explicit Dialog(const std::string& ppd, PaneFactory factory = VQPDEPluginFactoryPrintType)
      : f(PaneFunctions(factory)) {
    TheScratch();
    if (!Bundle() || ppd.empty()) return;
    session = PMHostCreateSession("BenchQueue");
    std::string error;
    if (!PMHostSessionOpenPPD(session, ppd, &error)) return;
    Rect bounds{100, 100, 600, 800}, paneBounds{40, 10, 100, 610};
    CreateNewWindow(kDocumentWindowClass, kWindowNoAttributes, &bounds, &window);
    CreateUserPaneControl(window, &paneBounds, 0, &pane);
    // Hidden windows take no input.
    ShowWindow(window);
    ok = true;
  }
  ~Dialog() {
    if (context) f.Terminate(context, 0);
    if (window) DisposeWindow(window);
    if (session) PMHostReleaseSession(session);
    TakeRecordedEvents();
  }
  bool Open() {
    OSType creator = 0;
    CFStringRef kind = nullptr, title = nullptr;
    std::uint32_t h = 0, v = 0;
    if (f.Prologue(&context, &creator, &kind, &title, &h, &v) != 0) return false;
    if (title) CFRelease(title);
    return f.Initialize(context, nullptr, nullptr, pane, session) == 0;
  }
  void Close() {
    f.Terminate(context, 0);
    context = nullptr;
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
  bool FillSecureJob() {
    bool taken = UserPickPopupItem(Control("ssls", 202), 2) == noErr && Retype(Control("spui", 204), "alice") &&
                 Retype(Control("sppi", 206), "123456") && Retype(Control("dnui", 210), "Budget Q3");
    TakeRecordedEvents();
    return taken;
  }
  // Earlier benchmarks leave their values behind as preferences, so a field is emptied first.
  static bool Retype(ControlRef field, const char* text) {
    CFIndex size = 0;
    for (int key = 0; key < 256 && GetControlDataSize(field, kControlEditTextPart, kControlEditTextTextTag, &size) ==
                                       noErr && size > 0; ++key)
      if (UserPressKey(field, 8) != noErr) return false;
    return size == 0 && UserTypeText(field, text) == noErr;
  }
};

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

// Each pane built anew into the same dialog; the teardown is not timed.
void PrologueAndInitialize(benchmark::State& state, PaneFactory factory) {
  Dialog dialog(PPDFor(int(state.range(0))), factory);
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

void BM_PrologueAndInitialize(benchmark::State& state) { PrologueAndInitialize(state, VQPDEPluginFactoryPrintType); }

void BM_SyncTowardsControls(benchmark::State& state) {
  Dialog dialog(PPDFor(int(state.range(0))));
  if (!dialog.ok || !dialog.Open()) return state.SkipWithError("the pane could not be built");
  const long before = allocations.load();
  for (auto _ : state) benchmark::DoNotOptimize(dialog.f.Sync(dialog.context, dialog.session, 1));
  Report(state, before);
}

void BM_SyncTowardsTicket(benchmark::State& state) {
  Dialog dialog(PPDFor(int(state.range(0))));
  if (!dialog.ok || !dialog.Open()) return state.SkipWithError("the pane could not be built");
  if (!dialog.FillSecureJob()) return state.SkipWithError("the toolkit ignored the filled-in job");
  if (dialog.f.Sync(dialog.context, dialog.session, 0) != 0) return state.SkipWithError("Sync refused the values");
  const long before = allocations.load();
  for (auto _ : state) benchmark::DoNotOptimize(dialog.f.Sync(dialog.context, dialog.session, 0));
  Report(state, before);
}

// A key and the backspace that takes it back, so the field never fills; reported per key.
void BM_TypedKey(benchmark::State& state) {
  Dialog dialog(PPDFor(int(state.range(0))));
  if (!dialog.ok || !dialog.Open()) return state.SkipWithError("the pane could not be built");
  if (!dialog.FillSecureJob()) return state.SkipWithError("the toolkit ignored the filled-in job");
  ControlRef field = dialog.Control("spui", 204);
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

// The pane's own share of a key: the user ID's key filter alone, without the front end that
// delivers the key.
void BM_KeyFilterAlone(benchmark::State& state) {
  Dialog dialog(PPDFor(int(state.range(0))));
  if (!dialog.ok || !dialog.Open()) return state.SkipWithError("the pane could not be built");
  if (!dialog.FillSecureJob()) return state.SkipWithError("the toolkit ignored the filled-in job");
  ControlRef field = dialog.Control("spui", 204);
  const long before = allocations.load();
  for (auto _ : state) {
    std::int16_t keyCode = 0, charCode = 'x';
    EventModifiers modifiers = 0;
    benchmark::DoNotOptimize(printTypeNameFilter(field, &keyCode, &charCode, &modifiers));
  }
  Report(state, before);
}

// --- The job-accounting pane ---------------------------------------------------------------------

void BM_JBAPrologueAndInitialize(benchmark::State& state) { PrologueAndInitialize(state, VQPDEPluginFactoryJBA); }

void BM_JBASyncTowardsControls(benchmark::State& state) {
  Dialog dialog(PPDFor(int(state.range(0))), VQPDEPluginFactoryJBA);
  if (!dialog.ok || !dialog.Open()) return state.SkipWithError("the pane could not be built");
  const long before = allocations.load();
  for (auto _ : state) benchmark::DoNotOptimize(dialog.f.Sync(dialog.context, dialog.session, 1));
  Report(state, before);
}

// The sixteen entries and the client's five, with every preference and password write.
void BM_JBASyncTowardsTicket(benchmark::State& state) {
  Dialog dialog(PPDFor(int(state.range(0))), VQPDEPluginFactoryJBA);
  if (!dialog.ok || !dialog.Open()) return state.SkipWithError("the pane could not be built");
  if (dialog.f.Sync(dialog.context, dialog.session, 0) != 0) return state.SkipWithError("Sync failed");
  const long before = allocations.load();
  for (auto _ : state) benchmark::DoNotOptimize(dialog.f.Sync(dialog.context, dialog.session, 0));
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
  Dialog dialog(PPDFor(int(state.range(0))), VQPDEPluginFactoryJBA);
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
BENCHMARK(BM_PrologueAndInitialize)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SyncTowardsControls)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SyncTowardsTicket)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_TypedKey)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_KeyFilterAlone)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_JBAPrologueAndInitialize)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_JBASyncTowardsControls)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_JBASyncTowardsTicket)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_JBATypedKey)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
