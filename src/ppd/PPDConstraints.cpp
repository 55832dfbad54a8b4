#include "ppd/PPDConstraints.h"

#include <strings.h>

#include <algorithm>
#include <bit>
#include <cstring>
#include <limits>
#include <memory>
#include <new>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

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

std::uint32_t HashOn(std::uint32_t h, std::string_view bytes) {
  for (char byte : bytes) h = 5 * h + std::uint32_t(static_cast<signed char>(byte));
  return h;
}

// vqHash of option + separator + choice, without joining them.
std::uint32_t HashJoined(std::string_view option, char separator, std::string_view choice) {
  return HashOn(HashOn(HashOn(0, option), std::string_view(&separator, 1)), choice);
}

bool SpelledAs(std::string_view spelling, std::string_view option, char separator, std::string_view choice) {
  return spelling.size() == option.size() + 1 + choice.size() && spelling.substr(0, option.size()) == option &&
         spelling[option.size()] == separator && spelling.substr(option.size() + 1) == choice;
}

// The place of a hash in an open-addressed table of the given length (a power of two): the high
// bits of a multiplication, as the hash's own low bits follow the last bytes closely.
std::size_t Home(std::uint32_t hash, std::size_t length) {
  return std::size_t((std::uint64_t(hash) * 0x9E3779B97F4A7C15u) >> 32) & (length - 1);
}
// A 64-bit hash that has mixed all of its bytes already is placed by its bits as they are.
std::size_t Home(std::uint64_t hash, std::size_t length) { return std::size_t(hash >> 17) & (length - 1); }

// The free place for hash, or the one whose entry same(number) accepts; places hold entry
// number + 1. The table always has free places.
template <class Places, class Hash, class Same>
auto* Probe(Places& places, Hash hash, Same same) {
  for (std::size_t i = Home(hash, places.size());; i = (i + 1) & (places.size() - 1))
    if (places[i] == 0 || same(places[i] - 1)) return &places[i];
}

// Keeps the table at most half full: doubles it and places every entry anew when it is not.
template <class HashOf>
void Grow(std::vector<std::uint32_t>& places, std::size_t entries, HashOf hashOf) {
  if (2 * (entries + 1) <= places.size()) return;
  places.assign(std::max<std::size_t>(64, 2 * places.size()), 0);
  for (std::uint32_t e = 0; e < entries; ++e) *Probe(places, hashOf(e), [](std::uint32_t) { return false; }) = e + 1;
}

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

// The indexable options of one PPD by keyword without case, each with its usable choices, made
// once so that a line costs a few lookups instead of a walk over every option and choice.
struct PPDConstraintIndex::OptionTable {
  struct Option {
    ppd_option_t* option;
    std::uint16_t group;
    std::uint16_t index;
    std::vector<std::uint16_t> usable;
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
    pairs_.clear();
    pairPlaces_.clear();
    pairSpellings_.clear();
    for (int g = 0; g < Positions(p->num_groups); ++g) {
      ppd_group_t& group = p->groups[g];
      for (int o = 0; o < Positions(group.num_options); ++o) {
        Option entry{&group.options[o], std::uint16_t(g), std::uint16_t(o), {}};
        const int choices = Positions(entry.option->num_choices);
        for (int c = 0; c < choices; ++c)
          if (IsUsableChoice(*entry.option, c)) entry.usable.push_back(std::uint16_t(c));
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

  // A PPD names the same few hundred (option, choice) pairs in thousands of lines, and mostly
  // both ways; each spelling is resolved once, as the first pair of a line (to the choice it
  // names) and as the second (to its key in the index), and found again by a quick hash.
  static constexpr std::uint32_t kNoKey = 0xFFFFFFFF;
  struct Pair {
    std::uint64_t hash;
    std::uint32_t at;  // option and choice, each ended by a NUL, in pairSpellings_
    std::uint32_t optionLength;
    std::uint32_t choiceLength;
    enum : std::uint8_t { kUnresolved, kAbsent, kFound } first = kUnresolved;
    x_constraints position{};
    std::uint32_t key = kNoKey;
  };

  std::uint32_t PairOf(const char* option, const char* choice) {
    const std::size_t o = std::strlen(option), c = std::strlen(choice);
    const std::uint64_t hash = WordHash(choice, c, WordHash(option, o, 0));
    Grow(pairPlaces_, pairs_.size(), [&](std::uint32_t p) { return pairs_[p].hash; });
    std::uint32_t* place = Probe(pairPlaces_, hash, [&](std::uint32_t p) {
      const Pair& pair = pairs_[p];
      return pair.hash == hash && pair.optionLength == o && pair.choiceLength == c &&
             SameBytes(pairSpellings_.data() + pair.at, option, o) &&
             SameBytes(pairSpellings_.data() + pair.at + o + 1, choice, c);
    });
    if (*place != 0) return *place - 1;
    pairs_.push_back(Pair{hash, std::uint32_t(pairSpellings_.size()), std::uint32_t(o), std::uint32_t(c)});
    pairSpellings_.append(option, o).append(1, '\0').append(choice, c).append(1, '\0');
    *place = std::uint32_t(pairs_.size());
    return std::uint32_t(pairs_.size() - 1);
  }

  // The first choice named as the pair names it, of the first option named so that has one.
  bool FirstChoice(std::uint32_t p, x_constraints* position) {
    Pair& pair = pairs_[p];
    if (pair.first == Pair::kUnresolved) {
      const char* option = pairSpellings_.data() + pair.at;
      const char* choice = option + pair.optionLength + 1;
      pair.first = Pair::kAbsent;
      for (const Option& candidate : Matching(option)) {
        const int choices = Positions(candidate.option->num_choices);
        for (int at = 0; at < choices && pair.first == Pair::kAbsent; ++at) {
          const char* keyword = candidate.option->choices[at].choice;
          // Most keywords differ in their first letter already, whatever its case.
          const unsigned char a = static_cast<unsigned char>(keyword[0]), b = static_cast<unsigned char>(choice[0]);
          if (a < 0x80 && b < 0x80 && (a | 0x20) != (b | 0x20)) continue;
          if (SameKeyword(keyword, choice)) {
            pair.first = Pair::kFound;
            pair.position = candidate.At(std::uint16_t(at));
          }
        }
        if (pair.first == Pair::kFound) break;
      }
    }
    *position = pair.position;
    return pair.first == Pair::kFound;
  }

  // Adds the choice under the key the pair spells, option + ":" + choice.
  void AddUnder(PPDConstraintIndex& index, std::uint32_t p, x_constraints at) {
    Pair& pair = pairs_[p];
    if (pair.key == kNoKey) {
      const std::string_view option = PairOption(pair), choice = PairChoice(pair);
      pair.key = index.Slot(HashJoined(option, ':', choice), option, choice, true);
    }
    index.Insert(pair.key, at);
  }

 private:
  struct Recent {
    char keyword[PPD_MAX_NAME] = {};
    std::span<const Option> options;
  };
  Recent recent_[2];
  unsigned next_ = 0;

  template <class Word>
  static std::uint64_t Load(const char* bytes, std::size_t at) {
    Word word;
    std::memcpy(&word, bytes + at, sizeof word);
    return word;
  }
  // Bytes [0, n) read a word at a time, the last word ending at n (so it may overlap the one
  // before), shorter texts in one word: texts of one length give the same words exactly when
  // their bytes are the same.
  static std::uint64_t WordHash(const char* bytes, std::size_t n, std::uint64_t h) {
    auto mix = [&h](std::uint64_t word) { h = std::rotl((h ^ word) * 0x9E3779B97F4A7C15u, 29); };
    mix(n);
    if (n >= 8) {
      for (std::size_t i = 0; i + 8 < n; i += 8) mix(Load<std::uint64_t>(bytes, i));
      mix(Load<std::uint64_t>(bytes, n - 8));
    } else if (n >= 4) {
      mix(Load<std::uint32_t>(bytes, 0) << 32 | Load<std::uint32_t>(bytes, n - 4));
    } else if (n > 0) {
      mix(Load<std::uint8_t>(bytes, 0) << 16 | Load<std::uint8_t>(bytes, n / 2) << 8 |
          Load<std::uint8_t>(bytes, n - 1));
    }
    return h;
  }
  static bool SameBytes(const char* a, const char* b, std::size_t n) {
    if (n >= 8) {
      for (std::size_t i = 0; i + 8 < n; i += 8)
        if (Load<std::uint64_t>(a, i) != Load<std::uint64_t>(b, i)) return false;
      return Load<std::uint64_t>(a, n - 8) == Load<std::uint64_t>(b, n - 8);
    }
    if (n >= 4)
      return Load<std::uint32_t>(a, 0) == Load<std::uint32_t>(b, 0) &&
             Load<std::uint32_t>(a, n - 4) == Load<std::uint32_t>(b, n - 4);
    return std::equal(a, a + n, b);
  }
  std::string_view PairOption(const Pair& pair) const { return {pairSpellings_.data() + pair.at, pair.optionLength}; }
  std::string_view PairChoice(const Pair& pair) const {
    return {pairSpellings_.data() + pair.at + pair.optionLength + 1, pair.choiceLength};
  }

  std::vector<Pair> pairs_;
  std::vector<std::uint32_t> pairPlaces_;  // pair number + 1, or 0 for a free place
  std::string pairSpellings_;
};

// Where a query last found each option's mark. For a pick-one option (and a boolean one) the
// marking calls of libcups and PPDMarkOption leave at most one choice marked; so, while the
// remembered choice is still marked, it is the option's only mark and the query need only ask
// whether the run holds it. Pick-many options are read choice by choice, and so is every option
// of a PPD whose marks libcups does not keep (no list of marked choices: a record put together
// by hand, whose flags anyone may have set) or where two options share a keyword (whose marks
// libcups keeps under one name).
struct PPDConstraintIndex::Marks {
  static constexpr std::uint32_t kUnknown = 0xFFFFFFFF;  // not looked for since the PPD changed
  static constexpr std::uint32_t kNone = 0xFFFFFFFE;     // the option had no mark when last looked at
  const ppd_file_t* ppd = nullptr;
  const ppd_group_t* groups = nullptr;
  int groupCount = -1;
  bool oneMarkHolds = false;
  // By Run::hint: the option of this PPD at that position (null when it has none), found on
  // first use, and where its mark was.
  struct Option {
    std::uint16_t group;
    std::uint16_t index;
    bool resolved = false;
    const ppd_option_t* option = nullptr;
    std::uint32_t last = kUnknown;
  };
  std::vector<Option> options;
  std::unordered_map<std::uint32_t, std::uint32_t> hints;  // group << 16 | option to Run::hint

  std::uint32_t HintOf(std::uint16_t group, std::uint16_t option) {
    auto [at, fresh] = hints.try_emplace(std::uint32_t(group) << 16 | option, std::uint32_t(options.size()));
    if (fresh) options.push_back(Option{group, option});
    return at->second;
  }

  const ppd_option_t* Resolve(Option& o) {
    o.resolved = true;
    o.option = o.group < ppd->num_groups && o.index < ppd->groups[o.group].num_options
                   ? &ppd->groups[o.group].options[o.index]
                   : nullptr;
    return o.option;
  }

  void Describe(ppd_file_t* p) {
    ppd = p;
    groups = p->groups;
    groupCount = p->num_groups;
    for (Option& o : options) o = Option{o.group, o.index};
    std::vector<const char*> keywords;
    for (int g = 0; g < p->num_groups; ++g) {
      const ppd_group_t& group = p->groups[g];
      for (int o = 0; o < group.num_options; ++o) keywords.push_back(group.options[o].keyword);
      for (int s = 0; s < group.num_subgroups; ++s)
        for (int o = 0; o < group.subgroups[s].num_options; ++o)
          keywords.push_back(group.subgroups[s].options[o].keyword);
    }
    std::sort(keywords.begin(), keywords.end(), [](const char* a, const char* b) { return strcasecmp(a, b) < 0; });
    oneMarkHolds = p->marked && std::adjacent_find(keywords.begin(), keywords.end(), SameKeyword) == keywords.end();
  }
};

PPDConstraintIndex::PPDConstraintIndex() = default;
PPDConstraintIndex::~PPDConstraintIndex() = default;
PPDConstraintIndex::PPDConstraintIndex(PPDConstraintIndex&& other) noexcept { *this = std::move(other); }
PPDConstraintIndex& PPDConstraintIndex::operator=(PPDConstraintIndex&& other) noexcept {
  keys_ = std::exchange(other.keys_, {});
  places_ = std::exchange(other.places_, {});
  spellings_ = std::exchange(other.spellings_, {});
  entries_ = std::exchange(other.entries_, {});
  choices_ = std::exchange(other.choices_, {});
  settled_ = std::exchange(other.settled_, 0);
  marks_ = std::move(other.marks_);
  options_ = std::move(other.options_);
  return *this;
}

bool PPDConstraintIndex::Spells(const Key& key, std::uint32_t hash, std::string_view option, std::string_view choice,
                                bool joined) const {
  return key.hash == hash && (joined ? SpelledAs(Spelling(key), option, ':', choice) : Spelling(key) == option);
}

const PPDConstraintIndex::Key* PPDConstraintIndex::FindKey(std::uint32_t hash, std::string_view option,
                                                           std::string_view choice, bool joined) const {
  if (places_.empty()) return nullptr;
  const std::uint32_t* place =
      Probe(places_, hash, [&](std::uint32_t k) { return Spells(keys_[k], hash, option, choice, joined); });
  return *place != 0 ? &keys_[*place - 1] : nullptr;
}

std::uint32_t PPDConstraintIndex::Slot(std::uint32_t hash, std::string_view option, std::string_view choice,
                                       bool joined) {
  Grow(places_, keys_.size(), [&](std::uint32_t k) { return keys_[k].hash; });
  std::uint32_t* place =
      Probe(places_, hash, [&](std::uint32_t k) { return Spells(keys_[k], hash, option, choice, joined); });
  if (*place != 0) return *place - 1;
  Key& key = keys_.emplace_back();
  key.hash = hash;
  key.at = std::uint32_t(spellings_.size());
  spellings_.append(option);
  if (joined) spellings_.append(1, ':').append(choice);
  key.length = std::uint32_t(spellings_.size() - key.at);
  *place = std::uint32_t(keys_.size());
  return std::uint32_t(keys_.size() - 1);
}

void PPDConstraintIndex::Settle() const {
  if (settled_ == entries_.size()) return;
  // A counting sort of the Adds by key, which keeps their order within each key.
  std::vector<std::uint32_t> start(keys_.size() + 1, 0);
  for (const Entry& e : entries_) ++start[e.key + 1];
  for (std::size_t k = 0; k < keys_.size(); ++k) start[k + 1] += start[k];
  std::vector<x_constraints> sorted(entries_.size());
  {
    std::vector<std::uint32_t> next(start.begin(), start.end() - 1);
    for (const Entry& e : entries_) sorted[next[e.key]++] = e.choice;
  }
  // Then each key's duplicates dropped, the first of them kept, through a set of positions as
  // large as the key needs: a key of a PPD holds some dozens of choices.
  choices_.clear();
  choices_.reserve(entries_.size());
  std::vector<std::uint64_t> seen;
  for (std::size_t k = 0; k < keys_.size(); ++k) {
    const Key& key = keys_[k];
    const std::uint32_t begin = std::uint32_t(choices_.size()), count = start[k + 1] - start[k];
    std::size_t length = 16;
    while (length < 2 * count) length *= 2;
    seen.assign(length, 0);
    for (std::uint32_t e = start[k]; e < start[k + 1]; ++e) {
      // Position + 1, so that 0 marks a free place.
      const std::uint64_t position = Packed(sorted[e]) + 1;
      std::size_t i = Home(std::uint32_t(position ^ position >> 32), length);
      while (seen[i] != 0 && seen[i] != position) i = (i + 1) & (length - 1);
      if (seen[i] == position) continue;
      seen[i] = position;
      choices_.push_back(sorted[e]);
    }
    const std::uint32_t held = std::uint32_t(choices_.size()) - begin;
    if (key.begin != begin || key.count != held) key.runsStale = true;
    key.begin = begin;
    key.count = held;
  }
  settled_ = entries_.size();
}

void PPDConstraintIndex::Add(std::string_view key, x_constraints choice) {
  Insert(Slot(HashOn(0, key), key, {}, false), choice);
}

void PPDConstraintIndex::Add(std::string_view option, std::string_view choice, x_constraints at) {
  Insert(Slot(HashJoined(option, ':', choice), option, choice, true), at);
}

std::span<const x_constraints> PPDConstraintIndex::Find(std::string_view key) const {
  const Key* found = FindKey(HashOn(0, key), key, {}, false);
  if (!found) return {};
  Settle();
  return ChoicesOf(*found);
}

PPDConstraintIndex::Marks& PPDConstraintIndex::MarksOf(ppd_file_t* ppd) const {
  if (!marks_) marks_ = std::make_unique<Marks>();
  if (marks_->ppd != ppd || marks_->groups != ppd->groups || marks_->groupCount != ppd->num_groups)
    marks_->Describe(ppd);
  return *marks_;
}

void PPDConstraintIndex::MakeRuns(const Key& key) const {
  Marks& marks = *marks_;
  const auto held = ChoicesOf(key);
  key.ordered.assign(held.begin(), held.end());
  std::sort(key.ordered.begin(), key.ordered.end(),
            [](const x_constraints& a, const x_constraints& b) { return Packed(a) < Packed(b); });
  key.runs.clear();
  const std::vector<x_constraints>& choices = key.ordered;
  for (std::size_t i = 0; i < choices.size();) {
    Run run{choices[i].groupIndex,
            choices[i].optionIndex,
            marks.HintOf(choices[i].groupIndex, choices[i].optionIndex),
            std::uint32_t(i),
            0,
            0,
            false};
    for (; i < choices.size() && choices[i].groupIndex == run.group && choices[i].optionIndex == run.option; ++i) {
      if (choices[i].choiceIndex < 64)
        run.low |= std::uint64_t(1) << choices[i].choiceIndex;
      else
        run.high = true;
    }
    run.end = std::uint32_t(i);
    key.runs.push_back(run);
  }
  key.runsStale = false;
}

bool PPDConstraintIndex::AnyMarked(ppd_file_t* ppd, std::string_view option, std::string_view choice) const {
  const Key* key = FindKey(HashJoined(option, ':', choice), option, choice, true);
  if (!key) return false;
  Settle();
  Marks& marks = MarksOf(ppd);
  if (key->runsStale) MakeRuns(*key);
  const x_constraints* const entries = key->ordered.data();
  for (const Run& run : key->runs) {
    Marks::Option& remembered = marks.options[run.hint];
    const ppd_option_t* option = remembered.resolved ? remembered.option : marks.Resolve(remembered);
    if (!option) continue;
    const ppd_option_t& found = *option;
    const ppd_choice_t* const choices = found.choices;
    const std::uint32_t count = std::uint32_t(std::max(found.num_choices, 0));
    auto holds = [&](std::uint32_t c) {
      if (c < 64) return (run.low >> c & 1) != 0;
      if (!run.high) return false;
      const x_constraints* at =
          std::lower_bound(entries + run.begin, entries + run.end, c,
                           [](const x_constraints& e, std::uint32_t v) { return e.choiceIndex < v; });
      return at != entries + run.end && at->choiceIndex == c;
    };
    // The first marked choice of the run, reading each of its choices.
    auto firstMarked = [&]() -> std::uint32_t {
      for (std::uint32_t e = run.begin; e < run.end; ++e) {
        const std::uint32_t c = entries[e].choiceIndex;
        if (c < count && choices[c].marked) return c;
      }
      return Marks::kNone;
    };
    if (found.ui == PPD_UI_PICKMANY || !marks.oneMarkHolds) {
      if (firstMarked() != Marks::kNone) return true;
      continue;
    }
    std::uint32_t& last = remembered.last;
    if (last < count && choices[last].marked) {
      if (holds(last)) return true;
      continue;
    }
    if (last == Marks::kNone) {
      // Reading the run is no more than looking through the whole option again.
      const std::uint32_t c = firstMarked();
      if (c == Marks::kNone) continue;
      last = c;
      return true;
    }
    last = Marks::kNone;
    for (std::uint32_t c = 0; c < count; ++c) {
      if (choices[c].marked) {
        last = c;
        break;
      }
    }
    if (last != Marks::kNone && holds(last)) return true;
  }
  return false;
}

PPDConstraintIndex::OptionTable& PPDConstraintIndex::OptionsOf(ppd_file_t* ppd) {
  if (options_ && options_->Describes(ppd)) return *options_;
  return DescribeOptions(ppd);
}

PPDConstraintIndex::OptionTable& PPDConstraintIndex::DescribeOptions(ppd_file_t* ppd) {
  if (!options_) options_ = std::make_unique<OptionTable>();
  options_->Build(ppd);
  // Most lines of a PPD add one entry: room for them at once.
  entries_.reserve(entries_.size() + std::size_t(std::max(ppd->num_consts, 0)));
  return *options_;
}

std::uint32_t vqHash(const char* key) { return key ? HashOn(0, key) : 0; }

void xConst2Hash_O1O2(ppd_file_t* ppd, PPDConstraintIndex* index, int constraint) {
  const ppd_const_t* line = Constraint(ppd, index, constraint);
  if (!line) return;
  auto& table = index->OptionsOf(ppd);
  const auto firsts = table.Matching(line->option1);
  if (firsts.empty()) return;
  for (const auto& second : table.Matching(line->option2)) {
    for (std::uint16_t c2 : second.usable) {
      for (const auto& first : firsts)
        for (std::uint16_t c1 : first.usable)
          index->Add(second.option->keyword, second.option->choices[c2].choice, first.At(c1));
    }
  }
}

void xConst2Hash_O1C1O2(ppd_file_t* ppd, PPDConstraintIndex* index, int constraint) {
  const ppd_const_t* line = Constraint(ppd, index, constraint);
  if (!line) return;
  auto& table = index->OptionsOf(ppd);
  x_constraints c1;
  if (!table.FirstChoice(table.PairOf(line->option1, line->choice1), &c1)) return;
  const auto seconds = table.Matching(line->option2);
  if (seconds.empty()) return;
  const auto& second = seconds.front();
  for (std::uint16_t c2 : second.usable) index->Add(second.option->keyword, second.option->choices[c2].choice, c1);
}

void xConst2Hash_O1O2C2(ppd_file_t* ppd, PPDConstraintIndex* index, int constraint) {
  const ppd_const_t* line = Constraint(ppd, index, constraint);
  if (!line) return;
  auto& table = index->OptionsOf(ppd);
  const auto firsts = table.Matching(line->option1);
  if (firsts.empty()) return;
  const std::uint32_t key = table.PairOf(line->option2, line->choice2);
  for (std::uint16_t c1 : firsts.front().usable) table.AddUnder(*index, key, firsts.front().At(c1));
}

void xConst2Hash_O1C1O2C2(ppd_file_t* ppd, PPDConstraintIndex* index, int constraint) {
  const ppd_const_t* line = Constraint(ppd, index, constraint);
  if (!line) return;
  auto& table = index->OptionsOf(ppd);
  x_constraints c1;
  if (!table.FirstChoice(table.PairOf(line->option1, line->choice1), &c1)) return;
  table.AddUnder(*index, table.PairOf(line->option2, line->choice2), c1);
}

PPDConstraintIndex* PPDConstraintIndexCreate(void) { return new (std::nothrow) PPDConstraintIndex; }

void PPDConstraintIndexRelease(PPDConstraintIndex* index) { delete index; }

std::size_t PPDConstraintIndexCopyChoices(const PPDConstraintIndex* index, const char* key, x_constraints* out,
                                          std::size_t capacity) {
  if (!index || !key) return 0;
  const std::span<const x_constraints> choices = index->Find(key);
  if (out) std::copy_n(choices.begin(), std::min(capacity, choices.size()), out);
  return choices.size();
}

void PPDConstraintIndexBuild(ppd_file_t* ppd, PPDConstraintIndex* index) {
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
  return index->AnyMarked(ppd, option, choice);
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
