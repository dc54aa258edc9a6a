// The magnetic section of the cycle report: the magnetic slots of the atoms
// and the domain populations take their shift once, the conventions of each
// moment description hold, and the listed moments and standard deviations are
// those of the model (read back from the listing text), checked against the
// geometry of the cell and the variance-covariance matrix.
#include <algorithm>
#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "cycle_report.h"
#include "latx_crystal_metrics.h"
#include "lsq_test_support.h"

namespace {

using namespace control_model;
using work_arrays::RJAC;
using work_arrays::VX;

// The numbers of a text line, parentheses taken as blanks.
std::vector<double> numbers_of(std::string line) {
  std::replace(line.begin(), line.end(), '(', ' ');
  std::replace(line.begin(), line.end(), ')', ' ');
  std::istringstream in(line);
  std::vector<double> out;
  std::string word;
  while (in >> word) {
    try {
      std::size_t used = 0;
      const double x = std::stod(word, &used);
      if (used == word.size()) out.push_back(x);
    } catch (...) {
    }
  }
  return out;
}

// The first line of text that starts with prefix, after the first line that contains after.
std::string line_starting(const std::string& text, const std::string& prefix, const std::string& after = "") {
  std::istringstream in(text);
  std::string line;
  bool seen = after.empty();
  while (std::getline(in, line)) {
    if (seen && line.rfind(prefix, 0) == 0) return line;
    if (!seen && line.find(after) != std::string::npos) seen = true;
  }
  return {};
}

class Magnetic_Report_Test : public lsq_test_support::Lsq_Test {
 protected:
  void SetUp() override {
    Lsq_Test::SetUp();
    Mag_Domains(1) = {};
    for (int k = 1; k <= 2; ++k) Cells.Phase_Cell(k) = {};
    for (int n = 1; n <= 40; ++n) {
      VX(n) = 0.0f;
      for (int m = 1; m <= 40; ++m) RJAC(n, m) = 0.0f;
    }
    Job_Options.N_Refined = 10;
    flags.Lprint = flags.Lfinal = true;
    flags.Par_Done.assign(1801, 0);
  }
  // Phase 1 of one or two magnetic atoms in the cell a, b, c, alpha, beta, gamma.
  void magnetic_phase(int jbt, int nat, vec3<float> lengths, vec3<float> angles) {
    auto& ph = Phases(1);
    ph.Jbt = jbt;
    ph.Nat = nat;
    ph.Hel = 1;
    Job_Options.Nph = 1;
    latx_crystal_metrics::set_crystal_cell(lengths, angles, Cells.Phase_Cell(1));
    for (int a = 1; a <= nat; ++a) {
      Atoms(a).N_t = 1;
      Atoms(a).Atom = a == 1 ? "Fe1   " : "Fe2   ";
    }
  }
  static void refine(int atom, int slot, int n, float mult, float value) {
    Atoms(atom).Atom_Par(slot) = value;
    Atoms(atom).Atom_Lcode(slot) = n;
    Atoms(atom).Atom_Code(slot) = mult;
  }
  lsq_report::Report_Flags flags;
};

// A Cartesian moment in a hexagonal cell through the whole cycle report: the
// moment slots take their shift once, VALX/SVALX/DVX hold value, sigma and
// shift, the listed total moment is the length of the vector in the cell
// (|a + b| = a for gamma 120) and its sigma the propagated one; a second atom
// sharing the parameter with a negative multiplier is moved but not recorded.
TEST_F(Magnetic_Report_Test, CartesianMomentShiftedOnceAndListedWithItsSigma) {
  magnetic_phase(1, 2, {4.0f, 4.0f, 6.0f}, {90.0f, 90.0f, 120.0f});
  Job_Options.NCY = 1;
  Job_Options.Cry = 1;  // no pattern statistics: the phase alone
  Job_Options.Rpa = 1;
  runtime_units::open_options replace;
  replace.status = "replace";
  runtime_units::open(2, suite_testing::scratch_file("run.rpa"), replace);
  Phase_Patterns(1, 1).Cont = 0;
  Patterns(1).Int = true;  // no pattern-global section
  refine(1, 6, 1, 1.0f, 0.5f);
  refine(1, 7, 2, 1.0f, 0.5f);
  refine(1, 12, 3, 1.0f, 1.2f);
  refine(2, 6, 1, -1.0f, 0.0f);
  VX(1) = VX(2) = 0.5f;
  VX(3) = 0.1f;
  RJAC(1, 1) = RJAC(2, 2) = 1.0f / 1024.0f;
  RJAC(3, 3) = 0.0625f;
  lsq_report::Cycle_Report(1, 0);

  const auto& P = Atoms(1).Atom_Par;
  EXPECT_FLOAT_EQ(P(6), 1.0f);
  EXPECT_FLOAT_EQ(P(7), 1.0f);
  EXPECT_NEAR(P(12), 0.3f, 1e-6);  // 1.3 turns: the fraction
  EXPECT_FLOAT_EQ(Atoms(2).Atom_Par(6), -0.5f);
  EXPECT_FLOAT_EQ(work_arrays::VALX(1), 1.0f);
  EXPECT_FLOAT_EQ(work_arrays::SVALX(1), 0.03125f);
  EXPECT_FLOAT_EQ(work_arrays::DVX(1), 0.5f);
  EXPECT_NEAR(work_arrays::VALX(3), 0.3f, 1e-6);

  // summary: Mx(sMx) My(sMy) Mz(sMz) M(sM) MPhas(sMPhas), deviations as integers
  const auto sum = numbers_of(line_starting(written(8), " Fe1 ", "MAGNETIC MOMENT PARAMETERS"));
  ASSERT_EQ(sum.size(), 10u);
  EXPECT_DOUBLE_EQ(sum[0], 1.0);
  EXPECT_DOUBLE_EQ(sum[1], 31.0);  // INT(1000 x 0.03125)
  EXPECT_DOUBLE_EQ(sum[6], 1.0);   // |a + b| / a
  EXPECT_DOUBLE_EQ(sum[7], 220.0);  // 10000 sqrt(0.25/1024 + 0.25/1024)
  EXPECT_DOUBLE_EQ(sum[8], 0.3);
  EXPECT_DOUBLE_EQ(sum[9], 2500.0);
  // listing: value, shift, sigma triples, then M, sM, MPhas triple
  const auto list = numbers_of(line_starting(written(7), " Fe1 ", "Magnetic moment parameters"));
  ASSERT_EQ(list.size(), 14u);
  EXPECT_DOUBLE_EQ(list[1], 0.5);
  EXPECT_NEAR(list[10], 0.0221, 1e-4);
  // run-parameter records read back
  runtime_units::flush(2);
  std::ifstream rpa(suite_testing::scratch_file("run.rpa"));
  std::stringstream text;
  text << rpa.rdbuf();
  const auto momr = numbers_of(line_starting(text.str(), "MOMR Fe1"));
  ASSERT_EQ(momr.size(), 5u);  // Mx, My, Mz, M, MPhas
  EXPECT_DOUBLE_EQ(momr[0], 1.0);
  EXPECT_DOUBLE_EQ(momr[3], 1.0);
  EXPECT_DOUBLE_EQ(momr[4], 0.3);
  EXPECT_NE(text.str().find("SIGM        0.03125   0.03125   0.00000   0.02210   0.25000"), std::string::npos);
  runtime_units::close(2);
}

// The conventions of the descriptions, one refined slot started at 0 and
// shifted to the value.
TEST_F(Magnetic_Report_Test, ConventionsOfTheMomentDescriptions) {
  struct Case {
    int jbt, hel, lspher, slot;
    float value, expected;
  };
  const Case cases[] = {
      {1, 1, 0, 12, 1.3f, 0.3f},      {1, 1, 0, 12, -1.3f, -0.3f},   {1, 1, 0, 12, 0.999f, 0.999f},
      {-1, 1, 1, 7, 370.0f, 10.0f},   {-1, 1, 1, 8, -370.0f, -10.0f}, {-1, 1, 1, 9, 370.0f, 370.0f},
      {-1, 1, 1, 6, -0.0004f, 0.001f}, {1, 2, 0, 6, -0.00005f, 0.0001f}, {1, 2, 0, 9, 400.0f, 40.0f},
      {5, 1, 0, 14, 370.0f, 10.0f},   {5, 1, 0, 12, 1.3f, 1.3f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "Jbt " << c.jbt << " Hel " << c.hel << " slot " << c.slot);
    Atoms(1) = {};
    magnetic_phase(c.jbt, 1, {5.0f, 5.0f, 5.0f}, {90.0f, 90.0f, 90.0f});
    Phases(1).Hel = c.hel;
    if (c.hel == 2) Atoms(1).Atom_Par(7) = 1.0f;
    refine(1, c.slot, 1, 1.0f, 0.0f);
    VX(1) = c.value;
    RJAC(1, 1) = 0.01f;
    flags.Par_Done.assign(1801, 0);
    lsq_report::Magnetic_Report(1, 1, 0, c.lspher, flags);
    EXPECT_NEAR(Atoms(1).Atom_Par(c.slot), c.expected, 1e-4);
    EXPECT_NEAR(work_arrays::VALX(1), c.expected, 1e-4);
  }
}

// Domain populations: the refined ones move, the last is normalised, and
// VALX keeps the refined last population before normalisation.
TEST_F(Magnetic_Report_Test, DomainPopulationsNormalised) {
  magnetic_phase(1, 0, {5.0f, 5.0f, 5.0f}, {90.0f, 90.0f, 90.0f});
  Phases(1).Dom_Set = 1;
  auto& dom = Mag_Domains(1);
  dom.N_Dom = 2;
  dom.Chiral = true;
  dom.Pop(1, 1) = 0.3f;
  dom.Pop(1, 2) = 0.2f;
  dom.Pop(2, 1) = 0.1f;
  dom.Pop(2, 2) = 0.4f;
  dom.Pop_Lcode(1, 1) = 1.0f;
  dom.Pop_Code(1, 1) = 1.0f;
  dom.Pop_Lcode(2, 2) = 2.0f;
  dom.Pop_Code(2, 2) = 1.0f;
  VX(1) = 0.1f;
  VX(2) = 0.05f;
  RJAC(1, 1) = 0.0004f;
  lsq_report::Magnetic_Report(0, 1, 0, 0, flags);
  EXPECT_NEAR(dom.Pop(1, 1), 0.4f, 1e-6);
  EXPECT_NEAR(dom.Pop(2, 2), 1.0f - 0.4f - 0.2f - 0.1f, 1e-6);
  EXPECT_NEAR(work_arrays::VALX(2), 0.45f, 1e-6);
  // four lines per unit in the order domain, chirality domain
  std::istringstream in(written(8));
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);)
    if (line.find("Domain #") != std::string::npos) lines.push_back(line);
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_EQ(lines[0].substr(0, 16), "      Domain # 1");
  EXPECT_EQ(lines[1].substr(0, 16), " Chir-Domain # 1");
  EXPECT_EQ(lines[3].substr(0, 16), " Chir-Domain # 2");
  EXPECT_NEAR(numbers_of(lines[0])[1], 0.4, 1e-5);
  EXPECT_NEAR(numbers_of(lines[0])[2], 0.02, 1e-5);

  // one domain without chirality ends with population 1 whatever its shift
  dom = {};
  dom.N_Dom = 1;
  dom.Pop(1, 1) = 0.7f;
  dom.Pop_Lcode(1, 1) = 1.0f;
  dom.Pop_Code(1, 1) = 1.0f;
  flags.Par_Done.assign(1801, 0);
  lsq_report::Magnetic_Report(0, 1, 0, 0, flags);
  EXPECT_FLOAT_EQ(dom.Pop(1, 1), 1.0f);
}

// A spherical moment along x in a cubic cell: its components along the cell
// axes and their deviations, from the sigma of the modulus and of theta.
TEST_F(Magnetic_Report_Test, SphericalMomentComponentsAlongTheCellAxes) {
  magnetic_phase(-1, 1, {5.0f, 5.0f, 5.0f}, {90.0f, 90.0f, 90.0f});
  refine(1, 6, 1, 1.0f, 2.0f);
  Atoms(1).Atom_Par(7) = 0.0f;
  refine(1, 8, 2, 1.0f, 90.0f);
  RJAC(1, 1) = 0.015625f;  // sigma(m) 0.125
  RJAC(2, 2) = 1.0f;       // sigma(theta) one degree
  lsq_report::Magnetic_Report(1, 1, 0, 1, flags);
  std::istringstream in(written(8));
  std::string line, components;
  while (std::getline(in, line))
    if (line.rfind(" Fe1 ", 0) == 0 && std::getline(in, components)) break;
  const auto m = numbers_of(components);
  ASSERT_EQ(m.size(), 6u);
  EXPECT_NEAR(m[0], 2.0, 1e-3);
  EXPECT_NEAR(m[1], 0.125, 1e-3);
  EXPECT_NEAR(m[2], 0.0, 1e-3);
  EXPECT_NEAR(m[4], 0.0, 1e-3);
  EXPECT_NEAR(m[5], 2.0 * 0.017453292, 1e-3);  // m sin(theta) d(theta)
}

}  // namespace

namespace {

// The background block of the cycle report by model: the run-parameter
// records each model writes, and the reset of a runaway transforming coefficient.
class Background_Listing_Test : public lsq_test_support::Lsq_Test {};

TEST_F(Background_Listing_Test, RecordsByModelAndTransformReset) {
  struct Case {
    int nba, sign;
    int back, bacq, bact;  // records expected
    const char* header;
  };
  const Case cases[] = {
      {0, 1, 1, 0, 0, " => Background Polynomial Parameters ==>"},
      {3, -1, 2, 0, 0, " => Background Polynomial Parameters ==>"},
      {1, -1, 1, 1, 0, " => Background Debye-Parameters ==>"},
      {4, -1, 2, 0, 0, " => Cosine Fourier Background Parameters ==>"},
      {5, -1, 2, 0, 0, " => Chebychev Polynomials Background Parameters ==>"},
      {1, 1, 0, 0, 1, " => Background transforming coefficients  ==>"},
      {2, -1, 0, 0, 0, nullptr},
  };
  int run = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "Nba " << c.sign * c.nba);
    Patterns(1) = {};
    auto& pat = Patterns(1);
    pat.Nba = c.nba;
    pat.Nba_Sign = c.sign;
    pat.Glb_Par(16) = 0.5f;  // beyond 0.1: reset when refined in the transformed-profile model
    pat.Glb_Lcode(16) = 1;
    pat.Glb_Code(16) = 1.0f;
    Job_Options.N_Refined = 1;
    Job_Options.NCY = 1;
    Job_Options.Cry = 1;
    Job_Options.Rpa = 1;
    work_arrays::RJAC(1, 1) = 1.0e-4f;
    work_arrays::VX(1) = 0.0f;
    runtime_units::open_options replace;
    replace.status = "replace";
    const std::string rpa_name = "bkg" + std::to_string(run++) + ".rpa";
    runtime_units::open(2, suite_testing::scratch_file(rpa_name), replace);
    const std::size_t before = written(8).size();
    lsq_report::Cycle_Report(1, 0);
    runtime_units::close(2);
    std::ifstream in(suite_testing::scratch_file(rpa_name));
    int back = 0, bacq = 0, bact = 0;
    for (std::string line; std::getline(in, line);) {
      back += line.rfind("BACK ", 0) == 0;
      bacq += line.rfind("BACQ ", 0) == 0;
      bact += line.rfind("BACT ", 0) == 0;
    }
    EXPECT_EQ(back, c.back);
    EXPECT_EQ(bacq, c.bacq);
    EXPECT_EQ(bact, c.bact);
    const std::string text = written(8).substr(before);
    if (c.header) {
      EXPECT_NE(text.find(c.header), std::string::npos) << text;
    }
    if (c.bact) {
      EXPECT_EQ(pat.Glb_Par(16), 0.0f);
      EXPECT_NE(text.find("       0.99990"), std::string::npos) << text;
    } else {
      EXPECT_EQ(pat.Glb_Par(16), 0.5f);
    }
  }
}

// The coefficients of the user-given background profiles are as many as the
// control-file reader counted on the pattern's profile line (N_Add_Back, 2 here
// as in the reader's multi-pattern fixture), each listed with its value.
TEST_F(Background_Listing_Test, UserProfileCoefficientsByTheReadersCount) {
  auto& pat = Patterns(1);
  pat.Nba = 0;
  pat.Nba_Sign = 1;
  pat.Patt_More = 2;
  pat.N_Add_Back = 2;
  pat.Glb_Par(291) = 1.5f;
  pat.Glb_Par(292) = 0.75f;
  pat.Glb_Par(293) = 9.0f;  // beyond the count: not listed
  Job_Options.NCY = 1;
  Job_Options.Cry = 1;
  lsq_report::Cycle_Report(1, 0);
  std::istringstream listing(written(7));
  std::vector<std::string> after;
  bool seen = false;
  for (std::string line; std::getline(listing, line);) {
    if (seen) after.push_back(line);
    seen = seen || line.find("linear combination of user-given profiles") != std::string::npos;
  }
  ASSERT_GE(after.size(), 3u);
  EXPECT_EQ(after[0], "            1.500000       0.000000       0.000000");
  EXPECT_EQ(after[1], "            0.750000       0.000000       0.000000");
  EXPECT_EQ(after[2].find("9.000000"), std::string::npos);
}

}  // namespace

namespace {

class Propagation_Vector_Test : public lsq_test_support::Lsq_Test {};

// Four vectors, all equivalent to their opposites: the listing shows the
// first half, the summary and the run-parameter file all four; a refined
// component takes its shift once and is listed with its sigma.
TEST_F(Propagation_Vector_Test, ListedHalfSummarisedWhole) {
  auto& ph = Phases(1);
  ph.Nvk = 4;
  ph.Jbt = 1;
  ph.Laue = 1;
  Job_Options.Nph = 1;
  Job_Options.Rpa = 1;
  Job_Options.N_Refined = 1;
  auto& pp = Phase_Patterns(1, 1);
  pp.Cont = 1;
  for (int l = 6; l <= 8; ++l) pp.Prof_Par(l) = 0.04f;  // a = b = c = 5
  for (int v = 1; v <= 4; ++v) {
    Lsq_Phases(1).Kvec_Equiv(v) = 1;
    ph.PVK(v, 3) = 0.5f;
  }
  ph.PVK(1, 1) = 0.1f;
  ph.PVK_Lcode(1, 1) = 1;
  ph.PVK_Code(1, 1) = 1.0f;
  work_arrays::VX(1) = 0.025f;
  work_arrays::RJAC(1, 1) = 0.0001f;
  runtime_units::open_options replace;
  replace.status = "replace";
  runtime_units::open(2, suite_testing::scratch_file("kvec.rpa"), replace);
  lsq_report::Report_Flags flags;
  flags.Lprint = flags.Lfinal = true;
  flags.Par_Done.assign(1801, 0);
  lsq_report::Phase_Profile_Report(1, 1, flags);
  runtime_units::close(2);
  EXPECT_FLOAT_EQ(ph.PVK(1, 1), 0.125f);
  EXPECT_FLOAT_EQ(work_arrays::VALX(1), 0.125f);
  const std::string listing = written(7), summary = written(8);
  EXPECT_NE(listing.find(" => Propagation Vector  1 [K]=  0.1250  0.0250  0.0100"), std::string::npos) << listing;
  EXPECT_NE(listing.find(" => Propagation Vector  2 [K]="), std::string::npos);
  EXPECT_EQ(listing.find(" => Propagation Vector  3 [K]="), std::string::npos);
  EXPECT_NE(summary.find("    4   0.00000   0.00000   0.50000 -> K equivalent to -K"), std::string::npos) << summary;
  std::ifstream in(suite_testing::scratch_file("kvec.rpa"));
  int veck = 0;
  for (std::string line; std::getline(in, line);) veck += line.rfind("VECK", 0) == 0;
  EXPECT_EQ(veck, 4);
}

}  // namespace

namespace {

class Laue_Listing_Test : public lsq_test_support::Lsq_Test {
 protected:
  // One cycle report of Laue pattern 1; the text added to unit (7 or 8).
  std::pair<std::string, std::string> report() {
    Patterns(1).Uni = 10;
    Patterns(1).Int = true;
    Job_Options.NCY = 1;
    Job_Options.Cry = 1;
    const std::size_t before7 = written(7).size(), before8 = written(8).size();
    lsq_report::Cycle_Report(1, 0);
    return {written(7).substr(before7), written(8).substr(before8)};
  }
  static int count(const std::string& text, const std::string& what) {
    int n = 0;
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
  }
};

TEST_F(Laue_Listing_Test, HistogramSpectrumAndDetectorEfficiency) {
  auto& in = Pattern_Inputs(1);
  in = {};
  in.Inc_Spect = 3;
  in.Det_Eff = 1;
  for (int k = 1; k <= 3; ++k) {
    Patterns(1).Bck_Pos(k) = 0.5f * static_cast<float>(k);
    Patterns(1).Glb_Par(40 + k) = 100.0f * static_cast<float>(k);
  }
  Patterns(1).Glb_Par(41) = 100.0f;
  Patterns(1).Job = 1;
  const auto [listing, summary] = report();
  EXPECT_EQ(count(listing, "        0.50000      100.00000        0.00000        0.00000"), 1) << listing;
  EXPECT_EQ(count(listing, "      300.00000"), 1);
  EXPECT_NE(summary.find("        1.50000      300.00000        0.00000\n\n"), std::string::npos) << summary;
  EXPECT_NE(listing.find(" -> Detector Efficiency correction coefficients "), std::string::npos);
  EXPECT_EQ(listing.find("synchrotron polarisation"), std::string::npos);  // Job 1
  EXPECT_EQ(summary.find("Detector Efficiency"), std::string::npos);      // listing only
}

TEST_F(Laue_Listing_Test, NoModelsNoParameters) {
  Pattern_Inputs(1) = {};
  const auto [listing, summary] = report();
  const char* none = " => Information about Monochromatic multiphasic single crystals: NO GLOBAL PARAMETERS";
  EXPECT_EQ(count(listing, none), 1);
  EXPECT_EQ(count(summary, none), 1);
  EXPECT_EQ(listing.find("Global parameters of Laue pattern"), std::string::npos);
}

}  // namespace

namespace {

class Further_Atom_Test : public lsq_test_support::Lsq_Test {
 protected:
  void SetUp() override {
    Lsq_Test::SetUp();
    Lsq_Atoms(1) = {};
    for (int n = 1; n <= 40; ++n) {
      VX(n) = 0.0f;
      RJAC(n, n) = 0.0f;
    }
    Job_Options.Nph = 1;
    Job_Options.NCY = 1;
    Job_Options.Cry = 1;
    Job_Options.N_Refined = 5;
    Patterns(1).Int = true;
    Phases(1).Nat = 1;
    Atoms(1).Atom = "Ni1   ";
    Atoms(1).N_t = 4;
  }
  static void refine(int slot, int n, float value, float vx, float var) {
    Atoms(1).Atom_Par(slot) = value;
    Atoms(1).Atom_Lcode(slot) = n;
    Atoms(1).Atom_Code(slot) = 1.0f;
    VX(n) = vx;
    RJAC(n, n) = var;
  }
};

// A form-factor atom of the multipole model: a beta shared by the anisotropic
// and the form-factor sections takes its shift once; a shift beyond 10 is
// refused; the moment is f1 + f3 with the sum of their sigmas.
TEST_F(Further_Atom_Test, FormFactorAtomShiftedOnceWithItsMoment) {
  Phases(1).Jbt = 0;
  Phases(1).Aniso_Level = 3;
  Atoms(1).Typ = "MULT";
  refine(13, 1, 0.01f, 0.002f, 1.0e-6f);
  refine(19, 2, 2.0f, 0.5f, 0.0625f);   // f1: sigma 0.25
  refine(21, 3, 1.0f, 0.25f, 0.015625f);  // f3: sigma 0.125
  refine(20, 4, 3.0f, 10.5f, 0.01f);    // f2: a wild shift
  lsq_report::Cycle_Report(1, 0);
  EXPECT_FLOAT_EQ(Atoms(1).Atom_Par(13), 0.012f);
  EXPECT_FLOAT_EQ(Atoms(1).Atom_Par(20), 3.0f);
  EXPECT_FLOAT_EQ(work_arrays::SVALX(4), 0.0f);
  const std::string listing = written(7), summary = written(8);
  const char* moment = "        Magnetic Moment:     3.7500 (+/-     0.3750) Bohr magnetons";
  EXPECT_NE(listing.find(moment), std::string::npos) << listing;
  EXPECT_NE(summary.find(moment), std::string::npos) << summary;
  EXPECT_NE(listing.find("crazy variation"), std::string::npos);
  // both sections list the shared beta, value and shift of one application
  EXPECT_NE(listing.find(" Ni1     0.012000  0.002000  0.001000"), std::string::npos) << listing;
  EXPECT_NE(listing.find(" Ni1       0.012000    0.002000    0.001000"), std::string::npos) << listing;
}

// An atom with two displacement waves lists two lines per wave in each file,
// the second wave indented by nine blanks in the listing.
TEST_F(Further_Atom_Test, TwoDisplacementWaves) {
  Phases(1).Jbt = 15;
  Phases(1).DepMat = 1;
  Lsq_Atoms(1).Wave_Count = 2;
  refine(19, 1, 0.01f, 0.001f, 1.0e-8f);
  refine(26, 2, 0.02f, 0.0f, 0.0f);
  lsq_report::Cycle_Report(1, 0);
  const std::string listing = written(7), summary = written(8);
  EXPECT_NE(listing.find(" Ni1      0.01100 0.00100 0.00010"), std::string::npos) << listing;
  EXPECT_NE(listing.find("\n          0.02000 0.00000 0.00000"), std::string::npos) << listing;
  int imaginary = 0;
  for (std::size_t at = listing.find("<-- imaginary component+phase"); at != std::string::npos;
       at = listing.find("<-- imaginary component+phase", at + 1))
    ++imaginary;
  EXPECT_EQ(imaginary, 2);
  EXPECT_NE(summary.find(" Ni1      0.01100(  10)  0.00000(   0)"), std::string::npos) << summary;
}

}  // namespace

namespace {

// The atoms of a magnetic phase take the displaced positions of the
// symmetry-mode phase whose name carries the link "magph" + phase number.
TEST_F(Magnetic_Report_Test, SymmetryModePositionsOfTheLinkedPhase) {
  struct Case {
    const char* name;
    int jbt;
    bool linked;
  };
  const Case cases[] = {{"magph2", 6, true}, {"magph21", 6, false}, {"magph2", 1, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (int k = 1; k <= 2; ++k) Phases(k) = {};
    for (int a = 1; a <= 2; ++a) Atoms(a) = {};
    auto& modes = Phases(1);
    modes.Jbt = c.jbt;
    modes.Nat = 1;
    modes.N_Vmodes = 1;
    modes.Phase_Name.replace(0, std::string(c.name).size(), c.name);
    Atoms(1).Atom = "Fe1   ";
    Atoms(1).Atom_Par(1) = 0.25f;
    Vmode_Table = latx::barray2<Vmode_Type>(2, 2);
    Vmode_Table(1, 1).Nm = 1;
    Vmode_Table(1, 1).Atm = "Fe1   ";
    Vmode_Table(1, 1).Coeff = 0.5f;
    Vmode_Table(1, 1).Vx = 1.0f;
    Phase_Patterns(1, 1).Prof_Par(98) = 0.1f;  // amplitude of mode 1
    Job_Options.Nph = 2;
    Phases(2).Jbt = 1;
    Phases(2).Nat = 1;
    latx_crystal_metrics::set_crystal_cell({5.0f, 5.0f, 5.0f}, {90.0f, 90.0f, 90.0f}, Cells.Phase_Cell(2));
    Atoms(2).Atom = "Fe1   ";
    Atoms(2).N_t = 1;
    lsq_report::Magnetic_Report(1, 2, 1, 0, flags);
    EXPECT_NEAR(Atoms(2).Atom_Par(1), c.linked ? 0.3f : 0.0f, 1e-6);
  }
}

}  // namespace
