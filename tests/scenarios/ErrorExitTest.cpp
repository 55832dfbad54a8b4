// Every way pdehost refuses to run: one line on standard error naming what is wrong, exit
// status 2, and no result.
#include <gtest/gtest.h>

#include <cstdlib>

#include "PdehostRun.h"

namespace {

// One refused run, filled by position in the tables, so the order of the fields is part of every
// entry. A script left empty means that the test adds no --script at all, which is how the
// argument and file cases are tried on their own.
struct ErrorCase {
  // Ends up as the last part of the GoogleTest name, through the lambda that closes each table. It
  // has to be unique within its table and made of letters and digits, or the registration of the
  // tests fails.
  const char* name;
  // Placed after the default --store and --out, with ${work} replaced in each of them.
  std::vector<std::string> args;
  // Sent as it stands, without ${work} being replaced. A std::string can carry a NUL:
  // nulInTheScript gives the length 36 by hand, 17 bytes for the first array, 1 for the NUL and 18
  // for the second. The NUL is thus at offset 17, which the message counts from one as byte 18.
  std::string script;   // given on standard input with --script -
  // Held without the leading "pdehost: " and the closing newline; the test adds both and then
  // compares the whole text, so a change of wording in the program needs the same change here.
  std::string message;  // after "pdehost: "; ${work} stands for the case's directory
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// ErrorCase. Without it a failing case would be shown as a dump of the struct's bytes and not by
// its name.
void PrintTo(const ErrorCase& c, std::ostream* os) { *os << c.name; }

// Carries no state of its own. The four tables below (Arguments, Files, Scripts, Queue) all feed
// the one test body, so whatever that body sets up or checks holds for each of their entries.
class ErrorExit : public ::testing::TestWithParam<ErrorCase> {};

// Builds one command line from defaults and the case's own arguments, runs pdehost once, and
// compares status and both output streams exactly. A new kind of refusal normally needs just a new
// entry in a table.
TEST_P(ErrorExit, SaysWhatIsWrongAndWritesNoResult) {
  const ErrorCase& c = GetParam();
  ScratchDirectory work;
  // The tables are built before any scratch directory exists, so they write ${work} and the real
  // path is put in here, for arguments and expected message alike. The text is taken by value,
  // which leaves the shared parameter as it was.
  auto substitute = [&](std::string text) {
    // 7 is the length of "${work}". With a scratch path of /tmp/x, "${work}/doc.txt" becomes
    // "/tmp/x/doc.txt". The search starts from the front each time until no marker is left, so it
    // ends only because the path itself does not contain the marker.
    for (std::size_t at; (at = text.find("${work}")) != std::string::npos;) text.replace(at, 7, work.path());
    return text;
  };
  // Documents for the cases that print through a queue.
  WriteFileText(work.path() + "/doc.txt", "hello\n");
  // Exists but holds no bytes, so that emptyDocument meets an empty file and not an absent one,
  // which has a different message.
  WriteFileText(work.path() + "/empty.txt", "");
  // Every case gets a store and a result path of its own, so that no run touches the user's
  // settings. Cases such as storeIsAFile or resultIsAFolder give --store or --out a second time
  // and expect the complaint to name their own value; they count on the later option winning.
  std::vector<std::string> args = {"--store", work.path() + "/store", "--out", work.path() + "/result.json"};
  // Keeps the case's arguments behind the defaults, which the cases that repeat an option depend
  // on.
  for (const std::string& arg : c.args) args.push_back(substitute(arg));
  // Added only for cases with a script. missingScript and scriptIsAFolder bring a --script of
  // their own and leave the field empty, so that "-" does not displace the path they are about.
  if (!c.script.empty()) args.insert(args.end(), {"--script", "-"});

  const PdehostRun run = RunPdehost(args, c.script);
  // With a failure from the run itself there is no proper status or output to judge, so the test
  // stops here and shows that reason, not a row of mismatches.
  ASSERT_TRUE(run.failure.empty()) << run.failure << "\n" << run.err;
  EXPECT_EQ(run.exitStatus, 2);
  // Equality, not a search: a second line, a warning or an unescaped line break in a quoted name
  // fails the case. printerWithNewline, for example, has to come out as Front\x0ADesk on the same
  // line.
  EXPECT_EQ(run.err, "pdehost: " + substitute(c.message) + "\n");
  EXPECT_EQ(run.out, "");
  // Looks at the default result path, also for the cases that send --out elsewhere. An error found
  // late, after the script was read, must not have left part of a result there.
  EXPECT_EQ(ReadFileText(work.path() + "/result.json"), "");
}

// The macro has to expand to a string literal, as it is joined to "/samples" by the compiler.
// print.script.json from here also plays the plain file that is neither a directory nor a PPD.
const std::string kSampleDir = VQPDE_SOURCE_DIR "/samples";
// Holds bundles that are broken on purpose: the Info.plist of Corrupt.bundle is not a property
// list, and that of Fixture.bundle names no CFBundleExecutable. Repairing either would make its
// case fail.
const std::string kBundles = VQPDE_TEST_DATA "/bundles";

// A case to a line where it fits.
// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Arguments, ErrorExit,
    ::testing::Values(
        // The word after an unknown option is taken for the file to print.
        ErrorCase{"unknownOption", {"--colour", "red"}, "", "The following argument was not expected: --colour"},
        ErrorCase{"missingValue", {"--ppd"}, "", "--ppd: 1 required TEXT missing"},
        ErrorCase{"unknownPane", {"--panes", "printtype,fax"}, "",
                  "--panes: unknown pane \"fax\" (expected printtype, jba or both, comma-separated)"},
        ErrorCase{"emptyPaneList", {"--panes", ""}, "",
                  "--panes: unknown pane \"\" (expected printtype, jba or both, comma-separated)"},
        ErrorCase{"paneTwice", {"--panes", "jba,printtype,jba"}, "", "--panes: pane jba is listed twice"},
        ErrorCase{"unknownFormat", {"--format", "xml"}, "", "--format: \"xml\" is neither json nor cups"},
        ErrorCase{"printerWithBlank", {"--printer", "Front Desk"}, "",
                  "--printer: \"Front Desk\" is not a valid queue name (no blanks, control characters, / \\ ? ' \" #)"},
        ErrorCase{"printerWithSlash", {"--printer", "../etc"}, "",
                  "--printer: \"../etc\" is not a valid queue name (no blanks, control characters, / \\ ? ' \" #)"},
        ErrorCase{"emptyPrinter", {"--printer", ""}, "", "--printer: the printer ID is empty"},
        ErrorCase{"printerNotUTF8", {"--printer", "Caf\xE9"}, "", "--printer: \"Caf\\xE9\" is not valid UTF-8"},
        ErrorCase{"printerWithNewline", {"--printer", "Front\nDesk"}, "",
                  "--printer: \"Front\\x0ADesk\" is not a valid queue name (no blanks, control characters, / \\ ? ' \" "
                  "#)"},
        ErrorCase{"languageAsPath", {"--lang", "../../etc"}, "",
                  "--lang: \"../../etc\" is not a language code (such as en, fr or pt_BR)"},
        ErrorCase{"missingScript", {"--script", "${work}/none.json"}, "",
                  "--script: cannot read ${work}/none.json (No such file or directory)"},
        ErrorCase{"scriptIsAFolder", {"--script", "${work}"}, "", "--script: cannot read ${work} (Is a directory)"},
        ErrorCase{"storeIsAFile", {"--store", kSampleDir + "/print.script.json"}, "",
                  "--store: " + kSampleDir + "/print.script.json is not a directory"},
        ErrorCase{"storeUnderAFile", {"--store", kSampleDir + "/print.script.json/store"}, "",
                  "--store: cannot create " + kSampleDir + "/print.script.json/store (Not a directory)"},
        ErrorCase{"unwritableResult", {"--out", "${work}/no/such/dir/result.json"}, "",
                  "--out: cannot write ${work}/no/such/dir/result.json (No such file or directory)"},
        ErrorCase{"resultIsAFolder", {"--out", "${work}"}, "", "--out: cannot write ${work} (Is a directory)"},
        ErrorCase{"resultOnAFullDevice", {"--out", "/dev/full"}, "[{\"print\": true}]",
                  "--out: cannot write /dev/full (No space left on device)"}),
    [](const auto& info) { return std::string(info.param.name); });
// clang-format on

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Files, ErrorExit,
    ::testing::Values(
        ErrorCase{"missingPPD", {"--ppd", "${work}/missing.ppd"}, "",
                  "--ppd: ${work}/missing.ppd: cannot be read (No such file or directory)"},
        ErrorCase{"ppdIsAFolder", {"--ppd", "${work}"}, "", "--ppd: ${work}: cannot be read (Is a directory)"},
        ErrorCase{"ppdIsAnEndlessDevice", {"--ppd", "/dev/zero"}, "", "--ppd: /dev/zero: cannot be read (not a regular file)"},
        ErrorCase{"notAPPD", {"--ppd", kSampleDir + "/print.script.json"}, "",
                  "--ppd: " + kSampleDir + "/print.script.json: line 1: Missing asterisk in column 1"},
        ErrorCase{"bundleWithoutInfo", {"--bundle", "${work}"}, "",
                  "--bundle: cannot load ${work}: ${work}/Contents/Info.plist: cannot be read"},
        ErrorCase{"bundleWithCorruptInfo", {"--bundle", kBundles + "/Corrupt.bundle"}, "",
                  "--bundle: cannot load " + kBundles + "/Corrupt.bundle: " + kBundles +
                      "/Corrupt.bundle/Contents/Info.plist: not a property list"},
        ErrorCase{"bundleWithoutExecutable", {"--bundle", kBundles + "/Fixture.bundle"}, "",
                  "--bundle: cannot load " + kBundles + "/Fixture.bundle: " + kBundles +
                      "/Fixture.bundle/Contents/Info.plist: no CFBundleExecutable"}),
    [](const auto& info) { return std::string(info.param.name); });
// clang-format on

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Scripts, ErrorExit,
    ::testing::Values(
        ErrorCase{"notJSON", {}, "[{\"print\": true},", "script is not JSON: parse error at line 1, column 18: syntax error while parsing value - unexpected end of input; expected '[', '{', or a literal"},
        ErrorCase{"notAnArray", {}, "{\"print\": true}", "script must be a JSON array of steps"},
        ErrorCase{"stepNotObject", {}, "[{\"print\": true}, \"cancel\"]", "script step 2: a step must be an object"},
        ErrorCase{"emptyStep", {}, "[{}]", "script step 1: empty step"},
        ErrorCase{"unknownStep", {}, "[{\"show\": \"jba\"}, {\"drag\": \"ssls/202\"}]",
                  "script step 2: unknown step \"drag\""},
        ErrorCase{"twoActions", {}, "[{\"click\": \"rsdf/300\", \"print\": true}]",
                  "script step 1: \"click\" and \"print\" in one step"},
        ErrorCase{"strayMember", {}, "[{\"click\": \"rsdf/300\", \"item\": 2}]",
                  "script step 1: \"item\" does not belong in a \"click\" step"},
        ErrorCase{"missingItem", {}, "[{\"pick\": \"ssls/202\"}]", "script step 1: \"pick\" needs \"item\""},
        ErrorCase{"itemZero", {}, "[{\"pick\": \"ssls/202\", \"item\": 0}]",
                  "script step 1: \"item\" must be between 1 and 32767"},
        ErrorCase{"itemNotInteger", {}, "[{\"pick\": \"ssls/202\", \"item\": \"2\"}]",
                  "script step 1: \"item\" must be an integer"},
        ErrorCase{"textNotString", {}, "[{\"type\": \"spui/204\", \"text\": 5}]",
                  "script step 1: \"text\" must be a string"},
        ErrorCase{"keyWithoutCode", {}, "[{\"key\": \"spui/204\", \"modifiers\": 256}]",
                  "script step 1: \"key\" needs \"code\""},
        ErrorCase{"hugeModifiers", {}, "[{\"key\": \"spui/204\", \"code\": 8, \"modifiers\": 18446744073709551615}]",
                  "script step 1: \"modifiers\" must be between 0 and 65535"},
        ErrorCase{"shortSignature", {}, "[{\"click\": \"abc/1\"}]",
                  "script step 1: \"click\" must name a control as \"signature/number\", such as \"ssls/202\""},
        ErrorCase{"numberNotNumeric", {}, "[{\"click\": \"rsdf/3x\"}]",
                  "script step 1: \"click\" must name a control as \"signature/number\", such as \"ssls/202\""},
        ErrorCase{"numberTooLarge", {}, "[{\"click\": \"rsdf/2147483648\"}]",
                  "script step 1: \"click\" must name a control as \"signature/number\", such as \"ssls/202\""},
        ErrorCase{"printFalse", {}, "[{\"print\": false}]", "script step 1: \"print\" must be true"},
        ErrorCase{"paneNotLoaded", {"--panes", "printtype"}, "[{\"show\": \"jba\"}]",
                  "script step 1: \"jba\" is not a pane of this dialog"},
        ErrorCase{"paneNameOverLines", {}, "[{\"show\": \"print\\ntype\"}]",
                  "script step 1: \"print\\ntype\" is not a pane of this dialog"},
        ErrorCase{"stepNameOverLines", {}, "[{\"dr\\nag\": 1}]", "script step 1: unknown step \"dr\\nag\""},
        ErrorCase{"numberBeyondRange", {}, "[{\"cancel\": true}, {\"pick\": \"ssls/202\", \"item\": 1e999}]",
                  "script step 2: number overflow parsing '1e999'"},
        ErrorCase{"numberBeyondRangeAsAStep", {}, "[{\"cancel\": true}, 1e999]",
                  "script step 2: number overflow parsing '1e999'"},
        ErrorCase{"nulInTheScript", {}, std::string("[{\"print\": true}]\0[{\"cancel\": true}]", 36),
                  "script holds a NUL byte at byte 18"},
        ErrorCase{"textBeyondAField", {},
                  "[{\"paste\": \"spui/204\", \"text\": \"" + std::string(0x8000, 'a') + "\"}]",
                  "script step 1: \"text\" is longer than 32767 characters"},
        ErrorCase{"textBeyondAFieldInUnits", {},
                  "[{\"type\": \"spui/204\", \"text\": \"" + std::string(0x7FFF, 'a') + "\\ud83d\\ude00\"}]",
                  "script step 1: \"text\" is longer than 32767 characters"},
        ErrorCase{"scriptBeyondItsBound", {}, "[" + std::string(256 << 10, ' ') + "]",
                  "script is larger than 262144 bytes"}),
    [](const auto& info) { return std::string(info.param.name); });
// clang-format on

// Printing through a queue: the arguments and the document are checked before any server is asked.
// A case to a line where it fits.
// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Queue, ErrorExit,
    ::testing::Values(
        ErrorCase{"queueWithPPD", {"--queue", "VQZ_Office", "--ppd", kSampleDir + "/VQZOffice.ppd", "${work}/doc.txt"},
                  "", "--ppd: not with --queue, which gives the queue's own PPD"},
        ErrorCase{"queueWithPrinter", {"--queue", "VQZ_Office", "--printer", "VQZ_Office", "${work}/doc.txt"}, "",
                  "--printer: not with --queue, whose name is the printer ID"},
        ErrorCase{"queueWithoutFile", {"--queue", "VQZ_Office"}, "",
                  "--queue: no file to print (pdehost --queue NAME FILE)"},
        ErrorCase{"fileWithoutQueue", {"${work}/doc.txt"}, "", "${work}/doc.txt: a file to print needs --queue"},
        ErrorCase{"titleWithoutQueue", {"--title", "Memo"}, "", "--title: only with --queue"},
        ErrorCase{"formatWithoutQueue", {"--document-format", "text/plain"}, "", "--document-format: only with --queue"},
        ErrorCase{"queueWithBlank", {"--queue", "Front Desk", "${work}/doc.txt"}, "",
                  "--queue: \"Front Desk\" is not a valid queue name (no blanks, control characters, / \\ ? ' \" #)"},
        ErrorCase{"formatNotMime", {"--queue", "VQZ_Office", "--document-format", "pdf", "${work}/doc.txt"}, "",
                  "--document-format: \"pdf\" is not a MIME type (such as application/pdf)"},
        ErrorCase{"titleTooLong", {"--queue", "VQZ_Office", "--title", std::string(256, 'x'), "${work}/doc.txt"}, "",
                  "--title: a job name is 1 to 255 bytes of UTF-8"},
        ErrorCase{"titleNotUTF8", {"--queue", "VQZ_Office", "--title", "caf\xE9", "${work}/doc.txt"}, "",
                  "--title: a job name is 1 to 255 bytes of UTF-8"},
        ErrorCase{"missingDocument", {"--queue", "VQZ_Office", "--", "${work}/none.pdf"}, "",
                  "document: cannot read ${work}/none.pdf (No such file or directory)"},
        // A name that would forge a second line is shown on one.
        ErrorCase{"documentNameWithLineBreak", {"--queue", "VQZ_Office", "--", "${work}/a\npdehost: printed"}, "",
                  "document: cannot read ${work}/a\\npdehost: printed (No such file or directory)"},
        ErrorCase{"documentIsAFolder", {"--queue", "VQZ_Office", "${work}"}, "", "document: ${work} is a directory"},
        ErrorCase{"documentIsADevice", {"--queue", "VQZ_Office", "/dev/null"}, "",
                  "document: /dev/null is not a regular file"},
        ErrorCase{"emptyDocument", {"--queue", "VQZ_Office", "${work}/empty.txt"}, "",
                  "document: ${work}/empty.txt is empty: there is nothing to print"}),
    [](const auto& info) { return std::string(info.param.name); });
// clang-format on

TEST(ResultFile, AFailedRunLeavesAnEarlierResultAlone) {
  // One directory for all the runs below, so that each failing run finds the same earlier result
  // and the last run replaces that very file.
  ScratchDirectory work;
  const std::string result = work.path() + "/result.json";
  // Stands for the result of an earlier run. It has no comma after true, which lets the last check
  // of this test tell it from a result pdehost wrote.
  WriteFileText(result, "{\"printed\": true}\n");
  // The cases give up at different points: on reading the PPD, on loading the bundle, and on a
  // step of the script. "zzzz/9" is well formed, four characters and a number, so it passes the
  // check of the name's shape that "abc/1" fails.
  struct Case {
    const char* name;
    std::vector<std::string> args;
    std::string script;
  } cases[] = {
      {"unreadable PPD", {"--ppd", work.path() + "/missing.ppd"}, ""},
      {"bundle that does not load", {"--bundle", work.path()}, ""},
      {"unknown control", {"--script", "-"}, R"([{"click": "zzzz/9"}])"},
  };
  // The messages are left to the tables above; what counts here is the status and the untouched
  // file. Both checks are EXPECTs, so one failing case does not hide the others.
  for (const Case& c : cases) {
    std::vector<std::string> args = {"--store", work.path() + "/store", "--out", result};
    args.insert(args.end(), c.args.begin(), c.args.end());
    const PdehostRun run = RunPdehost(args, c.script);
    EXPECT_EQ(run.exitStatus, 2) << c.name << ": " << run.err;
    // Compares the whole text, so opening the file for writing and truncating it before the
    // failure would be noticed as well as a full replacement.
    EXPECT_EQ(ReadFileText(result), "{\"printed\": true}\n") << c.name;
  }
  // The counterpart of the loop: with the same store and result path, a run that succeeds has to
  // replace the file. Without it the checks above would also pass for a program that never wrote
  // to --out.
  const PdehostRun printed =
      RunPdehost({"--store", work.path() + "/store", "--out", result, "--script", "-"}, R"([{"print": true}])");
  EXPECT_EQ(printed.exitStatus, 0) << printed.err;
  // The comma matters. The seeded text has "printed": true followed by a brace, so only a new
  // result, in which further members follow, can match.
  EXPECT_NE(ReadFileText(result).find("\"printed\": true,"), std::string::npos) << "replaced by the new result";
}

// The script would print if it were reached, so status 2 and an empty output show that the setting
// was refused before that.
TEST(CredentialSetting, AnUnknownBackendStopsPdehostBeforeTheDialog) {
  ScratchDirectory work;
  // Set in the test's own environment, from which pdehost gets it. An ASSERT, because without the
  // variable the run would succeed and the later checks would mislead.
  ASSERT_EQ(setenv("VQPDE_CREDENTIAL_BACKEND", "keyring", 1), 0);
  const PdehostRun run = RunPdehost({"--store", work.path(), "--script", "-"}, R"([{"print": true}])");
  // Taken back right after the run and before the first check, so that no outcome of this test can
  // carry the value over to later tests in the same process.
  unsetenv("VQPDE_CREDENTIAL_BACKEND");
  EXPECT_EQ(run.exitStatus, 2);
  EXPECT_EQ(run.err,
            "pdehost: VQPDE_CREDENTIAL_BACKEND: \"keyring\" is not a credential store (automatic, secret-service "
            "or vault)\n");
  // No --out is given here, so a result would have gone to standard output.
  EXPECT_EQ(run.out, "");
}

// A variable that is set but empty has to behave like none: the run ends with status 0 and says
// nothing, where the unknown word of the test above ends it with 2.
TEST(CredentialSetting, AnEmptyBackendMeansAutomatic) {
  ScratchDirectory work;
  ASSERT_EQ(setenv("VQPDE_CREDENTIAL_BACKEND", "", 1), 0);
  const PdehostRun run = RunPdehost({"--store", work.path(), "--script", "-"}, R"([{"print": true}])");
  unsetenv("VQPDE_CREDENTIAL_BACKEND");
  EXPECT_EQ(run.exitStatus, 0) << run.err;
  EXPECT_EQ(run.err, "");
}

TEST(ControlNames, SignaturesMayHoldBlanksAndNumbersMayBeNegative) {
  // A valid control name passes the checks; the run then fails only later, on the bundle.
  ScratchDirectory work;
  // The scratch directory has no Contents/Info.plist, so loading it as a bundle is bound to fail.
  // In "a/b /-7" the signature is the four characters "a/b ", slash and blank included, and the
  // number is -7; splitting at the first slash would refuse it. "x   /0" covers zero.
  const PdehostRun run = RunPdehost({"--store", work.path(), "--bundle", work.path(), "--script", "-"},
                                    R"([{"click": "jd  /5"}, {"click": "a/b /-7"}, {"key": "x   /0", "code": 8}])");
  EXPECT_EQ(run.exitStatus, 2);
  // rfind with position 0 matches only at the very start of the text. A name that was turned down
  // would give "pdehost: script step" there, so the prefix alone shows that the script got
  // through.
  EXPECT_EQ(run.err.rfind("pdehost: --bundle:", 0), 0u) << run.err;
}

}  // namespace
