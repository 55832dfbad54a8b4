/*
 * Turns one PPD option into what a popup needs: rows for its choices, a title and a default.
 * Keywords are converted as UTF-8, display texts in the encoding PPDTextEncoding gives. The status
 * is 0 even when the option is not found, so a caller has to look at the outputs.
 */
#include "ppd/PPDUIList.h"

#include "ppd/PPDText.h"

// libcups marks the whole PPD API deprecated; it is still the one parser the panes share.
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"

namespace {

ppd_option_t* FindOption(ppd_file_t* ppd, const char* option) {
  return ppd && option ? ppdFindOption(ppd, option) : nullptr;
}

}  // namespace

OSStatus GetUIListFromPPD(ppd_file_t* ppd, const PPDConstraintIndex* index, const char* option, CFMutableArrayRef array,
                          std::int16_t* count) {
  const CFStringEncoding encoding = PPDTextEncoding(ppd);
  ppd_option_t* found = FindOption(ppd, option);
  // Array and count are left as they were.
  if (!array || !found || found->num_choices <= 0) return 0;

  CFRef<CFStringRef> keyword(PPDCreateString(found->keyword, kCFStringEncodingUTF8));
  for (int c = 0; c < found->num_choices; ++c) {
    const ppd_choice_t& choice = found->choices[c];
    CFRef<CFStringRef> choiceKeyword(PPDCreateString(choice.choice, kCFStringEncodingUTF8));
    CFRef<CFStringRef> text(PPDCreateString(choice.text, encoding));
    // Asks with the PPD's own spelling: ppdFindOption ignores case, but index keys compare
    // exactly.
    const bool conflicted = IsPPDChoiceConflicted(ppd, index, found->keyword, choice.choice);
    const void* item[] = {keyword.get(), choiceKeyword.get(), text.get(),
                          conflicted ? CFSTR("ConflictTrue") : CFSTR("ConflictFalse")};
    CFRef<CFArrayRef> entry(CFArrayCreate(item, 4, &kCFTypeArrayCallBacks));
    CFArrayAppendValue(array, entry.get());
    // Adds to the caller's number, which must be set beforehand: three choices turn 0 into 3, and
    // 2 into 5.
    if (count) *count = std::int16_t(*count + 1);
  }
  return 0;
}

// An unknown option still gives true and leaves the array alone.
bool InitializeValueFromPPD(ppd_file_t* ppd, const PPDConstraintIndex* index, CFMutableArrayRef array,
                            const char* option) {
  if (FindOption(ppd, option)) {
    std::int16_t count = 0;
    GetUIListFromPPD(ppd, index, option, array, &count);
  }
  return true;
}

OSStatus GetUITitleFromPPD(ppd_file_t* ppd, const char* option, CFStringRef* title) {
  if (!title) return 0;
  ppd_option_t* found = FindOption(ppd, option);
  *title = found ? PPDCreateString(found->text, PPDTextEncoding(ppd)) : nullptr;
  return 0;
}

// An empty default keyword gives null, just as an unknown option does; otherwise the caller owns
// the new string.
OSStatus GetUIDefaultFromPPD(ppd_file_t* ppd, const char* option, CFStringRef* defaultChoice) {
  if (!defaultChoice) return 0;
  ppd_option_t* found = FindOption(ppd, option);
  *defaultChoice = found && found->defchoice[0] ? PPDCreateString(found->defchoice, kCFStringEncodingUTF8) : nullptr;
  return 0;
}
