// The windowing toolkit's handles, records and statuses, shared by its windows, controls, events,
// interface definitions and user actions. Every handle names an object of one in-memory model of
// windows and controls; a handle whose object has been disposed is refused with a status (never
// followed), so a caller that outlives a window cannot crash the toolkit.
#pragma once

#include <cstdint>

#include "core/CFBase.h"

struct OpaqueWindowPtr;
using WindowRef = OpaqueWindowPtr*;
struct OpaqueControlRef;
using ControlRef = OpaqueControlRef*;
struct OpaqueMenuRef;
using MenuRef = OpaqueMenuRef*;
struct OpaqueEventRef;
using EventRef = OpaqueEventRef*;
struct OpaqueEventHandlerRef;
using EventHandlerRef = OpaqueEventHandlerRef*;
struct OpaqueEventHandlerCallRef;
using EventHandlerCallRef = OpaqueEventHandlerCallRef*;
struct OpaqueEventTargetRef;
using EventTargetRef = OpaqueEventTargetRef*;
struct OpaqueIBNibRef;
using IBNibRef = OpaqueIBNibRef*;
// A window's drawing port. The model draws nothing; the port only identifies its window.
struct OpaqueGrafPtr;
using CGrafPtr = OpaqueGrafPtr*;
struct OpaqueRgnHandle;
using RgnHandle = OpaqueRgnHandle*;

// A control's identity in its window: the pair the interface definition gives it. Compared by
// value; the bundle's control records use this very type.
struct ControlID {
  OSType signature;
  std::int32_t id;
};
inline bool operator==(const ControlID& a, const ControlID& b) { return a.signature == b.signature && a.id == b.id; }

// Rectangles and points are 16-bit, top-left origin, as the callers store them.
struct Rect {
  std::int16_t top;
  std::int16_t left;
  std::int16_t bottom;
  std::int16_t right;
};
struct Point {
  std::int16_t v;
  std::int16_t h;
};

using EventTime = double;  // seconds
using EventModifiers = std::uint16_t;
using ControlPartCode = std::int16_t;
using ControlFocusPart = std::int16_t;
using MenuItemIndex = std::uint16_t;
using MenuCommand = std::uint32_t;
using WindowClass = std::uint32_t;
using WindowAttributes = std::uint32_t;
using WindowPositionMethod = std::uint32_t;
using EventParamName = OSType;
using EventParamType = OSType;
using ResType = OSType;
using SRefCon = void*;

enum : OSStatus {
  noErr = 0,
  paramErr = -50,
  eventParameterNotFoundErr = -9870,
  eventParameterTypeMismatchErr = -9871,
  eventNotHandledErr = -9874,
  // RunAppModalLoopForWindow: the front end has no user action left (or none is installed) while
  // the loop waits for one; the loop ends instead of waiting for input that cannot come.
  userActionsExhaustedErr = -9890,
  // A user action aimed at a control that takes no input now (inactive, hidden, or outside the
  // window of the running modal loop); the attempt is recorded as an "ignored" event.
  userActionIgnoredErr = -9891,
  errInvalidWindowRef = -5600,
  errWindowNotInModalLoop = -5608,
  errUnknownControl = -30584,
  errCouldntSetFocus = -30585,
  errDataNotSupported = -30583,
  errInvalidPartCode = -30587,
  errControlIsNotEmbedder = -30590,
  errCantEmbedIntoSelf = -30591,
  errCantEmbedRoot = -30592,
  errDataSizeMismatch = -30598,
  // Interface definitions: the file is not among the bundle's resources (or cannot be read), the
  // named window is not in it, or the file is not a well-formed definition.
  nibFileNotFoundErr = -10960,
  nibObjectNotFoundErr = -10962,
  nibMalformedErr = -10963,
};
