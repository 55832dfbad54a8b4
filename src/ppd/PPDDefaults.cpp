#include "ppd/PPDDefaults.h"

#include <strings.h>

#include <cctype>
#include <vector>

// libcups marks the whole PPD API deprecated; it is still the one parser the panes share.
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"

namespace {

// Most keywords differ from the name in their first letter, which settles it without a call.
bool Is(const char* keyword, const char* name) {
  return std::tolower(static_cast<unsigned char>(keyword[0])) == std::tolower(static_cast<unsigned char>(name[0])) &&
         strcasecmp(keyword, name) == 0;
}

// The options in the order ppdMarkDefaults marks them: each group's options, then its subgroups.
void Collect(ppd_group_t* groups, int count, std::vector<ppd_option_t*>& out) {
  for (int g = 0; g < count; ++g) {
    for (int o = 0; o < groups[g].num_options; ++o) out.push_back(&groups[g].options[o]);
    Collect(groups[g].subgroups, groups[g].num_subgroups, out);
  }
}

ppd_choice_t* NamedChoice(ppd_option_t* option, const char* keyword) {
  for (int c = 0; c < option->num_choices; ++c)
    if (Is(option->choices[c].choice, keyword)) return &option->choices[c];
  return nullptr;
}

}  // namespace

bool PPDDefaultsAreMarked(ppd_file_t* ppd) {
  if (!ppd || !ppd->marked) return false;
  std::vector<ppd_option_t*> options;
  options.reserve(64);
  Collect(ppd->groups, ppd->num_groups, options);

  // What ppdMarkDefaults leaves, option by option: it clears every mark, then marks each option's
  // default in turn, and some marks take others away.
  std::vector<ppd_choice_t*> expected(options.size(), nullptr);
  auto slotOf = [&](const char* keyword) -> ppd_choice_t** {
    ppd_option_t* found = ppdFindOption(ppd, keyword);
    for (std::size_t i = 0; i < options.size(); ++i)
      if (options[i] == found) return &expected[i];
    return nullptr;
  };
  ppd_choice_t* pageSize = nullptr;
  for (std::size_t i = 0; i < options.size(); ++i) {
    ppd_option_t* option = options[i];
    // A keyword used twice, custom values and the default-slot option take paths of libcups's
    // own that are not followed here.
    if (ppdFindOption(ppd, option->keyword) != option || Is(option->keyword, "AP_D_InputSlot") ||
        strncasecmp(option->defchoice, "Custom.", 7) == 0 || option->defchoice[0] == '{')
      return false;
    if (Is(option->keyword, "PageRegion")) continue;
    ppd_choice_t* choice = NamedChoice(option, option->defchoice);
    if (!choice) continue;
    expected[i] = choice;
    if (option->ui == PPD_UI_PICKMANY) continue;
    if (Is(option->keyword, "PageSize")) {
      pageSize = choice;
      if (ppd_choice_t** region = slotOf("PageRegion")) *region = nullptr;
    } else if (Is(option->keyword, "InputSlot")) {
      if (ppd_choice_t** feed = slotOf("ManualFeed")) *feed = nullptr;
    } else if (Is(option->keyword, "ManualFeed") && Is(choice->choice, "True")) {
      if (ppd_choice_t** slot = slotOf("InputSlot")) *slot = nullptr;
    }
  }

  int marked = 0;
  for (std::size_t i = 0; i < options.size(); ++i) {
    for (int c = 0; c < options[i]->num_choices; ++c) {
      ppd_choice_t* choice = &options[i]->choices[c];
      if (bool(choice->marked) != (choice == expected[i])) return false;
      marked += choice->marked ? 1 : 0;
    }
  }
  if (marked != cupsArrayCount(ppd->marked)) return false;
  if (pageSize)
    for (int s = 0; s < ppd->num_sizes; ++s)
      if (bool(ppd->sizes[s].marked) != Is(ppd->sizes[s].name, pageSize->choice)) return false;
  return true;
}

void PPDMarkDefaultsOnce(ppd_file_t* ppd) {
  if (!PPDDefaultsAreMarked(ppd)) ppdMarkDefaults(ppd);
}
