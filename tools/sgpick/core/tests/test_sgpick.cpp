// sgpick offscreen: the settings record, its file and the command line; the
// reflection readers; the check on reflections of structures in P 21/c,
// P n m a and F d -3 m whose intensities sgtbx computed; the powder merit;
// and the dialog driven through its own message handling.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "gui_kit.h"
#include "gui_testing.h"
#include "latx_gui_messages.h"
#include "runtime_system.h"
#include "sgpick_check.h"
#include "sgpick_dialog.h"
#include "sgpick_reflections.h"
#include "sgpick_settings.h"
#include "suite_testing.h"

namespace {

namespace fs = std::filesystem;
namespace ss = sgpick_settings;
namespace sr = sgpick_reflections;
namespace sc = sgpick_check;
namespace sd = sgpick_dialog;
using gui::testing::AnswerNextMessageBox;
// Drives sgpick from its settings to its listing by writing small input files into a scratch
// folder, setting the one global record through st and comparing lists, message texts, listing
// lines and dialog fields with the expected ones. The fixture resets that record before each test,
// but within a test the values carry over from one step to the next, so the order of the steps
// matters. A message box has to be given its answer before the call that raises it; the object
// returned then holds the text that was shown. Listings are read back from the file named after
// st.code.
auto& st = ss::Selection_Settings;

// The temporary stream closes at the end of the statement, so the text is on disk before a reader
// opens the file. An existing file of that name is replaced.
void write_file(const std::string& name, const std::string& text) { std::ofstream(name) << text; }

// The head of a CIF reflection loop without the direction-cosine items.
const char* const Cif_Loop = "loop_\n_refln_index_h\n_refln_index_k\n_refln_index_l\n_refln_F_squared_meas\n"
                             "_refln_F_squared_sigma\n";

// A file that cannot be opened gives no lines, so a listing that was not written shows up as an
// empty list of groups.
std::vector<std::string> file_lines(const std::string& name) {
  std::ifstream in(name);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// The group lines of a listing: (number, figure) from the line after the second dash line of the table.
std::vector<std::pair<int, std::string>> listed_groups(const std::string& spg) {
  const std::vector<std::string> lines = file_lines(spg);
  std::vector<std::pair<int, std::string>> groups;
  int dash_lines = 0;
  for (const std::string& line : lines) {
    if (line.starts_with("     -----")) {
      ++dash_lines;
      continue;
    }
    // Number from the first 10 columns, figure from column 67 to the end of the line. A third dash
    // line ends the table because the count is then no longer 2. The figure stays a text since it
    // is a whole count for single crystals and a merit with decimals for powders.
    if (dash_lines == 2 && line.size() >= 72) groups.emplace_back(std::stoi(line.substr(0, 10)), line.substr(66));
  }
  return groups;
}

// Each test runs with the scratch folder as its current folder, a hidden main window and fresh
// start values, and goes back to the former folder at the end.
class Sgpick : public testing::Test {
 protected:
  void SetUp() override {
    start_ = fs::current_path();
    fs::current_path(suite_testing::scratch_path());
    // Has to be set before the window kit starts, as Qt takes its platform from the environment at
    // that moment. The final 0 keeps a platform the caller has already chosen.
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    // Init_Selection_Settings copies this variable into the suite folder, so it is removed first;
    // the help test counts on a blank folder.
    unsetenv("QUARVEL");
    gui::WKitStart();
    gui::WindowOpen(gui::WinHidden, {}, 0, "");
    ss::Init_Selection_Settings();
  }
  void TearDown() override {
    latx_gui_messages::Close_Scroll_Window();
    gui::WKitShutdown();
    fs::current_path(start_);
  }
  // Copies into the current folder, so a test can name the file without a path; a copy left by an
  // earlier step is overwritten.
  static void copy_fixture(const std::string& name) {
    fs::copy_file(fs::path(SUITE_TEST_DATA) / name, name, fs::copy_options::overwrite_existing);
  }

 private:
  fs::path start_;
};

TEST_F(Sgpick, StartValuesAndSettingsFile) {
  EXPECT_EQ(st.crystal_system, 'M');
  EXPECT_EQ(st.centred_cells, 'Y');
  EXPECT_FLOAT_EQ(st.threshold, 3.0f);
  EXPECT_FLOAT_EQ(st.n_sigma, 3.0f);
  EXPECT_EQ(st.hkl_format, 0);
  EXPECT_FALSE(st.powder);
  EXPECT_FLOAT_EQ(st.max_angle, 40.0f);
  EXPECT_FLOAT_EQ(st.n_fwhm, 1.5f);

  struct Case {
    std::string text;
    char system, centred;
    std::string file;
    bool powder;
  };
  // The first case gives a CENT letter that is neither Y nor N and the second gives none; both end
  // as 'Y'. The third has two SYST lines, of which the later 'O' counts.
  for (const Case& c : {Case{"SYST Trigonal\nCENT q\nFILE C:\\data\\x.hkl\nPOWD\n", 'T', 'Y', "x.hkl", true},
                        Case{"syst rhombo\ncent\nfile /tmp/d/y.hkl\n", 'R', 'Y', "y.hkl", false},
                        // a keyword after white space (blanks, a tab) is read as one in column 1
                        Case{"SYST c\nCENT n\n SYST O\n\tHKL_ +1\n", 'O', 'N', "", false}}) {
    // Without the reset the POWD of the first case would still be set in the second, which expects
    // false.
    ss::Init_Selection_Settings();
    // The 90 letters of the title are cut to 80. The cell has a different angle only at beta, so
    // cell[4] shows that the six numbers keep their order.
    write_file("job.cfl", c.text + "TITL " + std::string(90, 't') + "\nCELL 5 6 7 90 100 90\nLAMB 1.54\n");
    st.settings_file = "job.cfl";
    ss::Read_Selection_Settings();
    ASSERT_FALSE(st.error_flag) << c.text;
    EXPECT_EQ(st.crystal_system, c.system) << c.text;
    EXPECT_EQ(st.centred_cells, c.centred) << c.text;
    EXPECT_EQ(st.reflection_file, c.file) << c.text;
    EXPECT_EQ(st.powder, c.powder) << c.text;
    EXPECT_EQ(st.title, std::string(80, 't'));
    EXPECT_FLOAT_EQ(st.cell[4], 100.0f);
    EXPECT_FLOAT_EQ(st.wavelength, 1.54f);
  }
  // The value comes from the HKL_ line of the last case; the others have no such line and would
  // leave the start value 0.
  EXPECT_EQ(st.hkl_format, 1);

  // "SYST" alone has no fifth column, so its letter is blank; 'X' is a letter but not one of the
  // six systems. The two get different messages.
  for (const auto& [text, message] : {std::pair{"SYST\n", "Crystallographic system was undefined!"},
                                      std::pair{"SYST X\n", "Illegal crystal system: X"}}) {
    ss::Init_Selection_Settings();
    write_file("job.cfl", text);
    st.settings_file = "job.cfl";
    const auto box = AnswerNextMessageBox(1);
    ss::Read_Selection_Settings();
    EXPECT_TRUE(st.error_flag);
    EXPECT_EQ(box->text, message);
  }
  st.settings_file = "missing.cfl";
  const auto box = AnswerNextMessageBox(1);
  ss::Read_Selection_Settings();
  EXPECT_TRUE(st.error_flag);
  EXPECT_EQ(box->text, "Error opening the file: missing.cfl");
}

TEST_F(Sgpick, CommandLineGivesTheFolderTheFileAndTheCode) {
  fs::create_directories("work");
  const fs::path here = fs::current_path();
  // The first argument moves the current folder to "work" and gets ".cfl" added. The second has no
  // folder and so stays in "work", which is why the folder is checked only after both.
  for (const auto& [argument, file, code] : {std::tuple{"work/sample", "sample.cfl", "sample"},
                                             std::tuple{"sample.x.y", "sample.x.y", "sample"}}) {
    const std::vector<const char*> argv{"sgpick", argument};
    runtime_system::set_command_line(2, argv.data());
    ss::Get_Command_Line_Files();
    EXPECT_EQ(st.settings_file, file);
    EXPECT_EQ(st.code, code);
  }
  EXPECT_EQ(fs::current_path(), here / "work");
  fs::current_path(here);
  // Leaves just the program name, so that no argument of this test is seen by a later one.
  const std::vector<const char*> argv{"sgpick"};
  runtime_system::set_command_line(1, argv.data());
}

TEST_F(Sgpick, ReadersOfTheFourKinds) {
  sr::Observed_Reflections_Type list;
  st.reflection_file = "a";  // ".hkl" is added to a bare name
  write_file("a.hkl", "   1   0   0  100.00    5.00\n   0   2   0   50.00    4.00\n   0   0   0\n");
  ASSERT_TRUE(sr::Read_Observed_Reflections(list));
  EXPECT_EQ(list.n, 3);  // the closing 0 0 0 line is a reflection
  EXPECT_FLOAT_EQ(list.max_intensity, 100.0f);

  st.hkl_format = 1;
  // In free format the numbers run on over line ends: the first reflection takes its sigma 5.0
  // from the second line. The two 9s after the fifth number of the last reflection are passed over
  // and do not start a new one.
  write_file("a.hkl", "1 0 0 100.0\n 5.0\n2 1 0 30 3 9 9\n");
  ASSERT_TRUE(sr::Read_Observed_Reflections(list));
  ASSERT_EQ(list.n, 2);
  EXPECT_FLOAT_EQ(list.sigma[0], 5.0f);
  EXPECT_EQ(list.hkl[1][1], 1);

  st.hkl_format = 0;
  write_file("a.hkl", "   1   0   0  100.00    5.00\n   1   1   0   xx.00    4.00\n   0   0   2   50.00    4.00\n");
  const auto warning = AnswerNextMessageBox(1);
  ASSERT_TRUE(sr::Read_Observed_Reflections(list));
  EXPECT_EQ(list.n, 1);
  EXPECT_EQ(warning->text, "Line 2 of the reflection file a.hkl cannot be read: the reflections before it are used");

  st.powder = true;
  // With 2 FWHMs of 0.5 the list reaches 30 + 2 x 0.5 = 31 degrees. The peaks lie at 6, 12, ... 36
  // degrees with intensities 10 to 60, so the fifth, at 30, is kept and the sixth ends the list.
  st.max_angle = 30;
  st.n_fwhm = 2;
  std::string powder = "Pattern# 1 Phase No: 1 Lambda: 1.5406 CELL: 5 5 5 90 90 90\n  6  SPGr: P m -3 m <--Space group\n";
  for (int i = 1; i <= 6; ++i)
    powder += "1 0 0 6 " + std::to_string(i * 10) + " 1 " + std::to_string(i * 6) + " 0.5\n";
  write_file("p.hkl", powder);
  st.reflection_file = "p.hkl";
  ASSERT_TRUE(sr::Read_Observed_Reflections(list));
  EXPECT_EQ(list.n, 5);  // 36 degrees lies beyond 30 + 2 x 0.5
  EXPECT_FLOAT_EQ(list.max_intensity, 60.0f);  // the reflection that ends the list counts
  EXPECT_EQ(list.title.substr(0, 9), "Pattern# ");

  powder[powder.find("  6  SPGr") + 2] = '4';
  write_file("p.hkl", powder);
  auto box = AnswerNextMessageBox(1);
  EXPECT_FALSE(sr::Read_Observed_Reflections(list));
  EXPECT_EQ(box->text, "The number of reflections read  4 is too low!");
  powder.replace(powder.find("  4  SPGr"), 3, "-12");  // a count too wide for its I2
  write_file("p.hkl", powder);
  box = AnswerNextMessageBox(1);
  EXPECT_FALSE(sr::Read_Observed_Reflections(list));
  EXPECT_EQ(box->text, "The number of reflections read  -12 is too low!");
  // A second line without a number gets a message of its own, apart from that of a count that is
  // too low.
  write_file("p.hkl", "title\nno number\n");
  box = AnswerNextMessageBox(1);
  EXPECT_FALSE(sr::Read_Observed_Reflections(list));
  EXPECT_EQ(box->text, "Error reading the number of reflections in file p.hkl");
  st.reflection_file = "none.hkl";
  box = AnswerNextMessageBox(1);
  EXPECT_FALSE(sr::Read_Observed_Reflections(list));
  EXPECT_EQ(box->text, "Sorry, not found the reflection file none.hkl");

  st.powder = false;
  st.hkl_format = 2;
  st.cif_chosen = true;
  st.reflection_file = "c.cif";
  // The third index and the intensity touch in "0100.12345", so only the columns can part them.
  // The cosine item in the loop head gives each reflection a second line, which is skipped. Unlike
  // in the SHELX file above, the closing 0 0 0 is not counted.
  write_file("c.cif",
             "_diffrn_radiation_wavelength ?\n_diffrn_radiation_wavelength_id\n0.71073 1\n"
             "loop_\n_refln_index_h\n_refln_index_k\n_refln_index_l\n_refln_F_squared_meas\n"
             "_refln_F_squared_sigma\n_refln_nonius_diffracted_cos_cstar\n"
             "   1    0    0100.12345  3.00000\n 0.1 0.2\n   0    1    1     50.00     2.00\n 0.3 0.4\n"
             "   0    0    0\n");
  ASSERT_TRUE(sr::Read_Observed_Reflections(list));
  EXPECT_EQ(list.n, 2);
  EXPECT_FLOAT_EQ(list.intensity[0], 100.12345f);
  const std::vector<std::string> cif = file_lines("c.cif");
  // The wavelength item itself holds only "?", so the value is taken from the line after the item
  // that ends in _id, and just its first number.
  EXPECT_EQ(sr::Get_Cif_Value(cif, "wave"), "0.71073");
  EXPECT_EQ(sr::Get_Cif_Value({"_diffrn_radiation_wavelength 0.71073"}, "wave"), "0.71073");
  // The quotes around a CIF text are not part of the value.
  EXPECT_EQ(sr::Get_Cif_Value({"_symmetry_cell_setting 'monoclinic'"}, "symmetry"), "monoclinic");
  EXPECT_EQ(sr::Get_Cif_Value(cif, "symmetry"), "");
}

// A SHELX line out of its columns, or a free-format or powder entry that the
// file leaves short of its numbers, refuses the file with the line and the
// number named; a CIF loop line out of the layout's columns still reads, its
// fields taken with their blanks ignored.
TEST_F(Sgpick, AReflectionLineOutOfItsColumnsOrShortOfItsNumbersRefusesTheFile) {
  sr::Observed_Reflections_Type list;
  // In the first case the columns cut "  2147483648" into the indices 21, 4748 and 3648, which are
  // all readable; the slip shows only in columns 13-20, where "   0  -3" holds two numbers. The
  // two cut files end in the middle of an entry, and the message names the first number not found.
  const struct {
    const char* what;
    int format;
    bool powder;
    std::string text, message;
  } cases[] = {
      {"a SHELX line out of its columns", 0, false, "  2147483648   0  -3  297.75    3.25\n",
       "Line 1 of the reflection file a.hkl: the field of the intensity (columns 13-20, F8.2) holds '0  -3', two "
       "numbers where one is read: the line does not keep the columns of its format"},
      {"a SHELX line with a tab among its fields", 0, false, "   1   0   0  100.00    5.00\n   2   0\t  0  100.00    5.00\n",
       "Line 2 of the reflection file a.hkl: a tab in column 9: the fields of (3i4,2f8.2) are read by columns, which a "
       "tab does not keep (write blanks for it)"},
      {"a free-format file cut after h k", 1, false, "1 0 0 100 5\n1 1\n",
       "Line 2 of the reflection file a.hkl: the reflection has no index l: the file ends before it"},
      {"a powder entry cut after its intensity", 0, true,
       "Pattern# 1\n  5  SPGr: P m -3 m\n1 0 0 6 10 1 6 0.5\n1 1 0 12 10 1 9 0.5\n1 1 1 8 10",
       "Line 5 of the reflection file a.hkl: the reflection has no sigma: the file ends before it"},
  };
  st.reflection_file = "a.hkl";
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    st.hkl_format = c.format;
    st.powder = c.powder;
    // The powder entries lie at 6 and 9 degrees, far below this limit, so it is the end of the
    // file that stops the reading and not the angle.
    st.max_angle = 80;
    write_file("a.hkl", c.text);
    const auto box = AnswerNextMessageBox(1);
    EXPECT_FALSE(sr::Read_Observed_Reflections(list));
    EXPECT_EQ(box->text, c.message);
  }
  // The last case left the powder switch on, which has to be off for the CIF loop.
  st.powder = false;
  st.hkl_format = 2;
  // The intensity stands one column further right than in the loop lines of the next test and is
  // still read as 100.
  write_file("a.hkl", std::string(Cif_Loop) + "   1    0    0     100.00     5.00\n");
  ASSERT_TRUE(sr::Read_Observed_Reflections(list));
  ASSERT_EQ(list.n, 1);
  EXPECT_FLOAT_EQ(list.intensity[0], 100.0f);
}

// A line of the fixed layouts that ends before its last fields, or leaves a
// field blank, reads them as 0, as the format pads the line with blanks: the
// list is that of the same lines with the zeros written.
TEST_F(Sgpick, AFixedFormatLineCutOrLeftBlankReadsTheMissingFieldsAsZero) {
  const std::string shelx = "   1   0   0  100.00    5.00\n";
  const std::string cif = std::string(Cif_Loop) + "   1    0    0    100.00     5.00\n";
  // Each file begins with a complete line, so the shortened one is always the second reflection.
  // In the case of the blank intensity, columns 13-20 are empty and the 2.00 in columns 21-28 has
  // to stay the sigma instead of moving up.
  const struct {
    const char* what;
    int format;
    std::string cut, written;
  } cases[] = {
      {"a SHELX line without its sigma", 0, shelx + "   0   1   1  100.00\n", shelx + "   0   1   1  100.00    0.00\n"},
      {"a SHELX line cut inside the sigma's field", 0, shelx + "   0   1   1  100.00  \n",
       shelx + "   0   1   1  100.00    0.00\n"},
      {"a SHELX line of h k l", 0, shelx + "   2   1   1\n", shelx + "   2   1   1    0.00    0.00\n"},
      {"a SHELX line of h alone", 0, shelx + "  -4\n", shelx + "  -4   0   0    0.00    0.00\n"},
      {"a SHELX intensity left blank", 0, shelx + "   0   1   1            2.00\n",
       shelx + "   0   1   1    0.00    2.00\n"},
      {"a CIF loop line without its sigma", 2, cif + "   0    1    1     50.00\n",
       cif + "   0    1    1     50.00     0.00\n"},
  };
  st.reflection_file = "a.hkl";
  st.powder = false;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    st.hkl_format = c.format;
    sr::Observed_Reflections_Type cut, written;
    write_file("a.hkl", c.cut);
    ASSERT_TRUE(sr::Read_Observed_Reflections(cut));
    write_file("a.hkl", c.written);
    ASSERT_TRUE(sr::Read_Observed_Reflections(written));
    // Fixes the length as well, because two lists that had both lost their second line would also
    // be equal.
    ASSERT_EQ(cut.n, 2);
    EXPECT_EQ(cut.n, written.n);
    EXPECT_EQ(cut.hkl, written.hkl);
    EXPECT_EQ(cut.intensity, written.intensity);
    EXPECT_EQ(cut.sigma, written.sigma);
  }
}

TEST_F(Sgpick, SingleCrystalReflectionsOfSgtbxRankTheirGroupFirst) {
  struct Case {
    std::string file;
    char system;
    int group;
  };
  // The system letter limits the groups that are tried, so it is set to that of the structure: 14
  // is P 21/c, 62 is P n m a and 227 is F d -3 m.
  for (const Case& c : {Case{"p21c.hkl", 'M', 14}, Case{"pnma.hkl", 'O', 62}, Case{"fd3m.hkl", 'C', 227}}) {
    SCOPED_TRACE(c.file);
    copy_fixture(c.file);
    st.reflection_file = c.file;
    st.crystal_system = c.system;
    st.code = "job";
    ASSERT_EQ(sc::Select_Space_Groups(), sc::Check_Done);
    const auto groups = listed_groups("job.spg");
    ASSERT_FALSE(groups.empty());
    std::vector<int> first;  // the groups of the largest absence count: one extinction symbol
    for (const auto& [number, figure] : groups)
      if (figure == groups.front().second) first.push_back(number);
    // Absences alone cannot part groups that share an extinction symbol, as P n a 21 and P n m a
    // do. The right group therefore only has to be among those with the top figure, and there may
    // be two of these at most.
    EXPECT_NE(std::find(first.begin(), first.end(), c.group), first.end()) << groups.front().first;
    EXPECT_LE(first.size(), 2u);
    for (std::size_t i = 1; i < groups.size(); ++i)
      EXPECT_GE(std::stoi(groups[i - 1].second), std::stoi(groups[i].second));
  }
}

// A real single-crystal set holds more than 99,999 good reflections
// (109,767): the listing counts them whole, where its I5 gave "*****".
TEST_F(Sgpick, MoreThan99999GoodReflectionsAreCountedWhole) {
  {
    // The stream lives in a block of its own, so the file is complete and closed before the check
    // reads it.
    std::ofstream big("big.hkl");
    char line[40];
    // Each index runs from -9 to 9, which gives 19 x 19 x 19 = 6859 different triples; the 109767
    // lines repeat them about 16 times. With an intensity of 100 and a sigma of 1 each line passes
    // the limit of 3 sigma, and the expected count includes the repeats.
    for (int i = 0; i < 109767; ++i) {
      std::snprintf(line, sizeof line, "%4d%4d%4d%8.2f%8.2f\n", i % 19 - 9, i / 19 % 19 - 9, i / 361 % 19 - 9, 100.0,
                    1.0);
      big << line;
    }
  }
  st.reflection_file = "big.hkl";
  st.crystal_system = 'M';
  st.code = "big";
  ASSERT_EQ(sc::Select_Space_Groups(), sc::Check_Done);
  const std::vector<std::string> lines = file_lines("big.spg");
  EXPECT_NE(std::find(lines.begin(), lines.end(), " => Number of good reflections  :  109767"), lines.end());
  for (const std::string& line : lines) ASSERT_EQ(line.find("*****"), std::string::npos) << line;
  EXPECT_FALSE(listed_groups("big.spg").empty());
}

TEST_F(Sgpick, CentredCellsNoTestsPrimitiveGroupsOnlyAndEachNumberOnce) {
  copy_fixture("p21c.hkl");
  st.reflection_file = "p21c.hkl";
  st.code = "job";
  st.centred_cells = 'N';
  ASSERT_EQ(sc::Select_Space_Groups(), sc::Check_Done);
  std::vector<int> numbers;
  for (const auto& [number, figure] : listed_groups("job.spg")) numbers.push_back(number);
  // These are the C-centred groups of the monoclinic system: C 2, C m, C c, C 2/m and C 2/c. The
  // system is the 'M' of the start values.
  for (int centred : {5, 8, 9, 12, 15}) EXPECT_EQ(std::count(numbers.begin(), numbers.end(), centred), 0);
  // adjacent_find sees only equal neighbours, so the numbers have to be sorted before it can find
  // a repeat.
  std::sort(numbers.begin(), numbers.end());
  EXPECT_EQ(std::adjacent_find(numbers.begin(), numbers.end()), numbers.end());
  const std::vector<std::string> lines = file_lines("job.spg");
  EXPECT_NE(std::find(lines.begin(), lines.end(), "    Number of Space Group tested: 148"), lines.end());
}

TEST_F(Sgpick, PowderMeritsAndTooFewGoodReflections) {
  // A cubic P lattice, a = 4 A: reflections h00 with h odd are missing, as a 21 screw along a would have them;
  // the other peaks well apart, so that each is good.
  std::string powder = "Pattern# 1 Lambda: 1.5406\n  9  SPGr: P m -3 m <--\n";
  // The angles follow from the cell and the wavelength: for 1 0 0, 2 asin(1.5406 / (2 x 4)) is
  // 22.2 degrees. The two absent reflections come seventh and eighth, so the entries are not in
  // the order of their angles.
  const int h[][3] = {{1, 1, 0}, {1, 1, 1}, {2, 0, 0}, {2, 1, 0}, {2, 1, 1}, {2, 2, 0}, {1, 0, 0}, {3, 0, 0}, {3, 1, 0}};
  const float tt[] = {31.6f, 39.0f, 45.3f, 50.9f, 56.3f, 65.8f, 22.2f, 70.1f, 74.5f};
  for (int i = 0; i < 9; ++i) {
    // Picks 1 0 0 and 3 0 0, which get the intensity 0, below the threshold of 3 % of 500. The 2 0
    // 0 peak stays, as the screw axis allows even h.
    const bool absent = (h[i][0] == 1 || h[i][0] == 3) && h[i][1] == 0;
    powder += std::to_string(h[i][0]) + " " + std::to_string(h[i][1]) + " " + std::to_string(h[i][2]) + " 6 " +
              (absent ? "0.0" : "500.0") + " 1.0 " + std::to_string(tt[i]) + " 0.3\n";
  }
  write_file("p.hkl", powder);
  st.reflection_file = "p.hkl";
  st.powder = true;
  st.crystal_system = 'C';
  st.wavelength = 1.5406f;
  st.cell = {4, 4, 4, 90, 90, 90};
  // The last peak lies at 74.5 degrees; the start value of 40 would cut off most of the list.
  st.max_angle = 80;
  st.code = "pow";
  ASSERT_EQ(sc::Select_Space_Groups(), sc::Check_Done);
  const auto groups = listed_groups("pow.spg");
  // With a single group the comparison of neighbours below would have nothing to compare.
  ASSERT_GE(groups.size(), 2u);
  EXPECT_EQ(groups.back().second, "    1.00");  // the group with the most allowed positions
  for (std::size_t i = 1; i < groups.size(); ++i)
    EXPECT_GE(std::stod(groups[i - 1].second), std::stod(groups[i].second));
  const std::vector<std::string> lines = file_lines("pow.spg");
  // The first line of the powder file becomes the title of the job.
  EXPECT_EQ(st.title, "Pattern# 1 Lambda: 1.5406");

  // 200 x 0.3 gives a distance of 60 degrees, more than the 52.3 degrees from the first peak to
  // the last, so no peak stands alone. At the start value of 1.5 the distance was 0.45 degrees,
  // against 4.3 between the closest two peaks.
  st.n_fwhm = 200;  // every peak within reach of a neighbour
  const auto box = AnswerNextMessageBox(1);
  EXPECT_EQ(sc::Select_Space_Groups(), sc::Check_Stop);
  EXPECT_EQ(box->text, "Too few GOOD reflections! \r\n... diminish de value of DFW, now DFW= 200.0000");
}

TEST_F(Sgpick, DialogShowsTheSettingsAndRefusesBadInput) {
  sd::register_dialog();
  ASSERT_TRUE(sd::open_selection_dialog());
  using gui::testing::FieldText;
  // Options of the lists count from 1: the system 'M' is option 1, and the SHELX format, 0 in the
  // record, is option 1 of the formats.
  EXPECT_EQ(gui::testing::FieldOption(sd::Dialog, sd::System_Combo), 1);
  EXPECT_EQ(gui::testing::FieldChecked(sd::Dialog, sd::Centred_Check), 1);
  EXPECT_EQ(FieldText(sd::Dialog, sd::Threshold_Field), "3.00");
  EXPECT_EQ(FieldText(sd::Dialog, sd::Sigma_Field), "3.00");
  EXPECT_EQ(gui::testing::FieldOption(sd::Dialog, sd::Format_Combo), 1);
  EXPECT_EQ(gui::testing::FieldState(sd::Dialog, sd::Max_Angle_Field), gui::FieldDisabled);

  // Hands each waiting message to the dialog's own handler until none is left. A choice or a
  // pressed button takes effect only through this, so it has to follow each of them before the
  // result is checked.
  const auto pump = [] {
    gui::MessageRecord msg;
    bool stop = false;
    for (int type; (type = gui::WMessagePoll(msg)) != gui::MsgNone;) sd::handle_message(type, msg, stop);
  };
  // Starts from the CIF format, so that the 0 expected further down has to come from the choice of
  // option 1 and cannot be the start value.
  st.hkl_format = 2;
  ASSERT_TRUE(gui::testing::ChooseOption(sd::Dialog, sd::Format_Combo, 4));
  pump();
  EXPECT_TRUE(st.powder);
  EXPECT_EQ(gui::testing::FieldState(sd::Dialog, sd::Max_Angle_Field), gui::FieldEnabled);
  ASSERT_TRUE(gui::testing::ChooseOption(sd::Dialog, sd::Format_Combo, 1));
  pump();
  EXPECT_EQ(st.hkl_format, 0);
  EXPECT_FALSE(st.powder);

  // The cell is still all zeros, and it is refused before the other entries are looked at. Once a
  // cell is typed in, the next press gets as far as the general message, as no reflection file has
  // been named.
  auto box = AnswerNextMessageBox(1);
  ASSERT_TRUE(gui::testing::PressButton(sd::Dialog, sd::Run_Button));
  pump();
  EXPECT_EQ(box->text, "Bad Cell Parameters!");
  ASSERT_TRUE(gui::testing::TypeText(sd::Dialog, sd::Cell_Field, "5 6 7 90 95 90"));
  box = AnswerNextMessageBox(1);
  ASSERT_TRUE(gui::testing::PressButton(sd::Dialog, sd::Run_Button));
  pump();
  EXPECT_EQ(box->text, "Please, Check your Input Information. Try again!");
  // The code is blank, so a listing would have been named ".spg"; its absence shows that the run
  // did not start.
  EXPECT_FALSE(fs::exists(".spg"));
}

TEST_F(Sgpick, HeaderOfAChosenFileFillsTheDialog) {
  sd::register_dialog();
  ASSERT_TRUE(sd::open_selection_dialog());
  using gui::testing::FieldText;
  // The header supplies all that is checked: the wavelength is shown rounded to four decimals, the
  // cell is shown as it is written, and the symbol P n m a selects the orthorhombic system, option
  // 2.
  write_file("p.hkl", "Pattern# 1 Phase No: 1 Lambda: 1.54056 CELL: 8.4800 5.3980 6.9580 90 90 90\n"
                      " 12  SPGr: P n m a <--Space group symbol\n");
  st.reflection_file = "p.hkl";
  sd::Read_Reflection_Header();
  EXPECT_TRUE(st.powder);
  EXPECT_EQ(gui::testing::FieldOption(sd::Dialog, sd::Format_Combo), 4);
  EXPECT_EQ(FieldText(sd::Dialog, sd::Lambda_Field), "1.5406");
  EXPECT_EQ(FieldText(sd::Dialog, sd::Cell_Field), "8.4800 5.3980 6.9580 90 90 90");
  EXPECT_EQ(gui::testing::FieldOption(sd::Dialog, sd::System_Combo), 2);
  EXPECT_EQ(gui::testing::FieldState(sd::Dialog, sd::Sigma_Field), gui::FieldDisabled);

  copy_fixture("pbso4-start.cif");
  st.reflection_file = "pbso4-start.cif";
  st.cif_chosen = true;
  // Moves the list away from option 2, where the powder file left it, so that the 2 expected below
  // has to come from the CIF file.
  gui::WDialogPutOption(sd::System_Combo, 6);
  sd::Read_Reflection_Header();
  EXPECT_FALSE(st.powder);
  EXPECT_EQ(gui::testing::FieldOption(sd::Dialog, sd::Format_Combo), 3);
  EXPECT_EQ(gui::testing::FieldOption(sd::Dialog, sd::System_Combo), 2);
  EXPECT_EQ(FieldText(sd::Dialog, sd::Cell_Field).substr(0, 17), "          8.48000");

  // A CIF of reflections, without atoms or group: its cell is taken, its system from its setting.
  write_file("refl.cif", "data_refl\n_cell_length_a 5.1\n_cell_length_b 5.1\n_cell_length_c 5.1\n"
                         "_cell_angle_alpha 90\n_cell_angle_beta 90\n_cell_angle_gamma 90\n"
                         "_symmetry_cell_setting cubic\nloop_\n_refln_index_h\n_refln_index_k\n_refln_index_l\n"
                         "_refln_F_squared_meas\n1 0 0 12.5\n");
  st.reflection_file = "refl.cif";
  EXPECT_TRUE(sd::Read_Reflection_Header());
  EXPECT_EQ(FieldText(sd::Dialog, sd::Cell_Field).substr(0, 17), "          5.10000");
}

TEST_F(Sgpick, BlankSystemIsRefusedAndHelpNeedsTheSuiteFolder) {
  // Select_Space_Groups looks at the system itself, so a blank letter is refused even when no
  // settings file was read. It returns Check_Failed, while too few good reflections give
  // Check_Stop.
  st.crystal_system = ' ';
  st.reflection_file = "p21c.hkl";
  copy_fixture("p21c.hkl");
  const auto box = AnswerNextMessageBox(1);
  EXPECT_EQ(sc::Select_Space_Groups(), sc::Check_Failed);
  EXPECT_EQ(box->text, "Crystallographic system was undefined!");
  EXPECT_FALSE(fs::exists(".spg"));

  sd::register_dialog();
  ASSERT_TRUE(sd::open_selection_dialog());
  bool stop = false;
  // The message is built by hand and given straight to the handler, with no press and no queue.
  // With a blank suite folder it opens no help; once the folder is set, the same message gives the
  // full path of the page.
  gui::MessageRecord help{.win = sd::Dialog, .value1 = sd::Help_Button};
  sd::handle_message(gui::MsgPushButton, help, stop);
  EXPECT_EQ(gui::testing::HelpFile(), "");
  st.suite_directory = "/opt/quarvel";
  sd::handle_message(gui::MsgPushButton, help, stop);
  EXPECT_EQ(gui::testing::HelpFile(), "/opt/quarvel/Html/sgpick.html");
}

}  // namespace
