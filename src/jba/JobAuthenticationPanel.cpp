#include "jba/JobAuthenticationPanel.h"

#include "panel/Identity.h"

namespace {

const PaneDescription jbaPaneDescription = {{FourCC("jaup"), 1}, GetPDENibFileNameJBA(), CFSTR("Window"), 100};

// Until the settings windows and the print-time prompt are built from tables of their own, this
// one names their password fields for the encode array: rows without a class build nothing.
const ControlID jbaWndUserIDPwEtxtID = {FourCC("uptt"), 303};
const ControlID jbaWndAdminUserIDPwEtxtID = {FourCC("uptt"), 1303};
const ControlID jbaInputWndUserIDPwEtxtID = {FourCC("uptt"), 506};
const ControlTable jbaPasswordFieldsTable({
    {.id = &jbaWndUserIDPwEtxtID, .scrambled = true},
    {.id = &jbaWndAdminUserIDPwEtxtID, .scrambled = true},
    {.id = &jbaInputWndUserIDPwEtxtID, .scrambled = true},
});

}  // namespace

CJobAuthenticationPanel::CJobAuthenticationPanel() {
  Describe(jbaPaneDescription);
  BuildControls(jbaPasswordFieldsTable);
}

CJobAuthenticationPanel::~CJobAuthenticationPanel() = default;

CFArrayRef CJobAuthenticationPanel::GetPrinterSupporttedListRef() { return nullptr; }

bool CJobAuthenticationPanel::OnClickPrintCommand() {
  // The print-time prompt decides when it is due; without one printing goes on.
  if (!getbInputWndVisible()) printDecision_ = kPrintGoesOn;
  return printDecision_ == kPrintGoesOn;
}

std::int32_t CJobAuthenticationPanel::getAccountMode() const { return -1; }

bool CJobAuthenticationPanel::getbInputWndVisible() const { return false; }
