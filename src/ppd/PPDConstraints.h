// The PPD's UI constraints as a lookup table, and marking a choice with the PPD's page-size and
// paper-source rules. Part of the bundle's exported interface for drivers' own panes; the two
// panes of this bundle never fill an index.
//
// The index holds one direction only: a constraint line "A a B b" becomes entries under the key
// "B:b" naming choice a of A, so asking about B:b finds a conflict while A:a is marked. PPDs list
// their constraints both ways when they mean both.
#pragma once

#include <cups/ppd.h>

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

// One choice of a PPD, by its position: ppd->groups[groupIndex].options[optionIndex]
// .choices[choiceIndex]. Options in subgroups are not reachable this way and never indexed.
struct x_constraints {
  std::uint16_t groupIndex;
  std::uint16_t optionIndex;
  std::uint16_t choiceIndex;
};

// h = 5h + byte over the key's bytes taken as signed chars, in unsigned 32-bit arithmetic. Null
// hashes as "".
extern "C" [[gnu::visibility("default")]] std::uint32_t vqHash(const char* key);

// "Option:Choice" to the choices whose being marked makes that choice conflict. Keys compare
// exactly, case included, and hash with vqHash. A key holds each choice once, however many lines
// name it (a large PPD repeats the same pair hundreds of times), so a query reads every choice
// only once; the choices of a key come in the order they were first added.
//
// The entries are put together key by key when the index is next read after an Add, and a query
// keeps, beside the index, where it last found each option's mark, so that it need not read
// every choice of a long key. Reading thus changes the index: it is for one thread at a time.
class PPDConstraintIndex {
 public:
  PPDConstraintIndex();
  ~PPDConstraintIndex();
  PPDConstraintIndex(PPDConstraintIndex&&) noexcept;
  PPDConstraintIndex& operator=(PPDConstraintIndex&&) noexcept;

  // Adds the choice under the key, unless the key holds it already.
  void Add(std::string_view key, x_constraints choice);
  // The same under the key option + ":" + choice, without making that string.
  void Add(std::string_view option, std::string_view choice, x_constraints at);
  // The choices under the key; empty when there are none. Valid until the next Add.
  std::span<const x_constraints> Find(std::string_view key) const;
  std::size_t count(std::string_view key) const { return Find(key).size(); }
  // Entries over all keys.
  std::size_t size() const {
    Settle();
    return choices_.size();
  }
  bool empty() const { return entries_.empty(); }
  // Calls visit(key, choice) for every entry, key by key in no set order.
  template <class Visit>
  void ForEach(Visit visit) const {
    Settle();
    for (const Key& key : keys_)
      for (const x_constraints& choice : ChoicesOf(key)) visit(Spelling(key), choice);
  }

  // True when a choice under option + ":" + choice is marked in the PPD (IsPPDChoiceConflicted).
  bool AnyMarked(ppd_file_t* ppd, std::string_view option, std::string_view choice) const;

  // The options of the PPD being indexed, by keyword, made once per PPD for the builders.
  struct OptionTable;
  OptionTable& OptionsOf(ppd_file_t* ppd);

 private:
  // The choices of one key that belong to one option, as a query reads them.
  struct Run {
    std::uint16_t group;
    std::uint16_t option;
    std::uint32_t hint;   // the option's place among the marks a query remembers
    std::uint32_t begin;  // the run's choices, in Key::ordered
    std::uint32_t end;
    std::uint64_t low;  // bit c set for each choice c < 64 of the run
    bool high;          // the run holds a choice from 64 on
  };
  struct Key {
    std::uint32_t hash;
    std::uint32_t at;  // the spelling, in spellings_
    std::uint32_t length;
    mutable std::uint32_t begin = 0;  // the choices, in choices_
    mutable std::uint32_t count = 0;
    // For queries: the choices in position order, and their runs; made on the first query.
    mutable std::vector<x_constraints> ordered;
    mutable std::vector<Run> runs;
    mutable bool runsStale = true;
  };
  struct Entry {
    std::uint32_t key;
    x_constraints choice;
  };
  struct Marks;

  std::string_view Spelling(const Key& key) const { return {spellings_.data() + key.at, key.length}; }
  std::span<const x_constraints> ChoicesOf(const Key& key) const {
    return std::span<const x_constraints>(choices_).subspan(key.begin, key.count);
  }
  // Whether the key is option + ":" + choice (joined), or option alone.
  bool Spells(const Key& key, std::uint32_t hash, std::string_view option, std::string_view choice, bool joined) const;
  const Key* FindKey(std::uint32_t hash, std::string_view option, std::string_view choice, bool joined) const;
  // The number of the key, made when it is new.
  std::uint32_t Slot(std::uint32_t hash, std::string_view option, std::string_view choice, bool joined);
  void Insert(std::uint32_t key, x_constraints choice) { entries_.push_back(Entry{key, choice}); }
  void Settle() const;
  void MakeRuns(const Key& key) const;
  Marks& MarksOf(ppd_file_t* ppd) const;
  [[gnu::noinline]] OptionTable& DescribeOptions(ppd_file_t* ppd);

  std::vector<Key> keys_;
  // Open addressing over keys_: key number + 1, or 0 for a free place; a power of two long.
  std::vector<std::uint32_t> places_;
  std::string spellings_;
  // Every Add, duplicates included, in order; and the entries without duplicates key by key, made
  // from the first settled_ of them.
  std::vector<Entry> entries_;
  mutable std::vector<x_constraints> choices_;
  mutable std::size_t settled_ = 0;
  mutable std::unique_ptr<Marks> marks_;
  std::unique_ptr<OptionTable> options_;
};

// The helpers are exported under their plain names (C linkage), so a driver's pane finds them
// by name; the index is only ever handled through a pointer.
extern "C" {

// The builders, one per shape of constraint line, for ppd->consts[constraint]: both choices
// empty, only the first given, only the second given, both given. The caller picks the builder
// by the line's shape (PPDConstraintBuildIndex does that for a whole PPD). A null PPD or index,
// or a number outside the constraint list, adds nothing.
//
// Options match their keyword case-insensitively. Where a builder enumerates choices, it takes
// only the usable ones: index 1 on, and none named None, Off or False. Where the line names the
// second choice, the key is spelled as the line spells it.
[[gnu::visibility("default")]] void xConst2Hash_O1O2(ppd_file_t* ppd, PPDConstraintIndex* index, int constraint);
[[gnu::visibility("default")]] void xConst2Hash_O1C1O2(ppd_file_t* ppd, PPDConstraintIndex* index, int constraint);
[[gnu::visibility("default")]] void xConst2Hash_O1O2C2(ppd_file_t* ppd, PPDConstraintIndex* index, int constraint);
[[gnu::visibility("default")]] void xConst2Hash_O1C1O2C2(ppd_file_t* ppd, PPDConstraintIndex* index, int constraint);

// True when one of the choices indexed under option:choice is marked in the PPD. Entries that
// name no choice of this PPD are ignored.
[[gnu::visibility("default")]] bool IsPPDChoiceConflicted(ppd_file_t* ppd, const PPDConstraintIndex* index,
                                                          const char* option, const char* choice);

// Marks the choice (keywords compared case-insensitively) and answers whether it now conflicts,
// by IsPPDChoiceConflicted. A pick-one option loses its other marks; marking InputSlot clears
// ManualFeed and the other way round; PageSize and PageRegion mark the PPD's matching page size
// and clear each other. "Custom.WxH" for PageSize sets the custom size and marks "Custom". An
// unknown option gives false; an unknown choice marks nothing and answers the conflict test.
[[gnu::visibility("default")]] bool PPDMarkOption(ppd_file_t* ppd, const PPDConstraintIndex* index, const char* option,
                                                  const char* choice);

}  // extern "C"

// Runs the builder each constraint's shape calls for, over every constraint of the PPD. The walk
// is the caller's business in the exported interface; this one serves our tests and benchmarks.
void PPDConstraintBuildIndex(ppd_file_t* ppd, PPDConstraintIndex* index);
