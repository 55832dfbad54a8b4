// The pane's text fields. They differ in when a text is checked and which message a refused text
// shows:
//
//   class                 empty, minimum above 0   blanks only      too long, bad character
//   CPTUITextEditCtrl     "Message42"              its message      its message      (user ID)
//   CPTTextEditCtrl       its message              its message      its message
//   CPTTextEditCtrlExt1   its message              accepted         its message      (document name)
//   CPTTextEditCtrlExt    its message              accepted         its message      (password)
//
// A field that is disabled or hidden is never checked. None reacts to another control's update
// pass, so switching the job type never clears what the user typed.
#pragma once

#include "controls/TextEditControl.h"

class CPTTextEditCtrl : public CTextEditControl {
 public:
  // Keeps its own copy of titleKey (may be null), the heading of its summary line.
  CPTTextEditCtrl(const ControlID* controlID, const TextEditIniData* iniData, const ConstrainInfo* constrainInfo,
                  const TextEditFilterData* filterData, const ControlAccessInfo* accessInfo, CFStringRef titleKey);
  // clang-format off
  ~CPTTextEditCtrl() override;                                                                // 32, 33

  // The stored text, decoded; a password as one mask character per counted character.
  OSStatus GetSummaryText(CFMutableArrayRef titles, CFMutableArrayRef values) override;       // 15
  OSStatus Update() override;                                                                 // 50
  bool InvalidateData() override;                                                             // 57
  // Refuses an empty text when the field needs one.
  bool PreInvalidateData() override;                                                          // 58
  bool CorrectCtrlUI() override;                                                              // 61

  virtual bool ToValidate();                                                                  // 63
  virtual bool ToGetSummaryText();                                                            // 64
  // clang-format on

  using CTextEditControl::ShowErrMsg;
  // messageKey's text in the message window, then the focus back into the field; nothing
  // without filter data or a key.
  void ShowErrMsg(CFStringRef messageKey);

 protected:
  // Takes the focus out of the field, so that the text read next is the one the user finished.
  void ClearFieldFocus();

 private:
  CFRef<CFStringRef> titleKey_;
};

// The password: shows its stored text only while the pane restores its values, so a typed
// password is never put back from anywhere else.
class CPTTextEditCtrlExt : public CPTTextEditCtrl {
 public:
  using CPTTextEditCtrl::CPTTextEditCtrl;
  // clang-format off
  ~CPTTextEditCtrlExt() override;                                                             // 32, 33

  bool SetControlValueToUI() override;                                                        // 5
  bool InvalidateData() override;                                                             // 57
  // clang-format on
};

// The document name: blanks are a valid name.
class CPTTextEditCtrlExt1 : public CPTTextEditCtrl {
 public:
  using CPTTextEditCtrl::CPTTextEditCtrl;
  // clang-format off
  ~CPTTextEditCtrlExt1() override;                                                            // 32, 33

  bool InvalidateData() override;                                                             // 57
  // clang-format on
};

// The user ID: an empty one asks for "Message42".
class CPTUITextEditCtrl : public CPTTextEditCtrl {
 public:
  using CPTTextEditCtrl::CPTTextEditCtrl;
  // clang-format off
  ~CPTUITextEditCtrl() override;                                                              // 32, 33

  bool PreInvalidateData() override;                                                          // 58
  // clang-format on
};
