/*
 * Tests the basic value objects (strings, arrays, UUIDs, numbers and dictionaries), the property
 * list reader and writer built on them, and the event log. Objects are held in CFRef, which
 * releases them at the end of the scope, and are compared by value with CFEqual or by pointer
 * where identity matters. Much of the checking is about loss: text or numbers that do not fit
 * their target must be refused or reported. The event log outlives a single test, so the tests
 * that use it empty it before they record.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/CFArray.h"
#include "core/CFData.h"
#include "core/CFDictionary.h"
#include "core/CFNumber.h"
#include "core/CFString.h"
#include "core/CFUUID.h"
#include "plist/PropertyList.h"

namespace {

struct Utf8Case {
  const char* name;
  std::string bytes;
  bool valid;
  // Ignored when valid is false, since no string exists to compare.
  std::u16string units;
  friend void PrintTo(const Utf8Case& c, std::ostream* os) { *os << c.name; }
};

class Utf8Conversion : public ::testing::TestWithParam<Utf8Case> {};

TEST_P(Utf8Conversion, DecodesStrictly) {
  const auto& c = GetParam();
  CFRef<CFStringRef> s(CFStringCreateWithBytes(reinterpret_cast<const std::uint8_t*>(c.bytes.data()),
                                               CFIndex(c.bytes.size()), kCFStringEncodingUTF8));
  // Refusal shows as a null string. This must hold before the contents are read below.
  ASSERT_EQ(bool(s), c.valid);
  if (c.valid) {
    EXPECT_EQ(CFStringGetUTF16(s.get()), c.units);
    // Encoding the units again must give back the very bytes that were decoded.
    EXPECT_EQ(CFStringGetUTF8(s.get()), c.bytes);
  }
}

// The bytes F0 9F 98 80 are U+1F600, which takes two UTF-16 units. Among the refused inputs, E6 97
// lacks its third byte, C0 AF spells U+002F in two bytes where one is enough, ED A0 80 would be
// the surrogate U+D800, and F4 90 80 80 would be U+110000, one past the last code point. The mixed
// literal is split because a hex escape takes in as many hex digits as follow, so \xA9 would
// swallow the letter b.
INSTANTIATE_TEST_SUITE_P(Cases, Utf8Conversion,
                         ::testing::Values(Utf8Case{"empty", "", true, u""}, Utf8Case{"ascii", "abc", true, u"abc"},
                                           Utf8Case{"latin", "\xC3\xA9", true, u"\u00E9"},
                                           Utf8Case{"ideograph", "\xE6\x97\xA5", true, u"\u65E5"},
                                           Utf8Case{"surrogatePair", "\xF0\x9F\x98\x80", true, u"\U0001F600"},
                                           Utf8Case{"mixed",
                                                    "a\xC3\xA9"
                                                    "b\xF0\x9F\x98\x80\xE6\x97\xA5"
                                                    "c",
                                                    true, u"a\u00E9b\U0001F600\u65E5c"},
                                           Utf8Case{"truncated", "\xE6\x97", false, u""},
                                           Utf8Case{"overlong", "\xC0\xAF", false, u""},
                                           Utf8Case{"encodedSurrogate", "\xED\xA0\x80", false, u""},
                                           Utf8Case{"beyondUnicode", "\xF4\x90\x80\x80", false, u""},
                                           Utf8Case{"strayContinuation", "a\x80", false, u""}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(StringTest, UnpairedSurrogateCannotBecomeUtf8Bytes) {
  const UniChar lone[] = {u'a', 0xD800};
  CFRef<CFStringRef> s(CFStringCreateWithCharacters(lone, 2));
  char buffer[16];
  // The two conversions treat the lone surrogate differently. This one fails and leaves an empty
  // string in the buffer, while CFStringGetUTF8 below succeeds and puts U+FFFD, the bytes EF BF
  // BD, in its place. Code that must notice the loss needs the first.
  EXPECT_FALSE(CFStringGetCString(s.get(), buffer, sizeof buffer, kCFStringEncodingUTF8));
  EXPECT_STREQ(buffer, "");
  EXPECT_EQ(CFStringGetUTF8(s.get()), "a\xEF\xBF\xBD");
}

TEST(StringTest, GetCStringRefusesTooSmallBuffer) {
  CFStringRef s = CFSTR("abcd");
  // Four characters need five bytes with the terminating NUL, so this buffer is one byte short.
  char buffer[4];
  EXPECT_FALSE(CFStringGetCString(s, buffer, sizeof buffer, kCFStringEncodingUTF8));
  char fits[5];
  EXPECT_TRUE(CFStringGetCString(s, fits, sizeof fits, kCFStringEncodingUTF8));
  EXPECT_STREQ(fits, "abcd");
}

TEST(StringTest, LegacyEncodingsDecodeThroughIconv) {
  const std::uint8_t macRoman[] = {0x8E};              // e acute
  const std::uint8_t windows[] = {0x80};               // euro sign
  const std::uint8_t shiftJis[] = {0x93, 0xFA, 0xB1};  // ideograph "day", half-width katakana A
  CFRef<CFStringRef> a(CFStringCreateWithBytes(macRoman, 1, kCFStringEncodingMacRoman));
  CFRef<CFStringRef> b(CFStringCreateWithBytes(windows, 1, kCFStringEncodingWindowsLatin1));
  // Mixes character widths: 93 FA together make one unit and B1 alone makes the next, so three
  // bytes become two units.
  CFRef<CFStringRef> c(CFStringCreateWithBytes(shiftJis, 3, kCFStringEncodingMacJapanese));
  EXPECT_EQ(CFStringGetUTF16(a.get()), u"\u00E9");
  EXPECT_EQ(CFStringGetUTF16(b.get()), u"\u20AC");
  EXPECT_EQ(CFStringGetUTF16(c.get()), u"\u65E5\uFF71");
}

TEST(StringTest, MutableStringAppendsAndComparesByValue) {
  // A limit of 0 means no limit, unlike the bounded strings in the next test.
  CFRef<CFMutableStringRef> m(CFStringCreateMutable(0));
  CFStringAppend(m.get(), CFSTR("Queue"));
  CFStringAppendCString(m.get(), "Key", kCFStringEncodingUTF8);
  EXPECT_TRUE(CFEqual(m.get(), CFSTR("QueueKey")));
  EXPECT_EQ(CFStringCompare(CFSTR("abc"), CFSTR("ABC"), kCFCompareCaseInsensitive), kCFCompareEqualTo);
  EXPECT_EQ(CFStringCompare(CFSTR("abc"), CFSTR("abd"), 0), kCFCompareLessThan);
}

// A bounded string never keeps half of a surrogate pair: it could no longer become UTF-8.
TEST(StringTest, BoundedStringCutsBeforeASurrogatePair) {
  // The limit counts UTF-16 units, not characters or bytes.
  CFRef<CFMutableStringRef> m(CFStringCreateMutable(3));
  // "ab" takes two of the three units. The emoji needs two more, so it is dropped whole and one
  // unit stays free.
  CFStringAppendCString(m.get(), "ab\xF0\x9F\x98\x80", kCFStringEncodingUTF8);
  EXPECT_EQ(CFStringGetUTF16(m.get()), u"ab");
  // The free unit takes the "c", and the string is now full.
  CFStringAppendCString(m.get(), "c\xF0\x9F\x98\x80", kCFStringEncodingUTF8);
  EXPECT_EQ(CFStringGetUTF16(m.get()), u"abc");
  CFRef<CFMutableStringRef> fits(CFStringCreateMutable(4));
  // Here the pair fills units three and four exactly, and the "!" is what gets cut.
  CFStringAppendCString(fits.get(), "ab\xF0\x9F\x98\x80!", kCFStringEncodingUTF8);
  EXPECT_EQ(CFStringGetUTF8(fits.get()), "ab\xF0\x9F\x98\x80");
}

TEST(ArrayTest, RetainingArrayHoldsItsElements) {
  // Held as a plain reference instead of a CFRef because the test releases it by hand further
  // down.
  CFStringRef s = CFStringCreateWithUTF8("owned");
  CFRef<CFMutableArrayRef> a(CFArrayCreateMutable(0, &kCFTypeArrayCallBacks));
  CFArrayAppendValue(a.get(), s);
  // One reference comes from the creation above and one from the array.
  EXPECT_EQ(CFGetRetainCount(s), 2);
  // From here on the array holds the last reference, so the element is readable just because the
  // array retained it.
  CFRelease(s);
  EXPECT_TRUE(CFEqual(CFArrayGetValueAtIndex(a.get(), 0), CFSTR("owned")));
  // An index past the end gives null instead of reading beyond the elements.
  EXPECT_EQ(CFArrayGetValueAtIndex(a.get(), 1), nullptr);
}

TEST(ArrayTest, PlainArrayLeavesPointersAlone) {
  int x = 0;
  // Without callbacks the array neither retains nor releases, which is what lets it hold the
  // address of a plain int. With the type callbacks that address would be treated as an object.
  CFRef<CFMutableArrayRef> a(CFArrayCreateMutable(0, nullptr));
  CFArrayAppendValue(a.get(), &x);
  EXPECT_EQ(CFArrayGetValueAtIndex(a.get(), 0), &x);
}

TEST(UUIDTest, TextAndBytesCompareByValue) {
  CFRef<CFUUIDRef> fromText(CFUUIDCreateFromString(CFSTR("00000000-0000-0000-c000-000000000046")));
  // The bytes follow the text from left to right: C0 is at index 8 and 46 at index 15.
  CFUUIDBytes bytes = {{0, 0, 0, 0, 0, 0, 0, 0, 0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
  CFRef<CFUUIDRef> fromBytes(CFUUIDCreateFromUUIDBytes(bytes));
  ASSERT_TRUE(fromText);
  EXPECT_TRUE(CFEqual(fromText.get(), fromBytes.get()));
  CFRef<CFStringRef> text(CFUUIDCreateString(fromBytes.get()));
  // Output is in upper case, although the text parsed above had a lower-case c.
  EXPECT_EQ(CFStringGetUTF8(text.get()), "00000000-0000-0000-C000-000000000046");
  // In order: no text, one digit short, a wrong separator, and a letter that is not a hex digit.
  for (const char* bad : {"", "00000000-0000-0000-C000-00000000004", "00000000x0000-0000-C000-000000000046",
                          "0000000G-0000-0000-C000-000000000046"}) {
    CFRef<CFStringRef> s(CFStringCreateWithUTF8(bad));
    EXPECT_FALSE(CFRef<CFUUIDRef>(CFUUIDCreateFromString(s.get()))) << bad;
  }
}

TEST(NumberTest, NarrowingReportsLoss) {
  std::int32_t big = 70000;
  CFRef<CFNumberRef> n(CFNumberCreate(kCFNumberSInt32Type, &big));
  std::int16_t small = 0;
  // The largest 16-bit value is 32767, so 70000 cannot fit.
  EXPECT_FALSE(CFNumberGetValue(n.get(), kCFNumberSInt16Type, &small));
  std::int64_t wide = 0;
  EXPECT_TRUE(CFNumberGetValue(n.get(), kCFNumberSInt64Type, &wide));
  EXPECT_EQ(wide, 70000);

  // 2^63 is one past the largest 64-bit integer, though it compares equal to it as a double.
  for (double real : {9223372036854775808.0, -9223372036854777856.0, 1e300, 2.5}) {
    CFRef<CFNumberRef> r(CFNumberCreate(kCFNumberDoubleType, &real));
    // A value that no case expects, so that the check below proves the failed call wrote to the
    // output.
    wide = 7;
    EXPECT_FALSE(CFNumberGetValue(r.get(), kCFNumberSInt64Type, &wide)) << real;
    // A failed conversion still stores something: 2.5 is cut to 2, and a number out of range gives
    // 0. The return value is therefore the one sign of loss.
    EXPECT_EQ(wide, real == 2.5 ? 2 : 0) << real;
  }
  // This is -2^63, which a double holds exactly and which is the smallest 64-bit integer. The
  // range reaches one further down than up, so it must be accepted although +2^63 is refused
  // above.
  double lowest = -9223372036854775808.0;
  CFRef<CFNumberRef> r(CFNumberCreate(kCFNumberDoubleType, &lowest));
  EXPECT_TRUE(CFNumberGetValue(r.get(), kCFNumberSInt64Type, &wide));
  EXPECT_EQ(wide, INT64_MIN);
}

TEST(PropertyListTest, RoundTripKeepsEveryKind) {
  CFRef<CFMutableDictionaryRef> d(CFDictionaryCreateMutable());
  std::int32_t negative = -3;
  double real = 2.5;
  const std::uint8_t bytes[] = {0, 1, 2};
  CFRef<CFNumberRef> n(CFNumberCreate(kCFNumberSInt32Type, &negative));
  CFRef<CFNumberRef> r(CFNumberCreate(kCFNumberDoubleType, &real));
  CFRef<CFDataRef> data(CFDataCreate(bytes, 3));
  CFRef<CFMutableArrayRef> a(CFArrayCreateMutable(0, &kCFTypeArrayCallBacks));
  // Mixes a character outside ASCII with the ones XML needs escaped, so both encoding and escaping
  // are covered.
  CFArrayAppendValue(a.get(), CFSTR("\u65E5 & <x>"));
  CFDictionarySetValue(d.get(), CFSTR("int"), n.get());
  CFDictionarySetValue(d.get(), CFSTR("real"), r.get());
  CFDictionarySetValue(d.get(), CFSTR("data"), data.get());
  CFDictionarySetValue(d.get(), CFSTR("array"), a.get());
  CFDictionarySetValue(d.get(), CFSTR("flag"), kCFBooleanTrue);
  std::string xml;
  ASSERT_TRUE(CFPropertyListWriteXML(d.get(), xml));
  std::string error;
  CFRef<CFTypeRef> back(CFPropertyListCreateFromBytes(xml.data(), xml.size(), &error));
  ASSERT_TRUE(back) << error;
  EXPECT_TRUE(CFEqual(back.get(), d.get()));
}

// A text the XML form cannot carry whole is refused, never written altered: a stored preference
// would otherwise come back as another text.
TEST(PropertyListTest, TextsTheFileCannotKeepAreRefused) {
  // Both arrays are passed with an explicit length of 3, since the zero unit would otherwise end
  // the second one early.
  const UniChar unpaired[] = {u'a', 0xD800, u'b'};
  const UniChar withNul[] = {u'a', 0, u'b'};
  struct Case {
    const char* name;
    CFRef<CFStringRef> text;
  } cases[] = {
      {"unpaired surrogate", CFRef<CFStringRef>(CFStringCreateWithCharacters(unpaired, 3))},
      {"embedded NUL", CFRef<CFStringRef>(CFStringCreateWithCharacters(withNul, 3))},
  };
  for (const auto& c : cases) {
    std::string xml;
    // The same text is tried as the root, as a value and as a key, because a check on values alone
    // would still let a damaged key through.
    CFRef<CFMutableDictionaryRef> asValue(CFDictionaryCreateMutable());
    CFDictionarySetValue(asValue.get(), CFSTR("key"), c.text.get());
    CFRef<CFMutableDictionaryRef> asKey(CFDictionaryCreateMutable());
    CFDictionarySetValue(asKey.get(), c.text.get(), CFSTR("value"));
    EXPECT_FALSE(CFPropertyListWriteXML(c.text.get(), xml)) << c.name;
    EXPECT_FALSE(CFPropertyListWriteXML(asValue.get(), xml)) << c.name;
    EXPECT_FALSE(CFPropertyListWriteXML(asKey.get(), xml)) << c.name;
  }
  // Control characters do make the round trip.
  const UniChar control[] = {u'a', 0x01, u'\t', u'\n', u'b'};
  // XML 1.0 does not allow U+0001 in its text, so this case depends on the writer and the reader
  // agreeing on how to carry it.
  CFRef<CFStringRef> plain(CFStringCreateWithCharacters(control, 5));
  std::string xml;
  ASSERT_TRUE(CFPropertyListWriteXML(plain.get(), xml));
  CFRef<CFTypeRef> back(CFPropertyListCreateFromBytes(xml.data(), xml.size(), nullptr));
  EXPECT_TRUE(back && CFEqual(back.get(), plain.get()));
}

TEST(PropertyListTest, GarbageIsRefusedWithAReason) {
  std::string error;
  const char junk[] = "<plist><dict><key>a</key>";
  // The size leaves out the literal's closing NUL, which is not part of the file being imitated.
  EXPECT_FALSE(CFRef<CFTypeRef>(CFPropertyListCreateFromBytes(junk, sizeof junk - 1, &error)));
  EXPECT_FALSE(error.empty());
  EXPECT_FALSE(CFRef<CFTypeRef>(CFPropertyListCreateFromFile("/nonexistent/Info.plist", &error)));
  // The string still held the reason from the first call, so finding the path proves that this
  // call wrote its own.
  EXPECT_NE(error.find("/nonexistent/Info.plist"), std::string::npos);
}

// Repeats open and close depth times around inner. A depth of 2 with array tags gives one array
// inside another. Dictionaries need an inner value, because their opening text ends with a key and
// the innermost key would otherwise have nothing to go with it.
std::string Nested(const char* open, const char* close, int depth, const char* inner = "") {
  std::string xml = "<?xml version=\"1.0\"?><plist version=\"1.0\">";
  for (int i = 0; i < depth; ++i) xml += open;
  xml += inner;
  for (int i = 0; i < depth; ++i) xml += close;
  return xml + "</plist>";
}

// Files any store or bundle may meet; each is refused with its reason, none brings the process down.
TEST(PropertyListTest, HostileFilesAreRefusedWithTheirReason) {
  using namespace std::string_literals;
  const std::string head = "<?xml version=\"1.0\"?><plist version=\"1.0\">";
  // The byte strings use the s suffix because a plain literal would end at its first NUL when
  // turned into a std::string.
  struct Case {
    const char* name;
    std::string bytes;
    const char* reason;
  } cases[] = {
      {"raw NUL in a string", head + "<dict><key>k</key><string>a\0b</string></dict></plist>"s, "NUL"},
      {"raw NUL in an array's string", head + "<array><string>\0</string></array></plist>"s, "NUL"},
      {"raw NUL in a key", head + "<dict><key>a\0b</key><true/></dict></plist>"s, "NUL"},
      {"NUL reference in a key", head + "<dict><key>a&#0;b</key><true/></dict></plist>"s, "not a property list"},
      // A binary list whose only key is the UTF-16 text "a", U+0000.
      {"NUL in a binary key",
       "bplist00\321\001\002\142\000\141\000\000\011\010\013\020\000\000\000\000\000\000\001\001"
       "\000\000\000\000\000\000\000\003\000\000\000\000\000\000\000\000\000\000\000\000\000\000\000\021"s,
       "NUL"},
      {"50,000 nested arrays", Nested("<array>", "</array>", 50000), "deeper"},
      {"50,000 nested dictionaries", Nested("<dict><key>k</key>", "</dict>", 50000, "<true/>"), "deeper"},
  };
  for (const auto& c : cases) {
    std::string error;
    EXPECT_FALSE(CFRef<CFTypeRef>(CFPropertyListCreateFromBytes(c.bytes.data(), c.bytes.size(), &error))) << c.name;
    // The fragment tells the causes apart: a raw NUL and too much depth are named as such, while a
    // reference to character 0 fails as a file that is not a property list.
    EXPECT_NE(error.find(c.reason), std::string::npos) << c.name << ": " << error;
  }
  std::string error;
  // Guards the other side of the depth limit, which must lie between 500 and 50,000 levels.
  const std::string deepButFine = Nested("<array>", "</array>", 500);
  EXPECT_TRUE(CFRef<CFTypeRef>(CFPropertyListCreateFromBytes(deepButFine.data(), deepButFine.size(), &error))) << error;
}

// Dates have no object of their own here; they are kept as they were read, so a file written back
// from what was read still holds them.
TEST(PropertyListTest, DatesMakeTheRoundTripUnchanged) {
  const std::string xml =
      "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict><key>when</key><date>2024-05-06T07:08:09Z</date>"
      "<key>text</key><string>t</string></dict></plist>";
  CFRef<CFTypeRef> read(CFPropertyListCreateFromBytes(xml.data(), xml.size(), nullptr));
  ASSERT_TRUE(read);
  std::string written;
  ASSERT_TRUE(CFPropertyListWriteXML(read.get(), written));
  // Two reads that had both lost the date would still compare equal, so the written text itself is
  // searched for it.
  EXPECT_NE(written.find("<date>2024-05-06T07:08:09Z</date>"), std::string::npos) << written;
  CFRef<CFTypeRef> again(CFPropertyListCreateFromBytes(written.data(), written.size(), nullptr));
  EXPECT_TRUE(again && CFEqual(again.get(), read.get()));
}

TEST(DictionaryTest, LargeDictionariesKeepTheOrderKeysWereFirstSetIn) {
  constexpr int kCount = 100000;
  CFRef<CFMutableDictionaryRef> d(CFDictionaryCreateMutable());
  std::vector<CFRef<CFStringRef>> keys;
  for (int i = 0; i < kCount; ++i) {
    // The keys are kept here as well, so that they can still be looked up after their removal from
    // the dictionary.
    keys.emplace_back(CFStringCreateWithUTF8("printer" + std::to_string(i) + "Reference"));
    CFDictionarySetValue(d.get(), keys.back().get(), keys.back().get());
  }
  // Replacing keeps the place; removing and setting again moves the key to the end.
  CFDictionarySetValue(d.get(), keys[0].get(), kCFBooleanTrue);
  // Removes the 50,000 keys with odd numbers. Setting keys[1] again afterwards brings the count to
  // 50,001.
  for (int i = 1; i < kCount; i += 2) CFDictionaryRemoveValue(d.get(), keys[i].get());
  CFDictionarySetValue(d.get(), keys[1].get(), kCFBooleanFalse);
  ASSERT_EQ(CFDictionaryGetCount(d.get()), kCount / 2 + 1);

  std::vector<CFTypeRef> order = CFDictionaryGetKeys(d.get());
  ASSERT_EQ(order.size(), std::size_t(kCount / 2 + 1));
  // The even keys remain in their first order, so position i holds key 2i: position 3 holds
  // printer6Reference. Position 0 also shows that replacing the value of keys[0] did not move it.
  for (int i = 0; i < kCount / 2; ++i) EXPECT_TRUE(CFEqual(order[i], keys[2 * i].get())) << i;
  EXPECT_TRUE(CFEqual(order.back(), keys[1].get()));
  EXPECT_EQ(CFDictionaryGetValue(d.get(), keys[0].get()), kCFBooleanTrue);
  // This key was removed and never set again, unlike keys[1].
  EXPECT_EQ(CFDictionaryGetValue(d.get(), keys[3].get()), nullptr);
  // Key 99998 is the last even one; its lookup must still work after the removals around it.
  EXPECT_TRUE(CFEqual(CFDictionaryGetValue(d.get(), keys[kCount - 2].get()), keys[kCount - 2].get()));

  // Equal numbers are one key whatever their kind.
  std::int32_t two = 2;
  double twoReal = 2.0;
  CFRef<CFNumberRef> integer(CFNumberCreate(kCFNumberSInt32Type, &two));
  CFRef<CFNumberRef> real(CFNumberCreate(kCFNumberDoubleType, &twoReal));
  CFDictionarySetValue(d.get(), integer.get(), CFSTR("two"));
  // The value was stored under the integer 2 and is found with the double 2.0, so a key goes by
  // its numeric value.
  EXPECT_TRUE(CFEqual(CFDictionaryGetValue(d.get(), real.get()), CFSTR("two")));
}

}  // namespace

#include "events/EventLog.h"

namespace {
TEST(EventLogTest, TakeHandsOverInOrderAndEmpties) {
  // Clears what earlier tests may have left, since the count below is exact.
  TakeRecordedEvents();
  RecordEvent("beep", {{"control", "spui/204"}});
  RecordEvent("window", {{"name", "About"}, {"shown", true}});
  auto events = TakeRecordedEvents();
  ASSERT_EQ(events.size(), 2u);
  // Comparing text also fixes the order of the members: the kind first, then the fields as they
  // were passed.
  EXPECT_EQ(EventToJSON(events[0]).dump(), R"({"event":"beep","control":"spui/204"})");
  EXPECT_EQ(EventToJSON(events[1]).dump(), R"({"event":"window","name":"About","shown":true})");
  EXPECT_TRUE(PeekRecordedEvents().empty());
}

struct Recorded {
  const char* kind;
  std::vector<EventField> fields;
};

struct FoldCase {
  const char* name;
  std::vector<Recorded> recorded;
  std::vector<const char*> expected;
  friend void PrintTo(const FoldCase& c, std::ostream* os) { *os << c.name; }
};

class EventFolding : public ::testing::TestWithParam<FoldCase> {};

// A long refused text or a key held down is one event, not one per key.
TEST_P(EventFolding, FoldsARunOfIdenticalRefusals) {
  TakeRecordedEvents();
  for (const Recorded& r : GetParam().recorded) {
    // The fields are passed as a braced list, whose length is fixed in the source, so each
    // supported length is spelled out. A third field in a case would be dropped silently here.
    if (r.fields.empty())
      RecordEvent(r.kind);
    else if (r.fields.size() == 1)
      RecordEvent(r.kind, {r.fields[0]});
    else
      RecordEvent(r.kind, {r.fields[0], r.fields[1]});
  }
  std::vector<std::string> got;
  for (const RecordedEvent& event : TakeRecordedEvents()) got.push_back(EventToJSON(event).dump());
  // Turns the expected literals into strings so that text is compared and not pointers.
  EXPECT_EQ(got, std::vector<std::string>(GetParam().expected.begin(), GetParam().expected.end()));
}

// Differs from the next constant in its field alone, which shows that folding compares fields as
// well as kinds.
const Recorded kBeep{"beep", {{"control", "spui/204"}}};
const Recorded kOtherBeep{"beep", {{"control", "dnui/210"}}};
const Recorded kIgnored{"ignored", {{"control", "ssls/202"}, {"why", "inactive"}}};
const Recorded kFocus{"focus", {{"window", "Print"}, {"control", "spui/204"}}};

// A run of n equal refusals becomes one event with the count n added at its end, while a single
// one carries no count. Recording A, B, B therefore gives A, then B with a count of 2. An event of
// another kind in between ends the run, so beep, focus, beep stays three events.
INSTANTIATE_TEST_SUITE_P(
    EventLogTest, EventFolding,
    ::testing::Values(
        FoldCase{"threeBeeps", {kBeep, kBeep, kBeep}, {R"({"event":"beep","control":"spui/204","count":3})"}},
        FoldCase{"beepsOfTwoFields",
                 {kBeep, kOtherBeep, kOtherBeep},
                 {R"({"event":"beep","control":"spui/204"})", R"({"event":"beep","control":"dnui/210","count":2})"}},
        FoldCase{
            "runBrokenByAFocusMove",
            {kBeep, kFocus, kBeep},
            {R"({"event":"beep","control":"spui/204"})", R"({"event":"focus","window":"Print","control":"spui/204"})",
             R"({"event":"beep","control":"spui/204"})"}},
        FoldCase{"ignoredActions",
                 {kIgnored, kIgnored},
                 {R"({"event":"ignored","control":"ssls/202","why":"inactive","count":2})"}},
        FoldCase{"beepWithoutField", {{"beep", {}}, {"beep", {}}}, {R"({"event":"beep","count":2})"}},
        // Only refusals fold: two focus moves to the same field are two moves.
        FoldCase{"notARefusal",
                 {kFocus, kFocus},
                 {R"({"event":"focus","window":"Print","control":"spui/204"})",
                  R"({"event":"focus","window":"Print","control":"spui/204"})"}}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
