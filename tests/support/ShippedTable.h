// Checks a window's control table against what the bundle ships: every row's screen control is in
// the window of the interface definition, inside its container when the window has one, and every
// key a row shows (title, summary heading, menu items, the filter's message) has a text in each
// language. A row added to a table is checked with nothing else to list.
#pragma once

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "bundle/StringsFile.h"
#include "controls/ControlTable.h"
#include "toolkit/Controls.h"
#include "toolkit/Nib.h"
#include "toolkit/Windows.h"

namespace vqtest {

inline std::vector<CFStringRef> ShownKeys(const ControlTable& table) {
  std::vector<CFStringRef> keys;
  for (const ControlRow& row : table.Rows()) {
    for (CFStringRef key : {row.titleKey, row.summaryKey})
      if (key) keys.push_back(key);
    if (row.filterData && row.filterData->messageKey) keys.push_back(row.filterData->messageKey);
    if (const ListPopupIniData* popup = row.iniData.As<ListPopupIniData>(); popup && popup->menuKeys)
      for (const CFStringRef* key = popup->menuKeys; *key; ++key) keys.push_back(*key);
    if (const CheckBoxIniData* box = row.iniData.As<CheckBoxIniData>(); box && box->titleKey)
      keys.push_back(box->titleKey);
    if (const RadioButtonIniData* radio = row.iniData.As<RadioButtonIniData>()) {
      for (CFStringRef key : {radio->titleKey, radio->summaryKey})
        if (key) keys.push_back(key);
    }
  }
  return keys;
}

// container: the window's container control, or null for a child window without one.
inline void ExpectTableShipped(const ControlTable& table, const std::string& bundle, const std::string& nibName,
                               CFStringRef windowName, const ControlID* container) {
  IBNibRef nib = nullptr;
  WindowRef window = nullptr;
  std::string error;
  ASSERT_EQ(CreateNibReferenceWithPath(bundle + "/Contents/Resources/" + nibName + ".nib", &nib, &error), noErr)
      << error;
  ASSERT_EQ(CreateWindowFromNib(nib, windowName, &window), noErr);
  ControlRef box = nullptr;
  if (container) {
    ASSERT_EQ(GetControlByID(window, container, &box), noErr);
  }
  for (const ControlRow& row : table.Rows()) {
    if (!row.make || !row.id) continue;
    const std::string name = FormatControlID(*row.id);
    ControlRef control = nullptr;
    EXPECT_EQ(GetControlByID(window, row.id, &control), noErr) << name << " is not in " << nibName;
    ControlRef parent = control;
    while (box && parent && parent != box) {
      ControlRef up = nullptr;
      if (GetSuperControl(parent, &up) != noErr) up = nullptr;
      parent = up;
    }
    if (box && control) {
      EXPECT_EQ(parent, box) << name << " lies outside the container";
    }
  }
  DisposeWindow(window);
  DisposeNibReference(nib);

  // Each language's own table: a lookup would fall back to English and hide a missing entry.
  for (const char* lang : {"en", "ja"}) {
    std::ifstream in(bundle + "/Contents/Resources/" + lang + ".lproj/Localizable.strings", std::ios::binary);
    ASSERT_TRUE(in) << lang;
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    StringsTable strings;
    ASSERT_TRUE(ParseStringsFile(bytes, strings, &error)) << lang << ": " << error;
    for (CFStringRef key : ShownKeys(table)) {
      auto entry = strings.find(CFStringGetUTF16(key));
      EXPECT_TRUE(entry != strings.end() && !entry->second.empty())
          << lang << ": no text for \"" << CFStringGetUTF8(key) << "\"";
    }
  }
}

}  // namespace vqtest
