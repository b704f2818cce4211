// The page printer object over a recording device: pen, margins, fonts and
// the document's end.
#include "platform/page_printer.h"

#include <gtest/gtest.h>

#include "testkit/recording_page_devices.h"

namespace skelbo2::platform {
namespace {

using Lines = std::vector<std::string>;

// The recording devices' geometry comes through unchanged: offsets 30 and 40 become the margins,
// and the initial font is Courier New, 100 pixels high and 60 wide.
TEST(PagePrinterTest, CreateSetsGeometryAndTheInitialFont) {
  testkit::RecordingPageDevices devices;
  devices.geometry.offset_x = 30;
  devices.geometry.offset_y = 40;
  PagePrinter p(devices);
  ASSERT_TRUE(p.Create("lpt1"));
  EXPECT_EQ(p.page_height(), 7016);
  EXPECT_EQ(p.left_margin(), 30);
  EXPECT_EQ(p.top_margin(), 40);
  EXPECT_EQ(p.line_height(), 100);
  EXPECT_EQ(p.font_name(), "Courier New");
  EXPECT_EQ(p.char_height(), 100);
  EXPECT_EQ(p.font_width(), 60);
  // A name the recording devices do not know fails, and the printer is then not created, even
  // after the earlier Create succeeded.
  EXPECT_FALSE(p.Create("NOSUCH"));
  EXPECT_FALSE(p.created());
}

TEST(PagePrinterTest, TextMovesThePenAndLinesAndPagesPutItBack) {
  testkit::RecordingPageDevices devices;
  PagePrinter p(devices);
  ASSERT_TRUE(p.Create("LPT1"));
  ASSERT_TRUE(p.StartDoc("Doc"));
  // Two cells of 60 move the pen from the margin at 100 to 220; a new line puts x back at 100 and
  // y one line height lower.
  p.TextOut("AB");
  EXPECT_EQ(p.pos_x(), 100 + 120);
  p.NewLine();
  EXPECT_EQ(p.pos_x(), 100);
  EXPECT_EQ(p.pos_y(), 200);
  p.TextOut("C");
  p.NewPage();
  EXPECT_EQ(p.pos_y(), 100);
  EXPECT_TRUE(p.EndDoc());
  // The page left open by NewPage is recorded empty at EndDoc.
  EXPECT_EQ(devices.Pages(), (std::vector<Lines>{{"text 100,100 AB", "text 100,200 C"}, {}}));
}

TEST(PagePrinterTest, NothingDrawnAbandonsTheDocument) {
  testkit::RecordingPageDevices devices;
  PagePrinter p(devices);
  ASSERT_TRUE(p.Create("LPT1"));
  ASSERT_TRUE(p.StartDoc("Doc"));
  p.NewPage();
  p.TextOut("");
  // A document with nothing drawn is abandoned through abortdoc, yet EndDoc still reports success.
  EXPECT_TRUE(p.EndDoc());
  EXPECT_EQ(devices.calls.back(), "abortdoc");
}

TEST(PagePrinterTest, FontArgumentsKeepTheirLimits) {
  testkit::RecordingPageDevices devices;
  PagePrinter p(devices);
  ASSERT_TRUE(p.Create("LPT1"));
  // Height 0 becomes the default 100, width 0 stays natural and weight 5000 is held at 1000;
  // below, height 6 becomes 50, width 100000 becomes 1 and weight 0 becomes 400.
  p.SetFont({}, 0, 0, 5000);  // default height, natural width, the heaviest weight
  EXPECT_EQ(devices.calls.back(), "font Courier New h=100 w=0 weight=1000 italic=0 underline=0");
  p.SetFont("Arial", 6, 100000, 0, true, true);
  EXPECT_EQ(devices.calls.back(), "font Arial h=50 w=1 weight=400 italic=1 underline=1");
  // Bold changes only the weight.
  p.Bold(600);
  EXPECT_EQ(devices.calls.back(), "font Arial h=50 w=1 weight=600 italic=1 underline=1");
}

TEST(PagePrinterTest, BitmapNeedsALoadedPictureAndAnOpenDocument) {
  testkit::RecordingPageDevices devices;
  PagePrinter p(devices);
  ASSERT_TRUE(p.Create("LPT1"));
  Bitmap empty;
  Bitmap bmp;
  std::string b = "BM";
  b += std::string("\x06\x00\x00\x00", 4);
  ASSERT_TRUE(bmp.LoadBytes(b));
  EXPECT_FALSE(p.DrawBitmap(bmp, 0, 0, 10, 10));  // no document yet
  ASSERT_TRUE(p.StartDoc("Doc"));
  // Once the document is open, an unloaded picture is still refused.
  EXPECT_FALSE(p.DrawBitmap(empty, 0, 0, 10, 10));
  EXPECT_TRUE(p.DrawBitmap(bmp, 1, 2, 3, 4));
  EXPECT_EQ(devices.calls.back(), "bitmap 1,2 3x4 of ?");
}

}  // namespace
}  // namespace skelbo2::platform
