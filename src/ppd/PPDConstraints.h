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
#include <string>
#include <unordered_map>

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

struct VQHashKey {
  std::size_t operator()(const std::string& key) const { return vqHash(key.c_str()); }
};

// "Option:Choice" to the choices whose being marked makes that choice conflict. Keys compare
// exactly, case included; several entries per key.
using PPDConstraintIndex = std::unordered_multimap<std::string, x_constraints, VQHashKey>;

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
