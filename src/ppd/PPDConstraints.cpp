#include "ppd/PPDConstraints.h"

#include <strings.h>

#include <cstring>
#include <limits>

// libcups marks the whole PPD API deprecated; it is still the one parser the panes share.
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"

namespace {

constexpr int kMaxPosition = std::numeric_limits<std::uint16_t>::max();

bool SameKeyword(const char* a, const char* b) { return strcasecmp(a, b) == 0; }

bool IsUsableChoice(const ppd_option_t& option, int choice) {
  if (choice < 1) return false;
  const char* keyword = option.choices[choice].choice;
  return !SameKeyword(keyword, "None") && !SameKeyword(keyword, "Off") && !SameKeyword(keyword, "False");
}

std::string MakeKey(const char* option, const char* choice) {
  std::string key(option);
  key += ':';
  key += choice;
  return key;
}

// A position beyond what x_constraints can hold would name another choice, so such groups,
// options and choices are left out of the index rather than wrapped around.
int Positions(int count) { return count < 0 ? 0 : (count > kMaxPosition + 1 ? kMaxPosition + 1 : count); }

struct FoundOption {
  ppd_option_t* option;
  std::uint16_t group;
  std::uint16_t index;
};

// Calls visit for every option whose keyword matches, in PPD order, until it answers false.
template <class Visit>
void ForEachMatchingOption(ppd_file_t* ppd, const char* keyword, Visit visit) {
  for (int g = 0; g < Positions(ppd->num_groups); ++g) {
    ppd_group_t& group = ppd->groups[g];
    for (int o = 0; o < Positions(group.num_options); ++o) {
      ppd_option_t& option = group.options[o];
      if (!SameKeyword(option.keyword, keyword)) continue;
      if (!visit(FoundOption{&option, std::uint16_t(g), std::uint16_t(o)})) return;
    }
  }
}

// Calls visit with the position of every usable choice of the option.
template <class Visit>
void ForEachUsableChoice(const FoundOption& found, Visit visit) {
  for (int c = 0; c < Positions(found.option->num_choices); ++c) {
    if (IsUsableChoice(*found.option, c)) visit(c, x_constraints{found.group, found.index, std::uint16_t(c)});
  }
}

// The first choice named choice of the first option named option that has one.
bool FindFirstChoice(ppd_file_t* ppd, const char* option, const char* choice, x_constraints* position) {
  bool found = false;
  ForEachMatchingOption(ppd, option, [&](const FoundOption& o) {
    for (int c = 0; c < Positions(o.option->num_choices); ++c) {
      if (SameKeyword(o.option->choices[c].choice, choice)) {
        *position = x_constraints{o.group, o.index, std::uint16_t(c)};
        found = true;
        return false;
      }
    }
    return true;
  });
  return found;
}

const ppd_const_t* Constraint(ppd_file_t* ppd, const PPDConstraintIndex* index, int constraint) {
  if (!ppd || !index || constraint < 0 || constraint >= ppd->num_consts || !ppd->consts) return nullptr;
  return &ppd->consts[constraint];
}

ppd_choice_t* ChoiceAt(ppd_file_t* ppd, const x_constraints& at) {
  if (at.groupIndex >= ppd->num_groups) return nullptr;
  const ppd_group_t& group = ppd->groups[at.groupIndex];
  if (at.optionIndex >= group.num_options) return nullptr;
  const ppd_option_t& option = group.options[at.optionIndex];
  if (at.choiceIndex >= option.num_choices) return nullptr;
  return &option.choices[at.choiceIndex];
}

ppd_choice_t* FindChoice(ppd_option_t* option, const char* keyword) {
  for (int c = 0; c < option->num_choices; ++c) {
    if (SameKeyword(option->choices[c].choice, keyword)) return &option->choices[c];
  }
  return nullptr;
}

void UnmarkAll(ppd_file_t* ppd, const char* keyword) {
  if (ppd_option_t* option = ppdFindOption(ppd, keyword)) {
    for (int c = 0; c < option->num_choices; ++c) option->choices[c].marked = 0;
  }
}

void AddMarked(cups_array_t* marked, ppd_option_t* options, int count) {
  for (int o = 0; o < count; ++o) {
    for (int c = 0; c < options[o].num_choices; ++c) {
      if (options[o].choices[c].marked) cupsArrayAdd(marked, &options[o].choices[c]);
    }
  }
}

// libcups answers ppdFindMarkedChoice and ppdConflicts from a list of its own beside the marked
// flags; the rest of the bundle asks it, so the list is rebuilt from the flags after every change.
void SyncMarkedList(ppd_file_t* ppd) {
  if (!ppd->marked) return;
  cupsArrayClear(ppd->marked);
  for (int g = 0; g < ppd->num_groups; ++g) {
    ppd_group_t& group = ppd->groups[g];
    AddMarked(ppd->marked, group.options, group.num_options);
    for (int s = 0; s < group.num_subgroups; ++s) {
      AddMarked(ppd->marked, group.subgroups[s].options, group.subgroups[s].num_options);
    }
  }
}

}  // namespace

std::uint32_t vqHash(const char* key) {
  std::uint32_t h = 0;
  if (!key) return h;
  for (; *key; ++key) h = 5 * h + std::uint32_t(static_cast<signed char>(*key));
  return h;
}

void xConst2Hash_O1O2(ppd_file_t* ppd, PPDConstraintIndex* index, int constraint) {
  const ppd_const_t* line = Constraint(ppd, index, constraint);
  if (!line) return;
  ForEachMatchingOption(ppd, line->option1, [&](const FoundOption& first) {
    ForEachUsableChoice(first, [&](int, const x_constraints& c1) {
      ForEachMatchingOption(ppd, line->option2, [&](const FoundOption& second) {
        ForEachUsableChoice(second, [&](int c2, const x_constraints&) {
          index->emplace(MakeKey(second.option->keyword, second.option->choices[c2].choice), c1);
        });
        return true;
      });
    });
    return true;
  });
}

void xConst2Hash_O1C1O2(ppd_file_t* ppd, PPDConstraintIndex* index, int constraint) {
  const ppd_const_t* line = Constraint(ppd, index, constraint);
  x_constraints c1;
  if (!line || !FindFirstChoice(ppd, line->option1, line->choice1, &c1)) return;
  ForEachMatchingOption(ppd, line->option2, [&](const FoundOption& second) {
    ForEachUsableChoice(second, [&](int c2, const x_constraints&) {
      index->emplace(MakeKey(second.option->keyword, second.option->choices[c2].choice), c1);
    });
    return false;
  });
}

void xConst2Hash_O1O2C2(ppd_file_t* ppd, PPDConstraintIndex* index, int constraint) {
  const ppd_const_t* line = Constraint(ppd, index, constraint);
  if (!line) return;
  const std::string key = MakeKey(line->option2, line->choice2);
  ForEachMatchingOption(ppd, line->option1, [&](const FoundOption& first) {
    ForEachUsableChoice(first, [&](int, const x_constraints& c1) { index->emplace(key, c1); });
    return false;
  });
}

void xConst2Hash_O1C1O2C2(ppd_file_t* ppd, PPDConstraintIndex* index, int constraint) {
  const ppd_const_t* line = Constraint(ppd, index, constraint);
  x_constraints c1;
  if (!line || !FindFirstChoice(ppd, line->option1, line->choice1, &c1)) return;
  index->emplace(MakeKey(line->option2, line->choice2), c1);
}

void PPDConstraintBuildIndex(ppd_file_t* ppd, PPDConstraintIndex* index) {
  if (!ppd || !index) return;
  for (int i = 0; i < ppd->num_consts; ++i) {
    const ppd_const_t& line = ppd->consts[i];
    const bool first = line.choice1[0] != '\0', second = line.choice2[0] != '\0';
    if (first && second) {
      xConst2Hash_O1C1O2C2(ppd, index, i);
    } else if (first) {
      xConst2Hash_O1C1O2(ppd, index, i);
    } else if (second) {
      xConst2Hash_O1O2C2(ppd, index, i);
    } else {
      xConst2Hash_O1O2(ppd, index, i);
    }
  }
}

bool IsPPDChoiceConflicted(ppd_file_t* ppd, const PPDConstraintIndex* index, const char* option, const char* choice) {
  if (!ppd || !index || !option || !choice) return false;
  auto [it, end] = index->equal_range(MakeKey(option, choice));
  for (; it != end; ++it) {
    const ppd_choice_t* other = ChoiceAt(ppd, it->second);
    if (other && other->marked) return true;
  }
  return false;
}

bool PPDMarkOption(ppd_file_t* ppd, const PPDConstraintIndex* index, const char* option, const char* choice) {
  if (!ppd || !option || !choice) return false;
  if (SameKeyword(option, "PageSize") && strncasecmp(choice, "Custom.", 7) == 0) {
    ppdPageSize(ppd, choice);
    choice = "Custom";
  }
  ppd_option_t* marked = ppdFindOption(ppd, option);
  if (!marked) return false;
  ppd_choice_t* picked = FindChoice(marked, choice);
  if (!picked) return IsPPDChoiceConflicted(ppd, index, option, choice);

  picked->marked = 1;
  if (marked->ui != PPD_UI_PICKMANY) {
    for (int c = 0; c < marked->num_choices; ++c) {
      if (!SameKeyword(marked->choices[c].choice, picked->choice)) marked->choices[c].marked = 0;
    }
  }
  if (SameKeyword(option, "InputSlot")) {
    UnmarkAll(ppd, "ManualFeed");
  } else if (SameKeyword(option, "ManualFeed")) {
    UnmarkAll(ppd, "InputSlot");
  } else if (SameKeyword(option, "PageSize") || SameKeyword(option, "PageRegion")) {
    for (int s = 0; s < ppd->num_sizes; ++s) ppd->sizes[s].marked = SameKeyword(ppd->sizes[s].name, choice);
    UnmarkAll(ppd, SameKeyword(option, "PageSize") ? "PageRegion" : "PageSize");
  }
  SyncMarkedList(ppd);
  return IsPPDChoiceConflicted(ppd, index, option, choice);
}
