/* A driver's pane as a C program: it loads the bundle with dlopen, finds every PPD helper by its
 * name, and checks what each answers on the fixture PPD. Arguments: the bundle's executable and
 * the fixture (Constraints.ppd). */
#include <dlfcn.h>
#include <stdio.h>
#include <string.h>
#include <vqpde/ppd-helpers.h>

#include "ClientPlatform.h"

/* libcups marks the PPD API deprecated; the helpers take its ppd_file_t all the same. */
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"

static int failures = 0;

/* Counts a failure and carries on, so one run reports them all. The do-while makes it a single
   statement, usable in an unbraced if. */
#define CHECK(condition)                                                      \
  do {                                                                        \
    if (!(condition)) {                                                       \
      fprintf(stderr, "%s:%d: failed: %s\n", __FILE__, __LINE__, #condition); \
      ++failures;                                                             \
    }                                                                         \
  } while (0)

/* Filled by name in main before any check runs. dlsym knows no types, so each signature here has
   to match the bundle's function by hand. */
static struct {
  PPDConstraintIndex* (*Create)(void);
  void (*Build)(ppd_file_t*, PPDConstraintIndex*);
  size_t (*CopyChoices)(const PPDConstraintIndex*, const char*, x_constraints*, size_t);
  void (*Release)(PPDConstraintIndex*);
  uint32_t (*Hash)(const char*);
  void (*Builders[4])(ppd_file_t*, PPDConstraintIndex*, int);
  bool (*IsConflicted)(ppd_file_t*, const PPDConstraintIndex*, const char*, const char*);
  bool (*MarkOption)(ppd_file_t*, const PPDConstraintIndex*, const char*, const char*);
  OSStatus (*GetUIList)(ppd_file_t*, const PPDConstraintIndex*, const char*, CFMutableArrayRef, int16_t*);
  bool (*InitializeValue)(ppd_file_t*, const PPDConstraintIndex*, CFMutableArrayRef, const char*);
  OSStatus (*GetUITitle)(ppd_file_t*, const char*, CFStringRef*);
  OSStatus (*GetUIDefault)(ppd_file_t*, const char*, CFStringRef*);
  OSStatus (*CheckCompatible)(ppd_file_t*, ControlRef);
} helpers;

/* ISO C has no conversion from dlsym's object pointer to a function pointer; POSIX makes the
 * bytes the same. */
static bool Load(void* bundle, const char* name, void* function, size_t size) {
  void* found = dlsym(bundle, name);
  if (!found) {
    fprintf(stderr, "the bundle exports no %s\n", name);
    ++failures;
    return false;
  }
  memcpy(function, &found, size);
  return true;
}
/* Takes address and size from the same member, so the copy in Load cannot overrun the field. */
#define LOAD(bundle, name, field) Load(bundle, name, &helpers.field, sizeof helpers.field)

static bool SameChoice(x_constraints a, uint16_t group, uint16_t option, uint16_t choice) {
  return a.groupIndex == group && a.optionIndex == option && a.choiceIndex == choice;
}

/* The choices a fresh index gets from each builder for the fixture's first four lines, one of
 * each shape: "*Tray *Punch", "*Duplex DuplexNoTumble *MediaType", "*Staple *MediaType
 * Transparency", "*Tray Auto *Punch X". Group 0 holds Tray, Punch, Duplex, MediaType; group 1
 * Staple. */
static void CheckBuilders(ppd_file_t* ppd) {
  PPDConstraintIndex* index = helpers.Create();
  CHECK(index != NULL);
  for (int shape = 0; shape < 4; ++shape) helpers.Builders[shape](ppd, index, shape);
  helpers.Builders[0](ppd, index, ppd->num_consts); /* past the list: nothing */

  x_constraints choices[4];
  /* "*Tray *Punch" gives Tray's choices 1 and 2, leaving out index 0. "*Tray Auto *Punch X" then
     adds choice 0, which comes last because choices keep the order they were added in. */
  CHECK(helpers.CopyChoices(index, "Punch:X", choices, 4) == 3);
  CHECK(SameChoice(choices[0], 0, 0, 1) && SameChoice(choices[1], 0, 0, 2) && SameChoice(choices[2], 0, 0, 0));
  CHECK(helpers.CopyChoices(index, "Punch:None", choices, 4) == 0);
  /* From "*Duplex DuplexNoTumble *MediaType": group 0, option 2, choice 1. */
  CHECK(helpers.CopyChoices(index, "MediaType:Labels", choices, 4) == 1);
  CHECK(SameChoice(choices[0], 0, 2, 1));
  /* Two lines meet in this key: the Duplex one, then "*Staple *MediaType Transparency", which
     contributes only Staple's choice 2. */
  CHECK(helpers.CopyChoices(index, "MediaType:Transparency", choices, 4) == 2);
  CHECK(SameChoice(choices[0], 0, 2, 1) && SameChoice(choices[1], 1, 0, 2));

  /* A short buffer gets the first choices and the whole count. */
  x_constraints one[2] = {{9, 9, 9}, {9, 9, 9}};
  CHECK(helpers.CopyChoices(index, "Punch:X", one, 1) == 3);
  /* The untouched 9s in the second slot prove that nothing is written past the given size. */
  CHECK(SameChoice(one[0], 0, 0, 1) && SameChoice(one[1], 9, 9, 9));
  /* With no buffer and size 0 the call just returns the count. */
  CHECK(helpers.CopyChoices(index, "Punch:X", NULL, 0) == 3);
  CHECK(helpers.CopyChoices(index, NULL, choices, 4) == 0);
  CHECK(helpers.CopyChoices(NULL, "Punch:X", choices, 4) == 0);
  helpers.Release(index);
}

/* The marks set here build on one another and stay in the PPD, so the order of the checks matters,
   and CheckTexts later runs on the same marks. */
static void CheckWholeIndexAndMarks(ppd_file_t* ppd) {
  PPDConstraintIndex* index = helpers.Create();
  helpers.Build(ppd, index);
  x_constraints choices[4];
  CHECK(helpers.CopyChoices(index, "Punch:X", choices, 4) == 3);
  /* "*staple *Duplex" and "*mediatype Transparency *Duplex duplextumble": the keys a line spells
   * keep its spelling. */
  CHECK(helpers.CopyChoices(index, "Duplex:DuplexTumble", choices, 4) == 1 && SameChoice(choices[0], 1, 0, 2));
  CHECK(helpers.CopyChoices(index, "Duplex:duplextumble", choices, 4) == 1 && SameChoice(choices[0], 0, 3, 1));
  /* Building into a filled index replaces its contents; appending would make this 6 instead of 3. */
  helpers.Build(ppd, index);
  CHECK(helpers.CopyChoices(index, "Punch:X", choices, 4) == 3);

  ppdMarkDefaults(ppd);
  CHECK(helpers.IsConflicted(ppd, index, "Punch", "X")); /* Tray Auto */
  CHECK(!helpers.IsConflicted(ppd, index, "Punch", "Y"));
  CHECK(!helpers.MarkOption(ppd, index, "Tray", "Tray2"));
  CHECK(helpers.IsConflicted(ppd, index, "Punch", "Y")); /* now through Tray2 */
  CHECK(!helpers.MarkOption(ppd, index, "Staple", "Back"));
  /* Conflicts with Staple's Back, marked just before: group 1, option 0, choice 2 is what the key
     Duplex:DuplexTumble holds. */
  CHECK(helpers.MarkOption(ppd, index, "Duplex", "DuplexTumble"));
  /* The mark is set in spite of the reported conflict. */
  CHECK(ppdFindMarkedChoice(ppd, "Duplex") && strcmp(ppdFindMarkedChoice(ppd, "Duplex")->choice, "DuplexTumble") == 0);
  CHECK(!helpers.MarkOption(ppd, index, "NoSuchOption", "X"));

  CFMutableArrayRef list = ClientArrayCreate();
  /* Starts at 1 with an empty list, so four choices make the count 5 and the list 4 long. */
  int16_t count = 1;
  CHECK(helpers.GetUIList(ppd, index, "MediaType", list, &count) == 0);
  CHECK(count == 5 && ClientArrayCount(list) == 4);
  /* Transparency conflicts through Staple's Back. Labels is tied to DuplexNoTumble, and Duplex now
     stands at DuplexTumble. */
  const char* expected[4][4] = {{"MediaType", "Plain", "Plain", "ConflictFalse"},
                                {"MediaType", "Transparency", "Transparency", "ConflictTrue"},
                                {"MediaType", "False", "False", "ConflictFalse"},
                                {"MediaType", "Labels", "Labels", "ConflictFalse"}};
  for (long item = 0; item < 4; ++item) {
    for (long field = 0; field < 4; ++field) {
      /* Emptied for each field, so a failed read cannot pass with the text of the one before. */
      char text[64] = "";
      CHECK(ClientListField(list, item, field, text, sizeof text));
      if (strcmp(text, expected[item][field]) != 0) {
        fprintf(stderr, "list item %ld field %ld: %s, not %s\n", item, field, text, expected[item][field]);
        ++failures;
      }
    }
  }
  CHECK(helpers.GetUIList(ppd, index, "NoSuchOption", list, &count) == 0 && count == 5);
  /* Punch adds three entries to the four of MediaType. */
  CHECK(helpers.InitializeValue(ppd, index, list, "Punch") && ClientArrayCount(list) == 7);
  CHECK(helpers.InitializeValue(ppd, index, list, "NoSuchOption") && ClientArrayCount(list) == 7);
  ClientRelease(list);
  helpers.Release(index);
}

static void CheckTexts(ppd_file_t* ppd) {
  char text[64] = "";
  CFStringRef title = NULL, choice = NULL;
  CHECK(helpers.GetUITitle(ppd, "tray", &title) == 0);
  CHECK(ClientStringText(title, text, sizeof text) && strcmp(text, "Paper Tray") == 0);
  ClientRelease(title);
  /* The variable still holds the released string, so NULL here shows that the helper wrote its
     output. */
  CHECK(helpers.GetUITitle(ppd, "NoSuchOption", &title) == 0 && title == NULL);
  /* Staple was marked Back earlier, yet Off is expected: the answer is the PPD's default, not the
     current mark. */
  CHECK(helpers.GetUIDefault(ppd, "Staple", &choice) == 0);
  CHECK(ClientStringText(choice, text, sizeof text) && strcmp(text, "Off") == 0);
  ClientRelease(choice);
  CHECK(helpers.GetUIDefault(ppd, "NoSuchOption", &choice) == 0 && choice == NULL);

  const char* models[] = {"Other", "Constraints"};
  CHECK(helpers.CheckCompatible(ppd, ClientPopupCreate(models, 2)) == 0);
  /* The count of 1 cuts the menu to "Other", and without the "Constraints" item the PPD is
     refused. */
  CHECK(helpers.CheckCompatible(ppd, ClientPopupCreate(models, 1)) == kPPDNotCompatible);
  ClientWindowsDispose();

  /* Pins the exact 32-bit value, so any change to the hash shows up here. */
  CHECK(helpers.Hash("PageSize:A4") == 1020543827u);
  CHECK(helpers.Hash(NULL) == 0 && helpers.Hash("") == 0);
}

int main(int argc, char** argv) {
  if (argc != 3) {
    fprintf(stderr, "usage: %s BUNDLE-EXECUTABLE PPD\n", argv[0]);
    return 2;
  }
  /* RTLD_NOW makes an unresolved symbol fail here and not in the middle of a check. RTLD_LOCAL
     keeps the bundle's names out of the global scope, so they are reached through dlsym alone. */
  void* bundle = dlopen(argv[1], RTLD_NOW | RTLD_LOCAL);
  if (!bundle) {
    fprintf(stderr, "%s\n", dlerror());
    return 1;
  }
  /* The order is that of the shapes in CheckBuilders, which picks a builder by its position. */
  static const char* const builders[4] = {"xConst2Hash_O1O2", "xConst2Hash_O1C1O2", "xConst2Hash_O1O2C2",
                                          "xConst2Hash_O1C1O2C2"};
  /* Joined with & and not &&, so every lookup runs and each missing name is reported in one go. */
  bool loaded = LOAD(bundle, "PPDConstraintIndexCreate", Create) & LOAD(bundle, "PPDConstraintIndexBuild", Build) &
                LOAD(bundle, "PPDConstraintIndexCopyChoices", CopyChoices) &
                LOAD(bundle, "PPDConstraintIndexRelease", Release) & LOAD(bundle, "vqHash", Hash) &
                LOAD(bundle, "IsPPDChoiceConflicted", IsConflicted) & LOAD(bundle, "PPDMarkOption", MarkOption) &
                LOAD(bundle, "GetUIListFromPPD", GetUIList) & LOAD(bundle, "InitializeValueFromPPD", InitializeValue) &
                LOAD(bundle, "GetUITitleFromPPD", GetUITitle) & LOAD(bundle, "GetUIDefaultFromPPD", GetUIDefault) &
                LOAD(bundle, "CheckPPDCompatible", CheckCompatible);
  for (int shape = 0; shape < 4; ++shape)
    loaded &= Load(bundle, builders[shape], &helpers.Builders[shape], sizeof helpers.Builders[shape]);
  /* Stops before a check could call a pointer that was never filled in. */
  if (!loaded) return 1;

  ppd_file_t* ppd = ppdOpenFile(argv[2]);
  if (!ppd) {
    fprintf(stderr, "%s: not a PPD libcups reads\n", argv[2]);
    return 1;
  }
  CheckBuilders(ppd);
  CheckWholeIndexAndMarks(ppd);
  CheckTexts(ppd);
  /* Releasing a null index must be harmless. */
  helpers.Release(NULL);
  ppdClose(ppd);
  /* Comes last, as the pointers in helpers are dead once the bundle is unloaded. */
  dlclose(bundle);
  return failures == 0 ? 0 : 1;
}
