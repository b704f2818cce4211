// Every file the program writes into a folder that other stations' users can
// write to, with something planted at its name: a link to a file outside, a
// link pointing nowhere, a link to a folder, a pipe, a folder. The write never
// reaches outside (the linked file unchanged, nothing created where a link
// points, the linked folder untouched), never hangs on a pipe, and never
// destroys what was planted unless it was a link the program replaced with a
// plain file of its own.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "console/error_report.h"
#include "core/error.h"
#include "pdf/pdf.h"
#include "pdf/pdf_document.h"
#include "platform/env.h"
#include "print/ini_file.h"
#include "print/output.h"
#include "print/report_lines.h"
#include "tables/work_areas.h"
#include "testkit/dbf_writer.h"
#include "tests/station_fixture.h"

namespace skelbo2 {
namespace {

namespace fs = std::filesystem;

enum class Planted { kLinkToFile, kDanglingLink, kLinkToFolder, kPipe, kFolder };

struct Write {
  const char* what;
  const char* name;  // the program's name of the file written
  std::function<void()> run;
};

// The writes, each through the module that makes that file in the program.
std::vector<Write> Writes() {
  return {
      {"error.log", "error.log", [] { (void)console::WriteErrorLog(core::ErrorRecord{}, {}); }},
      {"the report, held for sole use", "DIBALRMS\\TX.TXT",
       [] {
         print::CaptureGuard capture("DIBALRMS\\TX.TXT", false, true, "DIBALRMS\\TX01.CUT");
         print::Print("0001JABLKA\r\n");
         (void)capture.End();
       }},
      {"a fallback report name", "DIBALRMS\\51.TXT",
       [] {
         print::CaptureGuard capture("DIBALRMS\\51.TXT", false, true, "DIBALRMS\\5101.CUT");
         print::Print("0001JABLKA\r\n");
         (void)capture.End();
       }},
      {"a print file", "wydruk.prn",
       [] {
         print::CaptureGuard capture("wydruk");
         print::Print("0001JABLKA\r\n");
         (void)capture.End();
       }},
      {"the PDF request", "PDF01.TXT", [] { (void)pdf::WriteRequestMarker("report.txt", 1); }},
      {"a text copy (Alt-T, Alt-W)", "TXT\\ABC.TXT", [] { (void)print::CopyTextFile("report.txt", "TXT\\ABC.TXT"); }},
      {"the mail's text", "text.txt", [] { print::WriteTextFile("Pozdrawiam", "text.txt"); }},
      {"a PDF document", "PDF\\DOK.PDF", [] { (void)pdf::WritePdfDocument("report.txt", "DOK", 1); }},
      {"a table copy (Alt-B)", "kopia.dbf",
       [] {
         tables::WorkAreas& areas = tables::Areas();
         areas.Select(1);
         if (!areas.Use("zestaw", "ZESTAW", true)) return;
         (void)areas.Current()->CopyTo("kopia");
         areas.Close();
       }},
      {"vat.ini made", "vat.ini",
       [] {
         if (auto ini = print::IniFile::New("vat.ini")) {
           ini->WriteString("System", "PrinterName", "Kasa");
           (void)ini->UpdateFile();
         }
       }},
  };
}

class PlantedNamesTest : public testsupport::StationTest {
 protected:
  PlantedNamesTest() {
    fs::create_directories(Path("outside/folder"));
    for (const char* folder : {"dibalrms", "txt", "pdf"}) fs::create_directories(Path(folder));
    testkit::WriteFileBytes(Path("report.txt"), "0001JABLKA\r\n0002GRUSZKI\r\n");
    testkit::WriteDbf(Path("zestaw.dbf"), {{"KOD", 'C', 4}}, {{{"0001"}}, {{"0002"}}});
  }
  void Plant(Planted kind, const std::string& at) {
    switch (kind) {
      case Planted::kLinkToFile: fs::create_symlink(Path("outside/victim.txt"), at); break;
      case Planted::kDanglingLink: fs::create_symlink(Path("outside/nowhere.txt"), at); break;
      case Planted::kLinkToFolder: fs::create_directory_symlink(Path("outside/folder"), at); break;
      case Planted::kPipe: ASSERT_EQ(::mkfifo(at.c_str(), 0666), 0); break;
      case Planted::kFolder: fs::create_directory(at); break;
    }
  }
};

TEST_F(PlantedNamesTest, NoWriteGoesThroughOrHangsOnWhatWasPlantedAtItsName) {
  const Planted kinds[] = {Planted::kLinkToFile, Planted::kDanglingLink, Planted::kLinkToFolder, Planted::kPipe,
                           Planted::kFolder};
  const char* kind_names[] = {"link to a file", "dangling link", "link to a folder", "pipe", "folder"};
  for (const Write& w : Writes()) {
    for (Planted kind : kinds) {
      SCOPED_TRACE(std::string(w.what) + ", " + kind_names[static_cast<int>(kind)]);
      testkit::WriteFileBytes(Path("outside/victim.txt"), "VICTIM");
      const std::string at = platform::Env::Default().MapName(w.name);
      Plant(kind, at);
      w.run();  // every error it raises is answered "Default"

      EXPECT_EQ(testkit::ReadFileBytes(Path("outside/victim.txt")), "VICTIM");
      EXPECT_FALSE(fs::exists(Path("outside/nowhere.txt")));
      EXPECT_TRUE(fs::is_empty(Path("outside/folder")));
      const fs::file_status now = fs::symlink_status(at);
      switch (kind) {
        case Planted::kPipe: EXPECT_EQ(now.type(), fs::file_type::fifo); break;
        case Planted::kFolder: EXPECT_EQ(now.type(), fs::file_type::directory); break;
        default:  // replaced by a plain file of the program's own, or gone
          EXPECT_TRUE(now.type() == fs::file_type::regular || now.type() == fs::file_type::not_found)
              << static_cast<int>(now.type());
      }
      fs::remove_all(at);
      fs::remove_all(Path("outside/folder"));
      fs::create_directories(Path("outside/folder"));
    }
  }
}

// A printer port is the administrator's device or a link to it: followed.
TEST_F(PlantedNamesTest, APrinterPortsLinkIsFollowed) {
  testkit::WriteFileBytes(Path("outside/lpt1.dev"), "");
  fs::create_symlink(Path("outside/lpt1.dev"), Path("lpt1-link"));
  platform::OpenOptions opts;
  opts.access = platform::Access::kReadWrite;
  opts.share = platform::Share::kNone;
  opts.disposition = platform::Disposition::kOpenAlways;
  opts.target = platform::Target::kDevice;
  auto port = platform::Env::Default().Open("lpt1-link", opts);
  ASSERT_TRUE(port.ok());
  ASSERT_TRUE((*port)->WriteAt(0, "ESC").ok());
  port->reset();
  EXPECT_EQ(testkit::ReadFileBytes(Path("outside/lpt1.dev")), "ESC");
  EXPECT_TRUE(fs::is_symlink(Path("lpt1-link")));
}

}  // namespace
}  // namespace skelbo2
