// Numor lists summed or merged into one diffraction pattern.
#include <cmath>
#include <string>
#include <vector>

#include "instrument_test_support.h"

namespace {

using namespace instrument_test;
namespace lsu = latx_string_utilities;

// A one-frame J4Q numor of n cells, counts base + c.
lid::Powder_Numor_Type j4q(int numor, float base, int n = 5) {
  lid::Powder_Numor_Type p;
  lid::Init_Powder_Numor(p, 1, n, 1);
  p.numor = numor;
  lsu::assign_text(p.instrm, "J4Q");
  lsu::assign_text(p.title, "sample");
  lsu::assign_text(p.header, "header text");
  p.scans(1) = 10.0f;
  p.scans(2) = 0.1f;
  p.wavelength = 2.52f;
  p.monitor = 1000.0f;
  p.time = 120.0f;
  p.environment(1) = 300.0f;
  p.environment(3) = 295.0f;
  for (int c = 1; c <= n; ++c) p.counts(c, 1) = base + static_cast<float>(c);
  return p;
}

std::span<const bool> flags(const std::vector<char>& v) {
  return {reinterpret_cast<const bool*>(v.data()), v.size()};
}

TEST(NumorSums, OneJ4qNumor) {
  const std::vector<lid::Powder_Numor_Type> list{j4q(5678, 100.0f)};
  const std::vector<char> active{1};
  lid::Diffraction_Pattern p;
  lid::Sum_Numors_To_Pattern(list, 1, flags(active), p);
  ASSERT_FALSE(lid::Err_Instrm) << message();
  ASSERT_EQ(p.npts, 5);
  EXPECT_FLOAT_EQ(p.x(3), 10.2f);
  EXPECT_FLOAT_EQ(p.y(5), 105.0f);
  EXPECT_FLOAT_EQ(p.sigma(5), 105.0f);
  EXPECT_EQ(p.n_contrib(1), 1);
  EXPECT_FLOAT_EQ(p.norm_monitor, 1000.0f);
  EXPECT_FLOAT_EQ(p.xmin, 10.0f);
  EXPECT_FLOAT_EQ(p.xmax, p.x(5));
  EXPECT_FLOAT_EQ(p.ymin, 101.0f);
  EXPECT_FLOAT_EQ(p.conv(1), 2.52f);
  EXPECT_FLOAT_EQ(p.t_sample, 295.0f);
  EXPECT_EQ(trimmed(p.radiation_kind), "neutrons_cw");
  EXPECT_EQ(trimmed(p.scat_var), "2theta");
  EXPECT_EQ(trimmed(p.title), "sample, Instr: J4Q, Header:header text  Numors added from    5678 to    5678");
}

TEST(NumorSums, ActiveNumorsChecksAndSuffix) {
  std::vector<lid::Powder_Numor_Type> list;
  for (int k = 1; k <= 5; ++k) list.push_back(j4q(k, 10.0f * k));
  list[0].wavelength = 9.0f;  // inactive numors take no part in the checks
  list[2].scans(1) = 50.0f;
  const std::vector<char> active{0, 1, 0, 0, 1};
  lid::Diffraction_Pattern p;
  lid::Sum_Numors_To_Pattern(list, 5, flags(active), p);
  ASSERT_FALSE(lid::Err_Instrm) << message();
  EXPECT_FLOAT_EQ(p.y(1), 20.0f + 1.0f + 50.0f + 1.0f);
  EXPECT_TRUE(trimmed(p.title).ends_with("Numors added from       2 to       5"));

  // The wavelength bound 0.1 itself is allowed, in single precision.
  list[1].wavelength = 1.2f;
  list[4].wavelength = 1.3f;
  lid::Sum_Numors_To_Pattern(list, 5, flags(active), p);
  EXPECT_FALSE(lid::Err_Instrm);
  list[1].wavelength = 1.3f;
  list[4].wavelength = 1.4f;
  lid::Sum_Numors_To_Pattern(list, 5, flags(active), p);
  EXPECT_EQ(message(), "Impossible to add the numors selected. Not all Numors have the same Wavelength!");
  EXPECT_EQ(p.npts, 0);
  EXPECT_TRUE(trimmed(p.title).ends_with("Numors added from       2 to       5"));
  list[4].wavelength = 1.3f;
  list[4].scans(1) = 10.2f;
  lid::Sum_Numors_To_Pattern(list, 5, flags(active), p);
  EXPECT_EQ(message(), "Impossible to add the numors selected. Not all Numors have the same initial Angle!");

  const std::vector<char> none{0, 0, 0, 0, 0};
  lid::Sum_Numors_To_Pattern(list, 5, flags(none), p);
  EXPECT_EQ(message(), " Number of active Numors in the List was zero!");
  EXPECT_EQ(trimmed(p.title), "");
  lid::Sum_Numors_To_Pattern(list, 0, flags(none), p);
  EXPECT_EQ(message(), " Number of Numors in the List was zero!");
}

TEST(NumorSums, InstrumentCodes) {
  std::vector<lid::Powder_Numor_Type> list{j4q(1, 0.0f)};
  const std::vector<char> active{1};
  lid::Diffraction_Pattern p;
  const std::vector<std::pair<std::string, int>> cases{{"j4q", 5}, {"  J53", 0}, {"J5Q", 0}, {"XYZ", 0}};
  for (const auto& [name, points] : cases) {
    lsu::assign_text(list[0].instrm, name);
    lid::Sum_Numors_To_Pattern(list, 1, flags(active), p);
    EXPECT_FALSE(lid::Err_Instrm) << name;
    EXPECT_EQ(p.npts, points) << name;
  }
  EXPECT_EQ(p.title.substr(0, 20), "  Numors added from ");
  lsu::assign_text(list[0].instrm, "");
  lid::Sum_Numors_To_Pattern(list, 1, flags(active), p);
  EXPECT_EQ(message(), " The Instrument name for the first active numor was empty!");
  lsu::assign_text(list[0].instrm, "J4Q");
  list[0].numor = 12345678;
  lid::Sum_Numors_To_Pattern(list, 1, flags(active), p);
  EXPECT_TRUE(trimmed(p.title).ends_with("Numors added from ******* to *******"));
}

TEST(NumorSums, NormalisationAndCalibration) {
  const lid::Powder_Numor_Type n = j4q(1, 100.0f);
  lid::Diffraction_Pattern p;
  lid::Numor_To_Pattern(n, p, -60.0f);  // to a counting time: factor 60 / 120
  EXPECT_FLOAT_EQ(p.norm_monitor, 500.0f);
  EXPECT_FLOAT_EQ(p.y(1), 50.5f);
  EXPECT_FLOAT_EQ(p.sigma(1), 101.0f / 4.0f);
  EXPECT_FLOAT_EQ(p.ymax, 105.0f);  // taken before the normalisation
  lid::Numor_To_Pattern(n, p, 2000.0f);  // to a monitor: factor 2
  EXPECT_FLOAT_EQ(p.norm_monitor, 2000.0f);
  EXPECT_FLOAT_EQ(p.sigma(2), 102.0f * 4.0f);
  lid::Powder_Numor_Type no_monitor = n;
  no_monitor.monitor = 0.0f;
  lid::init_err_instrm();
  lid::Numor_To_Pattern(no_monitor, p, 2000.0f);
  EXPECT_TRUE(lid::Err_Instrm);
  EXPECT_FLOAT_EQ(p.y(1), 101.0f);  // left unscaled
  EXPECT_TRUE(std::isfinite(p.sigma(1)));

  // A calibration: efficiencies divide the added counts; positions and order
  // of the cells come from the calibration.
  lid::Calibration_Type cal;
  cal.ndet = 5;
  cal.npoints = 1;
  cal.positions.allocate(latx::bounds{1, 5});
  cal.effic.allocate(latx::bounds{1, 1}, latx::bounds{1, 5});
  cal.active.allocate(latx::bounds{1, 1}, latx::bounds{1, 5});
  const std::vector<float> positions{0.4f, 0.3f, 0.2f, 0.1f, 0.0f};
  for (int c = 1; c <= 5; ++c) {
    cal.positions(c) = positions[static_cast<std::size_t>(c - 1)];
    cal.effic(1, c) = c == 2 ? 0.5f : 1.0f;
    cal.active(1, c) = true;
  }
  lid::cell_order.allocate(latx::bounds{1, 5});
  for (int c = 1; c <= 5; ++c) lid::cell_order(c) = 6 - c;
  const std::vector<lid::Powder_Numor_Type> list{n, n};
  const std::vector<char> active{1, 1};
  lid::Powder_Numor_Type sum;
  lid::Add_Numor_Counts(list, 2, flags(active), sum, &cal);
  ASSERT_FALSE(lid::Err_Instrm) << message();
  EXPECT_FLOAT_EQ(sum.counts(2, 1), 2.0f * 102.0f / 0.5f);
  EXPECT_FLOAT_EQ(sum.monitor, 2000.0f);
  EXPECT_FLOAT_EQ(sum.time, 240.0f);
  lid::Numor_To_Pattern(n, p, {}, &cal, true);
  EXPECT_FLOAT_EQ(p.x(1), 10.0f);  // cell 5 at 0.0
  EXPECT_FLOAT_EQ(p.y(1), 105.0f);
  EXPECT_FLOAT_EQ(p.x(5), 10.4f);
  lid::Numor_To_Pattern(n, p, {}, &cal, false, true);
  EXPECT_FLOAT_EQ(p.x(2), 10.1f);  // the regular grid, cells in calibrated order
  EXPECT_FLOAT_EQ(p.y(2), 104.0f);
}

// One J8 numor: 9 banks of 64 cells, counts a + b c in bank b, t0 the 2theta of cell 1 of bank 1.
lid::Powder_Numor_Type j8(float t0, float monitor) {
  lid::Powder_Numor_Type p;
  lid::Init_Powder_Numor(p, 12, 64, 9);
  lsu::assign_text(p.instrm, "J8");
  p.n_frames = 9;
  p.monitor = monitor;
  p.time = 60.0f;
  p.frame_values(3, 1) = t0;
  for (int b = 1; b <= 9; ++b)
    for (int c = 1; c <= 64; ++c) p.counts(c, b) = 100.0f * static_cast<float>(b) + 2.0f * static_cast<float>(c);
  return p;
}

TEST(NumorMerging, J8Banks) {
  std::vector<lid::Powder_Numor_Type> list{j8(4.5f, 1000.0f)};
  std::vector<char> active{1};
  lid::Diffraction_Pattern p;
  lid::Merge_Bank_Numors(list, 1, flags(active), p);
  ASSERT_FALSE(lid::Err_Instrm) << message();
  ASSERT_EQ(p.npts, 1024);  // NINT(127.875 * 8) + 1
  EXPECT_FLOAT_EQ(p.xmin, 4.5f);
  EXPECT_FLOAT_EQ(p.xmax, 4.5f + 127.875f);
  // A grid point on a cell is that cell's count; a gap between banks is empty.
  EXPECT_NEAR(p.y(1 + 15 * 8 * 2 + 10), 300.0f + 2.0f * 11.0f, 1e-3);
  EXPECT_EQ(p.n_contrib(1 + 8 * 8), 0);  // t0 + 8.0
  EXPECT_FLOAT_EQ(p.sigma(1 + 8 * 8), 1.0f);
  EXPECT_FLOAT_EQ(p.y(1 + 8 * 8), 0.0f);
  EXPECT_EQ(p.n_contrib(1 + 63), 1);  // the last cell of bank 1 counts as covered
  EXPECT_EQ(trimmed(p.instr_name), "J8");
  EXPECT_FLOAT_EQ(p.step, 0.125f);

  // Two numors on the same cells, the second with half the monitor (counts doubled by the normalisation).
  list.push_back(j8(4.5f, 500.0f));
  active.push_back(1);
  lid::Merge_Bank_Numors(list, 2, flags(active), p, 1000.0f);
  const int i = 1 + 15 * 8 + 20;
  const float v1 = 200.0f + 42.0f, v2 = 2.0f * v1;
  EXPECT_EQ(p.n_contrib(i), 2);
  EXPECT_NEAR(p.y(i), (v1 + v2) / 2.0f, 1e-3);
  EXPECT_NEAR(p.sigma(i), (v1 * 1.0f + v2 * 2.0f) / 4.0f, 1e-2);
  EXPECT_FLOAT_EQ(p.count_time, 120.0f);

  // Bank 3 alone.
  lid::Merge_Bank_Numors(list, 2, flags(active), p, {}, 3);
  EXPECT_EQ(p.n_contrib(1 + 2 * 15 * 8 + 5), 2);
  EXPECT_EQ(p.n_contrib(1 + 15 * 8 + 5), 0);
  EXPECT_FLOAT_EQ(p.sigma(1 + 15 * 8 + 5), 1.0f);
  // The same through the summation, which picks the merge by the instrument.
  lid::Sum_Numors_To_Pattern(list, 2, flags(active), p, {}, 3);
  EXPECT_EQ(p.n_contrib(1 + 2 * 15 * 8 + 5), 2);
}

// A J4P numor of 2 detectors and frames at 10.00, 10.05, ...; counts of detector d in frame f.
lid::Powder_Numor_Type j4p(int frames) {
  lid::Powder_Numor_Type p;
  lid::Init_Powder_Numor(p, 4, 2, frames);
  lsu::assign_text(p.instrm, "J4P");
  p.time = 30.0f;
  for (int f = 1; f <= frames; ++f) {
    p.frame_values(2, f) = 500.0f;
    p.frame_values(3, f) = 10.0f + 0.05f * static_cast<float>(f - 1);
    for (int d = 1; d <= 2; ++d) p.counts(d, f) = 10.0f * static_cast<float>(d) + static_cast<float>(f * f);
  }
  return p;
}

TEST(NumorMerging, J4pScans) {
  const std::vector<lid::Powder_Numor_Type> list{j4p(5)};
  const std::vector<char> active{1};
  lid::Diffraction_Pattern p;
  lid::Merge_Scan_Numors(list, 1, flags(active), p, 2000.0f);
  ASSERT_FALSE(lid::Err_Instrm) << message();
  EXPECT_NEAR(p.step, 0.05f, 1e-6);
  EXPECT_FLOAT_EQ(p.xmin, 4.0f);  // detector 2 lies 6 degrees below detector 1
  EXPECT_NEAR(p.xmax, 10.2f, 1e-5);
  ASSERT_EQ(p.npts, 125);
  EXPECT_FLOAT_EQ(p.monitor, 2000.0f);
  // Raw counts at the frame positions.
  EXPECT_NEAR(p.y(123), 10.0f + 9.0f, 0.05);  // detector 1, frame 3 at 10.10
  EXPECT_NEAR(p.y(1), 20.0f + 1.0f, 1e-3);
  EXPECT_EQ(p.n_contrib(60), 0);
  // A first numor of a single frame gives no step.
  const std::vector<lid::Powder_Numor_Type> single{j4p(1)};
  lid::Merge_Scan_Numors(single, 1, flags(active), p);
  EXPECT_TRUE(lid::Err_Instrm);
  EXPECT_EQ(p.npts, 0);
}

}  // namespace
