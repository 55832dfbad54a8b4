// The pane's popups (job type, document-name mode). A change is refused while a field that the
// new choice leaves in play holds a text the printer would reject; a popup that is disabled shows
// its first item; each reports a summary line.
#pragma once

#include "controls/ListControl.h"

class CPTListCtrl : public CListControl {
 public:
  // validateArray (null-terminated, may be null) is held by reference; both keys are copied and
  // may be null.
  CPTListCtrl(const ControlID* controlID, const ListPopupIniData* iniData, const ConstrainInfo* constrainInfo,
              const ControlAccessInfo* accessInfo, const ControlID* const* validateArray, CFStringRef summaryTitleKey,
              CFStringRef listTitleKey);
  // clang-format off
  ~CPTListCtrl() override;                                                                    // 32, 33

  using CListControl::InitializeCtrl;
  bool ReInitializeCtrl(WindowRef window) override;                                           // 1
  // An inactive popup is set to its first item before it is shown, and keeps it.
  bool SetControlValueToUI() override;                                                        // 5
  // Checks the validate array before a change; a refused change puts the popup back.
  bool UIEventHandler() override;                                                             // 6
  // Title and item text, whether or not the popup is usable.
  OSStatus GetSummaryText(CFMutableArrayRef titles, CFMutableArrayRef values) override;       // 15
  bool InitializeCtrl(WindowRef window, ControlRef paneControl, CFBundleRef bundle,
                      ppd_file_t* ppd) override;                                              // 28

  // Each field of the validate array checks its text; false at the first that refuses.
  virtual bool ValidateConstrains();                                                          // 63
  virtual bool ToGetSummaryText();                                                            // 64
  virtual bool InitializeTitle();                                                             // 65
  // clang-format on

 private:
  const ControlID* const* validateArray_;
  CFRef<CFStringRef> summaryTitleKey_;
  CFRef<CFStringRef> listTitleKey_;
};
