#include "printtype/PrintTypeTables.h"

#include "panel/Identity.h"
#include "printtype/PTButtons.h"
#include "printtype/PTLabels.h"
#include "printtype/PTListCtrl.h"
#include "printtype/PTTextEditCtrl.h"

// Each pair is a Carbon control signature and number, by which a control is found in its window,
// so it has to match the nib. The header's extern declarations give these const objects external
// linkage; without them each would be private to this file.
const ControlID versionstringSTextCtrlID = {FourCC("vsst"), 123};
const ControlID printtypeTextCtrlID = {FourCC("ptst"), 220};
const ControlID restoredocunameTextCtrlID = {FourCC("rtst"), 221};
const ControlID printTypeListCtrlID = {FourCC("ssls"), 202};
const ControlID printTypeUserNameCtrlID = {FourCC("spui"), 204};
const ControlID documentNameListCtrlID = {FourCC("dnls"), 310};
const ControlID documentNameCtrlID = {FourCC("dnui"), 210};
const ControlID printTypePasswordCtrlID = {FourCC("sppi"), 206};
const ControlID restoreButtonCtrlID = {FourCC("rsdf"), 300};
const ControlID printTypeGroupBoxID = {FourCC("sspg"), 200};
const ControlID printTypeUserNameTextCtrlID = {FourCC("sput"), 211};
const ControlID printTypePasswordTextCtrlID = {FourCC("sppt"), 212};
const ControlID documentNameTextCtrlID = {FourCC("dntt"), 213};
const ControlID helpButtonCtrlID = {FourCC("hpbn"), 301};

namespace {

// --- Job type ----------------------------------------------------------------------------------

const CFStringRef printTypeMenuKeys[] = {CFSTR("Job Type None"), CFSTR("Job Type Secure"), CFSTR("Job Type Sample"),
                                         nullptr};

// A normal job needs none of the secure or sample details.
const ControlID* const printTypeNoneDisableList[] = {
    &printTypeUserNameCtrlID,     &printTypeUserNameTextCtrlID, &printTypePasswordCtrlID,
    &printTypePasswordTextCtrlID, &documentNameListCtrlID,      &documentNameCtrlID,
    &documentNameTextCtrlID,      &restoredocunameTextCtrlID,   nullptr};
// A sample job prints one copy and holds the rest at the printer; it has no password.
const ControlID* const printTypeSampleDisableList[] = {&printTypePasswordCtrlID, &printTypePasswordTextCtrlID, nullptr};
// Entries stand in the order of printTypeMenuKeys, so a new job type needs one here and in the
// update table. The null at index 1 is Secure's own entry, not an end mark: Secure disables
// nothing. Index 0 disables eight controls, and since a disabled field is never checked, a normal
// job can print with an empty user ID although that field needs at least one character.
const ConstraintList printTypeDisableTable[] = {printTypeNoneDisableList, nullptr, printTypeSampleDisableList};

const ControlID* const printTypeNoneUpdateList[] = {&printTypeUserNameCtrlID,
                                                    &printTypePasswordCtrlID,
                                                    &documentNameCtrlID,
                                                    &printTypeUserNameTextCtrlID,
                                                    &printTypePasswordTextCtrlID,
                                                    &documentNameTextCtrlID,
                                                    nullptr};
// Shared by Secure and Sample. The document name is left out here; the document-name popup has its
// own say over that field through its disable table.
const ControlID* const printTypeHeldJobUpdateList[] = {&printTypeUserNameCtrlID, &printTypePasswordCtrlID,
                                                       &printTypeUserNameTextCtrlID, &printTypePasswordTextCtrlID,
                                                       nullptr};
const ConstraintList printTypeUpdateTable[] = {printTypeNoneUpdateList, printTypeHeldJobUpdateList,
                                               printTypeHeldJobUpdateList};

// The slots are positional: disable table first, update table last, the middle one unused by this
// pane. Both tables have the same type, so swapping them would still compile.
const ConstrainInfo printTypeConstrainInfo = {printTypeDisableTable, nullptr, printTypeUpdateTable};

// --- Document name -----------------------------------------------------------------------------

const CFStringRef documentNameMenuKeys[] = {CFSTR("Document Name Type Auto"), CFSTR("Document Name Type Enter Name"),
                                            nullptr};

// The application's own document name is taken; there is nothing to type.
const ControlID* const documentNameAutoDisableList[] = {&documentNameCtrlID, &documentNameTextCtrlID, nullptr};
// Index 0 is Auto, which closes the name field and its label. The null at index 1 is the entry for
// Enter Name, which closes nothing; it is not a terminator.
const ConstraintList documentNameDisableTable[] = {documentNameAutoDisableList, nullptr};

const ConstrainInfo documentNameListConstrainInfo = {documentNameDisableTable, nullptr, nullptr};

// --- Characters --------------------------------------------------------------------------------

// Printable ASCII and the upper half of the single-byte set; the printer's panel shows nothing
// else. The whole-text check carries the same two ranges, padded to the printer's table size with
// empty ranges.
constexpr InputFilterData kSingleByteKeys = {2, {{0x20, 0x7E}, {0xA0, 0xFF}}};
// The count says 17 but two ranges are written; aggregate initialisation zeroes the rest. Codes
// 0x7F to 0x9F, the delete and control codes between the two ranges, are not admitted.
constexpr InputFilterData kSingleByteText = {17, {{0x20, 0x7E}, {0xA0, 0xFF}}};
constexpr InputFilterData kDigits = {1, {{0x30, 0x39}}};

// --- Hard disk ---------------------------------------------------------------------------------

const ControlID* const hardDiskMissingDisableList[] = {&printTypeListCtrlID,     &printTypeUserNameCtrlID,
                                                       &printTypePasswordCtrlID, &restoredocunameTextCtrlID,
                                                       &printtypeTextCtrlID,     nullptr};
// Chosen by the value of the printer's hard-disk option: "True" has no list and withdraws nothing,
// while "False" disables the five controls above, the job-type popup among them, so Secure and
// Sample cannot be picked. The row with a null name ends the table.
const InstallableOptionChoiceRow hardDiskChoiceTable[] = {
    {"True", nullptr},
    {"False", hardDiskMissingDisableList},
    {nullptr, nullptr},
};
const InstallableOptionConstrainInfo hardDiskOptionConstrainInfo = {hardDiskChoiceTable};

}  // namespace

const ListPopupIniData printTypeListIniData = {1, -1, printTypeMenuKeys};
const ConstrainInfo* const printTypeConstrainInfoPtr = &printTypeConstrainInfo;
const ControlAccessInfo printTypeListAccessInfo = {0, 0, PreferenceScope::kCurrentUser,
                                                   CFSTR("com.corvane.mrt.printsettings.PrintTypeTicketKey"),
                                                   CFSTR("com.corvane.mrt.printsettings.PrintTypeReference")};
// The fields a job-type change must not leave behind with a text they would reject.
const ControlID* const printTypeValidateArray[] = {&printTypeUserNameCtrlID, &printTypePasswordCtrlID,
                                                   &documentNameCtrlID, nullptr};

const TextEditIniData printTypeUserNameIniData = {"", "", 1, 8};
const TextEditFilterData printTypeUserNameFilterData = {kSingleByteKeys, kSingleByteText, KeyScreen::kLowByte,
                                                        CFSTR("Message43")};
const ControlAccessInfo printTypeUserNameAccessInfo = {
    FourCC("cfst"), FourCC("cfst"), PreferenceScope::kCurrentUser,
    CFSTR("com.corvane.mrt.printsettings.PrintTypeUserNameTicketKey"),
    CFSTR("com.corvane.mrt.printsettings.PrintTypeUserNameReference")};

const ListPopupIniData documentNameListIniData = {2, -1, documentNameMenuKeys};
const ConstrainInfo* const documentNameListConstrainInfoPtr = &documentNameListConstrainInfo;
const ControlAccessInfo documentNameListAccessInfo = {0, 0, PreferenceScope::kCurrentUser,
                                                      CFSTR("com.corvane.mrt.printsettings.DocumentNameTypeTicketKey"),
                                                      CFSTR("com.corvane.mrt.printsettings.DocumentNameTypeReference")};
const ControlID* const documentNameListValidateArray[] = {&documentNameCtrlID, nullptr};

const TextEditIniData documentNameIniData = {"", "", 0, 12};
const TextEditFilterData documentNameFilterData = {kSingleByteKeys, kSingleByteText, KeyScreen::kLowByte,
                                                   CFSTR("Message41")};
const ControlAccessInfo documentNameAccessInfo = {FourCC("cfst"), FourCC("cfst"), PreferenceScope::kCurrentUser,
                                                  CFSTR("com.corvane.mrt.printsettings.DocumentNameTicketKey"),
                                                  CFSTR("com.corvane.mrt.printsettings.DocumentNameReference")};

const TextEditIniData printTypePasswordIniData = {"", "", 0, 12};
// The password alone is cut back when full, so that one pasted too long never stays.
const TextEditFilterData printTypePasswordFilterData = {kDigits, kDigits, KeyScreen::kLowByte, CFSTR("Message39"),
                                                        true};
const ControlAccessInfo printTypePasswordAccessInfo = {
    FourCC("pwcf"), FourCC("pwcf"), PreferenceScope::kCurrentUser,
    CFSTR("com.corvane.mrt.printsettings.PrintTypePasswordTicketKey"),
    CFSTR("com.corvane.mrt.printsettings.PrintTypePasswordReference")};

// Secure and sample print keep the job on the printer's hard disk; without one they are
// withdrawn.
const char kPPDHardDiskKey[] = "VQHardDisk";
const InstallableOptionConstrainInfo* const hardDiskOptionConstrainInfoPtr = &hardDiskOptionConstrainInfo;

// The nib name comes from a function call, so this may be filled only at load time; a pane built
// by another file's static initialiser could read it too early.
const PaneDescription printTypePaneDescription = {{FourCC("joup"), 1}, GetPDENibFileName(), CFSTR("Window"), 270};

// The pane's controls in the pane's order. Every remembered value of this pane belongs to the user
// who prints; the password alone goes into the ticket scrambled.
// clang-format off
const ControlTable printTypeControlTable(
    {
        {.id = &versionstringSTextCtrlID, .make = MakeControl<CPTVerStringSText>},
        {.id = &printtypeTextCtrlID, .make = MakeControl<CPTStaticTextEditControl>,
         .titleKey = CFSTR("Print Type List")},
        {.id = &restoredocunameTextCtrlID, .make = MakeControl<CPTStaticTextEditControl>,
         .titleKey = CFSTR("Retrieve Document Name List")},
        {.id = &printTypeListCtrlID, .make = MakeControl<CPTListCtrl>, .iniData = &printTypeListIniData,
         .constrainInfo = printTypeConstrainInfoPtr, .accessInfo = &printTypeListAccessInfo,
         .titleKey = CFSTR("Print Type List"), .summaryKey = CFSTR("PDE Menu Summary"),
         .list = printTypeValidateArray},
        {.id = &printTypeUserNameCtrlID, .make = MakeControl<CPTUITextEditCtrl>, .iniData = &printTypeUserNameIniData,
         .filterData = &printTypeUserNameFilterData, .accessInfo = &printTypeUserNameAccessInfo,
         .summaryKey = CFSTR("User ID")},
        {.id = &documentNameListCtrlID, .make = MakeControl<CPTListCtrl>, .iniData = &documentNameListIniData,
         .constrainInfo = documentNameListConstrainInfoPtr, .accessInfo = &documentNameListAccessInfo,
         .titleKey = CFSTR("Retrieve Document Name List"), .summaryKey = CFSTR("Retrieve Document Name"),
         .list = documentNameListValidateArray},
        {.id = &documentNameCtrlID, .make = MakeControl<CPTTextEditCtrlExt1>, .iniData = &documentNameIniData,
         .filterData = &documentNameFilterData, .accessInfo = &documentNameAccessInfo,
         .summaryKey = CFSTR("Document Name")},
        {.id = &printTypePasswordCtrlID, .make = MakeControl<CPTTextEditCtrlExt>,
         .iniData = &printTypePasswordIniData, .filterData = &printTypePasswordFilterData,
         .accessInfo = &printTypePasswordAccessInfo, .secret = true, .summaryKey = CFSTR("Password")},
        {.id = &restoreButtonCtrlID, .make = MakeControl<CPTRestoreButton>, .titleKey = CFSTR("Restore Button Title")},
        {.id = &printTypeGroupBoxID, .make = MakeControl<CGroupBoxCtrl>,
         .titleKey = CFSTR("Print Type Group Control Title")},
        {.id = &printTypeUserNameTextCtrlID, .make = MakeControl<CPTStaticTextEditControl>,
         .titleKey = CFSTR("Print Type User Name Text")},
        {.id = &printTypePasswordTextCtrlID, .make = MakeControl<CPTStaticTextEditControl>,
         .titleKey = CFSTR("Password Text")},
        {.id = &documentNameTextCtrlID, .make = MakeControl<CPTStaticTextEditControl>,
         .titleKey = CFSTR("Document Name Text")},
        {.id = &helpButtonCtrlID, .make = MakeControl<CPrintTypeWndHelpBtn>, .titleKey = CFSTR("Help Button Title")},
    },
    {{kPPDHardDiskKey, hardDiskOptionConstrainInfoPtr, CFSTR("Hard Disk Needed Help Tag")}});
// clang-format on
