// Laue patterns: the reading rules of a small Laue file (comments, absences,
// the d-spacing and wavelength limits, the end of the data), the histogram and
// the assignment to unique reflections, the corrections of an observation
// (Chebychev spectrum and efficiency at the normalisation wavelength, the
// geometric factor and 1/cos Nu), and the intensity pass on two observations
// of one unique reflection, with its agreement factors and correction file.
#include <filesystem>

#include "laue_intensities.h"
#include "sxtal_test_support.h"

namespace {

using namespace sxtal_test;
namespace li = laue_intensities;

class Laue : public Sxtal_Test {
 protected:
  void SetUp() override {
    Sxtal_Test::SetUp();
    previous_dir_ = std::filesystem::current_path();
    std::filesystem::current_path(suite_testing::scratch_path());  // the fixed-name files of the run go here
    li::Reset_Laue_State();
    set_phase(1, "P 21 21 21", {5.0f, 6.0f, 7.0f});
    add_atom(1, "Fe", "Fe", {0.1f, 0.2f, 0.3f}, 0.3f);
    add_atom(1, "O", "O", {0.3f, 0.1f, 0.4f}, 0.5f);
    neutron_species(1);
    cm::Patterns(1).Uni = 10;
    cm::Patterns(1).Thmin = 0.01f;  // SinTheta/L(min) and (max)
    cm::Patterns(1).Thmax = 0.6f;
    cm::Pattern_Input_Type& in = cm::Pattern_Inputs(1);
    in.Laue_Sets = 1;
    in.Laue_Multiphase = false;  // the files' records are kept from one test to the next
    in.Int_File = run_arrays::blank_texts(1, 80);
    latx_string_utilities::assign_text(in.Int_File(1), "set1.int");  // relative to the scratch directory
    in.Lambda_min = 1.0f;
    in.Lambda_max = 3.0f;
    in.Lambda_norm = 2.0f;
    in.Delta_SinT_L = 0.01f;
    // d-spacings of the cell: (1 1 0) 3.8411, (1 0 0) 5.0, (2 1 1) 2.1917, (1 1 1) 3.3675
    std::ofstream("set1.int") << "1 1 0 title line that looks like data 1 1 1 1 1 1 1 1\n"
                                          "! h k l Gobs sigma a1 d a2 Nu lambda a4 a5\n"
                                          "   1  1  0  100.0  5.0  0  3.8411  0  20.0  1.2  0  0\n"
                                          "   1  0  0   50.0  0.0  0  5.0     0  10.0  1.5  0  0\n"
                                          "   0  1  1   30.0  3.0  0  0.4     0   5.0  2.0  0  0\n"
                                          "  -1  1  0   90.0  5.0  0  3.8411  0  30.0  2.0  0  0\n"
                                          "   2  1  1   40.0  4.0  0  2.1917  0   5.0  3.5  0  0\n"
                                          "   1  1  1   20.0  2.0  0  3.3675  0   0.0  3.0  0  0\n"
                                          "   0  0  0    0.0  0.0  0  0.0     0   0.0  0.0  0  0\n"
                                          "   2  2  2   20.0  2.0  0  2.5     0   0.0  2.0  0  0\n";
    cm::Phase_Patterns(1, 1).Dlim = 0.5f;
  }
  void TearDown() override {
    std::filesystem::current_path(previous_dir_);
    Sxtal_Test::TearDown();
  }
  std::filesystem::path previous_dir_;
};

TEST_F(Laue, ReadingKeepsTheRowsOfTheLimitsAndMarksExclusions) {
  li::Read_Laue_Intensities(1, 1);
  const cm::Phase_Pattern_Type& pp = cm::Phase_Patterns(1, 1);
  ASSERT_EQ(pp.Nref_Int, 5);  // d < dmin skipped, the data end at 0 0 0
  const int top = run_dimensions::MaxREFLX;
  const int codes[] = {1, 0, 1, 0, 1};  // (1 0 0) absent in P 21 21 21, (2 1 1) outside the window, lambda = max kept
  for (int i = 0; i < 5; ++i) EXPECT_EQ(wa::ICOD(top - i, 1), codes[i]) << "row " << i;
  EXPECT_EQ(wa::SIGM(top - 1, 1), 2.0f);  // sigma 0 replaced
  EXPECT_FLOAT_EQ(wa::REFS(top, 3, 1), 4.0f * (3.8411f / 1.2f) * (3.8411f / 1.2f));
  EXPECT_FLOAT_EQ(wa::REFS(top, 4, 1), 0.5f / 3.8411f);
  EXPECT_FLOAT_EQ(wa::REFS(top, 5, 1), 1.2f);
  EXPECT_FLOAT_EQ(wa::BETI(top, 1), 20.0f);
  EXPECT_EQ(wa::IWW(top, 1), 1);
  EXPECT_EQ(pp.Nobserv, 3);
  EXPECT_FLOAT_EQ(pp.SumF2, 210.0f);
  EXPECT_FLOAT_EQ(pp.SumF2w, 400.0f + 324.0f + 100.0f);
  EXPECT_FLOAT_EQ(pp.MeanVariance, (25.0f + 25.0f + 4.0f) / 3.0f);
  const std::string listing = run_file(".out", 7);
  EXPECT_NE(listing.find(" -> Reflection: (   1   0   0) with intensity:       50.00(        2.00)  of set  1 is "
                         "forbidden (excluded)"),
            std::string::npos);
  EXPECT_NE(listing.find("    because it is outside then considered wavelength range. Observed Lambda = 3.50000"),
            std::string::npos);
  EXPECT_NE(listing.find(" => Only reflections with d > dmin:  0.5000 Angstroms are considered"), std::string::npos);
  // a second phase of the same pattern reads nothing more
  cm::Job_Options.Nph = 2;
  set_phase(2, "P 21 21 21", {5.0f, 6.0f, 7.0f});
  li::Read_Laue_Intensities(1, 2);
  EXPECT_EQ(cm::Phase_Patterns(2, 1).Nref_Int, 0);
  EXPECT_EQ(cm::Phase_Patterns(2, 1).Nobserv, 0);
}

// A file of several phases gives each line's phase in a last column; the
// phase codes are kept only once a line names a phase other than the first.
TEST_F(Laue, MultiphaseFileKeepsThePhaseOfEachLine) {
  cm::Pattern_Inputs(1).Laue_Multiphase = true;
  const std::string title = "1 1 0 title line that looks like data 1 1 1 1 1 1 1 1 1\n";
  const std::string first = "   1  1  0  100.0  5.0  0  3.8411  0  20.0  1.2  0  0  1\n";
  const std::string second = "   1  1  1   20.0  2.0  0  3.3675  0   0.0  3.0  0  0  2\n";
  std::ofstream("set1.int") << title << first << first;
  li::Read_Laue_Intensities(1, 1);
  const int top = run_dimensions::MaxREFLX;
  ASSERT_EQ(cm::Phase_Patterns(1, 1).Nref_Int, 2);
  EXPECT_FALSE(wa::Code_ph.allocated());
  EXPECT_EQ(wa::Phase_Code(top - 1, 1), 1);

  li::Reset_Laue_State();
  std::ofstream("set1.int") << title << first << second;
  li::Read_Laue_Intensities(1, 1);
  ASSERT_EQ(cm::Phase_Patterns(1, 1).Nref_Int, 2);
  EXPECT_EQ(wa::Phase_Code(top, 1), 1);
  EXPECT_EQ(wa::Phase_Code(top - 1, 1), 2);
  EXPECT_EQ(wa::Phase_Code(top - 2, 1), 1);  // a row no line reached
}

TEST_F(Laue, HistogramAndUniqueAssignment) {
  li::Read_Laue_Intensities(1, 1);
  li::Wavelength_Histogram();
  const int top = run_dimensions::MaxREFLX;
  // (1 1 0) and (-1 1 0) are one unique reflection under mmm with Friedel's law
  ASSERT_GT(wa::KR(top, 1), 0);
  EXPECT_EQ(wa::KR(top, 1), wa::KR(top - 2, 1));
  EXPECT_TRUE(li::Unique(1).measured[static_cast<std::size_t>(wa::KR(top, 1))]);
  const std::vector<std::string> hist = lines_of(read_file("exp_wavelength_histogram.dat"));
  ASSERT_EQ(hist.size(), 11u);
  EXPECT_EQ(hist[0], "     1.00000     0.02020     3.00000  !  Histogram of observed wavelengths");
  int total = 0;
  for (int i = 1; i <= 100; ++i) total += li::Hist_Count[static_cast<std::size_t>(i)];
  EXPECT_EQ(total, 5);
  EXPECT_EQ(li::Hist_Count[100], 2);  // lambda 3.0 at the last edge and 3.5 beyond it
}

TEST_F(Laue, ChebychevTermsVanishAtTheNormalisationWavelength) {
  const float c[3] = {0.5f, 0.0f, 0.3f};
  float flux = 0.0f, D[3] = {9, 9, 9};
  li::Incident_Spectrum_Chebychev(1, 2.0f, 3, c, flux, D);
  EXPECT_FLOAT_EQ(flux, 1.0f);
  for (float d : D) EXPECT_NEAR(d, 0.0f, 1e-6f);
  float S = 1.0f, T[3];
  li::Efficiency_Chebychev_Sum(1, 2.0f, 3, c, S, T);
  EXPECT_NEAR(S, 0.0f, 1e-6f);
  // at lambda = 3 (x = 1, x0 = 0): t_n = 1 - cos(n pi / 2)
  li::Incident_Spectrum_Chebychev(1, 3.0f, 1, c, flux, D);
  EXPECT_NEAR(flux, std::exp(-0.5f), 1e-6f);
  EXPECT_NEAR(D[0], -flux, 1e-6f);
  // the spectrum line counts the leading non-zero coefficients only: (0.5, 0, 0.3) gives n = 1
  cm::Pattern_Inputs(1).Inc_Spect = 1;
  cm::Patterns(1).Glb_Par(41) = 0.5f;
  cm::Patterns(1).Glb_Par(43) = 0.3f;
  cm::Patterns(1).Glb_Lcode(43) = 1;
  cm::Phases(1).Ext_Model = 0;
  const int f = add_reflection(1, {1, 1, 0}, 10.0f, 1.0f);
  wa::REFS(f, 3, 1) = 2.0f;
  wa::DERIV(1) = 0.0f;
  li::Corrections.resize(2);
  li::Laue_Corrections(1, f, 1, {1, 1, 0}, 0.2f, 3.0f, 50.0f, 1);
  EXPECT_NEAR(wa::CORR(f, 1), 2.0f * std::exp(-0.5f) / std::cos(0.0f), 1e-5f);
  EXPECT_EQ(wa::DERIV(1), 0.0f);
  EXPECT_NEAR(li::Corrections[1].flux, std::exp(-0.5f), 1e-6f);
}

TEST_F(Laue, TwoObservationsOfOneUniqueReflectionShareF2ButNotTheirCorrection) {
  cm::Pattern_Inputs(1).Abs_Model = 1;  // geometric factor and 1/cos Nu, no absorption factor
  li::Read_Laue_Intensities(1, 1);
  li::Wavelength_Histogram();
  cm::Phase_Patterns(1, 1).Prof_Par(1) = 0.01f;
  cm::Phase_Patterns(1, 1).Prof_Lcode(1) = 1;
  cm::Job_Options.NFREE = 1;
  clear_equations(1);
  li::Laue_Intensities(1, 1);
  const int top = run_dimensions::MaxREFLX;
  EXPECT_GT(wa::FF(top, 1), 0.0f);
  EXPECT_FLOAT_EQ(wa::FF(top, 1), wa::FF(top - 2, 1));
  const float deg = 3.14159265f / 180.0f;
  const float d = 3.8411f;
  EXPECT_NEAR(wa::CORR(top, 1), 4.0f * (d / 1.2f) * (d / 1.2f) / std::cos(20.0f * deg), 1e-3f);
  EXPECT_NEAR(wa::CORR(top - 2, 1), 4.0f * (d / 2.0f) * (d / 2.0f) / std::cos(30.0f * deg), 1e-3f);
  EXPECT_EQ(wa::FF(top - 3, 1), 0.0f);  // outside the wavelength window
  EXPECT_EQ(wa::CORR(top - 3, 1), 1.0f);
  EXPECT_EQ(li::N_Corr, 3);
  // the scale derivative of every observation is I / G: VX(1) = sum w I/G (Iobs - I)
  double expected = 0.0;
  for (int f : {top, top - 2, top - 4}) {
    const double I = 0.01 * wa::FF(f, 1) * wa::CORR(f, 1), w = 1.0 / (wa::SIGM(f, 1) * wa::SIGM(f, 1));
    expected += w * (I / 0.01) * (wa::FOBS(f, 1) - I);
  }
  EXPECT_NEAR(vx(1), expected, 1e-4 * std::abs(expected));
  // the final agreement pass lists the corrections sorted by wavelength
  cm::Patterns(1).Prf = 0;
  li::Laue_R_Factors(1, 1, 1, 1);
  const std::vector<std::string> corr = lines_of(read_file("correction_file.inf"));
  ASSERT_EQ(corr.size(), 4u);
  EXPECT_EQ(corr[1].substr(0, 24), "   1   1   0     1.20000");
  EXPECT_EQ(corr[3].substr(0, 24), "   1   1   1     3.00000");
  EXPECT_NE(run_file(".sum", 8).find(" =>    Chi2(Intens):"), std::string::npos);
}

}  // namespace
