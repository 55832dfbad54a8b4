// The helpers over real PPDs as their makers wrote them, checked against libcups itself. The
// PPDs come from Debian's openprinting-ppds, whose driver program prints them; each test extracts
// its PPD into a temporary directory.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <strings.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <map>
#include <string>
#include <vector>

#include "PPDFixture.h"
#include "ppd/PPDConstraints.h"
#include "ppd/PPDDefaults.h"
#include "ppd/PPDUIList.h"
#include "support/TempDir.h"

namespace {

constexpr const char* kDriver = "/usr/lib/cups/driver/openprinting-ppds";

struct VendorPPD {
  const char* name;
  const char* uri;
};

// Several makers and languages, the largest constraint lists of the collection (Canon, Ricoh),
// two Japanese PPDs in Shift-JIS, and one (Utax) with lines that name no choice at all.
const VendorPPD kSample[] = {
    {"CanonPRC650", "openprinting-ppds:0/ppd/openprinting/Canon/cnprc650x1g.ppd"},
    {"RicohProC7200S", "openprinting-ppds:0/ppd/openprinting/Ricoh/PS/Ricoh-Pro_C7200S_Light_PS.ppd"},
    {"SamsungX703", "openprinting-ppds:0/ppd/openprinting/Samsung/PS/Samsung_X703_Series.ppd"},
    {"KonicaMinoltaC451Japanese", "openprinting-ppds:0/ppd/openprinting/KONICA_MINOLTA/KOC451JX.ppd"},
    {"EpsonLP9600Japanese", "openprinting-ppds:0/ppd/openprinting/Epson/eplp960s.ppd"},
    {"LexmarkCX920", "openprinting-ppds:0/ppd/openprinting/Lexmark/Lexmark_CX920_Series.ppd"},
    {"KyoceraKM5035Italian", "openprinting-ppds:0/ppd/openprinting/Kyocera/it/Kyocera_Mita_KM-5035_it.ppd"},
    {"Oki9300", "openprinting-ppds:0/ppd/openprinting/Oki/ok9300u1.ppd"},
    {"SharpAM351", "openprinting-ppds:0/ppd/openprinting/Sharp/sham351n.ppd"},
    {"ToshibaEST3510c", "openprinting-ppds:0/ppd/openprinting/Toshiba/TOSHIBA_EST3510c_CUPS.ppd"},
    {"HPOfficejet9100", "openprinting-ppds:0/ppd/openprinting/HP/hp_officejet_9100_series.ppd"},
    {"UtaxTA6006ci", "openprinting-ppds:0/ppd/openprinting/Utax/EU/English/TA6006ci.ppd"},
    {"BrotherHL24", "openprinting-ppds:0/ppd/openprinting/Brother/BRHL24_2_GPL.ppd"},
};

// Enough constraints of each PPD to meet every maker's habits, few enough that libcups's conflict
// pass, which reads the whole list each time, stays quick under the sanitizers. Lines that leave
// a choice out are all checked: they are where the index has rules of its own.
constexpr int kCheckedConstraints = 150;

// Extracts one PPD with the driver into a directory of its own, removed again when it goes.
class ExtractedPPD {
 public:
  explicit ExtractedPPD(const VendorPPD& ppd) : dir_("vendor-ppd") {
    if (dir_.path().empty()) return;
    const std::string path = (dir_.path() / (std::string(ppd.name) + ".ppd")).string();
    pid_t pid = fork();
    if (pid == 0) {
      int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
      if (fd < 0 || dup2(fd, STDOUT_FILENO) < 0) _exit(127);
      execl(kDriver, kDriver, "cat", ppd.uri, static_cast<char*>(nullptr));
      _exit(127);
    }
    int status = 0;
    if (pid > 0 && waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0) path_ = path;
  }
  ExtractedPPD(const ExtractedPPD&) = delete;
  ExtractedPPD& operator=(const ExtractedPPD&) = delete;
  // Empty when the driver could not print it.
  const std::string& path() const { return path_; }

 private:
  vqtest::TempDir dir_;
  std::string path_;
};

bool IsNoneOffFalse(const char* choice) {
  return strcasecmp(choice, "None") == 0 || strcasecmp(choice, "Off") == 0 || strcasecmp(choice, "False") == 0;
}

// The choices libcups takes a constraint line to mean: the one it names, or else every choice
// but None, Off and False.
std::vector<int> MeantChoices(ppd_option_t* option, const char* named) {
  std::vector<int> choices;
  for (int c = 0; c < option->num_choices; ++c) {
    if (named[0] ? strcasecmp(option->choices[c].choice, named) == 0 : !IsNoneOffFalse(option->choices[c].choice)) {
      choices.push_back(c);
    }
  }
  return choices;
}

// Why the index, by its own rules, may leave out a conflict that libcups sees; null when it may
// not.
const char* WhyTheIndexDiffers(const ppd_const_t& line, ppd_option_t* second, int first, int choice2) {
  // Only choices from index 1 on are enumerated, even when the one at index 0 is a real choice
  // (libcups takes any but None, Off and False).
  if (!line.choice1[0] && first == 0) return "first option's choice at index 0";
  if (!line.choice2[0] && choice2 == 0) return "second option's choice at index 0";
  // A named second choice is keyed as the line spells it; the PPD's own spelling finds nothing.
  if (line.choice2[0] && (std::strcmp(line.option2, second->keyword) != 0 ||
                          std::strcmp(line.choice2, second->choices[choice2].choice) != 0)) {
    return "key spelled as the constraint line, unlike the PPD";
  }
  return nullptr;
}

class VendorPPDTest : public ::testing::TestWithParam<VendorPPD> {
 protected:
  void SetUp() override {
    if (access(kDriver, X_OK) != 0) GTEST_SKIP() << kDriver << " is not installed (scripts/setup.sh installs it)";
    ExtractedPPD extracted(GetParam());
    ASSERT_FALSE(extracted.path().empty()) << kDriver << " cat " << GetParam().uri << " failed";
    ppd_ = OpenPPD(extracted.path());
    ASSERT_TRUE(ppd_);
    PPDConstraintIndexBuild(ppd_.get(), &index_);
    ppdMarkDefaults(ppd_.get());
    // What a pane finds after the dialog has opened the PPD: it must not mark them again.
    EXPECT_TRUE(PPDDefaultsAreMarked(ppd_.get()));
  }
  void CheckIndexAgainstLibcups();
  void CheckListsAndTitles();
  PPDHandle ppd_;
  PPDConstraintIndex index_;
};

// libcups parses the largest of these PPDs slowly under the sanitizers (it grows its lists one
// entry at a time), so each PPD is read once and every check runs on it.
TEST_P(VendorPPDTest, HelpersAgreeWithLibcups) {
  {
    SCOPED_TRACE("constraint index");
    CheckIndexAgainstLibcups();
  }
  {
    SCOPED_TRACE("lists and titles");
    CheckListsAndTitles();
  }
  {
    SCOPED_TRACE("queries against marks at random");
    ExpectQueriesFollowTheMarks(ppd_.get(), index_, 11, 150);
  }
}

// For marked choices, the index answers as libcups's ppdConflicts does, in the direction it
// covers: a line "A a B b" is asked as B:b while A:a is marked.
void VendorPPDTest::CheckIndexAgainstLibcups() {
  ppd_file_t* ppd = ppd_.get();
  PPDConstraintIndex& index = index_;
  ASSERT_GT(ppd->num_consts, 0);
  ASSERT_FALSE(index.empty());

  std::map<std::string, int> differences;
  int agreed = 0;
  const int stride = std::max(1, ppd->num_consts / kCheckedConstraints);
  for (int i = 0; i < ppd->num_consts; ++i) {
    const ppd_const_t& line = ppd->consts[i];
    if (line.choice1[0] && line.choice2[0] && i % stride != 0) continue;
    ppd_option_t* first = ppdFindOption(ppd, line.option1);
    ppd_option_t* second = ppdFindOption(ppd, line.option2);
    if (!first || !second || first == second) continue;
    const std::vector<int> firsts = MeantChoices(first, line.choice1);
    const std::vector<int> seconds = MeantChoices(second, line.choice2);
    if (firsts.empty() || seconds.empty()) continue;
    // The first and the last of what the line means, which meets index 0 where it counts.
    const std::pair<int, int> pairs[] = {{firsts.front(), seconds.front()}, {firsts.back(), seconds.back()}};
    for (auto [c1, c2] : pairs) {
      ppd_choice_t* v = &first->choices[c1];
      ppd_choice_t* k = &second->choices[c2];
      SCOPED_TRACE(std::string("constraint ") + std::to_string(i) + ": " + first->keyword + "=" + v->choice + " with " +
                   second->keyword + "=" + k->choice);
      PPDMarkOption(ppd, &index, first->keyword, v->choice);
      PPDMarkOption(ppd, &index, second->keyword, k->choice);
      if (!v->marked || !k->marked) {
        // Marking one choice took the other's mark away (PageSize and PageRegion, InputSlot and
        // ManualFeed): there is nothing left to conflict.
        ++differences["marking one cleared the other"];
        continue;
      }
      const bool indexed = IsPPDChoiceConflicted(ppd, &index, second->keyword, k->choice);
      const bool libcups = ppdConflicts(ppd) > 0 && first->conflicted && second->conflicted;

      // Whatever the index reports, libcups reports too.
      if (indexed) {
        EXPECT_TRUE(second->conflicted) << "the index sees a conflict libcups does not";
      }
      EXPECT_TRUE(libcups) << "libcups does not see the constraint line it parsed";
      if (const char* why = WhyTheIndexDiffers(line, second, c1, c2)) {
        if (!indexed) ++differences[why];
        continue;
      }
      EXPECT_TRUE(indexed) << "the index misses a conflict of its own direction";
      ++agreed;
    }
  }
  EXPECT_GT(agreed, 0);
  std::cout << GetParam().name << ": " << ppd->num_consts << " constraints, " << index.size() << " index entries, "
            << agreed << " checks agreed";
  for (const auto& [why, count] : differences) std::cout << "; " << count << " differ: " << why;
  std::cout << "\n";
}

// Every option's popup list and title, with the texts libcups read from the file.
void VendorPPDTest::CheckListsAndTitles() {
  ppd_file_t* ppd = ppd_.get();
  PPDConstraintIndex& index = index_;
  int options = 0;
  for (int g = 0; g < ppd->num_groups; ++g) {
    for (int o = 0; o < ppd->groups[g].num_options; ++o, ++options) {
      ppd_option_t* option = &ppd->groups[g].options[o];
      SCOPED_TRACE(option->keyword);
      CFRef<CFMutableArrayRef> list(CFArrayCreateMutable(0, &kCFTypeArrayCallBacks));
      std::int16_t count = 0;
      GetUIListFromPPD(ppd, &index, option->keyword, list.get(), &count);
      ASSERT_EQ(count, option->num_choices);
      for (int c = 0; c < option->num_choices; ++c) {
        auto* entry = static_cast<CFArrayRef>(CFArrayGetValueAtIndex(list.get(), c));
        ASSERT_EQ(CFArrayGetCount(entry), 4);
        auto text = [&](CFIndex i) {
          return CFStringGetUTF8(static_cast<CFStringRef>(CFArrayGetValueAtIndex(entry, i)));
        };
        EXPECT_EQ(text(1), option->choices[c].choice);
        // libcups hands every text over in UTF-8, whatever the file was written in.
        EXPECT_EQ(text(2), option->choices[c].text);
      }
      CFStringRef title = nullptr;
      GetUITitleFromPPD(ppd, option->keyword, &title);
      CFRef<CFStringRef> owned(title);
      EXPECT_EQ(CFStringGetUTF8(title), option->text);
    }
  }
  EXPECT_GT(options, 0);
}

INSTANTIATE_TEST_SUITE_P(OpenPrinting, VendorPPDTest, ::testing::ValuesIn(kSample),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
