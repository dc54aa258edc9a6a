// The powder pattern: an ordered stacking against the structure factors of
// the same atoms summed directly with the atomic tables, the symmetry
// sector against the whole plane, the stacking period, the Bragg list,
// lateral spreading and the instrumental broadening.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <numbers>
#include <vector>

#include "engine_model.h"
#include "faults_engine.h"

namespace {

namespace fe = faults_engine;
namespace em = engine_model;
using em::screen_of;
using complex = std::complex<double>;
constexpr double two_pi = 2.0 * std::numbers::pi;
constexpr double deg = std::numbers::pi / 180.0;

// Two different layers stacked A B A B without faults: A -> B by (1/3, 2/3, 1/2), B -> A by (2/3, 1/3, 1/2).
const std::vector<em::atom> layer_a = {{"O", 0, 0, 0, 0.5, 1.0}, {"Si", 1.0 / 3, 2.0 / 3, 0.12, 0.3, 1.0}};
const std::vector<em::atom> layer_b = {{"Si", 0, 0, 0, 0.4, 1.0}, {"O", 2.0 / 3, 1.0 / 3, -0.08, 0.5, 0.7}};

void ordered_model(double from, double to, double step) {
  em::reset();
  fe::cell_a = fe::cell_b = 3.0;
  fe::cell_c = 5.0;
  fe::cell_gamma = 2.0 * fe::pi / 3.0;
  em::add_layer(layer_a);
  em::add_layer(layer_b);
  em::transition(1, 2, 1.0, 1.0 / 3, 2.0 / 3, 0.5);
  em::transition(2, 1, 1.0, 2.0 / 3, 1.0 / 3, 0.5);
  em::powder_range(from, to, step);
  ASSERT_TRUE(em::read_sfc(em::write_sfc({"O", "Si"})));
  ASSERT_TRUE(em::prepare());
}

// A reflection of the ordered cell: 2-theta in degrees and its integrated powder intensity
// |F|^2 per layer (two layers a cell) times the Lorentz-polarisation factor of the pattern.
struct stick {
  double two_theta, area;
};

std::vector<stick> ordered_sticks(double from, double to) {
  std::vector<stick> sticks;
  for (int h = -6; h <= 6; ++h)
    for (int k = -6; k <= 6; ++k)
      for (int l = -12; l <= 12; ++l) {
        const double s2 = h * h * fe::recip_aa + k * k * fe::recip_bb + l * l * fe::recip_cc + h * k * fe::recip_hk;
        const double sin_theta = 0.5 * fe::lambda * std::sqrt(s2);
        if (sin_theta >= 1.0) continue;
        const double theta = std::asin(sin_theta);
        if (2.0 * theta < from * deg || 2.0 * theta > to * deg) continue;
        const double q2 = 0.25 * s2;
        complex F = 0.0;
        for (int layer = 0; layer < 2; ++layer) {
          const double shift[3] = {layer ? 1.0 / 3 : 0.0, layer ? 2.0 / 3 : 0.0, layer ? 0.5 : 0.0};
          for (const em::atom& a : layer ? layer_b : layer_a)
            F += a.occ * em::xray_f(a.label, q2) * std::exp(-a.B * q2) *
                 std::exp(complex(0, two_pi * (h * (a.x + shift[0]) + k * (a.y + shift[1]) + l * (a.z + shift[2]))));
        }
        const double c = std::cos(2.0 * theta);
        const double lp = (1.0 + c * c) / (std::sin(theta) * std::sin(2.0 * theta));
        sticks.push_back({2.0 * theta / deg, 0.5 * std::norm(F) * lp});
      }
  std::sort(sticks.begin(), sticks.end(), [](const stick& a, const stick& b) { return a.two_theta < b.two_theta; });
  return sticks;
}

// Reflections closer than `gap` degrees make one group.
struct group {
  double low, high, area, centroid;
};
std::vector<group> groups_of(const std::vector<stick>& sticks, double gap) {
  std::vector<group> groups;
  for (const stick& s : sticks) {
    if (groups.empty() || s.two_theta - groups.back().high > gap) groups.push_back({s.two_theta, s.two_theta, 0, 0});
    group& g = groups.back();
    g.high = s.two_theta;
    g.area += s.area;
    g.centroid += s.area * s.two_theta;
  }
  for (group& g : groups) g.centroid /= g.area;
  return groups;
}

// Area and centroid of a spectrum over the points whose 2-theta lies in [low, high].
std::pair<double, double> window(const latx::barray1<double>& spectrum, double from, double step, double low,
                                 double high) {
  double area = 0.0, moment = 0.0;
  for (int i = 1; i <= fe::n_points; ++i) {
    const double x = from + (i - 1) * step;
    if (x < low || x > high) continue;
    area += spectrum(i);
    moment += spectrum(i) * x;
  }
  return {area, area > 0 ? moment / area : 0.0};
}

TEST(EnginePowder, OrderedStackingGivesThePatternOfItsStructureFactors) {
  const double from = 20.0, to = 62.0, step = 0.04;
  ordered_model(from, to, step);
  const std::vector<group> groups = groups_of(ordered_sticks(from + 0.5, to - 0.5), 1.2);
  ASSERT_GE(groups.size(), 4u);

  fe::broadening_type = fe::GAUSS;
  fe::fwhm = 0.15;
  bool ok = true;
  screen_of([&] { fe::GOSPEC("test", "test", ok); });
  ASSERT_TRUE(ok);
  EXPECT_TRUE(fe::periodic_stacking);
  for (const group& g : groups) {
    SCOPED_TRACE(g.centroid);
    const auto [raw_area, raw_centroid] = window(fe::raw_spectrum, from, step, g.low - 0.5, g.high + 0.5);
    // The transitions' factor 0.999 gives every peak Lorentzian tails, of which a little lies
    // beyond the window; the walk puts each step at the lower edge of its bin.
    EXPECT_NEAR(raw_area, g.area, 0.012 * g.area);
    EXPECT_NEAR(raw_centroid, g.centroid, 1.5 * step);
    const auto [area, centroid] = window(fe::broadened_spectrum, from, step, g.low - 0.5, g.high + 0.5);
    EXPECT_NEAR(area, g.area, 0.012 * g.area);
    EXPECT_NEAR(centroid, g.centroid, 1.5 * step);
  }
  // The Bragg positions of the walk are the reflections met on the rods, with their 2-theta.
  ASSERT_GT(fe::n_bragg, 0);
  for (int r = 1; r <= fe::n_bragg; ++r) {
    const int h = fe::bragg_hkl(1, r), k = fe::bragg_hkl(2, r), l = fe::bragg_hkl(3, r);
    const double s2 = h * h * fe::recip_aa + k * k * fe::recip_bb + l * l * fe::recip_cc + h * k * fe::recip_hk;
    EXPECT_NEAR(fe::bragg_2theta(r), 2.0 * std::asin(0.5 * fe::lambda * std::sqrt(s2)) / deg, 1e-4);
    EXPECT_GE(l, 0);
  }
}

TEST(EnginePowder, SymmetrySectorGivesTheWholePlane) {
  // Close-packed oxygen layers A B A B: the pattern has the symmetry 6/mmm.
  auto pattern = [](int group) {
    em::reset();
    fe::radiation_kind = fe::NEUTRON;
    fe::cell_a = fe::cell_b = 2.9;
    fe::cell_c = 4.8;
    fe::cell_gamma = 2.0 * fe::pi / 3.0;
    fe::sym_group = group;
    em::add_layer({{"O", 0, 0, 0, 0.4, 1.0}});
    em::add_layer({{"O", 0, 0, 0, 0.4, 1.0}});
    em::transition(1, 2, 0.9, 1.0 / 3, 2.0 / 3, 0.5);
    em::transition(1, 1, 0.1, 0, 0, 0.5);
    em::transition(2, 1, 0.9, 2.0 / 3, 1.0 / 3, 0.5);
    em::transition(2, 2, 0.1, 0, 0, 0.5);
    em::powder_range(20.0, 70.0, 0.1);
    EXPECT_TRUE(em::read_sfc(em::write_sfc({"O"})));
    EXPECT_TRUE(em::prepare());
    bool ok = true;
    screen_of([&] { ok = fe::GETSPC(fe::AGLQ16, "test"); });
    EXPECT_TRUE(ok);
    std::vector<double> spectrum(fe::raw_spectrum.begin(), fe::raw_spectrum.begin() + fe::n_points);
    return spectrum;
  };
  const std::vector<double> whole = pattern(1);
  EXPECT_NEAR(fe::sym_phi_max - fe::sym_phi_min, 2.0 * fe::pi, 1e-12);
  const std::vector<double> sector = pattern(10);
  EXPECT_NEAR(fe::sym_phi_max - fe::sym_phi_min, fe::pi / 6.0, 1e-12);
  EXPECT_EQ(fe::sym_mult, 12.0);
  double total = 0.0, difference = 0.0;
  for (std::size_t i = 0; i < whole.size(); ++i) {
    total += whole[i];
    difference += std::abs(whole[i] - sector[i]);
  }
  EXPECT_LT(difference, 1e-3 * total);
}

TEST(EnginePowder, StackingPeriodFromClosedCycles) {
  em::reset();
  fe::n_layer_types = 2;
  fe::trans_exists.fill(false);
  fe::trans_exists(2, 1) = fe::trans_exists(1, 2) = true;
  fe::trans_vector(3, 2, 1) = 0.4;
  fe::trans_vector(3, 1, 2) = 0.6;
  bool ok = true;
  EXPECT_NEAR(fe::L_STEP(ok), 1.0, 1e-15);
  EXPECT_TRUE(ok && fe::periodic_stacking);

  fe::trans_exists(1, 1) = true;
  fe::trans_vector(3, 1, 1) = 0.3;  // 0.3 alone: no longer cycles of length 2 are looked at
  EXPECT_NEAR(fe::L_STEP(ok), 1.0 / 0.3, 1e-12);
  fe::trans_exists(2, 2) = true;
  fe::trans_vector(3, 2, 2) = 0.45;  // not a multiple of 0.3
  fe::L_STEP(ok);
  EXPECT_FALSE(fe::periodic_stacking);

  fe::trans_vector(3, 1, 1) = 0.0;
  const std::string written = screen_of([&] { fe::L_STEP(ok); });
  EXPECT_FALSE(ok);
  EXPECT_EQ(written, " L_STEP: Non-physical z-component of stacking vector.\n Rz( 1, 1) = 0.0\n");
}

TEST(EnginePowder, LateralSpreadingKeepsTheIntensity) {
  ordered_model(20.0, 60.0, 0.04);
  fe::finite_lateral = true;
  fe::diameter_a = 60.0;
  fe::diameter_b = 30.0;
  bool ok = true;
  screen_of([&] { fe::OPTIMZ("test", ok); });
  ASSERT_TRUE(ok);
  const int n_bins = fe::n_points;
  fe::threshold = 1.0;
  // A symmetric profile whose tails stay inside the range keeps the whole contribution.
  for (const auto& [h, k, width] : {std::tuple{1, 0, 0.001}, {2, -1, 0.002}}) {
    fe::raw_spectrum.fill(0.0);
    fe::lat_width = width;
    fe::SPREAD_LATERAL(h, k, 0.9, 1.1, 50.0, 400, n_bins);
    double sum = 0.0;
    for (int i = 1; i <= n_bins; ++i) sum += fe::raw_spectrum(i);
    EXPECT_NEAR(sum, 50.0, 1e-9) << h << k;
    EXPECT_GT(fe::raw_spectrum(399), 0.0);
    EXPECT_NEAR(fe::raw_spectrum(399), fe::raw_spectrum(401), 1e-12);
  }
  // A weak 00l contribution is not spread; a strong one spreads towards higher angles only,
  // and what its slow tail puts beyond the range is lost.
  fe::raw_spectrum.fill(0.0);
  fe::lat_width = 0.0;
  fe::SPREAD_LATERAL(0, 0, 0.9, 1.1, 10.0, 400, n_bins);
  EXPECT_EQ(fe::raw_spectrum(400), 10.0);
  fe::raw_spectrum.fill(0.0);
  fe::SPREAD_LATERAL(0, 0, 0.9, 1.1, 50.0, 400, n_bins);
  double sum = 0.0;
  for (int i = 1; i <= n_bins; ++i) sum += fe::raw_spectrum(i);
  EXPECT_EQ(fe::raw_spectrum(399), 0.0);
  EXPECT_GT(fe::raw_spectrum(401), 0.0);
  EXPECT_LT(sum, 50.0);
  // Near the edge the shares beyond the range are lost.
  fe::raw_spectrum.fill(0.0);
  fe::lat_width = 0.002;
  fe::SPREAD_LATERAL(2, -1, 0.9, 1.1, 50.0, 1, n_bins);
  sum = 0.0;
  for (int i = 1; i <= n_bins; ++i) sum += fe::raw_spectrum(i);
  EXPECT_LT(sum, 50.0);
}

// ---------------------------------------------------------------- broadening

// A spectrum of one point of intensity 1 at point `at` out of n.
void delta_spectrum(int n, int at, double step_deg) {
  fe::raw_spectrum.fill(0.0);
  fe::broadened_spectrum.fill(0.0);
  fe::n_points = n;
  fe::th2_min = 20.0 * deg;
  fe::th2_max = fe::th2_min + (n - 1) * step_deg * deg;
  fe::d_theta = 0.5 * step_deg * deg;
  fe::raw_spectrum(at) = 1.0;
}

double area(int n) {
  double s = 0.0;
  for (int i = 1; i <= n; ++i) s += fe::broadened_spectrum(i);
  return s;
}

TEST(EngineBroadening, ProfilesKeepTheAreaAndHaveTheirWidth) {
  em::reset();
  delta_spectrum(2001, 1000, 0.01);
  fe::fwhm = 0.2;
  double cut_off = 0.0;
  fe::GAUSSN(cut_off);
  EXPECT_NEAR(area(2001), 1.0, 1e-9);
  // Half maximum 10 points (0.1 degree) on either side.
  EXPECT_NEAR(fe::broadened_spectrum(1010) / fe::broadened_spectrum(1000), 0.5, 1e-9);

  delta_spectrum(2001, 1000, 0.02);
  fe::fwhm = 0.4;
  fe::LORNZN(cut_off);
  EXPECT_NEAR(fe::broadened_spectrum(1010) / fe::broadened_spectrum(1000), 0.5, 1e-9);
  EXPECT_NEAR(area(2001), 1.0 - 2.0 * 0.2 / (fe::pi * 20.0), 1e-3);  // the tails beyond 20 degrees are lost

  // Pseudo-Voigt of Gaussian form: H^2 = w at every angle (Dg, Dl large), so FWHM = sqrt(w).
  delta_spectrum(2001, 1000, 0.01);
  fe::prof_w = 0.04;
  fe::prof_dg = 1.0e8f;
  fe::prof_dl = 1.0e8f;
  fe::pv_mix = 0.0f;
  fe::PV(cut_off);
  EXPECT_NEAR(area(2001), 1.0, 1e-4);
  EXPECT_NEAR(fe::broadened_spectrum(1010) / fe::broadened_spectrum(1000), 0.5, 1e-3);
  EXPECT_LT(fe::pv_mix, 1.0e-5f);

  // A second wavelength adds its line, scaled by the ratio, tan(theta) 2 |dlambda|/lambda higher:
  // the centroid moves by ratio/(1 + ratio) of that shift.
  delta_spectrum(2001, 1000, 0.01);
  fe::lambda = 1.5406;
  fe::lambda2 = 1.5444;
  fe::ratio = 0.5;
  fe::PV(cut_off);
  EXPECT_NEAR(area(2001), 1.5, 2e-3);
  const double theta = 1000 * fe::d_theta + fe::th2_min / 2;
  const double shift = 2.0 * std::tan(theta) * (fe::lambda2 - fe::lambda) / fe::lambda / deg;
  double moment = 0.0;
  for (int i = 1; i <= 2001; ++i) moment += fe::broadened_spectrum(i) * (i - 1000) * 0.01;
  EXPECT_NEAR(moment / area(2001), shift / 3.0, 0.01 * shift);
}

TEST(EngineBroadening, RefusalsSwitchTheBroadeningOff) {
  em::reset();
  delta_spectrum(101, 50, 0.02);
  double cut_off = 0.0;
  fe::broadening_type = fe::GAUSS;
  fe::fwhm = 0.0;
  std::string written = screen_of([&] { fe::GAUSSN(cut_off); });
  EXPECT_NE(written.find(" => Gaussian instrumental broadening not added"), std::string::npos);
  EXPECT_EQ(fe::broadening_type, fe::NONE);

  fe::broadening_type = fe::PS_VGT;
  fe::prof_x = 0.1f;
  written = screen_of([&] { fe::PV(cut_off); });
  EXPECT_EQ(written, "   pseudo-Voigt parameters are zero in PV()\n   pseudo-Voigt instrumental broadening not added\n");
  EXPECT_EQ(fe::broadening_type, fe::NONE);

  fe::prof_w = 0.01;
  fe::pv_mix = 1.5f;
  written = screen_of([&] { fe::PV(cut_off); });
  EXPECT_NE(written.find("Illegal pseudo-Voigt gamma value"), std::string::npos);

  fe::pv_mix = 0.5f;
  fe::prof_w = -1.0;  // a negative Gaussian width
  fe::prof_dg = fe::prof_dl = 1.0e8f;
  written = screen_of([&] { fe::PV(cut_off); });
  EXPECT_NE(written.find("pseudo-Voigt spread function is complex at theta ="), std::string::npos);
}

TEST(EngineBroadening, TrimmingStartsAtTheFirstRisingPoint) {
  em::reset();
  delta_spectrum(101, 3, 0.02);
  fe::raw_spectrum(1) = 9.0;
  fe::raw_spectrum(2) = 0.5;
  fe::raw_spectrum(50) = 1.0;
  fe::th2_min = 0.0;
  fe::th2_max = 100 * 0.02 * deg;
  double cut_off = 0.0;
  EXPECT_TRUE(fe::FIND_FIRST_MINIMUM(cut_off));
  EXPECT_NEAR(cut_off, 2.0 * fe::d_theta, 1e-15);
  fe::fwhm = 0.05;
  fe::GAUSSN(cut_off);
  EXPECT_EQ(fe::broadened_spectrum(1), 0.0);
  EXPECT_EQ(fe::broadened_spectrum(2), 0.0);
  EXPECT_GT(fe::broadened_spectrum(3), 0.0);

  fe::raw_spectrum.fill(0.0);
  for (int i = 1; i <= 101; ++i) fe::raw_spectrum(i) = 200.0 - i;
  cut_off = 0.0;
  EXPECT_EQ(screen_of([&] { fe::FIND_FIRST_MINIMUM(cut_off); }), " No peaks were found in spectrum.\n");
  EXPECT_EQ(cut_off, 0.0);
}

}  // namespace
