/*
 * Drives one dialog extension through its C function tables and logs what it answers. The
 * constructor obtains the instance and its pane interface, and Prologue yields the context that
 * the later callbacks are given, so it has to come before them. Results go through Record into a
 * list owned by the caller, which must outlive the pane. Terminate ends the context and the
 * destructor gives back the two references.
 */
#include "Pane.h"

#include <algorithm>

#include "HostError.h"
#include "core/CFArray.h"
#include "pluginloader/CFPlugIn.h"

namespace {

// An instance points to a pointer to its function table, the COM layout, so one dereference
// reaches the functions.
IUnknownFunctions* FunctionsOf(void* instance) { return *static_cast<IUnknownFunctions**>(instance); }

}  // namespace

Pane::Pane(PaneName name, CFUUIDRef factory, std::vector<CallbackRecord>& callbacks)
    : name_(name), callbacks_(callbacks) {
  CFRef<CFUUIDRef> type(CFUUIDCreateFromString(CFSTR(kPDEPrinterDriverTypeIDString)));
  instance_ = CFPlugInInstanceCreate(kCFAllocatorDefault, factory, type.get());
  if (!instance_)
    throw HostError(std::string("--bundle: the factory of the ") + text() + " pane made no dialog extension");
  CFRef<CFUUIDRef> paneInterface(CFUUIDCreateFromString(CFSTR(kPDEPaneInterfaceIDString)));
  void* queried = nullptr;
  // A successful query hands out a reference of its own, separate from the one held in instance_;
  // the destructor therefore releases both.
  const auto status =
      FunctionsOf(instance_)->QueryInterface(instance_, CFUUIDGetUUIDBytes(paneInterface.get()), &queried);
  interface_ = static_cast<PMPlugInHeaderInterface*>(queried);
  if (status != 0 || !interface_ || !interface_->functions) {
    // A constructor that throws gets no destructor call, so the instance has to be released here.
    FunctionsOf(instance_)->Release(instance_);
    throw HostError(std::string("--bundle: the ") + text() + " pane does not offer the pane interface");
  }
}

// Does not call Terminate; ending the context is left to the owner, before the pane is destroyed.
Pane::~Pane() {
  interface_->functions->Release(&interface_);
  FunctionsOf(instance_)->Release(instance_);
}

// Hands the status back so that a callback can be recorded and returned in one expression. The
// status is an argument, so the callback has finished before its entry is added.
OSStatus Pane::Record(const char* callback, OSStatus status) {
  callbacks_.push_back({text(), callback, status});
  return status;
}

OSStatus Pane::Prologue() {
  OSType creator = 0;
  CFStringRef kind = nullptr;
  CFStringRef title = nullptr;
  const OSStatus status =
      interface_->functions->Prologue(&context_, &creator, &kind, &title, &horizontalSize_, &verticalSize_);
  // The title is the dialog's to release; the kind is a constant of the pane.
  CFRef<CFStringRef> ownedTitle(title);
  // The type is checked before the text is read; a title that is no string leaves title_ empty.
  if (title && CFGetTypeID(title) == CFStringGetTypeID()) title_ = CFStringGetUTF8(title);
  // A success status without a context does not count. The reverse case, a context with an error
  // status, leaves the pane out of the dialog, yet Terminate still ends that context.
  prologueOK_ = status == 0 && context_;
  return Record("Prologue", status);
}

OSStatus Pane::Initialize(ControlRef parentUserPane, PMPrintSession session) {
  // The call needs somewhere to put its flags; they are not used afterwards.
  PMPDEFlags flags = 0;
  const OSStatus status = interface_->functions->Initialize(context_, &flags, nullptr, parentUserPane, session);
  initializeOK_ = status == 0;
  return Record("Initialize", status);
}

OSStatus Pane::Sync(PMPrintSession session, std::uint8_t direction) {
  return Record("Sync", interface_->functions->Sync(context_, session, direction));
}

OSStatus Pane::Open() { return Record("Open", interface_->functions->Open(context_)); }

OSStatus Pane::Close() { return Record("Close", interface_->functions->Close(context_)); }

OSStatus Pane::GetSummaryText(std::vector<SummaryLine>& summary) {
  CFArrayRef titles = nullptr;
  CFArrayRef values = nullptr;
  const OSStatus status = interface_->functions->GetSummaryText(context_, &titles, &values);
  // Both arrays are the host's to release. The lines below copy the texts into std::string, so
  // nothing in summary depends on the arrays after return.
  CFRef<CFArrayRef> ownedTitles(titles), ownedValues(values);
  const CFIndex count = std::max(CFArrayGetCount(titles), CFArrayGetCount(values));
  for (CFIndex i = 0; i < count; ++i) {
    auto text = [](CFArrayRef array, CFIndex index) {
      CFTypeRef value = CFArrayGetValueAtIndex(array, index);
      // An entry that is no string becomes an empty text instead of being dropped, which keeps
      // titles and values paired by index.
      return value && CFGetTypeID(value) == CFStringGetTypeID() ? CFStringGetUTF8(static_cast<CFStringRef>(value))
                                                                : std::string();
    };
    summary.push_back({PaneNameText(name_), text(titles, i), text(values, i)});
  }
  return Record("GetSummaryText", status);
}

void Pane::Terminate(OSStatus hostStatus) {
  if (terminated_ || !context_) return;
  // Set before the call, so a Terminate reached again from inside the callback does nothing.
  terminated_ = true;
  Record("Terminate", interface_->functions->Terminate(context_, hostStatus));
}
