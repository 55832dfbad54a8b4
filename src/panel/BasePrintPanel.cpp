/*
 * Carries each step in a print pane's life, from binding through restoring and storing values to
 * closing, to its controls and mostly on to its child windows. BuildControls makes the controls
 * from a table; builtControls_ owns them while the working lists hold plain pointers.
 * InitializeUserPane binds them to a window loaded from the nib, installs the handlers and moves
 * the container into the dialog. From then on a hit on a control reaches
 * Control_DefaultCommandHandler, and a press of Print reaches Control_DefaultPrintBtnHandler,
 * which can stop it.
 */
#include "panel/BasePrintPanel.h"

#include "controls/BaseControl.h"
#include "controls/InstallableControl.h"
#include "controls/RadioButton.h"
#include "panel/PopupWindowInPanel.h"
#include "panel/Resources.h"
#include "pde/PDEPlugIn.h"
#include "printing/PrintingSession.h"

namespace {

constexpr EventTypeSpec kControlHit = {FourCC("cntl"), 1};

// Compares the two fields, not the addresses, so separate copies of one ID match. A null matches
// nothing, not even another null.
bool SameControlID(const ControlID* a, const ControlID* b) {
  return a && b && a->signature == b->signature && a->id == b->id;
}

// Appends the current printer's ID of the session to printerString.
bool SetPrinterString(PMPrintSession session, CFMutableStringRef printerString) {
  PMPrinter printer = nullptr;
  if (PMSessionGetCurrentPrinter(session, &printer) != 0 || !printer) return false;
  CFStringRef id = PMPrinterGetID(printer);
  if (!id) return false;
  CFStringAppend(printerString, id);
  return true;
}

}  // namespace

CBasePrintPanel::CBasePrintPanel() = default;

// The hook carries this pane's address and sits on the dialog's button, which may outlive the
// pane; left in place, it would call into a destroyed object.
CBasePrintPanel::~CBasePrintPanel() { RemovePrintButtonHook(); }

void CBasePrintPanel::RemovePrintButtonHook() {
  // The handler goes before the UPP it calls through. Clearing both afterwards makes a repeated
  // call harmless and lets InitializeUserPane install the hook again.
  if (printButtonHandler_) RemoveEventHandler(printButtonHandler_);
  if (printButtonHandlerProc_) DisposeEventHandlerUPP(printButtonHandlerProc_);
  printButtonHandler_ = nullptr;
  printButtonHandlerProc_ = nullptr;
}

OSStatus CBasePrintPanel::Open(unsigned long context) {
  for (CBaseControl* control : controls_)
    if (control) control->Open(context);
  // A child's nonzero status ends the loop but is not passed on: if the second of three fails, the
  // third is not opened and the caller still gets 0. Several of the methods below treat their
  // children the same way.
  for (CBasePrintPanel* child : childWindows_)
    if (child && child->Open(context) != 0) break;
  return 0;
}

OSStatus CBasePrintPanel::Close(unsigned long context) {
  for (CBaseControl* control : controls_)
    if (control) control->Close(context);
  for (CBasePrintPanel* child : childWindows_)
    if (child && child->Close(context) != 0) break;
  return 0;
}

OSStatus CBasePrintPanel::GetSummaryText(CFMutableArrayRef titles, CFMutableArrayRef values) {
  for (CBaseControl* control : controls_)
    if (control) control->GetSummaryText(titles, values);
  for (CBasePrintPanel* child : childWindows_)
    if (child && child->GetSummaryText(titles, values) != 0) break;
  return 0;
}

OSStatus CBasePrintPanel::Terminate(unsigned long context, long status) {
  for (CBasePrintPanel* child : childWindows_)
    if (child && child->Terminate(context, status) != 0) break;
  return 0;
}

OSStatus CBasePrintPanel::SetDefaultValueToUI() {
  for (CBaseControl* control : controls_) {
    if (!control) continue;
    control->SetDefaultValueToUI();
    control->SimulationUIEventHandler();
  }
  return 0;
}

OSStatus CBasePrintPanel::SetCurrentValueToUI() {
  // Every value is on screen before the first constraint pass, so no pass sees a stale neighbour.
  for (CBaseControl* control : controls_)
    if (control) control->SetControlValueToUI();
  for (CBaseControl* control : controls_)
    if (control) control->SimulationUIEventHandler();
  for (CBasePrintPanel* child : childWindows_)
    if (child && child->SetCurrentValueToUI() != 0) break;
  return 0;
}

OSStatus CBasePrintPanel::SetValueToTicket(PMTicketRef ticket, bool locked, CFArrayRef encodeArray) {
  for (CBaseControl* control : controls_) {
    if (!control) continue;
    // Without an encode array the controls get the two-argument form, just as in the overload
    // below.
    if (encodeArray)
      control->SetValueToTicket(ticket, locked, encodeArray);
    else
      control->SetValueToTicket(ticket, locked);
  }
  for (CBasePrintPanel* child : childWindows_)
    if (child && child->SetValueToTicket(ticket, locked, encodeArray) != 0) break;
  return 0;
}

OSStatus CBasePrintPanel::SetValueToTicket(PMTicketRef ticket, bool locked) {
  for (CBaseControl* control : controls_)
    if (control) control->SetValueToTicket(ticket, locked);
  for (CBasePrintPanel* child : childWindows_)
    if (child && child->SetValueToTicket(ticket, locked) != 0) break;
  return 0;
}

// A control whose GetValueFromUI answers false is skipped and takes no new value from the screen.
// Child windows are not visited; the print handler releases them in a separate step.
OSStatus CBasePrintPanel::SetValueFromUIToControl() {
  for (CBaseControl* control : controls_)
    if (control && control->GetValueFromUI()) control->SetValueFromUIToControl();
  return 0;
}

// Every control and window saves whatever the others do; the first failure is what the caller
// hears, so a value the user will not find again is never lost in silence.
OSStatus CBasePrintPanel::SetValueToPreference() {
  OSStatus result = 0;
  for (CBaseControl* control : controls_)
    if (control && !control->SetValueToPreference() && result == 0) result = kPMPaneSyncErr;
  // Controls go first, so a failed control outranks a failed window: result is already
  // kPMPaneSyncErr when the window's own status arrives, and that status is dropped.
  for (CBasePrintPanel* child : childWindows_)
    if (const OSStatus status = child ? child->SetValueToPreference() : 0; status != 0 && result == 0) result = status;
  return result;
}

OSStatus CBasePrintPanel::GetValueFromPreference() {
  // GetValueToPreference is the restoring side despite its name; when it answers false, the
  // control falls back to its default.
  for (CBaseControl* control : controls_)
    if (control && !control->GetValueToPreference()) control->SetControlValueToDefault();
  for (CBasePrintPanel* child : childWindows_)
    if (child && child->GetValueFromPreference() != 0) break;
  return 0;
}

// Controls without an ID keep their status. If the session yields no PPD, the installable options
// are not applied again after the reset.
OSStatus CBasePrintPanel::ResetControlStatus() {
  for (CBaseControl* control : controls_)
    if (control && control->GetControlID()) control->ResetStatus();
  for (CBasePrintPanel* child : childWindows_)
    if (child && child->ResetControlStatus() != 0) break;
  // The reset cleared the installable option's disables too; they come back from the PPD.
  if (ppd_file_t* ppd = GetPPDRefFromCurrentPrintSession()) ConstrainPanelControlFromPPD(ppd);
  return 0;
}

bool CBasePrintPanel::GetValueFromPreset() {
  // As with the preferences, a control that gets nothing from the preset takes its default instead
  // of keeping the value of an earlier one.
  for (CBaseControl* control : controls_)
    if (control && !control->GetValueToPreset()) control->SetControlValueToDefault();
  for (CBasePrintPanel* child : childWindows_)
    if (child && !child->GetValueFromPreset()) break;
  return true;
}

OSStatus CBasePrintPanel::SetUIDataToDefault() {
  for (CBaseControl* control : controls_)
    if (control) control->SetUIValueToDefault();
  for (CBasePrintPanel* child : childWindows_)
    if (child && child->SetUIDataToDefault() != 0) break;
  return 0;
}

OSStatus CBasePrintPanel::SetUIDataToIniData() {
  for (CBaseControl* control : controls_)
    if (control) control->SetUIValueToIniData();
  for (CBasePrintPanel* child : childWindows_)
    if (child && child->SetUIDataToIniData() != 0) break;
  return 0;
}

CFArrayRef CBasePrintPanel::GetPrinterSupporttedListRef() { return nullptr; }

// The base pane never holds up printing. An override that answers false makes the button's handler
// swallow the press.
bool CBasePrintPanel::OnClickPrintCommand() { return true; }

bool CBasePrintPanel::ValidateUserPane() { return true; }

// Searches the pane's own controls, then the installable ones, then each child in the order added.
// With duplicate IDs the first match wins, so a control of the pane hides one of the same ID in a
// child window.
CBaseControl* CBasePrintPanel::GetPanelControl(const ControlID* id) {
  if (!id) return nullptr;
  for (CBaseControl* control : controls_)
    if (control && SameControlID(control->GetControlID(), id)) return control;
  for (CBaseControl* control : installableControls_)
    if (control && SameControlID(control->GetControlID(), id)) return control;
  for (CBasePrintPanel* child : childWindows_)
    if (CBaseControl* found = child ? child->GetPanelControl(id) : nullptr) return found;
  return nullptr;
}

// This and the three methods below act on the pane's own controls only; child windows are not
// reached.
OSStatus CBasePrintPanel::DisablePanelControlConstrains() {
  for (CBaseControl* control : controls_)
    if (control) control->DisableControlConstrains();
  return 0;
}

OSStatus CBasePrintPanel::DoPanelControlHideConstrain() {
  for (CBaseControl* control : controls_)
    if (control) control->DoControlHideConstrain();
  return 0;
}

OSStatus CBasePrintPanel::DoPanelControlSelfUpdate() {
  for (CBaseControl* control : controls_)
    if (control) control->DoSelfUpdate();
  return 0;
}

OSStatus CBasePrintPanel::DoPanelControlUpdateConstrain() {
  for (CBaseControl* control : controls_)
    if (control) control->DoControlUpdateConstrain();
  return 0;
}

// The nib's window is only a temporary carrier: controls are bound while they are in it, then
// their container moves to parentPane and the window is thrown away. If the nib or window cannot
// be loaded, the controls and child windows are still initialized, with a null window for the
// controls, and no container is shown. The result is that of the PPD constraints, not of the
// loading.
OSStatus CBasePrintPanel::InitializeUserPane(unsigned long context, ControlRef parentPane, CFBundleRef bundle,
                                             ppd_file_t* ppd) {
  bundle_ = bundle;
  IBNibRef nib = nullptr;
  Rect paneBounds{};
  if (CreateNibReferenceWithCFBundle(bundle, nibName_, &nib) == 0 &&
      CreateWindowFromNib(nib, windowName_, &definitionWindow_) == 0) {
    GetControlBounds(parentPane, &paneBounds);
    paneBounds.bottom = std::int16_t(paneBounds.bottom + extraHeight_);
    SetControlBounds(parentPane, &paneBounds);
    // Read back after the change, so the container is placed by the bounds the pane really has
    // now.
    GetControlBounds(parentPane, &paneBounds);

    ControlRef printButton = nullptr;
    // The test of printButtonHandler_ keeps a second initialization from hooking the button twice,
    // which would run the print check twice for one press.
    if (WindowRef dialog = GetControlOwner(parentPane);
        dialog && GetWindowDefaultButton(dialog, &printButton) == 0 && printButton && !printButtonHandler_) {
      printButtonHandlerProc_ = NewEventHandlerUPP(Control_DefaultPrintBtnHandler);
      InstallEventHandler(GetControlEventTarget(printButton), printButtonHandlerProc_, 1, &kControlHit, this,
                          &printButtonHandler_);
    }
  } else {
    definitionWindow_ = nullptr;
  }

  // Binding must come before SetControlEventHandler, which skips a control that has no ControlRef
  // yet.
  InitializeUserPaneControl(definitionWindow_, parentPane, bundle, ppd);
  SetControlEventHandler();
  InitilaizeChildWindow(context, parentPane, bundle, ppd);

  ControlRef container = nullptr;
  containerShown_ = false;
  if (definitionWindow_ && GetControlByID(definitionWindow_, &containerID_, &container) == 0 && container) {
    // Bounds are relative to the parent control, so the container is placed in the pane's own
    // frame: at its top, centred across its width.
    const Rect inside{0, 0, std::int16_t(paneBounds.bottom - paneBounds.top),
                      std::int16_t(paneBounds.right - paneBounds.left)};
    // For a pane with top 100, left 20, bottom 340 and right 520, inside is 0, 0, 240, 500: the
    // same size with the origin moved to zero.
    AdjustControlBoundsCenter(container, &inside);
    EmbedAndShowControl(container, parentPane);
    containerShown_ = true;
  }

  OSStatus result = ConstrainPanelControlFromPPD(ppd);

  // Must follow the embedding: the container has left this window by now, so disposing of it does
  // not take the pane's controls along.
  if (definitionWindow_) DisposeWindow(definitionWindow_);
  definitionWindow_ = nullptr;
  if (nib) DisposeNibReference(nib);
  return result;
}

OSStatus CBasePrintPanel::InitilaizeChildWindow(unsigned long context, ControlRef parentPane, CFBundleRef bundle,
                                                ppd_file_t* ppd) {
  for (CBasePrintPanel* child : childWindows_)
    if (child && child->InitializeUserPane(context, parentPane, bundle, ppd) != 0) break;
  return 0;
}

OSStatus CBasePrintPanel::InitializeUserPaneControl(WindowRef window, ControlRef parentPane, CFBundleRef bundle,
                                                    ppd_file_t* ppd) {
  for (CBaseControl* control : controls_)
    if (control) control->InitializeCtrl(window, parentPane, bundle, ppd);
  return 0;
}

// Each control is bound to the new window before its status is reset. The event handlers are not
// installed here, so a caller that needs them calls SetControlEventHandler as well.
OSStatus CBasePrintPanel::ReInitializeUserPaneControl(WindowRef window) {
  for (CBaseControl* control : controls_) {
    if (!control) continue;
    control->ReInitializeCtrl(window);
    control->ResetStatus();
  }
  return 0;
}

OSStatus CBasePrintPanel::SetControlEventHandler() {
  // The toolkit removes these handlers with their controls.
  static const EventHandlerUPP commandHandler = NewEventHandlerUPP(Control_DefaultCommandHandler);
  // The control itself is the handler's user data, so it has to live as long as the toolkit
  // control it is bound to. The UPP is static because every pane shares it, and so it is not
  // disposed of with any one of them.
  for (CBaseControl* control : controls_)
    if (control && control->GetControlRef())
      InstallEventHandler(GetControlEventTarget(control->GetControlRef()), commandHandler, 1, &kControlHit, control,
                          nullptr);
  return 0;
}

CFArrayRef CBasePrintPanel::GetPrintSupporttedListRef() { return nullptr; }

OSStatus CBasePrintPanel::ConstrainPanelControlFromPPD(ppd_file_t* ppd) {
  for (CBaseControl* control : installableControls_)
    if (control) control->ConstrainPanelControlFromPPD(ppd);
  return 0;
}

OSStatus CBasePrintPanel::Control_DefaultCommandHandler(EventHandlerCallRef, EventRef event, void* control) {
  if (control && GetEventKind(event) == 1) {
    auto* target = static_cast<CBaseControl*>(control);
    target->UIEventHandler();
    target->GetValueFromUI();
  }
  // Reporting the hit as not handled lets the toolkit go on with its own processing of the click.
  return eventNotHandledErr;
}

// Asks first, then reads the screen, then releases the child windows, so a press refused by
// OnClickPrintCommand leaves the controls' values untouched. Returning 0 marks the event as
// handled, which keeps it from the dialog's own print action; eventNotHandledErr passes it on and
// printing proceeds.
OSStatus CBasePrintPanel::Control_DefaultPrintBtnHandler(EventHandlerCallRef, EventRef event, void* userData) {
  if (!userData || GetEventClass(event) != FourCC("cntl") || GetEventKind(event) != 1) return eventNotHandledErr;
  auto* panel = static_cast<CBasePrintPanel*>(userData);
  if (!panel->OnClickPrintCommand()) return 0;
  panel->SetValueFromUIToControl();
  // A window that will not release also stops the press, though the pane's values have been read
  // from the screen by then.
  if (!panel->ReleaseChildWindow()) return 0;
  return eventNotHandledErr;
}

bool CBasePrintPanel::ReleaseChildWindow() {
  // Stops at the first refusal; windows earlier in the list have already been released and stay
  // so.
  for (CPopupWindowInPanel* child : childWindows_)
    if (child && child->ReleaseWindow() != 0) return false;
  return true;
}

void CBasePrintPanel::Describe(const PaneDescription& description) {
  containerID_ = description.containerID;
  nibName_ = description.nibName;
  windowName_ = description.windowName;
  extraHeight_ = description.extraHeight;
}

void CBasePrintPanel::BuildControls(const ControlTable& table) {
  // Only the address is kept and GetScrambledControls reads the rows again later, so the table
  // must outlive the pane.
  table_ = &table;
  for (const ControlRow& row : table.Rows()) {
    if (!row.make) continue;
    // builtControls_ owns the control, while controls_ receives the bare pointer, which stays
    // valid as more are added because only the owning pointers move.
    CBaseControl* control = builtControls_.emplace_back(row.make(row)).get();
    RunTimeAddNewControl(control);
    // The group is made on the first radio button that asks for it, so a pane without one has no
    // group. A grouped button is also in controls_ and takes part in every pass like the rest.
    if (auto* button = dynamic_cast<CRadioButton*>(control); button && row.inRadioGroup) {
      if (!radioGroup_) radioGroup_ = std::make_unique<CRadioGroup>();
      radioGroup_->RunTimeAddNewControl(button);
    }
  }
  for (const InstallableRow& row : table.InstallableRows()) {
    CBaseControl* control =
        builtControls_
            .emplace_back(std::make_unique<CInstallableControl>(row.optionKeyword, row.constraints, row.lockReasonKey))
            .get();
    // Kept in a list of their own, these receive the PPD constraints but are left out of the
    // passes that restore, store and summarise values.
    RunTimeAddNewInstallableControl(control);
  }
}

// Appends to ids without clearing it, which lets one vector gather the secret fields of the pane
// and of all its child windows. It goes by the table's rows, so it works before any control is
// bound.
void CBasePrintPanel::GetScrambledControls(std::vector<ControlID>& ids) const {
  if (table_)
    for (const ControlRow& row : table_->Rows())
      if (row.secret && row.id) ids.push_back(*row.id);
  for (const CBasePrintPanel* child : childWindows_)
    if (child) child->GetScrambledControls(ids);
}

// Answers the control's index, so the third one added gives 2. A null takes a slot too, which is
// why the loops test each entry. The list does not own the control; the caller keeps it alive.
std::int32_t CBasePrintPanel::RunTimeAddNewControl(CBaseControl* control) {
  if (control) control->SetOwnerPanel(this);
  controls_.push_back(control);
  return std::int32_t(controls_.size() - 1);
}

std::int32_t CBasePrintPanel::RunTimeAddNewInstallableControl(CBaseControl* control) {
  if (control) control->SetOwnerPanel(this);
  installableControls_.push_back(control);
  return std::int32_t(installableControls_.size() - 1);
}

std::int32_t CBasePrintPanel::RunTimeAddNewWindow(CPopupWindowInPanel* child) {
  // The link to the parent is what lets a child window without a bundle of its own find one
  // through GetBundle.
  if (child) child->parentPane_ = this;
  childWindows_.push_back(child);
  return std::int32_t(childWindows_.size() - 1);
}

// The session is remembered even when the printer's ID cannot be had, and later PPD lookups use
// it. A false answer means that this pane or one of its children has no current printer string;
// children after the failing one are not updated.
bool CBasePrintPanel::SetCurrentPrinterString(PMPrintSession session) {
  currentSession_ = session;
  // SetPrinterString appends, so the old text has to go first: otherwise changing from printer "A"
  // to "B" would leave "AB".
  if (!printerString_)
    printerString_.reset(CFStringCreateMutable(0));
  else
    CFStringDelete(printerString_.get(), CFRangeMake(0, CFStringGetLength(printerString_.get())));
  if (!SetPrinterString(session, printerString_.get())) return false;
  for (CBasePrintPanel* child : childWindows_)
    if (child && !child->SetCurrentPrinterString(session)) return false;
  return true;
}

CFBundleRef CBasePrintPanel::GetBundle() const {
  // InitializeUserPane sets bundle_. Until then a child window asks its parent, and a pane without
  // a parent uses the application's bundle, as the job-accounting pane does while it is being
  // constructed.
  if (bundle_) return bundle_;
  return parentPane_ ? parentPane_->GetBundle() : GetAppBundleRef();
}

ppd_file_t* CBasePrintPanel::GetPPDRefFromCurrentPrintSession() const {
  if (!currentSession_) return nullptr;
  ppd_file_t* ppd = nullptr;
  return GetPPDRefFromSession(currentSession_, &ppd) == 0 ? ppd : nullptr;
}

// Moves the control down by the pane's top and sideways by half the spare width. A control 400
// wide at left 0 in a pane 500 wide shifts by 50 and spans 50 to 450; one 511 wide gives -11 / 2 =
// -5. The pane's left edge serves only to find its width.
void AdjustControlBoundsCenter(ControlRef control, const Rect* pane) {
  Rect bounds{};
  GetControlBounds(control, &bounds);
  bounds.top = std::int16_t(bounds.top + pane->top);
  bounds.bottom = std::int16_t(bounds.bottom + pane->top);
  // Halved toward zero, so a container wider than the pane shifts left by half the excess.
  int shift = ((pane->right - pane->left) - (bounds.right - bounds.left)) / 2;
  bounds.left = std::int16_t(bounds.left + shift);
  bounds.right = std::int16_t(bounds.right + shift);
  SetControlBounds(control, &bounds);
}

OSStatus EmbedAndShowControl(ControlRef control, ControlRef parent) {
  // A control that could not be embedded stays hidden, and the caller gets the embedding's status.
  if (OSStatus status = EmbedControl(control, parent); status != 0) return status;
  return SetControlVisibility(control, true, false);
}

// Joins the printer's string and the reference key, so each printer has its own entry: "Office"
// and ".Mode" give "Office.Mode". The caller owns the new string and must release it. On failure
// the output is null, provided there was somewhere to put it.
bool CreateKeyWithCurrentPrinter(CFStringRef referenceKey, CFStringRef printerString, CFMutableStringRef* key) {
  if (!key) return false;
  *key = nullptr;
  if (!referenceKey || !printerString) return false;
  CFMutableStringRef made = CFStringCreateMutable(0);
  if (!made) return false;
  CFStringAppend(made, printerString);
  CFStringAppend(made, referenceKey);
  *key = made;
  return true;
}
