/*
 * Checks reading and writing a control's data by tag: text as a string reference, text as bytes,
 * password text, key filter and selection. SetText and GetText wrap the string tags, while the
 * byte tags are called directly so that sizes and single bytes can be checked. Each test loads its
 * own window from the fixture and relies on the controls and texts defined there. The refusals are
 * pinned to exact status codes.
 */
#include <string>

#include "ToolkitFixture.h"

namespace {

// The data is the reference itself, so its address and pointer size are passed, not the
// characters. The local reference is released on return, so the field has to hold the text on its
// own. A failed assertion leaves this helper but not the calling test.
void SetText(ControlRef field, std::string_view utf8, ResType tag = kControlEditTextCFStringTag) {
  CFRef<CFStringRef> text(CFStringCreateWithUTF8(utf8));
  CFStringRef raw = text.get();
  ASSERT_EQ(SetControlData(field, kControlEditTextPart, tag, sizeof raw, &raw), noErr);
}

// The caller owns the string it gets back and has to release it. EXPECT is used because ASSERT
// cannot return from a function that yields a value.
std::string GetText(ControlRef field, ResType tag) {
  CFStringRef text = nullptr;
  EXPECT_EQ(GetControlData(field, kControlEntireControl, tag, sizeof text, &text, nullptr), noErr);
  std::string utf8 = CFStringGetUTF8(text);
  CFRelease(text);
  return utf8;
}

struct SizeCase {
  const char* name;
  const char* utf8;
  CFIndex size;
  // A std::string with an explicit length where needed, because the expected bytes may contain
  // zeros.
  std::string bytes;
};

// ToolkitTest already brings the gtest base class, so only the parameter interface is added;
// TestWithParam would bring that base a second time.
class TextDataSize : public ToolkitTest, public ::testing::WithParamInterface<SizeCase> {};

TEST_P(TextDataSize, CountsLikeThePrinter) {
  OwnedWindow window(LoadFixtureWindow("Main"));
  ControlRef field = Control(window.get(), "edit", 1);
  SetText(field, GetParam().utf8);
  // Starting at -1 makes the empty case meaningful: 0 has to be written by the call.
  CFIndex size = -1;
  ASSERT_EQ(GetControlDataSize(field, kControlEditTextPart, kControlEditTextTextTag, &size), noErr);
  EXPECT_EQ(size, GetParam().size);
  char buffer[255];
  CFIndex actual = 0;
  ASSERT_EQ(GetControlData(field, kControlEditTextPart, kControlEditTextTextTag, sizeof buffer, buffer, &actual),
            noErr);
  EXPECT_EQ(actual, GetParam().size);
  EXPECT_EQ(std::string(buffer, std::size_t(actual)), GetParam().bytes);
}

// Characters up to U+00FF take one byte here, others their UTF-16 units with the high byte first.
// U+65E5 gives 65 E5, and the half-width U+FF71 still takes two bytes. U+1F600 splits into D83D
// and DE00, hence four bytes.
INSTANTIATE_TEST_SUITE_P(
    Cases, TextDataSize,
    ::testing::Values(SizeCase{"empty", "", 0, ""}, SizeCase{"ascii", "abc", 3, "abc"},
                      SizeCase{"latin", "\xC3\xA9", 1, "\xE9"}, SizeCase{"ideograph", "\xE6\x97\xA5", 2, "\x65\xE5"},
                      SizeCase{"ideographicSpace", "\xE3\x80\x80", 2, std::string("\x30\x00", 2)},
                      SizeCase{"asciiThenIdeograph", "A\xE6\x97\xA5", 3, "A\x65\xE5"},
                      SizeCase{"halfWidthKatakana", "\xEF\xBD\xB1", 2, "\xFF\x71"},
                      SizeCase{"surrogatePair", "\xF0\x9F\x98\x80", 4, std::string("\xD8\x3D\xDE\x00", 4)}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ToolkitTest, TextDataIntoASmallBufferReportsTheWholeSize) {
  OwnedWindow window(LoadFixtureWindow("Main"));
  ControlRef field = Control(window.get(), "edit", 1);
  SetText(field, std::string(300, 'x'));
  char buffer[255];
  CFIndex actual = 0;
  ASSERT_EQ(GetControlData(field, kControlEditTextPart, kControlEditTextTextTag, sizeof buffer, buffer, &actual),
            noErr);
  // The call succeeds although 45 of the 300 bytes did not fit. A caller must limit actual to its
  // buffer size before using it as a length.
  EXPECT_EQ(actual, 300);
  // The last byte holds text, so no terminator is added.
  EXPECT_EQ(buffer[254], 'x');
}

TEST_F(ToolkitTest, PasswordFieldKeepsItsClearTextBehindAMask) {
  OwnedWindow window(LoadFixtureWindow("Main"));
  ControlRef password = Control(window.get(), "pswd", 1);
  SetText(password, "1234", kControlEditTextPasswordCFStringTag);
  EXPECT_EQ(GetText(password, kControlEditTextPasswordCFStringTag), "1234");
  // The plain text tag yields one bullet (U+2022) for each of the four characters.
  EXPECT_EQ(GetText(password, kControlEditTextCFStringTag), "\xE2\x80\xA2\xE2\x80\xA2\xE2\x80\xA2\xE2\x80\xA2");

  // "pass" cuts the text back to bytes of its own form.
  const char digits[] = "12";
  // The size 2 leaves out the array's closing zero.
  ASSERT_EQ(SetControlData(password, kControlEditTextPart, kControlEditTextPasswordTag, 2, digits), noErr);
  EXPECT_EQ(GetText(password, kControlEditTextPasswordCFStringTag), "12");

  // Bytes cut in the middle of a double-byte unit drop that unit.
  SetText(password,
          "1\xE6\x97\xA5"
          "2",
          kControlEditTextPasswordCFStringTag);
  // The field's byte form is 31 65 E5 32, and two bytes keep 31 and half of the ideograph. Taken
  // alone, 65 would be the letter e; the result "1" shows that it is not read that way.
  const char cut[] = {'1', '\x65'};
  ASSERT_EQ(SetControlData(password, kControlEditTextPart, kControlEditTextPasswordTag, 2, cut), noErr);
  EXPECT_EQ(GetText(password, kControlEditTextPasswordCFStringTag), "1");

  ControlRef field = Control(window.get(), "edit", 1);
  CFStringRef text = nullptr;
  // A plain edit field refuses the password tags both for reading and for writing.
  EXPECT_EQ(GetControlData(field, 0, kControlEditTextPasswordCFStringTag, sizeof text, &text, nullptr),
            errDataNotSupported);
  EXPECT_EQ(SetControlData(field, 0, kControlEditTextPasswordTag, 2, digits), errDataNotSupported);
}

TEST_F(ToolkitTest, ControlDataRefusesWhatItDoesNotKnow) {
  OwnedWindow window(LoadFixtureWindow("Main"));
  ControlRef field = Control(window.get(), "edit", 1);
  ControlRef box = Control(window.get(), "chck", 1);
  CFStringRef text = nullptr;
  CFIndex size = 0;
  EXPECT_EQ(GetControlData(field, kControlEditTextPart, FourCC("date"), sizeof text, &text, nullptr),
            errDataNotSupported);
  EXPECT_EQ(GetControlData(field, 3, kControlEditTextCFStringTag, sizeof text, &text, nullptr), errInvalidPartCode);
  EXPECT_EQ(GetControlDataSize(box, kControlEditTextPart, kControlEditTextTextTag, &size), errDataNotSupported);
  // The size has to be that of a string reference; with 2 the call is refused.
  EXPECT_EQ(SetControlData(field, kControlEditTextPart, kControlEditTextCFStringTag, 2, &text), errDataSizeMismatch);
  EXPECT_EQ(GetControlData(nullptr, 0, kControlEditTextCFStringTag, sizeof text, &text, nullptr), errUnknownControl);
  // A label holds a text as well.
  ControlRef label = Control(window.get(), "stat", 1);
  EXPECT_EQ(GetText(label, kControlStaticTextCFStringTag), "Label");
}

TEST_F(ToolkitTest, KeyFilterAndSelectionAreFieldData) {
  OwnedWindow window(LoadFixtureWindow("Main"));
  ControlRef field = Control(window.get(), "edit", 1);
  // A lambda without captures converts to the plain function pointer that the tag stores.
  ControlKeyFilterUPP filter = [](ControlRef, std::int16_t*, std::int16_t*, EventModifiers*) -> ControlKeyFilterResult {
    return kControlKeyFilterPassKey;
  };
  ASSERT_EQ(SetControlData(field, kControlEntireControl, kControlEditTextKeyFilterTag, sizeof filter, &filter), noErr);
  ControlKeyFilterUPP back = nullptr;
  ASSERT_EQ(GetControlData(field, kControlEditTextPart, kControlEditTextKeyFilterTag, sizeof back, &back, nullptr),
            noErr);
  EXPECT_EQ(back, filter);
  ControlEditTextSelectionRec selection{5, 1};  // clamped to the text and put in order
  ASSERT_EQ(SetControlData(field, 0, kControlEditTextSelectionTag, sizeof selection, &selection), noErr);
  ASSERT_EQ(GetControlData(field, 0, kControlEditTextSelectionTag, sizeof selection, &selection, nullptr), noErr);
  // The fixture's field holds three characters: 5 is clamped to 3, and putting 3 and 1 in order
  // gives 1 to 3.
  EXPECT_EQ(selection.selStart, 1);
  EXPECT_EQ(selection.selEnd, 3);
}

}  // namespace
