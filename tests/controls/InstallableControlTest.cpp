#include <cups/ppd.h>

#include "ControlFixture.h"
#include "controls/InstallableControl.h"
#include "controls/ListControl.h"
#include "controls/TextEditControl.h"

#pragma GCC diagnostic ignored "-Wdeprecated-declarations"

namespace {

const TextEditIniData kTextIni = {"", "", 0, 255};
// The null ends the list. Neither test binds a control to kNowhere, and the first binds none to
// kPopup1, so applying the list also meets IDs without a control object.
const ControlID* const kNeedsDisk[] = {&kField1, &kPopup1, &kNowhere, nullptr};
// True matches but names no controls, so it disables nothing. The row without a choice ends the
// table.
const InstallableOptionChoiceRow kRows[] = {{"True", nullptr}, {"False", kNeedsDisk}, {nullptr, nullptr}};
const InstallableOptionConstrainInfo kHardDisk = {kRows};

// A PPD whose VQHardDisk option defaults to choice; none at all for a null choice.
ppd_file_t* OpenPPD(const char* choice) {
  std::string text =
      "*PPD-Adobe: \"4.3\"\n*FormatVersion: \"4.3\"\n*FileVersion: \"1.0\"\n*LanguageVersion: English\n"
      "*LanguageEncoding: ISOLatin1\n*PCFileName: \"TEST.PPD\"\n*Manufacturer: \"Test\"\n*Product: \"(Test)\"\n"
      "*ModelName: \"Test\"\n*ShortNickName: \"Test\"\n*NickName: \"Test\"\n*PSVersion: \"(3010.000) 0\"\n";
  if (choice) {
    text += "*OpenGroup: InstallableOptions/Options Installed\n*OpenUI *VQHardDisk/Hard Disk: PickOne\n";
    text += std::string("*DefaultVQHardDisk: ") + choice + "\n";
    // Fa is a choice of the PPD that has no row in kRows. It is also the start of False, so
    // comparing by prefix would match it by mistake.
    text += "*VQHardDisk True/Installed: \"\"\n*VQHardDisk False/Not Installed: \"\"\n*VQHardDisk Fa/Odd: \"\"\n";
    text += "*CloseUI: *VQHardDisk\n*CloseGroup: InstallableOptions\n";
  }
  const std::filesystem::path path = FixtureStoreRoot() / (std::string("disk-") + (choice ? choice : "none") + ".ppd");
  std::ofstream(path) << text;
  ppd_file_t* ppd = ppdOpenFile(path.c_str());
  EXPECT_NE(ppd, nullptr) << ppdErrorString(ppdLastError(nullptr));
  // Opening a PPD marks no choice, so the default has to be marked before it counts as chosen.
  if (ppd) ppdMarkDefaults(ppd);
  return ppd;
}

struct InstallableCase {
  const char* choice;
  OSStatus applied;
  OSStatus matches;
  std::int32_t disabled;
};

class InstallableTest : public ControlFixture, public ::testing::WithParamInterface<InstallableCase> {};

TEST_P(InstallableTest, MarkedChoiceDisablesItsList) {
  const InstallableCase& c = GetParam();
  ppd_file_t* ppd = OpenPPD(c.choice);
  ASSERT_NE(ppd, nullptr);
  CTextEditControl field(&kField1, &kTextIni, nullptr, nullptr, nullptr);
  CInstallableControl disk("VQHardDisk", &kHardDisk);
  Bind({&field});
  pane.RunTimeAddNewInstallableControl(&disk);
  EXPECT_EQ(disk.IsOptionNeedConstrain(ppd), c.matches);
  // Asking for a match must leave the counts alone; the next call applies the row.
  EXPECT_EQ(field.GetDisableCount(), 0);
  EXPECT_EQ(disk.ConstrainPanelControlFromPPD(ppd), c.applied);
  EXPECT_EQ(field.GetDisableCount(), c.disabled);
  EXPECT_EQ(IsControlActive(Screen(kField1)), c.disabled == 0);
  ppdClose(ppd);
}

INSTANTIATE_TEST_SUITE_P(Choices, InstallableTest,
                         ::testing::Values(InstallableCase{"True", 1000, 1001, 0},
                                           InstallableCase{"False", 1000, 1001, 1}, InstallableCase{"Fa", 0, 0, 0},
                                           InstallableCase{nullptr, 0, 0, 0}),
                         [](const auto& info) { return std::string(info.param.choice ? info.param.choice : "none"); });

TEST_F(ControlFixture, HardDiskDisableOutlastsThePopupAndEveryReset) {
  ppd_file_t* ppd = OpenPPD("False");
  ASSERT_NE(ppd, nullptr);
  PMHostSessionSetPPD(session, ppd, true);
  static CFStringRef const keys[] = {CFSTR("One"), CFSTR("Two"), nullptr};
  static const ControlID* const firstField[] = {&kField1, nullptr};
  static const ConstraintList disable[] = {firstField, nullptr};
  const ConstrainInfo constraints = {disable, nullptr, nullptr};
  const ListPopupIniData ini = {1, -1, keys};
  const ControlAccessInfo access = {0, 0, PreferenceScope::kCurrentUser, nullptr, CFSTR("com.test.DiskUnset")};
  CListControl popup(&kPopup1, &ini, &constraints, &access);
  CTextEditControl field(&kField1, &kTextIni, nullptr, nullptr, nullptr);
  CInstallableControl disk("VQHardDisk", &kHardDisk);
  Bind({&popup, &field});
  pane.RunTimeAddNewInstallableControl(&disk);

  // The reset clears every count and applies the PPD again, each time once.
  for (int showing = 0; showing < 2; ++showing) {
    ShowStoredValues();
    EXPECT_EQ(field.GetDisableCount(), 2);
    EXPECT_EQ(popup.GetDisableCount(), 1);
  }
  EXPECT_EQ(pane.GetPanelControl(&kPopup1), &popup);
  // The popup is inactive, but the model still moves when code changes it.
  SetControlValue(Screen(kPopup1), 2);
  popup.UIEventHandler();
  EXPECT_EQ(field.GetDisableCount(), 1);
  EXPECT_FALSE(IsControlActive(Screen(kField1)));
}

}  // namespace
