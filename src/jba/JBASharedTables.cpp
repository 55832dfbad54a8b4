#include "jba/JBASharedTables.h"

namespace {

// The printer's accounting panel shows printable ASCII and nothing else. The key table keeps the
// printer's second, empty range; the whole-text table is padded with empty ranges to its size.
constexpr InputFilterData kPrintableKeys = {2, {{0x20, 0x7E}, {0, 0}}};
constexpr InputFilterData kPrintableText = {17, {{0x20, 0x7E}}};
constexpr InputFilterData kPrintablePasswordText = {2, {{0x20, 0x7E}, {0, 0}}};

const CFStringRef jbaUserIDListIniMenu[] = {CFSTR("JBA Login Name"), CFSTR("JBA Input Name"), nullptr};

}  // namespace

const TextEditIniData jbaWndUserIDEtxtIniData = {"", "", 1, 32};
const TextEditFilterData jbaWndUserIDEtxtFltrData = {kPrintableKeys, kPrintableText, KeyScreen::kWhole,
                                                     CFSTR("Warning32")};

const TextEditIniData jbaWndLoginEtxtIniData = {"", "", 1, 32};
const TextEditFilterData jbaWndLoginEtxtFltrData = {kPrintableKeys, kPrintableText, KeyScreen::kWhole,
                                                    CFSTR("Warning32")};

const TextEditIniData jbaWndUserIDPwEtxtIniData = {"", "", 4, 12};
const TextEditFilterData jbaWndUserIDPwEtxtFltrData = {kPrintableKeys, kPrintablePasswordText, KeyScreen::kWhole,
                                                       CFSTR("Warning33")};

const RadioButtonIniData jbaWndJobInfoRdioIniData = {1, -1, CFSTR("JBA Common User Info Type"),
                                                     CFSTR("Detailed User Settings")};
// Starts off (0) while its partner above starts on (1), so the group begins with one choice.
const RadioButtonIniData jbaWndJobInputRdioIniData = {0, -1, CFSTR("JBA Job User Type"),
                                                      CFSTR("Detailed User Settings")};
const ListPopupIniData jbaWndUserIDLboxIniData = {1, -1, jbaUserIDListIniMenu};
