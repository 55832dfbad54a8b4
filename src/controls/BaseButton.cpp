/*
 * A button adds one operation to the base control, a simulated press that simply succeeds.
 */
#include "controls/BaseButton.h"

CBaseButton::CBaseButton() : CBaseControl(nullptr) {}

CBaseButton::CBaseButton(const ControlID* controlID) : CBaseControl(controlID) {}

CBaseButton::~CBaseButton() = default;

bool CBaseButton::SimulateUIEventHandler() { return true; }
