// The news and the HTML user's guide as the program writes them: the news
// keeps its fixed structure (opening lines, the dated headings of each year
// newest first, items of "  # " lines and indented lines, the three expert
// items in their entries) and its year selection; the guide anchors each
// entry by its title keyword and lists the example files.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "calc_help_tables.h"
#include "calc_shell.h"
#include "latx_string_utilities.h"
#include "suite_testing.h"
#include "tabulon_runs.h"

namespace {

namespace fs = std::filesystem;
namespace lsu = latx_string_utilities;
using tabulon_runs::empty_folder;
using tabulon_runs::lines_holding;
using tabulon_runs::run_tabulon;

std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string l; std::getline(in, l);) lines.push_back(l);
  return lines;
}

// The dated headings of the news, year by year.
const std::vector<std::pair<int, std::vector<std::string>>> Headings = {
      {2016, {". May 16 :", ". April 16 :", ". March 16 :", ". February 16 :", ". January 16 :"}},
      {2015, {". Dec. 15 :", ". Nov. 15 :", ". Oct. 15 :", ". Sept. 15 :", ". July 15 :", ". June 15 :", ". May 15 :", ". April 15 :", ". March 15 :", ". Feb. 15 :"}},
      {2014, {". Dec. 14 :", ". Nov. 14 :", ". Oct. 14 :", ". Sept. 14 :", ". July 14 :", ". June 14 :", ". May 14 :", ". March 14 :", ". Feb 14 :"}},
      {2013, {". Nov 13 :", ". Oct 13 :", ". Sept 13 :", ". July 13 :", ". May 13 :", ". April 13 :", ". March 13 :", ". Feb. 13 :", ". Jan. 13 :"}},
      {2012, {". Dec. 12 :", ". Nov. 12 :", ". Oct. 12 :", ". Sept 12 :", ". July 12 :", ". June 12 :", ". April 12 :", ". March 12 :", ". January 12 :"}},
      {2011, {". December 11 :", ". November 11 :", ". October 11 :", ". July 11 :", ". June 11 :", ". May 11 :", ". April 11 :", ". Feb. 11 :", ". Jan. 11 :"}},
      {2010, {". Dec. 10 :", ". Nov. 10 :", ". Oct. 10 :", ". Sept. 10 :", ". June 10 :", ". April 10 :", ". March 10 :", ". Feb. 10:", ". Jan. 10:"}},
      {2009, {". Nov. 09:", ". Oct. 09:", ". Sept. 09:", ". Feb. 09:", ". Jan. 09:"}},
      {2008, {". Nov. 08:", ". oct. 08:", ". sept. 08:", ". july 08:", ". april 08:"}},
      {2007, {". sept. 07:", ". july 07:", ". april 07:", ". march 07:", ". feb. 07:", ". jan. 07:"}},
      {2006, {". nov. 06:", ". oct. 06:", ". sept. 06:"}},
};

// The news lines of a document or a listing: from the line before the
// opening "Main new features" line, each without the prefix of its channel.
std::vector<std::string> news_lines(const std::string& text, std::size_t prefix, const std::string& end) {
  const std::vector<std::string> all = lines_of(text);
  std::vector<std::string> news;
  bool in = false;
  for (std::size_t i = 0; i < all.size(); ++i) {
    if (!in && i + 1 < all.size() && all[i + 1].find("Main new features implemented in TABULON:") != std::string::npos) in = true;
    if (!in) continue;
    if (all[i].find(end) != std::string::npos) break;
    news.push_back(all[i].size() > prefix ? all[i].substr(prefix) : std::string());
  }
  return news;
}

std::vector<std::string> headings_in(const std::vector<std::string>& news) {
  std::vector<std::string> found;
  for (const std::string& l : news)
    if (l.starts_with(". ")) found.push_back(l);
  return found;
}

// A user matrix of the settings file is shown with its values, in the debug
// file as its nine numbers in a row, in the settings listing and in the
// guide's example in three groups, then its label: a matrix of whole numbers
// without decimals, one of halves with one, its numbers kept apart; where
// every value was rounded to a whole number, 0.5 shown as "0." and -0.5 as
// "-0.", and a negative number touched the one before it ("0.-1.").
TEST(SettingsRuns, UserMatricesShownWithTheirValues) {
  suite_testing::in_scratch_dir here;
  const struct {
    const char* matrix;
    const char* debug;
    const char* listed;
    const char* guide;
  } cases[] = {
      {"0 1 0 1 0 0 0 0 -1", "0.  1.  0.  1.  0.  0.  0.  0. -1.", "  0. 1. 0.   1. 0. 0.   0. 0. -1.",
       "    0.  1.  0.    1.  0.  0.    0.  0. -1."},
      {"0.5 0.5 0  -0.5 0.5 0  0 0 1", "0.5  0.5  0.0 -0.5  0.5  0.0  0.0  0.0  1.0",
       "  0.5 0.5 0.0  -0.5 0.5 0.0   0.0 0.0 1.0", "    0.5  0.5  0.0   -0.5  0.5  0.0    0.0  0.0  1.0"},
  };
  for (const auto& c : cases) {
    empty_folder();
    std::ofstream("tabulon.ini") << "[OPTIONS]\ndebug = 1\n[USER TRANSFORMATION MATRICES]\nmat_1 = " << c.matrix
                                 << " ! the matrix\n";
    ASSERT_EQ(run_tabulon({}, "SETTING\nxx\n"), 0) << suite_testing::read_file("screen.txt");
    const std::string debug = suite_testing::read_file("tabulon_debug.txt");
    EXPECT_NE(debug.find(std::string("\n User matrix # 1                 : ") + c.debug + "   ! the matrix"), std::string::npos)
        << debug;
    const std::string screen = suite_testing::read_file("screen.txt");
    EXPECT_NE(screen.find(std::string("   > MAT_1                      = ") + c.listed + "   !  the matrix\n"), std::string::npos)
        << screen;
    ASSERT_EQ(run_tabulon({"HTML"}), 0);
    const std::string page = suite_testing::read_file("tabulon.html");
    EXPECT_NE(page.find(std::string("\n    MAT_1                        = ") + c.guide + "   !  the matrix\n"), std::string::npos);
  }
}

// The diffractometer's CIF texts in the debug file, as the program lists
// them: the settings reader lists the texts of its preset (a CrysAlis one
// with its detector area and the radiation), the DEBUG keyword of a job the
// shorter list of that preset (the SuperNova none), both with the programs.
TEST(SettingsRuns, DiffractometerTextsInTheDebugFile) {
  const std::vector<std::string> radiation = {"RADIATION_wavelength", "RADIATION_type", "RADIATION_source",
                                              "RADIATION_monochromator", "RADIATION_probe"};
  const std::vector<std::string> programs = {"COMPUTING_data_collection", "COMPUTING_cell_refinement",
                                             "COMPUTING_data_reduction"};
  const std::vector<std::string> crysalis = {"MEASUREMENT_device_type", "MEASUREMENT_method", "DIFFRACTION_detector",
                                             "DIFFRACTION_detector_area"};
  const std::vector<std::string> apex = {"MEASUREMENT_device_type", "MEASUREMENT_method", "MEASUREMENT_detector"};
  const auto join = [](std::initializer_list<std::vector<std::string>> parts) {
    std::vector<std::string> all;
    for (const auto& p : parts) all.insert(all.end(), p.begin(), p.end());
    return all;
  };
  struct Case {
    const char* diffractometer;
    std::vector<std::string> at_reading, at_keyword;
    const char* device_type;
    const char* program;
  } cases[] = {
      {"Excalibur", join({crysalis, radiation, programs}), join({crysalis, programs}), "'CCD Saphire 3 Xcalibur'",
       "'CrysAlis CCD, Oxford Diffraction Ltd.,Version 1.171.26'"},
      {"SuperNova", join({crysalis, radiation, programs}), programs, "'SuperNova, Dual, Cu at zero, Atlas'",
       "'CrysAlisPro, Agilent Technologies,Version 1.171.36'"},
      {"APEX", join({apex, radiation, programs}), join({apex, radiation, programs}), "'APEXII, Bruker-AXS'",
       "'Bruker APEX2 (Bruker, 2014)'"},
  };
  for (const Case& c : cases) {
    suite_testing::in_scratch_dir here;
    empty_folder();
    std::ofstream("tabulon.ini") << "[DEVICE]\ndiffractometer = " << c.diffractometer << "\n";
    std::ofstream("job.cfl") << "&DEBUG\n";
    ASSERT_EQ(run_tabulon({"job.cfl", "DEBUG"}), 0) << suite_testing::read_file("screen.txt");
    // The labels after each DEVICE_wave line, up to the data-reduction program, with their values.
    std::vector<std::vector<std::string>> listings;
    std::map<std::string, std::string> values;
    bool in = false;
    for (const std::string& l : lines_of(suite_testing::read_file("tabulon_debug.txt"))) {
      const std::size_t colon = l.find(" : ");
      const std::string label = colon == std::string::npos ? "" : lsu::trim(lsu::adjustl(l.substr(0, colon)));
      if (label == "DEVICE_wave") {
        listings.emplace_back();
        in = true;
      } else if (in) {
        listings.back().push_back(label);
        values[label] = l.substr(colon + 3);
        in = label != "COMPUTING_data_reduction";
      }
    }
    ASSERT_EQ(listings.size(), 2u) << c.diffractometer << suite_testing::read_file("tabulon_debug.txt");
    EXPECT_EQ(listings[0], c.at_reading) << c.diffractometer;
    EXPECT_EQ(listings[1], c.at_keyword) << c.diffractometer;
    EXPECT_EQ(values["MEASUREMENT_device_type"], c.device_type);
    EXPECT_EQ(values["COMPUTING_cell_refinement"], c.program);
  }
}

// NO_HKL and INCLUDE_HKL on the command line decide the inclusion of the
// reflection file, whatever the settings file's key says.
TEST(SettingsRuns, CommandLineChoiceOfTheReflectionFileStands) {
  struct Case {
    std::vector<std::string> args;
    const char* ini;
    const char* value;
  } cases[] = {{{"NO_HKL"}, "1", "0"}, {{"INCLUDE_HKL"}, "0", "1"}, {{}, "1", "1"}, {{}, "0", "0"}};
  for (const Case& c : cases) {
    suite_testing::in_scratch_dir here;
    empty_folder();
    std::ofstream("tabulon.ini") << "[OPTIONS]\ninclude_hkl_file = " << c.ini << "\n";
    ASSERT_EQ(run_tabulon(c.args, "SETTING\nxx\n"), 0);
    const std::string screen = suite_testing::read_file("screen.txt");
    EXPECT_NE(screen.find(std::string("     > include_HKL_file           = ") + c.value + " "), std::string::npos)
        << c.ini << "\n" << screen;
  }
}

TEST(NewsRuns, WholeTextInItsFixedStructure) {
  for (const bool expert : {true, false}) {
    suite_testing::in_scratch_dir here;
    empty_folder();
    if (expert) std::ofstream("tabulon.ini") << "[OPTIONS]\nexpert_mode = Yes\n";
    ASSERT_EQ(run_tabulon({"NEWS"}), 0);
    // The document's lines carry the three blanks of the news lines.
    std::vector<std::string> news = news_lines(suite_testing::read_file("TABULON_news.txt"), 3, "TABULON news are stored");
    news.pop_back();  // the blank line before the closing line
    EXPECT_EQ(news.size(), expert ? 784u : 759u);
    ASSERT_GT(news.size(), 6u);
    EXPECT_EQ(std::vector<std::string>(news.begin(), news.begin() + 6),
              (std::vector<std::string>{"", "  Main new features implemented in TABULON:",
                                        "  (for more details, see the TABULON manual (MAN keyword))", "", news[4], ""}));
    std::vector<std::string> all;
    for (const auto& [year, list] : Headings) all.insert(all.end(), list.begin(), list.end());
    EXPECT_EQ(headings_in(news), all);
    std::string entry;
    int markers = 0;
    for (std::size_t i = 6; i < news.size(); ++i) {
      const std::string& l = news[i];
      EXPECT_LE(l.size(), 81u) << l;
      if (l.starts_with(". ")) {
        EXPECT_EQ(news[i - 1], "") << l;
        EXPECT_TRUE(news[i + 1].starts_with("  # ")) << l;
        entry = l;
      } else if (l == "    [only in EXPERT mode]") {
        ++markers;
        EXPECT_TRUE(entry == ". April 13 :" || entry == ". Sept 12 :" || entry == ". July 12 :") << entry;
      } else if (!l.empty()) {
        EXPECT_TRUE(l.starts_with("  # ") || l.starts_with("    ")) << l;
      }
    }
    EXPECT_EQ(markers, expert ? 3 : 0);
  }
}

// A year as two or four digits, or longer and cut to four, selects its
// group; a year outside the table leaves the opening lines alone.
TEST(NewsRuns, YearSelection) {
  const struct {
    const char* argument;
    int year;
  } cases[] = {{"15", 2015}, {"2015", 2015}, {"20150", 2015}, {"06", 2006}, {"2005", 0}};
  for (const auto& c : cases) {
    suite_testing::in_scratch_dir here;
    empty_folder();
    ASSERT_EQ(run_tabulon({}, std::string("NEWS ") + c.argument + "\nexit\n0\n"), 0);
    // The listing lines carry the two blanks of the screen and the three of the news.
    const std::vector<std::string> news = news_lines(suite_testing::read_file("screen.txt"), 5, "> Enter keyword:");
    std::vector<std::string> expected;
    for (const auto& [year, list] : Headings)
      if (year == c.year) expected = list;
    EXPECT_EQ(headings_in(news), expected) << c.argument;
    EXPECT_GE(news.size(), 6u) << c.argument;
  }
}

// A keyword file named html.cfl (or HTM_BROWSE.cfl) is run, where the name
// was taken for the HTML word and the guide was written in its place.
TEST(GuideRuns, KeywordFileNamedLikeTheWordIsRun) {
  for (const char* name : {"html.cfl", "HTM_BROWSE.cfl"}) {
    suite_testing::in_scratch_dir here;
    empty_folder();
    std::ofstream(name) << "CELL 5 6 7 90 90 90\nWRITE_CELL\n";
    ASSERT_EQ(run_tabulon({name}), 0) << name;
    EXPECT_FALSE(std::filesystem::exists("tabulon.html")) << name;
    EXPECT_NE(suite_testing::read_file("screen.txt").find("unit cell volume :          210.00 A3"), std::string::npos)
        << name << suite_testing::read_file("screen.txt");
  }
}

TEST(GuideRuns, EntriesAnchoredByTitleAndExamplesListed) {
  suite_testing::in_scratch_dir here;
  empty_folder();
  ASSERT_EQ(run_tabulon({"HTML"}), 0);
  const std::string page = suite_testing::read_file("tabulon.html");
  // Every entry ends with its rule; no anchor holds the title's "> ".
  int rules = 0;
  for (std::size_t p = page.find("[return to keywords list]</a>\n<hr></pre>\n"); p != std::string::npos;
       p = page.find("[return to keywords list]</a>\n<hr></pre>\n", p + 1))
    ++rules;
  EXPECT_EQ(rules, 156);
  EXPECT_EQ(page.find("<A NAME=\"> "), std::string::npos);
  // An entry is anchored by its title keyword, then by list names it stands for.
  for (const char* title : {"DIST_DHA", "CREATE_PCR", "DIAG", "NIGGLI_CELL", "UB_MAT", "REF_D8V_Cu"})
    EXPECT_TRUE(std::regex_search(page, std::regex(std::string("<A NAME=\"") + title + "\"></A>\n(<A NAME=\"[^\"]+\"></A>\n)*" +
                                                   "<p class='title_3'>  &gt; " + title + ":</p>")))
        << title;
  // The nine example files, in order.
  std::vector<std::string> examples;
  const std::regex example("<li class=\"item\"><a href=\"[^\"]*/(tabulon[^/\"]*|rint)\\.cfl\">  ([^<]*)</a>");
  for (auto it = std::sregex_iterator(page.begin(), page.end(), example); it != std::sregex_iterator(); ++it)
    examples.push_back((*it)[1].str() + ": " + (*it)[2].str());
  EXPECT_EQ(examples,
            (std::vector<std::string>{
                "rint: Calculation of internal R factor from hkl data included in a import.cif file",
                "tabulon_pnma: Pnma space group information",
                "tabulon_pbnm_pnma: Transformation from Pbnm to Pnma space group",
                "tabulon_si_x: Simulation of a X-ray diffraction pattern for Si",
                "tabulon_si_x_100: Simulation of a X-ray diffraction pattern for Si (particles size=100A)",
                "tabulon_si_n: Simulation of a neutron diffraction pattern for Si",
                "tabulon_y2o3: Atom connectivity in Y2O3",
                "tabulon_y2o3_bvs: Bond valence calculation in Y2O3",
                "tabulon_ambi_mu: X-ray absorption coefficient calculation (case of ammonium bitartrate)"}));
  for (const char* text : {"Lattix:</a>\n<font color=\"black\">", "</font>\n</ul>\n\n<br>\n",
                           "    <font color=\"darkred\">[PATTERN SIMULATION (Pseudo-Voigt profile)]  </font>\n",
                           "&nbsp;&nbsp;Tabulon download and links</a>\n", "&nbsp;&nbsp;Linux version</a>\n</ul>"})
    EXPECT_NE(page.find(text), std::string::npos) << text;
}

// Each entry of the manual names the keywords that must come before its own,
// as the calculations check them, and says what each option of a selection
// does; its names stand in lines of at most 72 characters, and each form of a
// keyword has its own arguments, meaning and example.
TEST(ManualRuns, EntriesNameTheKeywordsTheyNeed) {
  suite_testing::in_scratch_dir here;
  empty_folder();
  ASSERT_EQ(run_tabulon({"HELP", "MU", "RINT", "ABSENT_HKL", "CONN", "WRITE_CELL", "ANG", "APPLY_OP", "CELL"}), 0);
  const std::string first = suite_testing::read_file("TABULON_manual.txt");
  ASSERT_EQ(run_tabulon({"HELP", "SORT", "SHELL", "MERGE"}), 0);
  const std::string manual = first + suite_testing::read_file("TABULON_manual.txt");
  const struct {
    const char* entry;
    std::vector<std::string> lines;  // consecutive lines of the entry
  } cases[] = {
      {"MU", {"      . meaning:             absorption coefficient calculation",
              "      . mandatory keywords:  CELL, WAVE, CONT / CHEM"}},
      {"RINT", {"      . mandatory keywords:  SPGR (or a crystal system as argument), FILE, CELL, WAVE"}},
      {"ABSENT_HKL", {"                             . arg = OUT: the reflections are listed",
                      "                             . arg = WRITE: the reflections are written in a file named",
                      "                                     after the hkl file with \"_ABSENT.hkl\""}},
      {"ABSENT_HKL", {"      . mandatory keywords:  FILE, SPGR"}},
      {"CONN", {"      . mandatory keywords:  CELL, SPGR, ATOM"}},
      {"WRITE_CELL", {"      . mandatory keyword:   CELL"}},
      // The orders and shells of d need the cell, as those of sin(theta)/lambda and theta do.
      {"SORT", {"      . mandatory keyword:   FILE (and CELL for the D, STL and THETA orders, WAVE for the",
                "                             STL and THETA ones)"}},
      {"SHELL", {"      . mandatory keyword:   FILE (and CELL for the D, STL and THETA shells, WAVE for the",
                 "                             STL and THETA ones)"}},
      {"MERGE", {"      . arguments:           optional argument: the Laue class whose equivalents are merged",
                 "                             (-1, 2/M, MMM, 4/M, 4/MMM, -3, -3M1, -31M, 6/M, 6/MMM, M-3,"}},
      {"MU", {"      . identical keywords:  ABSORPTION, ABSORPTION_CALC, CALC_ABSORPTION,",
              "                             MU, CALC_MU, MU_CALC"}},
      // Each form of the keyword with its arguments, meaning and example.
      {"ANG", {"      . arguments:           three atom labels: the angle at the second atom",
               "      . meaning:             angle between three atoms",
               "      . example:             ANG C8 C10 C9",
               "    or",
               "      . arguments:           four atom labels: the angle between the bonds 1-2 and 3-4",
               "      . meaning:             angle between two bonds given by two atoms each",
               "      . example:             ANG C1 C2 C3 C4"}},
      {"APPLY_OP", {"      . arguments:           no argument: the operators given by SYMM apply to the atoms",
                    "                             given by ATOM",
                    "      . meaning:             applies the symmetry operators given by SYMM to the input atoms"}},
  };
  for (const auto& c : cases) {
    std::string block;
    for (const std::string& l : c.lines) block += l + "\n";
    EXPECT_NE(manual.find(block), std::string::npos) << c.entry << "\n" << manual;
  }
  // An input keyword needs nothing before it.
  const std::size_t cell = first.find("    > CELL:");
  ASSERT_NE(cell, std::string::npos);
  EXPECT_EQ(first.find("mandatory keyword", cell), std::string::npos);
}

// The facility lines of the presentation text, as HEADER, the full manual
// and the HTML guide write it: each of the facilities, molecular weight and
// density and the conversion of displacement parameters among them (both were
// left out), the hkl files among the transformations and the absorption for
// X-rays and neutrons, the same lines in the three.
TEST(ManualRuns, PresentationListsEveryFacility) {
  suite_testing::in_scratch_dir here;
  empty_folder();
  // The lines from the heading to the closing "...", each without the prefix of its channel.
  const auto facilities = [](const std::string& text, std::size_t prefix) {
    std::vector<std::string> block;
    bool in = false;
    for (const std::string& l : lines_of(text)) {
      const std::string line = l.size() > prefix ? l.substr(prefix) : std::string();
      if (line == "    Facilities implemented in Tabulon:") in = true;
      if (!in) continue;
      block.push_back(line);
      if (line.starts_with("     ...")) break;
    }
    return block;
  };
  std::ofstream("h.cfl") << "HEADER\n";
  ASSERT_EQ(run_tabulon({"h.cfl"}), 0);
  const std::vector<std::string> header = facilities(suite_testing::read_file("screen.txt"), 2);
  ASSERT_EQ(header.size(), 23u) << suite_testing::read_file("screen.txt");
  std::string joined;
  for (const std::string& l : header) joined += " " + lsu::trim(lsu::adjustl(l));
  for (const char* facility :
       {". unit cell volume", ". space group information: features, Wyckoff positions, symmetry operators, extinction",
        "of reflections, with a propagation vector", ". generation of hkl lists", "for X-rays, neutrons and electrons",
        ". simulation of X-ray and neutron powder diffraction patterns",
        "distances and angles, connectivity, bond valence sums, centroids", ". atomic data:",
        ". molecular weight and density", ". absorption coefficient and transmission of a crystal, for X-rays and neutrons",
        ". transformations of the cell, of the atomic coordinates and of hkl files", "hkl files", "sorting",
        ". search for the systematic extinctions and for the space group", ". conversion of displacement parameters",
        ". HTML report from a CIF file"})
    EXPECT_NE(joined.find(facility), std::string::npos) << facility << "\n" << joined;
  ASSERT_EQ(run_tabulon({"HELP"}), 0);
  EXPECT_EQ(facilities(suite_testing::read_file("TABULON_manual.txt"), 2), header);
  ASSERT_EQ(run_tabulon({"HTML"}), 0);
  EXPECT_EQ(facilities(suite_testing::read_file("tabulon.html"), 0), header);
}

// The keyword manual gives what the reader takes: each key of SORT that its
// entry names sorts the file, the arguments SHELX and ONE_LINE of
// WRITE_SYM_OP that it now names give their lists, and each identical keyword
// it lists is WRITE_SYM_OP (it gave SORT the keys F2, SIG and I/SIG, which
// the reader refuses, WRITE_SYMP, which it does not know, and no argument).
TEST(ManualRuns, SortAndWriteSymOpTakeWhatTheirEntriesName) {
  suite_testing::in_scratch_dir here;
  empty_folder();
  ASSERT_EQ(run_tabulon({"HELP", "SORT", "WRITE_SYM_OP"}), 0);
  const std::string manual = suite_testing::read_file("TABULON_manual.txt");
  // The identical keywords of WRITE_SYM_OP, as its entry lists them.
  std::vector<std::string> names;
  const std::size_t at = manual.find(". identical keywords:", manual.find("> WRITE_SYM_OP:"));
  ASSERT_NE(at, std::string::npos) << manual;
  std::istringstream list(manual.substr(at, manual.find("    > ", at) - at));
  for (std::string word; list >> word;) {
    if (word.back() == ',') word.pop_back();
    if (word.starts_with("WRITE_")) names.push_back(word);
  }
  EXPECT_EQ(names.size(), 6u) << manual;
  for (const char* key : {"D", "STL", "THETA", "INT", "ISIG", "PLOT", "OUT_n"})
    EXPECT_NE(manual.find(key, manual.find("> SORT:")), std::string::npos) << key;
  for (const char* word : {"SHELX", "ONE_LINE"})
    EXPECT_NE(manual.find(word, manual.find("> WRITE_SYM_OP:")), std::string::npos) << word;
  std::ofstream("r.hkl") << "   1   0   0  100.00    1.00\n   1   1   1   20.00    2.00\n   2   0   0  300.00    3.00\n";
  std::string typed = "CELL 5 6 7 90 90 90\nWAVE 0.71073\nSPGR P 21/c\nFILE r.hkl NO_STAT\n";
  for (const char* key : {"D", "STL", "THETA", "INT", "ISIG"}) typed += std::string("SORT ") + key + "\n0 0\n";
  typed += "WRITE_SYM_OP SHELX\nWRITE_SYM_OP ONE_LINE\n";
  for (const std::string& n : names) typed += n + "\n";
  ASSERT_EQ(run_tabulon({}, typed + "exit\n0\n"), 0) << suite_testing::read_file("screen.txt");
  const std::string screen = suite_testing::read_file("screen.txt");
  for (const char* refusal : {"Unknown", "Warning"}) EXPECT_EQ(screen.find(refusal), std::string::npos) << screen;
  for (const char* order : {"r_sort_d.hkl", "r_sort_stl.hkl", "r_sort_theta.hkl", "r_sort_i.hkl", "r_sort_isig.hkl"})
    EXPECT_TRUE(fs::exists(order)) << order << "\n" << screen;
  EXPECT_NE(screen.find("  SYMM -x,y+1/2,-z+1/2\n"), std::string::npos) << screen;
  EXPECT_NE(screen.find("  Symmetry operators (for Symmetry Calculator [Tabulo]):\n"), std::string::npos) << screen;
  EXPECT_EQ(tabulon_runs::count_of(screen, ">>> SYMMETRY OPERATORS FOR: P 21/C <<<"), int(names.size())) << screen;
}

// A block of the keyword manual as its text file shows it: the title, the
// first example, the keywords it needs given before it and the names of its
// identical-keywords field.
struct Manual_Block {
  std::string title, example, needs;
  std::vector<std::string> names;
};

std::vector<Manual_Block> manual_blocks(const std::string& manual) {
  std::vector<Manual_Block> blocks;
  std::string field;  // the field whose value runs on, if any
  for (const std::string& line : lines_of(manual)) {
    const std::string l = line.size() > 2 ? line.substr(2) : std::string();
    if (l.starts_with("  > ") && l.ends_with(":")) {
      blocks.push_back({l.substr(4, l.size() - 5), "", "", {}});
      continue;
    }
    if (blocks.empty()) continue;
    const bool continued = l.starts_with(std::string(27, ' ')) && !lsu::is_blank(l);
    if (!continued) field = l.size() > 27 && l.starts_with("    . ") ? l.substr(6, l.find(':') - 6) : "";
    const std::string value = l.size() > 27 ? lsu::trim(l.substr(27)) : std::string();
    if ((field == "example" || field == "examples") && blocks.back().example.empty()) blocks.back().example = value;
    if (field.starts_with("mandatory keyword")) blocks.back().needs += " " + value;
    if (field != "identical keywords") continue;
    std::istringstream words(value);
    for (std::string w; words >> w;) blocks.back().names.push_back(w.back() == ',' ? w.substr(0, w.size() - 1) : w);
  }
  return blocks;
}

// The screen after the last command echoed, where the command's answer begins.
std::string answer_of_last_command(const std::string& screen) {
  const std::size_t echo = screen.rfind(">> Input command: ");
  return echo == std::string::npos ? screen : screen.substr(screen.find('\n', echo));
}

// Every name that the manual shows as an identical keyword of an entry does
// what the entry's title does: typed at the prompt after the same lines, with
// the arguments of the entry's first example, it gives the title's answer
// (the parser that a keyword file read whole uses is the same), and MAN of
// it prints the title's entry (the names of the
// DIST_MULT and DIST_PLUS blocks print the DIST entry that holds them). The
// reader refused FINDHKL, INITIALIZATION, READ_HTML_REPORT, READ_NREPORTHTML,
// READ_TIDY_OUTPUT, READ_TIDY_OUTPUT_FILE, REF_D8_VENTURE_CU and _Mo,
// WRITE_SPGR, WRITE_UIJ, OUTPUT_BEAM and OUTPUT_INCIDENT_BEAM as unknown, cut
// SINTHETA/WAVE at its slash, and took SPACE_GROUP_INFO for another listing;
// the help refused 66 of the names, the ones of more than 19 characters
// among them.
TEST(ManualRuns, EveryIdenticalKeywordDoesWhatItsEntryDoes) {
  suite_testing::in_scratch_dir here;
  empty_folder();
  ASSERT_EQ(run_tabulon({"MAN"}), 0);
  const std::vector<Manual_Block> blocks = manual_blocks(suite_testing::read_file("TABULON_manual.txt"));
  std::set<std::string> shown;
  for (const Manual_Block& b : blocks) shown.insert(b.names.begin(), b.names.end());
  EXPECT_GT(shown.size(), 400u);
  for (const char* name : {"SINTHETA/WAVE", "JOBTYP", "REF_D8_VENTURE_Mo", "DIST_+", "WRITE_SYMMETRY_OPERATORS"})
    EXPECT_EQ(shown.count(name), 1u) << name;
  const char* const files[] = {"job.fcf", "job.hkl", "data.raw", "run1.hkl", "run2.hkl", "data.p4p", "structure.cel",
                               "job.cif", "faces.txt", "job.ins", "job.rep", "job.pcr", "tidy.out", "my_struct.cif"};
  const std::string prelude =
      "CELL 5.4321 7.6543 10.9876 90 101.234 90\nWAVE 0.71073\nSPGR P 21/c\nATOM C1 C 0.1 0.2 0.3\n"
      "ATOM C2 C 0.2 0.2 0.3\nATOM C3 C 0.3 0.2 0.3\nATOM C4 C 0.4 0.2 0.3\nATOM C5 C 0.5 0.2 0.3\n"
      "ATOM C6 C 0.6 0.2 0.3\nATOM C8 C 0.1 0.4 0.3\nATOM C9 C 0.1 0.5 0.3\nATOM C10 C 0.1 0.6 0.3\n"
      "ATOM O1 O 0.3 0.3 0.3\nATOM N1 N 0.3 0.4 0.3\nATOM FE1 FE 0 0 0\n";
  // The answers to lines typed in one session, each after a RESET and the
  // prelude, with the reflection file when the keyword needs one, and the
  // exit status of the session.
  const std::string next = "TITL next line\n";
  const auto answers = [&](const std::vector<std::string>& lines, bool reflections) {
    empty_folder();
    for (const char* f : files) std::ofstream{f};
    std::ofstream("r.hkl") << "   1   0   0  100.00    1.00\n   1   1   1   20.00    2.00\n   2   0   0  300.00    3.00\n"
                              "   0   2   0   50.00    3.00\n   0   0   2   70.00    3.00\n";
    std::string typed;
    for (const std::string& line : lines)
      typed += next + "RESET\n" + prelude + (reflections ? "FILE r.hkl NO_STAT\n" : "") + line + "\n";
    const int status = run_tabulon({}, typed + "exit\n0\n");
    const std::string screen = suite_testing::read_file("screen.txt");
    std::vector<std::string> answered{std::to_string(status)};
    const std::string separator = ">> Input command: " + lsu::u_case(next);
    for (std::size_t at = screen.find(separator); at != std::string::npos;) {
      const std::size_t to = screen.find(separator, at + 1);
      const std::string answer = answer_of_last_command(screen.substr(at, to == std::string::npos ? to : to - at));
      answered.push_back(answer.substr(0, answer.find("> Enter keyword:")));
      at = to;
    }
    return answered;
  };
  std::vector<std::pair<std::string, std::string>> help_requests;  // the name, and the title its entry is under
  std::set<std::string> titles;
  int compared = 0;
  for (const Manual_Block& b : blocks) {
    if (b.names.empty() || !titles.insert(b.title).second) continue;
    // The arguments of the first example; none for the keywords that would start an outside program.
    const std::size_t blank = b.example.find(' ');
    const std::string arguments = b.title == "SYST" || b.title == "WEB" || blank == std::string::npos ? "" : b.example.substr(blank);
    // The reflections, for the keywords that read them or check a group against them.
    const bool reflections = b.needs.find("FILE") != std::string::npos || b.needs.find("SPGR") != std::string::npos;
    help_requests.emplace_back(b.title, b.title);
    std::vector<std::string> lines{b.title + arguments};
    for (const std::string& name : b.names)
      if (name != b.title) help_requests.emplace_back(name, b.title), lines.push_back(name + arguments);
    // Each name's answer beside the title's. Where a line ends the session
    // (EXIT, UPDATE, a file that does not read), each is typed in a session
    // of its own, whose status is compared too.
    std::vector<std::string> got = answers(lines, reflections);
    const bool one_session = got.size() == lines.size() + 1;
    if (!one_session) {
      got.clear();
      for (const std::string& line : lines) {
        const std::vector<std::string> alone = answers({line}, reflections);
        got.push_back(alone[0] + (alone.size() > 1 ? alone[1] : std::string()));
      }
    }
    const std::size_t first = one_session ? 1 : 0;
    for (std::size_t i = 1; i < lines.size(); ++i, ++compared)
      EXPECT_EQ(got[first + i], got[first]) << lines[i] << " typed for " << b.title;
  }
  EXPECT_GT(compared, 250);
  // Typed after a reflection file, SG_INFO checks its group against the
  // reflections: its other names do too.
  const std::vector<std::string> group_info = answers({"SG_INFO", "SP_INFO", "SPACE_GROUP_INFO", "LIST_SPACE_GROUP_INFO"}, true);
  ASSERT_EQ(group_info.size(), 5u);
  for (std::size_t i = 2; i < group_info.size(); ++i) EXPECT_EQ(group_info[i], group_info[1]) << i;
  // Each MAN request prints what MAN of its title printed.
  empty_folder();
  std::string typed;
  for (const auto& [name, title] : help_requests) typed += "MAN " + name + "\n";
  ASSERT_EQ(run_tabulon({}, typed + "exit\n0\n"), 0);
  const std::string screen = suite_testing::read_file("screen.txt");
  EXPECT_EQ(screen.find("unknown"), std::string::npos) << screen;
  std::vector<std::string> printed;  // from each request's echo to the prompt after it
  for (std::size_t at = screen.find(">> Input command: MAN "); at != std::string::npos;
       at = screen.find(">> Input command: MAN ", at + 1)) {
    const std::size_t from = screen.find('\n', at);
    printed.push_back(screen.substr(from, screen.find("> Enter keyword:", from) - from));
  }
  ASSERT_EQ(printed.size(), help_requests.size());
  std::map<std::string, std::string> entry_of_title;
  for (std::size_t i = 0; i < printed.size(); ++i) {
    const auto& [name, title] = help_requests[i];
    if (name == title) entry_of_title[title] = printed[i];
    EXPECT_EQ(printed[i], entry_of_title[title]) << "MAN " << name << " for " << title;
  }
}

// The settings listing shows skip_start_menu as the settings file gives it,
// whether the start menu was skipped or not (after the skipped menu it
// listed "skip_start_menu = 0 ! Start menu ON").
TEST(SettingsRuns, SkipStartMenuIsListedAsGiven) {
  const struct {
    const char* value;
    const char* typed;  // the menu's choice, when it is shown
    const char* line;
  } cases[] = {{"1", "", "     > skip_start_menu            = 1           ! Skip start menu\n"},
               {"0", "1\n", "     > skip_start_menu            = 0           ! Start menu ON\n"}};
  for (const auto& c : cases) {
    suite_testing::in_scratch_dir here;
    empty_folder();
    std::ofstream("tabulon.ini") << "[OPTIONS]\nskip_start_menu = " << c.value << "\n";
    ASSERT_EQ(run_tabulon({}, std::string(c.typed) + "SETTING\nexit\n0\n"), 0);
    const std::string screen = suite_testing::read_file("screen.txt");
    EXPECT_NE(screen.find(c.line), std::string::npos) << c.value << "\n" << screen;
    // The menu stands before the first prompt only when it is not skipped.
    const std::size_t menu = screen.find("TABULON main menu"), prompt = screen.find("> Enter keyword:");
    ASSERT_NE(prompt, std::string::npos);
    EXPECT_EQ(menu < prompt, c.value[0] == '0') << c.value << "\n" << screen;
  }
}

}  // namespace

// The guide's texts read in a browser as they read on the screen: every line
// of the news and the labels of the settings' matrices and shortcuts are in
// the text that an HTML reader takes from the page, their "<", ">" and "&"
// included.
TEST(GuideRuns, TextsReadInTheGuideAsWritten) {
  if (std::system("/usr/bin/python3 -c 'import html.parser' >/dev/null 2>&1") != 0) GTEST_SKIP() << "python3 absent";
  suite_testing::in_scratch_dir here;
  empty_folder();
  std::ofstream("tabulon.ini") << "[USER TRANSFORMATION MATRICES]\nmat_1 = 0 1 0 1 0 0 0 0 -1 ! a<->b & -c\n"
                               << "[USER SHORTCUTS]\nw<a> = WRITE_CELL\n";
  ASSERT_EQ(run_tabulon({"NEWS"}), 0);
  const std::string news = suite_testing::read_file("TABULON_news.txt");
  ASSERT_EQ(run_tabulon({"HTML"}), 0);
  std::ofstream("text.py") << "import html.parser, sys\n"
                              "class T(html.parser.HTMLParser):\n"
                              "    def __init__(self):\n"
                              "        super().__init__(convert_charrefs=True); self.parts = []\n"
                              "    def handle_data(self, d): self.parts.append(d)\n"
                              "t = T(); t.feed(open(sys.argv[1], encoding='latin-1').read())\n"
                              "sys.stdout.write(''.join(t.parts))\n";
  ASSERT_EQ(std::system("/usr/bin/python3 text.py tabulon.html > text.txt 2>&1"), 0) << suite_testing::read_file("text.txt");
  const std::string text = suite_testing::read_file("text.txt");
  // The news lines, from the opening lines to the last item.
  int news_lines = 0;
  bool in_news = false;
  for (const std::string& line : lines_of(news)) {
    in_news = (in_news || line.find("Main new features implemented in TABULON:") != std::string::npos) &&
              line.find("TABULON news are stored") == std::string::npos;
    if (!in_news || !line.starts_with("     ") || lsu::is_blank(line)) continue;
    ++news_lines;
    EXPECT_NE(text.find(line.substr(2) + "\n"), std::string::npos) << line;
  }
  EXPECT_GT(news_lines, 500);
  for (const char* words : {"    . n_eff, r_eff and <r> values\n", "  # new PAUSE keyword: waits for the <Enter> key\n",
                            "!  a<->b & -c\n", "    w<a>                 = WRITE_CELL\n"})
    EXPECT_NE(text.find(words), std::string::npos) << words;
}

// The example settings file of the guide, as tabulon HTML writes it.
std::string guide_example_settings() {
  if (run_tabulon({"HTML"}) != 0) return "";
  const std::string page = suite_testing::read_file("tabulon.html");
  const std::size_t from = page.find("<pre>", page.find("Example of setting file:"));
  if (from == std::string::npos) return "";
  const std::string example = page.substr(from + 5, page.find("<A HREF", from) - from - 5);
  return std::regex_replace(example, std::regex("</?font[^>]*>"), "");
}

// The example settings file of the guide, read as a settings file as the
// guide writes it, its lines indented: every line of its keyed sections is
// taken by a key (no line is said not to be used), its values are the ones
// held, its user matrices the ones of the settings file it was written from
// and its shortcut runs; where its indented [WEB ADDRESS], [DEVICE], [ARRAYS
// DIMENSIONS] and [CREATE INS] were passed over, its indented commented-out
// diffractometers ended [DEVICE], and its matrices were shown rounded to
// whole numbers, 0.5 as 0. A key in a section that does not read it is said
// with its line.
TEST(SettingsRuns, KeysOfTheGuidesExampleAreUsedAndOthersAreSaid) {
  suite_testing::in_scratch_dir here;
  empty_folder();
  const std::string own = "[USER TRANSFORMATION MATRICES]\nMAT_1 = 0.5 0.5 0  -0.5 0.5 0  0 0 1 ! C to P\n"
                          "mat_2 = 0.333333 0 0 0 1 0 0 0 -1 ! a/3\n[USER SHORTCUTS]\nwc = WRITE_CELL\n";
  std::ofstream("tabulon.ini") << own;
  ASSERT_EQ(run_tabulon({}, "SETTING\nEXIT\n0\n"), 0);
  const std::vector<std::string> matrices = {
      "   > MAT_1                      =   0.5 0.5 0.0  -0.5 0.5 0.0   0.0 0.0 1.0   !  C to P\n",
      "   > MAT_2                      =   0.333333 0.000000 0.000000   0.000000 1.000000 0.000000   0.000000 0.000000 "
      "-1.000000   !  a/3\n"};
  for (const std::string& m : matrices) EXPECT_NE(suite_testing::read_file("screen.txt").find(m), std::string::npos) << m;
  const std::string example = guide_example_settings();
  EXPECT_NE(suite_testing::read_file("tabulon.html")
                .find("\n    MAT_1                        =     0.5  0.5  0.0   -0.5  0.5  0.0    0.0  0.0  1.0   !  C to P\n"),
            std::string::npos);
  ASSERT_NE(example.find("\n    [DEVICE]\n"), std::string::npos) << example;
  std::ofstream("tabulon.ini") << example;
  ASSERT_EQ(run_tabulon({}, "SETTING\nCELL 5 6 7 90 90 90\nwc\nEXIT\n0\n"), 0);
  std::string screen = suite_testing::read_file("screen.txt");
  EXPECT_EQ(screen.find("is no key of"), std::string::npos) << example << screen;
  EXPECT_EQ(screen.find("before any section"), std::string::npos) << example << screen;
  std::vector<std::string> listed = {
      "   > QVS        = https://zolta.example.org/qvs\n", "   > TABULON    = https://zolta.example.org/tabulon/\n",
      "   > SARVELINT  = https://zolta.example.org/sarvelint\n", "   > diffractometer = APEXII AXS Bruker\n",
      "   > lab            = ZOLTA (Rennes)\n", "   > radiation      = X_Mo\n", "   > wave_A         = 0.71073\n",
      "   > temperature    = 150(2)\n", "   > team           = ZOLTA\n", "   > hkl_reflections =   200000\n",
      "   > d_max_A        =  3.50 ", "   > Temperature       =  -173.00   !", "   > U_threshold       =     0.10   !",
      "     > create_PAT_PRF   = 1 ", "   > structure_refinement_name       = SHELXL-2014\n",
      "   > N_Pattern_xmax           =  120.00000\n", "    >> Input command: WRITE_CELL\n"};
  listed.insert(listed.end(), matrices.begin(), matrices.end());
  for (const std::string& line : listed) EXPECT_NE(screen.find(line), std::string::npos) << line << screen;
  // A key line before the first header is in no section; an application's line is read anywhere.
  std::ofstream("tabulon.ini") << "wave = 1.5406\n! a comment\nbrowser = mybrowser\n"
                                  "[DEVICE]\ndiffractometer = APEX\ntemprature = 150(2)\n\n[OPTIONS]\npdp_beam = N\n"
                                  "[PATTERN SIMULATION]\npdp_wave = 1.2\n";
  ASSERT_EQ(run_tabulon({}, "exit\n0\n"), 0);
  screen = suite_testing::read_file("screen.txt");
  for (const char* said : {"  > tabulon.ini, line 1: \"wave\" stands before any section: the line is not used\n",
                           "  > tabulon.ini, line 6: \"temprature\" is no key of [DEVICE]: the line is not used\n",
                           "  > tabulon.ini, line 11: \"pdp_wave\" is no key of [PATTERN SIMULATION]: the line is not used "
                           "(pdp_beam and pdp_wave are keys of [OPTIONS])\n"})
    EXPECT_NE(screen.find(said), std::string::npos) << said << screen;
  EXPECT_EQ(tabulon_runs::count_of(screen, "is no key of"), 2) << screen;
  EXPECT_EQ(tabulon_runs::count_of(screen, "before any section"), 1) << screen;
}

// A create_ switch of the settings with nothing to act on in a keyword file
// named on the command line (no structure file read, no cell, no group, no
// atom, no wavelength) is noted once by its key, and the run ends well; a
// switch that can act writes its file. Each such switch failed the run, so
// that the guide's own example settings failed every keyword file.
TEST(SettingsRuns, SwitchesWithNothingToActOnAreNotedAndDoNotFailTheRun) {
  const std::string structure = "TITLE PbSO4\nCELL 8.46685 5.38953 6.94872 90 90 90\nSPGR P n m a\n"
                                "ATOM Pb Pb 0.18738 0.25 0.16728 1.51\nATOM S S 0.0648 0.25 0.68241 0.459\n"
                                "ATOM O1 O -0.09249 0.25 0.59558 2.116\nATOM O2 O 0.19404 0.25 0.54368 1.617\n"
                                "ATOM O3 O 0.08081 0.02706 0.80929 1.432\n";
  const auto note = [](const char* key, const char* missing, const char* file) {
    return std::string("  > ") + key + " = 1: " + missing + ", so no " + file + " is written\n";
  };
  suite_testing::in_scratch_dir here;
  empty_folder();
  const std::string example = guide_example_settings();
  ASSERT_NE(example.find("create_CEL"), std::string::npos) << example;
  const struct {
    std::string settings, lines;
    std::vector<std::string> notes, written;
  } cases[] = {
      {"[COMMAND LINE ARGUMENTS]\ncreate_cel = 1\n", structure, {note("create_CEL", "no structure file was read", "CEL file")}, {}},
      {"[COMMAND LINE ARGUMENTS]\ncreate_pat_prf = 1\ncreate_ace = 1\n", structure,
       {note("create_ACE", "no structure file was read", "ACE file"), note("create_PAT_PRF", "no wavelength is known", "pattern")},
       {}},
      {example, "SETTING\n",
       {note("create_CFL", "no cell is known", "CFL file"), note("create_INS", "no cell is known", "INS file"),
        note("create_TDW", "no space group is known", "TDW file"),
        note("create_CEL", "no structure file was read", "CEL file"),
        note("create_ACE", "no structure file was read", "ACE file"), note("create_PAT_PRF", "no atom is known", "pattern")},
       {}},
      {example, structure,
       {note("create_CEL", "no structure file was read", "CEL file"),
        note("create_ACE", "no structure file was read", "ACE file")},
       {"tabulon_.CFL", "tabulon.ins", "tabulon.TDW", "tabulon_pat.prf"}},
  };
  for (const auto& c : cases)
    for (const char* job : {"s.cfl", "s.txt"}) {
      SCOPED_TRACE(c.settings.substr(0, 60) + " / " + c.lines.substr(0, 12) + " in " + job);
      empty_folder();
      std::ofstream("tabulon.ini") << c.settings;
      std::ofstream(job) << c.lines;
      EXPECT_EQ(run_tabulon({job}), 0);
      const std::string screen = suite_testing::read_file("screen.txt");
      for (const std::string& n : c.notes) EXPECT_EQ(tabulon_runs::count_of(screen, n), 1) << n << screen;
      EXPECT_EQ(tabulon_runs::count_of(screen, ", so no "), int(c.notes.size())) << screen;
      EXPECT_EQ(screen.find("has to be read first"), std::string::npos) << screen;
      for (const std::string& name : c.written) EXPECT_TRUE(fs::exists(name)) << name;
    }
}

// The browser is the program that the BROWSER line of the settings file
// names, started where the settings reader finds it: a file of the current
// folder (BR, ./BR) or a program of the search path (mybrowser), where a
// name of the folder was found but looked for on the path only when it was
// started ("could not be started") and a program of the path was never
// found. READ_NREPORT BROWSE and MAN_HTML BROWSE open their pages in it;
// without one, none named or the one named not there, each says so and
// what it does instead (the report listed as text, the guide left written)
// and fails the run as WEB does, which says it in the same words (where it
// said the program could not be started).
TEST(SettingsRuns, TheBrowserIsTheProgramTheSettingsNameAndOneMissingIsSaid) {
  suite_testing::in_scratch_dir here;
  const std::string browser = "#!/bin/sh\necho \"$@\" >> browsed.txt\n";
  const struct {
    const char* ini;  // the BROWSER line, none when empty
    bool opens;
    const char* said;  // when it does not
  } cases[] = {
      {"BROWSER = BR", true, ""},
      {"BROWSER = ./BR", true, ""},
      {"BROWSER = mybrowser", true, ""},
      {"BROWSER = nosuch", false,
       "  The browser nosuch of the setting file tabulon.ini is not found, in the current folder or on the search path: "},
      {"", false, "  No browser is defined in the setting file tabulon.ini: "},
  };
  for (const auto& c : cases) {
    empty_folder();
    fs::create_directory("bin");
    for (const char* file : {"BR", "bin/mybrowser"}) {
      std::ofstream(file) << browser;
      fs::permissions(file, fs::perms::owner_all);
    }
    std::ofstream("nreport.html") << "<HTML>\n<H3>JOB FILE</H3>\n</HTML>\n";
    std::ofstream("tabulon.ini") << "[EXTERNAL APPLICATIONS]\n" << c.ini << "\nEDITOR = vi\n";
    std::ofstream("job.cfl") << "READ_NREPORT BROWSE\nMAN_HTML BROWSE\n";
    const std::vector<std::string> path = {"PATH=" + (fs::current_path() / "bin").string() + ":/usr/bin:/bin"};
    EXPECT_EQ(run_tabulon({"job.cfl"}, "", path), c.opens ? 0 : 1) << c.ini << "\n" << suite_testing::read_file("screen.txt");
    const std::string screen = suite_testing::read_file("screen.txt");
    if (c.opens) {
      EXPECT_EQ(suite_testing::read_file("browsed.txt"), "nreport.html\ntabulon.html\n") << c.ini << "\n" << screen;
      EXPECT_EQ(screen.find(" >> JOB FILE"), std::string::npos) << c.ini << "\n" << screen;
      continue;
    }
    EXPECT_FALSE(fs::exists("browsed.txt")) << c.ini;
    for (const std::string& said : {std::string(c.said) + "nreport.html is listed here as text.\n",
                                   std::string(c.said) + "tabulon.html is not opened.\n", std::string(" >> JOB FILE\n")})
      EXPECT_NE(screen.find(said), std::string::npos) << c.ini << "\n" << said << screen;
    EXPECT_TRUE(fs::exists("tabulon.html")) << c.ini;
    std::ofstream("job.cfl") << "WEB ZOLTA\n";
    EXPECT_EQ(run_tabulon({"job.cfl"}, "", path), 1) << c.ini << "\n" << suite_testing::read_file("screen.txt");
    EXPECT_NE(suite_testing::read_file("screen.txt").find(std::string(c.said) + "https://"), std::string::npos)
        << c.ini << "\n" << suite_testing::read_file("screen.txt");
    // The guide of the command line alike.
    fs::remove("tabulon.html");
    EXPECT_EQ(run_tabulon({"html_browse"}, "", path), 1) << c.ini << "\n" << suite_testing::read_file("screen.txt");
    EXPECT_TRUE(fs::exists("tabulon.html")) << c.ini;
  }
}

// The guide asked for with BROWSE is opened in the browser once written,
// however it is asked for: a keyword file run line by line or read whole, a
// typed line, the command line; without a browser each way says it is not
// opened and fails the run (a typed session ends well when its user ends it). A keyword file read whole wrote the guide and
// neither opened it nor said a word.
TEST(GuideRuns, BrowseOpensTheGuideHoweverItIsAsked) {
  suite_testing::in_scratch_dir here;
  const struct {
    std::vector<std::string> args;
    const char* file;  // the keyword file of the run, when given
    const char* lines;
    bool opened;
  } cases[] = {
      {{"job.cfl"}, "job.cfl", "MAN_HTML BROWSE\n", true},
      {{"job.txt"}, "job.txt", "HTML BROWSE\n", true},
      {{"job.txt"}, "job.txt", "CELL 5 6 7 90 90 90\nHTML_MAN BROWSE\n", true},
      {{"job.txt"}, "job.txt", "HTML\n", false},
      {{}, nullptr, "HTML BROWSE\nEXIT\n0\n", true},
      {{"html_browse"}, nullptr, "", true},
  };
  for (const bool browser : {true, false}) {
    for (const auto& c : cases) {
      empty_folder();
      std::ofstream("BR") << "#!/bin/sh\necho \"$@\" >> browsed.txt\n";
      fs::permissions("BR", fs::perms::owner_all);
      std::ofstream("tabulon.ini") << (browser ? "BROWSER = ./BR\n" : "EDITOR = vi\n");
      if (c.file) std::ofstream(c.file) << c.lines;
      const std::string name = (c.args.empty() ? std::string("typed") : c.args[0]) + ": " + c.lines + (browser ? "" : " (no browser)");
      const bool asked = c.opened;
      // A session typed at the prompt ends well when its user ends it.
      const int status = asked && !browser && !c.args.empty() ? 1 : 0;
      EXPECT_EQ(run_tabulon(c.args, c.file ? "" : c.lines), status) << name << suite_testing::read_file("screen.txt");
      EXPECT_TRUE(fs::exists("tabulon.html")) << name;
      EXPECT_EQ(suite_testing::read_file("browsed.txt"), asked && browser ? "tabulon.html\n" : "") << name;
      EXPECT_EQ(suite_testing::read_file("screen.txt").find("tabulon.html is not opened.") != std::string::npos, asked && !browser)
          << name << suite_testing::read_file("screen.txt");
    }
  }
}

namespace {

// What each command of a typed session answered, by the line it echoed, from
// the echo to the next prompt.
std::vector<std::pair<std::string, std::string>> session_answers(const std::string& screen) {
  std::vector<std::pair<std::string, std::string>> answers;
  const std::string echo = ">> Input command: ";
  for (std::size_t at = screen.find(echo); at != std::string::npos;) {
    const std::size_t end = screen.find('\n', at);
    const std::size_t next = screen.find(echo, end);
    const std::string answer = screen.substr(end, (next == std::string::npos ? screen.size() : next) - end);
    answers.emplace_back(lsu::trim(screen.substr(at + echo.size(), end - at - echo.size())),
                         answer.substr(0, answer.find("> Enter keyword:")));
    at = next;
  }
  return answers;
}

// The titles of the manual blocks an answer prints, in order.
std::vector<std::string> printed_titles(const std::string& answer) {
  std::vector<std::string> titles;
  static const std::regex title("\n    > ([^:\n ]+):\n");
  for (auto it = std::sregex_iterator(answer.begin(), answer.end(), title); it != std::sregex_iterator(); ++it)
    titles.push_back((*it)[1]);
  return titles;
}

}  // namespace

// Every keyword the program takes, by its own tables of command and structure
// keywords, is known to the keyword list, the help and the manual (MAN of it
// prints the entry whose identical keywords show it, an entry of a name of
// the list), or, for an expert keyword, to the expert help; and every name
// that the list, the manual, the help or the expert help takes is taken.
// STRUCT, GEN_SAT, VER, SIR, DIR, ACTA_OFF, EXPERT_MODE, USER_MODE and GENR
// ran with no entry, the help calling them unknown; SETTINGS, INITIALIZE,
// LSPGR, TH, GET_MONO, WRITE_MOLECULE and other names ran unknown to their
// entries; the help took SG_INFO_EXTI and LIST_EXTINCTIONS, which the program
// does not, and the expert help named a keyword TDW that it does not have.
TEST(ManualRuns, EveryKeywordTakenIsDocumentedAndEveryNameDocumentedIsTaken) {
  suite_testing::in_scratch_dir here;
  empty_folder();
  std::vector<std::string> taken = calc_shell::command_keyword_aliases();
  for (const std::vector<std::string>& group : calc_shell::structure_keyword_groups())
    taken.insert(taken.end(), group.begin(), group.end());
  // A name with a blank is typed between quotes ("DEBUG ON"), as one of the names without.
  std::erase_if(taken, [](const std::string& n) { return n.find(' ') != std::string::npos; });
  std::sort(taken.begin(), taken.end());
  taken.erase(std::unique(taken.begin(), taken.end()), taken.end());
  EXPECT_GT(taken.size(), 480u);

  ASSERT_EQ(run_tabulon({"KEYS"}), 0);
  std::vector<std::string> listed;
  for (const std::string& l : lines_of(suite_testing::read_file("TABULON_keys.txt")))
    if (l.starts_with("       . ")) listed.push_back(lsu::trim(l.substr(9)));
  EXPECT_EQ(listed.size(), 161u);
  ASSERT_EQ(run_tabulon({"MAN"}), 0);
  const std::vector<Manual_Block> blocks = manual_blocks(suite_testing::read_file("TABULON_manual.txt"));
  ASSERT_EQ(run_tabulon({}, "&HELP_EXPERT\nEXIT\n0\n"), 0);
  std::set<std::string> expert;
  {
    const std::string screen = suite_testing::read_file("screen.txt");
    const std::string list = screen.substr(screen.find("List of specific keywords"));
    for (const std::string& l : lines_of(list.substr(0, list.find("List of expert options"))))
      if (l.starts_with("    . ")) {
        std::istringstream names(l.substr(6, 19));
        for (std::string n; names >> n;) expert.insert(lsu::u_case(n.back() == ',' ? n.substr(0, n.size() - 1) : n));
      }
  }
  EXPECT_EQ(expert.count("FST"), 1u);
  EXPECT_EQ(expert.count("TDW"), 0u);
  const auto is_expert = [&](const std::string& n) { return expert.count(n[0] == '&' ? n.substr(1) : n) > 0; };

  // MAN of every name taken and of every name of the list, in one session.
  std::vector<std::string> asked;
  for (const std::string& n : taken)
    if (!is_expert(n)) asked.push_back(n);
  asked.insert(asked.end(), listed.begin(), listed.end());
  std::string typed;
  for (const std::string& n : asked) typed += "MAN " + n + "\n";
  ASSERT_EQ(run_tabulon({}, typed + "EXIT\n0\n"), 0);
  std::map<std::string, std::vector<std::string>> titles_of;  // the blocks MAN of a name prints
  for (const auto& [line, answer] : session_answers(suite_testing::read_file("screen.txt")))
    if (line.starts_with("MAN ")) titles_of[line.substr(4)] = printed_titles(answer);
  std::set<std::string> entries_of_the_list;
  for (const std::string& n : listed) {
    ASSERT_FALSE(titles_of[n].empty()) << "MAN " << n;
    entries_of_the_list.insert(titles_of[n].front());
  }
  std::map<std::string, std::set<std::string>> shown_by;  // the names each block shows, its title among them
  for (const Manual_Block& b : blocks) {
    shown_by[b.title].insert(b.title);
    shown_by[b.title].insert(b.names.begin(), b.names.end());
  }
  for (const std::string& n : taken) {
    if (is_expert(n)) continue;
    const std::vector<std::string>& titles = titles_of[n];
    if (titles.empty()) {
      ADD_FAILURE() << "MAN " << n << " prints no entry";
      continue;
    }
    // Typed names are upper case: REF_D8V_Cu is typed REF_D8V_CU.
    EXPECT_TRUE(std::any_of(titles.begin(), titles.end(), [&](const std::string& t) {
      return std::any_of(shown_by[t].begin(), shown_by[t].end(), [&](const std::string& m) { return lsu::u_case(m) == n; });
    })) << n << " is not shown by the entry " << titles.front();
    EXPECT_EQ(entries_of_the_list.count(titles.front()), 1u) << n << ": its entry " << titles.front() << " has no name in the list";
  }

  // Every name shown, typed in expert mode, is a keyword; the words that end
  // the session each in a session of its own.
  std::set<std::string> shown(listed.begin(), listed.end());
  for (const auto& [title, names] : shown_by)
    for (const std::string& n : names) shown.insert(lsu::u_case(n));
  shown.insert(expert.begin(), expert.end());
  // The names the help takes, by its own table.
  for (const calc_help::Help_Group& g : calc_help::Help_Groups) {
    std::istringstream names(g.names);
    for (std::string n; names >> n;) shown.insert(n);
  }
  const std::set<std::string> ending = {"EXIT", "X", "QUIT", "END", "STOP", "UPDATE", "DOWNLOAD"};
  typed = "EXPERT_MODE\n";
  for (const std::string& n : shown)
    if (!ending.count(n)) typed += n + "\nTITL next\n";
  run_tabulon({}, typed + "EXIT\n0\n");
  std::string unknown = lines_holding(suite_testing::read_file("screen.txt"), {"> Unknown "});
  for (const std::string& n : ending) {
    run_tabulon({}, "EXPERT_MODE\n" + n + "\n0\n");
    unknown += lines_holding(suite_testing::read_file("screen.txt"), {"> Unknown "});
  }
  EXPECT_EQ(unknown, "");
  EXPECT_GT(shown.size(), 470u);
}

// An entry names the arguments its keyword takes, each of which changes what
// the keyword does: the line with it answers otherwise than the keyword alone.
// NEWS, KEYS, MAN_HTML, SHANNON, MAG, SG_INFO and DATA_XRAYS said "no
// argument", USER_MAT had no $label form and MATR two of its four forms.
TEST(ManualRuns, EveryArgumentAnEntryNamesIsTakenAndMovesTheAnswer) {
  suite_testing::in_scratch_dir here;
  const struct {
    const char* keyword;
    const char* argument;
    const char* entry_says;  // in the entry's arguments fields
  } cases[] = {
      {"NEWS", "2006", "a year"},
      {"KEYS", "SG*", "followed or preceded by *"},
      {"MAN", "SG*", "followed or preceded by *"},
      {"MAN_HTML", "BROWSE", "BROWSE"},
      {"SHANNON", "FE", "a chemical element"},
      {"MAG", "FE", "a chemical element"},
      {"SG_INFO", "ALL", "ALL: the extinction rules too"},
      {"DATA_XRAYS", "PLOT", "PLOT"},
      {"DATA_NEUTRONS", "GD_157", "GD_157"},
      {"MAT", "P R", "P R, R P"},
      {"MAT", "-C B A", "combinations of a, b and c"},
      {"MAT", "#3", "# and the number"},
      {"MAT", "-I", "I and -I"},
      {"USER_MAT", "$swap_ab", "$ and the label"},
      {"USER_MAT", "2", "the number of a matrix"},
      {"MONOCLINIC", "NO_OUT", "NO_OUT"},
  };
  empty_folder();
  std::ofstream("tabulon.ini") << "[USER TRANSFORMATION MATRICES]\nmat_1 = 0 1 0 1 0 0 0 0 -1 ! swap_ab\n"
                                  "mat_2 = 0 0 1 1 0 0 0 1 0 ! cab\n";
  std::string typed = "CELL 5.1 6.2 7.3 90 100 90\nSPGR P 21/c\n";
  for (const auto& c : cases)
    typed += "MAN " + std::string(c.keyword) + "\n" + c.keyword + "\nTITL next\n" + c.keyword + " " + c.argument + "\nTITL next\n";
  ASSERT_EQ(run_tabulon({}, typed + "EXIT\n0\n"), 0);
  const auto answers = session_answers(suite_testing::read_file("screen.txt"));
  const auto answer_of = [&](const std::string& line, std::size_t from) {
    for (std::size_t i = from; i < answers.size(); ++i)
      if (answers[i].first == lsu::u_case(line)) return std::pair{answers[i].second, i};
    return std::pair{std::string(), answers.size()};
  };
  std::size_t at = 0;
  for (const auto& c : cases) {
    const std::string k = c.keyword;
    const auto [entry, i] = answer_of("MAN " + k, at);
    const auto [alone, j] = answer_of(k, i);
    const auto [with, n] = answer_of(k + " " + c.argument, j);
    at = n;
    ASSERT_LT(n, answers.size()) << k << " " << c.argument;
    std::string arguments;  // the arguments fields, their lines joined
    bool in = false;
    for (const std::string& l : lines_of(entry)) {
      if (l.size() > 6 && l.substr(2).starts_with("    . ")) in = l.find("argument") != std::string::npos;
      if (in) arguments += " " + lsu::trim(lsu::adjustl(l.size() > 29 ? l.substr(29) : l));
    }
    EXPECT_NE(arguments.find(c.entry_says), std::string::npos) << k << ":" << arguments;
    EXPECT_EQ(lines_holding(with, {"arguments are mandatory", "Argument(s)", "Unknown", "unknown"}), "") << k << " " << c.argument;
    EXPECT_NE(with, alone) << k << " " << c.argument;
  }
}

// A run from the command line, of a keyword file or a document, that could not
// do what it was asked ends with status 1, as a session typed at the prompt
// ends with 0 when its user ends it: UPDATE without a browser, the help of a
// name that no keyword has. UPDATE, HELP NOKEYWORD in a keyword file and
// `tabulon help nokeyword` ended with 0, and HELP QQQ* wrote nothing.
TEST(ManualRuns, RequestsNotCarriedOutFailTheRun) {
  suite_testing::in_scratch_dir here;
  const struct {
    std::vector<std::string> args;
    const char* job;    // the keyword file job.cfl, when given
    const char* typed;  // the session typed at the prompt, when no file
    int status;
    const char* says;
  } cases[] = {
      {{"job.cfl"}, "UPDATE\n", "", 1, "/tabulon_linux is not opened."},
      {{"job.cfl"}, "WEB qvs\n", "", 1, "qvs is not opened."},
      {{"job.cfl"}, "HELP NOKEYWORD\n", "", 1, " ... unknown NOKEYWORD keyword ..."},
      {{"job.cfl"}, "HELP QQQ*\n", "", 1, " ... unknown QQQ* keyword ..."},
      {{"job.cfl"}, "HELP SG*\n", "", 0, "  > SG_INFO:"},
      {{"help", "nokeyword"}, nullptr, "", 1, " ... unknown NOKEYWORD keyword ..."},
      {{"help", "cell"}, nullptr, "", 0, "  > CELL:"},
      {{}, nullptr, "HELP NOKEYWORD\nEXIT\n0\n", 0, " ... unknown NOKEYWORD keyword ..."},
  };
  for (const auto& c : cases) {
    empty_folder();
    if (c.job) std::ofstream("job.cfl") << c.job;
    const std::string name = c.args.empty() ? std::string(c.typed) : c.args[0] + (c.job ? ": " + std::string(c.job) : "");
    EXPECT_EQ(run_tabulon(c.args, c.typed), c.status) << name;
    EXPECT_NE(suite_testing::read_file("screen.txt").find(c.says), std::string::npos) << name;
  }
}

// The manual names the address that UPDATE opens, the one the guide links
// as the executable, and the entries of the data tables cite the published
// sources of their values; where UPDATE named no address, the guide linked
// another one, and no DATA_ entry named a source.
TEST(ManualRuns, UpdateNamesTheAddressItOpensAndDataEntriesTheirSources) {
  suite_testing::in_scratch_dir here;
  empty_folder();
  std::ofstream("BR") << "#!/bin/sh\necho \"$@\" >> browsed.txt\n";
  fs::permissions("BR", fs::perms::owner_all);
  std::ofstream("tabulon.ini") << "BROWSER = ./BR\n";
  std::ofstream("job.cfl") << "UPDATE\n";
  ASSERT_EQ(run_tabulon({"job.cfl"}), 0) << suite_testing::read_file("screen.txt");
  std::string opened = suite_testing::read_file("browsed.txt");
  ASSERT_TRUE(opened.starts_with("https://") && opened.ends_with("\n")) << opened;
  opened.pop_back();
  ASSERT_EQ(run_tabulon({"html"}), 0);
  EXPECT_NE(suite_testing::read_file("tabulon.html").find("<a href=\"" + opened + "\">tabulon_linux (executable)</a>"),
            std::string::npos);
  ASSERT_EQ(run_tabulon({"help", "update", "data_neutrons", "data_xrays", "shannon", "mag", "mendel"}), 0);
  // The entries' words, whatever lines they are laid out on.
  const std::string manual = std::regex_replace(suite_testing::read_file("TABULON_manual.txt"), std::regex("\\s+"), " ");
  for (const std::string& words :
       {"remark: the download address is " + opened + " ",
        std::string("remarks: the elements: Sears, Neutron News 3 (1992) 26-37"),
        std::string("the rare-earth isotopes: Lynn and Seeger, Atomic Data and Nuclear Data Tables 44 (1990) 191-207"),
        std::string("remarks: H, Fe, Cu and Pb: International Tables for Crystallography, Vol. C (1995), pp. 193-199"),
        std::string("the other elements to U: Hubbell and Seltzer, NISTIR 5632"),
        std::string("remark: the effective ionic and crystal radii: Shannon, Acta Crystallographica A32 (1976) 751-767"),
        std::string("remarks: the measured moments p_exp of the iron-group ions: Kittel, Introduction to Solid State "
                    "Physics (Wiley)"),
        std::string("remarks: the X-ray scattering factor coefficients: International Tables for Crystallography, "
                    "Vol. C (1992), Table 6.1.1.4")})
    EXPECT_NE(manual.find(words), std::string::npos) << words << "\n" << manual;
}

// The command-line help names the arguments that the program takes besides
// the documents and jobs of its titles, and each example it gives of them
// does what its group says: the manual of the keywords named, the P4P file
// named by P4P= with its HKL file, ANIS in the SHELXL file of SOLVE_TO_INS,
// the news of one year; where HELP with keywords, P4P=, SOLVE_TO_INS ANIS and
// NEWS with a year were documented nowhere.
TEST(ManualRuns, CommandLineExamplesOfTheirArgumentsDoWhatTheHelpSays) {
  suite_testing::in_scratch_dir here;
  empty_folder();
  ASSERT_EQ(run_tabulon({"cla"}), 0);
  const std::string help = suite_testing::read_file("TABULON_cla.txt");
  const std::string solution = "TITL sol_a\nREM SHELXT solution in P2(1)/c\nREM R1 0.112, Rweak 0.01\n"
                               "CELL 0.71073 10.12 11.23 12.35 90 103.5 90\nZERR 4 0.01 0.01 0.01 0 0.01 0\nLATT 1\n"
                               "SFAC C N\nUNIT 48 8\nL.S. 10\nPLAN 20\nFVAR 1.00\nC1  1 0.1 0.2 0.3 11.0 0.03\nHKLF 4\nEND\n";
  const struct {
    const char* example;  // as the help writes it
    const char* file;     // the file that shows what the run did
    std::vector<std::string> holds, lacks;
  } cases[] = {
      {"tabulon help cell wave", "TABULON_manual.txt", {"  > CELL:\n", "  > WAVE:\n"}, {"  > ABSENT_HKL:\n"}},
      {"tabulon p4p=data.p4p hkl=data.hkl", "screen.txt", {"P4P file name : data.p4p\n", "HKL file name : data.hkl\n"}, {}},
      {"tabulon solve_to_ins anis", "job.ins", {"\nANIS        !\n"}, {}},
      {"tabulon solve_to_ins", "job.ins", {"\nWPDB -2     !\n"}, {"ANIS"}},
      {"tabulon news 2015", "TABULON_news.txt", {". Dec. 15 :"}, {". May 16 :"}},
  };
  for (const auto& c : cases) {
    EXPECT_NE(help.find(std::string("       ex : > ") + c.example + "\n"), std::string::npos) << c.example << "\n" << help;
    empty_folder();
    std::ofstream("struct.cif") << "data_struct\n_cell_length_a 10.1234(5)\n_cell_length_b 11.2345(6)\n"
                                   "_cell_length_c 12.3456(7)\n_cell_angle_alpha 90\n_cell_angle_beta 103.451(7)\n"
                                   "_cell_angle_gamma 90\n_symmetry_space_group_name_H-M 'P 21/c'\n";
    std::ofstream("sol_a.res") << solution;
    std::istringstream words(c.example);
    std::vector<std::string> args;
    for (std::string w; words >> w;) args.push_back(w);
    args.erase(args.begin());
    run_tabulon(args, "20\nn\n");
    const std::string out = suite_testing::read_file(c.file);
    for (const std::string& part : c.holds) EXPECT_NE(out.find(part), std::string::npos) << c.example << ": " << part << "\n" << out;
    for (const std::string& part : c.lacks) EXPECT_EQ(out.find(part), std::string::npos) << c.example << ": " << part << "\n" << out;
  }
}

// The links of the guide to the files of the web site name them in its folder,
// the address and the name joined by one slash (17 links had two).
TEST(GuideRuns, LinksToTheWebSiteJoinItsFolderAndTheFile) {
  suite_testing::in_scratch_dir here;
  empty_folder();
  ASSERT_EQ(run_tabulon({"HTML"}), 0);
  const std::string page = suite_testing::read_file("tabulon.html");
  std::vector<std::string> links;
  static const std::regex href("href=\"(https?://[^\"]+)\"", std::regex::icase);
  for (auto it = std::sregex_iterator(page.begin(), page.end(), href); it != std::sregex_iterator(); ++it)
    links.push_back((*it)[1]);
  int in_site = 0;
  for (const std::string& l : links) {
    EXPECT_EQ(l.find("//", l.find("://") + 3), std::string::npos) << l;
    in_site += l.starts_with("https://zolta.example.org/tabulon/");
  }
  EXPECT_EQ(in_site, 17);
  for (const char* file : {"/tabulon/rint.cfl\"", "/tabulon/tabulon_report.css\"", "/tabulon/linux/tabulon_linux\""})
    EXPECT_NE(page.find(file), std::string::npos) << file;
}
