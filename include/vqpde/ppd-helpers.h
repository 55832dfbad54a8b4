/* The PPD helpers of the VQPDE.plugin bundle, for a driver's own pane: an index of a PPD's UI
 * constraints, the conflict test and the marking that read it, and popup lists and titles made
 * from a PPD option. The functions live in the bundle's executable
 * (lib/vqpde/VQPDE.plugin/Contents/MacOS/VQPDE, pkg-config --variable=bundle
 * vqpde-ppd-helpers): load it with dlopen and look each one up by its name.
 *
 * Plain C, also includable from C++. Options are looked up by keyword case-insensitively; missing
 * options, choices, arrays or a null PPD or index give the neutral result each function names,
 * and nothing is reported. No function may be used on one PPD or one index from two threads at
 * once. */
#ifndef VQPDE_PPD_HELPERS_H
#define VQPDE_PPD_HELPERS_H

#include <cups/ppd.h>
#include <stddef.h>
#include <stdint.h>

#ifndef __cplusplus
#include <stdbool.h>
#endif

#if defined(__GNUC__)
#define VQPDE_PPD_API __attribute__((visibility("default")))
#else
#define VQPDE_PPD_API
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* The desktop's handles, as the bundle's platform layer names them; only ever passed through. */
typedef int32_t OSStatus;
typedef const struct CFStringObject* CFStringRef;
typedef struct CFArrayObject* CFMutableArrayRef;
typedef struct OpaqueControlRef* ControlRef;

/* CheckPPDCompatible's answer for a PPD of a model the popup does not list. */
enum { kPPDNotCompatible = -30888 };

/* One choice of a PPD, by its position: ppd->groups[groupIndex].options[optionIndex]
 * .choices[choiceIndex]. Options in subgroups are not reachable this way and never indexed. */
typedef struct x_constraints {
  uint16_t groupIndex;
  uint16_t optionIndex;
  uint16_t choiceIndex;
} x_constraints;

/* "Option:Choice" to the choices whose being marked makes that choice conflict. Keys compare
 * exactly, case included. A key holds each choice once, in the order it was first added.
 *
 * The index holds one direction only: a constraint line "A a B b" becomes entries under the key
 * "B:b" naming choice a of A, so asking about B:b finds a conflict while A:a is marked. PPDs list
 * their constraints both ways when they mean both. Reading an index changes what it remembers of
 * the PPD's marks, so even its readers are for one thread at a time. */
#ifdef __cplusplus
class PPDConstraintIndex;
#else
typedef struct PPDConstraintIndex PPDConstraintIndex;
#endif

/* A new empty index for the caller, who releases it; null when memory runs out. */
VQPDE_PPD_API PPDConstraintIndex* PPDConstraintIndexCreate(void);

/* Adds the entries of every constraint of the PPD, each by the builder its shape calls for.
 * Entries the index holds already stay; building from the same PPD again adds nothing. */
VQPDE_PPD_API void PPDConstraintIndexBuild(ppd_file_t* ppd, PPDConstraintIndex* index);

/* The number of choices under the key, copying the first of them, up to capacity, into out (which
 * may be null when capacity is 0). Without an index or a key, 0. */
VQPDE_PPD_API size_t PPDConstraintIndexCopyChoices(const PPDConstraintIndex* index, const char* key, x_constraints* out,
                                                   size_t capacity);

/* Frees the index; null does nothing. */
VQPDE_PPD_API void PPDConstraintIndexRelease(PPDConstraintIndex* index);

/* h = 5h + byte over the key's bytes taken as signed chars, in unsigned 32-bit arithmetic; the
 * index's hash. Null hashes as "". */
VQPDE_PPD_API uint32_t vqHash(const char* key);

/* The builders, one per shape of constraint line, for ppd->consts[constraint]: both choices
 * empty, only the first given, only the second given, both given. The caller picks the builder
 * by the line's shape (PPDConstraintIndexBuild does that for a whole PPD). A null PPD or index,
 * or a number outside the constraint list, adds nothing.
 *
 * Where a builder enumerates choices, it takes only the usable ones: index 1 on, and none named
 * None, Off or False. Where the line names the second choice, the key is spelled as the line
 * spells it. */
VQPDE_PPD_API void xConst2Hash_O1O2(ppd_file_t* ppd, PPDConstraintIndex* index, int constraint);
VQPDE_PPD_API void xConst2Hash_O1C1O2(ppd_file_t* ppd, PPDConstraintIndex* index, int constraint);
VQPDE_PPD_API void xConst2Hash_O1O2C2(ppd_file_t* ppd, PPDConstraintIndex* index, int constraint);
VQPDE_PPD_API void xConst2Hash_O1C1O2C2(ppd_file_t* ppd, PPDConstraintIndex* index, int constraint);

/* True when one of the choices indexed under option:choice is marked in the PPD. Entries that
 * name no choice of this PPD are ignored. */
VQPDE_PPD_API bool IsPPDChoiceConflicted(ppd_file_t* ppd, const PPDConstraintIndex* index, const char* option,
                                         const char* choice);

/* Marks the choice (keywords compared case-insensitively) and answers whether it now conflicts,
 * by IsPPDChoiceConflicted. A pick-one option loses its other marks; marking InputSlot clears
 * ManualFeed and the other way round; PageSize and PageRegion mark the PPD's matching page size
 * and clear each other. "Custom.WxH" for PageSize sets the custom size and marks "Custom". An
 * unknown option gives false; an unknown choice marks nothing and answers the conflict test. */
VQPDE_PPD_API bool PPDMarkOption(ppd_file_t* ppd, const PPDConstraintIndex* index, const char* option,
                                 const char* choice);

/* Appends one array per choice of the option, in PPD order, and adds 1 to *count for each: the
 * option keyword and the choice keyword (both as the PPD spells them, UTF-8), the choice's text
 * in the PPD's encoding, and "ConflictTrue" or "ConflictFalse" by IsPPDChoiceConflicted. Without
 * an array or the option, or for an option without choices, nothing changes. count may be null.
 * Always 0. */
VQPDE_PPD_API OSStatus GetUIListFromPPD(ppd_file_t* ppd, const PPDConstraintIndex* index, const char* option,
                                        CFMutableArrayRef array, int16_t* count);

/* GetUIListFromPPD with a count of its own, for callers that only want the list. Always true. */
VQPDE_PPD_API bool InitializeValueFromPPD(ppd_file_t* ppd, const PPDConstraintIndex* index, CFMutableArrayRef array,
                                          const char* option);

/* *title becomes a new string for the caller with the option's text in the PPD's encoding, or
 * null when there is no such option. Always 0. */
VQPDE_PPD_API OSStatus GetUITitleFromPPD(ppd_file_t* ppd, const char* option, CFStringRef* title);

/* *defaultChoice becomes a new string for the caller with the keyword of the option's default
 * choice, or null when there is no such option or it names no default. Always 0. */
VQPDE_PPD_API OSStatus GetUIDefaultFromPPD(ppd_file_t* ppd, const char* option, CFStringRef* defaultChoice);

/* 0 when one of the popup's items 1 to its maximum reads exactly the PPD's model name (its first
 * 255 bytes, in the PPD's encoding); kPPDNotCompatible otherwise, and without a PPD or a model
 * name. */
VQPDE_PPD_API OSStatus CheckPPDCompatible(ppd_file_t* ppd, ControlRef popup);

#ifdef __cplusplus
}
#endif

#endif
