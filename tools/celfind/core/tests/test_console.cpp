// Console helpers and screen printers of the indexing program.
#include <gtest/gtest.h>

#include <array>
#include <fstream>
#include <string>

#include "celfind_console.h"
#include "celfind_shared.h"
#include "runtime_units.h"
#include "suite_testing.h"

namespace {

namespace cc = celfind_console;

// What the call wrote on the screen.
template <class Fn>
std::string screen_of(Fn&& fn) {
  // Text still buffered from earlier writes has to leave before the capture starts, or it would be
  // taken for output of fn.
  runtime_units::flush(celfind_shared::screen_unit);
  testing::internal::CaptureStdout();
  fn();
  // The unit may still hold what fn wrote; without this flush the captured text could come back
  // incomplete.
  runtime_units::flush(celfind_shared::screen_unit);
  return testing::internal::GetCapturedStdout();
}

TEST(CelfindConsole, ScreenPrintersLayOutTheirLines) {
  const std::string s18(18, ' ');
  struct printer_case {
    std::string written;
    std::string expected;
  };
  // Each printer runs while the table is being built, one capture ending before the next begins.
  // The underline is as long as the heading without trailing blanks: "SEARCH OF CUBIC SOLUTION(S)"
  // has 27 characters, hence 27 asterisks. A volume of 1.0e7 does not fit its field and appears as
  // nine asterisks, with the rest of the line unchanged.
  const printer_case cases[] = {
      {screen_of([] { cc::show_search_header("CUBIC"); }),
       "\n" + s18 + "SEARCH OF CUBIC SOLUTION(S)\n\n" + s18 + std::string(27, '*') + "\n"},
      {screen_of([] { cc::show_search_header("TETRAGONAL AND/OR HEXAGONAL   "); }),
       "\n" + s18 + "SEARCH OF TETRAGONAL AND/OR HEXAGONAL SOLUTION(S)\n\n" + s18 + std::string(49, '*') + "\n"},
      {screen_of([] { cc::show_system_heading("HEXAGONAL"); }),
       "        HEXAGONAL SYSTEM\n        " + std::string(16, '-') + "\n"},
      {screen_of([] { cc::show_volume_domain(100.0f, 2500.0f); }),
       "\n  VOLUME DOMAIN BEING SCANNED :\n  ===========================\n\n" + std::string(15, ' ') +
           "LOWER BOUND =     100.00 A**3     HIGHER BOUND =    2500.00 A**3\n\n"},
      {screen_of([] {
         // Seven levels, each count right-aligned in 8 characters: seven blanks and a "0".
         const std::array<int, 7> zeros{};
         cc::show_level_iterations(zeros, 1, 7);
       }),
       std::string(16, ' ') + "ITERATION NUMBER AT EACH DICHOTOMY LEVEL:\n" + std::string(7, ' ') + "0" +
           std::string(7, ' ') + "0" + std::string(7, ' ') + "0" + std::string(7, ' ') + "0" + std::string(7, ' ') +
           "0" + std::string(7, ' ') + "0" + std::string(7, ' ') + "0\n"},
      {screen_of([] { cc::show_cell_volume(1.0e7f, 20, 94.7f, 132.4f, 0.005f, 30); }),
       "  =====>  CELL VOLUME = ********* A**3   M(20)=  94.7  F(20)= 132.4( 0.0050; 30)\n"},
      {screen_of([] { cc::show_search_time(1.5f, "ORTHORHOMBIC"); }),
       "\n  --- TIME FOR SEARCH DOWN TO ORTHORHOMBIC SYMMETRY:     1.500 SEC.\n\n"},
  };
  for (const printer_case& c : cases) EXPECT_EQ(c.written, c.expected);
}

TEST(CelfindConsole, ScreenLinesAndSplitLines) {
  // Only trailing blanks go, so an all-blank text shrinks to a bare line end, while the leading
  // blanks of the next case stay.
  EXPECT_EQ(screen_of([] { cc::write_screen_line(std::string(256, ' ')); }), "\n");
  EXPECT_EQ(screen_of([] { cc::write_screen_line("  ab  "); }), "  ab\n");
  EXPECT_EQ(screen_of([] {
              std::string text = "one/two";
              cc::write_split_lines(text);
            }),
            "one\ntwo\n");
  EXPECT_EQ(screen_of([] {
              std::string text = "/word";
              cc::write_split_lines(text);
            }),
            "\nword\n");
  // A lone separator has an empty piece on either side, which makes two empty lines.
  EXPECT_EQ(screen_of([] {
              std::string text = "/";
              cc::write_split_lines(text);
            }),
            "\n\n");
}

TEST(CelfindConsole, TextHelpers) {
  std::string name, directory;
  cc::split_file_path("C:\\data\\x.cfd", name, directory);
  EXPECT_EQ(directory, "C:\\data\\");
  EXPECT_EQ(name, "x.cfd");
  cc::split_file_path("/home/u/run.cfd", name, directory);
  EXPECT_EQ(directory, "/home/u/");
  EXPECT_EQ(name, "run.cfd");
  // With the separator last, nothing is left for the name, and the name of the previous call must
  // be cleared.
  cc::split_file_path("C:\\data\\", name, directory);
  EXPECT_EQ(directory, "C:\\data\\");
  EXPECT_EQ(name, "");
  cc::split_file_path("plain.cfd", name, directory);
  EXPECT_EQ(directory, "");
  EXPECT_EQ(name, "plain.cfd");

  // The two blanks before "O6" separate words only once, giving 4, and they survive in the text;
  // only the leading blanks are removed.
  std::string words = "  C4 H9  O6 N1";
  int count = 0;
  cc::count_words(words, count);
  EXPECT_EQ(count, 4);
  EXPECT_EQ(words, "C4 H9  O6 N1");
  std::string blank = "    ";
  cc::count_words(blank, count);
  // The count still held 4 from the call before, so 1 shows that a blank text sets it too.
  EXPECT_EQ(count, 1);

  struct number_case {
    float x;
    int decimals;
    const char* text;
  };
  // 4.0000039 differs from 4 by less than half a unit of the fifth decimal, the last one
  // considered, so it is shown as "4".
  for (const number_case& c : {number_case{12.5f, 1, "12.5"}, number_case{3.0f, 0, "3"},
                               number_case{0.125f, 3, "0.125"}, number_case{4.0000039f, 0, "4"},
                               number_case{-0.25f, 2, "-0.25"}}) {
    // Starts outside the valid range 0 to 5, so a value left unset would fail the comparison.
    int decimals = -1;
    cc::significant_decimals(c.x, decimals);
    EXPECT_EQ(decimals, c.decimals) << c.x;
    std::string text;
    cc::real_to_text(c.x, text);
    // The text is padded to 16 characters: "12.5" is followed by 12 blanks.
    EXPECT_EQ(text, std::string(c.text) + std::string(16 - std::string(c.text).size(), ' ')) << c.x;
  }

  std::string symbol = "P 4/m m m";
  cc::remove_character(symbol, ' ');
  EXPECT_EQ(symbol, "P4/mmm");
}

TEST(CelfindConsole, KeyLinesSkipCommentsAndComeBackInLowerCase) {
  const std::string path = suite_testing::scratch_file("settings.ini");
  // The temporary stream closes at the end of this statement, so the whole file is on disk before
  // the unit opens it. Both comment lines hold the key and must be passed over.
  std::ofstream(path) << "! irf_file=comment.irf\n# irf_file=other.irf\n   IRF_FILE=D:\\DATA\\X.IRF\n";
  ASSERT_EQ(runtime_units::open(40, path), 0);
  std::string key = "IRF_file", line;
  bool found = false;
  cc::find_key_line(40, key, found, line);
  EXPECT_TRUE(found);
  EXPECT_EQ(key, "irf_file");
  EXPECT_EQ(line, "irf_file=d:\\data\\x.irf");
  // The search goes on after the line already found, so it meets the end of the file.
  cc::find_key_line(40, key, found, line);
  EXPECT_FALSE(found);
  runtime_units::close(40);
}

TEST(CelfindConsole, FileErrorsEndTheRunWithTheirMessage) {
  // The flag is program-wide and a raised one makes stop_run return at once, so it is cleared
  // before each report.
  celfind_shared::run_stopped = false;
  const std::string written = screen_of([] { cc::stop_on_file_error("input.cfd", 7, std::string_view("bad line  ")); });
  EXPECT_EQ(written, " ! ERROR READING THE input.cfd FILE AT LINE  7!\n => Line content: bad line\n");
  EXPECT_TRUE(celfind_shared::run_stopped);
  EXPECT_EQ(celfind_shared::stop_status, 1);
  celfind_shared::run_stopped = false;
  // Line number 0 selects the opening message, which carries no line content.
  EXPECT_EQ(screen_of([] { cc::stop_on_file_error("input.cfd", 0); }), " ! ERROR OPENING THE input.cfd FILE !\n");
  // Leaves the flag down for whatever test runs next in the same process.
  celfind_shared::run_stopped = false;
}

}  // namespace
