// The fixed layouts of instrument software (J4Q, Q84, J4P) and the
// time-variable reader, on small files written in each layout.
#include <string>

#include "patterns_test_support.h"
#include "runtime_format.h"

namespace {

using namespace patterns_test;
using runtime_format::format_line;

// Lines of ten (count, intensity) pairs in the layout of the format.
std::string pair_lines(const char* pair_format, int n, int count, float intensity) {
  std::string text;
  for (int i = 1; i <= n; ++i) {
    text += format_line(pair_format, i == 2 ? 0 : count, intensity + static_cast<float>(i));
    if (i % 10 == 0 || i == n) text += "\n";
  }
  return text;
}

std::string j4q_file(int n, bool trailer) {
  // Line 4: monitor in 1-13, first angle in 24-31, step in 77-85, temperatures in 86-112.
  const std::string line4 = format_line("(f13.0,10x,f8.3,45x,4f9.3)", 1000.0f, 10.0f, 0.1f, 300.0f, 1.0f, 295.0f);
  return "header\nfirst title\nsecond title\n" + line4 + "\n" + format_line("(i4)", n) + "\n" +
         pair_lines("(i2,f8.0)", n, 2, 100.0f) + (trailer ? "end\n" : "");
}

TEST(InstrumentReaders, J4qLayout) {
  const dp::Diffraction_Pattern p = read_ok(write_file("a.j4q", j4q_file(25, true)), "j4q");
  ASSERT_EQ(p.npts, 25);
  EXPECT_FLOAT_EQ(p.monitor, 1000.0f);
  EXPECT_FLOAT_EQ(p.xmin, 10.0f);
  EXPECT_FLOAT_EQ(p.step, 0.1f);
  EXPECT_FLOAT_EQ(p.t_setting, 300.0f);
  EXPECT_FLOAT_EQ(p.t_sample, 295.0f);
  EXPECT_NEAR(p.xmax, 12.4f, 1e-5);
  EXPECT_FLOAT_EQ(p.y(25), 125.0f);
  EXPECT_FLOAT_EQ(p.sigma(1), 101.0f / 2.0f);
  EXPECT_FLOAT_EQ(p.sigma(2), 102.0f);  // a count of 0 counts as 1
  EXPECT_EQ(trimmed(p.title), "first title second title");
  EXPECT_EQ(trimmed(p.instr_name), "  3  - j4q");
  // Without a line after the pairs the file is refused, although every point was read.
  EXPECT_EQ(read_error(write_file("b.j4q", j4q_file(25, false)), "J53"),
            " Error in Intensity file, check your instr parameter!");
  EXPECT_EQ(
      read_error(write_file("c.j4q", j4q_file(25, true).substr(0, 200)), "J4Q"),
      " Error in  Intensity file, check your instr parameter! - line 6: the line ends before column 100, in value "
      "20 of its 20");
}

std::string q84_file(int flag, float norm_monitor, float monitor, const std::string& deviations) {
  return "! title line\nsecond\nthird\n  ! comment\n! another\n5 295.5 300.0 " + std::to_string(flag) + " " +
         format_line("(f10.1,f10.1)", norm_monitor, monitor) + "\n10.0 0.5\n12.0\n100 200 300\n400 500\n" +
         deviations;
}

TEST(InstrumentReaders, Q84Layout) {
  dp::Diffraction_Pattern p = read_ok(write_file("a.q84", q84_file(1, 1.0f, 1.0f, "10 0 10 10 10\n")), "Q84");
  ASSERT_EQ(p.npts, 5);
  EXPECT_EQ(trimmed(p.title), "! title line");
  EXPECT_FLOAT_EQ(p.t_sample, 295.5f);
  EXPECT_FLOAT_EQ(p.t_setting, 300.0f);
  EXPECT_FLOAT_EQ(p.xmax, 12.0f);
  EXPECT_FLOAT_EQ(p.x(5), 12.0f);
  EXPECT_FLOAT_EQ(p.sigma(1), 100.0f);
  EXPECT_FLOAT_EQ(p.sigma(2), 1.0f);  // a zero deviation has variance 1
  // Without deviations the variance is the intensity times the monitor ratio, when both exceed 1.
  p = read_ok(write_file("b.q84", q84_file(0, 100000.0f, 50000.0f, "")), "Q84");
  EXPECT_FLOAT_EQ(p.sigma(3), 600.0f);
  p = read_ok(write_file("c.q84", q84_file(0, 100000.0f, 0.5f, "")), "Q84");
  EXPECT_FLOAT_EQ(p.sigma(3), 300.0f);
  EXPECT_EQ(read_error(write_file("d.q84", q84_file(1, 1.0f, 1.0f, "10 10\n")), "Q84"),
            " Error in Intensity file, check your instr parameter!  - the file ends at line 11 after 2 of the 5 values "
            "that line 6 announces");
  EXPECT_EQ(read_error(write_file("e.q84", "t\n2\n3\n! only comments\n"), "Q84"),
            " Error in Intensity file, check your instr parameter!");
}

std::string j4p_file(float step, int pair_line_count, float second_monitor) {
  std::string text = "J4P title\n" + std::string(16, ' ') + format_line("(f8.3)", step) + "\n" +
                     format_line("(f8.3)", 5.0f) + "\n" + format_line("(2f8.0)", 2000.0f, second_monitor) + "\n";
  text += pair_lines("(i2,f6.0)", 10 * pair_line_count, 1, 100.0f);
  return text + format_line("(i2,f6.0)", 0, -1000.0f) + "\n";
}

TEST(InstrumentReaders, J4pLayout) {
  // Twenty pair lines before the end marker: the last of them is not data.
  dp::Diffraction_Pattern p = read_ok(write_file("a.j4p", j4p_file(0.05f, 20, 1000.0f)), "J4P");
  ASSERT_EQ(p.npts, 190);
  EXPECT_FLOAT_EQ(p.monitor, 2000.0f);
  EXPECT_FLOAT_EQ(p.sigma(1), 2.0f * 101.0f);  // monitor ratio 2
  EXPECT_FLOAT_EQ(p.xmin, 5.0f);
  EXPECT_NEAR(p.xmax, 5.0f + 189 * 0.05f, 1e-4);
  EXPECT_EQ(trimmed(p.instr_name), "  6  - J4P");
  p = read_ok(write_file("b.j4p", j4p_file(0.05f, 20, 0.0f)), "7M5");
  EXPECT_FLOAT_EQ(p.sigma(1), 101.0f);
  // A short last pair line before the marker is dropped like a full one; a short line with
  // data after it is a cut line.
  const std::string head = "J4P title\n" + std::string(16, ' ') + format_line("(f8.3)", 0.05f) + "\n" +
                           format_line("(f8.3)", 5.0f) + "\n" + format_line("(2f8.0)", 2000.0f, 1000.0f) + "\n";
  const std::string marker = format_line("(i2,f6.0)", 0, -1000.0f) + "\n";
  const std::string short_line = pair_lines("(i2,f6.0)", 5, 1, 100.0f);
  p = read_ok(write_file("short.j4p", head + pair_lines("(i2,f6.0)", 190, 1, 100.0f) + short_line + marker), "J4P");
  EXPECT_EQ(p.npts, 190);
  EXPECT_EQ(read_error(write_file("cut.j4p", head + short_line + pair_lines("(i2,f6.0)", 190, 1, 100.0f) + marker),
                       "J4P"),
            " Error in Intensity file, check your instr parameter! - line 5: the line ends before column 80, in pair 5 "
            "of its 10");
  // A lone sign in the intensity of pair 2 of the first pair line holds no number.
  std::string lone = head + pair_lines("(i2,f6.0)", 190, 1, 100.0f) + marker;
  const std::size_t first_pairs = lone.find('\n', head.size() - 1) + 1;
  lone.replace(first_pairs + 10, 6, "     -");
  EXPECT_EQ(read_error(write_file("lone.j4p", lone), "J4P"),
            " Error in Intensity file, check your instr parameter! - line 5: columns 11-16, \"-\", is not a number");
  EXPECT_EQ(read_error(write_file("c.j4p", j4p_file(0.05f, 1, 1.0f)), "J4P"),
            " Error in Intensity file, Number of points negative or zero!");
  EXPECT_EQ(read_error(write_file("d.j4p", j4p_file(0.0f, 1, 1.0f)), "J4P"),
            " Error in Intensity file, Number of points negative or zero!");
}

TEST(TimeVariableReader, CountsAreNormalisedToTheMeanTime) {
  const std::string head = "title\n2\n3\n4\n10.0 0.5\n11.0\n";
  const std::string pairs = format_line("(3(f6.0,f10.0))", 1.0f, 100.0f, 2.0f, 300.0f, 1.0f, 100.0f) + "\n";
  const dp::Diffraction_Pattern p = read_ok(write_file("a.dat", head + pairs), "TIMEVARIABLE");
  ASSERT_EQ(p.npts, 3);
  EXPECT_NEAR(p.y(1), 4.0f / 3.0f * 100.0f, 1e-3);
  EXPECT_NEAR(p.y(2), 200.0f, 1e-3);
  EXPECT_FLOAT_EQ(p.sigma(3), p.y(3));
  EXPECT_FLOAT_EQ(p.x(3), 11.0f);
  EXPECT_EQ(trimmed(p.instr_name), " 11  - TIMEVARIABLE");
  EXPECT_EQ(read_error(write_file("b.dat", head + "      " + pairs.substr(6)), "TIMEVARIABLE"),
            " Zero time in *.DAT");
  // Six points need two lines of pairs.
  const std::string five = format_line("(5(f6.0,f10.0))", 1.f, 1.f, 1.f, 1.f, 1.f, 1.f, 1.f, 1.f, 1.f, 1.f);
  EXPECT_EQ(
      read_error(write_file("c.dat", "title\n2\n3\n4\n10.0 0.5 12.5\n" + five + "\n"), "TIMEVARIABLE"),
      " Error in  Intensity file, check your instr parameter! - the file ends at line 6 after 10 of the 12 values "
      "that line 5 announces");
  EXPECT_EQ(read_error(write_file("d.dat", "title\n2\n3\n"), "TIMEVARIABLE"),
            " Error in  Intensity file, check your instr parameter!");
}

}  // namespace
