// The files of the peak and background tables: the free peak list, the ITO and
// TREOR inputs with their dialogs, the .bgr file, the question before a file is
// replaced and the cancellations that write nothing.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <fstream>
#include <string>
#include <vector>

#include "gui_kit.h"
#include "gui_testing.h"
#include "latx_string_utilities.h"
#include "lumq_calc_state.h"
#include "lumq_initialize.h"
#include "lumq_io_files.h"
#include "lumq_profiles.h"
#include "lumq_search.h"
#include "lumq_xspace.h"
#include "propscan.h"
#include "runtime_units.h"
#include "suite_testing.h"

namespace {

namespace lio = lumq_io_files;
namespace lpr = lumq_profiles;
namespace lcs = lumq_calc_state;
namespace lsu = latx_string_utilities;
using gui::testing::Responder;
using gui::testing::Response;

// Runs the savers of the peak and background tables against scripted dialogs and compares the
// files they write, mostly line by line. SetUp fills the global profile and peak tables that the
// savers read; these outlive the fixture, so TearDown empties the counts. A test queues its
// answers in a Responder in the order the windows open: the settings dialog where the format has
// one, the file dialog, then the overwrite question if the target exists. Status, message and
// seen() show how the save ended and what was asked. The last test also feeds its written file to
// propscan.
class PeakFiles : public ::testing::Test {
 protected:
  // The two clears come before the assignments, which they would otherwise wipe.
  void SetUp() override {
    gui::WKitStart();
    lumq_initialize::init_configure();
    lpr::Clear_Profile(lpr::profiles(1));
    lpr::Clear_Profile_Refl(lpr::profile_refl(1));
    // Two dots in the name show that a proposed file name replaces just the last extension:
    // a.b.dat becomes a.b.ito, not a.ito.
    lsu::assign_text(lpr::profile_refl(1).source_name, "a.b.dat");
    lsu::assign_text(lpr::profile_refl(1).source_dir, "/data");
    lsu::assign_text(lpr::profiles(1).instr_name, "XYSIGMA");
    lsu::assign_text(lpr::profiles(1).title, "PbSO4 at room temperature, collected on a diffractometer");
    lpr::profiles(1).conv(1) = 1.9090f;
    lumq_search::Peak_Type = 2;
    lcs::NPeaks = 3;
    // Position, intensity and background, in the column order of the written lists. These values
    // are exact in binary, so the expected decimals involve no rounding.
    lcs::Peaks(1) = {20.5f, 1000.0f, 100.0f};
    lcs::Peaks(2) = {30.25f, 500.0f, 110.0f};
    lcs::Peaks(3) = {41.125f, 250.5f, 120.0f};
    lcs::NBack_Points = 0;
  }
  void TearDown() override {
    lcs::NPeaks = lcs::NBack_Points = 0;
    lumq_search::Peak_Type = 1;
    gui::WKitShutdown();
  }
  static Response file(const std::string& path) { return {.kind = gui::testing::RespondFile, .paths = {path}}; }
  // A file that can't be opened gives an empty vector, so a save that wrote nothing shows up in
  // the size checks that precede the indexing.
  static std::vector<std::string> lines_of(const std::string& path) {
    std::ifstream in(path);
    std::vector<std::string> lines;
    for (std::string l; std::getline(in, l);) lines.push_back(l);
    return lines;
  }
  // As a member it is built before SetUp runs and destroyed after TearDown, so it spans the whole
  // test.
  suite_testing::in_scratch_dir here_;
};

TEST_F(PeakFiles, TheFreePeakListAndTheQuestionBeforeItIsReplaced) {
  const std::string path = suite_testing::scratch_file("peaks.aps");
  int status = 0;
  std::string message, written;
  {
    // The Responder lives in a block of its own, so it is gone before the next one with its own
    // answers is made.
    Responder responder({file(path)});
    lio::Save_Peaks_File("FreeFormat", status, message, &written);
    ASSERT_EQ(responder.seen().size(), 1u);
    EXPECT_EQ(responder.seen()[0].proposed, "peak.aps");
    EXPECT_EQ(responder.seen()[0].title, "Save Peaks Data File");
  }
  ASSERT_EQ(status, 0) << message;
  EXPECT_EQ(message, path);
  EXPECT_EQ(written, path);
  const std::vector<std::string> lines = lines_of(path);
  // Three header lines and one line for each of the three peaks.
  ASSERT_EQ(lines.size(), 6u);
  EXPECT_EQ(lines[0], "! Data file : /data/a.b.dat");
  EXPECT_EQ(lines[1], "! Format    : XYSIGMA");
  EXPECT_EQ(lines[2], "! peak_position   peak_intensity    peak_background");
  EXPECT_EQ(lines[5], "       41.12500      250.50000      120.00000");

  // No to the question: nothing is written.
  lcs::NPeaks = 1;
  {
    // The file now exists, so a second answer is needed for the question; button 2 is No and
    // button 1 is Yes. NPeaks was lowered to 1 beforehand so that the outcome shows in the length:
    // the old file keeps its 6 lines after No, and the replaced one has 3 + 1 = 4 after Yes.
    Responder responder({file(path), {.kind = gui::testing::RespondBox, .button = 2}});
    lio::Save_Peaks_File("FreeFormat", status, message);
    ASSERT_EQ(responder.seen().size(), 2u);
    EXPECT_EQ(responder.seen()[1].title, "Over Write this file?");
    EXPECT_EQ(responder.seen()[1].text, "The file exist,\rDo you want overwrite it?");
  }
  EXPECT_EQ(status, -1);
  EXPECT_EQ(message, "Cancelled");
  EXPECT_EQ(lines_of(path).size(), 6u);
  {
    Responder responder({file(path), {.kind = gui::testing::RespondBox, .button = 1}});
    lio::Save_Peaks_File("FreeFormat", status, message);
  }
  EXPECT_EQ(status, 0);
  EXPECT_EQ(lines_of(path).size(), 4u);

  // Cancel in the file dialog, an unknown kind, an empty table: nothing asked or written.
  {
    Responder responder({{.kind = gui::testing::RespondFile, .confirm = false}});
    lio::Save_Peaks_File("FreeFormat", status, message);
    EXPECT_EQ(message, "Cancelled");
  }
  {
    Responder responder({});
    // The unknown kind is tried while one peak is still in the table, so its message can't come
    // from the check for an empty table. The empty table is then tried with a format that has a
    // settings dialog, to show that the check comes before that dialog.
    lio::Save_Peaks_File("Other", status, message);
    EXPECT_EQ(message, "File format unknow!");
    lcs::NPeaks = 0;
    lio::Save_Peaks_File("ItoFormat", status, message);
    EXPECT_EQ(message, "No peaks has been selected");
    EXPECT_EQ(status, -1);
    EXPECT_TRUE(responder.seen().empty());
  }
}

TEST_F(PeakFiles, TheItoInputWithItsControlLine) {
  const std::string path = suite_testing::scratch_file("x.ito");
  int status = 0;
  std::string message;
  {
    // The settings dialog is answered before the file dialog. Controls are addressed by their
    // number, and those not listed keep what the saver put in them.
    Responder responder({{.kind = gui::testing::RespondDialog, .button = 1, .fields = {{1598, "1.5406"}, {1602, "0.01"}}},
                         file(path)});
    lio::Save_Peaks_File("ItoFormat", status, message);
    ASSERT_EQ(responder.seen().size(), 2u);
    EXPECT_EQ(responder.seen()[0].dialog, 167);
    EXPECT_EQ(responder.seen()[1].proposed, "a.b.ito");
  }
  ASSERT_EQ(status, 0) << message;
  const std::vector<std::string> lines = lines_of(path);
  // Title, control line and tolerance line, three peaks, then the closing 0.0 and END: 3 + 3 + 2 =
  // 8.
  ASSERT_EQ(lines.size(), 8u);
  EXPECT_EQ(lines[0], "PbSO4 at room temperature, col");  // cut to 30 characters
  EXPECT_EQ(lines[1], "00 4 0 0 0 3.00 4.50   1.54060 000 3 6 6 6 0");
  EXPECT_EQ(lines[2], "   0.01000   4.00000  14.00000   0.00000");
  EXPECT_EQ(lines[3], "  20.50000");
  EXPECT_EQ(lines[6], "0.0 ");
  EXPECT_EQ(lines[7], "END");
  {
    // A blank title is replaced by a default one, and a wavelength of 0 reduces the control line
    // to a lone 9. Field 1602 is not filled in this time and 0.00000 is written, so the 0.01 of
    // the first save is not carried over. The file exists by now, hence the third answer.
    Responder responder({{.kind = gui::testing::RespondDialog, .button = 1, .fields = {{1594, " "}, {1598, "0"}}},
                         file(path), {.kind = gui::testing::RespondBox, .button = 1}});
    lio::Save_Peaks_File("ItoFormat", status, message);
  }
  const std::vector<std::string> no_wave = lines_of(path);
  ASSERT_EQ(no_wave.size(), 8u);
  EXPECT_EQ(no_wave[0], "ITO input parameters");
  EXPECT_EQ(no_wave[1], "9");
  EXPECT_EQ(no_wave[2], "   0.00000   4.00000  14.00000   0.00000");
  {
    Responder responder({{.kind = gui::testing::RespondDialog, .button = 2}});
    lio::Save_Peaks_File("ItoFormat", status, message);
    // One window seen means that cancelling the settings ends the save before a file name is asked
    // for.
    EXPECT_EQ(responder.seen().size(), 1u);
  }
  EXPECT_EQ(message, "Cancelled");
}

TEST_F(PeakFiles, TheTreorInputWithItsOptionalLines) {
  const std::string path = suite_testing::scratch_file("x.inp");
  int status = 0;
  std::string message;
  {
    Responder responder({{.kind = gui::testing::RespondDialog, .button = 1}, file(path)});
    lio::Save_Peaks_File("TreorFormat", status, message);
    ASSERT_EQ(responder.seen().size(), 2u);
    EXPECT_EQ(responder.seen()[0].dialog, 168);
    EXPECT_EQ(responder.seen()[1].proposed, "a.b.inp");
  }
  ASSERT_EQ(status, 0) << message;
  // The wavelengths expected here differ from the 1.909 that SetUp puts in conv(1); the
  // propagation vector input is the one that shows that value.
  const std::vector<std::string> full = {"! DATA FILE: a.b.dat",
                                         "! INSTRM: XYSIGMA",
                                         "! WAVE:   1.54060  1.54439  0.50000",
                                         "PbSO4 at room temperature, col",
                                         "      20.50000    1000.00000     100.00000",
                                         "      30.25000     500.00000     110.00000",
                                         "      41.12500     250.50000     120.00000",
                                         " ",
                                         "  CHOICE=3,",
                                         "  WAVE= 1.54060,",
                                         "  MONO=125.00,",
                                         "  VOL=  1500.,",
                                         "  CEM=  20.,",
                                         "  MERIT=  10.,",
                                         "  END*"};
  EXPECT_EQ(lines_of(path), full);
  {
    Responder responder(
        {{.kind = gui::testing::RespondDialog, .button = 1, .fields = {{1607, "0"}, {1609, "0"}, {1613, "0"}}},
         file(path), {.kind = gui::testing::RespondBox, .button = 1}});
    lio::Save_Peaks_File("TreorFormat", status, message);
  }
  const std::vector<std::string> short_form = lines_of(path);
  // Three fields are set to 0 but two lines disappear. VOL moves from index 11 to 10, so one line
  // before it is gone, and END* moves from 14 to 12 because MERIT is gone as well.
  ASSERT_EQ(short_form.size(), full.size() - 2);
  EXPECT_EQ(short_form[10], "  VOL=  1500.,");
  EXPECT_EQ(short_form[11], "  CEM=  20.,");
  EXPECT_EQ(short_form[12], "  END*");
}

TEST_F(PeakFiles, TheBackgroundPointsFile) {
  int status = 0;
  std::string message;
  {
    Responder responder({});
    lio::Save_Background_File(status, message);
    EXPECT_EQ(message, "No background points has been selected");
    EXPECT_TRUE(responder.seen().empty());
  }
  lcs::NBack_Points = lcs::Max_Table;
  // The tables count from 1. Steps of 0.25 are exact in a float, so the first position prints as
  // 10.25000.
  for (int i = 1; i <= lcs::Max_Table; ++i) lcs::Back_Points(i) = {10.0f + 0.25f * i, 100.5f};
  lcs::Back_Points(2).Y = 1.0e10f;  // too wide for its field
  const std::string path = suite_testing::scratch_file("points.bgr");
  {
    Responder responder({file(path)});
    lio::Save_Background_File(status, message);
    ASSERT_EQ(responder.seen().size(), 1u);
    EXPECT_EQ(responder.seen()[0].proposed, "background.bgr");
  }
  ASSERT_EQ(status, 0) << message;
  const std::vector<std::string> lines = lines_of(path);
  // Three header lines and a completely filled table, which makes Max_Table 300.
  ASSERT_EQ(lines.size(), 303u);
  EXPECT_EQ(lines[0], "! Data file : /data/a.b.dat");
  EXPECT_EQ(lines[2], "! Position      Background_value");
  EXPECT_EQ(lines[3], "       10.25000      100.50000");
  // With five decimals 1.0e10 needs 11 + 1 + 5 = 17 characters, but the field has 15, so it is
  // filled with asterisks as in Fortran. The position beside it and the line length are
  // unaffected.
  EXPECT_EQ(lines[4], "       10.50000***************");
}

TEST_F(PeakFiles, TheIndexingInputWithItsCommentsInColumn55) {
  lsu::assign_text(lpr::profiles(1).scat_var, "2theta");
  const std::string path = suite_testing::scratch_file("x.cfd");
  int status = 0;
  std::string message, written;
  {
    // The 9 typed here appears as a value in none of the lines compared below; N is written as 3,
    // the number of peaks in the table.
    Responder responder({{.kind = gui::testing::RespondDialog, .button = 1, .fields = {{1384, "9"}}}, file(path)});
    lio::Save_Peaks_File("CelfindFormat", status, message, &written);
    ASSERT_EQ(responder.seen().size(), 2u);
    EXPECT_EQ(responder.seen()[0].dialog, 150);
    EXPECT_EQ(responder.seen()[1].proposed, "a.b.cfd");
  }
  ASSERT_EQ(status, 0) << message;
  EXPECT_EQ(written, path);
  const std::vector<std::string> lines = lines_of(path);
  ASSERT_EQ(lines.size(), 13u);
  EXPECT_EQ(lines[0], "# Input file for WCELFIND06");
  // Just the start of this line and the word "at" are compared, which leaves the rest free to
  // change from run to run.
  EXPECT_EQ(lines[1].rfind("# created by Lumeo-2006:", 0), 0u);
  EXPECT_NE(lines[1].find(" at "), std::string::npos);
  EXPECT_EQ(lines[4], "! WAVE:   1.54060  1.54439  0.50000");
  EXPECT_EQ(lines[5], " PbSO4 at room temperature, col");
  // The values, then their comment from column 55.
  const std::vector<std::pair<std::string, std::string>> commented = {
      {"   3   2   1   1   1   1   0   0", "! N,ITYPE,JC,JT,JH,JO,JM,JTR"},
      {"  25.0  25.0  25.0      0.0   2500.0  90.0 125.0", "! AMAX,BMAX,CMAX,VOLMIN,VOLMAX,BEMIN,BEMAX"},
      {"  1.54060    0.000    0.000    0.000", "! WAVE,POIMOL,DENS,DELDEN"},
      {"    0.030   10.000   0   0   1   0   2",
       "! EPS,FOM, N_IMP, ZERO_search, ZERO_refinement, CELFIND06_OPTION, ISUP"}};
  for (std::size_t i = 0; i < commented.size(); ++i) {
    EXPECT_EQ(lines[6 + i], commented[i].first + std::string(54 - commented[i].first.size(), ' ') + commented[i].second);
  }
  EXPECT_EQ(lines[10], "      20.50000        1000.000         100.000");
}

// celfind06 reads the format code from the three columns after the colon
// of the instrument line: the code that begins the format label stands
// there, right-aligned, whatever its width; a label without a code gives -99.
TEST_F(PeakFiles, TheIndexingInputGivesTheFormatCodeInTheColumnsItsReaderReads) {
  // The prefix "! INSTRM:" is nine characters long, so the code occupies columns 10 to 12. A label
  // with a code is copied with its trailing blanks dropped, a label without one gets "-99  - " in
  // front, and an empty label gives -99 with no dash.
  const struct {
    const char *label, *line;
  } cases[] = {{" 10  - XYSIGMA", "! INSTRM: 10  - XYSIGMA"},
               {"  3  - J4Q", "! INSTRM:  3  - J4Q"},
               {"  0  - Free format  ", "! INSTRM:  0  - Free format"},
               {"XYSIGMA", "! INSTRM:-99  - XYSIGMA"},
               {"", "! INSTRM:-99"}};
  const std::string path = suite_testing::scratch_file("x.cfd");
  for (const auto& c : cases) {
    lsu::assign_text(lpr::profiles(1).instr_name, c.label);
    // Without this the second case would find the file of the first and meet the overwrite
    // question, for which no answer is queued.
    std::filesystem::remove(path);
    int status = 0;
    std::string message;
    {
      Responder responder({{.kind = gui::testing::RespondDialog, .button = 1}, file(path)});
      lio::Save_Peaks_File("CelfindFormat", status, message);
    }
    ASSERT_EQ(status, 0) << message;
    const std::vector<std::string> lines = lines_of(path);
    ASSERT_GT(lines.size(), 3u);
    EXPECT_EQ(lines[3], c.line) << c.label;
  }
}

TEST_F(PeakFiles, ThePropagationVectorInputTakesCellAndGroupFromTheTitle) {
  lsu::assign_text(lpr::profiles(1).scat_var, "2theta");
  // The title is split at its keywords: the text before CELL: becomes TITLE, and what follows
  // CELL: and SPGR: goes to the lines of those names.
  lsu::assign_text(lpr::profiles(1).title, "Fe2O3 CELL: 5.03 5.03 13.75 90 90 120 SPGR: R -3 c");
  lsu::assign_text(lumq_xspace::Present_Xspace, "----");
  const std::string path = suite_testing::scratch_file("x.sat");
  int status = 0;
  std::string message;
  {
    Responder responder({{.kind = gui::testing::RespondDialog, .button = 1}, file(path)});
    lio::Save_Peaks_File("propscanFormat", status, message);
    ASSERT_EQ(responder.seen().size(), 2u);
    EXPECT_EQ(responder.seen()[0].dialog, 164);
    EXPECT_EQ(responder.seen()[1].proposed, "propscan.sat");
  }
  ASSERT_EQ(status, 0) << message;
  const std::vector<std::string> lines = lines_of(path);
  // Thirteen lines up to the list keyword with its count of 3, then the three peaks.
  ASSERT_EQ(lines.size(), 16u);
  EXPECT_EQ(lines[2], "! Data file : /data/a.b.dat");
  EXPECT_EQ(lines[3], "TITLE Fe2O3");
  EXPECT_EQ(lines[4], "SPGR     R -3 c");
  EXPECT_EQ(lines[5], "CELL     5.03 5.03 13.75 90 90 120");
  EXPECT_EQ(lines[6], "SHORT-OUTPUT");
  EXPECT_EQ(lines[7], "K_COMMENSURATE");
  // The presets keep their leading blanks: the wavelength as F14.5, the tolerance, range and divisions.
  EXPECT_EQ(lines[8], "CWTOL        1.90900    0.300");
  EXPECT_EQ(lines[9], "K_RANGE    0.0  0.5    0.0  0.5    0.0  0.5");
  EXPECT_EQ(lines[10], "K_DIV         100         100         100");
  EXPECT_EQ(lines[12], "2THETA_LIST      3");
  EXPECT_EQ(lines[13], "       20.50000     1000.00000      100.00000");
}

// Satellites of k = (0, 0, 1/2) of the lead sulphate cell, written as the search's input and
// read by it, give that vector back.
TEST_F(PeakFiles, ThePropagationVectorOfSatellitesIsFoundFromTheWrittenInput) {
  lsu::assign_text(lpr::profiles(1).scat_var, "2theta");
  lsu::assign_text(lpr::profiles(1).title, "PbSO4 CELL: 8.478 5.398 6.958 90 90 90 SPGR: P n m a");
  lsu::assign_text(lumq_xspace::Present_Xspace, "2theta");
  // The wavelength is taken from conv(1), the value the saver writes on the CWTOL line, so the
  // positions and the file agree.
  const double lambda = lpr::profiles(1).conv(1), cell[3] = {8.478, 5.398, 6.958}, k[3] = {0.0, 0.0, 0.5};
  std::vector<float> positions;
  for (const std::array<int, 3> h : std::vector<std::array<int, 3>>{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1},
                                                                    {1, 1, 0}, {0, 1, 1}, {1, 0, 1}, {1, 1, 1},
                                                                    {2, 0, 0}, {2, 0, 1}}) {
    double q = 0.0;
    // The cell is orthogonal, so 1/d² is a plain sum of squares without cross terms, and Bragg's
    // law turns it into 2theta. For h = (0, 0, 0): 0.5 / 6.958 = 0.07186, times 1.909 / 2 gives a
    // sine of 0.06859, so 2theta is about 7.87 degrees. As l - 0.5 is -0.5 or 0.5, indices that
    // differ just in l = 0 or 1 coincide, and the ten peaks stand at five distinct positions.
    for (int j = 0; j < 3; ++j) q += std::pow((h[j] - k[j]) / cell[j], 2);
    positions.push_back(static_cast<float>(2.0 * std::asin(lambda * std::sqrt(q) / 2.0) * 180.0 / M_PI));
  }
  // The indices are not listed by angle, so the positions are sorted before they enter the peak
  // table.
  std::sort(positions.begin(), positions.end());
  lcs::NPeaks = static_cast<int>(positions.size());
  for (int i = 1; i <= lcs::NPeaks; ++i) lcs::Peaks(i) = {positions[static_cast<std::size_t>(i - 1)], 100.0f, 10.0f};
  int status = -1;
  std::string message;
  {
    Responder responder({{.kind = gui::testing::RespondDialog, .button = 1, .fields = {{1568, "0.05"}}},
                         file(suite_testing::scratch_file("pbso4.sat"))});
    lio::Save_Peaks_File("propscanFormat", status, message);
  }
  ASSERT_EQ(status, 0) << message;
  // Unit 5 is the program's keyboard and unit 6 its screen. Blank lines stand in for pressed Enter
  // keys, so a prompt does not wait for a user.
  std::ofstream("keys.txt") << "\n\n\n";
  ASSERT_EQ(runtime_units::open(5, "keys.txt", {.status = "old", .action = "read"}), 0);
  ASSERT_EQ(runtime_units::open(6, "screen.txt", {.status = "replace"}), 0);
  const int run = propscan::propscan_main({"pbso4.sat"});
  // Both units are closed before the result is asserted: a failing ASSERT leaves the test at once,
  // and its message reads screen.txt, which must be complete by then.
  runtime_units::close(5);
  runtime_units::close(6);
  ASSERT_EQ(run, 0) << suite_testing::read_file("screen.txt");
  const std::string kup = suite_testing::read_file("pbso4.kup");
  EXPECT_NE(kup.find(" => A probable solution is the special kvector ks =(  0.0000  0.0000  0.5000)"), std::string::npos)
      << kup;
}

}  // namespace
