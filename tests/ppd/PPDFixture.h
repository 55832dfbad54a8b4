// Opening the fixture PPDs, and naming the choices an index entry points at.
#pragma once

#include <cups/ppd.h>
#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>

#include "ppd/PPDConstraints.h"

#pragma GCC diagnostic ignored "-Wdeprecated-declarations"

struct PPDCloser {
  void operator()(ppd_file_t* ppd) const { ppdClose(ppd); }
};
using PPDHandle = std::unique_ptr<ppd_file_t, PPDCloser>;

inline PPDHandle OpenPPD(const std::string& path) {
  PPDHandle ppd(ppdOpenFile(path.c_str()));
  if (!ppd) {
    int line = 0;
    ADD_FAILURE() << path << ": " << ppdErrorString(ppdLastError(&line)) << " on line " << line;
  }
  return ppd;
}

inline PPDHandle OpenFixture(const char* name) {
  return OpenPPD(std::string(VQPDE_TEST_DATA) + "/ppd/helpers/" + name);
}

// "Option:Choice" of the PPD's own spelling for an entry, or "?" when it names no choice.
inline std::string ChoiceName(ppd_file_t* ppd, const x_constraints& at) {
  if (at.groupIndex >= ppd->num_groups) return "?";
  const ppd_group_t& g = ppd->groups[at.groupIndex];
  if (at.optionIndex >= g.num_options) return "?";
  const ppd_option_t& o = g.options[at.optionIndex];
  if (at.choiceIndex >= o.num_choices) return "?";
  return std::string(o.keyword) + ":" + o.choices[at.choiceIndex].choice;
}

// Every entry of the index as "key -> Option:Choice".
inline std::multiset<std::string> Entries(ppd_file_t* ppd, const PPDConstraintIndex& index) {
  std::multiset<std::string> entries;
  index.ForEach([&](std::string_view key, const x_constraints& at) {
    entries.insert(std::string(key) + " -> " + ChoiceName(ppd, at));
  });
  return entries;
}

// Marks exactly the given choice of its option, through libcups.
inline void Mark(ppd_file_t* ppd, const char* option, const char* choice) {
  ppdMarkOption(ppd, option, choice);
}
