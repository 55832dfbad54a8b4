// pdehost's own texts: the one title of its windows, in both languages.
#include <gtest/gtest.h>

#include "HostStrings.h"
#include "bundle/CFBundle.h"

namespace {

struct TitleCase {
  const char* language;
  const char* document;
  const char* queue;
  const char* title;
};

class PrintWindowTitleTest : public ::testing::TestWithParam<TitleCase> {
 protected:
  void TearDown() override { CFBundleSetPreferredLanguage(nullptr); }
};

TEST_P(PrintWindowTitleTest, NamesTheDocumentAndTheQueue) {
  const TitleCase& c = GetParam();
  ASSERT_TRUE(CFBundleSetPreferredLanguage(c.language));
  UseHostStrings(VQPDE_BUNDLE_DIR);
  EXPECT_EQ(PrintWindowTitle(c.document, c.queue), c.title);
}

INSTANTIATE_TEST_SUITE_P(Cases, PrintWindowTitleTest,
                         ::testing::Values(TitleCase{"en", "memo.txt", "Office", "Print “memo.txt” on Office"},
                                           TitleCase{"en", "memo.txt", "", "Print “memo.txt”"},
                                           TitleCase{"en", "", "Office", "Print on Office"},
                                           TitleCase{"en", "", "", "Print"},
                                           // A name holding a placeholder is shown as it is, not filled in again.
                                           TitleCase{"en", "%2.txt", "Office", "Print “%2.txt” on Office"},
                                           // A file name need not be UTF-8; the title is.
                                           TitleCase{"en", "caf\xE9.txt", "", "Print “caf\xEF\xBF\xBD.txt”"},
                                           TitleCase{"ja", "memo.txt", "Office", "“memo.txt”を Office で印刷"},
                                           TitleCase{"ja", "", "", "印刷"}));

}  // namespace
