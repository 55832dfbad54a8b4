// Opening the fixture PPDs, and naming the choices an index entry points at.
#pragma once

#include <cups/ppd.h>
#include <gtest/gtest.h>
#include <strings.h>

#include <algorithm>
#include <cctype>
#include <map>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <vector>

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
inline void Mark(ppd_file_t* ppd, const char* option, const char* choice) { ppdMarkOption(ppd, option, choice); }

// The choice an entry points at, or null when the PPD has none there.
inline ppd_choice_t* ChoiceAt(ppd_file_t* ppd, const x_constraints& at) {
  if (at.groupIndex >= ppd->num_groups) return nullptr;
  const ppd_group_t& g = ppd->groups[at.groupIndex];
  if (at.optionIndex >= g.num_options) return nullptr;
  const ppd_option_t& o = g.options[at.optionIndex];
  return at.choiceIndex < o.num_choices ? &o.choices[at.choiceIndex] : nullptr;
}

// What IsPPDChoiceConflicted answers by definition: whether a choice that an entry under the key
// names is marked, every entry read.
inline bool MarkedUnder(ppd_file_t* ppd, const PPDConstraintIndex& index, const std::string& key) {
  for (const x_constraints& at : index.Find(key)) {
    if (const ppd_choice_t* c = ChoiceAt(ppd, at); c && c->marked) return true;
  }
  return false;
}

// Marks choices at random through every way a dialog or a driver's pane marks them (libcups's
// ppdMarkOption and ppdMarkDefaults, PPDMarkOption, custom page sizes, unknown choices, keywords
// in another case) and after each step asks the keys that point into the option just marked and
// a few others, so that what a query remembers of earlier marks goes stale in every way;
// IsPPDChoiceConflicted must answer as reading every entry does.
inline void ExpectQueriesFollowTheMarks(ppd_file_t* ppd, const PPDConstraintIndex& index, unsigned seed, int steps) {
  std::vector<std::string> keys;
  std::map<const ppd_option_t*, std::set<std::string>> keysInto;
  index.ForEach([&](std::string_view key, const x_constraints& at) {
    if (keys.empty() || keys.back() != key) keys.emplace_back(key);
    if (const ppd_choice_t* c = ChoiceAt(ppd, at)) keysInto[c->option].emplace(key);
  });
  std::sort(keys.begin(), keys.end());
  keys.erase(std::unique(keys.begin(), keys.end()), keys.end());
  ASSERT_FALSE(keys.empty());
  std::vector<ppd_option_t*> options;
  for (int g = 0; g < ppd->num_groups; ++g) {
    for (int o = 0; o < ppd->groups[g].num_options; ++o) options.push_back(&ppd->groups[g].options[o]);
    for (int s = 0; s < ppd->groups[g].num_subgroups; ++s)
      for (int o = 0; o < ppd->groups[g].subgroups[s].num_options; ++o)
        options.push_back(&ppd->groups[g].subgroups[s].options[o]);
  }
  ASSERT_FALSE(options.empty());

  std::mt19937 random(seed);
  auto pick = [&](std::size_t n) { return std::uniform_int_distribution<std::size_t>(0, n - 1)(random); };
  int conflicts = 0, checks = 0;
  for (int step = 0; step < steps; ++step) {
    ppd_option_t* option = options[pick(options.size())];
    std::string keyword = option->keyword;
    std::string choice =
        option->num_choices > 0 && pick(10) != 0 ? option->choices[pick(option->num_choices)].choice : "NoSuchChoice";
    if (pick(8) == 0)
      std::transform(keyword.begin(), keyword.end(), keyword.begin(),
                     [](unsigned char k) { return char(std::tolower(k)); });
    std::string how;
    const int way = int(pick(7));
    if (way >= 5) keyword = "PageSize";
    switch (way) {
      case 0:
        ppdMarkDefaults(ppd);
        how = "ppdMarkDefaults";
        break;
      case 1:
      case 2:
        ppdMarkOption(ppd, keyword.c_str(), choice.c_str());
        how = "ppdMarkOption " + keyword + " " + choice;
        break;
      case 3:
      case 4:
        PPDMarkOption(ppd, &index, keyword.c_str(), choice.c_str());
        how = "PPDMarkOption " + keyword + " " + choice;
        break;
      case 5:
        PPDMarkOption(ppd, &index, "PageSize", "Custom.200x300");
        how = "PPDMarkOption PageSize Custom.200x300";
        break;
      default:
        ppdMarkOption(ppd, "PageSize", "Custom.300x200");
        how = "ppdMarkOption PageSize Custom.300x200";
        break;
    }
    // The option marked, and the one whose marks marking it clears.
    auto touched = [&](const char* other) {
      auto same = [&](const char* a, const char* b) { return strcasecmp(a, b) == 0; };
      if (same(other, keyword.c_str())) return true;
      for (auto [a, b] : {std::pair("PageSize", "PageRegion"), std::pair("InputSlot", "ManualFeed")})
        if ((same(keyword.c_str(), a) && same(other, b)) || (same(keyword.c_str(), b) && same(other, a))) return true;
      return false;
    };
    std::vector<std::string> asked;
    for (const ppd_option_t* marked : options)
      if (touched(marked->keyword)) asked.insert(asked.end(), keysInto[marked].begin(), keysInto[marked].end());
    for (int q = 0; q < 8; ++q) asked.push_back(keys[pick(keys.size())]);
    for (const std::string& key : asked) {
      const std::size_t colon = key.find(':');
      const std::string o = key.substr(0, colon), c = colon == std::string::npos ? "" : key.substr(colon + 1);
      const bool answer = IsPPDChoiceConflicted(ppd, &index, o.c_str(), c.c_str());
      ASSERT_EQ(answer, MarkedUnder(ppd, index, key))
          << "step " << step << " of seed " << seed << ", after " << how << ", asking " << key;
      conflicts += answer ? 1 : 0;
      ++checks;
    }
  }
  // Both answers came up.
  EXPECT_GT(conflicts, 0);
  EXPECT_LT(conflicts, checks);
}
