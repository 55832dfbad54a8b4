/*
 * Drives popup menus, controls, windows and menu commands through toolkit calls and reads the
 * state back. Tests that need controls load a fixture window by name, find the controls by
 * signature and number, change something and compare. Events() hands over what has been recorded
 * since the last read, so a test drains it before the step it wants to check. The cases also pin
 * down the answers for stale handles, out-of-range indexes and forbidden embeddings.
 */
#include <string>
#include <vector>

#include "ToolkitFixture.h"

namespace {

// Item indexes start at 1, so the loop includes the count itself, and an empty menu gives an empty
// list. The copied string belongs to the caller and is released once its UTF-8 text has been
// taken.
std::vector<std::string> Items(MenuRef menu) {
  std::vector<std::string> items;
  for (MenuItemIndex i = 1; i <= CountMenuItems(menu); ++i) {
    CFStringRef text = nullptr;
    EXPECT_EQ(CopyMenuItemTextAsCFString(menu, i, &text), noErr);
    items.push_back(CFStringGetUTF8(text));
    CFRelease(text);
  }
  return items;
}

TEST_F(ToolkitTest, PopupItemsCanBeReplaced) {
  OwnedWindow window(LoadFixtureWindow("Main"));
  ControlRef popup = Control(window.get(), "popu", 1);
  MenuRef menu = GetControlPopupMenuHandle(popup);
  ASSERT_NE(menu, nullptr);
  EXPECT_EQ(Items(menu), (std::vector<std::string>{"First", "Second", "Third"}));
  // Takes a first index and a count: (2, 1) removes only "Second", and "Third" moves down to index
  // 2.
  EXPECT_EQ(DeleteMenuItems(menu, 2, 1), noErr);
  EXPECT_EQ(Items(menu), (std::vector<std::string>{"First", "Third"}));
  EXPECT_EQ(DeleteMenuItems(menu, 1, CountMenuItems(menu)), noErr);
  EXPECT_EQ(CountMenuItems(menu), 0);
  EXPECT_EQ(DeleteMenuItems(menu, 1, 5), noErr);  // nothing left to delete
  MenuItemIndex index = 0;
  ASSERT_EQ(AppendMenuItemTextWithCFString(menu, CFSTR("Job Type None"), 0, 0, &index), noErr);
  // The index reported back is the 1-based place of the new item, so the first append to the
  // emptied menu gives 1.
  EXPECT_EQ(index, 1);
  ASSERT_EQ(AppendMenuItemTextWithCFString(menu, CFSTR("Job Type Secure"), 0, 0, &index), noErr);
  EXPECT_EQ(index, 2);
  EXPECT_EQ(Items(menu), (std::vector<std::string>{"Job Type None", "Job Type Secure"}));
  CFStringRef text = nullptr;
  // Two items are left, so index 3 is one past the end.
  EXPECT_EQ(CopyMenuItemTextAsCFString(menu, 3, &text), paramErr);
  // A check box has no menu, which shows as a null handle.
  EXPECT_EQ(GetControlPopupMenuHandle(Control(window.get(), "chck", 1)), nullptr);
}

TEST_F(ToolkitTest, ValuesStaySixteenBitAndWithinTheirBounds) {
  OwnedWindow window(LoadFixtureWindow("Main"));
  ControlRef popup = Control(window.get(), "popu", 1);
  // Three items give the popup the range 1 to 3, so 9 is pulled down to 3 and -4 up to 1.
  SetControlValue(popup, 9);
  EXPECT_EQ(GetControlValue(popup), 3);
  SetControlValue(popup, -4);
  EXPECT_EQ(GetControlValue(popup), 1);
  SetControlValue(popup, 3);
  // Lowering the maximum also pulls the current value along, here from 3 to 2.
  SetControlMaximum(popup, 2);
  EXPECT_EQ(GetControlValue(popup), 2);
  // A popup left without items: maximum 0 below minimum 1.
  SetControlMinimum(popup, 1);
  // The minimum gives way to the new maximum: 1 drops to 0, the range becomes 0 to 0 and the value
  // follows.
  SetControlMaximum(popup, 0);
  EXPECT_EQ(GetControlMinimum(popup), 0);
  EXPECT_EQ(GetControlValue(popup), 0);
  // Callers narrow their 32-bit values; the toolkit keeps the 16-bit value they give.
  ControlRef wide = nullptr;
  ASSERT_EQ(CreateControlOfKind(window.get(), nullptr, kControlKindCheckBox, &wide), paramErr);
  Rect r{0, 0, 10, 10};
  ASSERT_EQ(CreateControlOfKind(window.get(), &r, kControlKindUserPane, &wide), noErr);
  // Opens the whole signed 16-bit range, so that clamping cannot alter the values set below.
  SetControlMaximum(wide, 0x7FFF);
  SetControlMinimum(wide, -0x8000);
  // 70000 does not fit in 16 bits; 70000 - 65536 leaves 4464.
  SetControlValue(wide, std::int16_t(std::int32_t(70000)));
  EXPECT_EQ(GetControlValue(wide), std::int16_t(4464));
  SetControlValue(wide, std::int16_t(-2));
  // Widening back to 32 bits must keep the sign: -2 stays -2 and does not turn into 65534.
  EXPECT_EQ(std::int32_t(GetControlValue(wide)), -2);
}

TEST_F(ToolkitTest, EmbeddingMovesAControlWithItsSubControls) {
  OwnedWindow from(LoadFixtureWindow("Main")), to(LoadFixtureWindow("Modal"));
  ShowWindow(from.get());
  ControlRef pane = Control(from.get(), "pane", 1), inner = Control(from.get(), "edit", 2);
  // Gives the focus to a field inside the pane, so that the move has to take it away from the old
  // window.
  SetKeyboardFocus(from.get(), inner, kControlEditTextPart);
  ControlRef root = nullptr;
  GetRootControl(to.get(), &root);
  // Rect lists top, left, bottom, right, so the pane's top is 30. The bounds are set before the
  // move and must survive it.
  Rect moved{30, 40, 230, 420};
  SetControlBounds(pane, &moved);
  // Moves the whole subtree to the other window: the owner changes for the pane and for the field
  // nested in it, and lookups by ID find them only in the new window.
  ASSERT_EQ(EmbedControl(pane, root), noErr);
  EXPECT_EQ(GetControlOwner(pane), to.get());
  EXPECT_EQ(GetControlOwner(inner), to.get());
  EXPECT_EQ(Control(to.get(), "edit", 2), inner);
  ControlID id{FourCC("pane"), 1};
  ControlRef gone = nullptr;
  EXPECT_EQ(GetControlByID(from.get(), &id, &gone), errUnknownControl);
  // Starts as a real control, so the null below proves that the call wrote its answer.
  ControlRef focus = pane;
  GetKeyboardFocus(from.get(), &focus);
  EXPECT_EQ(focus, nullptr);
  Rect bounds;
  GetControlBounds(pane, &bounds);
  EXPECT_EQ(bounds.top, 30);
  GetControlBounds(inner, &bounds);  // still relative to the group box
  EXPECT_EQ(bounds.top, 20);
  std::uint16_t count = 0;
  CountSubControls(root, &count);
  // Only direct sub-controls count, so the group box and field inside the pane add nothing. The
  // pane comes last because embedding appends it, and sub-control indexes start at 1.
  EXPECT_EQ(count, 3);
  ControlRef last = nullptr;
  GetIndexedSubControl(root, count, &last);
  EXPECT_EQ(last, pane);

  // The edit field also lies inside the pane, yet the answer is that it cannot hold controls, so
  // that check comes first. The group box can hold controls, but it is inside the pane and would
  // close a circle.
  EXPECT_EQ(EmbedControl(pane, inner), errControlIsNotEmbedder);
  EXPECT_EQ(EmbedControl(pane, Control(to.get(), "grup", 1)), errCantEmbedIntoSelf);
  EXPECT_EQ(EmbedControl(pane, pane), errCantEmbedIntoSelf);
  EXPECT_EQ(EmbedControl(root, pane), errCantEmbedRoot);
}

TEST_F(ToolkitTest, DisposingAWindowDisposesItsControls) {
  WindowRef window = LoadFixtureWindow("Main");
  ControlRef field = Control(window, "edit", 1);
  MenuRef menu = GetControlPopupMenuHandle(Control(window, "popu", 1));
  ShowWindow(window);
  // Throws away the event from showing the window, so that only the one from disposing it is
  // compared below.
  Events();
  DisposeWindow(window);
  EXPECT_FALSE(IsValidWindowPtr(window));
  EXPECT_FALSE(IsValidControlHandle(field));
  // The menu goes with its popup: the old handle now counts no items, and the old control reports
  // no owner.
  EXPECT_EQ(CountMenuItems(menu), 0);
  EXPECT_EQ(GetControlOwner(field), nullptr);
  // Disposing a visible window is recorded as the window being hidden.
  EXPECT_EQ(Events(), (std::vector<RecordedEvent>{{{"event", "window"}, {"name", "Main"}, {"shown", false}}}));
  DisposeWindow(window);  // stale: nothing happens
}

// Front ends walk every window and tell objects apart by serial number, since an address can come
// back for a new object once the old one is disposed.
TEST_F(ToolkitTest, WindowListRunsFrontToBackAndSerialNumbersAreNeverReused) {
  OwnedWindow back(LoadFixtureWindow("Main"));
  OwnedWindow front(LoadFixtureWindow("Main"));
  std::vector<WindowRef> listed;
  for (WindowRef w = GetWindowList(); w; w = GetNextWindow(w)) listed.push_back(w);
  ASSERT_GE(listed.size(), 2u);
  // A newly loaded window goes to the front of the list, so the one loaded last is listed first.
  EXPECT_EQ(listed[0], front.get());
  EXPECT_EQ(listed[1], back.get());

  ControlRef field = Control(front.get(), "edit", 1);
  const std::uint64_t windowSerial = GetWindowSerialNumber(front.get());
  const std::uint64_t fieldSerial = GetControlSerialNumber(field);
  EXPECT_NE(windowSerial, 0u);
  EXPECT_NE(fieldSerial, 0u);
  EXPECT_NE(windowSerial, GetWindowSerialNumber(back.get()));
  EXPECT_NE(fieldSerial, GetControlSerialNumber(Control(back.get(), "edit", 1)));

  DisposeWindow(front.get());
  // Serial number 0 is kept for handles that no longer name a live object, which is why live ones
  // were checked against 0 above.
  EXPECT_EQ(GetWindowSerialNumber(front.get()), 0u);
  EXPECT_EQ(GetControlSerialNumber(field), 0u);
  EXPECT_EQ(GetNextWindow(front.get()), nullptr);
  OwnedWindow again(LoadFixtureWindow("Main"));
  // Compares a new window with an old control on purpose: windows and controls must draw on one
  // rising sequence for this to hold.
  EXPECT_GT(GetWindowSerialNumber(again.get()), fieldSerial);
  *front.out() = nullptr;
}

TEST_F(ToolkitTest, KeyboardFocusGoesOnlyToUsableFieldsAndIsRecorded) {
  WindowRef window = ShownMain();
  ControlRef field = Control(window, "edit", 1);
  EXPECT_EQ(SetKeyboardFocus(window, field, kControlEditTextPart), noErr);
  EXPECT_EQ(SetKeyboardFocus(window, field, kControlEditTextPart), noErr);  // no change, no event
  EXPECT_EQ(SetKeyboardFocus(window, Control(window, "ok  ", 1), kControlEditTextPart), errCouldntSetFocus);
  ControlRef inactive = Control(window, "edit", 2);
  DeactivateControl(inactive);
  EXPECT_EQ(SetKeyboardFocus(window, inactive, kControlEditTextPart), errCouldntSetFocus);
  EXPECT_EQ(ClearKeyboardFocus(window), noErr);
  // Five calls leave two events: the first set and the clear, which is recorded with a null
  // control. The repeated set and the two refused ones record nothing.
  EXPECT_EQ(Events(), (std::vector<RecordedEvent>{
                          {{"event", "focus"}, {"window", "Main"}, {"control", "edit/1"}},
                          {{"event", "focus"}, {"window", "Main"}, {"control", nullptr}}}));
  // Hiding the field that has the focus takes the focus away.
  SetKeyboardFocus(window, field, kControlEditTextPart);
  HideControl(field);
  ControlRef focus = field;
  GetKeyboardFocus(window, &focus);
  EXPECT_EQ(focus, nullptr);
}

TEST_F(ToolkitTest, WindowPropertiesAndPositions) {
  Rect bounds{0, 0, 100, 200};
  OwnedWindow window;
  ASSERT_EQ(CreateNewWindow(kMovableModalWindowClass, kWindowCloseBoxAttribute, &bounds, window.out()), noErr);
  EXPECT_FALSE(IsWindowVisible(window.get()));
  SetWindowKind(window.get(), 2001);
  EXPECT_EQ(GetWindowKind(window.get()), 2001);
  int cookie = 0;
  SetWRefCon(window.get(), &cookie);
  EXPECT_EQ(GetWRefCon(window.get()), &cookie);
  WindowClass windowClass = 0;
  GetWindowClass(window.get(), &windowClass);
  EXPECT_EQ(windowClass, kMovableModalWindowClass);
  // The first set of attributes is switched on and the second off, so only the standard handler
  // attribute remains.
  ChangeWindowAttributes(window.get(), kWindowStandardHandlerAttribute, kWindowCloseBoxAttribute);
  WindowAttributes attributes = 0;
  GetWindowAttributes(window.get(), &attributes);
  EXPECT_EQ(attributes, kWindowStandardHandlerAttribute);
  EXPECT_EQ(GetWindowFromPort(GetWindowPort(window.get())), window.get());

  // Centres the window across the screen and puts a third of the spare height above it, below a
  // strip of 22. On a 1024 by 768 screen the 200 by 100 window would get left (1024 - 200) / 2 =
  // 412 and top 22 + 646 / 3 = 237.
  ASSERT_EQ(RepositionWindow(window.get(), nullptr, kWindowAlertPositionOnParentWindowScreen), noErr);
  Rect screen = GetMainScreenBounds();
  GetWindowBounds(window.get(), &bounds);
  EXPECT_EQ(bounds.left, (screen.right - 200) / 2);
  EXPECT_EQ(bounds.top, 22 + (screen.bottom - 22 - 100) / 3);
  EXPECT_EQ(bounds.right - bounds.left, 200);
  EXPECT_EQ(RepositionWindow(window.get(), nullptr, 99), paramErr);

  ControlRef foreign = nullptr;
  OwnedWindow other(LoadFixtureWindow("Modal"));
  // A default button has to belong to the window. The refused call leaves none set, and asking for
  // it then succeeds with null.
  EXPECT_EQ(SetWindowDefaultButton(window.get(), Control(other.get(), "done", 1)), errUnknownControl);
  EXPECT_EQ(GetWindowDefaultButton(window.get(), &foreign), noErr);
  EXPECT_EQ(foreign, nullptr);

  EXPECT_FALSE(IsWindowUpdatePending(window.get()));
  Rect area{0, 0, 10, 10};
  InvalWindowRect(window.get(), &area);
  EXPECT_TRUE(IsWindowUpdatePending(window.get()));
  Rect smaller{0, 0, 5, 5};
  // Validating the 5 by 5 corner of the invalid 10 by 10 area leaves the rest pending; only the
  // region covering all of it clears the update.
  ValidWindowRect(window.get(), &smaller);
  EXPECT_TRUE(IsWindowUpdatePending(window.get()));
  RgnHandle region = NewRgn();
  RectRgn(region, &area);
  ValidWindowRgn(window.get(), region);
  DisposeRgn(region);
  EXPECT_FALSE(IsWindowUpdatePending(window.get()));
}

TEST_F(ToolkitTest, MenuCommandsOfTheApplication) {
  // A null menu addresses the commands of the application as a whole. A command nobody has enabled
  // counts as disabled, and the test leaves it disabled as it found it.
  EXPECT_FALSE(IsMenuCommandEnabled(nullptr, FourCC("test")));
  EnableMenuCommand(nullptr, FourCC("test"));
  EXPECT_TRUE(IsMenuCommandEnabled(nullptr, FourCC("test")));
  DisableMenuCommand(nullptr, FourCC("test"));
  EXPECT_FALSE(IsMenuCommandEnabled(nullptr, FourCC("test")));
}

// Printable signatures keep all four characters, trailing spaces included, while a zero signature
// is written as eight hex digits. The number is signed.
TEST(ControlIDFormat, NamesControlsInEvents) {
  EXPECT_EQ(FormatControlID({FourCC("spui"), 204}), "spui/204");
  EXPECT_EQ(FormatControlID({FourCC("ok  "), 1}), "ok  /1");
  EXPECT_EQ(FormatControlID({0, -3}), "0x00000000/-3");
}

}  // namespace
