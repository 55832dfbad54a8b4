#include "ppd/PPDConstraints.h"

#include <strings.h>

#include <algorithm>
#include <cstring>
#include <limits>
#include <utility>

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

std::uint32_t HashBytes(std::string_view bytes) {
  std::uint32_t h = 0;
  for (char byte : bytes) h = 5 * h + std::uint32_t(static_cast<signed char>(byte));
  return h;
}

// "option:choice" in a buffer of the caller's: keywords of a PPD hold at most 40 bytes, so every
// key the builders make fits, and a query needs no heap. Longer texts spill into the string.
class Key {
 public:
  Key(const char* option, const char* choice) {
    const std::size_t o = std::strlen(option), c = std::strlen(choice);
    if (o + 1 + c <= sizeof buffer_) {
      std::memcpy(buffer_, option, o);
      buffer_[o] = ':';
      std::memcpy(buffer_ + o + 1, choice, c);
      view_ = std::string_view(buffer_, o + 1 + c);
    } else {
      spilled_ = std::string(option) + ':' + choice;
      view_ = spilled_;
    }
  }
  Key(const Key&) = delete;
  Key& operator=(const Key&) = delete;
  std::string_view view() const { return view_; }

 private:
  char buffer_[2 * PPD_MAX_NAME + 2];
  std::string spilled_;
  std::string_view view_;
};

// A position beyond what x_constraints can hold would name another choice, so such groups,
// options and choices are left out of the index rather than wrapped around.
int Positions(int count) { return count < 0 ? 0 : (count > kMaxPosition + 1 ? kMaxPosition + 1 : count); }

std::uint64_t Packed(const x_constraints& at) {
  return std::uint64_t(at.groupIndex) << 32 | std::uint64_t(at.optionIndex) << 16 | at.choiceIndex;
}

const ppd_const_t* Constraint(ppd_file_t* ppd, const PPDConstraintIndex* index, int constraint) {
  if (!ppd || !index || constraint < 0 || constraint >= ppd->num_consts || !ppd->consts) return nullptr;
  return &ppd->consts[constraint];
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

// Keywords compared without case (ASCII, as strcasecmp). The hash reads the length and the first
// and last eight bytes with the case bit set, which every pair of equal keywords shares (so do a
// few unequal ones, such as "@" and "`"; the comparison tells them apart).
struct FoldedHash {
  std::size_t operator()(std::string_view keyword) const {
    constexpr std::uint64_t kCaseBits = 0x2020202020202020u;
    std::uint64_t head = 0, tail = 0;
    const std::size_t n = keyword.size();
    std::memcpy(&head, keyword.data(), std::min<std::size_t>(n, 8));
    if (n > 8) std::memcpy(&tail, keyword.data() + (n > 16 ? n - 8 : 8), n > 16 ? 8 : n - 8);
    std::uint64_t h = (head | kCaseBits) * 0x9E3779B97F4A7C15u;
    h ^= ((tail | kCaseBits) + n) * 0xC2B2AE3D27D4EB4Fu;
    return std::size_t(h ^ (h >> 29));
  }
};
struct FoldedEqual {
  bool operator()(std::string_view a, std::string_view b) const {
    return a.size() == b.size() && strncasecmp(a.data(), b.data(), a.size()) == 0;
  }
};

// The indexable options of one PPD by keyword without case, each with its usable choices and
// its choices by keyword, made once so that a line costs a few lookups instead of a walk over
// every option and choice.
struct PPDConstraintIndex::OptionTable {
  struct Option {
    ppd_option_t* option;
    std::uint16_t group;
    std::uint16_t index;
    std::vector<std::uint16_t> usable;
    std::unordered_map<std::string_view, std::uint16_t, FoldedHash, FoldedEqual> choices;
    x_constraints At(std::uint16_t choice) const { return x_constraints{group, index, choice}; }
  };
  const ppd_file_t* ppd = nullptr;
  const ppd_group_t* groups = nullptr;
  int groupCount = 0;
  // Options sorted by keyword, PPD order among equal keywords; byKeyword gives each keyword's run.
  std::vector<Option> options;
  std::unordered_map<std::string_view, std::pair<std::size_t, std::size_t>, FoldedHash, FoldedEqual> byKeyword;

  bool Describes(const ppd_file_t* p) const { return ppd == p && groups == p->groups && groupCount == p->num_groups; }

  void Build(ppd_file_t* p) {
    ppd = p;
    groups = p->groups;
    groupCount = p->num_groups;
    options.clear();
    byKeyword.clear();
    for (int g = 0; g < Positions(p->num_groups); ++g) {
      ppd_group_t& group = p->groups[g];
      for (int o = 0; o < Positions(group.num_options); ++o) {
        Option entry{&group.options[o], std::uint16_t(g), std::uint16_t(o), {}, {}};
        const int choices = Positions(entry.option->num_choices);
        entry.choices.reserve(std::size_t(choices));
        for (int c = 0; c < choices; ++c) {
          // The first of equal keywords is the one a line names.
          entry.choices.emplace(entry.option->choices[c].choice, std::uint16_t(c));
          if (IsUsableChoice(*entry.option, c)) entry.usable.push_back(std::uint16_t(c));
        }
        options.push_back(std::move(entry));
      }
    }
    std::stable_sort(options.begin(), options.end(), [](const Option& a, const Option& b) {
      return strcasecmp(a.option->keyword, b.option->keyword) < 0;
    });
    for (Recent& recent : recent_) recent = Recent{};
    for (std::size_t i = 0; i < options.size();) {
      std::size_t end = i + 1;
      while (end < options.size() && SameKeyword(options[end].option->keyword, options[i].option->keyword)) ++end;
      byKeyword.emplace(options[i].option->keyword, std::pair(i, end));
      i = end;
    }
  }

  // The options whose keyword matches, in PPD order.
  std::span<const Option> Matching(const char* keyword) {
    // Neighbouring lines mostly name the same options.
    for (const Recent& recent : recent_)
      if (std::strcmp(recent.keyword, keyword) == 0) return recent.options;
    std::span<const Option> matching;
    if (auto found = byKeyword.find(keyword); found != byKeyword.end())
      matching =
          std::span<const Option>(options).subspan(found->second.first, found->second.second - found->second.first);
    if (std::strlen(keyword) < sizeof recent_[0].keyword) {
      Recent& slot = recent_[next_++ % std::size(recent_)];
      std::strcpy(slot.keyword, keyword);
      slot.options = matching;
    }
    return matching;
  }

  // The first choice named choice of the first option named option that has one.
  bool FindFirstChoice(const char* option, const char* choice, x_constraints* position) {
    for (const Option& o : Matching(option)) {
      if (auto found = o.choices.find(choice); found != o.choices.end()) {
        *position = o.At(found->second);
        return true;
      }
    }
    return false;
  }

 private:
  struct Recent {
    char keyword[PPD_MAX_NAME] = {};
    std::span<const Option> options;
  };
  Recent recent_[2];
  unsigned next_ = 0;
};

PPDConstraintIndex::PPDConstraintIndex() = default;
PPDConstraintIndex::~PPDConstraintIndex() = default;
PPDConstraintIndex::PPDConstraintIndex(PPDConstraintIndex&& other) noexcept { *this = std::move(other); }
PPDConstraintIndex& PPDConstraintIndex::operator=(PPDConstraintIndex&& other) noexcept {
  keys_ = std::move(other.keys_);
  size_ = std::exchange(other.size_, 0);
  std::copy(std::begin(other.recent_), std::end(other.recent_), std::begin(recent_));
  std::fill(std::begin(other.recent_), std::end(other.recent_), Recent{});
  options_ = std::move(other.options_);
  other.keys_.clear();
  return *this;
}

std::size_t PPDConstraintIndex::KeyHash::operator()(std::string_view key) const { return HashBytes(key); }

std::vector<x_constraints>& PPDConstraintIndex::Slot(std::string_view key) {
  // PPDs write each constraint both ways, one line after the other, and then the next pair
  // with one side the same: one of the last two keys comes back every other line.
  for (const Recent& recent : recent_)
    if (recent.slot && recent.key->first == key) return *recent.slot;
  auto found = keys_.find(key);
  if (found == keys_.end()) found = keys_.emplace(std::string(key), std::vector<x_constraints>()).first;
  recent_[nextRecent_++ % std::size(recent_)] = Recent{&*found, &found->second};
  return found->second;
}

void PPDConstraintIndex::Add(std::string_view key, x_constraints choice) {
  std::vector<x_constraints>& choices = Slot(key);
  // Lines mostly come in position order, so the new choice usually goes last.
  const std::uint64_t packed = Packed(choice);
  if (choices.empty() || Packed(choices.back()) < packed) {
    choices.push_back(choice);
  } else {
    auto at = std::lower_bound(choices.begin(), choices.end(), packed,
                               [](const x_constraints& c, std::uint64_t p) { return Packed(c) < p; });
    if (Packed(*at) == packed) return;
    choices.insert(at, choice);
  }
  ++size_;
}

std::span<const x_constraints> PPDConstraintIndex::Find(std::string_view key) const {
  auto found = keys_.find(key);
  if (found == keys_.end()) return {};
  return found->second;
}

PPDConstraintIndex::OptionTable& PPDConstraintIndex::OptionsOf(ppd_file_t* ppd) {
  if (!options_) options_ = std::make_unique<OptionTable>();
  if (!options_->Describes(ppd)) options_->Build(ppd);
  return *options_;
}

std::uint32_t vqHash(const char* key) { return key ? HashBytes(key) : 0; }

void xConst2Hash_O1O2(ppd_file_t* ppd, PPDConstraintIndex* index, int constraint) {
  const ppd_const_t* line = Constraint(ppd, index, constraint);
  if (!line) return;
  auto& table = index->OptionsOf(ppd);
  const auto firsts = table.Matching(line->option1);
  if (firsts.empty()) return;
  for (const auto& second : table.Matching(line->option2)) {
    for (std::uint16_t c2 : second.usable) {
      const Key key(second.option->keyword, second.option->choices[c2].choice);
      for (const auto& first : firsts)
        for (std::uint16_t c1 : first.usable) index->Add(key.view(), first.At(c1));
    }
  }
}

void xConst2Hash_O1C1O2(ppd_file_t* ppd, PPDConstraintIndex* index, int constraint) {
  const ppd_const_t* line = Constraint(ppd, index, constraint);
  if (!line) return;
  auto& table = index->OptionsOf(ppd);
  x_constraints c1;
  if (!table.FindFirstChoice(line->option1, line->choice1, &c1)) return;
  const auto seconds = table.Matching(line->option2);
  if (seconds.empty()) return;
  const auto& second = seconds.front();
  for (std::uint16_t c2 : second.usable)
    index->Add(Key(second.option->keyword, second.option->choices[c2].choice).view(), c1);
}

void xConst2Hash_O1O2C2(ppd_file_t* ppd, PPDConstraintIndex* index, int constraint) {
  const ppd_const_t* line = Constraint(ppd, index, constraint);
  if (!line) return;
  const auto firsts = index->OptionsOf(ppd).Matching(line->option1);
  if (firsts.empty()) return;
  const Key key(line->option2, line->choice2);
  for (std::uint16_t c1 : firsts.front().usable) index->Add(key.view(), firsts.front().At(c1));
}

void xConst2Hash_O1C1O2C2(ppd_file_t* ppd, PPDConstraintIndex* index, int constraint) {
  const ppd_const_t* line = Constraint(ppd, index, constraint);
  if (!line) return;
  x_constraints c1;
  if (!index->OptionsOf(ppd).FindFirstChoice(line->option1, line->choice1, &c1)) return;
  index->Add(Key(line->option2, line->choice2).view(), c1);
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
  const std::span<const x_constraints> entries = index->Find(Key(option, choice).view());
  // The entries come sorted by position, so those of one option are a run: the option is looked
  // up once per run, and the run's marks are read without a branch per entry.
  for (std::size_t i = 0; i < entries.size();) {
    const std::uint16_t group = entries[i].groupIndex, at = entries[i].optionIndex;
    const ppd_option_t* found =
        group < ppd->num_groups && at < ppd->groups[group].num_options ? &ppd->groups[group].options[at] : nullptr;
    const int count = found ? found->num_choices : 0;
    int marked = 0;
    for (; i < entries.size() && entries[i].groupIndex == group && entries[i].optionIndex == at; ++i) {
      const std::uint16_t c = entries[i].choiceIndex;
      if (c < count) marked |= found->choices[c].marked;
    }
    if (marked) return true;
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
