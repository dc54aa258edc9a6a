// Observed spots of diffractometer angles and electron-diffraction planes, and
// the cell search, against the Niggli reduction of cctbx.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <fstream>
#include <sstream>
#include <string>

#include "latx_crystal_metrics.h"
#include "latx_math_3d.h"
#include "orsc_param.h"
#include "orsc_proc.h"
#include "orsc_test_support.h"

namespace {

namespace op = orsc_param;
namespace m3 = latx_math_3d;
using latx_math_3d::mat3;
using latx_math_3d::vec3;

// One angle record of the geometry given, the other state as the reader leaves it.
void one_record(int geometry, std::array<float, 7> words, float lambda = 1.5406f) {
  // Resets everything first, so a test sets further values, such as the detector distance, after
  // this call.
  orsc_test::fresh_state();
  op::geometry = geometry;
  op::wavelength = lambda;
  op::n_file_points = 1;
  // The records count from 1, and the bounds say so explicitly.
  op::angle_records.allocate(latx::bounds{1, 1});
  // Fills the first seven words. The eighth, w[7], is written by reflec_ang_3d.
  std::copy(words.begin(), words.end(), op::angle_records(1).w.begin());
  for (int j = 1; j <= 3; ++j) {
    op::xyz_limits(j, 1) = -1.0f;
    op::xyz_limits(j, 2) = 1.0f;
  }
}

// Takes the point number from 1; the vector it returns counts its components from 0.
vec3<float> spot(int k) { return {op::points_3d(k, 1), op::points_3d(k, 2), op::points_3d(k, 3)}; }

TEST(AngleSpots, ScatteringVectorsByGeometry) {
  // The length of the scattering vector is 2 sin(theta) / wavelength. For theta = 10 degrees and
  // 1.5406 it is 0.2254, so d is 4.436.
  const float two_sin10 = 2.0f * std::sin(10.0f * static_cast<float>(M_PI) / 180.0f) / 1.5406f;
  struct Case {
    int geometry;
    std::array<float, 7> words;
    vec3<float> expected;
  };
  // The same reflection in three geometries. Geometry 0 finds the 10 degrees in the third word
  // alone; the other two also get 20 in the first. The length agrees in all three, but geometry 1
  // puts the spot on +x and the others on -x.
  const std::vector<Case> cases = {
      {0, {0, 0, 10, 0, 0, 0, 0}, {-two_sin10, 0, 0}},
      {1, {20, 0, 10, 0, 0, 0, 0}, {two_sin10, 0, 0}},
      {2, {20, 0, 10, 0, 0, 0, 0}, {-two_sin10, 0, 0}},  // x = z = 0: code 0 with the detector at gamma
  };
  for (const Case& c : cases) {
    one_record(c.geometry, c.words);
    op::det_distance = 500.0f;
    orsc_proc::reflec_ang_3d();
    ASSERT_EQ(op::n_points_3d, 1);
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(spot(1)[i], c.expected[i], 2e-5f) << c.geometry;
    EXPECT_NEAR(op::points_3d(1, 5), 4.4362f, 5e-4f) << c.geometry;
    // An angle record brings no intensity here, so the spot gets the fixed value 100.
    EXPECT_FLOAT_EQ(op::points_3d(1, 4), 100.0f);
    // The x coordinate of the spot is also written back into the record, behind the seven words
    // read.
    EXPECT_FLOAT_EQ(op::angle_records(1).w[7], spot(1)[0]);
  }
}

// Geometry 4 adds a position on a flat detector, given in the last two words. With both at zero it
// must give the same spot as geometry 3 for the same angles.
TEST(AngleSpots, NormalBeamLengthsAndTheFlatDetectorAtItsCentre) {
  one_record(3, {20, 0, 35, 0, 0, 0, 0});
  orsc_proc::reflec_ang_3d();
  EXPECT_NEAR(std::sqrt(m3::dot_product(spot(1), spot(1))), 2.0 * std::sin(10.0 * M_PI / 180.0) / 1.5406, 2e-5);
  one_record(3, {25, 7, 35, 0, 0, 0, 0});
  orsc_proc::reflec_ang_3d();
  const vec3<float> point_detector = spot(1);
  one_record(4, {25, 7, 35, 0, 0, 0, 0});
  op::det_distance = 300.0f;
  orsc_proc::reflec_ang_3d();
  for (int i = 0; i < 3; ++i) EXPECT_NEAR(spot(1)[i], point_detector[i], 2e-6f);
  one_record(4, {25, 7, 35, 0, 0, 40, -20});
  op::det_distance = 300.0f;
  orsc_proc::reflec_ang_3d();
  // Turns the length of the vector back into a scattering angle. The centre of the detector, at 25
  // and 7 degrees, would give about 25.9, which is within 1 degree of 25, so the limit below is
  // passed because of the 40 and -20.
  const double theta2 = 2.0 * std::asin(0.5 * 1.5406 * std::sqrt(m3::dot_product(spot(1), spot(1))));
  EXPECT_GT(std::abs(theta2 * 180.0 / M_PI - 25.0), 1.0) << "a pixel off the centre scatters elsewhere";
}

TEST(AngleSpots, TheBoxIncludesItsFacesAndTheTurnLeavesD) {
  one_record(1, {20, 0, 10, 0, 0, 0, 0});
  orsc_proc::reflec_ang_3d();
  // The upper x limit is set to the very coordinate the first call produced. The spot then lies
  // exactly on the face of the box, and an exclusive comparison would hide it.
  op::xyz_limits(1, 2) = op::points_3d(1, 1);
  orsc_proc::reflec_ang_3d();
  EXPECT_TRUE(op::points_3d_show(1));
  // 0.2 is less than the x of 0.2254, so the spot is now outside.
  op::xyz_limits(1, 2) = 0.2f;
  orsc_proc::reflec_ang_3d();
  EXPECT_FALSE(op::points_3d_show(1));
  const mat3<float> quarter = {{0, 1, 0, -1, 0, 0, 0, 0, 1}};  // x to y
  // Opens the box again before the turn, so that the narrowed limit plays no part in it.
  op::xyz_limits(1, 2) = 1.0f;
  orsc_proc::reflec_ang_3d(quarter);
  EXPECT_NEAR(op::points_3d(1, 2), 0.2254f, 1e-4f);
  EXPECT_NEAR(op::points_3d(1, 5), 4.4362f, 5e-4f);
}

// n_file_points is shared by the angle file and the observed-reflection file. A count of 5
// therefore does not prove that there are angle records, and using it as such would read records
// that were never filled.
TEST(AngleSpots, NoAngleFileGivesNoSpots) {
  orsc_test::fresh_state();
  op::geometry = 1;
  op::n_file_points = 5;  // counted from an observed-reflection file
  orsc_proc::reflec_ang_3d();
  EXPECT_EQ(op::n_points_3d, 0);
}

// One selected plane of the table.
void one_plane(float u1, float u2, float angle, float ref_angle) {
  orsc_test::fresh_state();
  op::n_ed_planes = 1;
  // The values follow the member order of ED_Plane_Type, so a change of that order has to be
  // repeated here. The two zeros at the end are spot_u1 and spot_u2, which mean no spot yet.
  op::ed_planes(1) = {u1, u2, angle, ref_angle, {}, {}, "P", true, 0, 0};
  for (int j = 1; j <= 3; ++j) {
    op::xyz_limits(j, 1) = -1.0f;
    op::xyz_limits(j, 2) = 1.0f;
  }
}

// The radius is 1/d_min = 1 and the spacing 0.5, so i*i + j*j may be at most 4. That gives 13
// points, or 12 without the origin, with those exactly on the sphere included.
TEST(PlaneSpots, TheLatticeOfAPlaneWithinTheSphere) {
  one_plane(0.5f, 0.5f, 90.0f, 0.0f);
  const std::string screen = orsc_test::screen_of([] { orsc_proc::gen_cartesian_ed(op::ed_planes, 1, 1.0f); });
  EXPECT_EQ(screen, " => D_min=   1.000   N_refobs=    12\n");
  ASSERT_EQ(op::n_points_3d, 12);
  // These are point numbers: they tell where in points_3d the ends of the two basis vectors are.
  const int u1 = op::ed_planes(1).spot_u1, u2 = op::ed_planes(1).spot_u2;
  EXPECT_FLOAT_EQ(spot(u1)[0], 0.5f);
  EXPECT_NEAR(spot(u2)[1], 0.5f, 1e-7f);
  EXPECT_FLOAT_EQ(op::points_3d(1, 4), 10.0f);
  // A reference angle of 90 turns the plane about u1, which stays along x, so u2 moves from y to
  // z.
  one_plane(0.5f, 0.5f, 90.0f, 90.0f);
  orsc_proc::gen_cartesian_ed(op::ed_planes, 1, 1.0f);
  EXPECT_NEAR(spot(op::ed_planes(1).spot_u2)[1], 0.0f, 1e-7f);
  EXPECT_NEAR(spot(op::ed_planes(1).spot_u2)[2], 0.5f, 1e-7f);
}

// A plane that is not selected adds no points, and its spot numbers stay 0. The summary line is
// printed all the same.
TEST(PlaneSpots, NoSelectedPlaneGivesNoSpots) {
  one_plane(0.5f, 0.5f, 90.0f, 0.0f);
  op::ed_planes(1).selected = false;
  const std::string screen = orsc_test::screen_of([] { orsc_proc::gen_cartesian_ed(op::ed_planes, 1, 1.0f); });
  EXPECT_EQ(op::n_points_3d, 0);
  EXPECT_EQ(op::ed_planes(1).spot_u1, 0);
  EXPECT_EQ(screen, " => D_min=   1.000   N_refobs=     0\n");
}

// ---------------------------------------------------------------- cell finding

std::array<float, 6> niggli_of(const latx_crystal_metrics::Cell_Type& cell) {
  // The reduction works in place on these six numbers, so the cell passed in is left as it was.
  // Reducing first makes cells comparable that describe one lattice with different axes.
  std::array<float, 6> p = {cell.lengths[0], cell.lengths[1], cell.lengths[2],
                            cell.angles[0],  cell.angles[1],  cell.angles[2]};
  latx_crystal_metrics::niggli_cell_abc(p);
  return p;
}

// Goes the whole way from files to cell: the input file names the angle file, reflec_ang_3d turns
// the angles into spots, and the search works on those spots. Each step needs the globals filled
// by the one before.
TEST(CellSearch, NoisySpotsOfAMonoclinicCellGiveItsNiggliCell) {
  orsc_test::fresh_state();
  orsc_test::copy_data({"monoclinic.cfl", "monoclinic.ang"});
  orsc_test::read_input("monoclinic.cfl");
  ASSERT_FALSE(op::input_error);
  orsc_proc::reflec_ang_3d();
  ASSERT_GT(op::n_points_3d, 60);
  bool found = false;
  const std::string screen = orsc_test::screen_of([&found] { orsc_proc::search_shortest_vectors(found); });
  ASSERT_TRUE(found) << screen;
  EXPECT_NE(screen.find(" => Printing the list of distinct cells"), std::string::npos);
  std::ifstream in(orsc_test::data_file("monoclinic_niggli.txt"));
  std::string line, word;
  std::array<float, 6> expected{};
  while (std::getline(in, line))
    if (line.rfind("niggli ", 0) == 0) {
      std::istringstream s(line);
      s >> word;
      for (float& x : expected) s >> x;
    }
  // The values start at zero, so this fails if the fixture had no niggli line.
  ASSERT_GT(expected[0], 0.0f);
  const std::array<float, 6> got = niggli_of(op::cells(1));
  // Half a percent is allowed for the noise, for example 0.05 on a length of 10.
  for (int i = 0; i < 3; ++i) EXPECT_NEAR(got[i], expected[i], 0.005f * expected[i]) << screen;
  // Noise decides on which side of 90 degrees a right angle falls, and with it
  // the Niggli form (all angles acute or none): compare the angles folded below 90.
  const auto folded = [](float angle) { return std::min(angle, 180.0f - angle); };
  for (int i = 3; i < 6; ++i) EXPECT_NEAR(folded(got[i]), folded(expected[i]), 0.005f * folded(expected[i])) << screen;
  EXPECT_NE(screen.find("Monoclinic"), std::string::npos) << screen;
}

// The planes share u1 = 1/6 along x. With reference angles of 0 and 90 their second vectors lie
// along y and z, with 0.2 and 0.25, so the lattice has the axes 6, 5 and 4.
TEST(CellSearch, PlanesOfAnOrthorhombicLatticeAreIndexed) {
  orsc_test::fresh_state();
  op::d_min = 1.0f;
  op::ed_data = true;
  op::n_ed_planes = 2;
  op::ed_planes(1) = {1.0f / 6.0f, 0.2f, 90.0f, 0.0f, {}, {}, "P", true, 0, 0};
  op::ed_planes(2) = {1.0f / 6.0f, 0.25f, 90.0f, 90.0f, {}, {}, "P", true, 0, 0};
  for (int j = 1; j <= 3; ++j) {
    op::xyz_limits(j, 1) = -1.0f;
    op::xyz_limits(j, 2) = 1.0f;
  }
  orsc_test::screen_of([] { orsc_proc::gen_cartesian_ed(op::ed_planes, 2, 1.0f); });
  bool found = false;
  const std::string screen = orsc_test::screen_of([&found] { orsc_proc::search_shortest_vectors(found); });
  ASSERT_TRUE(found) << screen;
  std::array<float, 3> lengths = {op::cells(1).lengths[0], op::cells(1).lengths[1], op::cells(1).lengths[2]};
  // The search may return the axes in another order, so the lengths are sorted before they are
  // compared.
  std::sort(lengths.begin(), lengths.end());
  EXPECT_NEAR(lengths[0], 4.0f, 1e-3f);
  EXPECT_NEAR(lengths[1], 5.0f, 1e-3f);
  EXPECT_NEAR(lengths[2], 6.0f, 1e-3f);
  for (int p = 1; p <= 2; ++p) {
    const vec3<int> zone = {op::ed_plane_zones(1, p), op::ed_plane_zones(2, p), op::ed_plane_zones(3, p)};
    // Each plane is spanned by two reciprocal axes, so its zone is the remaining cell axis: one
    // index of 1 or -1 and two zeros, whichever axis that is.
    EXPECT_EQ(std::abs(zone[0]) + std::abs(zone[1]) + std::abs(zone[2]), 1) << screen;
    // Both basis vectors of a plane have to obey its zone law, hu + kv + lw = 0.
    EXPECT_EQ(m3::dot_product(zone, op::ed_planes(p).hkl_u1), 0);
    EXPECT_EQ(m3::dot_product(zone, op::ed_planes(p).hkl_u2), 0);
  }
  EXPECT_NE(screen.find("  Reciprocal plane #  1  basis indices: ("), std::string::npos) << screen;
}

// Spots of a single plane are coplanar, so no three of them enclose a volume and no cell can be
// formed.
TEST(CellSearch, PointsOfOnePlaneGiveNoCandidateCell) {
  one_plane(0.2f, 0.25f, 90.0f, 0.0f);
  op::d_min = 1.0f;
  op::ed_data = true;
  orsc_test::screen_of([] { orsc_proc::gen_cartesian_ed(op::ed_planes, 1, 1.0f); });
  const latx_crystal_metrics::Cell_Type before = op::cells(1);
  // Starts as true, so a false afterwards shows that the search itself has set it.
  bool found = true;
  const std::string screen = orsc_test::screen_of([&found] { orsc_proc::search_shortest_vectors(found); });
  EXPECT_FALSE(found);
  EXPECT_NE(screen.find(" => A total of    0 different cells has been found"), std::string::npos) << screen;
  // A search that finds nothing must leave the current cell as it was.
  EXPECT_EQ(op::cells(1).lengths, before.lengths);
  // The second half has no spots at all. The search must report zero vectors and false, not fail
  // on an empty list.
  orsc_test::fresh_state();
  found = true;
  const std::string none = orsc_test::screen_of([&found] { orsc_proc::search_shortest_vectors(found); });
  EXPECT_FALSE(found);
  EXPECT_NE(none.find(" => Number of spot + inter-spot vectors:      0"), std::string::npos) << none;
}

// Three reflections given by their moduli, the angles between them and their indices determine the
// reciprocal basis. With unit indices and right angles the moduli 0.25, 0.2 and 1/6 are the
// reciprocal axes themselves, so the cell lengths are their inverses, from 4 to 6. They are sorted
// because the order of the axes is not part of the check.
TEST(CellSearch, CellFromThreeIndexedReflections) {
  latx_crystal_metrics::Cell_Type cell;
  mat3<float> T{};
  bool ok = false;
  std::string type;
  orsc_proc::get_cell_from_3reflections(0.25f, 0.2f, 1.0f / 6.0f, 90.0f, 90.0f, 90.0f, {1, 0, 0}, {0, 1, 0},
                                        {0, 0, 1}, cell, T, ok, type);
  EXPECT_TRUE(ok);
  std::array<float, 3> lengths = {cell.lengths[0], cell.lengths[1], cell.lengths[2]};
  std::sort(lengths.begin(), lengths.end());
  EXPECT_NEAR(lengths[0], 4.0f, 1e-3f);
  EXPECT_NEAR(lengths[2], 6.0f, 1e-3f);
}

}  // namespace
