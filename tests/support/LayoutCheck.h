// The layout rule every window must keep: each control lies inside its window and inside the
// control it is embedded in, and no two controls that are shown overlap unless one is embedded in
// the other. Hidden controls may share a place with shown ones (only one of them is ever shown).
#pragma once

#include <string>
#include <vector>

#include "ModelView.h"

namespace vqtest {

inline std::string Describe(const Rect& r) {
  return "(" + std::to_string(r.left) + "," + std::to_string(r.top) + " " + std::to_string(r.right - r.left) + "x" +
         std::to_string(r.bottom - r.top) + ")";
}

inline bool Inside(const Rect& inner, const Rect& outer) {
  return inner.top >= outer.top && inner.left >= outer.left && inner.bottom <= outer.bottom &&
         inner.right <= outer.right;
}

inline bool Overlap(const Rect& a, const Rect& b) {
  return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

inline bool EmbeddedIn(const std::vector<ControlView>& controls, int index, int ancestor) {
  for (int i = controls[index].parent; i >= 0; i = controls[i].parent)
    if (i == ancestor) return true;
  return false;
}

// One line per fault, naming the window and the controls. Overlaps count only between controls that
// are shown together, so a definition as it stands, before its pane hides what it hides, is
// checked for places only.
enum class Overlaps { Checked, Ignored };
inline std::vector<std::string> LayoutFaults(const WindowView& window, Overlaps overlaps = Overlaps::Checked) {
  std::vector<std::string> faults;
  const Rect content{0, 0, std::int16_t(window.bounds.bottom - window.bounds.top),
                     std::int16_t(window.bounds.right - window.bounds.left)};
  const auto& controls = window.controls;
  for (std::size_t i = 0; i < controls.size(); ++i) {
    const ControlView& c = controls[i];
    if (!Inside(c.frame, content))
      faults.push_back(window.name + ": " + c.name + " " + Describe(c.frame) + " is outside the window " +
                       Describe(content));
    if (c.parent >= 0 && !Inside(c.frame, controls[c.parent].frame))
      faults.push_back(window.name + ": " + c.name + " " + Describe(c.frame) + " is outside " +
                       controls[c.parent].name + " " + Describe(controls[c.parent].frame));
  }
  if (overlaps == Overlaps::Ignored) return faults;
  for (std::size_t i = 0; i < controls.size(); ++i)
    for (std::size_t j = i + 1; j < controls.size(); ++j) {
      const ControlView &a = controls[i], &b = controls[j];
      if (!a.visible || !b.visible || !Overlap(a.frame, b.frame)) continue;
      if (EmbeddedIn(controls, int(j), int(i)) || EmbeddedIn(controls, int(i), int(j))) continue;
      faults.push_back(window.name + ": " + a.name + " " + Describe(a.frame) + " overlaps " + b.name + " " +
                       Describe(b.frame));
    }
  return faults;
}

}  // namespace vqtest
