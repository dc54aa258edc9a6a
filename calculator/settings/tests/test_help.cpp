// The built-in documentation: every keyword of the keyword table reaches a
// manual entry, the manual keeps its layout, the HTML guide read back has an
// entry for every keyword and no dangling internal link, the banner is framed
// and the news selects its years.
#include <gtest/gtest.h>

#include <algorithm>

#include <fstream>
#include <regex>
#include <set>
#include <sstream>

#include "calc_help.h"
#include "calc_settings.h"
#include "calc_shell.h"
#include "calc_state.h"
#include "latx_string_utilities.h"
#include "suite_testing.h"

namespace {

namespace cs = calc_state;
namespace hp = calc_help;
namespace lsu = latx_string_utilities;

void fresh() {
  static const bool registered = [] {
    calc_settings::register_settings_handlers();
    return true;
  }();
  (void)registered;
  calc_shell::init_global_defaults();
}

std::vector<std::string> screen_lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string l; std::getline(in, l);) lines.push_back(l);
  return lines;
}

TEST(Manual, EveryKeywordReachesAnEntryAndEntriesKeepTheirLayout) {
  fresh();
  std::set<int> entries;
  for (const std::string& name : cs::keyword_names) {
    const int entry = hp::manual_entry_of(name);
    EXPECT_GT(entry, 0) << name;
    entries.insert(entry);
  }
  EXPECT_EQ(int(entries.size()), hp::manual_entry_count);  // every entry is reached by a name of the list
  EXPECT_EQ(hp::manual_entry_of("MU"), 2);
  EXPECT_EQ(hp::manual_entry_of("DHA"), 34);
  EXPECT_EQ(hp::manual_entry_of("LAMBDA"), 133);  // a name that entry 133 shows
  EXPECT_EQ(hp::manual_entry_of("mu"), 0);

  hp::fill_keyword_manual();
  const auto first = hp::keyword_manual;
  hp::fill_keyword_manual();
  for (int k = 1; k <= hp::manual_entry_count; ++k) {
    const int n = hp::keyword_manual_count(k);
    ASSERT_GE(n, 4) << k;
    ASSERT_LE(n, 100) << k;
    EXPECT_TRUE(lsu::is_blank(hp::keyword_manual(k, 1)) && lsu::is_blank(hp::keyword_manual(k, 3))) << k;
    EXPECT_TRUE(lsu::trim(hp::keyword_manual(k, 2)).starts_with("  > ")) << k;
    for (int j = 1; j <= n; ++j) {
      EXPECT_EQ(hp::keyword_manual(k, j).size(), 128u);
      EXPECT_EQ(hp::keyword_manual(k, j), first(k, j));
    }
  }
  EXPECT_EQ(lsu::trim(hp::keyword_manual(2, 2)), "  > ABSORPTION:");
  EXPECT_EQ(lsu::trim(hp::keyword_manual(2, 4)), "    . type:                CALCULATION keyword");
}

// Every entry states its arguments; an entry whose keyword takes arguments
// shows an example, and every example is typed with a name of that keyword.
TEST(Manual, ArgumentsAndExamplesOfEveryEntry) {
  fresh();
  hp::fill_keyword_manual();
  for (int k = 1; k <= hp::manual_entry_count; ++k) {
    std::vector<std::string> lines;
    for (int j = 1; j <= hp::keyword_manual_count(k); ++j) lines.push_back(lsu::trim(hp::keyword_manual(k, j)));
    const std::string title = lines[1].substr(4, lines[1].size() - 5);
    std::string identical, arguments;
    std::vector<std::string> examples;
    bool in_examples = false, in_identical = false;
    for (const std::string& l : lines) {
      EXPECT_LE(l.size(), 90u) << l;
      if (l.starts_with("    . arguments:") && arguments.empty()) arguments = l.substr(27);
      // The names of the keyword, on the field line and its continuation lines.
      if (in_identical && l.starts_with(std::string(27, ' '))) identical += " " + l.substr(27);
      else in_identical = false;
      if (l.starts_with("    . identical keywords:")) identical = l.substr(27), in_identical = true;
      if (l.starts_with("    . identical keywords:") || l.starts_with("  > ")) in_examples = false;
      const bool example = l.starts_with("    . example");
      if (example || (in_examples && l.starts_with(std::string(27, ' ')))) examples.push_back(l.substr(27));
      in_examples = example || (in_examples && l.starts_with(std::string(27, ' ')));
    }
    if (title.starts_with("DIST")) continue;  // the family blocks are checked below
    ASSERT_FALSE(arguments.empty()) << title;
    if (!arguments.starts_with("no argument")) {
      EXPECT_FALSE(examples.empty()) << title;
    }
    for (const std::string& e : examples) {
      const std::string word = e.substr(0, e.find(' '));
      EXPECT_TRUE(word == title || (", " + identical + ",").find(", " + word + ",") != std::string::npos)
          << title << ": " << e;
    }
  }
  // Two argument forms, each with its example, separated by "or".
  std::vector<std::string> ang;
  for (int j = 1; j <= hp::keyword_manual_count(4); ++j) ang.push_back(lsu::trim(hp::keyword_manual(4, j)));
  const auto or_line = std::find(ang.begin(), ang.end(), "  or");
  ASSERT_NE(or_line, ang.end());
  EXPECT_NE(std::find(ang.begin(), or_line, "    . example:             ANG C8 C10 C9"), or_line);
  EXPECT_NE(std::find(or_line, ang.end(), "    . example:             ANG C1 C2 C3 C4"), ang.end());
  // The DIST family: every block has its arguments and example.
  int dist_examples = 0;
  for (int j = 1; j <= hp::keyword_manual_count(33); ++j)
    dist_examples += lsu::trim(hp::keyword_manual(33, j)).starts_with("    . example:");
  EXPECT_EQ(dist_examples, 4);
}

// The examples of the manual entry k: the lines of its example fields.
std::vector<std::string> examples_of(int k) {
  std::vector<std::string> examples;
  bool in_examples = false;
  for (int j = 1; j <= hp::keyword_manual_count(k); ++j) {
    const std::string l = lsu::trim(hp::keyword_manual(k, j));
    const bool example = l.starts_with("    . example");
    const bool continued = in_examples && l.starts_with(std::string(27, ' '));
    if (example || continued) examples.push_back(lsu::trim(lsu::adjustl(l.substr(27))));
    in_examples = example || continued;
  }
  return examples;
}

// Every example of the manual, typed as it stands after a cell, a group and
// the atoms it names, is taken by the parsers without a warning or an error
// (GEN_HKL STL 0. 0.5 OUT, DIST_MULT 1.2 and HKL 1 0 0 1 1 0 were refused or
// cut short). Typed, SFAC asks for its UNIT values: the UNIT example is
// given as that answer.
TEST(Manual, EveryExampleIsTakenAsTyped) {
  suite_testing::in_scratch_dir here;
  for (const char* file : {"job.fcf", "job.hkl", "data.raw", "run1.hkl", "run2.hkl", "data.p4p", "structure.cel",
                           "job.cif", "faces.txt", "job.ins", "job.rep", "job.pcr", "tidy.out", "my_struct.cif",
                           "tabulon.log"})
    std::ofstream{file};
  hp::fill_keyword_manual();
  std::vector<std::string> refused;
  int examples = 0;
  for (int k = 1; k <= hp::manual_entry_count; ++k)
    for (const std::string& example : examples_of(k)) {
      ++examples;
      fresh();
      cs::input_errors = 0;
      cs::user_matrix_count = 2;
      cs::user_matrix_names[1] = "swap_ab";  // the label of USER_MAT's example
      cs::keyboard_input = true;
      const bool unit = example.starts_with("UNIT ");
      std::istringstream keyboard(unit ? example.substr(5) + "\n" : std::string("12 16 4 4\n"));
      cs::keyboard = &keyboard;
      testing::internal::CaptureStdout();
      for (const char* line : {"CELL 5.4321 7.6543 10.9876 90 101.234 90", "SPGR P 21/c", "ATOM C1 C 0.1 0.2 0.3",
                               "ATOM C2 C 0.2 0.2 0.3", "ATOM C3 C 0.3 0.2 0.3", "ATOM C4 C 0.4 0.2 0.3",
                               "ATOM C5 C 0.5 0.2 0.3", "ATOM C6 C 0.6 0.2 0.3", "ATOM C8 C 0.1 0.4 0.3",
                               "ATOM C9 C 0.1 0.5 0.3", "ATOM C10 C 0.1 0.6 0.3", "ATOM O1 O 0.3 0.3 0.3",
                               "ATOM O2 O 0.3 0.4 0.3", "ATOM FE1 FE 0 0 0", "ATOM CU1 CU 0.5 0.5 0.5"})
        calc_shell::IDENTIFICATION_CFL_KEYWORDS(line);
      const int errors_before = cs::input_errors;
      const std::string typed = unit ? std::string("SFAC C H N O") : lsu::u_case(example);
      cs::unknown_keyword = cs::unknown_CFL_keyword = false;
      calc_shell::IDENTIFICATION_CFL_KEYWORDS(typed);
      calc_shell::identification_keywords(typed);
      const std::string out = testing::internal::GetCapturedStdout();
      cs::keyboard = nullptr;
      cs::keyboard_input = false;
      const bool warned = out.find("Warning") != std::string::npos || out.find("Error") != std::string::npos ||
                          out.find("rror reading") != std::string::npos;
      if ((cs::unknown_keyword && cs::unknown_CFL_keyword) || cs::input_errors > errors_before || warned)
        refused.push_back(example + "\n" + out);
    }
  EXPECT_GT(examples, 80);
  for (const std::string& r : refused) ADD_FAILURE() << r;
}

TEST(Manual, HelpRequests) {
  fresh();
  struct Case {
    std::vector<std::string> names;
    std::string expected_first, expected_absent;
  };
  cs::help_topics_count = 0;
  testing::internal::CaptureStdout();
  hp::write_keyword_help();
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");

  cs::help_topics[0] = lsu::fit_width("MU", 19);
  cs::help_topics[1] = lsu::fit_width("ABS", 19);
  cs::help_topics[2] = lsu::fit_width("DIST", 19);
  cs::help_topics_count = 3;
  testing::internal::CaptureStdout();
  hp::write_keyword_help();
  const std::string out = testing::internal::GetCapturedStdout();
  EXPECT_EQ(out.find("LIST OF TABULON KEYWORDS"), std::string::npos);
  EXPECT_NE(out.find("  > ABSORPTION:"), std::string::npos);
  EXPECT_NE(out.find("   ... unknown ABS keyword ..."), std::string::npos);
  for (const char* block : {"  > DIST:", "  > DIST_MULT:", "  > DIST_PLUS:", "  > DIST_DHA:"})
    EXPECT_NE(out.find(block), std::string::npos) << block;

  fresh();  // the whole list: the header and the entries of its names in order
  testing::internal::CaptureStdout();
  hp::write_keyword_help();
  const std::vector<std::string> lines = screen_lines(testing::internal::GetCapturedStdout());
  EXPECT_EQ(lines[1], "    >>> LIST OF TABULON KEYWORDS:");
  int titles = 0;
  for (const std::string& l : lines) titles += std::regex_match(l, std::regex("    > [A-Za-z0-9_]+:"));
  EXPECT_EQ(titles, cs::keyword_count + 3);  // DIST carries the three blocks of its family
}

TEST(Guide, EveryKeywordHasItsEntryAndEveryLinkResolves) {
  fresh();
  suite_testing::in_scratch_dir here;
  testing::internal::CaptureStdout();
  hp::create_TABULON_HTML();
  EXPECT_NE(testing::internal::GetCapturedStdout().find("(tabulon.html) in HTML format has been created."),
            std::string::npos);
  std::ifstream in("tabulon.html");
  std::stringstream s;
  s << in.rdbuf();
  const std::string page = s.str();
  std::set<std::string> anchors;
  const std::regex anchor("<A NAME=[\"']([^\"']+)[\"']>", std::regex::icase);
  for (auto it = std::sregex_iterator(page.begin(), page.end(), anchor); it != std::sregex_iterator(); ++it)
    anchors.insert((*it)[1]);
  const std::regex link("HREF=[\"']#([^\"']+)[\"']", std::regex::icase);
  int links = 0;
  for (auto it = std::sregex_iterator(page.begin(), page.end(), link); it != std::sregex_iterator(); ++it, ++links)
    EXPECT_EQ(anchors.count((*it)[1]), 1u) << "dangling link #" << (*it)[1];
  EXPECT_GT(links, 151);
  for (const std::string& name : cs::keyword_names) {
    const std::string n = lsu::trim(name);
    // The keyword list links it, and an entry of the details stands for it.
    EXPECT_NE(page.find("<A HREF=\"#" + n + "\">" + n + "</A>"), std::string::npos) << n;
    EXPECT_EQ(anchors.count(n), 1u) << n;
  }
  EXPECT_NE(page.find("<style TYPE='text/css'>"), std::string::npos);
  EXPECT_LT(page.find("<A NAME=\"REF_EVAL\">"), page.find("<A NAME=\"REF_DENZO\">"));
  EXPECT_TRUE(page.ends_with("</HTML>\n"));

  // A user's style file replaces the built-in block, its comment lines dropped.
  std::ofstream("mine.css") << "/* comment\n * more\n */\n<style>\n  body { color: red; }   \n\n</style>\n";
  calc_settings::paths.css_file_path = "mine.css";
  hp::create_TABULON_HTML();
  std::ifstream again("tabulon.html");
  std::stringstream t;
  t << again.rdbuf();
  EXPECT_NE(t.str().find("<HEAD>\n<style>\n  body { color: red; }\n</style>\n<A NAME"), std::string::npos);
  EXPECT_EQ(t.str().find("comment"), std::string::npos);

  // A plain style sheet, its rules alone, goes into a style element: it was
  // written bare into the head, which a browser shows as text.
  std::ofstream("mine.css") << "/* plain */\nbody { color: red; }\n";
  hp::create_TABULON_HTML();
  std::ifstream plain("tabulon.html");
  std::stringstream p;
  p << plain.rdbuf();
  EXPECT_NE(p.str().find("<HEAD>\n<style TYPE='text/css'>\nbody { color: red; }\n</style>\n<A NAME"), std::string::npos)
      << p.str().substr(0, 600);
}

TEST(Banners, FramedLinesAndCentring) {
  fresh();
  testing::internal::CaptureStdout();
  hp::write_program_header();
  const std::vector<std::string> lines = screen_lines(testing::internal::GetCapturedStdout());
  ASSERT_EQ(lines.size(), 18u);
  for (std::size_t i = 1; i <= 16; ++i) EXPECT_EQ(lines[i].size(), 2u + 69u) << lines[i];
  EXPECT_EQ(lines[3], "      *" + std::string(18, ' ') + "CRYSTALLOGRAPHIC CALCULATIONS" + std::string(16, ' ') + "*");
  EXPECT_EQ(hp::CIF_header_lines[2].substr(20, 27), "CIF file created by Tabulon");
  for (int i = 1; i <= 5; ++i) EXPECT_EQ(hp::CIF_header_lines[std::size_t(i)][0], '#');
}

}  // namespace
