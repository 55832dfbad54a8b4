// The PPD's UI constraints as a lookup table. The exported functions over it, and what an
// index means, are declared in the bundle's public header; the two panes of this bundle never
// fill an index.
#pragma once

#include <cups/ppd.h>
#include <vqpde/ppd-helpers.h>

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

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
