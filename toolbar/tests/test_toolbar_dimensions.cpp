// The dimension dialog and quarvel.dim: the default file, the limits typed
// read back by the refinement program's reader, lines kept by position, and
// Cancel.
#include "gui_testing.h"
#include "run_dimensions.h"
#include "toolbar_test_support.h"

namespace {

using namespace toolbar;
using toolbar_test_support::Toolbar_Test;
namespace fs = std::filesystem;
namespace kt = gui::testing;
namespace rd = run_dimensions;

// Runs set_dimensions against scripted dialog answers and checks the result twice: as the text of
// quarvel.dim, and as the counts that run_dimensions reads from it. Answer plays one opening of
// the dialog, with button 1 for OK and 2 for Cancel, and typed texts keyed by field number. The
// file stays in the suite folder between calls, so a second Answer in the same test starts from
// what the first one left.
class Toolbar_Dimensions : public Toolbar_Test {
 protected:
  static fs::path Dim_File() { return Scratch("suite") / "quarvel.dim"; }
  static void Answer(int button, std::vector<std::pair<int, std::string>> fields = {}) {
    // The response has to be queued before set_dimensions opens the dialog. The pending count is
    // asserted first because seen()[0] needs an answered dialog; a failed ASSERT leaves Answer
    // only, not the calling test.
    const kt::Responder responder(std::vector<kt::Response>{{.kind = kt::RespondDialog, .button = button, .fields = std::move(fields)}});
    set_dimensions();
    ASSERT_EQ(responder.pending(), 0);
    EXPECT_EQ(responder.seen()[0].title, "Setting the dimensions of Quarvel Arrays");
  }
};

TEST_F(Toolbar_Dimensions, WithoutAFileOkWritesTheDefaultLines) {
  EXPECT_EQ(toolbar_state.dim_file, Dim_File().string());
  Answer(1);
  EXPECT_EQ(suite_testing::read_file(Dim_File()),
            "MaxPOINT  =  50000    ! Maximum number of data points per pattern\n"
            "MaxREFLX  =  20000    ! Maximum number of reflections\n"
            "MaxPARAM  =    300    ! Maximum number of free parameters\n"
            "MaxOVERL  =   2000    ! Maximum number of reflections contributing to a point\n"
            "shorten   = 0.700     ! Control the size of the window corresponding to the wqvrun program\n");
}

TEST_F(Toolbar_Dimensions, TheLimitsTypedReachTheRefinementProgram) {
  Answer(1, {{1048, "80000"}, {1049, "30000"}, {1050, "600"}, {1051, "3000"}, {1052, "0.85"}});
  rd::Read_Dim_File();  // the working folder holds no dimension file: the suite folder's counts
  EXPECT_EQ(rd::MaxPOINT, 80000);
  EXPECT_EQ(rd::MaxREFLX, 30000);
  EXPECT_EQ(rd::MaxPARAM, 600);
  EXPECT_EQ(rd::MaxOVERL, 3000);
  EXPECT_NE(suite_testing::read_file(Dim_File()).find("shorten   = 0.850     !"), std::string::npos);
  // A number wider than the field widens it.
  Answer(1, {{1048, "12345678"}});
  // The counts are variables that keep their last values, so the file has to be read again before
  // the new limit shows.
  rd::Read_Dim_File();
  EXPECT_EQ(rd::MaxPOINT, 12345678);
}

TEST_F(Toolbar_Dimensions, LinesAreTakenAndWrittenByPosition) {
  // The first two names are swapped and the third line has almost no room, so a writer that went
  // by name or by fixed columns would give other text.
  const std::string file =
      "MaxREFLX = 30000 ! reflections first\n"
      "MaxPOINT = 80000\n"
      "MaxPARAM=7!short field\n"
      "MaxOVERL  =  2500     ! overlaps\n"
      "! a comment\n"
      "  shorten = 0.5 ! window\n";
  std::ofstream(Dim_File()) << file;
  Answer(2);
  EXPECT_EQ(suite_testing::read_file(Dim_File()), file) << "Cancel writes nothing";
  Answer(1, {{1050, "450"}});
  // Numbers are right-aligned in seven columns after the equals sign: 450 becomes four blanks and
  // three digits, pushing the comment of the short line to the right. Where there is room, as for
  // 2500, the exclamation mark keeps its column. The line without one comes back unchanged, and
  // 0.5 gains three decimals.
  EXPECT_EQ(suite_testing::read_file(Dim_File()),
            "MaxREFLX =  30000 ! reflections first\n"
            "MaxPOINT = 80000\n"
            "MaxPARAM=    450 !short field\n"
            "MaxOVERL  =   2500    ! overlaps\n"
            "! a comment\n"
            "  shorten = 0.500 ! window\n");
}

TEST_F(Toolbar_Dimensions, CancelWithoutAFileLeavesNone) {
  Answer(2);
  EXPECT_FALSE(fs::exists(Dim_File()));
}

}  // namespace
