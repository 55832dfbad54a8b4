// A PPD made from the input, with the two resource-set attributes and the hard-disk option the
// panes look for, through both panes as a print dialog drives them (Prologue, Initialize, Sync
// both ways, summary, Terminate) and through the PPD helpers' constraint index and conflict
// query. Whatever the PPD says, every callback returns a status.
#include <cups/ppd.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "bundle/CFBundle.h"
#include "credentials/CredentialStore.h"
#include "pde/PDEPlugIn.h"
#include "plugin/PlugInInterface.h"
#include "ppd/PPDConstraints.h"
#include "printing/PrintingHost.h"
#include "stores/StoreRoot.h"
#include "system/SystemSeams.h"
#include "toolkit/Toolkit.h"

#pragma GCC diagnostic ignored "-Wdeprecated-declarations"

namespace fs = std::filesystem;

namespace {

using Factory = void* (*)(CFAllocatorRef, CFUUIDRef);

// The first input byte picks the hard disk's default and whether the attributes name the
// shipped resource sets or come from the input alone.
std::string MakePPD(const std::uint8_t* data, std::size_t size) {
  std::string ppd =
      "*PPD-Adobe: \"4.3\"\n*FormatVersion: \"4.3\"\n*FileVersion: \"1.0\"\n*LanguageVersion: English\n"
      "*LanguageEncoding: ISOLatin1\n*PCFileName: \"FUZZ.PPD\"\n*Manufacturer: \"Corvane\"\n"
      "*Product: \"(VQ Office)\"\n*ModelName: \"Fuzz\"\n*ShortNickName: \"Fuzz\"\n*NickName: \"Fuzz\"\n"
      "*PSVersion: \"(3010.000) 0\"\n";
  const std::uint8_t flags = size ? data[0] : 0;
  if (!(flags & 1))
    ppd += "*VQZPrintTypeSettings: \"Printer00-Standard\"\n*VQZAccountingSettings: \"Printer01-Standard\"\n";
  ppd += "*OpenGroup: InstallableOptions/Installable Options\n*OpenUI *VQHardDisk/Hard Disk: Boolean\n";
  ppd += flags & 2 ? "*DefaultVQHardDisk: False\n" : "*DefaultVQHardDisk: True\n";
  ppd +=
      "*VQHardDisk True/Installed: \"\"\n*VQHardDisk False/Not Installed: \"\"\n*CloseUI: *VQHardDisk\n"
      "*CloseGroup: InstallableOptions\n";
  if (size > 1) ppd.append(reinterpret_cast<const char*>(data + 1), size - 1);
  return ppd;
}

struct World {
  CFBundleRef bundle = nullptr;
  fs::path stores;
  fs::path ppd;  // libcups reads PPDs through a file descriptor, so the text goes to a file
};

const World& TheWorld() {
  static const World world = [] {
    World w;
    std::string error;
    w.bundle = CFBundleCreateWithPath(VQPDE_BUNDLE_DIR, &error);
    if (!w.bundle) std::abort();
    // Memory-backed where there is such a place: every Sync saves the stores with fsync.
    char shm[] = "/dev/shm/vqpde-fuzz-ppd-XXXXXX";
    char tmp[] = "/tmp/vqpde-fuzz-ppd-XXXXXX";
    const char* made = mkdtemp(shm);
    w.stores = made ? made : mkdtemp(tmp);
    // The client identification asks the host and the resolver; a fixed answer keeps every run
    // the same and fast.
    SystemSeams seams;
    seams.hostName = [](std::string& name) {
      name = "fuzz-pc";
      return true;
    };
    seams.resolve = [](const std::string&, SystemAddressList& addresses) {
      addresses.push_back({2, 0, 0, 0, 127, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0});
      return 0;
    };
    seams.clock = [] { return 757393445.0; };
    SetSystemSeams(seams);
    w.ppd = w.stores / "printer.ppd";
    StoresSetRootDirectory(w.stores.string());
    CredentialStoreSetBackend(kCredentialBackendVault);
    std::atexit([] {
      std::error_code e;
      fs::remove_all(TheWorld().stores, e);
    });
    return w;
  }();
  return world;
}

void DrivePane(Factory factory, PMPrintSession session, ControlRef userPane) {
  CFRef<CFUUIDRef> type(CFUUIDCreateFromString(CFSTR(kPDEPrinterDriverTypeIDString)));
  void* instance = factory(kCFAllocatorDefault, type.get());
  if (!instance) std::abort();
  auto* base = *static_cast<IUnknownFunctions**>(instance);
  CFRef<CFUUIDRef> paneInterface(CFUUIDCreateFromString(CFSTR(kPDEPaneInterfaceIDString)));
  void* queried = nullptr;
  if (base->QueryInterface(instance, CFUUIDGetUUIDBytes(paneInterface.get()), &queried) != 0) std::abort();
  base->Release(instance);
  auto* object = static_cast<PMPlugInHeaderInterface*>(queried);
  const PDEPaneFunctions f = *object->functions;

  PMPDEContext context = nullptr;
  OSType creator = 0;
  CFStringRef kind = nullptr, title = nullptr;
  std::uint32_t h = 0, v = 0;
  if (f.Prologue(&context, &creator, &kind, &title, &h, &v) == 0) {
    if (title) CFRelease(title);
    PMPDEFlags flags = 0;
    if (f.Initialize(context, &flags, nullptr, userPane, session) == 0) {
      f.Open(context);
      f.Sync(context, session, 1);
      f.Sync(context, session, 0);
      CFArrayRef titles = nullptr, values = nullptr;
      f.GetSummaryText(context, &titles, &values);
      if (titles) CFRelease(titles);
      if (values) CFRelease(values);
      f.Close(context);
    }
    f.Terminate(context, 0);
  }
  f.Release(&object);
}

void QueryHelpers(ppd_file_t* ppd) {
  PPDConstraintIndex index;
  PPDConstraintIndexBuild(ppd, &index);
  int asked = 0;
  for (int g = 0; g < ppd->num_groups && asked < 64; ++g)
    for (int o = 0; o < ppd->groups[g].num_options && asked < 64; ++o) {
      ppd_option_t& option = ppd->groups[g].options[o];
      for (int c = 0; c < option.num_choices && asked < 64; ++c, ++asked) {
        IsPPDChoiceConflicted(ppd, &index, option.keyword, option.choices[c].choice);
        PPDMarkOption(ppd, &index, option.keyword, option.choices[c].choice);
      }
    }
  PPDMarkOption(ppd, &index, "PageSize", "Custom.100x200");
  PPDMarkOption(ppd, &index, "NoSuchOption", "X");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  TheWorld();
  const std::string text = MakePPD(data, size);
  std::ofstream(TheWorld().ppd, std::ios::binary | std::ios::trunc) << text;
  ppd_file_t* ppd = ppdOpenFile(TheWorld().ppd.c_str());
  if (!ppd) return 0;
  QueryHelpers(ppd);
  ppdMarkDefaults(ppd);

  PMPrintSession session = PMHostCreateSession("FuzzQueue");
  PMHostSessionSetPPD(session, ppd, true);
  WindowRef dialog = nullptr;
  const Rect dialogBounds{100, 100, 600, 800}, paneBounds{40, 10, 400, 610};
  CreateNewWindow(kDocumentWindowClass, kWindowNoAttributes, &dialogBounds, &dialog);
  ControlRef pane = nullptr;
  CreateUserPaneControl(dialog, &paneBounds, 0, &pane);
  DrivePane(VQPDEPluginFactoryPrintType, session, pane);
  DrivePane(VQPDEPluginFactoryJBA, session, pane);
  DisposeWindow(dialog);
  PMHostReleaseSession(session);
  return 0;
}
