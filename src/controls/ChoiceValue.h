// The value of the choice controls (popup list, check box, radio button): one signed 32-bit
// integer in each of the two buffers, 16 bits on the screen, decimal in the ticket and the
// preferences.
#pragma once

#include <cstdint>
#include <cstring>

#include "bundle/CFBundle.h"
#include "toolkit/Controls.h"

inline constexpr std::int32_t kChoiceValueSize = sizeof(std::int32_t);

inline std::int32_t ReadChoiceValue(const void* buffer) {
  std::int32_t value;
  std::memcpy(&value, buffer, sizeof value);
  return value;
}

inline void WriteChoiceValue(void* buffer, std::int32_t value) { std::memcpy(buffer, &value, sizeof value); }

// The screen holds 16 bits: values are narrowed when shown and widened with their sign when read.
inline std::int32_t ReadScreenValue(ControlRef control) { return std::int32_t(GetControlValue(control)); }
inline void ShowScreenValue(ControlRef control, std::int32_t value) {
  SetControlValue(control, static_cast<std::int16_t>(value));
}

// "2" for 2, with its NUL; the buffer holds at least 12 bytes.
void FormatChoiceValue(std::int32_t value, char* buffer);
// The leading decimal number of text, as atoi reads it ("2x" gives 2, "x" gives 0), held to the
// 32-bit range instead of overflowing.
std::int32_t ParseChoiceValue(const char* text);

// The localized text of key in bundle (the key itself when it has no translation); null without a
// bundle or key. The caller releases it.
CFStringRef CopyLocalizedControlText(CFBundleRef bundle, CFStringRef key);

// The constraint-table index of a value. Popups: items count from 1, and a value below 1 (an empty
// menu) has no list. Check boxes and radio buttons: off (0) and on (1) index their tables; -1
// (nothing shown yet) has no list, nor has any other value.
inline std::int32_t ItemIndex(std::int32_t value) { return value >= 1 ? value - 1 : -1; }
inline std::int32_t SwitchIndex(std::int32_t value) { return value == 0 || value == 1 ? value : -1; }

// The bodies the three choice controls share. Each answers as the override that calls it does:
// false (or null) when a piece it needs is missing, and then nothing is touched.

// Shows the integer held in block (the stored value, or a block from outside).
bool ShowChoiceBlock(ControlRef control, const void* block);
// The screen value into the UI value; answers the UI value.
void* ReadChoiceFromScreen(ControlRef control, void* uiValue);
// The UI value into the stored value. The screen control is required as well: a control whose
// window went keeps its stored value.
bool StoreChoiceFromUI(ControlRef control, const void* uiValue, void* value);
// The stored value in its ticket and preference form, and back from that form.
bool FormatChoiceBlock(const void* value, char* buffer);
bool ParseChoiceBlock(void* value, const char* text);

// The screen value against the UI value the passes compare it with; changed only when both exist
// and differ.
struct ChoiceChange {
  bool changed = false;
  std::int32_t now = 0;
  std::int32_t before = 0;
};
ChoiceChange CompareChoice(ControlRef control, const void* uiValue);

// A control's title from the localized text of titleKey (set when there is a screen control).
// Check boxes and radio buttons accept a missing text, titled buttons and group boxes do not.
enum class TitleShown { kNoKey, kNoText, kShown };
TitleShown ShowLocalizedTitle(CFBundleRef bundle, CFStringRef titleKey, ControlRef control);

// Sets a label's text: labels and the version texts are text controls, their text goes into the
// edit-text part.
void SetLabelText(ControlRef control, CFStringRef text);
// A label's text from the localized text of titleKey, redrawn when asked: true without a bundle
// (nothing happens), false without a key, otherwise true, also when the bundle has no text.
bool ShowLocalizedLabel(CFBundleRef bundle, CFStringRef titleKey, ControlRef control, bool redraw);
