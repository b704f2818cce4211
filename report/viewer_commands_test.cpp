// The viewer's commands on the headless console with the real file system:
// the bottom-row prompts, range and blank-line printing to a port, the copies
// into "TXT" and into a table, and the e-mail through a recording sender.
#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "console/console.h"
#include "core/runtime.h"
#include "core/settings.h"
#include "print/print_test_fixture.h"
#include "print/report_lines.h"
#include "report/viewer.h"
#include "report/viewer_copy.h"
#include "report/viewer_mail.h"
#include "report/viewer_print.h"
#include "tables/work_areas.h"
#include "testkit/dbf_reader.h"
#include "testkit/dbf_writer.h"
#include "testkit/ntx_writer.h"
#include "testkit/other_station.h"

namespace skelbo2::report {
namespace {

namespace key = platform::key;
namespace fs = std::filesystem;

const std::string kCond(print::kCondensedSetup);

// The file shown: 30 lines, a SUMA and a RAZEM among them.
std::string ShownReport() {
  std::string s;
  for (int i = 1; i <= 30; ++i) {
    if (i == 5) s += "  Suma czesciowa\r\n";
    else if (i == 7) s += "RAZEM 12,50\r\n";
    else s += "wiersz " + std::to_string(i) + "\r\n";
  }
  return s;
}
// The program-wide report file, which the copies take.
const std::string kReportText = "kopia 1\r\nkopia 2\r\n";

// A message window seen while the program waited with a time-out.
struct Message {
  std::string row;  // row 17 as shown
  double seconds;
};

class ViewerCommandsTest : public print::testing::PrintTest {
 protected:
  void SetUp() override {
    PrintTest::SetUp();
    WriteFileBytes("DRUKUJ.TXT", "");  // the printer counts as ready; LPT1 is a file here
    WriteFileBytes("raport.txt", ShownReport());
    fs::create_directory("rob");
    WriteFileBytes("rob/wydruk01.prn", kReportText);
    core::ProgramValues& values = core::rt().Get<core::ProgramValues>();
    values.station = 1;
    // One step each time the program waits for a key without limit: a step
    // that pushes keys ends the turn; the others (looks at the screen,
    // changes to files) run on to the next step.
    backend().SetIdleHook([this] {
      while (!steps_.empty()) {
        auto step = steps_.front();
        steps_.pop_front();
        if (step()) return;
      }
    });
    backend().SetWaitHook([this](double seconds) {
      std::string row = backend().RowUtf8(17);
      if (!row.empty()) messages_.push_back({row, seconds});
    });
  }
  void TearDown() override {
    tables::Areas().CloseAll();
    PrintTest::TearDown();
  }

  // Keys handed over one at a time, each when the program waits for one.
  void Keys(std::vector<int> codes) {
    for (int c : codes) {
      steps_.push_back([this, c] {
        backend().PushKey(c);
        return true;
      });
    }
  }
  // Text typed into a field, then the key that ends it.
  void Type(std::string text, int end = key::kEnter) {
    steps_.push_back([this, text, end] {
      backend().PushText(text);
      backend().PushKey(end);
      return true;
    });
  }
  void Then(std::function<void()> action) {
    steps_.push_back([action] {
      action();
      return false;
    });
  }
  // Row 24 and the cursor while the next key is awaited.
  void SnapPrompt() {
    Then([this] {
      prompt_ = backend().RowUtf8(24);
      cursor_ = {backend().cursor_row(), backend().cursor_col(), backend().cursor_shape()};
    });
  }
  void SnapTopRow() {
    Then([this] { top_row_ = backend().RowUtf8(0); });
  }
  // The report shown, and the file the copy commands take: report capture's
  // caller's name, which differs from the one shown while a fallback name is.
  void View() { ViewTextFile("raport.txt", copied_); }
  bool SawMessage(const std::string& text, double seconds) const {
    for (const Message& m : messages_)
      if (m.row.find(text) != std::string::npos && m.seconds == seconds) return true;
    return false;
  }

  std::deque<std::function<bool()>> steps_;
  std::vector<Message> messages_;
  std::string copied_ = "ROB\\WYDRUK01.PRN";
  std::string prompt_, top_row_;
  std::vector<int> cursor_;
};

// --- The prompts -------------------------------------------------------------------

struct PromptCase {
  const char* name;
  int key;
  std::string row24;
  int field_col;
  bool ends_viewer = false;  // Esc at the prompt still ends the viewer
};
void PrintTo(const PromptCase& c, std::ostream* os) { *os << c.name; }

class ViewerPromptTest : public ViewerCommandsTest, public ::testing::WithParamInterface<PromptCase> {};

TEST_P(ViewerPromptTest, ShowsItsPromptAndPutsTheRowsBack) {
  WriteFileBytes("blat.exe", "");
  core::rt().suite().mail_server = "smtp";
  std::string status_before;
  Then([&] { status_before = backend().RowUtf8(24); });
  Keys({GetParam().key});
  SnapPrompt();
  Keys({key::kEsc});
  if (!GetParam().ends_viewer) {
    Then([&] { EXPECT_EQ(backend().RowUtf8(24), status_before) << "rows 23 and 24 put back"; });
    Keys({key::kEsc});
  }
  View();
  EXPECT_EQ(prompt_, GetParam().row24);
  EXPECT_EQ(cursor_, (std::vector<int>{24, GetParam().field_col, 1})) << "cursor shown at the first field";
  EXPECT_TRUE(steps_.empty());
}

INSTANTIATE_TEST_SUITE_P(
    Commands, ViewerPromptTest,
    ::testing::Values(
        PromptCase{"AltF5", key::kAltF5, "Druk od wiersza :" + std::string(25, ' ') + "     do wiersza :", 18},
        PromptCase{"CtrlF5", key::kCtrlF5, "ILE zrobic pustych wierszy:  0", 28},
        PromptCase{"AltT", key::kAltT, "Skopiowac do pliku TXT:", 24},
        PromptCase{"AltB", key::kAltB, "Kopiowac do pliku DBF:", 23},
        PromptCase{"AltE", key::kAltE, "e_mail:" + std::string(33, ' ') + "tekst: Pozdrawiam", 8, true}),
    [](const ::testing::TestParamInfo<PromptCase>& info) { return std::string(info.param.name); });

// --- Printing ------------------------------------------------------------------------

TEST_F(ViewerCommandsTest, AltF5PrintsTheRangeWithTheCondensedSetUpAndGoesToTheTop) {
  Keys({key::kPgDn, key::kAltF5});
  Type("suma");
  Type("razem");
  Keys({key::kEnter});  // the printer prompt
  SnapTopRow();
  Keys({key::kEsc});
  View();
  const std::string range = kCond + "  Suma czesciowa\r\nwiersz 6\r\nRAZEM 12,50\r\n\r\n";
  EXPECT_EQ(ReadFileBytes("raport.tx"), range) << "the print file: the shown file's name less its last character";
  EXPECT_EQ(Port("LPT1"), "\r\n" + range);
  EXPECT_EQ(top_row_, "wiersz 1");
}

TEST_F(ViewerCommandsTest, AltF5WithOnlyAToTextStartsAtTheFirstLine) {
  Keys({key::kAltF5});
  Type("", key::kEnter);
  Type("wiersz 2");
  Keys({key::kEnter, key::kEsc});
  View();
  EXPECT_EQ(ReadFileBytes("raport.tx"), kCond + "wiersz 1\r\nwiersz 2\r\n\r\n");
}

TEST_F(ViewerCommandsTest, AltF5ForAPackardPrinterSendsTheLinesFindLineRangeFinds) {
  core::rt().suite().printer_kind = "PACKARD";
  Keys({key::kAltF5});
  Type("suma");
  Type("razem");
  Keys({key::kEnter, key::kEsc});
  View();
  // Lines 5 to 7 found; the dispatcher sends lines first .. last - 1.
  EXPECT_EQ(Port("LPT1"), "\r\n  Suma czesciowa\r\nwiersz 6\r\n");
  EXPECT_FALSE(FileExists("raport.tx"));
}

struct NoPrintCase {
  const char* name;
  std::vector<int> keys;  // after Alt-F5
};
void PrintTo(const NoPrintCase& c, std::ostream* os) { *os << c.name; }

class AltF5NoPrintTest : public ViewerCommandsTest, public ::testing::WithParamInterface<NoPrintCase> {};

TEST_P(AltF5NoPrintTest, PrintsNothingAndStaysWhereItWas) {
  Keys({key::kPgDn, key::kAltF5});
  for (int k : GetParam().keys) Keys({k});
  SnapTopRow();
  Keys({key::kEsc});
  View();
  EXPECT_FALSE(PortOpened("LPT1"));
  EXPECT_EQ(top_row_, "wiersz 25");
}

INSTANTIATE_TEST_SUITE_P(
    Answers, AltF5NoPrintTest,
    ::testing::Values(NoPrintCase{"Esc", {'S', key::kEsc}}, NoPrintCase{"BothEmpty", {key::kEnter, key::kEnter}}),
    [](const ::testing::TestParamInfo<NoPrintCase>& info) { return std::string(info.param.name); });

TEST_F(ViewerCommandsTest, CtrlF5PrintsAfterTheBlankLines) {
  Keys({key::kPgDn, key::kCtrlF5});
  Type("3");
  Keys({key::kEnter});
  SnapTopRow();
  Keys({key::kEsc});
  View();
  const std::string expected = kCond + "\r\n\r\n\r\n" + ShownReport() + "\r\n";
  EXPECT_EQ(ReadFileBytes("raport.tx"), expected);
  EXPECT_EQ(Port("LPT1"), "\r\n" + expected);
  EXPECT_EQ(top_row_, "wiersz 1");
}

TEST_F(ViewerCommandsTest, CtrlF5LeftWithEscPrintsNothing) {
  Keys({key::kPgDn, key::kCtrlF5});
  Type("3", key::kEsc);
  SnapTopRow();
  Keys({key::kEsc});
  View();
  EXPECT_FALSE(FileExists("raport.tx"));
  EXPECT_EQ(top_row_, "wiersz 25");
}

// --- Copies into "TXT" -------------------------------------------------------------

TEST_F(ViewerCommandsTest, TextCopyNames) {
  EXPECT_EQ(TextCopyName("ABC"), "TXT\\ABC.TXT");
  EXPECT_EQ(TextCopyName("  ABC.TXT"), "TXT\\ABC.TXT");
  EXPECT_EQ(TextCopyName("TXT\\ABC.TXT"), "TXT\\TXT\\ABC.TXT");
  EXPECT_EQ(TextCopyName("a.txt.old"), "TXT\\a.txt.old");
}

TEST_F(ViewerCommandsTest, AltTCopiesTheReportAndTheSameAnswerAgainGoesOneFolderDeeper) {
  Keys({key::kAltT});
  Type("abc");
  Keys({key::kAltT});
  SnapPrompt();
  Keys({key::kEnter});
  Keys({key::kEsc});
  View();
  EXPECT_EQ(ReadFileBytes("txt/abc.txt"), kReportText);
  EXPECT_TRUE(SawMessage("Skopiowano do TXT\\ABC.TXT", 10));
  EXPECT_EQ(prompt_, "Skopiowac do pliku TXT: TXT\\ABC.TXT");
  EXPECT_EQ(ReadFileBytes("txt/txt/abc.txt"), kReportText);
  EXPECT_TRUE(SawMessage("Skopiowano do TXT\\TXT\\ABC.TXT", 10));
}

TEST_F(ViewerCommandsTest, AltTLeftWithEscStillCopiesToTheEarlierTarget) {
  Keys({key::kAltT});
  Type("abc");
  Then([] { testkit::WriteFileBytes("rob/wydruk01.prn", "nowa\r\n"); });
  Keys({key::kAltT});
  Type("X", key::kEsc);
  Keys({key::kEsc});
  View();
  EXPECT_EQ(ReadFileBytes("txt/txt/abc.txt"), "nowa\r\n");
}

struct NoCopyCase {
  const char* name;
  int end_key;
  std::string message;
};
void PrintTo(const NoCopyCase& c, std::ostream* os) { *os << c.name; }

class NoCopyTest : public ViewerCommandsTest, public ::testing::WithParamInterface<NoCopyCase> {};

TEST_P(NoCopyTest, AnEmptyAnswerCopiesNothing) {
  Keys({key::kAltT});
  Type("", GetParam().end_key);
  Keys({key::kEsc});
  View();
  EXPECT_FALSE(FileExists("txt")) << "not even the folder";
  EXPECT_TRUE(SawMessage(GetParam().message, 1));
}

INSTANTIATE_TEST_SUITE_P(
    Answers, NoCopyTest,
    ::testing::Values(NoCopyCase{"Enter", key::kEnter, "Nie kopiuje (nie podano pliku)"},
                      NoCopyCase{"Esc", key::kEsc, "Nie kopiuje (brak Enter)"}),
    [](const ::testing::TestParamInfo<NoCopyCase>& info) { return std::string(info.param.name); });

// A 50-character answer fills the field and makes a 58-character target
// ("TXT\" and ".TXT" around it). The next Alt-T offers that target cut to the
// field's 50 characters: what the field shows is all it holds, so a cleared
// field is empty and a name typed into it is the whole name.
struct AfterLongNameCase {
  const char* name;
  std::vector<int> keys;  // at the second prompt, ending it
  std::string copy;       // the second copy's file, "" when none is made
  std::string message;    // "" when none is looked for
  double seconds;
};
void PrintTo(const AfterLongNameCase& c, std::ostream* os) { *os << c.name; }

class AfterLongNameTest : public ViewerCommandsTest,
                          public ::testing::WithParamInterface<AfterLongNameCase> {
 protected:
  static constexpr const char* kLongAnswer = "abcdefghijklmnopqrstuvwxyzabcdefghijklmnopqrstuvwx";
  // Every file below "txt", by its path.
  // The copies' names in lower case: Windows keeps a name as the program
  // wrote it, Linux's host names are lower case.
  static std::vector<std::string> TextCopies() {
    std::vector<std::string> files;
    if (!fs::exists("txt")) return files;
    for (const auto& e : fs::recursive_directory_iterator("txt"))
      if (e.is_regular_file()) files.push_back(Lower(e.path().generic_string()));
    std::sort(files.begin(), files.end());
    return files;
  }
};

constexpr int kCtrlY = 25;  // deletes from the cursor to the end of the field

TEST_P(AfterLongNameTest, TheFieldHoldsOnlyWhatItShows) {
  const AfterLongNameCase& c = GetParam();
  Keys({key::kAltT});
  // In two halves: the typeahead holds no more than 49 keys.
  const std::string answer = kLongAnswer;
  ASSERT_EQ(answer.size(), 50u);
  steps_.push_back([this, half = answer.substr(0, 25)] {
    backend().PushText(half);
    return true;
  });
  Type(answer.substr(25));
  Keys({key::kAltT});
  SnapPrompt();
  steps_.push_back([this, c] {
    for (int code : c.keys) backend().PushKey(code);
    return true;
  });
  Keys({key::kEsc});
  View();
  const std::string first = "txt/" + std::string(kLongAnswer) + ".txt";
  EXPECT_EQ(prompt_, "Skopiowac do pliku TXT: TXT\\ABCDEFGHIJKLMNOPQRSTUVWXYZABCDEFGHIJKLMNOPQRST");
  std::vector<std::string> expected = {first};
  if (!c.copy.empty()) expected.push_back(c.copy);
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(TextCopies(), expected);
  if (!c.copy.empty()) {
    EXPECT_EQ(ReadFileBytes(c.copy), kReportText);
  }
  if (!c.message.empty()) {
    EXPECT_TRUE(SawMessage(c.message, c.seconds));
  }
}

INSTANTIATE_TEST_SUITE_P(
    SecondAltT, AfterLongNameTest,
    ::testing::Values(
        AfterLongNameCase{"ClearedAndRetyped",
                          {kCtrlY, 'S', 'K', 'L', 'E', 'P', key::kEnter},
                          "txt/sklep.txt",
                          "Skopiowano do TXT\\SKLEP.TXT",
                          10},
        AfterLongNameCase{
            "Emptied", {kCtrlY, key::kEnter}, "", "Nie kopiuje (nie podano pliku)", 1},
        AfterLongNameCase{"AcceptedAsShown",
                          {key::kEnter},
                          "txt/txt/abcdefghijklmnopqrstuvwxyzabcdefghijklmnopqrst.txt",
                          "",
                          0}),
    [](const ::testing::TestParamInfo<AfterLongNameCase>& info) { return std::string(info.param.name); });

TEST_F(ViewerCommandsTest, AltTMakesTheFoldersTheNameNeeds) {
  Keys({key::kAltT});
  Type("a\\b\\raport");
  Keys({key::kEsc});
  View();
  EXPECT_EQ(ReadFileBytes("txt/a/b/raport.txt"), kReportText);
  EXPECT_TRUE(SawMessage("Skopiowano do TXT\\A\\B\\RAPORT.TXT", 10));
}

TEST_F(ViewerCommandsTest, AltTSaysSoWhenTheCopyCouldNotBeWritten) {
  fs::create_directory("txt");
  WriteFileBytes("txt/plik", "a file where a folder is needed");
  Keys({key::kAltT});
  Type("plik\\abc");
  Keys({key::kEsc});
  View();
  EXPECT_TRUE(SawMessage("Nie skopiowano do TXT\\PLIK\\ABC.TXT", 10));
  EXPECT_FALSE(SawMessage("Skopiowano do", 10));
}

TEST_F(ViewerCommandsTest, AltPLeavesTheMarkerAndEndsTheViewer) {
  Keys({key::kAltP});
  View();
  EXPECT_EQ(ReadFileBytes("pdf01.txt"), kReportText);
  EXPECT_FALSE(SawMessage("skopiowano", 10));
}

TEST_F(ViewerCommandsTest, AltPSaysSoWhenTheMarkerCouldNotBeWritten) {
  fs::create_directory("pdf01.txt");  // a folder where the marker belongs
  Keys({key::kAltP});
  View();
  EXPECT_TRUE(SawMessage("Nie skopiowano do PDF01.TXT", 10));
  EXPECT_TRUE(fs::is_directory("pdf01.txt"));
}

TEST_F(ViewerCommandsTest, AltWCopiesIntoTheFoldersOfTheReportsNameAndEditsTheCopy) {
  copied_ = "DIBALRMS\\TX.TXT";
  fs::create_directory("dibalrms");
  WriteFileBytes("dibalrms/tx.txt", "0001JABLKA\r\n");
  std::string editor_row;
  Keys({key::kAltW});
  Then([&] { editor_row = backend().RowUtf8(1); });
  Keys({key::kEsc});  // leaves the editor, which saves
  Keys({key::kEsc});
  View();
  EXPECT_NE(editor_row.find("0001JABLKA"), std::string::npos) << editor_row;
  EXPECT_EQ(ReadFileBytes("txt/lrms/tx.txt").substr(0, 12), "0001JABLKA\r\n");
}

// --- Alt-B --------------------------------------------------------------------------

class AltBTest : public ViewerCommandsTest {
 protected:
  const std::vector<testkit::DbfField> fields_ = {{"KOD", 'C', 4}, {"NAZWA", 'C', 10}, {"CENA", 'N', 7, 2}};
  // Records 1..4; record 3 is marked deleted; the index orders them by NAZWA.
  void OpenTable() {
    testkit::WriteDbf("zestaw.dbf", fields_,
                      {{{"0001", "GRUSZKI", "3.50"}}, {{"0002", "ANANAS", "9.99"}},
                       {{"0003", "BANANY", "4.20"}, true}, {{"0004", "CYTRYNY", "6.00"}}});
    testkit::NtxOptions o;
    o.key_expr = "NAZWA";
    o.key_size = 10;
    testkit::WriteNtx("zestaw.ntx", {{testkit::NtxCharKey("GRUSZKI", 10), 1}, {testkit::NtxCharKey("ANANAS", 10), 2},
                                     {testkit::NtxCharKey("BANANY", 10), 3}, {testkit::NtxCharKey("CYTRYNY", 10), 4}},
                      o);
    tables::WorkAreas& areas = tables::Areas();
    areas.Select(1);
    ASSERT_TRUE(areas.Use("zestaw", "ZESTAW", true));
    ASSERT_TRUE(areas.Current()->OrderListAdd("zestaw"));
    areas.Current()->GoTo(4);
  }
};

TEST_F(AltBTest, CopiesLiveRecordsInIndexOrderAndPutsThePointerBack) {
  OpenTable();
  Keys({key::kAltB});
  Type("kopia");
  Keys({key::kEsc});
  View();
  testkit::DbfTable copy = testkit::ReadDbf("kopia.dbf");
  ASSERT_EQ(copy.fields.size(), 3u);
  for (size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(copy.fields[i].name, fields_[i].name);
    EXPECT_EQ(copy.fields[i].type, fields_[i].type);
    EXPECT_EQ(copy.fields[i].length, fields_[i].length);
    EXPECT_EQ(copy.fields[i].decimals, fields_[i].decimals);
  }
  std::vector<std::string> codes;
  for (const auto& row : copy.rows) {
    EXPECT_FALSE(row.deleted);
    codes.push_back(row.values[0]);
  }
  EXPECT_EQ(codes, (std::vector<std::string>{"0002", "0004", "0001"}));
  EXPECT_EQ(copy.rows[0].values[2], "   9.99");
  EXPECT_EQ(tables::Areas().Current()->RecNo(), 4u);
  EXPECT_TRUE(SawMessage("Skopiowano do KOPIA", 1));
}

// A key naming a record the table does not hold (a damaged table or index)
// cuts the walk: the copy lacks the records after it, so it is no copy.
TEST_F(AltBTest, AWalkCutAtAKeyPastTheTableLeavesNoCopyAndSaysSo) {
  OpenTable();
  testkit::NtxOptions o;
  o.key_expr = "NAZWA";
  o.key_size = 10;
  testkit::WriteNtx("zestaw.ntx", {{testkit::NtxCharKey("ANANAS", 10), 2}, {testkit::NtxCharKey("BANANY", 10), 9},
                                   {testkit::NtxCharKey("CYTRYNY", 10), 4}},
                    o);
  tables::Table* t = tables::Areas().Current();
  t->OrderListClear();
  ASSERT_TRUE(t->OrderListAdd("zestaw"));
  Keys({key::kAltB});
  Type("kopia");
  Keys({key::kEsc});
  View();
  EXPECT_TRUE(SawMessage("Nie skopiowano do KOPIA", 10));
  EXPECT_FALSE(SawMessage("Skopiowano do KOPIA", 1));
  EXPECT_FALSE(FileExists("kopia.dbf"));
}

TEST_F(AltBTest, AfterAltTTheTableTakesTheTextFilesName) {
  OpenTable();
  Keys({key::kAltT});
  Type("abc");
  Keys({key::kAltB});
  SnapPrompt();
  Keys({key::kEnter});
  Keys({key::kEsc});
  View();
  EXPECT_EQ(prompt_, "Kopiowac do pliku DBF: TXT\\ABC.TXT");
  EXPECT_EQ(testkit::ReadDbf("txt/abc.txt").rows.size(), 3u) << "a table under the .TXT name";
}

TEST_F(AltBTest, ACopyCommandWritesPendingChangesOfOpenTables) {
  OpenTable();
  tables::Table* t = tables::Areas().Current();
  ASSERT_TRUE(t->LockRecord());
  t->FieldPut(t->FieldPos("NAZWA"), core::Value("ZMIENIONE"));
  auto on_disk = [] { return ReadFileBytes("zestaw.dbf").find("ZMIENIONE") != std::string::npos; };
  ASSERT_FALSE(on_disk()) << "the change waits in the record buffer";
  bool written = false;
  Keys({key::kAltT});
  Type("abc");
  Then([&] { written = on_disk(); });
  Keys({key::kEsc});
  View();
  EXPECT_TRUE(written);
}

TEST_F(AltBTest, WithoutATableSaysBrakBazyAndLeavesItStanding) {
  std::string row17;
  Keys({key::kAltB});
  Type("kopia");
  Then([&] { row17 = backend().RowUtf8(17); });
  Keys({key::kEsc});
  View();
  EXPECT_NE(row17.find("Brak bazy"), std::string::npos) << row17;
  EXPECT_FALSE(FileExists("kopia.dbf"));
}

// --- Alt-E --------------------------------------------------------------------------

// A mail sender that writes each of its arguments on a line of "args.txt":
// this test executable under the sender's name (testkit/other_station.h).
void PutRecordingSender() {
  std::filesystem::copy_file(testkit::ThisExecutable(), "blat.exe",
                             std::filesystem::copy_options::overwrite_existing);
}

TEST_F(ViewerCommandsTest, AltESendsThePdfWithTheExactArgumentsAndEndsTheViewer) {
  PutRecordingSender();
  WriteFileBytes("E_POCZTA.TXT", "");
  core::rt().suite().mail_server = "  smtp.sklep.pl ";
  Keys({key::kAltE});
  Type("jan@sklep.pl");
  Type("Faktura");
  Type("DOWOD");  // the PDF's name
  View();         // no Esc scripted: the command ends the viewer
  EXPECT_EQ(ReadFileBytes("args.txt"),
            "text.txt\n-to\njan@sklep.pl\n-server\nsmtp.sklep.pl\n-subject\nDowod ...\n-attach\n" +
                core::rt().env().MapName("PDF\\DOWOD.PDF") + "\n");
  EXPECT_EQ(ReadFileBytes("text.txt"), "FakturaPozdrawiam" + std::string(33, ' ') + "\r\n");
  EXPECT_EQ(ReadFileBytes("pdf/dowod.pdf").substr(0, 5), "%PDF-");
  EXPECT_TRUE(print::ConsoleOutput());
}

TEST_F(ViewerCommandsTest, AltEOffersTheCustomersAddressFromAreaThree) {
  PutRecordingSender();
  core::rt().suite().mail_server = "smtp";
  testkit::WriteDbf("zo.dbf", {{"NAZWA", 'C', 10}, {"E_MAIL", 'C', 40}}, {{{"Kowalski", "jan@sklep.pl"}}});
  tables::Areas().Select(3);
  ASSERT_TRUE(tables::Areas().Use("zo", "ZO", true));
  tables::Areas().Select(1);
  Keys({key::kAltE});
  SnapPrompt();
  Keys({key::kEsc});
  View();
  EXPECT_EQ(prompt_.substr(0, 20), "e_mail: jan@sklep.pl");
  EXPECT_EQ(tables::Areas().current(), 1) << "the work area put back";
}

struct NoMailCase {
  const char* name;
  bool sender, mail_marker;
  std::string smtp, recipient;
  bool viewer_ends;  // the prompt was shown and the viewer ended
};
void PrintTo(const NoMailCase& c, std::ostream* os) { *os << c.name; }

class NoMailTest : public ViewerCommandsTest, public ::testing::WithParamInterface<NoMailCase> {};

TEST_P(NoMailTest, SendsNothingAndMakesNoPdf) {
  const NoMailCase& c = GetParam();
  if (c.sender) PutRecordingSender();
  if (c.mail_marker) WriteFileBytes("E_POCZTA.TXT", "");
  core::rt().suite().mail_server = c.smtp;
  Keys({key::kAltE});
  if (c.viewer_ends) {
    Type(c.recipient);
    Type("");
  } else {
    Keys({key::kEsc});
  }
  View();
  EXPECT_TRUE(steps_.empty());
  EXPECT_FALSE(FileExists("args.txt"));
  EXPECT_FALSE(FileExists("text.txt"));
  EXPECT_FALSE(FileExists("pdf"));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, NoMailTest,
    ::testing::Values(NoMailCase{"NoAt", true, true, "smtp", "jan.sklep.pl", true},
                      NoMailCase{"NoEPocztaTxt", true, false, "smtp", "jan@sklep.pl", true},
                      NoMailCase{"NoSenderKeyDoesNothing", false, true, "smtp", "", false},
                      NoMailCase{"NoServerKeyDoesNothing", true, true, "  ", "", false}),
    [](const ::testing::TestParamInfo<NoMailCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace skelbo2::report

// The mail sender is this executable started again under its name.
int main(int argc, char** argv) { return skelbo2::testkit::TestMain(argc, argv); }
