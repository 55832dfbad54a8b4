// A window's controls as one table. Each row names, in the window's control order (the order of
// every pass: binding, constraints, checks, summary lines, preference and ticket writes), one
// control: its screen control, its class, its records, its keys and whether its value is a secret.
// The panel builds its controls from the rows (CBasePrintPanel::BuildControls). A secret row's
// value goes into the ticket scrambled (the ControlIDs of the secret rows make up the pane's encode
// array) and is remembered in the credential store, never in the preference files. Nothing of this
// is listed anywhere else, and the records a row names are read, never written.
//
// A table file defines its ControlIDs and records first, each rule with its reason beside it, and
// the table last.
#pragma once

#include <initializer_list>
#include <type_traits>
#include <vector>

#include "controls/BaseControl.h"

struct ControlRow;
// Creates the row's control; MakeControl<Class> below is the maker of every class.
using ControlMaker = CBaseControl* (*)(const ControlRow& row);

// The initial data of a row: a popup's, a check box's, a radio button's or a text field's record,
// or none. A class receives the kind its constructor takes, or null when the row holds another.
class ControlIniRecord {
 public:
  constexpr ControlIniRecord() = default;
  constexpr ControlIniRecord(const ListPopupIniData* data) : list_(data) {}
  constexpr ControlIniRecord(const CheckBoxIniData* data) : checkBox_(data) {}
  constexpr ControlIniRecord(const RadioButtonIniData* data) : radio_(data) {}
  constexpr ControlIniRecord(const TextEditIniData* data) : text_(data) {}

  template <class Record>
  constexpr const Record* As() const {
    if constexpr (std::is_same_v<Record, ListPopupIniData>) return list_;
    if constexpr (std::is_same_v<Record, CheckBoxIniData>) return checkBox_;
    if constexpr (std::is_same_v<Record, RadioButtonIniData>) return radio_;
    if constexpr (std::is_same_v<Record, TextEditIniData>) return text_;
  }

 private:
  const ListPopupIniData* list_ = nullptr;
  const CheckBoxIniData* checkBox_ = nullptr;
  const RadioButtonIniData* radio_ = nullptr;
  const TextEditIniData* text_ = nullptr;
};

// One control. Rows are written with designated initialisers in this field order; what a row
// leaves out is null or false.
struct ControlRow {
  const ControlID* id = nullptr;  // the named ControlID record that constraint lists refer to
  ControlMaker make = nullptr;    // the class: MakeControl<CPTListCtrl>
  ControlIniRecord iniData{};
  const ConstrainInfo* constrainInfo = nullptr;
  const TextEditFilterData* filterData = nullptr;
  const ControlAccessInfo* accessInfo = nullptr;  // where the value goes in the ticket and the preferences
  bool secret = false;                            // a password: scrambled in the ticket, kept as a credential
  CFStringRef titleKey = nullptr;                 // a label's, button's or popup's title
  CFStringRef summaryKey = nullptr;               // the heading of the control's summary line
  ConstraintList list = nullptr;                  // the class's own list: a validate, clear or lock list
  bool optional = false;           // text fields that take it: an empty text, and one of blanks only, pass
  CFStringRef pageName = nullptr;  // a help button's page
  bool inRadioGroup = false;       // a radio button of the window's one radio group
};

// An installable PPD option: the choices of the option and the controls each one disables.
struct InstallableRow {
  const char* optionKeyword;
  const InstallableOptionConstrainInfo* constraints;
  // The localized-string key of the help tag each disabled control gets: why it is locked.
  CFStringRef lockReasonKey = nullptr;
};

class ControlTable {
 public:
  ControlTable(std::initializer_list<ControlRow> rows, std::initializer_list<InstallableRow> installable = {});

  const std::vector<ControlRow>& Rows() const { return rows_; }
  const std::vector<InstallableRow>& InstallableRows() const { return installable_; }

 private:
  std::vector<ControlRow> rows_;
  std::vector<InstallableRow> installable_;
};

// How every class is built from a row: the class gets the row's fields in the order its
// constructor takes them. The forms are those of the framework's and the panes' classes:
//   (id)                                                       plain buttons
//   (id, title)                                                titled buttons, group boxes
//   (id, title, page)                                          help buttons
//   (id, popup, constraints, access[, list])                   popups (list: clear or lock list)
//   (id, popup, constraints, access, list, summary, title)     popups that report a summary line
//   (id, check box, constraints, access)                       check boxes
//   (id, radio, constraints, access[, list])                   radio buttons (list: validate list)
//   (id, text, constraints, filter, access[, key[, optional]]) fields and labels
// A field or label that takes one key gets the summary heading when the row has one, else the
// title. A class with another form gets a maker of its own.
template <class C>
CBaseControl* NewControl(const ControlRow& r) {
  using Id = const ControlID*;
  using Access = const ControlAccessInfo*;
  using Cinfo = const ConstrainInfo*;
  using Filter = const TextEditFilterData*;
  using Popup = const ListPopupIniData*;
  using Check = const CheckBoxIniData*;
  using Radio = const RadioButtonIniData*;
  using Text = const TextEditIniData*;
  const CFStringRef key = r.summaryKey ? r.summaryKey : r.titleKey;
  if constexpr (std::is_constructible_v<C, Id, Popup, Cinfo, Access, ConstraintList, CFStringRef, CFStringRef>)
    return new C(r.id, r.iniData.As<ListPopupIniData>(), r.constrainInfo, r.accessInfo, r.list, r.summaryKey,
                 r.titleKey);
  else if constexpr (std::is_constructible_v<C, Id, Popup, Cinfo, Access, ConstraintList>)
    return new C(r.id, r.iniData.As<ListPopupIniData>(), r.constrainInfo, r.accessInfo, r.list);
  else if constexpr (std::is_constructible_v<C, Id, Popup, Cinfo, Access>)
    return new C(r.id, r.iniData.As<ListPopupIniData>(), r.constrainInfo, r.accessInfo);
  else if constexpr (std::is_constructible_v<C, Id, Check, Cinfo, Access>)
    return new C(r.id, r.iniData.As<CheckBoxIniData>(), r.constrainInfo, r.accessInfo);
  else if constexpr (std::is_constructible_v<C, Id, Radio, Cinfo, Access, ConstraintList>)
    return new C(r.id, r.iniData.As<RadioButtonIniData>(), r.constrainInfo, r.accessInfo, r.list);
  else if constexpr (std::is_constructible_v<C, Id, Radio, Cinfo, Access>)
    return new C(r.id, r.iniData.As<RadioButtonIniData>(), r.constrainInfo, r.accessInfo);
  else if constexpr (std::is_constructible_v<C, Id, Text, Cinfo, Filter, Access, CFStringRef, bool>)
    return new C(r.id, r.iniData.As<TextEditIniData>(), r.constrainInfo, r.filterData, r.accessInfo, key, r.optional);
  else if constexpr (std::is_constructible_v<C, Id, Text, Cinfo, Filter, Access, CFStringRef>)
    return new C(r.id, r.iniData.As<TextEditIniData>(), r.constrainInfo, r.filterData, r.accessInfo, key);
  else if constexpr (std::is_constructible_v<C, Id, Text, Cinfo, Filter, Access>)
    return new C(r.id, r.iniData.As<TextEditIniData>(), r.constrainInfo, r.filterData, r.accessInfo);
  else if constexpr (std::is_constructible_v<C, Id, CFStringRef, CFStringRef>)
    return new C(r.id, r.titleKey, r.pageName);
  else if constexpr (std::is_constructible_v<C, Id, CFStringRef>)
    return new C(r.id, r.titleKey);
  else if constexpr (std::is_constructible_v<C, Id>)
    return new C(r.id);
  else
    static_assert(std::is_constructible_v<C, Id>, "no row form matches this class's constructor");
}

// The maker of every class; the control learns from its row whether its value is a secret.
template <class C>
CBaseControl* MakeControl(const ControlRow& r) {
  CBaseControl* control = NewControl<C>(r);
  if (r.secret) control->KeepSecret();
  return control;
}
