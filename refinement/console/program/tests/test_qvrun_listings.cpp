// What qvrun's listing says of its input, run on the control files of the
// tests and examples with a line changed: the descriptions of the
// hkl-dependent shift models; the table that corrects the variances of a
// pattern, beside its data file or in the folder; the head lines of a
// multi-pattern file that leave a value out or give weights that weigh
// nothing; and the cell content, ATZ and
// density of fluorapatite, whose occupancies are m/M typed to five or four
// decimals (1/6 as 0.16667), in any order of its atoms; the factors and the
// detector angle of an energy-dispersive pattern without net counts.

#include "qvrun_test_support.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace {

namespace fs = std::filesystem;
using namespace qvrun_test;

// The text with each of the edits made (the text of each must be there once).
std::string edited(std::string text, const std::vector<std::pair<std::string, std::string>>& edits) {
  for (const auto& [from, to] : edits) {
    const std::size_t at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    EXPECT_EQ(text.find(from, at + 1), std::string::npos) << from;
    if (at != std::string::npos) text.replace(at, from.size(), to);
  }
  return text;
}

// The lines of the text from the line after the one that holds head up to
// the line that begins with end.
std::vector<std::string> lines_between(const std::string& text, const std::string& head, const std::string& end) {
  std::vector<std::string> lines;
  const std::size_t at = text.find(head);
  if (at == std::string::npos) return lines;
  std::istringstream rest(text.substr(text.find('\n', at) + 1));
  for (std::string line; std::getline(rest, line) && !line.starts_with(end);) lines.push_back(line);
  return lines;
}

// The example of one cycle; its phase with the line of further switches
// that asks for the shift lines (Sol 1), which stand before the plot range.
const std::pair<std::string, std::string> One_Cycle{" 25  0.10", "  1  0.10"};
const std::string Shift_Head = "   5   0   0   0   0   0   0       1213.0400   0   0\n";
const std::string Shift_More = "   5   0   0   0   0   0   0       1213.0400   0   1\n   0   0   0   1   0   0   0\n";
const std::string Plot_Range = "!  2Th1/TOF1";
const std::string Shift_Line = "   0.00000   0.00000   0.00000";
const std::string Codes_3 = "      0.00      0.00      0.00\n";
const std::string Values_5 = "   0.00000   0.00000   0.00000   0.00000   0.00000\n";
const std::string Codes_5 = "      0.00      0.00      0.00      0.00      0.00\n";
const std::string Values_6 = "   0.00000   0.00000   0.00000   0.00000   0.00000   0.00000\n";
const std::string Codes_6 = "      0.00      0.00      0.00      0.00      0.00      0.00\n";

// The numbers of a line of the listing.
std::vector<double> numbers_of(const std::string& line) {
  std::istringstream words(line);
  std::vector<double> numbers;
  for (double x = 0; words >> x;) numbers.push_back(x);
  return numbers;
}

// The descriptions of the shift models of the listing: those of second and
// fourth order in eight lines, with their coefficients and how many there
// are at most (the triclinic 101, six coefficients of second order and five
// runs of fourth); those of hkl conditions in seven, with the condition and
// the faults they are typical of. After the shift parameters the models of
// second and fourth order list their coefficients as the control file gives
// them, each line of names with its values and codes (the c-unique
// monoclinic -102 its four, five and four), and the models of conditions
// their conditions (-2: two of them); -102, which has none, lists no
// condition, where it listed ten rows of its coefficients as conditions.
TEST(QvrunListings, ShiftModelsAreDescribedWhole) {
  const std::string Values_4 = "   0.01000   0.02000   0.03000   0.04000\n";
  const std::string Codes_4 = "      0.00      0.00      0.00      0.00\n";
  const std::string Fourth_5 = "   0.00100   0.00200   0.00300   0.00400   0.00500\n";
  const std::string Fourth_4 = "  -0.01100   0.01200   0.01300   0.01400\n";
  const struct {
    const char* model;
    std::string lines;
    std::size_t count;
    std::vector<std::string> told;
    std::vector<std::pair<std::string, std::vector<double>>> coefficients;  // names and values
    std::size_t conditions;
  } models[] = {
      {" 101", Shift_Line + "    101\n" + Codes_3 + Values_6 + Codes_6 + Values_5 + Codes_5 + Values_5 + Codes_5 +
                   Values_5 + Codes_5,
       8, {"D2_HKL", "D4_HKL", "H+K+L=2", "H+K+L=4", "at most 21", "(6 + 15)"},
       {{"D2_011      D2_101      D2_110   (Laue: -1)", std::vector<double>(6, 0.0)},
        {"D4_202", std::vector<double>(5, 0.0)},
        {"D4_022      D4_211      D4_121      D4_112      D4_310", std::vector<double>(5, 0.0)},
        {"D4_301      D4_130      D4_103      D4_013      D4_031", std::vector<double>(5, 0.0)}},
       0},
      {"-102", Shift_Line + "   -102\n" + Codes_3 + Values_4 + Codes_4 + Fourth_5 + Codes_5 + Fourth_4 + Codes_4, 8,
       {"D2_HKL", "D4_HKL"},
       {{"D2_200      D2_020      D2_002      D2_110   (Laue:2/m||c)", {0.01, 0.02, 0.03, 0.04}},
        {"D4_400      D4_040      D4_004      D4_220      D4_202", {0.001, 0.002, 0.003, 0.004, 0.005}},
        {"D4_022      D4_112      D4_310      D4_130", {-0.011, 0.012, 0.013, 0.014}}},
       0},
      {"  -2", Shift_Line + "     -2\n" + Codes_3 + "   1   0   0   2   0   0.01000   0.000\n" +
                   "   0   1   1   2   1  -0.02000   0.000\n",
       7, {"Shift(i)", "n1.H+n2.K+n3.L = n4. n + n5", "stacking and twin faults", "TOF", "energy"}, {}, 2},
  };
  for (const auto& m : models) {
    SCOPED_TRACE(m.model);
    const fs::path dir = suite_testing::scratch_path();
    for (const auto& e : fs::directory_iterator(dir)) fs::remove_all(e.path());
    fs::copy_file(fs::path(PBSO4_EXAMPLE) / "PBSO4.CWN", dir / "PBSO4.CWN");
    std::ofstream(dir / "pbso4.pcr") << edited(
        suite_testing::read_file(fs::path(PBSO4_EXAMPLE) / "pbso4.pcr"),
        {One_Cycle, {Shift_Head, Shift_More},
         {Plot_Range, "!   Shift1    Shift2    Shift3    ModS\n" + m.lines + Plot_Range}});
    ASSERT_EQ(Run_Qvrun({"pbso4"}), 0) << Scratch("screen.log");
    const std::string listing = Scratch("pbso4.out");
    const std::vector<std::string> description =
        lines_between(listing, std::string(" => The ") + m.model + "th model for hkl-dependent Shift is used",
                      " => Shift parameters: ");
    ASSERT_EQ(description.size(), m.count) << listing.substr(listing.find(" => The "), 1200);
    EXPECT_EQ(description[0], " =>  Shifts of Bragg reflections according to the expressions: ");
    std::string text;
    for (const std::string& line : description) text += line + "\n";
    for (const std::string& t : m.told) EXPECT_NE(text.find(t), std::string::npos) << t << "\n" << text;
    // what follows the shift parameters and their codes, up to the cell constraints
    std::vector<std::string> after = lines_between(listing, "              Codes : ", " => Cell constraints");
    std::string rest;
    for (const std::string& line : after) rest += line + "\n";
    if (m.coefficients.empty()) {
      EXPECT_EQ(rest.find("Shift coefficients"), std::string::npos) << rest;
    } else {
      ASSERT_EQ(after.size(), 1 + 3 * m.coefficients.size()) << rest;
      EXPECT_EQ(after[0], " => Shift coefficients D2_HKL and D4_HKL, and their codes:");
      for (std::size_t k = 0; k < m.coefficients.size(); ++k) {
        EXPECT_NE(after[1 + 3 * k].find(m.coefficients[k].first), std::string::npos) << after[1 + 3 * k];
        const std::vector<double> values = numbers_of(after[2 + 3 * k]);
        ASSERT_EQ(values.size(), m.coefficients[k].second.size()) << after[2 + 3 * k];
        for (std::size_t i = 0; i < values.size(); ++i) EXPECT_NEAR(values[i], m.coefficients[k].second[i], 1e-9);
        EXPECT_EQ(numbers_of(after[3 + 3 * k]), std::vector<double>(values.size(), 0.0)) << after[3 + 3 * k];
      }
    }
    const std::vector<std::string> conditions =
        lines_between(listing, " => Shift conditions and shift parameters", " => Cell constraints");
    EXPECT_EQ(conditions.size(), m.conditions) << rest;
    if (m.conditions == 2) {
      EXPECT_NE(conditions[0].find("  1H +   0K +   0L =   2n +/-   0 ;    Shift-param:   0.01000"), std::string::npos)
          << conditions[0];
      EXPECT_NE(conditions[1].find("  0H +   1K +   1L =   2n +/-   1 ;    Shift-param:  -0.02000"), std::string::npos)
          << conditions[1];
    }
  }
}

// The line of the text after the first line that holds head.
std::string line_after(const std::string& text, const std::string& head) {
  const std::size_t at = text.find(head);
  if (at == std::string::npos) return {};
  const std::size_t from = text.find('\n', at) + 1;
  return text.substr(from, text.find('\n', from) - from);
}

// The job with fluorapatite's atoms, each with its codes line, in the order
// given (indices into the atoms of the file).
std::string apatite_in_order(const std::string& job, const std::vector<int>& order) {
  std::vector<std::string> atoms;
  std::istringstream lines(job.substr(job.find("!Atom")));
  std::string line;
  std::getline(lines, line);
  for (std::string codes; std::getline(lines, line) && !line.starts_with("!") && std::getline(lines, codes);)
    atoms.push_back(line + "\n" + codes + "\n");
  std::string block, reordered;
  for (const std::string& a : atoms) block += a;
  for (const int k : order) reordered += atoms[std::size_t(k)];
  return edited(job, {{block, reordered}});
}

// The mass of the cell of fluorapatite, Ca10(PO4)6F2, from the standard atomic
// weights, and its density in the cell of the control file.
constexpr double Apatite_Mass = 10 * 40.078 + 6 * 30.973762 + 24 * 15.999 + 2 * 18.998403;  // 1008.595
double apatite_density() {
  const double a = 9.3684, c = 6.8841, volume = a * a * c * std::sqrt(3.0) / 2.0;
  return Apatite_Mass * 1.66054 / volume;
}

struct Case {
  const char* what;
  const char* job;                                         // fap (the tests' data) or pbso4 (the example)
  std::vector<std::pair<std::string, std::string>> edits;  // of its control file
  std::vector<std::pair<std::string, std::string>> files;  // written beside it: name, content
  std::vector<std::string> said;                           // lines of the listing
  std::vector<std::string> unsaid;                         // texts the listing does not hold
  std::vector<int> order = {};                             // of fluorapatite's atoms; empty: as given
  std::map<std::string, int> cell = {};                    // the chemical content of the cell, when checked
};

// A table of variances: header, type and factor, six entries.
std::string variance_table(const std::string& header) {
  return header + "\n   0   0.5\n  10.0 0.1\n  40.0 0.2\n  80.0 0.3\n 120.0 0.2\n 150.0 0.1\n 160.0 0.1\n";
}

const std::pair<std::string, std::string> Weighted{"   1   5   0   2   0   0   0   0", "   1   5   0   2   0   0   3   0"};
const std::pair<std::string, std::string> Apatite_One_Cycle{" 40  0.10", "  1  0.10"};
const std::map<std::string, int> Apatite_Cell{{"CA", 10}, {"P", 6}, {"O", 24}, {"F", 2}};
const std::string Whole_Factor = "    The given occupation factors have been obtained mutiplying m/M by   1.0000";
const std::string Partial = "    The phase contains sites partially occupied";

TEST(QvrunListings, EachInputIsListedAsItReads) {
  std::string bank_2_alone = suite_testing::read_file(fs::path(PBSO4_EXAMPLE) / "PBSO4.CWN");
  bank_2_alone.replace(bank_2_alone.find("\nBANK 1 "), 8, "\nBANK 2 ");
  const std::vector<Case> cases = {
      {"variances corrected by the table beside the data file", "pbso4", {One_Cycle, Weighted},
       {{"PBSO4.CWN.wgt", variance_table("beside the data file")}, {"corr_var.wgt", variance_table("of the folder")}},
       {" => File for modifying variances => PBSO4.CWN.wgt", " => Header: beside the data file"}, {"of the folder"}},
      {"variances corrected by the table of the folder", "pbso4", {One_Cycle, Weighted},
       {{"PBSO4.wgt", variance_table("the name of the data file without its extension")},
        {"corr_var.wgt", variance_table("of the folder")}},
       {" => File for modifying variances => corr_var.wgt", " => Header: of the folder"}, {"without its extension"}},
      // the table under the name of the data file without its extension, which is not looked for:
      // the files that are, named (the listing named corr_var.wgt alone)
      {"a variance table under a name not looked for", "pbso4", {One_Cycle, Weighted},
       {{"PBSO4.wgt", variance_table("the name of the data file without its extension")}},
       {" => WARNING: File corr_var.wgt, for correcting variances, not found!",
        " => WARNING: the files looked for: PBSO4.CWN.wgt (the data file's name with .wgt), then corr_var.wgt",
        " => WARNING: corrected variances are not used!"},
       {"File for modifying variances"}},
      // a GSAS file whose one bank is bank 2 gives that bank, and the listing says so
      {"a GSAS file of bank 2 alone", "pbso4", {One_Cycle}, {{"PBSO4.CWN", bank_2_alone}},
       {" => PBSO4.CWN: The file holds one bank, bank 2 (line 2), and no bank 1: bank 2 is read"}, {}},
      {"a weight line of a word only", "pbso4", {One_Cycle, {"W_PAT   1.000", "W_PAT   abc"}}, {},
       {" => Line 3 (W_PAT) gives no weight for pattern 1: it takes 1.0"}, {"(NPATT)"}},
      {"a weight line with a note", "pbso4", {One_Cycle, {"W_PAT   1.000", "W_PAT   1.000 <- weight of the pattern"}},
       {}, {}, {"gives no"}},
      {"a pattern line without flags", "pbso4",
       {One_Cycle, {"NPATT      1       1 <- Flags for patterns (1:refined, 0: excluded)", "NPATT      1"}}, {},
       {" => Line 2 (NPATT) gives no flag for pattern 1: it takes 1 (refined)"}, {"(W_PAT)"}},
      {"fluorapatite, m/M to five decimals", "fap", {Apatite_One_Cycle}, {}, {Whole_Factor}, {Partial}, {},
       Apatite_Cell},
      {"fluorapatite, its fluorine first and calcium last", "fap", {Apatite_One_Cycle}, {}, {Whole_Factor}, {Partial},
       {6, 1, 2, 3, 4, 5, 0}, Apatite_Cell},
      {"fluorapatite, m/M to four decimals, reversed", "fap",
       {Apatite_One_Cycle, {"0.79000   0.33333", "0.79000   0.3333 "}, {"0.79000   0.16667", "0.79000   0.1667 "}},
       {}, {Whole_Factor}, {Partial}, {6, 5, 4, 3, 2, 1, 0}, Apatite_Cell},
      {"fluorapatite, half its fluorine", "fap", {Apatite_One_Cycle, {"0.79000   0.16667", "0.79000   0.08333"}}, {},
       {Partial}, {Whole_Factor}, {}, {{"CA", 10}, {"P", 6}, {"O", 24}, {"F", 1}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const fs::path dir = suite_testing::scratch_path();
    for (const auto& e : fs::directory_iterator(dir)) fs::remove_all(e.path());
    const bool apatite = std::string(c.job) == "fap";
    const fs::path source = apatite ? fs::path(QVRUN_TEST_DATA) : fs::path(PBSO4_EXAMPLE);
    const std::string data = apatite ? "FAP.XRA" : "PBSO4.CWN";
    fs::copy_file((apatite ? fs::path(PATTERN_TEST_DATA) : source) / data, dir / data);
    std::string job = edited(suite_testing::read_file(source / (std::string(c.job) + ".pcr")), c.edits);
    if (!c.order.empty()) job = apatite_in_order(job, c.order);
    std::ofstream(dir / (std::string(c.job) + ".pcr")) << job;
    for (const auto& [name, content] : c.files) std::ofstream(dir / name) << content;
    ASSERT_EQ(Run_Qvrun({c.job}), 0) << Scratch("screen.log");
    const std::string listing = Scratch(std::string(c.job) + ".out");
    for (const std::string& line : c.said) EXPECT_NE(listing.find("\n" + line + "\n"), std::string::npos) << line;
    for (const std::string& text : c.unsaid) EXPECT_EQ(listing.find(text), std::string::npos) << text;
    if (c.cell.empty()) continue;
    // every count of the content whole, four decimals written; ATZ and the density those of the formula
    const std::string contents = line_after(listing, " => The chemical content of the unit cell is: ");
    std::istringstream content(contents);
    std::map<std::string, double> cell;
    double n = 0;
    for (std::string species, plus; content >> n >> species; content >> plus) {
      EXPECT_LT(std::abs(n - std::round(n)), 1e-9) << n << " " << species;
      cell[species] += n;
    }
    std::map<std::string, int> whole;
    for (const auto& [species, count] : cell) whole[species] = int(std::lround(count));
    EXPECT_EQ(whole, c.cell) << contents;
    if (c.cell.at("F") != 2) continue;
    const std::vector<double> atz = Last_Line_Numbers(listing, " => The suggested value of ATZ is");
    ASSERT_EQ(atz.size(), 1u);
    EXPECT_NEAR(atz[0], Apatite_Mass, 0.005);
    const std::vector<double> density =
        Last_Line_Numbers(listing, " => The density (volumic mass) of the compound is:");
    ASSERT_EQ(density.size(), 1u);
    EXPECT_NEAR(density[0], apatite_density(), 0.001);
  }
}

// A pattern weight below 0, or weights that leave the patterns refined
// nothing to weigh, stop the run before any cycle naming the file, its line
// and the weight, with a status of failure: W_PAT -1 ran with a relative
// contribution of -1.0000, and W_PAT 0 warned and then ended on a singular
// matrix that named a cell parameter.
TEST(QvrunListings, WeightsBelowZeroOrOfNothingStopTheRun) {
  const struct {
    const char* line;
    const char* said;
  } cases[] = {
      {"W_PAT  -1.0", " => W_PAT line, pattern weight 1 is -1.0: a weight must be 0 or more"},
      {"W_PAT   0.000", " => W_PAT line, pattern weight 1 is 0: the pattern refined must have a weight above 0"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    const fs::path dir = suite_testing::scratch_path();
    for (const auto& e : fs::directory_iterator(dir)) fs::remove_all(e.path());
    fs::copy_file(fs::path(PBSO4_EXAMPLE) / "PBSO4.CWN", dir / "PBSO4.CWN");
    std::ofstream(dir / "pbso4.pcr") << edited(suite_testing::read_file(fs::path(PBSO4_EXAMPLE) / "pbso4.pcr"),
                                               {One_Cycle, {"W_PAT   1.000", c.line}});
    EXPECT_NE(Run_Qvrun({"pbso4"}), 0);
    const std::string screen = Scratch("screen.log");
    for (const std::string& line : {std::string(c.said), " =>  '" + std::string(c.line) + "'",
                                    std::string(" => Please check your input file at line:      3 !"),
                                    std::string(" => Control file: pbso4.pcr")})
      EXPECT_NE(screen.find(line + "\n"), std::string::npos) << line << "\n" << screen;
    EXPECT_EQ(screen.find("CYCLE"), std::string::npos) << screen;
  }
}

// An energy-dispersive pattern of counts that its background gives whole
// (the tests' edx.dat, 100 counts at every point on a background of 100):
// its net counts sum to 0, and the conventional factors, each divided by a
// sum of them, are given as 0, as a factor of no observations, where the
// listing, the summary and the screen gave Infinity and NaN. Its detector
// angle is listed as the control file gives it, where the listing gave
// 2 sin(theta) (0.174 for 10 degrees).
TEST(QvrunListings, AFlatEnergyDispersivePatternListsItsAngleAndFiniteFactors) {
  for (const auto& [angle, listed] : {std::pair{"10.000", "    10.000"}, std::pair{"35.000", "    35.000"}}) {
    SCOPED_TRACE(angle);
    const fs::path dir = suite_testing::scratch_path();
    for (const auto& e : fs::directory_iterator(dir)) fs::remove_all(e.path());
    fs::copy_file(fs::path(DRIVER_TEST_DATA) / "edx.dat", dir / "edx.dat");
    std::ofstream(dir / "edx.pcr") << edited(suite_testing::read_file(fs::path(DRIVER_TEST_DATA) / "edx.pcr"),
                                             {{"    10.000   0\n", std::string("    ") + angle + "   0\n"}});
    ASSERT_EQ(Run_Qvrun({"edx"}), 0) << Scratch("screen.log");
    const std::string listing = Scratch("edx.out");
    EXPECT_NE(listing.find(std::string(" => X-rays Energy Dispersive 2theta detector angle: ") + listed + "\n"),
              std::string::npos)
        << listing;
    EXPECT_NE(listing.find(" => Conventional Rietveld Rp,Rwp,Re and Chi2:   0.00      0.00      0.00      0.000"),
              std::string::npos)
        << listing;
    EXPECT_NE(listing.find(" =>  SumYnet, Sum(w Ynet**2):      0.000         0.000"), std::string::npos);
    for (const std::string& text : {listing, Scratch("edx.sum"), Scratch("screen.log")})
      for (const char* word : {"NaN", "Infinity"}) EXPECT_EQ(text.find(word), std::string::npos) << word;
  }
}

}  // namespace
