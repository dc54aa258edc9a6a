// What qvrun's listing says of its input, run on the control files of the
// tests and examples with a line changed: the descriptions of the
// hkl-dependent shift models; the table that corrects the variances of a
// pattern, beside its data file or in the folder; and the head lines of a
// multi-pattern file that leave a value out.

#include "qvrun_test_support.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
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

// The descriptions of the shift models of the listing: those of second and
// fourth order in eight lines, with their coefficients and how many there
// are at most (the triclinic 101, six coefficients of second order and five
// runs of fourth); those of hkl conditions in seven, with the condition and
// the faults they are typical of.
TEST(QvrunListings, ShiftModelsAreDescribedWhole) {
  const struct {
    const char* model;
    std::string lines;
    std::size_t count;
    std::vector<std::string> told;
  } models[] = {
      {" 101", Shift_Line + "    101\n" + Codes_3 + Values_6 + Codes_6 + Values_5 + Codes_5 + Values_5 + Codes_5 +
                   Values_5 + Codes_5,
       8, {"D2_HKL", "D4_HKL", "H+K+L=2", "H+K+L=4", "at most 21", "(6 + 15)"}},
      {"  -2", Shift_Line + "     -2\n" + Codes_3 + "   1   0   0   2   0   0.01000   0.000\n" +
                   "   0   1   1   2   1  -0.02000   0.000\n",
       7, {"Shift(i)", "n1.H+n2.K+n3.L = n4. n + n5", "stacking and twin faults", "TOF", "energy"}},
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
  }
}

struct Case {
  const char* what;
  const char* job;                                         // fap (the tests' data) or pbso4 (the example)
  std::vector<std::pair<std::string, std::string>> edits;  // of its control file
  std::vector<std::pair<std::string, std::string>> files;  // written beside it: name, content
  std::vector<std::string> said;                           // lines of the listing
  std::vector<std::string> unsaid;                         // texts the listing does not hold
};

// A table of variances: header, type and factor, six entries.
std::string variance_table(const std::string& header) {
  return header + "\n   0   0.5\n  10.0 0.1\n  40.0 0.2\n  80.0 0.3\n 120.0 0.2\n 150.0 0.1\n 160.0 0.1\n";
}

const std::pair<std::string, std::string> Weighted{"   1   5   0   2   0   0   0   0", "   1   5   0   2   0   0   3   0"};

TEST(QvrunListings, EachInputIsListedAsItReads) {
  const std::vector<Case> cases = {
      {"variances corrected by the table beside the data file", "pbso4", {One_Cycle, Weighted},
       {{"PBSO4.CWN.wgt", variance_table("beside the data file")}, {"corr_var.wgt", variance_table("of the folder")}},
       {" => File for modifying variances => PBSO4.CWN.wgt", " => Header: beside the data file"}, {"of the folder"}},
      {"variances corrected by the table of the folder", "pbso4", {One_Cycle, Weighted},
       {{"PBSO4.wgt", variance_table("the name of the data file without its extension")},
        {"corr_var.wgt", variance_table("of the folder")}},
       {" => File for modifying variances => corr_var.wgt", " => Header: of the folder"}, {"without its extension"}},
      {"a weight line of a word only", "pbso4", {One_Cycle, {"W_PAT   1.000", "W_PAT   abc"}}, {},
       {" => Line 3 (W_PAT) does not give the weight of every pattern: each takes 1.0"}, {"(NPATT)"}},
      {"a weight line with a note", "pbso4", {One_Cycle, {"W_PAT   1.000", "W_PAT   1.000 <- weight of the pattern"}},
       {}, {}, {"does not give the"}},
      {"a pattern line without flags", "pbso4",
       {One_Cycle, {"NPATT      1       1 <- Flags for patterns (1:refined, 0: excluded)", "NPATT      1"}}, {},
       {" => Line 2 (NPATT) does not give the flag of every pattern: each takes 1 (refined)"}, {"(W_PAT)"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const fs::path dir = suite_testing::scratch_path();
    for (const auto& e : fs::directory_iterator(dir)) fs::remove_all(e.path());
    fs::copy_file(fs::path(PBSO4_EXAMPLE) / "PBSO4.CWN", dir / "PBSO4.CWN");
    std::ofstream(dir / (std::string(c.job) + ".pcr"))
        << edited(suite_testing::read_file(fs::path(PBSO4_EXAMPLE) / (std::string(c.job) + ".pcr")), c.edits);
    for (const auto& [name, content] : c.files) std::ofstream(dir / name) << content;
    ASSERT_EQ(Run_Qvrun({c.job}), 0) << Scratch("screen.log");
    const std::string listing = Scratch(std::string(c.job) + ".out");
    for (const std::string& line : c.said) EXPECT_NE(listing.find("\n" + line + "\n"), std::string::npos) << line;
    for (const std::string& text : c.unsaid) EXPECT_EQ(listing.find(text), std::string::npos) << text;
  }
}

}  // namespace
