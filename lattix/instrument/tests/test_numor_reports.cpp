// Printouts of numor records and the numor information report.
#include <functional>
#include <string>
#include <vector>

#include "instrument_test_support.h"
#include "runtime_units.h"

namespace {

using namespace instrument_test;
namespace lsu = latx_string_utilities;

// Runs a printout on a unit of its own and returns the lines. The unit is closed before the file
// is read, so that everything written has reached it. "replace" lets a name be used again. The
// open is checked with EXPECT because ASSERT cannot be used in a function that returns a value.
std::vector<std::string> written(const std::string& name, const std::function<void(int)>& write) {
  const std::string path = suite_testing::scratch_file(name);
  constexpr int unit = 78;
  runtime_units::open_options options;
  options.status = "replace";
  EXPECT_EQ(runtime_units::open(unit, path, options), 0);
  write(unit);
  runtime_units::close(unit);
  return file_lines(path);
}

// Compares whole lines, trailing blanks included, but says nothing about their order.
bool has_line(const std::vector<std::string>& lines, const std::string& line) {
  return std::find(lines.begin(), lines.end(), line) != lines.end();
}

// Builds a list as the report expects it: names in fixed texts of 40 characters and positions from
// 1. The count n comes from the values, and there may be fewer names than values.
template <class T>
lid::Numor_Value_List<T> list(const std::vector<std::string>& names, const std::vector<T>& values) {
  lid::Numor_Value_List<T> l;
  l.n = static_cast<int>(values.size());
  l.names = lid::blank_texts(static_cast<int>(names.size()), 40);
  for (std::size_t k = 0; k < names.size(); ++k) lsu::assign_text(l.names(static_cast<int>(k) + 1), names[k]);
  l.values.allocate(latx::bounds{1, l.n});
  for (std::size_t k = 0; k < values.size(); ++k) l.values(static_cast<int>(k) + 1) = values[k];
  return l;
}

// The sections printed after the sample depend on the instrument, so one record is printed three
// times with only the name and some lists changed.
TEST(NumorReports, InformationOfJ53AndJ4qNumors) {
  lid::Numor_Info_Type info;
  info.numor = 42;
  lsu::assign_text(info.instrm, "J53");
  lsu::assign_text(info.exp_name, "exp-1");
  lsu::assign_text(info.date, "12-Mar-24");
  info.sample = list<std::string>({"Name", ""}, {lsu::fit_width("sample A", 80), lsu::fit_width("no name", 80)});
  // The blank name belongs to 9.0, a value that occurs nowhere else, so finding it in the output
  // would show that the entry was not skipped.
  info.optics = list<float>({"wavelength", "", "flux"}, {2.52f, 9.0f, 1.0e-3f});
  info.counts_info = list<int>({"N. of Counts"}, {1, 2, 3});
  std::vector<std::string> lines = written("j53.txt", [&](int u) { lid::Write_Numor_Information(info, u); });
  ASSERT_GE(lines.size(), 8u);
  EXPECT_EQ(lines[0], "#### Numor Information ####");
  EXPECT_EQ(lines[1], "Numor: 000042");
  EXPECT_EQ(lines[2], "Instrument: J53" + std::string(34, ' ') + "Date: 12-Mar-24");
  EXPECT_EQ(lines[3], "Experimental Name: exp-1");
  EXPECT_EQ(lines[6], "Name: sample A");
  EXPECT_EQ(lines[7], ": no name");  // a blank-named sample entry is still written
  // The general format writes 2.52 in fixed form with four blanks in place of the exponent, and
  // switches to an exponent for 1.0e-3. The blanks are part of the line.
  EXPECT_TRUE(has_line(lines, "wavelength:   2.5200000    "));
  EXPECT_TRUE(has_line(lines, "flux:  0.10000000E-02"));
  // A blank-named numeric entry is skipped.
  EXPECT_FALSE(std::any_of(lines.begin(), lines.end(),
                           [](const std::string& l) { return l.find("9.0000000") != std::string::npos; }));
  EXPECT_TRUE(has_line(lines, "#---- Sample Status ----#"));
  EXPECT_TRUE(has_line(lines, "N. of Counts:        3"));

  lsu::assign_text(info.instrm, "J4Q");
  info.acq_flags = list<int>({"flag"}, {7});
  info.acq_params = list<float>({"preset"}, {1.5f});
  // For J4Q the time goes from milliseconds to minutes, 120000 / 60000 = 2, and the monitor is
  // divided by 1000, so 5000 is printed as 5.
  info.counts_info = list<int>({"counts", "time", "monitor"}, {1000, 120000, 5000});
  lines = written("j4q.txt", [&](int u) { lid::Write_Numor_Information(info, u); });
  EXPECT_TRUE(has_line(lines, "flag:      7"));
  EXPECT_TRUE(has_line(lines, "preset:       1.500    "));
  EXPECT_TRUE(has_line(lines, "time:       2.000    "));
  EXPECT_TRUE(has_line(lines, "monitor:       5.000    "));
  EXPECT_FALSE(has_line(lines, "#---- Sample Status ----#"));

  // The name is compared with case: "j53" gets none of the J53 sections.
  lsu::assign_text(info.instrm, "j53");
  lines = written("other.txt", [&](int u) { lid::Write_Numor_Information(info, u); });
  ASSERT_EQ(lines.size(), 9u);  // up to the sample section and its blank line
  EXPECT_EQ(lines.back(), " ");
}

TEST(NumorReports, PowderPrintouts) {
  lid::Powder_Numor_Type n;
  lid::Init_Powder_Numor(n, 2, 25, 2);
  // Seven digits do not fit the field of six, so the printouts show six asterisks instead of a cut
  // number.
  n.numor = 1234567;
  lsu::assign_text(n.instrm, "J4P");
  lsu::assign_text(n.scan_type, "2theta");
  n.scans(1) = 10.0f;
  n.monitor = 1500.0f;
  n.environment(1) = 300.0f;
  n.environment(5) = 1.25f;
  // Each count lies exactly halfway between two integers, to fix the rounding: 2.5 must print as
  // 3, where rounding to even would give 2.
  for (int c = 1; c <= 25; ++c) n.counts(c, 1) = static_cast<float>(c) + 0.5f;
  n.counts(2, 2) = -2.5f;
  std::vector<std::string> lines = written("head.txt", [&](int u) { lid::Write_Numor_Header(n, u); });
  EXPECT_EQ(lines[0], " " + std::string(75, '-'));
  EXPECT_EQ(lines[1], " ---  Header Information about the NUMOR: ****** of instrument J4P");
  EXPECT_EQ(lines[4], "         HEADER: ");
  EXPECT_EQ(lines[6], "      INTRUMENT: J4P");
  EXPECT_TRUE(has_line(lines, "     SCAN_START:         10.000"));
  // The short header gives the time in seconds, the full printout below in minutes.
  EXPECT_TRUE(has_line(lines, "    TIME(seg):          0.000"));
  EXPECT_TRUE(has_line(lines, "    Temp-SETPNT:        300.000 Kelvin"));
  EXPECT_TRUE(has_line(lines, " Magnetic Field:          1.250"));

  lines = written("full.txt", [&](int u) { lid::Write_Powder_Numor_Info(n, u); });
  EXPECT_EQ(lines[1], " ---  Information about the NUMOR: ****** of instrument J4P");
  EXPECT_TRUE(has_line(lines, "    TIME(min):          0.000"));
  EXPECT_TRUE(has_line(lines, "  Number of pixels:     25"));
  const auto profile = std::find(lines.begin(), lines.end(), "  Profile with all counts in detector: ");
  // Must stop the test, since the checks below index from this position.
  ASSERT_NE(profile, lines.end());
  ASSERT_EQ(lines.end() - profile, 1 + 3 + 3);  // 10, 10 and 5 values for each frame
  EXPECT_EQ(profile[1].substr(0, 16), "       2       3");  // halves away from zero
  // The third line of frame 1 holds cells 21 to 25, that is 21.5 to 25.5 rounded up.
  EXPECT_EQ(profile[3], "      22      23      24      25      26");
  // Each frame starts on a new line, so cell 2 of frame 2 is in the second field of eight
  // characters.
  EXPECT_EQ(profile[4].substr(8, 8), "      -3");
}

TEST(NumorReports, SxtalPrintouts) {
  // The unit printed after the angles comes from this global instrument record and not from the
  // numor.
  lsu::assign_text(lid::Current_Instrm.angl_units, "deg");
  lid::SXTAL_Numor_Type n;
  lid::Init_SXTAL_Numor(n, 4, 3, 2);
  n.numor = 42;
  lsu::assign_text(n.instrm, "J1");
  lsu::assign_text(n.scan_type, "omega");
  n.hkl_min = {1.0f, 2.0f, 3.0f};
  n.scans(2) = 0.05f;
  n.angles(3) = 12.5f;
  n.ub(1, 1) = 0.1f;
  // Replaces the four rows made by Init_SXTAL_Numor, because row 5 is filled below.
  n.frame_values.allocate(latx::bounds{1, 7}, latx::bounds{1, 2});
  for (int f = 1; f <= 2; ++f) {
    n.frame_values(1, f) = 1.5f;
    n.frame_values(2, f) = 1000.0f;
    n.frame_values(3, f) = 44.5f;
    n.frame_values(4, f) = 10.0f + f;
    n.frame_values(5, f) = 20.0f;
    // The three cells of a frame are equal, so its total is easy to check: 30 for frame 1 and 60
    // for frame 2.
    for (int c = 1; c <= 3; ++c) n.counts(c, f) = 10.0f * f;
  }
  std::vector<std::string> lines = written("sx.txt", [&](int u) { lid::Write_SXTAL_Numor_Info(n, u); });
  EXPECT_EQ(lines[1], " ---  Information about the NUMOR:     42 of instrument J1");
  EXPECT_TRUE(has_line(lines, "      HKL(Min.):    1.000   2.000   3.000"));
  EXPECT_TRUE(has_line(lines, "     SCAN_STEP :          0.050 deg "));
  EXPECT_TRUE(has_line(lines, "       ORIENTATION MATRIX  UB"));
  EXPECT_TRUE(has_line(lines, "     0.1000000   0.0000000   0.0000000"));
  EXPECT_EQ(lines.back(), " ");

  lines = written("sxfull.txt", [&](int u) { lid::Write_SXTAL_Numor_Full_Info(n, u); });
  EXPECT_TRUE(has_line(lines, "    ANGLE_OMEGA:         12.500 deg "));
  EXPECT_TRUE(has_line(lines, "  COUPLING_FACT:    0.000"));
  // This is the line of frame 1. Row 3 is printed after the two angles and rounded, 44.5 to 45,
  // and the last number is the sum of the counts, 3 * 10 = 30.
  EXPECT_EQ(lines[lines.size() - 2], "        1.50     1000.00       11.00       20.00      45      30");
  // A scan along hkl is in reciprocal-lattice units.
  lsu::assign_text(n.scan_type, "q-scan");
  lines = written("sxq.txt", [&](int u) { lid::Write_SXTAL_Numor_Info(n, u); });
  EXPECT_TRUE(has_line(lines, "     SCAN_STEP :          0.050 r.l.u."));
  // The arrays stay allocated, so it is n_frames alone that decides how many frames are printed;
  // with 0 the report ends at the heading.
  n.n_frames = 0;
  lines = written("sx0.txt", [&](int u) { lid::Write_SXTAL_Numor_Full_Info(n, u); });
  EXPECT_EQ(lines.back(), "  Profile with all counts in detector: ");
}

}  // namespace
