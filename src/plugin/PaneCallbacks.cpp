#include "plugin/PaneCallbacks.h"

#include <new>
#include <vector>

#include "bundle/CFBundle.h"
#include "credentials/CredentialStore.h"
#include "panel/Help.h"
#include "panel/Resources.h"
#include "plugin/PaneContext.h"
#include "plugin/PaneTraits.h"
#include "ppd/PPDDefaults.h"
#include "prefs/CFPreferences.h"
#include "printing/PrintingSession.h"
#include "stores/StoreFiles.h"

namespace {

PaneContext* ContextOf(PMPDEContext context) { return reinterpret_cast<PaneContext*>(context); }
unsigned long PassedContext(PMPDEContext context) { return reinterpret_cast<unsigned long>(context); }

}  // namespace

template <class Pane>
OSStatus PaneCallbacks<Pane>::Prologue(PMPDEContext* context, OSType* creator, CFStringRef* kind, CFStringRef* title,
                                       std::uint32_t* horizontalSize, std::uint32_t* verticalSize) {
  if (!context) return kPMNoPaneContextErr;
  auto* pane = new (std::nothrow) PaneContext{};
  if (!pane) return kPMNoPaneContextErr;
  try {
    pane->panel = std::make_unique<typename Pane::Panel>();
  } catch (const std::bad_alloc&) {
    delete pane;
    return kPMNoPaneContextErr;
  }

  *context = reinterpret_cast<PMPDEContext>(pane);
  if (horizontalSize) *horizontalSize = Pane::kHorizontalSize;
  if (verticalSize) *verticalSize = Pane::kVerticalSize;
  CFStringRef titleKey = CFStringMakeConstantString(Pane::kTitleKey);
  if (title) {
    *title = CFBundleCopyLocalizedString(GetAppBundleRef(), titleKey, titleKey, nullptr);
    if (!*title) *title = titleKey;
  }
  if (kind) *kind = CFStringMakeConstantString(Pane::kKind);
  if (creator) *creator = FourCC("pde ");

  OSStatus result = 0;
  if constexpr (Pane::kRegistersHelpBook)
    if (RegisterMyHelpBook() != 0) result = kPMNoPaneContextErr;
  pane->panel->SetCallbackState(kPanelStateCreated);
  return result;
}

template <class Pane>
OSStatus PaneCallbacks<Pane>::Initialize(PMPDEContext context, PMPDEFlags*, PMPDERef, ControlRef parentPane,
                                         PMPrintSession session) {
  PaneContext* pane = ContextOf(context);
  if (!pane || !pane->panel) return kPMNoPaneContextErr;
  CBasePrintPanel& panel = *pane->panel;
  panel.SetCallbackState(kPanelStateInitializing);
  if (!session) {
    panel.SetCallbackState(kPanelStateIdle);
    return 0;
  }

  auto fail = [&panel] {
    panel.SetCallbackState(kPanelStateIdle);
    return kPMNoPaneContextErr;
  };

  ReleaseEncodeArray(pane);
  pane->encodeArray.reset(CFArrayCreateMutable(0, nullptr));
  std::vector<ControlID> scrambled;
  panel.GetScrambledControls(scrambled);
  for (const ControlID& entry : scrambled)
    AddControlToEncodeArray(pane, entry.signature, entry.id, pane->encodeArray.get());

    // The printer's PPD is the pane's only source for its resource set and installable options;
    // libcups marks its PPD calls deprecated in favour of a destination API that has neither.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
  ppd_file_t* ppd = nullptr;
  if (GetPPDRefFromSession(session, &ppd) != 0 || !ppd) return fail();
  ppd_attr_t* attribute = ppdFindAttr(ppd, Pane::ProductAttribute(), nullptr);
  if (!attribute || !attribute->value || !*attribute->value) return fail();
  CFBundleRef bundle = GetAppBundleRef();
  if (!BundleHasResourceSet(bundle, attribute->value, Pane::kPaneKind)) return fail();
  // The dialog marks the defaults when it opens the PPD, and the other pane may have too; the
  // conflict pass that comes with marking them is most of what opening a pane costs.
  PPDMarkDefaultsOnce(ppd);
#pragma GCC diagnostic pop

  // From here on the panel may have hooked the Print button; a failure takes the hook off again.
  auto failBuilt = [&] {
    panel.RemovePrintButtonHook();
    return fail();
  };
  if (panel.InitializeUserPane(PassedContext(context), parentPane, bundle, ppd) != 0) return failBuilt();
  // A definition without the pane's container leaves a pane the user can neither see nor use,
  // whose checks would still refuse Print; it stays out of the dialog like one without its
  // resources.
  if (parentPane && !panel.ContainerShown()) return failBuilt();
  if (Sync(context, session, 1) != 0) return failBuilt();
  Pane::AfterInitialize();
  panel.SetCallbackState(kPanelStateIdle);
  return 0;
}

template <class Pane>
OSStatus PaneCallbacks<Pane>::Sync(PMPDEContext context, PMPrintSession session, std::uint8_t direction) {
  PaneContext* pane = ContextOf(context);
  if (!pane || !pane->panel) return kPMNoPaneContextErr;
  CBasePrintPanel& panel = *pane->panel;
  if (!session) {
    panel.SetCallbackState(kPanelStateIdle);
    return kPMPaneSyncErr;
  }
  if (OSStatus status = GetTicketFromSession(session, &printSettingsContainer); status != 0) {
    panel.SetCallbackState(kPanelStateIdle);
    return status;
  }
  if (!panel.SetCurrentPrinterString(session)) return kPMPaneSyncErr;

  const std::int32_t entryState = panel.GetCallbackState();
  OSStatus result = 0;
  if (direction == 1) {
    panel.SetCallbackState(kPanelStateSyncToUI);
    // Initialize has just bound the controls with their status fresh; resetting here would also
    // drop the installable option's constraints it applied.
    if (entryState != kPanelStateInitializing) panel.ResetControlStatus();
    panel.SetUIDataToIniData();
    panel.GetValueFromPreference();
    panel.SetCurrentValueToUI();
  } else if (direction == 0) {
    panel.SetCallbackState(kPanelStateSyncToTicket);
    if (Pane::kValidatesBeforeWrite && !panel.ValidateUserPane()) {
      result = kPMPaneValuesRejectedErr;
    } else {
      panel.SetValueFromUIToControl();
      // Every control synchronizes its own value; the files are written once, for all of them.
      // A save that fails never stops the print: the stores note why, for the host to say.
      {
        CFPreferencesBatch preferences;
        CredentialStoreBatch credentials;
        if (panel.SetValueToPreference() != 0) StoreNoteFailure("a value of the pane could not be saved");
        // Within the host's own batch these only close ours; a write that fails notes its own
        // cause, which is what the host says.
        preferences.End();
        credentials.End();
      }
      panel.SetValueToTicket(printSettingsContainer, false, pane->encodeArray.get());
      Pane::AfterTicketWrite(printSettingsContainer);
    }
  }
  panel.SetCallbackState(kPanelStateIdle);
  return result;
}

template <class Pane>
OSStatus PaneCallbacks<Pane>::GetSummaryText(PMPDEContext context, CFArrayRef* titles, CFArrayRef* values) {
  PaneContext* pane = ContextOf(context);
  if (!pane) return 0;
  if (titles) *titles = nullptr;
  if (values) *values = nullptr;
  if (!pane->panel) return kPMNoPaneContextErr;
  CBasePrintPanel& panel = *pane->panel;
  panel.SetCallbackState(kPanelStateSummary);

  CFRef<CFMutableArrayRef> titleArray(CFArrayCreateMutable(0, &kCFTypeArrayCallBacks));
  CFRef<CFMutableArrayRef> valueArray(CFArrayCreateMutable(0, &kCFTypeArrayCallBacks));
  if (!titleArray || !valueArray) {
    panel.SetCallbackState(kPanelStateIdle);
    return 0;
  }
  OSStatus status = panel.GetSummaryText(titleArray.get(), valueArray.get());
  if (titles) *titles = titleArray.release();
  if (values) *values = valueArray.release();
  panel.SetCallbackState(kPanelStateIdle);
  return status != 0 ? kPMNoPaneContextErr : 0;
}

template <class Pane>
OSStatus PaneCallbacks<Pane>::Open(PMPDEContext context) {
  PaneContext* pane = ContextOf(context);
  if (!pane || !pane->panel) return kPMNoPaneContextErr;
  pane->panel->Open(PassedContext(context));
  return 0;
}

template <class Pane>
OSStatus PaneCallbacks<Pane>::Close(PMPDEContext context) {
  PaneContext* pane = ContextOf(context);
  if (!pane || !pane->panel) return kPMNoPaneContextErr;
  if constexpr (Pane::kClosesPanel) pane->panel->Close(PassedContext(context));
  return 0;
}

template <class Pane>
OSStatus PaneCallbacks<Pane>::Terminate(PMPDEContext context, OSStatus status) {
  PaneContext* pane = ContextOf(context);
  if (!pane) return kPMNoPaneContextErr;
  ReleaseEncodeArray(pane);
  Pane::BeforeTerminate();
  if (pane->panel) {
    OSStatus result = pane->panel->Terminate(PassedContext(context), status);
    pane->panel->SetCallbackState(kPanelStateTerminated);
    if (result != 0) return kPMNoPaneContextErr;
    pane->panel.reset();
  }
  delete pane;
  return 0;
}

template struct PaneCallbacks<JBAPane>;
template struct PaneCallbacks<PrintTypePane>;
