#include "Dialog.h"

#include <cups/ppd.h>

#include <filesystem>
#include <memory>
#include <string>

#include "DialogWindow.h"
#include "HostError.h"
#include "HostStrings.h"
#include "Pane.h"
#include "PaneBundle.h"
#include "ScriptedUser.h"
#include "credentials/CredentialStore.h"
#include "prefs/CFPreferences.h"
#include "printing/PrintingHost.h"
#include "stores/StoreFiles.h"

namespace {

// What the dialog tells the panes' Terminate when the user did not print.
constexpr OSStatus kPMCancel = -128;

// Why a pane that failed to initialize is out of the dialog, as far as the dialog can tell: the
// panes say only that they failed, so the reason names what they were given.
std::string WhyLeftOut(PaneName name, PMPrintSession session, OSStatus status) {
  const char* attribute = name == PaneName::PrintType ? "VQZPrintTypeSettings" : "VQZAccountingSettings";
  std::string why = "Initialize failed (" + std::to_string(status) + "): ";
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
  ppd_file_t* ppd = PMHostSessionGetPPD(session);
  ppd_attr_t* set = ppd ? ppdFindAttr(ppd, attribute, nullptr) : nullptr;
#pragma GCC diagnostic pop
  // A session without a PPD, a PPD without the attribute and an empty value all give this reason.
  // Only when the PPD does name a set is the bundle's side reported.
  if (!set || !set->value || !*set->value) return why + "the PPD has no *" + attribute + " attribute";
  return why + "the bundle has no usable resource set \"" + set->value + "\" (from the PPD's *" + attribute + ")";
}

class PrintDialog : public DialogActions {
 public:
  PrintDialog(const HostOptions& options, PMPrintSession session, HostResult& result, const JobSubmitter& submit)
      : session_(session),
        result_(result),
        submit_(submit),
        title_(PrintWindowTitle(!options.title.empty() || options.documentPath.empty()
                                    ? options.title
                                    : std::filesystem::path(options.documentPath).filename().string(),
                                options.queue)),
        bundle_(options.bundlePath, options.panes) {
    for (PaneName name : options.panes)
      panes_.push_back(std::make_unique<Pane>(name, bundle_.FactoryFor(name), result_.callbacks));
  }

  void Run(const FrontEndFactory& makeFrontEnd) {
    // The front end is made before Open, so window_ is still null here: the factory may keep the
    // DialogActions reference but must not ask it for the window or its buttons. An exception from
    // the factory passes straight out, as no pane has been set up yet.
    std::unique_ptr<DialogFrontEnd> user = makeFrontEnd(*this, result_.events);
    try {
      Open();
      user->CollectEvents();
      user->Run();
      Finish(*user);
    } catch (...) {
      // Whatever went wrong, every pane that was set up is taken down again.
      for (auto& pane : panes_) pane->Terminate(kPMCancel);
      // No HostResult comes out of a failed run, so what this returns is dropped.
      TakeRecordedEvents();
      throw;
    }
  }

  // DialogActions
  WindowRef DialogWindowRef() override { return window_->window(); }
  ControlRef PrintButton() override { return window_->printButton(); }
  ControlRef CancelButton() override { return window_->cancelButton(); }
  bool Ended() override { return ended_; }
  void Close() override { ended_ = true; }
  void ShowMessage(const std::string& text) override { window_->ShowMessage(text); }
  std::vector<PaneChoice> PaneChoices() override {
    std::vector<PaneChoice> choices;
    for (std::size_t i = 0; i < panes_.size(); ++i)
      choices.push_back({panes_[i]->name(), panes_[i]->title(), panes_[i]->shown(), front_ == static_cast<long>(i)});
    return choices;
  }
  bool ShowPane(PaneName name) override {
    for (std::size_t i = 0; i < panes_.size(); ++i)
      if (panes_[i]->name() == name) {
        if (!panes_[i]->shown()) return false;
        BringToFront(i);
        return true;
      }
    return false;
  }

 private:
  void Open() {
    window_ = std::make_unique<DialogWindow>(panes_.size());
    window_->SetTitle(title_);
    // The dialog's own handlers go on first, so the panes' Print hooks, installed while they are
    // built, run before the print action and may keep the dialog open.
    static const EventTypeSpec hit = {kEventClassControl, kEventControlHit};
    InstallEventHandler(GetControlEventTarget(window_->printButton()), PrintHit, 1, &hit, this, nullptr);
    InstallEventHandler(GetControlEventTarget(window_->cancelButton()), CancelHit, 1, &hit, this, nullptr);
    InstallEventHandler(GetControlEventTarget(window_->paneChooser()), ChooserHit, 1, &hit, this, nullptr);
    for (std::size_t i = 0; i < panes_.size(); ++i)
      if (panes_[i]->Prologue() == 0) window_->SetPaneSize(i, panes_[i]->horizontalSize(), panes_[i]->verticalSize());
    for (std::size_t i = 0; i < panes_.size(); ++i)
      if (panes_[i]->prologued())
        if (const OSStatus status = panes_[i]->Initialize(window_->userPane(i), session_); status != 0)
          RecordEvent("unavailable", {{"pane", PaneNameText(panes_[i]->name())},
                                      {"why", WhyLeftOut(panes_[i]->name(), session_, status)}});
    std::vector<std::string> titles;
    for (auto& pane : panes_)
      if (pane->shown()) titles.push_back(pane->title().empty() ? pane->text() : pane->title());
    window_->SetPaneTitles(titles);
    if (titles.empty()) window_->ShowNoPanes();
    window_->Layout();
    window_->Show();
    for (std::size_t i = 0; i < panes_.size(); ++i)
      if (panes_[i]->shown()) {
        BringToFront(i);
        break;
      }
  }

  void BringToFront(std::size_t index) {
    // Returning early keeps Close and Open paired: the pane in front is neither closed nor opened
    // twice.
    if (front_ == static_cast<long>(index)) return;
    if (front_ >= 0) panes_[front_]->Close();
    window_->BringPaneToFront(index);
    front_ = static_cast<long>(index);
    // The switch may come from ShowPane instead of the chooser, so the chooser's value is set to
    // match.
    SetControlValue(window_->paneChooser(), std::int16_t(ChooserItemOf(index)));
    panes_[index]->Open();
  }

  // The dialog's own Print action, after every pane's Print hook let the click through.
  static OSStatus PrintHit(EventHandlerCallRef, EventRef, void* data) {
    auto* dialog = static_cast<PrintDialog*>(data);
    bool printed = true;
    // Both panes remember their values in the same files: one write of each for the whole print.
    {
      CFPreferencesBatch preferences;
      CredentialStoreBatch credentials;
      for (auto& pane : dialog->panes_)
        if (pane->shown() && pane->Sync(dialog->session_, 0) != 0) printed = false;
      // The files are written here. Each failure is noted with its cause where it happens and
      // said in the result (Finish); an end that answers false with nothing noted held only the
      // shared values of someone who may not change them, and nothing the user chose is lost.
      preferences.End();
      credentials.End();
    }
    if (printed && dialog->submit_) {
      std::vector<TicketEntry> ticket;
      for (const PMTicketEntry& entry : PMHostTicketGetEntries(PMHostSessionGetTicket(dialog->session_)))
        ticket.emplace_back(entry.key, entry.value);
      const std::string refused = dialog->submit_(ticket, dialog->result_);
      if (!refused.empty()) {
        dialog->window_->ShowMessage(refused);
        return noErr;
      }
    }
    dialog->printed_ = printed;
    dialog->ended_ = true;
    return noErr;
  }

  // The chooser lists the panes that are in the dialog, in load order.
  std::size_t ChooserItemOf(std::size_t index) const {
    // Counts the shown panes up to and including index. With three panes and the middle one left
    // out, indexes 0, 1 and 2 give 1, 1 and 2.
    std::size_t item = 0;
    for (std::size_t i = 0; i <= index; ++i)
      if (panes_[i]->shown()) ++item;
    return item;
  }

  static OSStatus ChooserHit(EventHandlerCallRef, EventRef, void* data) {
    auto* dialog = static_cast<PrintDialog*>(data);
    const auto item = std::size_t(GetControlValue(dialog->window_->paneChooser()));
    // The shown() test is needed because a left-out pane gets the same item number as the shown
    // pane before it.
    for (std::size_t i = 0; i < dialog->panes_.size(); ++i)
      if (dialog->panes_[i]->shown() && dialog->ChooserItemOf(i) == item) dialog->BringToFront(i);
    return noErr;
  }

  static OSStatus CancelHit(EventHandlerCallRef, EventRef, void* data) {
    static_cast<PrintDialog*>(data)->ended_ = true;
    static_cast<PrintDialog*>(data)->cancelled_ = true;
    return noErr;
  }

  void Finish(DialogFrontEnd& user) {
    if (front_ >= 0) panes_[front_]->Close();
    window_->Hide();
    for (auto& pane : panes_)
      if (pane->shown()) pane->GetSummaryText(result_.summary);
    for (auto& pane : panes_) pane->Terminate(printed_ ? 0 : kPMCancel);
    user.CollectEvents();
    result_.printed = printed_;
    result_.cancelled = cancelled_ && !printed_;
    result_.notRemembered = StoreTakeFailure();
    if (printed_)
      for (const PMTicketEntry& entry : PMHostTicketGetEntries(PMHostSessionGetTicket(session_)))
        result_.ticket.emplace_back(entry.key, entry.value);
  }

  PMPrintSession session_;
  HostResult& result_;
  const JobSubmitter& submit_;
  std::string title_;
  PaneBundle bundle_;
  std::vector<std::unique_ptr<Pane>> panes_;
  std::unique_ptr<DialogWindow> window_;
  long front_ = -1;
  bool ended_ = false;
  bool printed_ = false;
  bool cancelled_ = false;
};

}  // namespace

HostResult RunPrintDialog(const HostOptions& options, PMPrintSession session, const FrontEndFactory& frontEnd,
                          const JobSubmitter& submit) {
  HostResult result;
  result.printer = options.printerID;
  PrintDialog dialog(options, session, result, submit);
  dialog.Run(frontEnd);
  return result;
}

HostResult RunPrintDialog(const HostOptions& options, PMPrintSession session, const std::vector<ScriptStep>& steps) {
  // Capturing steps by reference is enough, because the whole dialog runs before this call
  // returns.
  return RunPrintDialog(options, session, [&steps](DialogActions& dialog, std::vector<RecordedEvent>& events) {
    return std::make_unique<ScriptedUser>(steps, dialog, events);
  });
}
