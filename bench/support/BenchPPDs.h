// The PPDs every bench row runs on: the shipped sample, and the largest PPD of Debian's
// openprinting-ppds with the panes' attributes added, as a vendor adds them to its own.
#pragma once

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>

namespace bench {

inline const std::string kSamplePPD = VQPDE_SOURCE_DIR "/samples/VQZOffice.ppd";
// The largest PPD of openprinting-ppds 20230202: 9286 constraints, 70 options.
inline constexpr char kLargePPDName[] = "openprinting-ppds:0/ppd/openprinting/Canon/cnprc650x1g.ppd";
inline constexpr char kOpenPrintingDriver[] = "/usr/lib/cups/driver/openprinting-ppds";

// What the panes need of a printer's PPD.
inline constexpr char kPaneAttributes[] =
    "\n*VQZPrintTypeSettings: \"Printer00-Standard\"\n"
    "*VQZAccountingSettings: \"Printer01-Standard\"\n"
    "*OpenGroup: VQInstallable/VQ Installed Options\n"
    "*OpenUI *VQHardDisk/Hard Disk: Boolean\n"
    "*OrderDependency: 10 AnySetup *VQHardDisk\n"
    "*DefaultVQHardDisk: True\n"
    "*VQHardDisk True/Installed: \"\"\n"
    "*VQHardDisk False/Not Installed: \"\"\n"
    "*CloseUI: *VQHardDisk\n"
    "*CloseGroup: VQInstallable\n";

// The large PPD as the driver prints it, with the panes' attributes, written into folder; empty
// when the driver is not installed.
inline std::string WriteLargePPD(const std::filesystem::path& folder) {
  if (access(kOpenPrintingDriver, X_OK) != 0) return "";
  const std::filesystem::path out = folder / "large.ppd";
  const std::string command =
      std::string(kOpenPrintingDriver) + " cat '" + kLargePPDName + "' > '" + out.string() + "'";
  std::error_code error;
  if (std::system(command.c_str()) != 0 || std::filesystem::file_size(out, error) == 0) return "";
  std::ofstream(out, std::ios::app) << kPaneAttributes;
  return out.string();
}

inline const char* PPDLabel(int which) { return which == 0 ? "sample" : "openprinting-largest"; }

}  // namespace bench
