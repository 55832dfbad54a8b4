/*
 * Checks how windows are built from interface definition files. Loading has two steps, a nib
 * reference from a path or a bundle and then a window by name, and either step can refuse with its
 * own status. The tests cover the contents of a fixture window, definitions in the built bundle,
 * rereading after a file changes, and each definition in the resources folder. A table of
 * malformed definitions and two special files check that bad input ends in a status and leaves no
 * window.
 */
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>

#include "ToolkitFixture.h"
#include "bundle/CFBundle.h"
#include "support/TempDir.h"

namespace {

TEST_F(ToolkitTest, NibWindowIsHiddenAndHoldsItsControls) {
  OwnedWindow window(LoadFixtureWindow("Main"));
  ASSERT_TRUE(IsValidWindowPtr(window.get()));
  EXPECT_FALSE(IsWindowVisible(window.get()));
  EXPECT_EQ(GetWindowNibName(window.get()), "Main");
  CFStringRef title = nullptr;
  ASSERT_EQ(CopyWindowTitleAsCFString(window.get(), &title), noErr);
  EXPECT_EQ(CFStringGetUTF8(title), "Main Window");
  CFRelease(title);
  Rect bounds;
  ASSERT_EQ(GetWindowBounds(window.get(), &bounds), noErr);
  EXPECT_EQ(bounds.left, 100);
  EXPECT_EQ(bounds.top, 80);
  // The definition places the window at 100, 80 with a size of 400 by 300, so the right edge is
  // 500 and the bottom 380.
  EXPECT_EQ(bounds.right, 500);
  EXPECT_EQ(bounds.bottom, 380);

  ControlRef popup = Control(window.get(), "popu", 1);
  EXPECT_EQ(CountMenuItems(GetControlPopupMenuHandle(popup)), 3);
  // A pop-up menu's range follows its items, counted from 1, so three items give 1 to 3.
  EXPECT_EQ(GetControlMinimum(popup), 1);
  EXPECT_EQ(GetControlMaximum(popup), 3);
  EXPECT_EQ(GetControlValue(popup), 2);
  EXPECT_EQ(GetControlValue(Control(window.get(), "radi", 1)), 1);
  EXPECT_EQ(GetControlMaximum(Control(window.get(), "chck", 1)), 1);

  // Bounds are relative to the enclosing control.
  ControlRef nested = Control(window.get(), "edit", 2);
  GetControlBounds(nested, &bounds);
  EXPECT_EQ(bounds.left, 10);
  EXPECT_EQ(bounds.top, 20);
  ControlRef group = nullptr;
  ASSERT_EQ(GetSuperControl(nested, &group), noErr);
  EXPECT_EQ(group, Control(window.get(), "grup", 1));

  ControlRef button = nullptr;
  ASSERT_EQ(GetWindowDefaultButton(window.get(), &button), noErr);
  // Signatures have four characters, hence the two blanks after ok.
  EXPECT_EQ(button, Control(window.get(), "ok  ", 1));
  MenuCommand command = 0;
  GetControlCommandID(button, &command);
  EXPECT_EQ(command, kHICommandOK);
  ASSERT_EQ(GetWindowCancelButton(window.get(), &button), noErr);
  EXPECT_EQ(button, Control(window.get(), "cncl", 1));

  ControlID missing{FourCC("none"), 1};
  ControlRef control = nullptr;
  // An unknown ID is a status, and the output stays null.
  EXPECT_EQ(GetControlByID(window.get(), &missing, &control), errUnknownControl);
  EXPECT_EQ(control, nullptr);
}

TEST_F(ToolkitTest, NibMissingFileOrWindowIsAStatus) {
  IBNibRef nib = nullptr;
  std::string error;
  EXPECT_EQ(CreateNibReferenceWithPath(FixtureNibPath("Absent.nib"), &nib, &error), nibFileNotFoundErr);
  EXPECT_EQ(nib, nullptr);
  // The error text has to name the file, so the message can be traced to it.
  EXPECT_NE(error.find("Absent.nib"), std::string::npos);

  ASSERT_EQ(CreateNibReferenceWithPath(FixtureNibPath(), &nib), noErr);
  WindowRef window = nullptr;
  EXPECT_EQ(CreateWindowFromNib(nib, CFSTR("NoSuchWindow"), &window), nibObjectNotFoundErr);
  EXPECT_EQ(window, nullptr);
  DisposeNibReference(nib);
  DisposeNibReference(nib);  // a stale reference is ignored
}

TEST_F(ToolkitTest, NibFromTheBuiltBundle) {
  std::string reason;
  // The folder is set by the build, so the bundle has to be built before this test runs.
  CFRef<CFBundleRef> bundle(CFBundleCreateWithPath(VQPDE_BUNDLE_DIR, &reason));
  ASSERT_TRUE(bundle) << reason;
  IBNibRef nib = nullptr;
  ASSERT_EQ(CreateNibReferenceWithCFBundle(bundle.get(), CFSTR("VQPrintType_Printer00"), &nib), noErr);
  OwnedWindow window;
  ASSERT_EQ(CreateWindowFromNib(nib, CFSTR("Window"), window.out()), noErr);
  // The window stays usable after its nib reference is gone, as the lookup below shows.
  DisposeNibReference(nib);
  Control(window.get(), "joup", 1);
  EXPECT_EQ(CreateNibReferenceWithCFBundle(bundle.get(), CFSTR("NoSuchDefinition"), &nib), nibFileNotFoundErr);
  // This base name loads above, but with a path in front it gets the same answer as a definition
  // that does not exist.
  EXPECT_EQ(CreateNibReferenceWithCFBundle(bundle.get(), CFSTR("../VQPrintType_Printer00"), &nib), nibFileNotFoundErr);
}

// A bundle's definition is read once while it stays the same file; one replaced or rewritten
// since (an update installed under a running program, an edit while designing) is read anew.
TEST_F(ToolkitTest, NibFromABundleIsReadAnewOnceItsFileChanges) {
  // The test changes a definition, so it works on a copy of the bundle that belongs to this test.
  vqtest::TempDir dir("nib-bundle");
  const auto bundlePath = dir.path() / "Fixture.bundle";
  std::filesystem::copy(std::string(VQPDE_TEST_DATA) + "/bundles/Fixture.bundle", bundlePath,
                        std::filesystem::copy_options::recursive);
  const auto nibPath = bundlePath / "Contents/Resources/Changing.nib";
  // Goes the whole way on each call, from reference to window to title, so the result shows what a
  // new dialog would get. The returns are all std::string because a lambda needs one return type.
  auto titleNow = [&](CFBundleRef bundle) {
    IBNibRef nib = nullptr;
    if (CreateNibReferenceWithCFBundle(bundle, CFSTR("Changing"), &nib) != noErr) return std::string("(no nib)");
    OwnedWindow window;
    const OSStatus status = CreateWindowFromNib(nib, CFSTR("W"), window.out());
    // Released before the status is checked, so both outcomes free the reference.
    DisposeNibReference(nib);
    if (status != noErr) return std::string("(no window)");
    CFRef<CFStringRef> title;
    CopyWindowTitleAsCFString(window.get(), title.out());
    return CFStringGetUTF8(title.get());
  };
  auto write = [](const std::filesystem::path& path, const std::string& title) {
    // The stream closes at the end of the statement, so the next load sees the complete file.
    std::ofstream(path) << "<nib><window name=\"W\" title=\"" << title << "\" width=\"100\" height=\"100\"/></nib>";
  };
  write(nibPath, "First");
  std::string reason;
  CFRef<CFBundleRef> bundle(CFBundleCreateWithPath(bundlePath.string(), &reason));
  ASSERT_TRUE(bundle) << reason;
  EXPECT_EQ(titleNow(bundle.get()), "First");
  // Asked twice with nothing changed; the answer must stay the same.
  EXPECT_EQ(titleNow(bundle.get()), "First");

  write(dir.path() / "new.nib", "Replaced");
  // Renaming puts a different file under the old path, within one folder and so within one file
  // system.
  std::filesystem::rename(dir.path() / "new.nib", nibPath);
  EXPECT_EQ(titleNow(bundle.get()), "Replaced");

  // Here the file stays the same one and only its contents change. The longer title also changes
  // its size, so the difference does not rest on the time stamp alone.
  write(nibPath, "Rewritten in place");
  EXPECT_EQ(titleNow(bundle.get()), "Rewritten in place");
}

// Every window of every shipped interface definition loads.
TEST_F(ToolkitTest, EveryShippedDefinitionLoads) {
  int windows = 0;
  for (const auto& entry : std::filesystem::directory_iterator(std::string(VQPDE_SOURCE_DIR) + "/resources")) {
    if (entry.path().extension() != ".nib") continue;
    std::ostringstream text;
    text << std::ifstream(entry.path()).rdbuf();
    std::string xml = text.str();
    IBNibRef nib = nullptr;
    std::string error;
    ASSERT_EQ(CreateNibReferenceWithPath(entry.path().string(), &nib, &error), noErr) << error;
    // Window names are taken from the raw text, independently of the loader. The pattern needs
    // name to be the first attribute after the tag.
    std::regex windowName("<window\\s+name=\"([^\"]+)\"");
    // The iterator points into xml, which therefore has to be a named string that lives through
    // the loop.
    for (std::sregex_iterator it(xml.begin(), xml.end(), windowName), end; it != end; ++it) {
      CFRef<CFStringRef> name(CFStringCreateWithUTF8((*it)[1].str()));
      OwnedWindow window;
      EXPECT_EQ(CreateWindowFromNib(nib, name.get(), window.out()), noErr) << entry.path() << " " << (*it)[1];
      ++windows;
    }
    DisposeNibReference(nib);
  }
  // Without this lower bound, a folder with no definitions would pass.
  EXPECT_GE(windows, 2);
}

struct MalformedCase {
  const char* name;
  // A std::string, since one case is generated at run time.
  std::string xml;
  OSStatus referenceStatus;  // of CreateNibReferenceWithPath
};

class MalformedNib : public ::testing::TestWithParam<MalformedCase> {};

TEST_P(MalformedNib, IsRefusedWithoutAWindow) {
  const auto& c = GetParam();
  auto path = std::filesystem::temp_directory_path() / ("vqpde-nib-" + std::string(c.name) + ".nib");
  std::ofstream(path) << c.xml;
  IBNibRef nib = nullptr;
  std::string error;
  OSStatus status = CreateNibReferenceWithPath(path.string(), &nib, &error);
  // A case fails in one of two places. With another status expected, the file is refused on
  // opening; with noErr, it opens and the window is refused.
  if (c.referenceStatus != noErr) {
    EXPECT_EQ(status, c.referenceStatus);
    EXPECT_FALSE(error.empty());
  } else {
    ASSERT_EQ(status, noErr);
    WindowRef window = nullptr;
    EXPECT_EQ(CreateWindowFromNib(nib, CFSTR("W"), &window), nibMalformedErr);
    EXPECT_EQ(window, nullptr);
    // A window given up halfway must not stay behind in the window list. This also needs earlier
    // tests to have closed theirs.
    EXPECT_EQ(FrontWindow(), nullptr);
    DisposeNibReference(nib);
  }
  std::filesystem::remove(path);
}

// Joins string literals at compile time, so body has to be a literal itself.
#define WINDOW(body) "<nib><window name=\"W\" width=\"100\" height=\"100\">" body "</window></nib>"

// Builds properly closed nesting: depth 2 gives two opening tags followed by two closing ones.
std::string NestedPanes(int depth) {
  std::string xml = "<nib><window name=\"W\" width=\"100\" height=\"100\">";
  for (int i = 0; i < depth; ++i) xml += "<control kind=\"userpane\">";
  for (int i = 0; i < depth; ++i) xml += "</control>";
  return xml + "</window></nib>";
}

// The numeric cases lie outside their type: 4294967296 is 2 to the 32nd, one more than 32 bits
// hold, 40000 exceeds the signed 16-bit maximum of 32767, and 70000 does not fit 16 bits at all.
// The deep nesting is well-formed XML and must end in a status, not in an exhausted stack.
INSTANTIATE_TEST_SUITE_P(
    Cases, MalformedNib,
    ::testing::Values(
        MalformedCase{"notXml", "<nib><window", nibMalformedErr},
        MalformedCase{"otherRoot", "<interface/>", nibMalformedErr},
        MalformedCase{"noSize", "<nib><window name=\"W\"/></nib>", noErr},
        MalformedCase{"unknownClass", "<nib><window name=\"W\" width=\"1\" height=\"1\" class=\"x\"/></nib>", noErr},
        MalformedCase{"unknownKind", WINDOW("<control kind=\"slider\"/>"), noErr},
        MalformedCase{"noKind", WINDOW("<control signature=\"abcd\"/>"), noErr},
        MalformedCase{"shortSignature", WINDOW("<control kind=\"button\" signature=\"ok\"/>"), noErr},
        MalformedCase{"idNotNumber", WINDOW("<control kind=\"button\" id=\"x1\"/>"), noErr},
        MalformedCase{"idBeyond32Bits", WINDOW("<control kind=\"button\" id=\"4294967296\"/>"), noErr},
        MalformedCase{"xBeyond16Bits", WINDOW("<control kind=\"button\" x=\"40000\"/>"), noErr},
        MalformedCase{"valueBeyond16Bits", WINDOW("<control kind=\"checkbox\" value=\"70000\"/>"), noErr},
        MalformedCase{"controlInButton", WINDOW("<control kind=\"button\"><control kind=\"button\"/></control>"),
                      noErr},
        MalformedCase{"itemsOnCheckBox", WINDOW("<control kind=\"checkbox\"><item>a</item></control>"), noErr},
        MalformedCase{"defaultNotButton", WINDOW("<control kind=\"checkbox\" default=\"true\"/>"), noErr},
        MalformedCase{"badFlag", WINDOW("<control kind=\"button\" enabled=\"no\"/>"), noErr},
        MalformedCase{"textOnButton", WINDOW("<control kind=\"button\" text=\"x\"/>"), noErr},
        MalformedCase{"nested20000Deep", NestedPanes(20000), noErr}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace

namespace {

// A definition path that is an endless device is refused without being read.
TEST(NibDevice, IsRefusedUnread) {
  IBNibRef nib = nullptr;
  std::string error;
  // The status is the same as for a missing file; the error text tells the two apart.
  EXPECT_EQ(CreateNibReferenceWithPath("/dev/zero", &nib, &error), nibFileNotFoundErr);
  EXPECT_EQ(nib, nullptr);
  EXPECT_EQ(error, "/dev/zero: cannot be read (not a regular file)");
}

// A pipe planted where a definition was looked for is refused at once, not waited on for a writer.
TEST(NibDevice, PlantedPipeIsRefusedWithoutWaiting) {
  vqtest::TempDir dir("nib-fifo");
  const std::string path = (dir.path() / "Planted.nib").string();
  // Opening a pipe for reading normally blocks until a writer opens it. None ever does here, so a
  // loader that simply opened the path would hang the test.
  ASSERT_EQ(mkfifo(path.c_str(), 0600), 0);
  IBNibRef nib = nullptr;
  std::string error;
  EXPECT_EQ(CreateNibReferenceWithPath(path, &nib, &error), nibFileNotFoundErr);
  EXPECT_EQ(nib, nullptr);
  EXPECT_EQ(error, path + ": cannot be read (not a regular file)");
}

}  // namespace
