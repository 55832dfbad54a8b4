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
#include <unordered_map>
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
// only once; the choices of a key come in position order, not in the order they were added.
class PPDConstraintIndex {
 public:
  PPDConstraintIndex();
  ~PPDConstraintIndex();
  PPDConstraintIndex(PPDConstraintIndex&&) noexcept;
  PPDConstraintIndex& operator=(PPDConstraintIndex&&) noexcept;

  // Adds the choice under the key, unless the key holds it already.
  void Add(std::string_view key, x_constraints choice);
  // The choices under the key; empty when there are none. Valid until the next Add.
  std::span<const x_constraints> Find(std::string_view key) const;
  std::size_t count(std::string_view key) const { return Find(key).size(); }
  // Entries over all keys.
  std::size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  // Calls visit(key, choice) for every entry, key by key in no set order.
  template <class Visit>
  void ForEach(Visit visit) const {
    for (const auto& [key, choices] : keys_)
      for (const x_constraints& choice : choices) visit(std::string_view(key), choice);
  }

  // The options of the PPD being indexed, by keyword, made once per PPD for the builders.
  struct OptionTable;
  OptionTable& OptionsOf(ppd_file_t* ppd);

 private:
  struct KeyHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view key) const;
  };
  std::vector<x_constraints>& Slot(std::string_view key);

  std::unordered_map<std::string, std::vector<x_constraints>, KeyHash, std::equal_to<>> keys_;
  std::size_t size_ = 0;
  struct Recent {
    const std::pair<const std::string, std::vector<x_constraints>>* key = nullptr;
    std::vector<x_constraints>* slot = nullptr;
  };
  Recent recent_[2];
  unsigned nextRecent_ = 0;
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
[[gnu::visibility("default")]] bool PPDMarkOption(ppd_file_t* ppd, const PPDConstraintIndex* index,
                                                  const char* option, const char* choice);

}  // extern "C"

// Runs the builder each constraint's shape calls for, over every constraint of the PPD. The walk
// is the caller's business in the exported interface; this one serves our tests and benchmarks.
void PPDConstraintBuildIndex(ppd_file_t* ppd, PPDConstraintIndex* index);
