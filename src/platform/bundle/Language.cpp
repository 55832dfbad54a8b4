/*
 * Turns a language choice into the .lproj folder names to try. LanguageFromEnvironment supplies a
 * code, and LprojNamesForLanguage expands that or another code into an ordered list. Both check
 * the text with IsLanguageName, because the names end up inside paths.
 */
#include "bundle/Language.h"

#include <algorithm>
#include <cstdlib>
#include <utility>

namespace {

const std::pair<const char*, const char*> kLegacyNames[] = {
    {"en", "English"}, {"ja", "Japanese"},   {"fr", "French"},  {"de", "German"},  {"it", "Italian"},
    {"es", "Spanish"}, {"nl", "Dutch"},      {"sv", "Swedish"}, {"da", "Danish"},  {"no", "Norwegian"},
    {"fi", "Finnish"}, {"pt", "Portuguese"}, {"ko", "Korean"},  {"zh", "Chinese"}, {"ru", "Russian"},
};

// Keeps the first position of a repeated name, so the most specific one stays in front.
void Add(std::vector<std::string>& names, std::string name) {
  if (!name.empty() && std::find(names.begin(), names.end(), name) == names.end()) names.push_back(std::move(name));
}

}  // namespace

bool IsLanguageName(const std::string& code) {
  return !code.empty() && std::all_of(code.begin(), code.end(), [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-';
  });
}

std::string LanguageFromEnvironment() {
  for (const char* variable : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    const char* value = std::getenv(variable);
    if (!value || !*value) continue;
    // The first variable that is set decides, even when it says "no language".
    std::string code(value);
    // Drops encoding and modifier: "de_DE@euro" becomes "de_DE".
    code = code.substr(0, code.find_first_of(".@"));
    if (code == "C" || code == "POSIX" || !IsLanguageName(code)) return "";
    return code;
  }
  return "";
}

std::vector<std::string> LprojNamesForLanguage(const std::string& code) {
  std::vector<std::string> names;
  if (!IsLanguageName(code)) return names;
  Add(names, code);
  std::string language = code.substr(0, code.find_first_of("_-"));
  // For a code without a region, such as "ja", this equals the code and Add drops it.
  Add(names, language);
  for (const auto& [shortName, longName] : kLegacyNames) {
    // The table works in both directions, so "Japanese" also yields "ja".
    if (language == shortName) Add(names, longName);
    if (language == longName) Add(names, shortName);
  }
  return names;
}
