// The job-accounting text fields. Each shows one message for every way its text can be wrong, and
// a field that is disabled or hidden is never checked:
//
//   class                          field                      empty       blanks only   else wrong
//   CJBAWndTextEditCtrlExt         user ID, settings windows  "Warning32" "Warning32"   "Warning32"
//   CJBAWndTextEditCtrlExtPwd      password, settings windows accepted    4 to 12 pass  "Warning33"
//   CJBAWndLoginTECtrl             login name                 never checked
//   CJBAInputWndTextEditCtrlExt    user ID, prompt            "Warning32" "Warning32"   "Warning32"
//   CJBAInputWndTextEditCtrl       password, prompt           accepted    4 to 12 pass  "Warning33"
//
// The settings windows summarise the stored values only when the details are given now: the user
// ID or the login name, whichever the window's popup chose, and the password as one mask
// character per byte. A hidden field of a settings window keeps the preference it had; the
// prompt's fields always store theirs.
#pragma once

#include "controls/TextEditControl.h"

class CJBAWndTextEditCtrl : public CTextEditControl {
 public:
  // Keeps its own copy of summaryTitleKey (may be null: no summary line). blanksPass lets a text
  // of blanks only through.
  CJBAWndTextEditCtrl(const ControlID* controlID, const TextEditIniData* iniData, const ConstrainInfo* constrainInfo,
                      const TextEditFilterData* filterData, const ControlAccessInfo* accessInfo,
                      CFStringRef summaryTitleKey, bool blanksPass);
  ~CJBAWndTextEditCtrl() override;  // 32, 33

  bool SetValueToPreference() override;                                                  // 12
  OSStatus GetSummaryText(CFMutableArrayRef titles, CFMutableArrayRef values) override;  // 15
  bool InvalidateData() override;                                                        // 57
  bool ShowErrMsg() override;                                                            // 62

  // Reads the screen; true when the field is enabled and visible and so is to be checked.
  virtual bool ToValidate();        // 63
  virtual bool ToGetSummaryText();  // 64

  // messageKey's text in the job-accounting message window, until the user closes it.
  void Display(CFBundleRef bundle, CFStringRef messageKey);

 protected:
  // The settings window's answers, false outside one; and whether the pane's mode is 0 or 1.
  bool DetailsAtPrint() const;
  bool LoginNameChosen() const;
  bool InAccountMode() const;

 private:
  CFRef<CFStringRef> summaryTitleKey_;
  bool blanksPass_;
};

// The user ID of a settings window: required, 1 to 32.
class CJBAWndTextEditCtrlExt : public CJBAWndTextEditCtrl {
 public:
  using CJBAWndTextEditCtrl::CJBAWndTextEditCtrl;
  ~CJBAWndTextEditCtrlExt() override;  // 32, 33

  bool InvalidateData() override;  // 57
  // Only while the window's popup chose a typed user ID.
  bool ToGetSummaryText() override;  // 64
};

// The password of a settings window.
class CJBAWndTextEditCtrlExtPwd : public CJBAWndTextEditCtrl {
 public:
  using CJBAWndTextEditCtrl::CJBAWndTextEditCtrl;
  ~CJBAWndTextEditCtrlExtPwd() override;  // 32, 33
};

// The login name of whoever runs the dialog: filled in at construction, never stored, never
// checked; every restore gives the field its default, so the ticket always carries the name.
class CJBAWndLoginTECtrl : public CJBAWndTextEditCtrl {
 public:
  // Keeps its own copy of iniData, whose initial and default texts become the login name.
  CJBAWndLoginTECtrl(const ControlID* controlID, const TextEditIniData* iniData, const ConstrainInfo* constrainInfo,
                     const TextEditFilterData* filterData, const ControlAccessInfo* accessInfo,
                     CFStringRef summaryTitleKey, bool blanksPass);
  ~CJBAWndLoginTECtrl() override;  // 32, 33

  bool GetValueToPreference() override;  // 13
  bool InvalidateData() override;        // 57
  // Only while the window's popup chose the login name.
  bool ToGetSummaryText() override;  // 64

  // The login name when it is printable ASCII (cut to the field's maximum), else "UnknownUser".
  virtual void SetLoginName();  // 65

 private:
  TextEditIniData loginIniData_{};
};

// The password of the prompt.
class CJBAInputWndTextEditCtrl : public CJBAWndTextEditCtrl {
 public:
  using CJBAWndTextEditCtrl::CJBAWndTextEditCtrl;
  ~CJBAInputWndTextEditCtrl() override;  // 32, 33

  // Stored even while hidden, so the next prompt offers what this one took.
  bool SetValueToPreference() override;  // 12
};

// The user ID of the prompt: required, 1 to 32.
class CJBAInputWndTextEditCtrlExt : public CJBAInputWndTextEditCtrl {
 public:
  using CJBAInputWndTextEditCtrl::CJBAInputWndTextEditCtrl;
  ~CJBAInputWndTextEditCtrlExt() override;  // 32, 33

  bool PreInvalidateData() override;  // 58
};
