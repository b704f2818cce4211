#include "print/ini_file.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <iterator>

#include "print/settings_test_fixture.h"

namespace skelbo2::print {
namespace {

using Kind = IniFile::Entry::Kind;

// The in-memory list as one line: sections "[name]{...}", keys "<name>=<value>",
// comments "#<text>", separated by "|".
std::string Dump(const std::vector<IniFile::Entry>& list) {
  std::string out;
  for (const auto& e : list) {
    if (!out.empty()) out += '|';
    switch (e.kind) {
      case Kind::kSection: out += "[" + e.name + "]{" + Dump(e.items) + "}"; break;
      case Kind::kKey: out += "<" + e.name + ">=<" + e.value + ">"; break;
      case Kind::kComment: out += "#<" + e.value + ">"; break;
    }
  }
  return out;
}

class IniFileTest : public testing::SettingsDirTest {
 protected:
  IniFile Load(const std::string& bytes) {
    WriteFileBytes("vat.ini", bytes);
    auto ini = IniFile::New("vat.ini");
    EXPECT_TRUE(ini.has_value());
    return std::move(*ini);
  }
};

TEST_F(IniFileTest, LineFormsAsRead) {
  IniFile ini = Load(
      ";top comment\r\n"
      "top=1\r\n"
      "\r\n"
      " \t \r\n"
      "[System]junk]\r\n"
      "PrinterName = HP \r\n"
      "a=b=c\r\n"
      ";note\r\n"
      "abc\r\n"
      "=v\r\n"
      "[X\r\n"
      "  [Y]\r\n"
      "k\xA5=\xA4\r\n"
      "[System]\r\n"
      "second=2\r\n");
  EXPECT_EQ(Dump(ini.contents()),
            "#<;top comment>|<top>=<1>|"
            "[System]{<PrinterName >=< HP >|<a>=<b=c>|#<;note>|<abc>=<>|<>=<v>}|"
            "[X]{<  [Y]>=<>|<k\xA5>=<\xA4>}|"
            "[System]{<second>=<2>}");
  EXPECT_EQ(ini.file_name(), "vat.ini");
  // Duplicate sections: lookups see the first one only.
  EXPECT_TRUE(ini.ReadString("System", "second").is_nil());
  EXPECT_EQ(ini.ReadSections(), (std::vector<std::string>{"System", "X", "System"}));
}

// Line ends as a workstation editor may leave them. CR LF, bare CR and bare LF
// all end a line; a last line without an ending is taken.
TEST_F(IniFileTest, LineEnds) {
  const std::string filler(300, 'f');  // pushes the interesting lines across a 256-byte block
  struct Case {
    const char* what;
    std::string bytes;
    std::string expected;
  } cases[] = {
      {"CR LF", "[S]\r\na=1\r\nb=2\r\n", "[S]{<a>=<1>|<b>=<2>}"},
      {"bare CR", "[S]\ra=1\rb=2\r", "[S]{<a>=<1>|<b>=<2>}"},
      {"bare LF", "[S]\na=1\nb=2\n", "[S]{<a>=<1>|<b>=<2>}"},
      {"no ending on the last line", "[S]\r\na=1\r\nb=2", "[S]{<a>=<1>|<b>=<2>}"},
      {"LF CR", "[S]\n\ra=1\n\r", "[S]{<a>=<1>}"},
      {"trailing blanks after the last line", "[S]\r\na=1\r\n  \t", "[S]{<a>=<1>}"},
      {"blanks kept at the end of an unended last line", "[S]\r\na=1 ", "[S]{<a>=<1 >}"},
      {"line across a block boundary", ";" + filler + "\r\n[S]\r\nk=v\r\n",
       "#<;" + filler + ">|[S]{<k>=<v>}"},
      {"CR and LF in different blocks", std::string(254, ';') + "\r\na=1\r\n",
       "#<" + std::string(254, ';') + ">|<a>=<1>"},
      {"blanks at a block boundary stay with their line",
       std::string(253, ';') + "\r\n" + "  " + "x=1\r\n",
       "#<" + std::string(253, ';') + ">|<  x>=<1>"},
      {"exactly one block, unended", std::string(250, ';') + "\r\nab=c",
       "#<" + std::string(250, ';') + ">|<ab>=<c>"},
      {"empty file", "", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(Dump(Load(c.bytes).contents()), c.expected);
  }
}

TEST_F(IniFileTest, NamesIgnoreCaseOfAzOnly) {
  IniFile ini = Load("[System]\r\nprintername=HP\r\n[\xA5]\r\nk=1\r\n");
  EXPECT_EQ(ini.ReadString("SYSTEM", "PrinterName").text(), "HP");
  EXPECT_EQ(ini.ReadString("system", "PRINTERNAME").text(), "HP");
  EXPECT_EQ(ini.ReadString("\xA5", "K").text(), "1");
  // 0xA4 is the capital of 0xA5 in code page 852: not the same name here.
  EXPECT_TRUE(ini.ReadString("\xA4", "k").is_nil());
  // Names compare whole, not as prefixes.
  EXPECT_TRUE(ini.ReadString("Sys", "printername").is_nil());
  EXPECT_TRUE(ini.ReadString("System", "printer").is_nil());
  EXPECT_EQ(ini.ReadString("System", "nothing", "dflt").text(), "dflt");
  EXPECT_EQ(ini.ReadString("Nowhere", "printername", "dflt").text(), "dflt");
}

TEST_F(IniFileTest, TypedReads) {
  IniFile ini = Load(
      "[S]\r\n"
      "t=.t.\r\nT=.T.\r\ny=yes\r\n"
      "n1=12abc\r\nn2=abc\r\nn3= -3.50x\r\n"
      "d1=20240131\r\nd2=20240231\r\nd3=2024013\r\nd4=        \r\n");
  struct {
    const char* key;
    bool def;
    bool expected;
  } bools[] = {{"t", false, true}, {"T", true, true},   // "T" finds the key "t" (case)
               {"y", true, false}, {"missing", true, true}};
  for (const auto& b : bools) EXPECT_EQ(ini.ReadBool("S", b.key, b.def), b.expected) << b.key;
  // The upper-case text is not true.
  IniFile upper = Load("[S]\r\nflag=.T.\r\n");
  EXPECT_FALSE(upper.ReadBool("S", "flag", true));

  EXPECT_EQ(ini.ReadNumber("S", "n1", {}).value, 12);
  EXPECT_EQ(ini.ReadNumber("S", "n2", {7, 10, 0}).value, 0);
  core::Number n3 = ini.ReadNumber("S", "n3", {});
  EXPECT_EQ(n3.value, -3.5);
  EXPECT_EQ(n3.decimals, 2);
  EXPECT_EQ(ini.ReadNumber("S", "missing", {7, 10, 0}).value, 7);

  EXPECT_EQ(ini.ReadDate("S", "d1", {}), core::Date::FromYmd(2024, 1, 31));
  EXPECT_TRUE(ini.ReadDate("S", "d2", core::Date::FromYmd(2000, 1, 1)).empty());
  EXPECT_TRUE(ini.ReadDate("S", "d3", core::Date::FromYmd(2000, 1, 1)).empty());
  EXPECT_TRUE(ini.ReadDate("S", "d4", core::Date::FromYmd(2000, 1, 1)).empty());
  EXPECT_EQ(ini.ReadDate("S", "missing", core::Date::FromYmd(2000, 1, 1)),
            core::Date::FromYmd(2000, 1, 1));
}

TEST_F(IniFileTest, TypedWritesStoreTheirText) {
  IniFile ini = Load("");
  ini.WriteNumber("S", "n", {12.5, 10, 2});
  ini.WriteNumber("S", "m", {-7, 10, 0});
  ini.WriteNumber("S", "big", {12345678901.0, 5, 0});  // too wide for its width: still digits
  ini.WriteDate("S", "d", core::Date::FromYmd(2024, 3, 9));
  ini.WriteDate("S", "e", core::Date());
  ini.WriteBool("S", "t", true);
  ini.WriteBool("S", "f", false);
  EXPECT_EQ(Dump(ini.contents()),
            "[S]{<n>=<12.50>|<m>=<-7>|<big>=<12345678901>|<d>=<20240309>|<e>=<        >|"
            "<t>=<.t.>|<f>=<.f.>}");
}

TEST_F(IniFileTest, WriteStringPlacement) {
  IniFile ini = Load(";c\r\ntop=1\r\n[S]\r\nPrinterName=A\r\n[T]\r\n[S]\r\nx=9\r\n");
  ini.WriteString("", "new", "n");           // missing top-level key: in front of everything
  ini.WriteString("", "TOP", "2");           // existing top-level key: replaced, name kept
  ini.WriteString("s", "printername", "B");  // existing key: value replaced, name kept
  ini.WriteString("S", "added", "c");        // existing section, new key: appended to the first S
  ini.WriteString("T", "k", "v");            // empty section gets its first key
  ini.WriteString("U", "u", "w");            // missing section: appended at the end
  EXPECT_EQ(Dump(ini.contents()),
            "<new>=<n>|#<;c>|<top>=<2>|[S]{<PrinterName>=<B>|<added>=<c>}|[T]{<k>=<v>}|"
            "[S]{<x>=<9>}|[U]{<u>=<w>}");

  // The key put in front stays a top-level key when the file is read back.
  ASSERT_TRUE(ini.UpdateFile());
  auto again = IniFile::New("vat.ini");
  ASSERT_TRUE(again);
  EXPECT_EQ(again->ReadString("", "new").text(), "n");
  EXPECT_EQ(Dump(again->contents()), Dump(ini.contents()));
}

TEST_F(IniFileTest, EmptyKeyIsRefusedOnStandardError) {
  IniFile ini = Load("[S]\r\na=1\r\n");
  ::testing::internal::CaptureStderr();
  ini.WriteString("S", "", "x");
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "Must specify an identifier\n");
  EXPECT_EQ(Dump(ini.contents()), "[S]{<a>=<1>}");
}

TEST_F(IniFileTest, EmptyFileNameGivesNothing) {
  ::testing::internal::CaptureStderr();
  EXPECT_FALSE(IniFile::New("").has_value());
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "No filename passed to TIniFILE_X():New()\n");
}

TEST_F(IniFileTest, SectionListsAndRemovals) {
  IniFile ini = Load(
      ";c\r\na=1\r\nb=2\r\n[S]\r\nx=1\r\n;n\r\ny=2\r\nx=3\r\n[T]\r\nz=1\r\n[S]\r\nw=1\r\n");
  EXPECT_EQ(ini.ReadSection("s"), (std::vector<std::string>{"x", "y", "x"}));
  EXPECT_EQ(ini.ReadSection(""), (std::vector<std::string>{"a", "b"}));
  EXPECT_TRUE(ini.ReadSection("none").empty());

  ini.DeleteKey("S", "X");       // only the first x
  ini.DeleteKey("S", "nokey");   // nothing
  ini.DeleteKey("none", "x");    // nothing
  ini.DeleteKey("", "b");        // a top-level key
  EXPECT_EQ(Dump(ini.contents()),
            "#<;c>|<a>=<1>|[S]{#<;n>|<y>=<2>|<x>=<3>}|[T]{<z>=<1>}|[S]{<w>=<1>}");

  ini.EraseSection("s");  // the first S only
  ini.EraseSection("none");
  EXPECT_EQ(Dump(ini.contents()), "#<;c>|<a>=<1>|[T]{<z>=<1>}|[S]{<w>=<1>}");
  ini.EraseSection("");   // top-level keys go, the comment and the sections stay
  EXPECT_EQ(Dump(ini.contents()), "#<;c>|[T]{<z>=<1>}|[S]{<w>=<1>}");
}

TEST_F(IniFileTest, RewriteKeepsOnlyWhatItRead) {
  IniFile ini = Load(
      "\r\n;head\r\ntop\r\n\r\n[A]\r\n\r\nabc\r\n  \r\nk = v \r\n;c\r\n\r\n\r\n[X\r\nq=\r\n[E]\r\n");
  ASSERT_TRUE(ini.UpdateFile());
  EXPECT_EQ(ReadFileBytes("vat.ini"),
            ";head\r\ntop=\r\n"
            "[A]\r\nabc=\r\nk = v \r\n;c\r\n\r\n"
            "[X]\r\nq=\r\n\r\n"
            "[E]\r\n\r\n");
}

TEST_F(IniFileTest, RewriteOfALinefeedFileWritesCrLf) {
  IniFile ini = Load("[S]\na=1\nb=2");
  ASSERT_TRUE(ini.UpdateFile());
  EXPECT_EQ(ReadFileBytes("vat.ini"), "[S]\r\na=1\r\nb=2\r\n\r\n");
}

TEST_F(IniFileTest, MissingFileIsCreatedEmpty) {
  ASSERT_FALSE(FileExists("vat.ini"));
  auto ini = IniFile::New("VAT.INI");
  ASSERT_TRUE(ini);
  EXPECT_TRUE(ini->contents().empty());
  ASSERT_TRUE(FileExists("vat.ini"));
  EXPECT_EQ(ReadFileBytes("vat.ini"), "");
}

TEST_F(IniFileTest, FileFoundWithoutRegardToCase) {
  WriteFileBytes("VAT.INI", "[S]\r\na=1\r\n");
  auto ini = IniFile::New("vat.ini");
  ASSERT_TRUE(ini);
  EXPECT_EQ(ini->ReadString("S", "a").text(), "1");
  // No second, empty file beside it (on Windows "vat.ini" is the same name).
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator("."), std::filesystem::directory_iterator{}), 1);
}

TEST_F(IniFileTest, UnopenableFileGivesEmptyContents) {
  std::filesystem::create_directory("vat.ini");  // neither readable as a file nor creatable
  auto ini = IniFile::New("vat.ini");
  ASSERT_TRUE(ini);
  EXPECT_TRUE(ini->contents().empty());
  EXPECT_FALSE(ini->UpdateFile());
}

}  // namespace
}  // namespace skelbo2::print
