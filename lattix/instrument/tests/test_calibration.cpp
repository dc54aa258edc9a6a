// Detector calibration files of the J4P, J53, J5Q and J8 instruments.
#include <functional>
#include <string>
#include <vector>

#include "instrument_test_support.h"

namespace {

using namespace instrument_test;

// n values value(k), k = 1..n, per_line a line.
std::string value_lines(int n, int per_line, const std::function<float(int)>& value) {
  // A line ends after per_line values or at the last one, so a short last line is still closed:
  // 1536 values seven a line give 219 full lines and one of three.
  std::string text;
  for (int k = 1; k <= n; ++k) {
    text += format_line("(f10.4)", value(k));
    if (k % per_line == 0 || k == n) text += "\n";
  }
  return text;
}

// The result starts fresh on each call, but the error state and cal_loaded are globals of lid, so
// they have to be checked before the next read replaces them.
lid::Calibration_Type read(const std::string& text, const std::string& instrument) {
  lid::Calibration_Type cal;
  lid::Read_Calibration_File(write_file("cal_" + instrument, text), instrument, cal);
  return cal;
}

TEST(Calibration, DispatchAndJ4p) {
  // The lower-case name must select the J4P reader too. Positions are 6 * d, so detector 25 sits
  // at 150, and the efficiency of detector 3 is 1 + 0.03.
  lid::Calibration_Type cal = read("J4P calibration\n" + value_lines(25, 25, [](int d) { return 6.0f * d; }) +
                                       value_lines(25, 25, [](int d) { return d == 7 ? -1.0f : 1.0f + 0.01f * d; }),
                                   "j4p");
  ASSERT_FALSE(lid::Err_Instrm) << message();
  EXPECT_TRUE(lid::cal_loaded);
  EXPECT_EQ(trimmed(cal.name), "J4P");
  EXPECT_EQ(cal.ndet, 25);
  EXPECT_EQ(cal.npoints, 1);
  EXPECT_FLOAT_EQ(cal.positions(25), 150.0f);
  EXPECT_FLOAT_EQ(cal.effic(1, 3), 1.03f);
  EXPECT_FALSE(cal.active(1, 7));  // a negative efficiency: not used, value kept
  EXPECT_FLOAT_EQ(cal.effic(1, 7), -1.0f);
  EXPECT_TRUE(cal.active(1, 8));

  // One position is short: 24 where 25 are needed. The failed read also has to clear cal_loaded,
  // which the good read above had set.
  read("J4P\n" + value_lines(24, 24, [](int) { return 1.0f; }) + value_lines(25, 25, [](int) { return 1.0f; }), "J4P");
  EXPECT_EQ(message(), " Problems reading Positions of Detectors for J4P Instrument");
  EXPECT_FALSE(lid::cal_loaded);
  // A value too many is refused as well: 26 efficiencies for 25 detectors are an error, not cut to
  // fit.
  read("J4P\n" + value_lines(25, 25, [](int) { return 1.0f; }) + value_lines(26, 26, [](int) { return 1.0f; }), "J4P");
  EXPECT_EQ(message(), " Problems reading Efficiency values for Detectors of J4P Instrument");
  read("J4P only one line\n", "J4P");
  EXPECT_EQ(message(), " Problems reading Positions of Detectors for J4P Instrument");
  lid::Calibration_Type none;
  lid::Read_Calibration_File(suite_testing::scratch_file("absent"), "J4P", none);
  EXPECT_EQ(message(), " Problems reading Calibration File for J4P Instrument");
  // A name without a reader gives the same message as an absent file, with the name spelled as the
  // caller gave it.
  read("x\n", "J4q");
  EXPECT_EQ(message(), " Problems reading Calibration File for J4q Instrument");
}

TEST(Calibration, J53FreeForm) {
  const int n = 1536;
  // The cell count comes from the parentheses in the title. The values are free form, so seven a
  // line and then nine a line both read.
  lid::Calibration_Type cal =
      read("Calibration of the J53 detector (" + std::to_string(n) + ") cells\n" +
               value_lines(n, 7, [](int c) { return 160.0f - 0.1f * c; }) +
               value_lines(n, 9, [](int c) { return c == 5 ? 0.0f : (c == 6 ? 0.5f : 1.0f); }),
           "J53");
  ASSERT_FALSE(lid::Err_Instrm) << message();
  EXPECT_EQ(cal.ndet, n);
  EXPECT_FLOAT_EQ(cal.positions(1), 159.9f);  // the file's order is kept
  // cell_order lists the cells by rising position. They fall from 159.9 at cell 1 to 6.4 at cell
  // 1536, so the last cell comes first.
  ASSERT_EQ(lid::cell_order.size(), static_cast<std::size_t>(n));
  EXPECT_EQ(lid::cell_order(1), n);  // positions descend: the order is reversed
  EXPECT_EQ(lid::cell_order(n), 1);
  // An efficiency of zero has no reciprocal: the cell is switched off and the 0 is kept.
  EXPECT_FALSE(cal.active(1, 5));
  EXPECT_FLOAT_EQ(cal.effic(1, 5), 0.0f);
  EXPECT_FLOAT_EQ(cal.effic(1, 6), 2.0f);  // efficiencies become their reciprocals
  EXPECT_TRUE(lid::cal_loaded);

  const std::string path = suite_testing::scratch_file("cal_J53");
  read("no closing parenthesis (12\n1 2\n", "J53");
  EXPECT_EQ(message(), " Problem reading the number of points of the J53 detector in calibration file: " + path);
  read("(3)\n1 2 3\n1 2\n", "J53");
  EXPECT_EQ(message(), " Problem reading efficiencies of J53 detector in calibration file: " + path);
  read("(3)\n1 x 3\n", "J53");
  EXPECT_EQ(message(), " Problem reading cell positions of J53 detector in calibration file: " + path);
  // A count of cells that the file could never hold.
  read("(2000000000)\n1 2\n", "J53");
  // 2000000000 still fits a 32-bit int, so it parses as a number; the message shows that it is
  // refused as a count, not later as missing positions.
  EXPECT_EQ(message(), " Problem reading the number of points of the J53 detector in calibration file: " + path);
  EXPECT_FALSE(lid::cal_loaded);
}

// A J5Q file: 128 positions six a line, the zone lines, and the efficiencies
// of each detector as 21 lines of six values and a line of two.
std::string j5q_file(const std::vector<std::string>& zones, int detectors = 128) {
  std::string text = "J5Q calibration\nangles\n";
  text += value_lines(128, 6, [](int d) { return 0.5f * d; });
  text += "zones\n";
  for (const std::string& z : zones) text += z + "\n";
  text += "efficiencies\n";
  for (int d = 1; d <= detectors; ++d) {
    for (int p = 1; p <= 128; ++p) {
      // The value d + p / 1000 names its own place: 2.128 is point 128 of detector 2. A swapped
      // index or a missed reversal therefore shows up in the checks.
      const float e = (d == 1 && p == 20) ? -2.0f : static_cast<float>(1000 * d + p) / 1000.0f;
      text += format_line("(f10.4)", e);
      if (p % 6 == 0 || p == 128) text += "\n";
    }
  }
  return text;
}

TEST(Calibration, J5qKeywordBlocks) {
  // A zone line serves two detectors: 10 to 100 is for detector 1, 150 to 240 for detector 2,
  // whose points count on from 129 and run backwards. With 257 - value, 240 gives point 17 and 150
  // gives point 107, both still active.
  std::vector<std::string> zones{"10 100 150 240"};
  for (int k = 2; k <= 64; ++k) zones.push_back("1 128 129 256");
  lid::Calibration_Type cal = read(j5q_file(zones), "J5Q");
  ASSERT_FALSE(lid::Err_Instrm) << message();
  EXPECT_FLOAT_EQ(cal.positions(128), 64.0f);
  EXPECT_FALSE(cal.active(9, 1));
  EXPECT_TRUE(cal.active(10, 1));
  EXPECT_TRUE(cal.active(100, 1));
  EXPECT_FALSE(cal.active(101, 1));
  EXPECT_FALSE(cal.active(16, 2));  // points 257 - 240 .. 257 - 150 of detector 2
  EXPECT_TRUE(cal.active(17, 2));
  EXPECT_TRUE(cal.active(107, 2));
  EXPECT_FALSE(cal.active(108, 2));
  EXPECT_TRUE(cal.active(1, 128));
  EXPECT_FALSE(cal.active(20, 1));  // inside the zone, negative efficiency
  EXPECT_FLOAT_EQ(cal.effic(1, 1), 1.001f);
  EXPECT_FLOAT_EQ(cal.effic(128, 2), 2.001f);  // detector 2 in reverse
  EXPECT_FLOAT_EQ(cal.effic(1, 2), 2.128f);

  // A file that ends inside the efficiencies: the detectors not given keep 1.0.
  cal = read(j5q_file(zones, 3), "J5Q");
  ASSERT_FALSE(lid::Err_Instrm) << message();
  EXPECT_FLOAT_EQ(cal.effic(5, 4), 1.0f);

  for (const char* bad : {"0 128 129 256", "1 128 129 257", "1 128 129"}) {
    zones[0] = bad;
    cal = read(j5q_file(zones), "J5Q");
    EXPECT_EQ(message(), " Problems reading active zones for Detectors in J5Q Instrument") << bad;
    // After the failure effic is unallocated while ndet is already 128, so ndet does not tell
    // whether the read succeeded.
    EXPECT_FALSE(cal.effic.allocated());
    EXPECT_EQ(cal.ndet, 128);
  }
  // Fewer than 64 zone lines before the next keyword.
  cal = read(j5q_file({"1 128 129 256"}), "J5Q");
  EXPECT_EQ(message(), " Problems reading active zones for Detectors in J5Q Instrument");
  cal = read("angles\n1 2 3 4 5 6 7\n", "J5Q");
  EXPECT_EQ(message(), " Problems reading Angles positions for Detectors in J5Q Instrument");
}

TEST(Calibration, J8KeywordBlocks) {
  std::string text = "J8 calibration\nangles\n";
  for (int b = 1; b <= 9; ++b) text += format_line("(i3,f10.3)", b, 0.01f * b) + "\n";
  // An efficiency line gives detector, cell and value, while the array index is (cell, detector):
  // 3 17 0.95 lands in effic(17, 3). Cells not listed stay at 1.0.
  text += "\n  # the cell table\neffic\n3 17 0.95\n   # a comment\n9 64 1.05\n";
  lid::Calibration_Type cal = read(text, "J8");
  ASSERT_FALSE(lid::Err_Instrm) << message();
  EXPECT_EQ(cal.ndet, 9);
  EXPECT_EQ(cal.npoints, 64);
  EXPECT_FLOAT_EQ(cal.positions(9), 0.09f);
  EXPECT_FLOAT_EQ(cal.effic(17, 3), 0.95f);
  EXPECT_FLOAT_EQ(cal.effic(64, 9), 1.05f);
  EXPECT_FLOAT_EQ(cal.effic(1, 1), 1.0f);
  EXPECT_TRUE(cal.active(5, 5));

  read(text + "10 1 0.9\n", "J8");
  EXPECT_EQ(message(), " Problems reading Efficiencies values for Detectors in J8 Instrument");
  std::string seven = "angles\n";
  // Seven angle lines, then the next keyword where the eighth should be.
  for (int b = 1; b <= 7; ++b) seven += format_line("(i3,f10.3)", b, 0.0f) + "\n";
  cal = read(seven + "effic\n1 1 1.0\n", "J8");
  EXPECT_EQ(message(), " Problems reading Angles positions for Detectors in J8 Instrument");
  EXPECT_FALSE(cal.positions.allocated());
}

}  // namespace
