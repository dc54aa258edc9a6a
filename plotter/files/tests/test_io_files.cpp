// Opening pattern and result files into the profile store, and the recent-files
// list: every real pattern file of the readers' tests opens with the points the
// library reader gives; the order, format choice, refusals and X-space checks of
// an opening; the insertion rule and the list file.
#include <gtest/gtest.h>

#include <QTimer>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <sstream>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "gui_kit.h"
#include "gui_testing.h"
#include "latx_diffraction_patterns.h"
#include "latx_string_utilities.h"
#include "lumq_initialize.h"
#include "lumq_io_files.h"
#include "lumq_profiles.h"
#include "lumq_test_support.h"
#include "lumq_xspace.h"
#include "runtime_system.h"
#include "lumq_search.h"
#include "lumq_calc_state.h"
#include "suite_testing.h"

namespace {

namespace lio = lumq_io_files;
namespace lpr = lumq_profiles;
namespace li = lumq_initialize;
namespace lsu = latx_string_utilities;
using gui::testing::Responder;

// Fixture for the opening tests. The program keeps its profile store, present X space and recent
// list in namespace variables that outlive a test, so the state a test depends on is put back here
// and not left to the order of the tests.
class Files : public ::testing::Test {
 protected:
  void SetUp() override {
    gui::WKitStart();
    li::init_configure();
    // Setting the count to zero is enough to empty the store: the next file opened lands in
    // profile 1, where the tests look for it.
    lpr::nprof = 0;
    lpr::prf_loaded = false;
    lpr::prf_index = 0;
    // "----" stands for no X space chosen yet. The first file opened replaces it, and later files
    // are checked against what it set.
    lsu::assign_text(lumq_xspace::Present_Xspace, "----");
  }
  // The count goes back to zero before the toolkit is shut down, so no profile counts as loaded
  // between tests.
  void TearDown() override {
    lpr::nprof = 0;
    gui::WKitShutdown();
  }
  // Chooses a format button of the format dialog when it is shown.
  static void choose_format_when_asked(int code) {
    // Must be called before the opening, which does not return until the dialog is answered. The
    // timer fires inside the dialog's own event loop, and the code is captured by value because
    // this function has long returned by then.
    QTimer::singleShot(100, [code] {
      // Format buttons are numbered from 1001 plus the code, so code 10 clicks control 1011;
      // button 1 then ends the dialog with that choice.
      gui::testing::ClickCheck(lio::Format_Dialog, 1001 + code);
      gui::testing::PressButton(lio::Format_Dialog, 1);
    });
  }
  // Puts one text line per entry in the scratch directory and returns the full path. The stream
  // closes on return, so the file is complete before a reader opens it.
  static std::string write(const std::string& name, const std::vector<std::string>& lines) {
    const std::string path = suite_testing::scratch_file(name);
    std::ofstream out(path);
    for (const std::string& l : lines) out << l << "\n";
    return path;
  }
};

// Opens the same file twice, once through the program and once directly with the library reader,
// and compares the two results point by point. No expected numbers are stored, so a change in the
// library reader shows here just when the two ways differ.
TEST_F(Files, EveryRealPatternFileOpensWithThePointsOfTheLibraryReader) {
  const struct {
    const char* file;
    int code;  // 0: chosen by the extension
  } files[] = {
      {"PBSO4.CWN", 10},  {"PBSO4.XRA", 10},      {"garnet.raw", 10},     {"FAP.XRA", 10},
      {"Quinoli.gda", 10}, {"x3lactos.xye", 0},   {"BT86_.UXD", 0},       {"bruker.UXD", 0},
      {"PSI_DMC.dat", 1},  {"empyrean.xrdml", 0}, {"test_scan.xrdml", 0}, {"test_area.xrdml", 0},
      {"m54313_om2th_10.xrdml", 0}, {"210520step1_30min.csv", 0},
  };
  for (const auto& f : files) {
    // Both resets are needed in every round: without the first the count would grow past 1, and
    // without the second a pattern in another scattering variable than the previous one would be
    // refused.
    lpr::nprof = 0;
    lsu::assign_text(lumq_xspace::Present_Xspace, "----");
    const std::string path = lumq_test_support::pattern_data(f.file);
    // With code 0 no timer is armed, so the extension has to settle the format without the dialog.
    if (f.code) choose_format_when_asked(f.code);
    lio::Open_Pattern_Files(path);
    ASSERT_EQ(lpr::nprof, 1) << f.file;
    // For the files chosen by extension the code comes from what the opening left in Format_Code.
    // The direct read then uses the same format, and the comparison is about points and not about
    // the choice.
    const int code = f.code ? f.code : lio::Format_Code;
    latx_diffraction_patterns::Diffraction_Pattern direct;
    // Codes start at 1 and the names array at 0, so code 10 takes Format_Names[9].
    latx_diffraction_patterns::Read_Pattern_File(path, direct, lio::Format_Names[static_cast<std::size_t>(code - 1)]);
    // Checked before the comparison, so that the points are not measured against a failed read.
    ASSERT_FALSE(latx_diffraction_patterns::Err_Pattern) << f.file;
    const lpr::Diffraction_Pattern& p = lpr::profiles(1);
    // The counts must agree before the loop, which indexes both patterns up to p.npts.
    ASSERT_EQ(p.npts, direct.npts) << f.file;
    // The stored array has exactly the length of the pattern, with no spare elements behind the
    // last point.
    EXPECT_EQ(p.x.size(), static_cast<std::size_t>(p.npts)) << f.file;
    // The arrays are indexed from 1. Equality is exact, with no tolerance, because both sides come
    // from the same text and the same reader.
    for (int i = 1; i <= p.npts; ++i) {
      ASSERT_EQ(p.x(i), direct.x(i)) << f.file << " " << i;
      ASSERT_EQ(p.y(i), direct.y(i)) << f.file << " " << i;
    }
    const lpr::Profile_Refl_Type& r = lpr::profile_refl(1);
    EXPECT_EQ(lsu::trim(r.source_name), f.file);
    EXPECT_EQ(lsu::trim(r.source_dir), std::string(PLOTTER_PATTERN_DATA));
    EXPECT_EQ(lsu::trim(r.format_name), lio::Format_Names[static_cast<std::size_t>(code - 1)]);
    EXPECT_EQ(lsu::trim(r.kind), "DATA") << f.file;
    EXPECT_EQ(r.nref, 0);
    // A data file has no reflections, yet the position array must exist beside the zero count.
    EXPECT_TRUE(r.ref_pos.allocated());
    EXPECT_EQ(lsu::trim(li::Recent_Files[0]), path);
  }
  // A file the reader refuses, an XRDML document cut before its scan: its message, no profile.
  lpr::nprof = 0;
  const std::string cut = write("cut.xrdml", {"<xrdMeasurement>", "<kAlpha1 unit=\"Angstrom\">1.54</kAlpha1>"});
  Responder responder(std::vector<gui::testing::Response>{{.kind = gui::testing::RespondBox}});
  lio::Open_Pattern_Files(cut);
  EXPECT_EQ(lpr::nprof, 0);
  ASSERT_EQ(responder.seen().size(), 1u);
  // rfind with start 0 tests for a prefix: the text up to the carriage return is fixed, and the
  // reader's own explanation after it is left open.
  EXPECT_EQ(responder.seen()[0].text.rfind("ERROR in file: cut.xrdml\r", 0), 0u);
}

// A bank of four points a line (the first lines of the RALF bank of GEM run 5984) opened as ISIS:
// its first three numbers are no point, and the file is refused naming its line.
TEST_F(Files, AFileOfSeveralPointsALineIsNoIsisFile) {
  const std::string alt =
      write("alt.gss", {"GT      SrTiO3 in CCR BT (5K)", "BANK 1 8 2 RALF   78830.      63.   78830. 0.00080  ALT",
                        "   78830  15063  114   78893  13184  106   78956  11259   99   79019   9063   90",
                        "   79083   7239   82   79146   5721   75   79209   4675   70   79273   4154   68"});
  choose_format_when_asked(14);
  // Armed before the opening and filled in while it runs; the shared pointer keeps the record
  // alive for the checks afterwards.
  const std::shared_ptr<const gui::testing::SeenBox> box = gui::testing::AnswerNextMessageBox(1);
  lio::Open_Pattern_Files(alt);
  EXPECT_EQ(lpr::nprof, 0);
  // The text means something just when a box really appeared, so this is asserted first.
  ASSERT_TRUE(box->answered);
  // The quoted line has lost its leading blanks but keeps the spacing between its numbers.
  EXPECT_EQ(box->text, "ERROR in file: alt.gss\r Error reading an ISIS profile DATA file - line 3: \"78830  15063  "
                       "114   78893  13184  106   78956  11259   99\" holds more numbers than one point, a position, "
                       "a count and its deviation");
}

TEST_F(Files, SeveralFilesOpenLastFirstWithTheFormatOfTheLastName) {
  // Gives a title and three points one unit apart: a start of 10 yields X values 10, 11 and 12.
  const auto rising = [](const std::string& title, float first) {
    return std::vector<std::string>{title, std::to_string(first) + " 100", std::to_string(first + 1) + " 110",
                                    std::to_string(first + 2) + " 105"};
  };
  write("a.xy", rising("pattern a", 10));
  write("b.xy", rising("pattern b", 20));
  write("c.xy", rising("pattern c", 30));
  write("d.dat", rising("pattern d", 40));
  const std::string folder = suite_testing::scratch_path().string();
  {
    Responder responder({{.kind = gui::testing::RespondFile, .paths = {folder + "/a.xy", folder + "/b.xy", folder + "/c.xy"}}});
    // An empty name makes the opening ask for files itself, and the responder answers with the
    // three paths.
    lio::Open_Pattern_Files("");
    ASSERT_EQ(responder.seen().size(), 1u);
    EXPECT_TRUE(responder.seen()[0].multiple);
  }
  ASSERT_EQ(lpr::nprof, 3);
  // The list is worked from its end: c.xy becomes profile 1 and a.xy profile 3. The recent list
  // shows the reverse, since a.xy was opened last and so stands in front.
  EXPECT_EQ(lsu::trim(lpr::profile_refl(1).source_name), "c.xy");
  EXPECT_EQ(lsu::trim(lpr::profile_refl(3).source_name), "a.xy");
  EXPECT_EQ(lsu::trim(li::Recent_Files[0]), folder + "/a.xy");
  EXPECT_EQ(lsu::trim(li::Recent_Files[2]), folder + "/c.xy");
  // The three patterns count as uniform although they cover different ranges, 10 to 12, 20 to 22
  // and 30 to 32.
  EXPECT_TRUE(lio::Uniform_Profiles);
  // d.dat and b.xy: the format of the last name, XYSIGMA, without asking; two more profiles make
  // the loaded ones no longer one series.
  {
    Responder responder({{.kind = gui::testing::RespondFile, .paths = {folder + "/d.dat", folder + "/b.xy"}}});
    // No format click is prepared here. The .dat name comes first in the list, so b.xy decides for
    // both, and d.dat has the same layout and can be read that way.
    lio::Open_Pattern_Files("");
  }
  EXPECT_EQ(lpr::nprof, 5);
  EXPECT_EQ(lio::Format_Code, 9);
  EXPECT_FALSE(lio::Uniform_Profiles);

  // A file whose X values fall, or whose single point gives no range, ends the opening: the names
  // before it in the list are not read.
  struct Refused {
    std::vector<std::string> lines;
    std::string message;
  };
  // The range check compares the two ends and not the points between: 10.25, 100, 10.2 climbs
  // first but is refused because 10.25 >= 10.2. A single point at 20 has equal limits and gets a
  // different message.
  for (const Refused& c : {Refused{{"falling", "30 1", "20 2", "10 3"}, "x(1)>=x(npts)"},
                           Refused{{"falling to its start", "10.25 1", "100 2", "10.2 3"}, "x(1)>=x(npts)"},
                           Refused{{"one point", "20 1"}, "xmin value >= xmax value"}}) {
    lpr::nprof = 0;
    write("bad.xy", c.lines);
    // The answers are used in order, first the file dialog and then the error box, which is why
    // the message is looked for in seen()[1].
    Responder responder({{.kind = gui::testing::RespondFile, .paths = {folder + "/a.xy", folder + "/bad.xy", folder + "/c.xy"}},
                         {.kind = gui::testing::RespondBox}});
    lio::Open_Pattern_Files("");
    ASSERT_EQ(responder.seen().size(), 2u) << c.lines[0];
    EXPECT_EQ(responder.seen()[1].text, "ERROR Opening file: bad.xy\r" + c.message) << c.lines[0];
    // c.xy was read before bad.xy and stays loaded; a.xy, next in turn, is never reached. Hence
    // one profile and not two or none.
    ASSERT_EQ(lpr::nprof, 1) << c.lines[0];
    EXPECT_EQ(lsu::trim(lpr::profile_refl(1).source_name), "c.xy");
  }
}

TEST_F(Files, PatternsOutsideThePresentXSpaceAreRefused) {
  write("tof.xy", {"time of flight", "2000 1", "3000 2", "4000 3"});
  write("angle.xy", {"angles", "10 1", "20 2", "30 3"});
  lio::Open_Pattern_Files(suite_testing::scratch_file("tof.xy"));
  ASSERT_EQ(lpr::nprof, 1);
  // The first pattern fixes the present X space, which turns the second one away.
  EXPECT_EQ(lsu::trim(lumq_xspace::Present_Xspace), "TOF");
  Responder responder(std::vector<gui::testing::Response>{{.kind = gui::testing::RespondBox}});
  lio::Open_Pattern_Files(suite_testing::scratch_file("angle.xy"));
  // A refusal leaves the store as it was, with the time-of-flight pattern still its one profile.
  EXPECT_EQ(lpr::nprof, 1);
  ASSERT_EQ(responder.seen().size(), 1u);
  EXPECT_EQ(responder.seen()[0].text,
            "Present space: TOF, file in 2theta,\rIt is not possible to merge different scattering variables");
}

// Both results have the file name pbso4.prf and differ in their directory, so source_dir tells
// which of them is loaded.
TEST_F(Files, ResultFilesOpenIntoTheStoreOrOverTheLoadedResult) {
  const std::string first = lumq_test_support::pbso4_result(3, "first");
  const std::string second = lumq_test_support::pbso4_result(-3, "second");
  ASSERT_FALSE(first.empty());
  lio::Open_Prf_File(first);
  ASSERT_EQ(lpr::nprof, 1);
  EXPECT_TRUE(lpr::prf_loaded);
  EXPECT_EQ(lsu::trim(lumq_xspace::Present_Xspace), "2theta");
  EXPECT_EQ(lsu::trim(li::Recent_Files[0]), first);
  // SetUp left the index at 0; it is pointed at the loaded result before the second opening, which
  // has to ask before it replaces that profile.
  lpr::prf_index = 1;
  {
    // Button 2 declines. It is also the default button, so accepting the box without a choice
    // keeps the loaded result.
    Responder responder({{.kind = gui::testing::RespondBox, .button = 2}});
    lio::Open_Prf_File(second);
    ASSERT_EQ(responder.seen().size(), 1u);
    EXPECT_EQ(responder.seen()[0].title, "Warning");
    EXPECT_EQ(responder.seen()[0].text,
              "The main window contain a PRF profile:\r\rpbso4.prf\r\rDo you want overwrite this profile?");
    EXPECT_EQ(responder.seen()[0].default_button, 2);
  }
  EXPECT_EQ(lpr::nprof, 1);
  EXPECT_EQ(lsu::trim(lpr::profile_refl(1).source_dir), suite_testing::scratch_file("first"));
  EXPECT_EQ(lsu::trim(li::Recent_Files[0]), second);  // still remembered
  {
    // Button 1 agrees: the new result takes the place of the old one, and the count stays at 1
    // where an added profile would make it 2.
    Responder responder({{.kind = gui::testing::RespondBox, .button = 1}});
    lio::Open_Prf_File(second);
  }
  EXPECT_EQ(lpr::nprof, 1);
  EXPECT_EQ(lsu::trim(lpr::profile_refl(1).source_dir), suite_testing::scratch_file("second"));

  {
    Responder responder({{.kind = gui::testing::RespondBox}, {.kind = gui::testing::RespondBox}});
    // A null character between names marks a selection of several files. It is added as a
    // std::string because a plain literal would end at the null and lose the second name.
    lio::Open_Prf_File(first + std::string(1, '\0') + "other.prf");
    lio::Open_Prf_File(suite_testing::scratch_file("none.prf"));
    ASSERT_EQ(responder.seen().size(), 2u);
    EXPECT_EQ(responder.seen()[0].text, "Trying to select more than one file!");
    EXPECT_EQ(responder.seen()[1].text, "ERROR 00: File not found");
  }
  // Neither failed opening touches the result already loaded.
  EXPECT_EQ(lpr::nprof, 1);
}

// The mirror of the pattern check: here the profile in the store is time of flight and the file
// that comes second is a result in 2theta.
TEST_F(Files, AResultFileBesideProfilesOfAnotherXSpaceIsRefused) {
  write("tof.xy", {"time of flight", "2000 1", "3000 2", "4000 3"});
  lio::Open_Pattern_Files(suite_testing::scratch_file("tof.xy"));
  ASSERT_EQ(lpr::nprof, 1);
  const std::string result = lumq_test_support::pbso4_result(3);
  Responder responder(std::vector<gui::testing::Response>{{.kind = gui::testing::RespondBox}});
  lio::Open_Prf_File(result);
  EXPECT_EQ(lpr::nprof, 1);
  // The refusal must come before the result is marked as loaded, and the present X space must stay
  // TOF.
  EXPECT_FALSE(lpr::prf_loaded);
  EXPECT_EQ(lsu::trim(lumq_xspace::Present_Xspace), "TOF");
  ASSERT_EQ(responder.seen().size(), 1u);
  EXPECT_EQ(responder.seen()[0].text.rfind("Present space: TOF, file in 2theta,", 0), 0u);
}

TEST_F(Files, RecentFilesListAndItsFile) {
  const auto set = [](std::vector<const char*> names) {
    // The slots hold text padded to 200 characters, so the names are widened here and trimmed
    // again for comparison. The caller has to pass five names.
    for (std::size_t k = 0; k < 5; ++k) li::Recent_Files[k] = lsu::fit_width(names[k], 200);
  };
  // Joins the five trimmed slots, so that the order of one-letter names reads as a single word.
  const auto list = [] {
    std::string s;
    for (const std::string& slot : li::Recent_Files) s += lsu::trim(slot);
    return s;
  };
  // A new name goes in front and pushes out the last: F gives FABCD. A name already listed changes
  // places with the first, and the rest stay put: E gives EBCDA and C gives CBADE. Upper and lower
  // case differ, so "a" counts as new.
  const struct {
    const char* opened;
    const char* after;
  } cases[] = {{"F", "FABCD"}, {"A", "ABCDE"}, {"E", "EBCDA"}, {"C", "CBADE"}, {"a", "aABCD"}};
  for (const auto& c : cases) {
    set({"A", "B", "C", "D", "E"});
    lio::Add_Recent_File(c.opened);
    EXPECT_EQ(list(), c.after) << c.opened;
  }
  set({"one", "-", "three", "-", "-"});
  // The list file is written to and read from this directory, so it has to be set before saving.
  lsu::assign_text(li::Start_Dir, suite_testing::scratch_path().string());
  lio::Save_Recent_Files();
  // One trimmed name per line; a slot holding "-" is written like any other, which keeps the
  // positions of the names.
  EXPECT_EQ(suite_testing::read_file(suite_testing::scratch_file("lumeo.mlf")), "one\n-\nthree\n-\n-\n");
  // The temporary stream closes at the end of the statement, so both lines are on disk before the
  // list is read.
  std::ofstream(suite_testing::scratch_file("lumeo.mlf")) << "first\n\n";
  set({"-", "-", "-", "-", "-"});
  lio::Read_Recent_Files();
  EXPECT_EQ(lsu::trim(li::Recent_Files[0]), "first");
  EXPECT_EQ(lsu::trim(li::Recent_Files[1]), "");  // an empty line is a blank slot
  // The file ended after two lines, and the slots beyond its end keep what they held.
  EXPECT_EQ(lsu::trim(li::Recent_Files[2]), "-");
}

// The peaks that the automatic search finds in the lead sulphate X-ray pattern (Cu K-alpha
// doublets), written as the indexing program's input, index to the orthorhombic cell.
TEST_F(Files, PeaksFoundInTheLeadSulphatePatternIndexToItsOrthorhombicCell) {
  // Must live until the end of the test: the settings, the program's input and its output are
  // named below without a directory.
  suite_testing::in_scratch_dir here;
  choose_format_when_asked(10);
  lio::Open_Pattern_Files(lumq_test_support::pattern_data("PBSO4.XRA"));
  ASSERT_EQ(lpr::nprof, 1);
  // These two settings are global and outlive the test; they are put back to 1 and 0.02 once the
  // peaks are saved.
  lumq_search::Peak_Type = 2;
  lumq_search::Peak_Threshold = 0.05f;
  lumq_search::Search_Result_Type found;
  lumq_search::automatic_search(lpr::profiles(1), 10.0f, 60.0f, " ", found);
  ASSERT_FALSE(lumq_search::Search_Error) << lsu::trim(lumq_search::Search_Error_Mess);
  ASSERT_GE(found.N, 20);
  // The search may find more peaks than the table can hold, so the copy stops at its capacity.
  lumq_calc_state::NPeaks = std::min(found.N, lumq_calc_state::Max_Table);
  for (int i = 1; i <= lumq_calc_state::NPeaks; ++i) lumq_calc_state::Peaks(i) = {found.Pos(i), found.Int(i), found.Bgr(i)};
  // Starts at a value that is not success, so a save that never sets the status fails the check.
  int status = -1;
  std::string message;
  {
    // The save first shows its dialog, whose fields are filled by control number, and then asks
    // for the file name.
    Responder responder({{.kind = gui::testing::RespondDialog, .button = 1, .fields = {{1384, "20"}, {1379, "2"}, {1372, "500"}}},
                         {.kind = gui::testing::RespondFile, .paths = {suite_testing::scratch_file("pbso4.cfd")}}});
    lio::Save_Peaks_File("CelfindFormat", status, message);
  }
  // The globals are restored before the status is asserted, because a failed ASSERT leaves the
  // test at once.
  lumq_calc_state::NPeaks = 0;
  lumq_search::Peak_Type = 1;
  lumq_search::Peak_Threshold = 0.02f;
  ASSERT_EQ(status, 0) << message;
  {
    // The inner scope closes the settings file before the indexing program is started.
    std::ofstream settings("celfind04.ini");
    settings << "create_PCR_input_file=n\ncreate_CRY_input_file=n\n";
  }
  int run = -1;
  // The return value and the program's exit code are separate checks, and the -1 in run cannot
  // pass for an exit code of 0.
  ASSERT_TRUE(runtime_system::execute_program_to_file(CELFIND06_PROGRAM, {"pbso4.cfd"}, "screen.txt", &run));
  EXPECT_EQ(run, 0);
  std::ifstream ucp("pbso4.ucp");
  std::string line;
  bool orthorhombic = false;
  for (int number = 1; std::getline(ucp, line); ++number) {
    std::istringstream in(line);
    float a = 0, b = 0, c = 0, alpha = 0, beta = 0, gamma = 0;
    std::string system;
    // Skips the first six lines, rows that do not hold six numbers and a word, and cells of other
    // crystal systems.
    if (number <= 6 || !(in >> a >> b >> c >> alpha >> beta >> gamma >> system) || system != "Orthorh.") continue;
    std::array<float, 3> edges = {a, b, c};
    // Sorting makes the match independent of how the program assigns the axes: 8.478, 5.398, 6.958
    // becomes 5.398, 6.958, 8.478.
    std::sort(edges.begin(), edges.end());
    // One matching row is enough, whatever its rank. With the 0.02 tolerance a shortest edge of
    // 5.41 passes and 5.43 does not.
    orthorhombic = orthorhombic || (std::abs(edges[0] - 5.398f) < 0.02f && std::abs(edges[1] - 6.958f) < 0.02f &&
                                    std::abs(edges[2] - 8.478f) < 0.02f);
  }
  EXPECT_TRUE(orthorhombic) << suite_testing::read_file("pbso4.ucp");
}

TEST_F(Files, ARecentFileOpensWithTheOpenerOfItsExtension) {
  // The name is judged before the disk is touched: of these entries just the .prf one gets as far
  // as a missing file. The .xye entry is refused although Open_Pattern_Files accepts that
  // extension.
  const struct {
    const char* entry;
    const char* message;
  } refused[] = {{"   ", "Bad name: len_trim=0"},
                 {"/data/noextension", "Bad name: without extension"},
                 {"/data/pattern.Dat", "Unknown file extension"},  // the box drops the trailing blank
                 {"/data/pattern.xye", "Unknown file extension"},
                 {"/data/gone.prf", "ERROR 00: File not found"}};
  for (const auto& c : refused) {
    // A new responder for each entry, so that the count of one box applies to that entry alone.
    Responder responder(std::vector<gui::testing::Response>{{.kind = gui::testing::RespondBox}});
    lio::Open_Recent_File(c.entry);
    ASSERT_EQ(responder.seen().size(), 1u) << c.entry;
    EXPECT_EQ(responder.seen()[0].text, c.message) << c.entry;
    EXPECT_EQ(lpr::nprof, 0);
  }
  // The .xy extension leads to the pattern opener, which stores the file as profile 1 without
  // asking for a format.
  lio::Open_Recent_File(write("again.xy", {"a profile", "10 1", "11 2", "12 3"}));
  EXPECT_EQ(lpr::nprof, 1);
  EXPECT_EQ(lsu::trim(lpr::profile_refl(1).source_name), "again.xy");
}

}  // namespace
