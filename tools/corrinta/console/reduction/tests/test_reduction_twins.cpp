// Twin laws in the reduction: the final matrices of the four types and their
// listing, the bisecting angles of a reciprocal vector, the domains that a
// reflection is found in, and the wavelength a UB matrix takes from the run.
#include <cmath>
#include <sstream>

#include "reduction_test_support.h"

namespace {

using namespace reduction_test;
namespace cc = corrinta_control;

// A twin law read from the lines of its block, set up with the cell given (none: no cell),
// its listing written to twin.txt of the scratch folder.
void set_up(const std::string& block, const cr::Cell_Type* cell) {
  cr::reset_run();
  std::istringstream in(block);
  const cc::line_source source = [&](std::string& line) { return static_cast<bool>(std::getline(in, line)); };
  ASSERT_EQ(cc::read_twin_law(source, cr::settings.twin_law, cc::Reader::console), "");
  const std::string file = suite_testing::scratch_file("twin.txt");
  runtime_units::open(cr::Listing_Unit, file, {.status = "replace", .action = "write"});
  runtime_units::open(cr::Screen_Unit, suite_testing::scratch_file("screen.txt"), {.status = "replace", .action = "write"});
  cr::set_twin_law(cr::Listing_Unit, cell);
  runtime_units::close(cr::Listing_Unit);
  runtime_units::close(cr::Screen_Unit);
}

cr::Cell_Type cell_of(float a, float b, float c) {
  cr::Cell_Type cell;
  latx_crystal_metrics::set_crystal_cell({a, b, c}, {90.0f, 90.0f, 90.0f}, cell);
  return cell;
}

void expect_matrix(const cc::mat3<float>& m, const std::array<float, 9>& by_rows, float tolerance = 1e-5f) {
  for (int i = 1; i <= 3; ++i)
    for (int j = 1; j <= 3; ++j)
      EXPECT_NEAR(m(i, j), by_rows[static_cast<std::size_t>(3 * (i - 1) + j - 1)], tolerance) << i << "," << j;
}

TEST(ReductionTwins, EachTypeGivesItsFinalDirectMatrices) {
  // type 2: D(n) = P(n) inverse(P(1)), so domain 1 becomes the identity
  set_up("TWIN_typ 2\nTWIN_mat 2 0 0 0 2 0 0 0 1\nTWIN_mat 0 2 0 2 0 0 0 0 -1\nTWIN_end\n", nullptr);
  const cc::Twin_Law_Type& t = cr::settings.twin_law;
  expect_matrix(t.domain_direct(1), {1, 0, 0, 0, 1, 0, 0, 0, 1});
  expect_matrix(t.domain_direct(2), {0, 1, 0, 1, 0, 0, 0, 0, -1});
  expect_matrix(t.domain_inverse(2), {0, 1, 0, 1, 0, 0, 0, 0, -1});
  // type 3: the edges of the cell itself, lengths not needed, give the identity for domain 1;
  // domain 2 with a and b exchanged in an a = b cell maps (h,k,l) to (k,h,l)
  const cr::Cell_Type tetragonal = cell_of(5.0f, 5.0f, 7.0f);
  set_up("TWIN_typ 3\nTWIN_mat 1 0 0 0 1 0 0 0 1\nTWIN_mat 0 1 0 1 0 0 0 0 1\n", &tetragonal);
  expect_matrix(t.domain_direct(1), {1, 0, 0, 0, 1, 0, 0, 0, 1});
  expect_matrix(t.domain_direct(2), {0, 1, 0, 1, 0, 0, 0, 0, 1});
  EXPECT_NE(read("twin.txt").find(" => Final direct and inverse matrices acting on (hkl): "), std::string::npos);
  // without a cell a type-3 law keeps its matrices as read
  set_up("TWIN_typ 3\nTWIN_mat 2 0 0 0 1 0 0 0 1\n", nullptr);
  expect_matrix(t.domain_direct(1), {2, 0, 0, 0, 1, 0, 0, 0, 1});
  EXPECT_NE(read("screen.txt").find("fow TWIN_typ=3, cell must be given!"), std::string::npos);
  // type 4: two rotations make three domains, listed with axis and angle, without final matrices
  const cr::Cell_Type cubic = cell_of(4.0f, 4.0f, 4.0f);
  set_up("TWIN_typ 4\nTWIN_rot 0 0 1 90\nTWIN_rot 1 0 0 180\nTWIN_end\n", &cubic);
  EXPECT_EQ(t.domain_count, 3);
  const std::string listing = read("twin.txt");
  EXPECT_NE(listing.find(" => Input axis and angle for domain Number:   3\n"
                         "            [uvw]=[   1.00000   0.00000   0.00000]   ang= 180.00000\n"),
            std::string::npos)
      << listing;
  EXPECT_EQ(listing.find("Final direct"), std::string::npos);
  EXPECT_EQ(listing.find("Matrices for domain"), std::string::npos);
}

TEST(ReductionTwins, BisectingAnglesFollowTheReciprocalVector) {
  // z = (0.1, 0.1, 0): theta = asin(lambda |z| / 2), phi 45, chi 0
  const cr::Bisecting_Angles a = cr::bisecting_angles({0.1f, 0.1f, 0.0f}, 1.0f);
  const double theta = std::asin(std::sqrt(0.02) / 2.0) * 180.0 / M_PI;
  EXPECT_NEAR(a.theta, theta, 1e-4);
  EXPECT_NEAR(a.two_theta, 2.0 * theta, 2e-4);
  EXPECT_NEAR(a.phi, 45.0, 1e-4);
  EXPECT_NEAR(a.chi, 0.0, 1e-4);
  EXPECT_NEAR(cr::bisecting_angles({0.0f, -0.1f, 0.1f}, 1.0f).phi, -90.0, 1e-4);
  EXPECT_NEAR(cr::bisecting_angles({0.0f, 0.0f, 0.2f}, 1.0f).chi, 90.0, 1e-4);
  // beyond the resolution sphere and of zero length: no angles
  runtime_units::open(cr::Screen_Unit, suite_testing::scratch_file("screen.txt"), {.status = "replace", .action = "write"});
  EXPECT_EQ(cr::bisecting_angles({3.0f, 0.0f, 0.0f}, 1.0f).two_theta, 0.0f);
  runtime_units::close(cr::Screen_Unit);
  EXPECT_NE(read("screen.txt").find(" => Reciprocal vector outside resolution sphere!"), std::string::npos);
  EXPECT_EQ(cr::bisecting_angles({0.0f, 0.0f, 0.0f}, 1.0f).phi, 0.0f);
}

TEST(ReductionTwins, ADomainContributesByIntegralIndicesOrByItsObservedAngles) {
  // type 2 with a UB matrix: domain 2 takes (h,k,l) to (h/2, k, l); its indices are integral for
  // even h, and otherwise the domain contributes when the angles of its rounded reflection were observed
  const cr::Cell_Type cell = cell_of(10.0f, 5.0f, 5.0f);
  set_up("TWIN_typ 2\nTWIN_mat 1 0 0 0 1 0 0 0 1\nTWIN_mat 0.5 0 0 0 1 0 0 0 1\n"
         "TWIN_ubm 0.1 0 0 0 0.2 0 0 0 0.2\nTWIN_end\n", &cell);
  cr::settings.twin_law.twin_wavelength = 1.0f;
  latx_math_general::set_epsg(0.01f);
  cr::Domain_Contributions c = cr::twin_domain_contributions({2.0f, 1.0f, 0.0f}, {0, 0, 0, 0});
  EXPECT_EQ(c.state(1), cr::Contributes);
  EXPECT_EQ(c.state(2), cr::Contributes);
  EXPECT_FLOAT_EQ(c.h(2)[0], 1.0f);
  // (3,1,0): domain 2 has (1.5,1,0), rounded (2,1,0), which lies at z = UB D^-1 (2,1,0) = (0.4,0.2,0)
  const cr::Bisecting_Angles at = cr::bisecting_angles({0.4f, 0.2f, 0.0f}, 1.0f);
  c = cr::twin_domain_contributions({3.0f, 1.0f, 0.0f}, {at.two_theta, at.theta, at.chi + 0.3f, at.phi - 0.3f});
  EXPECT_EQ(c.state(2), cr::Contributes);
  c = cr::twin_domain_contributions({3.0f, 1.0f, 0.0f}, {at.two_theta, at.theta, at.chi, at.phi + 0.6f});
  EXPECT_EQ(c.state(2), cr::Silent);
  EXPECT_EQ(c.state(1), cr::Contributes);
}

// A twin law with a UB matrix finds its domains by the angles at the run's wavelength, whether the
// WAVE line stands before the TWIN block or after it (as a file written by hand may have it),
// where a WAVE after the block left the law a wavelength of 0.
TEST(ReductionTwins, AUbMatrixTakesTheWavelengthOfTheRunWhereverItsLineStands) {
  const std::string block = "TWIN\nTWIN_typ 2\nTWIN_mat 1 0 0 0 1 0 0 0 1\nTWIN_mat 0.5 0 0 0 1 0 0 0 1\n"
                            "TWIN_ubm 0.1 0 0 0 0.2 0 0 0 0.2\nTWIN_end\n";
  for (const bool wave_first : {true, false}) {
    SCOPED_TRACE(wave_first ? "WAVE before TWIN" : "WAVE after TWIN");
    write("run.red", "TITLE twinned\nINPFIL small.hkl\nOUTFIL run\nCELL 10 5 5 90 90 90\nSPGR P 1\nHKL_T 1\n" +
                         std::string(wave_first ? "WAVE 0.8\n" + block : block + "WAVE 0.8\n"));
    write("small.hkl", "2 1 0 100 3\n3 1 0 50 2\n1 1 1 80 3\n");
    ASSERT_EQ(run_reduction("run"), 0) << read("screen.txt");
    EXPECT_FLOAT_EQ(cr::settings.twin_law.twin_wavelength, 0.8f);
  }
}

}  // namespace
