#include "controls/ChoiceValue.h"

#include <climits>
#include <cstdio>
#include <cstdlib>

#include "bundle/CFBundle.h"

void FormatChoiceValue(std::int32_t value, char* buffer) { std::snprintf(buffer, 12, "%d", int(value)); }

std::int32_t ParseChoiceValue(const char* text) {
  const long long value = std::strtoll(text, nullptr, 10);
  if (value > INT32_MAX) return INT32_MAX;
  if (value < INT32_MIN) return INT32_MIN;
  return std::int32_t(value);
}

CFStringRef CopyLocalizedControlText(CFBundleRef bundle, CFStringRef key) {
  if (!bundle || !key) return nullptr;
  return CFBundleCopyLocalizedString(bundle, key, key, nullptr);
}
