/*
 * Checks which page paths HelpPageInsideBundle accepts, by building a small bundle with a real
 * page, a file beside it and symbolic links, then asking about page and bundle pairs from one
 * table.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "HelpPages.h"
#include "support/TempDir.h"

namespace {

namespace fs = std::filesystem;

TEST(HelpPagesTest, OnlyFilesOfTheBundleGoToTheViewer) {
  vqtest::TempDir dir("helppages");
  const fs::path bundle = dir.path() / "VQPDE.plugin";
  const fs::path help = bundle / "Contents/Resources/Help";
  fs::create_directories(help);
  std::ofstream(help / "Page.htm") << "<p>help</p>";
  std::ofstream(dir.path() / "outside.htm") << "<p>not ours</p>";
  fs::create_symlink(dir.path() / "outside.htm", help / "Link.htm");
  // The same bundle under a second name: a page must be accepted whether the alias stands in the
  // page's path or in the bundle's.
  fs::create_symlink(bundle, dir.path() / "alias.plugin");

  struct Case {
    fs::path page;
    fs::path bundle;
    bool opened;
  };
  // Dots alone are no reason to refuse: "../Help/Page.htm" ends inside. Four steps up from Help
  // pass Resources, Contents and the bundle, and so reach outside.htm.
  const Case cases[] = {
      {help / "Page.htm", bundle, true},
      {help / "../Help/Page.htm", bundle, true},
      {dir.path() / "alias.plugin/Contents/Resources/Help/Page.htm", bundle, true},
      {help / "Page.htm", dir.path() / "alias.plugin", true},
      {help / "Link.htm", bundle, false},  // a link inside the bundle to a file outside it
      {help / "../../../../outside.htm", bundle, false},
      {help / "Missing.htm", bundle, false},
      {help, bundle, false},  // a folder is no page
      {bundle, bundle, false},
      {help / "Page.htm", dir.path() / "NoSuchBundle", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.page.string());
    EXPECT_EQ(HelpPageInsideBundle(c.page.string(), c.bundle.string()), c.opened);
  }
}

}  // namespace
