// The pair distribution function against independent truths: a direct sum
// over atom pairs of a small cubic structure, the density line below the
// shortest distance, the sine transform of S(Q) computed from a known G(r),
// and the formula grammar.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <numbers>
#include <string>
#include <vector>

#include "latx_string_utilities.h"
#include "radiog_direct_sum.h"
#include "radiog_pdf.h"
#include "radiog_text.h"
#include "runtime_units.h"
#include "suite_testing.h"

namespace {

namespace rp = radiog_pdf;
constexpr double pi = std::numbers::pi;

// CsCl: Cs at the origin and Cl at the body centre of a cube of edge a.
constexpr float a = 4.12f;
constexpr float B = 0.5f;
constexpr float rmin = 0.1f, dr = 0.01f, rmax = 8.0f;

void compute_cscl(const std::string& extra = "") {
  suite_testing::in_scratch_dir here;
  std::ofstream("cscl.cfl") << "TITLE CsCl\nJOBTYPE X\nPDF_RANGE 0.1 0.01 8.0\n" << extra
                            << "CELL 4.12 4.12 4.12 90 90 90\nSPGR P m -3 m\n"
                               "ATOM Cs Cs 0.0 0.0 0.0 0.5 0.0208333\nATOM Cl Cl 0.5 0.5 0.5 0.5 0.0208333\n";
  runtime_units::open_options options;
  options.status = "replace";
  ASSERT_EQ(runtime_units::open(rp::lun, "listing.out", options), 0);
  ASSERT_TRUE(rp::read_pdf_job("cscl", "CFL"));
  rp::set_pair_weights();
  rp::PDF_Pattern& p = rp::patterns(1);
  const int n = static_cast<int>(std::lround((p.rmax - p.rmin) / p.dr)) + 1;
  rp::allocate_pdf_pattern(p, n);
  for (int i = 1; i <= n; ++i) p.r(i) = p.rmin + static_cast<float>(i - 1) * p.dr;
  rp::phases(1).write_pairs = true;
  rp::compute_pdf(1, 1, p);
  runtime_units::close(rp::lun);
}

// CsCl by the direct pair sum: Cs (b = 55) at the origin, Cl (b = 17) at the body centre.
double direct_sum(double r) { return radiog_testing::direct_pdf({{0, 0, 0, 55.0}, {0.5, 0.5, 0.5, 17.0}}, a, B, rmax, r); }

TEST(RadiogPdf, CaesiumChlorideAgreesWithADirectSumOverAtomPairs) {
  compute_cscl();
  const rp::PDF_Pattern& p = rp::patterns(1);
  double worst = 0.0;
  for (int i = 1; i <= p.npoints; ++i) worst = std::max(worst, std::abs(p.gcalc(i) - direct_sum(p.r(i))));
  EXPECT_LT(worst, 2e-3);
  // Below the shortest distance (a sqrt(3) / 2 = 3.568) G(r) is the density line.
  const double rho0 = 2.0 / (a * a * a);
  for (const float r : {0.5f, 1.0f, 2.5f}) {
    const int i = static_cast<int>(std::lround((r - rmin) / dr)) + 1;
    EXPECT_NEAR(p.gcalc(i), -4.0 * pi * rho0 * p.r(i), 1e-5) << r;
  }
  // The peaks of the pair list: the Cs-Cl distance with its eight neighbours
  // of each atom, and the weights bi bj / <b>^2.
  ASSERT_EQ(rp::Pairs_PDF.nkinds, 3);
  const rp::Pair_Kind_Histogram& cs_cl = rp::Pairs_PDF.kinds(2);
  EXPECT_NEAR(cs_cl.rij(1), a * std::sqrt(3.0f) / 2.0f, 1e-4f);
  EXPECT_EQ(cs_cl.mult(1), 16);
  EXPECT_NEAR(rp::pair_tables(1, 1).amp(2), 55.0 * 17.0 / (36.0 * 36.0), 1e-5);
  EXPECT_NEAR(rp::phases(1).rho0, rho0, 1e-7);
}

TEST(RadiogPdf, DampingMultipliesByTheGaussianEnvelope) {
  compute_cscl();
  std::vector<float> plain(rp::patterns(1).gcalc.begin(), rp::patterns(1).gcalc.end());
  compute_cscl("DAMP 0.2\n");
  const rp::PDF_Pattern& p = rp::patterns(1);
  for (int i = 1; i <= p.npoints; i += 97)
    EXPECT_NEAR(p.gcalc(i), plain[static_cast<std::size_t>(i - 1)] * std::exp(-0.5 * std::pow(0.2 * p.r(i), 2)), 1e-4);
}

TEST(RadiogPdf, SineTransformOfTheStructureFunctionGivesBackGofR) {
  // A known G(r): one Gaussian peak at r0 over the density line of rho0. Its
  // structure function Q (S(Q) - 1) = integral G(r) sin(Q r) dr is computed
  // here by the rectangle rule on a fine grid; the program's transform turns
  // it back into G(r) where the Q range resolves the peak.
  const double r0 = 2.5, h = 0.25, rho0 = 0.05;
  const auto G = [&](double r) {
    const double s = h / 2.35482;
    return std::exp(-0.5 * (r - r0) * (r - r0) / (s * s)) / (s * std::sqrt(2.0 * pi)) / r - 4.0 * pi * rho0 * r;
  };
  // A G(r) that ends at 10 A (beyond it the pair density is uniform) cut there.
  const int nq = 1500;
  const double dq = 0.02;
  latx::barray2<float> data(nq, 2);
  for (int i = 1; i <= nq; ++i) {
    const double q = i * dq;
    double fq = 0.0;
    for (double r = 0.0005; r < 10.0; r += 0.001) fq += G(r) * std::sin(q * r) * 0.001;
    data(i, 1) = static_cast<float>(q);
    data(i, 2) = static_cast<float>(fq / q);  // S(Q) - 1
  }
  rp::cur_pattern = rp::PDF_Pattern{};
  rp::allocate_pdf_pattern(rp::cur_pattern, 61);
  for (int p = 1; p <= 61; ++p) rp::cur_pattern.r(p) = 1.0f + 0.05f * static_cast<float>(p - 1);
  rp::fourier_data(data);
  for (int p = 1; p <= 61; p += 5) EXPECT_NEAR(rp::cur_pattern.gobs(p), G(rp::cur_pattern.r(p)), 0.02) << p;
  std::vector<float> first(rp::cur_pattern.gobs.begin(), rp::cur_pattern.gobs.end());
  rp::fourier_data_mm(data);
  for (int p = 1; p <= 61; ++p) EXPECT_NEAR(rp::cur_pattern.gobs(p), first[static_cast<std::size_t>(p - 1)], 1e-5);
}

TEST(RadiogPdf, FormulaGrammar) {
  struct Case {
    const char* text;
    std::vector<std::pair<std::string, float>> entries;
    int species;
  };
  const std::vector<Case> cases = {
      {"Mg2SiO4", {{"Mg", 2}, {"Si", 1}, {"O ", 4}}, 3},
      {"CH3CH3", {{"C ", 1}, {"H ", 3}, {"C ", 1}, {"H ", 3}}, 2},
      {"(SiO2)3", {{"Si", 3}, {"O ", 6}}, 2},
      {"2(H2O)", {{"H ", 2}, {"O ", 1}}, 2},
      {"Na2(SO4)2", {{"Na", 2}, {"S ", 2}, {"O ", 8}}, 3},
      {"O.5", {{"O ", 0.5f}}, 1},
      {"H12.3456", {{"H ", 12.3456f}}, 1},
      {"Pb1000000", {{"Pb", 1.0e6f}}, 1},
  };
  for (const Case& c : cases) {
    std::vector<std::string> symbols(20);
    std::vector<float> amounts(20);
    int n = 0, d = 0;
    ASSERT_TRUE(rp::parse_chemical_formula(c.text, symbols, amounts, &n, &d)) << c.text;
    ASSERT_EQ(n, static_cast<int>(c.entries.size())) << c.text;
    EXPECT_EQ(d, c.species) << c.text;
    for (std::size_t k = 0; k < c.entries.size(); ++k) {
      EXPECT_EQ(symbols[k], c.entries[k].first) << c.text;
      EXPECT_NEAR(amounts[k], c.entries[k].second, 1e-5f) << c.text;
    }
  }
}

// An amount or a multiplier that is not a number whole is refused, not read in part or as 0.
TEST(RadiogPdf, FormulaAmountsThatAreNoNumbers) {
  for (const auto& [text, fault] : std::vector<std::pair<std::string, std::string>>{
           {"Na1.2.3Cl", "the amount '1.2.3' is not a number"},
           {"Na.Cl", "the amount '.' is not a number"},
           {"(SO4)2.5.1", "the amount '2.5.1' is not a number"}}) {
    std::vector<std::string> symbols(20, "Xx");
    std::vector<float> amounts(20, 7.0f);
    std::string said;
    EXPECT_FALSE(rp::parse_chemical_formula(text, symbols, amounts, nullptr, nullptr, &said)) << text;
    EXPECT_EQ(said, fault) << text;
    EXPECT_EQ(symbols[0], "Xx") << text;
    EXPECT_EQ(amounts[0], 7.0f) << text;
  }
}

TEST(RadiogPdf, ZeroSumOfPhaseFractionsIsAnError) {
  suite_testing::in_scratch_dir here;
  std::ofstream("zero.cfl") << "PHASE_1 0.0\nCELL 4 4 4 90 90 90\nSPGR P m -3 m\nATOM Cs Cs 0 0 0 0.5 0.0208333\n";
  runtime_units::open_options options;
  options.status = "replace";
  ASSERT_EQ(runtime_units::open(rp::lun, "listing.out", options), 0);
  EXPECT_FALSE(rp::read_pdf_job("zero", "CFL"));
  runtime_units::close(rp::lun);
  EXPECT_EQ(latx_string_utilities::trim(latx_structure_files::err_strfiles_mess),
            "The phase fractions of the PHASE_ lines add up to zero");
}

TEST(RadiogPdf, CpuTimeUnits) {
  const struct {
    float t, factor;
    const char* unit;
  } cases[] = {{59.4f, 1.0f, " seconds"}, {59.5f, 0.016666668f, " minutes"}, {3600.4f, 0.016666668f, " minutes"},
               {3600.5f, 0.00027777778f, " hours  "}, {-1.0f, 1.0f, " seconds"}};
  for (const auto& c : cases) {
    float factor = 0.0f;
    std::string unit(8, ' ');
    rp::cpu_time_units(c.t, factor, unit);
    EXPECT_EQ(factor, c.factor) << c.t;
    EXPECT_EQ(unit, c.unit) << c.t;
  }
}

TEST(RadiogText, NumbersAndFields) {
  int i = 0, status = -1;
  radiog_text::text_to_int4("-2.5", i, status);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(i, -3);
  double x = 0.0;
  radiog_text::text_to_real8("1.0E", x, status);
  EXPECT_EQ(status, 3);
  radiog_text::text_to_int4("3000000000", i, status);
  EXPECT_EQ(status, 15);
  std::string t = "xabyab";
  radiog_text::delete_first(t, "ab");
  EXPECT_EQ(t, "xyab  ");
  EXPECT_EQ(radiog_text::lower_case_unquoted("ATOM 'Fe1'"), "atom 'Fe1'");
  int match = 0;
  ASSERT_TRUE(radiog_text::find_matching_delimiter("a(b(c)d)e", 2, match));
  EXPECT_EQ(match, 8);
  std::vector<std::string> fields(3);
  int count = 0;
  radiog_text::split_fields("a\\,b", ",", fields, count);
  EXPECT_EQ(count, 1);
  EXPECT_EQ(fields[0], "a,b");
}

}  // namespace
