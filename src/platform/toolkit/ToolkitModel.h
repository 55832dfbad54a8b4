// The toolkit's one in-memory model, private to src/platform/toolkit. Objects are shared so that
// a dispatch that is running when a handler disposes of its window or control keeps the memory
// it still reads; disposed objects are marked dead and leave the registries at once, so their
// handles are refused from then on.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "core/CFString.h"
#include "toolkit/Controls.h"
#include "toolkit/Events.h"
#include "toolkit/Windows.h"

struct OpaqueEventHandlerRef {
  EventHandlerUPP proc = nullptr;
  void* userData = nullptr;
  std::vector<EventTypeSpec> types;
  OpaqueEventTargetRef* target = nullptr;
  bool removed = false;
};

struct OpaqueEventTargetRef {
  // Most recently installed first.
  std::vector<std::shared_ptr<OpaqueEventHandlerRef>> handlers;
  OpaqueWindowPtr* window = nullptr;    // the window, or the window of the control
  OpaqueControlRef* control = nullptr;  // null for window and application targets
  bool dead = false;
};

struct OpaqueMenuRef {
  struct Item {
    std::u16string text;
    MenuCommand command = 0;
  };
  std::vector<Item> items;
};

struct OpaqueControlRef {
  std::uint64_t serial = 0;
  OSType kind = 0;
  ControlID id{0, 0};
  Rect bounds{0, 0, 0, 0};
  OpaqueWindowPtr* window = nullptr;
  OpaqueControlRef* parent = nullptr;
  std::vector<std::shared_ptr<OpaqueControlRef>> children;
  bool active = true;
  bool visible = true;
  std::int16_t value = 0;
  std::int16_t minimum = 0;
  std::int16_t maximum = 0;
  std::u16string title;
  std::u16string helpTag;
  MenuCommand command = 0;
  // Text kinds.
  std::u16string text;
  std::int16_t selStart = 0;
  std::int16_t selEnd = 0;
  ControlKeyFilterUPP keyFilter = nullptr;
  // Popups.
  std::shared_ptr<OpaqueMenuRef> menu;
  std::shared_ptr<OpaqueEventTargetRef> target;
  bool dead = false;
};

struct OpaqueGrafPtr {
  OpaqueWindowPtr* window = nullptr;
};

struct OpaqueWindowPtr {
  std::uint64_t serial = 0;
  std::string nibName;
  std::u16string title;
  std::u16string alternateTitle;
  WindowClass windowClass = kDocumentWindowClass;
  WindowAttributes attributes = 0;
  std::int16_t kind = 0;
  SRefCon refCon = nullptr;
  bool visible = false;
  Rect bounds{0, 0, 0, 0};
  std::shared_ptr<OpaqueControlRef> root;
  OpaqueControlRef* defaultButton = nullptr;
  OpaqueControlRef* cancelButton = nullptr;
  OpaqueControlRef* focus = nullptr;
  std::shared_ptr<OpaqueEventTargetRef> target;
  OpaqueGrafPtr port;
  bool updatePending = false;
  Rect invalid{0, 0, 0, 0};
  bool dead = false;
};

struct OpaqueRgnHandle {
  Rect bounds{0, 0, 0, 0};
};

struct OpaqueEventRef {
  OSType eventClass = 0;
  std::uint32_t kind = 0;
  EventTime when = 0;
  struct Parameter {
    EventParamName name;
    EventParamType type;
    std::vector<unsigned char> bytes;
  };
  std::vector<Parameter> parameters;
  long retainCount = 1;
};

namespace toolkit {

struct Model {
  std::unordered_map<OpaqueWindowPtr*, std::shared_ptr<OpaqueWindowPtr>> windows;
  // Front to back.
  std::vector<OpaqueWindowPtr*> windowOrder;
  std::unordered_map<OpaqueControlRef*, std::weak_ptr<OpaqueControlRef>> controls;
  std::unordered_map<OpaqueMenuRef*, std::weak_ptr<OpaqueMenuRef>> menus;
  std::unordered_map<OpaqueEventHandlerRef*, std::shared_ptr<OpaqueEventHandlerRef>> handlers;
  std::unordered_map<OpaqueEventRef*, std::unique_ptr<OpaqueEventRef>> events;
  std::shared_ptr<OpaqueEventTargetRef> application = std::make_shared<OpaqueEventTargetRef>();
  std::vector<MenuCommand> enabledCommands;
  // The field a typed key is going to, so that a beep can name it.
  OpaqueControlRef* keyTarget = nullptr;
  // Window and control serial numbers; never reused, unlike addresses.
  std::uint64_t lastSerial = 0;
};

Model& TheModel();

// Live objects or null: every public entry point checks its handles through these.
OpaqueWindowPtr* LiveWindow(WindowRef window);
OpaqueControlRef* LiveControl(ControlRef control);
OpaqueMenuRef* LiveMenu(MenuRef menu);
OpaqueEventRef* LiveEvent(EventRef event);

std::shared_ptr<OpaqueControlRef> NewControl(OpaqueWindowPtr* window, OSType kind, const Rect& bounds);
// Appends to the parent's children (also sets window of the whole subtree).
void AttachControl(OpaqueControlRef* parent, std::shared_ptr<OpaqueControlRef> control);
// Removes the control from its parent's children and hands it back.
std::shared_ptr<OpaqueControlRef> DetachControl(OpaqueControlRef* control);
// Marks the subtree dead, removes it from the registries and drops its handlers.
void KillControlTree(OpaqueControlRef* control);
// The window forgets focus, default and cancel buttons that lie in the subtree.
void ForgetControlTreeInWindow(OpaqueWindowPtr* window, OpaqueControlRef* control);
bool IsInSubtree(const OpaqueControlRef* control, const OpaqueControlRef* subtreeRoot);
bool IsTextFieldKind(OSType kind);
bool IsTextKind(OSType kind);
bool IsEmbedderKind(OSType kind);
// Active (visible) counting every control above it.
bool EffectivelyActive(const OpaqueControlRef* control);
bool EffectivelyVisible(const OpaqueControlRef* control);
void ClampValue(OpaqueControlRef* control);

// Sends the window an event of class "wind" with the window as direct object.
OSStatus SendWindowEvent(OpaqueWindowPtr* window, std::uint32_t kind);
void RecordWindowShown(OpaqueWindowPtr* window, bool shown);
std::string WindowDisplayName(const OpaqueWindowPtr* window);

// Focus change with its recorded event; the control may be null (clears).
void MoveFocus(OpaqueWindowPtr* window, OpaqueControlRef* control);

// The innermost running modal loop's window, or null.
OpaqueWindowPtr* ModalWindow();
// A disposed window's loops end.
void EndModalLoopsFor(OpaqueWindowPtr* window);

// Text in the single/double-byte form of "text" data: its size, and its first capacity bytes
// copied out (a double-byte unit the end cuts keeps its first byte); answers the bytes copied.
std::size_t TextByteCount(std::u16string_view text);
std::size_t CopyTextBytes(std::u16string_view text, char* out, std::size_t capacity);
void SetFieldText(OpaqueControlRef* control, std::u16string text);

}  // namespace toolkit
