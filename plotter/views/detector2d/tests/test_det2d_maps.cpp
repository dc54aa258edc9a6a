// The reciprocal-space side of the 2-D detector viewer on a synthetic numor of one spot of known
// (h, k, l): the readout of the spot's pixel, the binning of the pixels into the grid, the maps cut
// and projected from it, and the intensity scales.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>

#include "det2d_test_numor.h"
#include "lumq_det2d.h"

namespace {

namespace d2 = lumq_det2d;
namespace lid = latx_instrument_data;
namespace lsg = latx_sxtal_geometry;
using namespace det2d_testing;

class SpotNumor : public ::testing::Test {
 protected:
  void SetUp() override {
    const std::string path = instrument_test::write_file("123456", spot_numor_text());
    lid::Allocate_SXTAL_Numors(1, 0, 0, 0, d2::Det2D_SxNumors);
    lid::Read_SXTAL_Numor(path, "J1", d2::Det2D_SxNumors(1));
    ASSERT_FALSE(lid::Err_Instrm) << lid::Err_Instrm_Mess;
    d2::Numor_Index = 1;
    d2::Numor_Count = 1;
    d2::Det2D_HklMap = false;
    d2::Det2D_Projection = false;
    d2::Det2D_AlongH = d2::Det2D_AlongK = false;
    d2::Det2D_AlongL = true;
    d2::Det2D_Scale = 0;
    lid::Set_Instrument_UB(d2::Det2D_SxNumors(1).wavelength, d2::Det2D_SxNumors(1).ub);
    lsg::Set_Detector_Geometry(488.0f, 2.0f, 2.0f, 32, 32, 2);
  }
  static const lid::SXTAL_Numor_Type& numor() { return d2::Det2D_SxNumors(1); }
};

TEST_F(SpotNumor, TheSpotsPixelReadsItsMillerIndices) {
  d2::Current_Frame = 11;
  for (const auto& [i, j] : {std::pair{15, 15}, std::pair{16, 16}}) {
    const latx_math_3d::vec3<float> h = d2::Picture_Hkl(0.0f, 0.0f, i, j);
    EXPECT_NEAR(h[0], 1.0f, 0.05f) << i << " " << j;
    EXPECT_NEAR(h[1], 2.0f, 0.05f);
    EXPECT_NEAR(h[2], 3.0f, 0.05f);
  }
  // A corner of the detector is well away from the reflection.
  const latx_math_3d::vec3<float> far = d2::Picture_Hkl(0.0f, 0.0f, 1, 1);
  EXPECT_GT(std::fabs(far[0] - 1.0f) + std::fabs(far[1] - 2.0f) + std::fabs(far[2] - 3.0f), 0.05f);
}

TEST_F(SpotNumor, TheGridHoldsEveryCountAndPeaksAtTheReflection) {
  d2::Build_Reciprocal_Grid();
  ASSERT_GT(d2::Det2D_NH, 2);
  ASSERT_GT(d2::Det2D_NK, 2);
  ASSERT_GT(d2::Det2D_NL, 2);
  // About one cell per measured point.
  const double cells = static_cast<double>(d2::Det2D_NH) * d2::Det2D_NK * d2::Det2D_NL;
  EXPECT_NEAR(cells / (32.0 * 32.0 * Frames), 1.0, 0.3);
  // The box holds the header's HKL(Min.) and HKL(Max.).
  EXPECT_LE(d2::Det2D_AxisH(1), 1.0f);
  EXPECT_LE(d2::Det2D_AxisL(1), 3.0f);

  // Binned again, every count of the frames lands in a cell (the counts lie inside the box).
  latx::barray3<float> sums(d2::Det2D_NH, d2::Det2D_NK, d2::Det2D_NL), hits(d2::Det2D_NH, d2::Det2D_NK, d2::Det2D_NL);
  d2::Bin_Reciprocal_Pixels(numor(), sums, hits);
  double binned = 0.0, pixels = 0.0;
  for (const float v : sums) binned += v;
  for (const float v : hits) pixels += v;
  EXPECT_DOUBLE_EQ(binned, spot_total());
  EXPECT_GT(pixels, 0.9 * 32 * 32 * Frames);

  // The largest cell of the grid is the reflection's, and "^" finds its slice along L.
  int best_h = 1, best_k = 1, best_l = 1;
  for (int l = 1; l <= d2::Det2D_NL; ++l)
    for (int k = 1; k <= d2::Det2D_NK; ++k)
      for (int h = 1; h <= d2::Det2D_NH; ++h)
        if (d2::Det2D_HklGrid(h, k, l) > d2::Det2D_HklGrid(best_h, best_k, best_l)) best_h = h, best_k = k, best_l = l;
  const float step_l = d2::Det2D_AxisL(2) - d2::Det2D_AxisL(1);
  EXPECT_NEAR(d2::Det2D_AxisH(best_h), 1.0f, 0.05f);
  EXPECT_NEAR(d2::Det2D_AxisK(best_k), 2.0f, 0.05f);
  EXPECT_NEAR(d2::Det2D_AxisL(best_l), 3.0f, std::max(0.05f, step_l));

  // The cut at that slice is the grid's plane, with the axes of h and k.
  d2::Current_Frame = best_l;
  d2::Make_Reciprocal_Map();
  ASSERT_EQ(d2::Det2D_Map.extent(1), d2::Det2D_NH);
  ASSERT_EQ(d2::Det2D_Map.extent(2), d2::Det2D_NK);
  EXPECT_FLOAT_EQ(d2::Det2D_Map(best_h, best_k), d2::Det2D_HklGrid(best_h, best_k, best_l));
  EXPECT_FLOAT_EQ(d2::Det2D_MapLimits[0], d2::Det2D_AxisH(1));
  EXPECT_FLOAT_EQ(d2::Det2D_MapLimits[3], d2::Det2D_AxisK(d2::Det2D_NK));
  // A cut along K through the spot peaks at l = 3: the largest value of its column h, k.
  d2::Det2D_AlongL = false;
  d2::Det2D_AlongK = true;
  d2::Current_Frame = best_k;
  d2::Make_Reciprocal_Map();
  int peak = 1;
  for (int j = 1; j <= d2::Det2D_Map.extent(2); ++j)
    if (d2::Det2D_Map(best_h, j) > d2::Det2D_Map(best_h, peak)) peak = j;
  EXPECT_NEAR(d2::Det2D_MapY(peak), 3.0f, std::max(0.05f, step_l));
  // The projection adds the cells' means along the view direction.
  d2::Det2D_Projection = true;
  d2::Make_Reciprocal_Map();
  float column = 0.0f;
  for (int k = 1; k <= d2::Det2D_NK; ++k) column += d2::Det2D_HklGrid(best_h, k, best_l);
  EXPECT_NEAR(d2::Det2D_Map(best_h, best_l), column, 1e-3f * std::max(column, 1.0f));
}

// The numor of the data folder, which the program's own tests read, is the one written here.
TEST(SpotNumorFile, TheDataFolderHoldsTheSyntheticNumor) {
  std::ifstream in(SUITE_TEST_DATA "/123456", std::ios::binary);
  const std::string file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(file, spot_numor_text());
}

TEST(IntensityScales, LogarithmAndRootOfTheMap) {
  struct Case {
    int scale;
    float in, out;
  } cases[] = {{0, -2.0f, -2.0f}, {1, 0.5f, 0.0f}, {1, 1.0f, 0.0f}, {1, std::exp(2.0f), 2.0f},
               {2, -4.0f, 0.0f},  {2, 0.0f, 0.0f}, {2, 9.0f, 3.0f}, {7, 5.0f, 5.0f}};
  for (const Case& c : cases) {
    d2::Det2D_Map.allocate(latx::bounds{1, 1}, latx::bounds{1, 1});
    d2::Det2D_Map(1, 1) = c.in;
    d2::Det2D_Scale = c.scale;
    d2::Apply_Intensity_Scale();
    EXPECT_NEAR(d2::Det2D_Map(1, 1), c.out, 1e-5f) << c.scale << " " << c.in;
  }
  d2::Det2D_Scale = 0;
}

}  // namespace
