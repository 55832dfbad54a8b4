/*
 * Finds a control's pane or settings window by starting at its owner panel and casting, so an
 * owner of another kind comes out as null.
 */
#include "jba/JBAOwners.h"

#include "controls/BaseControl.h"
#include "jba/JBAInfoWindow.h"
#include "jba/JobAuthenticationPanel.h"

CJobAuthenticationPanel* JBAPaneOf(const CBaseControl& control) {
  CBasePrintPanel* owner = control.GetOwnerPanel();
  if (!owner) return nullptr;
  // Climbs one level at most: a window nested inside another child window would not reach the
  // pane.
  CBasePrintPanel* pane = owner->GetParentPane() ? owner->GetParentPane() : owner;
  return dynamic_cast<CJobAuthenticationPanel*>(pane);
}

std::int32_t JBAAccountModeOf(const CBaseControl& control) {
  const CJobAuthenticationPanel* pane = JBAPaneOf(control);
  return pane ? pane->getAccountMode() : -1;
}

CJBAInfoWindow* JBASettingsWindowOf(const CBaseControl& control) {
  return dynamic_cast<CJBAInfoWindow*>(control.GetOwnerPanel());
}
