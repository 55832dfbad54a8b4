// The job-accounting text fields. Each shows one message for every way its text can be wrong, and
// a field that is disabled or hidden is never checked. The row says whether a field is optional:
//
//   field                        row          empty       blanks only   else wrong
//   user ID, every window        required     "Warning32" "Warning32"   "Warning32"
//   password, every window       optional     accepted    4 to 12 pass  "Warning33"
//   login name, settings window  never checked
//
// The settings windows summarise the stored values only when the details are given now: the user
// ID or the login name, whichever the window's popup chose, and the password as one mask
// character per byte. A hidden field of a settings window keeps the preference it had; the
// prompt's fields always store theirs.
#pragma once

#include "controls/TextEditControl.h"

// The password of a settings window, and the base of the others.
class CJBAWndTextEditCtrl : public CTextEditControl {
 public:
  // Keeps its own copy of summaryTitleKey (may be null: no summary line). An optional field takes
  // an empty text and one of blanks only; a required one refuses both.
  CJBAWndTextEditCtrl(const ControlID* controlID, const TextEditIniData* iniData, const ConstrainInfo* constrainInfo,
                      const TextEditFilterData* filterData, const ControlAccessInfo* accessInfo,
                      CFStringRef summaryTitleKey, bool optional);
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
  // Whether the pane's mode keeps accounts and the settings window takes the details now; false
  // outside a settings window.
  bool SummarisedNow() const;
  // The settings window's popup chose the login name; false outside one.
  bool LoginNameChosen() const;

 private:
  CFRef<CFStringRef> summaryTitleKey_;
  bool optional_;
};

// The user ID of a settings window: summarised only while the window's popup chose a typed one.
class CJBAWndUserIDTextEditCtrl : public CJBAWndTextEditCtrl {
 public:
  using CJBAWndTextEditCtrl::CJBAWndTextEditCtrl;
  ~CJBAWndUserIDTextEditCtrl() override;  // 32, 33

  bool ToGetSummaryText() override;  // 64
};

// The login name of whoever runs the dialog: filled in at construction, never stored, never
// checked; every restore gives the field its default, so the ticket always carries the name.
class CJBAWndLoginTECtrl : public CJBAWndTextEditCtrl {
 public:
  // Keeps its own copy of iniData, whose initial and default texts become the login name.
  CJBAWndLoginTECtrl(const ControlID* controlID, const TextEditIniData* iniData, const ConstrainInfo* constrainInfo,
                     const TextEditFilterData* filterData, const ControlAccessInfo* accessInfo,
                     CFStringRef summaryTitleKey, bool optional);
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

// The user ID and the password of the prompt.
class CJBAInputWndTextEditCtrl : public CJBAWndTextEditCtrl {
 public:
  using CJBAWndTextEditCtrl::CJBAWndTextEditCtrl;
  ~CJBAInputWndTextEditCtrl() override;  // 32, 33

  // Stored even while hidden, so the next prompt offers what this one took.
  bool SetValueToPreference() override;  // 12
};
