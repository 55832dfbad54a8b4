/*
 * Resolves the page and the bundle to canonical paths and compares those, answering false when
 * either cannot be resolved.
 */
#include "HelpPages.h"

#include <filesystem>
#include <system_error>

bool HelpPageInsideBundle(const std::string& pagePath, const std::string& bundlePath) {
  std::error_code error;
  const auto page = std::filesystem::canonical(pagePath, error);
  if (error || !std::filesystem::is_regular_file(page, error)) return false;
  const auto bundle = std::filesystem::canonical(bundlePath, error);
  if (error) return false;
  // With the bundle at /b, the page /b/x.html gives x.html, while /c/x.html gives ../c/x.html and
  // is refused.
  const auto relative = page.lexically_relative(bundle);
  return !relative.empty() && *relative.begin() != ".." && relative.is_relative();
}
