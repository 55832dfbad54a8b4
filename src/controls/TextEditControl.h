// An editable text field (user IDs, passwords, account and document names): a NUL-terminated
// UTF-8 text in 256-byte buffers, the key filter that screens every typed key, and the whole-text
// check against the record's limits and ranges, which reports a rejected text in the message
// window and puts the focus back. Every field's rules are its records: the one key filter below
// and the one whole-text check (TakesText) read them, whatever the pane.
//
// The data size is the length, in the printer's count, of the text the field took last: read from
// the screen (the whole text there, although the UI value keeps only its first units), shown on
// it, restored from the preferences, set to the default or cleared. It is written where one of
// those texts changes and nowhere else; the length check and the copy into the stored value read
// it.
#pragma once

#include "controls/BaseControl.h"

// What a field reads from the screen is cut to this many UTF-16 units; its data size still
// counts the whole text, so the length check sees a text that is too long.
inline constexpr CFIndex kTextEditReadUnits = 50;
inline constexpr std::size_t kTextValueSize = 256;

// The key filter every field with a KeyScreen installs on its screen control: the typed key goes
// through ScreenTypedKey (input/KeyChecks.h) with that field's maximum length and filter record.
// A screen control no live field installed it on lets every key through.
ControlKeyFilterResult TextFieldKeyFilter(ControlRef control, std::int16_t* keyCode, std::int16_t* charCode,
                                          EventModifiers* modifiers);

class CTextEditControl : public CBaseControl {
 public:
  CTextEditControl(const ControlID* controlID, const TextEditIniData* iniData, const ConstrainInfo* constrainInfo,
                   const TextEditFilterData* filterData, const ControlAccessInfo* accessInfo);
  // clang-format off
  ~CTextEditControl() override;                                                               // 32, 33

  using CBaseControl::InitializeCtrl;
  bool ReInitializeCtrl(WindowRef window) override;                                           // 1
  bool SetControlValueToUI() override;                                                        // 5
  bool SetControlValueToDefault() override;                                                   // 9
  bool SetUIValueToDefault() override;                                                        // 11
  bool SetExternalValueToUI(const void* block, std::int32_t size) override;                   // 25
  bool InitializeCtrl(WindowRef window, ControlRef paneControl, CFBundleRef bundle,
                      ppd_file_t* ppd) override;                                              // 28
  const void* GetDefaultDataBlk() override;                                                   // 38
  std::int32_t GetDefaultDataSize() override;                                                 // 39
  bool ConvertToTickectData(char* buffer) override;                                           // 47
  bool ConvertFromPreferenceString(const char* text) override;                                // 48
  bool ConvertToPreferenceString(char* buffer) override;                                      // 49
  void* GetValueFromUI() override;                                                            // 54
  bool SetValueFromUIToControl() override;                                                    // 56
  // An empty field passes; the panes that need a text check emptiness themselves.
  bool InvalidateData() override;                                                             // 57

  // Empties the field on screen and the UI value; the stored value stays until it is copied.
  virtual bool CorrectCtrlUI();                                                               // 61
  // The record's message in the modal message window, then the focus back into the field.
  virtual bool ShowErrMsg();                                                                  // 62
  // clang-format on

  // The stored text as a summary shows it: empty for no text, a text field's text decoded from
  // encoding, a secret as one U+FF65 mask character per counted character (at most 255); null
  // for a field of another tag. The caller releases it.
  CFStringRef CopySummaryValue(CFStringEncoding encoding) const;

  const TextEditIniData* GetIniData() const { return iniData_; }
  const TextEditFilterData* GetFilterData() const { return filterData_; }
  const char* GetUIText() const { return reinterpret_cast<const char*>(uiValue_.get()); }
  const char* GetStoredText() const { return reinterpret_cast<const char*>(value_.get()); }

 protected:
  // The whole-text check without its message: the limits of the record for a text of that
  // length in the printer's count, then the record's character ranges (when there is a text to
  // screen). An empty text passes.
  bool TakesText(const char* text, std::int32_t length) const;
  // Puts text into the stored or the UI value, cut to the buffer; the data size is its length.
  void TakeText(unsigned char* buffer, const char* text);
  // Writes a UTF-8 text into the field through the access info's set tag.
  bool WriteScreenText(const char* text);
  bool InstallKeyFilter(ControlPartCode part);

  const TextEditIniData* iniData_;
  const TextEditFilterData* filterData_;
  // The text last read from the screen holds a control character (pasted, set by a script): the
  // whole-text check refuses it and it is never copied into the stored value.
  bool screenHasControlCharacter_ = false;

 private:
  void ForgetScreenedControl();
  ControlRef screenedControl_ = nullptr;
};
