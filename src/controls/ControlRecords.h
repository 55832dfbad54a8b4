// The static records that describe every control of the panes: which screen control it is, where
// its value goes in the ticket and the preferences, its initial and default values, the characters
// it admits and the controls each of its values acts on. Controls hold these records by reference
// and never copy or free them; the pane tables define them as aggregates.
#pragma once

#include <cstdint>
#include <initializer_list>

#include "core/CFString.h"
#include "input/InputFilters.h"
#include "toolkit/Controls.h"

// A null-terminated array of references to the ControlID records of the controls that one value
// acts on. A null list is an empty one.
using ConstraintList = const ControlID* const*;
// One constraint list per value index of the owning control (popup: item number - 1; check box
// and radio button: the value). A null entry acts on nothing.
using ConstraintTable = const ConstraintList*;

struct ConstrainInfo {
  ConstraintTable disableTable;  // disabled while the control has that value
  ConstraintTable hideTable;     // hidden while the control has that value
  ConstraintTable updateTable;   // Update() runs when the control changes to that value
};

// Whose preference a control keeps.
enum class PreferenceScope {
  kCurrentUser,  // kCFPreferencesCurrentUser
  kAnyUser,      // kCFPreferencesAnyUser: shared by all users of the host
  kNone,         // the control keeps no preference
};

// The kCFPreferences user of a scope; null for kNone.
CFStringRef PreferenceUserOf(PreferenceScope scope);

struct ControlAccessInfo {
  OSType getTag;          // data tag a text field's text is read with; 0 for choice controls
  OSType setTag;          // data tag a text is written with; 0 for choice controls
  PreferenceScope scope;  // whose preference prefKey names; kNone with no prefKey
  CFStringRef ticketKey;  // null: the control writes nothing to the ticket
  CFStringRef prefKey;    // null: the control keeps no preference
};

// iniValue is -1 in every table: no value has been shown yet, so the first showing counts as a
// change and applies the constraints of what it shows.
struct ListPopupIniData {
  std::int32_t defaultValue;  // 1-based item number
  std::int32_t iniValue;
  const CFStringRef* menuKeys;  // localized-string keys of the items, null-terminated
};

struct CheckBoxIniData {
  std::int32_t defaultValue;  // 0 off, 1 on
  std::int32_t iniValue;
  CFStringRef titleKey;  // null: the title of the interface definition stays
};

struct RadioButtonIniData {
  std::int32_t defaultValue;  // exactly one button of a group has 1
  std::int32_t iniValue;
  CFStringRef titleKey;
  CFStringRef summaryKey;  // heading the selected button reports itself under; null: no summary line
};

// Lengths are in the printer's single/double-byte count (GetControlLength), not in characters.
struct TextEditIniData {
  char initialText[256];  // UTF-8, NUL-terminated
  char defaultText[256];
  std::int32_t minLength;  // 0 also admits an empty text
  std::int32_t maxLength;  // typing stops here
};

struct InstallableOptionChoiceRow {
  const char* choice;  // a PPD choice keyword; null ends the table
  ConstraintList list;
};

struct InstallableOptionConstrainInfo {
  const InstallableOptionChoiceRow* choiceTable;
};

// Load-time initialisation of a file's encoding for stored texts (its currentPDEEncoding): a
// namespace-scope ControlRecordsInit runs while the bundle loads, before any factory is called.
class ControlRecordsInit {
 public:
  ControlRecordsInit(CFStringEncoding& encoding, CFStringEncoding (*source)());
};
