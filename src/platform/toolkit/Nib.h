// Interface definitions: one XML file per definition (<name>.nib among a bundle's resources)
// holding windows, each with nested controls. Loading a window gives a hidden window holding
// its controls; a missing file or window, or a file that is not a well-formed definition, is a
// status, never a crash.
//
//   <nib>
//     <window name="Window" title="..." width="480" height="300" x="0" y="0" class="document">
//       <control kind="userpane" signature="joup" id="1" x="0" y="0" width="480" height="270">
//         <control kind="popup" signature="ssls" id="202" x="20" y="10" width="200" height="20"
//                  value="1"><item>First</item><item>Second</item></control>
//         <control kind="button" signature="ok  " id="1" title="OK" command="ok  " default="true"/>
//       </control>
//     </window>
//   </nib>
//
// Window: name and width, height required; title, x, y (content origin, 0 by default) and class
// (document, modal, movablemodal, alert, movablealert, floating, sheet, plain; document by
// default) optional. Control: kind (userpane, popup, checkbox, radio, edittext, password,
// statictext, button, groupbox) required; signature (exactly four characters, blanks allowed)
// and id (signed 32-bit) default to 0; x, y (relative to the enclosing control), width, height
// (16-bit); title; text (text kinds); value, min, max (16-bit; popups get min 1 and max the
// number of items unless given); <item> children (popups); command (four characters); default
// and cancel ("true": the window's default or cancel button); enabled and visible ("false" to
// start inactive or hidden). Only userpane and groupbox hold controls.
#pragma once

#include <string>

#include "bundle/CFBundle.h"
#include "toolkit/ToolkitTypes.h"

// Opens <name>.nib among the bundle's resources (CFBundleCopyResourceURL). nibFileNotFoundErr
// when it is not there or cannot be read, nibMalformedErr when it is not a definition.
OSStatus CreateNibReferenceWithCFBundle(CFBundleRef bundle, CFStringRef name, IBNibRef* nib);
// The same from a file path; error (may be null) gets a one-line reason on failure.
OSStatus CreateNibReferenceWithPath(const std::string& path, IBNibRef* nib, std::string* error = nullptr);
// A stale or null reference does nothing.
void DisposeNibReference(IBNibRef nib);
// A new hidden window with the named window's controls; nibObjectNotFoundErr when the definition
// holds no window of that name, nibMalformedErr when its description is not valid (nothing is
// created then).
OSStatus CreateWindowFromNib(IBNibRef nib, CFStringRef windowName, WindowRef* window);
// The name the window was loaded under ("" for a window made with CreateNewWindow).
std::string GetWindowNibName(WindowRef window);
// Gives a window made in code such a name, so that events and views name it by what it is rather
// than by its title, which may be translated or name a document. paramErr for a dead window.
OSStatus SetWindowNibName(WindowRef window, const std::string& name);
