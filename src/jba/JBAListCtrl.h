// The job-accounting popups: the pane's account-mode popup, which keeps the account mode and
// stays out of reach of users who are not administrators, and the settings windows' popup that
// chooses between the login name and a typed user ID.
#pragma once

#include "controls/ListControl.h"

class CJBAListCtrl : public CListControl {
 public:
  // lockList (null-terminated, may be null) is held by reference.
  CJBAListCtrl(const ControlID* controlID, const ListPopupIniData* iniData, const ConstrainInfo* constrainInfo,
               const ControlAccessInfo* accessInfo, const ControlID* const* lockList);
  ~CJBAListCtrl() override;  // 32, 33

  // Each follows the shown item with the account mode; for a user who is not an administrator
  // the popup is left inactive afterwards, once it can be reached.
  bool UIEventHandler() override;            // 6
  bool SimulationUIEventHandler() override;  // 7
  // "JBA Account Mode" and the item of the current mode.
  OSStatus GetSummaryText(CFMutableArrayRef titles, CFMutableArrayRef values) override;  // 15
  // The pane comes to the front: from now on the popup can be reached, and is locked for a user
  // who is not an administrator. Until then nobody can pick from it, and the group database is
  // not asked: a dialog that never shows the pane (most prints) never walks it.
  OSStatus Open(unsigned long flags) override;  // 16

  // While all users share the settings (item 1), disables the lock list for a user who is not an
  // administrator; the administrator window asks each time it is shown.
  virtual bool InitializeConstrains();  // 63

  // 0-based index of the item last picked or shown; 1 before anything was shown.
  std::int32_t GetAccountMode() const { return accountMode_; }

 private:
  void FollowShownItem();
  void LockForNonAdministrator();

  std::int32_t accountMode_ = 1;
  const ControlID* const* lockList_;
  bool reachable_ = false;
};

class CJBAWndListCtrl : public CListControl {
 public:
  // clearList (null-terminated, may be null) is held by reference.
  CJBAWndListCtrl(const ControlID* controlID, const ListPopupIniData* iniData, const ConstrainInfo* constrainInfo,
                  const ControlAccessInfo* accessInfo, const ControlID* const* clearList);
  ~CJBAWndListCtrl() override;  // 32, 33

  // A change empties the fields of the clear list on screen before the constraint passes.
  bool UIEventHandler() override;  // 6
  // The UI value follows the shown item, so a later pick compares with what is shown.
  bool SimulationUIEventHandler() override;  // 7
  // "JBA Specify Name" and the stored item, while the details are given now.
  OSStatus GetSummaryText(CFMutableArrayRef titles, CFMutableArrayRef values) override;  // 15

  virtual bool ToGetSummaryText();  // 63

  // Empties each field of the clear list on screen, stopping at the first that refuses.
  void ClearUserIDPw();

 private:
  const ControlID* const* clearList_;
};

// The item key at 1-based item of a null-terminated key list; null outside the list.
CFStringRef MenuKeyAt(const CFStringRef* menuKeys, std::int32_t item);
