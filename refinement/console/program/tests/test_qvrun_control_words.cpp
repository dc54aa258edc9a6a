// The words of a control file as editors and users write them: tabs where
// blanks separate the values (one or several in a row, before the first
// value, after the last), and the keywords of a phase's VARY and FIX lines,
// which are words of their own and never letters of an atom's label.

#include "qvrun_test_support.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace {

using namespace qvrun_test;

const std::string Example_Pcr = std::string(PBSO4_EXAMPLE) + "/pbso4.pcr";

// Copies the example's neutron pattern into the scratch directory.
void copy_pattern() {
  fs::copy_file(std::string(PBSO4_EXAMPLE) + "/PBSO4.CWN", suite_testing::scratch_file("PBSO4.CWN"),
                fs::copy_options::overwrite_existing);
}

// What a run of the code writes that the run of another code on the same
// job must write alike: its rewritten control file, and its summary without
// the lines of the date and the time and with the code as CODE.
std::string outputs_of(const std::string& code) {
  static const std::regex clock("Date:|Time|CPU|minutes|seconds");
  std::string summary;
  std::istringstream lines(Scratch(code + ".sum"));
  for (std::string line; std::getline(lines, line);)
    if (!std::regex_search(line, clock)) summary += std::regex_replace(line, std::regex(code), "CODE") + "\n";
  return Scratch(code + ".pcr") + summary;
}

// The first line of a text that is not the line of the other at its place; empty when there is none.
std::string first_difference(const std::string& text, const std::string& other) {
  std::istringstream a(text), b(other);
  for (std::string x, y;;) {
    const bool more_a = static_cast<bool>(std::getline(a, x)), more_b = static_cast<bool>(std::getline(b, y));
    if (!more_a && !more_b) return {};
    if (more_a != more_b || x != y) return more_a ? x : "(the end)";
  }
}

// Each line of a text but the first (the title) rewritten.
std::string each_line_but_the_title(const std::string& text, const std::function<std::string(std::string)>& edit) {
  std::istringstream lines(text);
  std::string out, line;
  for (bool title = true; std::getline(lines, line); title = false) out += (title ? line : edit(line)) + "\n";
  return out;
}

// A line that begins with a number (blanks before it), read by fields of free format.
bool number_line(const std::string& line) { return std::regex_search(line, std::regex(R"(^\s*[-+.0-9])")); }

// The example written with tabs in the ways editors write them, refined by
// qvrun: each run ends well with the parameters, the chi2 and the rewritten
// file of the example written with blanks.
TEST(QvrunControlWords, TabsSeparateValuesAsBlanks) {
  copy_pattern();
  const std::string example = suite_testing::read_file(Example_Pcr);
  const auto replaced = [](const std::string& pattern, const std::string& by) {
    return [=](std::string line) { return std::regex_replace(line, std::regex(pattern), by); };
  };
  const auto tabs_for_blanks = [](const std::string& tabs) {
    return [=](std::string line) {
      return number_line(line) ? std::regex_replace(line, std::regex(" +"), tabs) : line;
    };
  };
  const struct {
    std::string code;
    std::function<std::string(std::string)> edit;
  } variants[] = {
      // a tab in place of the last blank between two words, the columns kept
      {"one_tab", replaced(R"( (?=\S))", "\t")},
      // two tabs in place of the last two blanks of a run, the columns kept
      {"two_tabs", replaced(R"(  (?=\S))", "\t\t")},
      // a tab in place of a line's first blank
      {"leading_tab", replaced(R"(^ )", "\t")},
      // tabs after the last word of each line
      {"trailing_tabs", [](std::string line) { return line + "\t\t"; }},
      // the blanks of each line of numbers, before them and between them, as one tab or as two
      {"tab_runs", tabs_for_blanks("\t")},
      {"two_tab_runs", tabs_for_blanks("\t\t")},
  };
  std::ofstream(suite_testing::scratch_file("blanks.pcr")) << example;
  ASSERT_EQ(Run_Qvrun({"blanks"}, "blanks.log"), 0) << Scratch("blanks.log");
  const std::string expected = outputs_of("blanks");
  const double chi2 = Chi2(Scratch("blanks.log"));
  for (const auto& v : variants) {
    const std::string given = each_line_but_the_title(example, v.edit);
    ASSERT_NE(given.find('\t'), std::string::npos) << v.code;
    std::ofstream(suite_testing::scratch_file(v.code + ".pcr")) << given;
    ASSERT_EQ(Run_Qvrun({v.code}, v.code + ".log"), 0) << v.code << ":\n" << Scratch(v.code + ".log");
    EXPECT_EQ(Chi2(Scratch(v.code + ".log")), chi2) << v.code;
    EXPECT_EQ(first_difference(outputs_of(v.code), expected), "") << v.code;
  }
}

// The example with a block of command lines in its phase: the count of the
// parameters that qvrun refines. The example refines 5 (the scale, the zero
// and three background coefficients); in Pnma Pb, S, O1 and O2 lie on 4c
// (x, 1/4, z) and O3 on 8d (x, y, z).
TEST(QvrunControlWords, VaryAndFixTakeTheirKeywordsAsWords) {
  copy_pattern();
  const std::string example = suite_testing::read_file(Example_Pcr);
  const struct {
    std::string commands;
    int refined;
  } cases[] = {
      {"VARY x_S", 6},
      {"VARY x_Pb", 6},  // Pb's b is a letter of its label, not the keyword b
      {"VARY y_Pb", 5},  // y of 4c is fixed by the site
      {"VARY xyz_O3", 8},
      {"VARY xyz_Pb x_O1", 8},
      {"VARY b", 10},
      {"VARY x_Pb b", 11},
      {"VARY b\nFIX b_Pb", 9},
      {"FIX b_Pb", 5},
      {"VARY xyz", 16},
      {"VARY xyz\nFIX xyz_O3 x_Pb", 12},
      {"VARY cell", 8},
      {"VARY\tx_Pb", 6},  // a tab separates the words as a blank does
      {"  VARY b", 10},   // an indented command line is a command line
  };
  int n = 0;
  for (const auto& c : cases) {
    std::string given = example;
    const std::size_t name = given.find("\nPbSO4\n");
    ASSERT_NE(name, std::string::npos);
    given.insert(name + 7, "COMMANDS\n" + c.commands + "\nEND COMMANDS\n");
    const std::string code = "commands" + std::to_string(++n);
    std::ofstream(suite_testing::scratch_file(code + ".pcr")) << given;
    ASSERT_EQ(Run_Qvrun({code}, code + ".log"), 0) << c.commands << ":\n" << Scratch(code + ".log");
    const std::string count = Last_Line(Scratch(code + ".pcr"), "!Number of refined parameters");
    EXPECT_EQ(std::stoi(count), c.refined) << c.commands;
  }
}

}  // namespace
