// Which .lproj folders a language stands for. Bundles name their folders either by code ("ja",
// "en") or, in older bundles, by English name ("Japanese", "English").
#pragma once

#include <string>
#include <vector>

// The language the user asked for in the environment (LC_ALL, then LC_MESSAGES, then LANG):
// "ja_JP.UTF-8" gives "ja_JP"; "C", "POSIX", unset or malformed give "".
std::string LanguageFromEnvironment();
// A plain language name: letters, digits, '_' and '-' only (it becomes part of a path).
bool IsLanguageName(const std::string& code);
// Folder names without ".lproj", most specific first: "ja_JP" gives ja_JP, ja, Japanese;
// "English" gives English, en.
std::vector<std::string> LprojNamesForLanguage(const std::string& code);
