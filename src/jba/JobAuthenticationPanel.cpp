#include "jba/JobAuthenticationPanel.h"

#include "panel/Identity.h"

CJobAuthenticationPanel::CJobAuthenticationPanel() {
  containerID_ = {FourCC("jaup"), 1};
  nibName_ = GetPDENibFileNameJBA();
  windowName_ = CFSTR("Window");
  extraHeight_ = 100;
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
