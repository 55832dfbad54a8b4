/*
 * Walks the expected and the actual document together from the root and appends one line per
 * difference to a shared report string. An empty report is the only sign of a match. Compare and
 * CompareArrays call each other as they descend, and the array alignment asks Matches, which runs
 * Compare into a report it throws away, so placeholders inside array elements count as matches
 * there too.
 */
#include "JsonDiff.h"

#include <pwd.h>
#include <unistd.h>

#include <algorithm>
#include <vector>

namespace {

using json = nlohmann::ordered_json;

// The name the panes show for whoever runs them: the real user ID's account, when the printer
// could take it (printable ASCII, at most its first 32 characters).
std::string RunningLoginName() {
  const passwd* entry = getpwuid(getuid());
  std::string name = entry && entry->pw_name ? entry->pw_name : "";
  const bool printable =
      !name.empty() && std::all_of(name.begin(), name.end(), [](char c) { return c >= 0x20 && c <= 0x7E; });
  if (!printable) return "UnknownUser";
  return name.substr(0, 32);
}

std::string Brief(const json& value) {
  std::string text = value.dump();
  // 157 bytes and three dots make 160, so a cut text is never longer than the longest uncut one.
  return text.size() > 160 ? text.substr(0, 157) + "..." : text;
}

void Compare(const json& expected, const json& actual, const std::string& path, std::string& report);

bool Matches(const json& expected, const json& actual) {
  std::string report;
  Compare(expected, actual, "", report);
  return report.empty();
}

// Aligns the two arrays on their longest common run of matching elements, so one event too
// many or too few is reported as that, not as a difference at every later position. Between two
// aligned elements, gaps of equal size are compared element by element.
void CompareArrays(const json& expected, const json& actual, const std::string& path, std::string& report) {
  const std::size_t n = expected.size(), m = actual.size();
  // common[i][j] is the most pairs that expected from i on and actual from j on can form in order.
  // The extra row and column stay 0, so i + 1 and j + 1 are valid at the ends.
  std::vector<std::vector<std::size_t>> common(n + 1, std::vector<std::size_t>(m + 1, 0));
  for (std::size_t i = n; i-- > 0;)
    for (std::size_t j = m; j-- > 0;)
      common[i][j] =
          Matches(expected[i], actual[j]) ? common[i + 1][j + 1] + 1 : std::max(common[i + 1][j], common[i][j + 1]);
  auto reportGap = [&](std::size_t i0, std::size_t i1, std::size_t j0, std::size_t j1) {
    if (i1 - i0 == j1 - j0) {
      for (std::size_t k = 0; k < i1 - i0; ++k)
        Compare(expected[i0 + k], actual[j0 + k], path + "/" + std::to_string(j0 + k), report);
      return;
    }
    // Missing elements are numbered by their place in expected, unexpected ones by their place in
    // actual.
    for (std::size_t i = i0; i < i1; ++i)
      report += path + "/" + std::to_string(i) + ": missing (expected " + Brief(expected[i]) + ")\n";
    for (std::size_t j = j0; j < j1; ++j)
      report += path + "/" + std::to_string(j) + ": unexpected " + Brief(actual[j]) + "\n";
  };
  std::size_t i = 0, j = 0, gapI = 0, gapJ = 0;
  while (i < n && j < m) {
    // The count alone doesn't prove a pair: for [a,b,c] against [a,x,b,c], common[1][1] is 2 and
    // common[2][2] is 1, yet b isn't x. Matches rejects it, j moves on, and x is reported as
    // unexpected at /1.
    if (common[i][j] == common[i + 1][j + 1] + 1 && Matches(expected[i], actual[j])) {
      reportGap(gapI, i, gapJ, j);
      gapI = ++i;
      gapJ = ++j;
    } else if (common[i + 1][j] >= common[i][j + 1]) {
      ++i;
    } else {
      ++j;
    }
  }
  // The rest after the last pair, or both whole arrays when nothing paired.
  reportGap(gapI, n, gapJ, m);
}

void Compare(const json& expected, const json& actual, const std::string& path, std::string& report) {
  const std::string where = path.empty() ? "/" : path;
  // Tested before the types, so the placeholder also stands for an object or a number; its key
  // must still be present.
  if (expected.is_string() && expected.get_ref<const std::string&>() == "${any}") return;
  if (expected.is_string() && expected.get_ref<const std::string&>() == "${login}") {
    static const std::string login = RunningLoginName();
    if (actual != login) report += where + ": expected the login name " + login + ", got " + Brief(actual) + "\n";
    return;
  }
  // Signed, unsigned and floating numbers are distinct types in this library; they pass here and
  // are compared by value below, so 1 equals 1.0.
  if (expected.type() != actual.type() && !(expected.is_number() && actual.is_number())) {
    report += where + ": expected " + Brief(expected) + ", got " + Brief(actual) + "\n";
    return;
  }
  if (expected.is_object()) {
    for (const auto& [key, value] : expected.items()) {
      const std::string child = path + "/" + key;
      if (!actual.contains(key))
        report += child + ": missing (expected " + Brief(value) + ")\n";
      else
        Compare(value, actual.at(key), child, report);
    }
    // The first loop sees only expected keys; this one finds the extras. Key order is not
    // compared.
    for (const auto& [key, value] : actual.items())
      if (!expected.contains(key)) report += path + "/" + key + ": unexpected " + Brief(value) + "\n";
    return;
  }
  if (expected.is_array()) {
    CompareArrays(expected, actual, path, report);
    return;
  }
  if (expected != actual) report += where + ": expected " + Brief(expected) + ", got " + Brief(actual) + "\n";
}

}  // namespace

std::string JsonDifferences(const json& expected, const json& actual) {
  std::string report;
  Compare(expected, actual, "", report);
  return report;
}
