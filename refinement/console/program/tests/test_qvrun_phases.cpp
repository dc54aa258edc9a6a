// Runs of qvrun with several phases and several patterns, and the
// structure factors of an oblique cell: a two-phase pattern refined with a
// small overlap limit, two patterns whose weights move a shared cell, and a
// monoclinic phase whose structure factors agree with an independent
// calculation (gemmi), and the weight fraction of a modulated phase.

#include "qvrun_test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

using namespace qvrun_test;

// A body-centred cubic phase of one atom on 2a.
Phase bcc(const std::string& name, const std::string& atom, double a, double scale) {
  Phase ph = Atom_At_Origin("I m -3 m", atom, atom, 0.4, 2.0 / 96.0, {a, a, a, 90, 90, 90});
  ph.name = name;
  ph.uvw = {0.02, -0.02, 0.02};
  ph.scale = scale;
  return ph;
}

// The dimension file of the working directory, with the overlap limit.
void write_dimensions(int max_overlap) {
  std::ofstream(suite_testing::scratch_file("quarvel.dim"))
      << "MaxPOINT = 70000 ! points\nMaxREFLX = 20000 ! reflections\nMaxPARAM = 500 ! parameters\nMaxOVERL = "
      << max_overlap << " ! reflections at a point\n";
}

// Two bcc phases (iron, niobium) in one neutron pattern. Their peaks
// interleave, so only the reflections sorted together by position keep each
// point's contributing reflections within a limit of six; the refinement
// from displaced cells and scales finds the simulated ones again.
TEST(QvrunPhases, TwoPhasePatternRefinesWithinASmallOverlapLimit) {
  Job job;
  job.patterns[0].job = 1, job.patterns[0].lambda1 = job.patterns[0].lambda2 = 1.6;
  job.patterns[0].thmin = 20.0, job.patterns[0].step = 0.08, job.patterns[0].thmax = 150.0;
  job.patterns[0].wdt = 8.0;
  job.phases = {bcc("Iron", "Fe", 2.8665, 1.0), bcc("Niobium", "Nb", 3.3004, 0.5)};
  write_dimensions(6);
  ASSERT_TRUE(Simulate(job)) << Scratch("sim.log");
  job.phases[0].cell = {2.8700, 2.8700, 2.8700, 90, 90, 90};
  job.phases[1].cell = {3.2960, 3.2960, 3.2960, 90, 90, 90};
  job.phases[0].scale = 1.2, job.phases[1].scale = 0.4;
  for (Phase& ph : job.phases) {
    ph.scale_code = 1;
    ph.cell_codes = {1, 0, 0, 0, 0, 0};
  }
  job.patterns[0].background_code = 1;
  Write_Job("two", job);
  ASSERT_EQ(Run_Qvrun({"two"}), 0) << Scratch("screen.log");
  const std::string screen = Scratch("screen.log"), listing = Scratch("two.out");
  EXPECT_EQ(screen.find("Excessive peak overlap"), std::string::npos) << screen;
  for (const auto& [name, a] : {std::pair{"Cell_A_ph1_pat1", 2.8665}, std::pair{"Cell_A_ph2_pat1", 3.3004}}) {
    EXPECT_LT(Refined_Sigma(listing, name), 3e-4) << name;
    EXPECT_NEAR(Refined(listing, name), a, 4 * Refined_Sigma(listing, name)) << name;
  }
  // the ratio of the scales within four of its standard deviations (the noise of the counts)
  const double s1 = Refined(listing, "Scale_ph1_pat1"), s2 = Refined(listing, "Scale_ph2_pat1");
  const double ratio = s2 / s1;
  const double sigma =
      ratio * std::hypot(Refined_Sigma(listing, "Scale_ph1_pat1") / s1, Refined_Sigma(listing, "Scale_ph2_pat1") / s2);
  EXPECT_LT(sigma, 0.05);
  EXPECT_NEAR(ratio, 0.5, 4 * sigma);
  EXPECT_LT(Chi2(screen), 1.5) << screen;
  // each phase's final list holds its own reflections, with the (1 1 0) of each
  int fe110 = 0, nb110 = 0;
  for (const Listed_Reflection& x : Final_Reflections(listing)) {
    if (x.h == 1 && x.k == 1 && x.l == 0) (x.phase == 1 ? fe110 : nb110) += 1;
    EXPECT_NEAR(x.d, (x.phase == 1 ? 2.8665 : 3.3004) / std::sqrt(double(x.h * x.h + x.k * x.k + x.l * x.l)), 2e-3)
        << x.phase << ": " << x.h << " " << x.k << " " << x.l;
  }
  EXPECT_EQ(fe110, 1);
  EXPECT_EQ(nb110, 1);
}

// The SHELX reflections (Fou 2) of a calculation of two phases: each phase
// has a file of its own that a SHELX reader takes whole, two1.fou with iron's
// reflections beside two1.ins of iron, two2.fou with niobium's beside
// two2.ins of niobium; no text line and no end record inside either, where
// both phases shared two.fou and a reader took phase 1's alone.
TEST(QvrunPhases, EachOfTwoPhasesHasShelxReflectionsOfItsOwn) {
  Job job;
  Pattern& p = job.patterns[0];
  p.job = 3, p.data = "range.dat", p.lambda1 = p.lambda2 = 1.6, p.thmin = 20.0, p.step = 0.08, p.thmax = 150.0;
  job.phases = {bcc("Iron", "Fe", 2.8665, 1.0), bcc("Niobium", "Nb", 3.3004, 0.5)};
  std::string pcr = Control_File(job);
  const std::string flags = "   0   0   0\n! Lambda1";
  ASSERT_NE(pcr.find(flags), std::string::npos) << pcr;
  pcr.replace(pcr.find(flags), flags.size(), "   0   2   0\n! Lambda1");
  std::ofstream(suite_testing::scratch_file("two.pcr")) << pcr;
  std::ofstream(suite_testing::scratch_file("range.dat")) << "   20.00  0.08000  150.00\n";
  ASSERT_EQ(Run_Qvrun({"two"}), 0) << Scratch("screen.log");
  EXPECT_FALSE(std::filesystem::exists(suite_testing::scratch_file("two.fou")));
  EXPECT_FALSE(std::filesystem::exists(suite_testing::scratch_file("two.ins")));
  const struct {
    const char* name;
    const char* cell;
    long reflections;  // iron's 1 1 0 to 3 1 0; niobium's more
  } phases[] = {{"two1", "CELL   1.6000    2.8665    2.8665    2.8665", 5}, {"two2", "CELL   1.6000    3.3004    3.3004    3.3004", 0}};
  for (const auto& ph : phases) {
    const std::string fou = Scratch(std::string(ph.name) + ".fou");
    EXPECT_EQ(fou.find("Phase"), std::string::npos) << fou;
    EXPECT_EQ(fou.find("   0   0   0"), std::string::npos) << fou;
    const long lines = std::count(fou.begin(), fou.end(), '\n');
    if (ph.reflections > 0) {
      EXPECT_EQ(lines, ph.reflections) << fou;
    } else {
      EXPECT_GT(lines, 5) << fou;
    }
    EXPECT_NE(Scratch(std::string(ph.name) + ".ins").find(ph.cell), std::string::npos) << Scratch(std::string(ph.name) + ".ins");
    if (!suite_testing::have_python_module("iotbx")) continue;
    EXPECT_EQ(suite_testing::python_check("import sys, iotbx.shelx.hklf as h\n"
                                          "r = h.reader(file_object=open(sys.argv[1]))\n"
                                          "assert r.indices().size() == " + std::to_string(lines) +
                                              ", r.indices().size()\n",
                                          suite_testing::scratch_file(std::string(ph.name) + ".fou")),
              "");
  }
}

// One phase of cubic cell a in a neutron pattern with its weight.
Pattern weighted_pattern(double weight) {
  Pattern p;
  p.job = 1, p.lambda1 = p.lambda2 = 1.5, p.thmin = 30.0, p.step = 0.1, p.thmax = 130.0, p.weight = weight;
  return p;
}

// The cell refined from two patterns simulated with slightly different
// cells, which share one cell parameter, under the pattern weights w1, w2:
// the cell and its standard deviation.
std::pair<double, double> shared_cell(double w1, double w2) {
  Job job;
  job.ncy = 8;
  job.eps = 0.01;
  job.patterns = {weighted_pattern(w1), weighted_pattern(w2)};
  job.patterns[0].data = "obs1.dat", job.patterns[1].data = "obs2.dat";
  job.phases = {bcc("Iron", "Fe", 2.8665, 1.0)};
  job.phases[0].cell_codes = {11, 0, 0, 0, 0, 0};
  job.phases[0].scale_code = 21;
  Write_Job("wpat", job);
  if (Run_Qvrun({"wpat"}) != 0) return {1e30, 1e30};
  return {Refined(Scratch("wpat.out"), "Cell_A_ph1_pat1"), Refined_Sigma(Scratch("wpat.out"), "Cell_A_ph1_pat1")};
}

// The weights of the W_PAT line scale each pattern's share of the normal
// equations: equal weights put the shared cell between the two cells, a
// heavier second pattern pulls it to the second cell.
TEST(QvrunPhases, PatternWeightsMoveTheSharedCell) {
  constexpr double a1 = 2.8665, a2 = 2.8705;
  for (const auto& [a, data] : {std::pair{a1, "obs1.dat"}, std::pair{a2, "obs2.dat"}}) {
    Job one;
    one.patterns = {weighted_pattern(1.0)};
    one.phases = {bcc("Iron", "Fe", a, 1.0)};
    ASSERT_TRUE(Simulate(one, data)) << Scratch("sim.log");
  }
  const auto [equal, sigma_equal] = shared_cell(1.0, 1.0);
  const auto [second, sigma_second] = shared_cell(1.0, 9.0);
  ASSERT_LT(equal, 10.0) << Scratch("screen.log");
  // within four standard deviations of the counts' noise, and the two far apart
  const auto fraction = [&](double a) { return (a - a1) / (a2 - a1); };
  EXPECT_LT(sigma_equal, 0.1 * (a2 - a1));
  EXPECT_NEAR(fraction(equal), 0.5, 4 * sigma_equal / (a2 - a1)) << equal;
  EXPECT_NEAR(fraction(second), 0.9, 4 * sigma_second / (a2 - a1)) << second;
}

// A monoclinic phase, P 1 21/c 1 with beta of 104.5 degrees and three atoms
// in general positions: the structure factors of the simulation are those
// gemmi computes for the same structure with the same neutron scattering
// lengths (up to their unit, fm against 1e-12 cm), and the refinement from
// displaced atoms finds the atoms again.
TEST(QvrunPhases, MonoclinicStructureFactorsAgreeWithGemmi) {
  if (!suite_testing::have_python_module("gemmi")) GTEST_SKIP() << "python3-gemmi is not installed";
  const auto atom = [](const std::string& label, const std::string& type, const std::array<double, 3>& x,
                       bool refined) {
    return std::vector<std::string>{
        label + "     " + type + "    " + Fixed(x[0], 5, 9) + Fixed(x[1], 5, 9) + Fixed(x[2], 5, 9) +
            "  0.50000   1.00000   0   0   0    0",
        refined ? "                  1.00     1.00     1.00     0.00      0.00"
                : "                  0.00     0.00     0.00     0.00      0.00"};
  };
  Job job;
  job.ncy = 15;
  job.patterns[0].job = 1, job.patterns[0].lambda1 = job.patterns[0].lambda2 = 1.5;
  job.patterns[0].thmin = 10.0, job.patterns[0].step = 0.04, job.patterns[0].thmax = 110.0;
  Phase& ph = job.phases[0];
  ph.name = "Monoclinic";
  ph.symmetry = "P 1 21/c 1               <--Space group symbol";
  ph.cell = {5.1, 6.2, 7.3, 90, 104.5, 90};
  ph.uvw = {0.01, -0.01, 0.01};
  ph.scale = 1.0;
  const std::vector<std::array<double, 3>> truth{{0.13, 0.27, 0.41}, {0.35, 0.08, 0.22}, {0.71, 0.44, 0.12}};
  const std::vector<std::pair<std::string, std::string>> names{{"Zn", "ZN"}, {"O1", "O "}, {"S", "S "}};
  // the atoms displaced by (shift, -shift, shift), their positions refined or not
  const auto place = [&](double shift, bool refined) {
    ph.atoms.clear();
    for (std::size_t i = 0; i < truth.size(); ++i) {
      const std::array<double, 3> x{truth[i][0] + shift, truth[i][1] - shift, truth[i][2] + shift};
      for (const std::string& line : atom(names[i].first, names[i].second, x, refined)) ph.atoms.push_back(line);
    }
  };
  place(0.0, false);
  ASSERT_TRUE(Simulate(job)) << Scratch("sim.log");

  // the structure and the reflections of the simulation for gemmi
  std::ostringstream table;
  table << "5.1 6.2 7.3 90 104.5 90\n";
  for (std::size_t i = 0; i < truth.size(); ++i)
    table << names[i].first << " " << truth[i][0] << " " << truth[i][1] << " " << truth[i][2] << "\n";
  table << "reflections\n";
  const std::vector<Listed_Reflection> list = Final_Reflections(Scratch("sim.out"));
  ASSERT_GT(list.size(), 100u);
  for (const Listed_Reflection& r : list) table << r.h << " " << r.k << " " << r.l << " " << r.f2 << "\n";
  std::ofstream(suite_testing::scratch_file("mono_f2.txt")) << table.str();
  const std::string check = R"(
import math, sys, gemmi
lines = open(sys.argv[1]).read().split('\n')
st = gemmi.SmallStructure()
st.cell = gemmi.UnitCell(*map(float, lines[0].split()))
st.spacegroup_hm = 'P 1 21/c 1'
i = 1
while lines[i] != 'reflections':
    label, x, y, z = lines[i].split()
    site = gemmi.SmallStructure.Site()
    site.label = label
    site.element = gemmi.Element(label.rstrip('0123456789'))
    site.fract = gemmi.Fractional(float(x), float(y), float(z))
    site.occ = 1.0
    site.u_iso = 0.5 / (8 * math.pi ** 2)
    st.add_site(site)
    i += 1
st.setup_cell_images()
calc = gemmi.StructureFactorCalculatorN(st.cell)
worst = 0.0
for line in lines[i + 1:]:
    if not line.strip():
        continue
    h, k, l, f2 = line.split()
    f = calc.calculate_sf_from_small_structure(st, (int(h), int(k), int(l)))
    expected = abs(f) ** 2 / 100.0  # fm^2 to (1e-12 cm)^2
    worst = max(worst, abs(float(f2) - expected) / (expected + 0.01))
    assert abs(float(f2) - expected) <= 0.005 * expected + 0.001, (h, k, l, f2, expected)
print('largest relative difference', worst)
)";
  EXPECT_EQ(suite_testing::python_check(check, suite_testing::scratch_file("mono_f2.txt")), "");

  place(0.008, true);
  ph.scale_code = 1;
  Write_Job("mono", job);
  ASSERT_EQ(Run_Qvrun({"mono"}), 0) << Scratch("screen.log");
  EXPECT_LT(Chi2(Scratch("screen.log")), 1.5) << Scratch("screen.log");
  const std::string refined = Scratch("mono.pcr");
  for (std::size_t i = 0; i < truth.size(); ++i) {
    const std::array<double, 3> x = Atom_Position(refined, names[i].first);
    for (int c = 0; c < 3; ++c) EXPECT_NEAR(x[c], truth[i][c], 3e-3) << names[i].first << " " << c;
  }
}

// The reader takes phase type -4 for rigid bodies, whose structure factor
// serves type 4 only: the run refuses such a phase with its message and a
// failure status instead of computing its intensities as 0.
// The control file of the job with reflection 2 0 0 of its one phase given
// its own position shift (value and codeword).
std::string with_special_shift(const Job& job, const std::string& shift, const std::string& code) {
  std::string f = Control_File(job);
  const std::string counts = "      0      0\n! Pr1";
  const auto at = f.find(counts);
  if (at == std::string::npos) return f;
  f.replace(at, counts.size(), "      1      0\n! Pr1");
  return f + "!  h   k   l  nvk  D-HG^2 Code  D-HL Code  Shift  Code  Del_U Code  Del_Y Code\n"
             "   2   0   0    0  0.0000  0.00  0.0000  0.00  " + shift + "  " + code +
             "  0.0000  0.00  0.0000  0.00\n";
}

// A reflection given its own shift is moved by it: the pattern simulated
// with 2 0 0 shifted by 0.15 degrees lists it there and no other, and a
// refinement of the shift from zero finds the 0.15 again (the reflection
// was never marked, so the shift had no derivative: "Singular matrix").
TEST(QvrunPhases, AReflectionOfItsOwnShiftIsMovedAndRefined) {
  Job job;
  job.patterns[0].job = 1, job.patterns[0].lambda1 = job.patterns[0].lambda2 = 1.6;
  job.patterns[0].thmin = 20.0, job.patterns[0].step = 0.05, job.patterns[0].thmax = 120.0;
  job.phases = {bcc("Iron", "Fe", 2.8665, 1.0)};
  Job sim = job;
  sim.dum = 1, sim.patterns[0].job = 3, sim.patterns[0].data = "sim_in.dat", sim.patterns[0].prf = 6;
  std::ofstream(suite_testing::scratch_file("sim_in.dat")) << "   20.0 0.05 120.0\n";
  std::ofstream(suite_testing::scratch_file("sim.pcr")) << with_special_shift(sim, "0.1500", "0.00");
  ASSERT_EQ(Run_Qvrun({"sim"}, "sim.log"), 0) << Scratch("sim.log");
  ASSERT_TRUE(Pin_Simulated_Noise("sim.sim", "sim.pl1"));
  std::filesystem::rename(suite_testing::scratch_path() / "sim.sim", suite_testing::scratch_path() / "obs.dat");
  // positions of 1 1 0 and 2 0 0 in the final reflection list of the simulation
  double p110 = 0, p200 = 0;
  for (const Listed_Reflection& r : Final_Reflections(Scratch("sim.out"))) {
    if (r.h == 1 && r.k == 1 && r.l == 0) p110 = r.position;
    if (r.h == 2 && r.k == 0 && r.l == 0) p200 = r.position;
  }
  const double theta110 = std::asin(1.6 * std::sqrt(2.0) / (2 * 2.8665)), theta200 = std::asin(1.6 / 2.8665);
  EXPECT_NEAR(p110, 2 * theta110 * 180 / M_PI, 2e-3);
  EXPECT_NEAR(p200, 2 * theta200 * 180 / M_PI + 0.15, 2e-3);

  job.phases[0].scale_code = 1;
  job.patterns[0].background_code = 1;
  std::ofstream(suite_testing::scratch_file("own.pcr")) << with_special_shift(job, "0.0000", "1.00");
  ASSERT_EQ(Run_Qvrun({"own"}), 0) << Scratch("screen.log");
  const std::string listing = Scratch("own.out");
  EXPECT_EQ(Scratch("screen.log").find("Singular"), std::string::npos) << Scratch("screen.log");
  // Shift and its sigma in the special-reflection block of the last cycle
  const std::string row = Last_Line(listing, "   2   0   0    0 ");
  const std::vector<double> values = Last_Line_Numbers(row, "   2   0   0    0 ");
  ASSERT_GE(values.size(), 10u) << row;
  EXPECT_GT(values[5], 0.0) << row;
  EXPECT_LT(values[5], 0.03) << row;
  EXPECT_NEAR(values[4], 0.15, 3 * values[5]) << row;
  EXPECT_NEAR(Refined(listing, "Shft_ref1_ph1_pat1"), 0.15, 3 * values[5]) << listing;
}

TEST(QvrunPhases, PhaseTypeMinusFourIsRefused) {
  Job job;
  job.patterns[0].job = 3;
  job.phases = {bcc("Iron", "Fe", 2.8665, 1.0)};
  job.phases[0].jbt = -4;
  std::ofstream(suite_testing::scratch_file("obs.dat")) << "10 0.05 120\n";
  Write_Job("rb", job);
  EXPECT_NE(Run_Qvrun({"rb"}), 0) << Scratch("screen.log");
  EXPECT_NE(Scratch("screen.log").find("phase type Jbt = -4 has no structure factor in this version"), std::string::npos)
      << Scratch("screen.log");
}


// Copper (F m -3 m, a centred and centrosymmetric group: multiplier 4 x 2)
// as a crystal phase and as a modulated phase without waves, calculated in one
// neutron pattern simulated from them and refined in its background. The
// structure factors of a modulated phase leave out the multiplier (q = 8),
// so that at 64 times the crystal phase's scale its reflections have the
// crystal phase's intensities; the two phases are then the same amount of
// the same structure, half of the sample each.
TEST(QvrunPhases, AModulatedPhaseTakesItsShareOfTheWeightFractions) {
  Job job;
  Pattern& p = job.patterns[0];
  p.job = 1, p.lambda1 = p.lambda2 = 1.5, p.background_code = 1;
  const std::array<double, 6> cell{3.615, 3.615, 3.615, 90, 90, 90};
  Phase crystal = Atom_At_Origin("F m -3 m", "Cu", "CU", 0.5, 4.0 / 192.0, cell);
  crystal.name = "Copper", crystal.scale = 0.01;
  Phase modulated = crystal;
  modulated.name = "Copper without waves", modulated.jbt = 15, modulated.scale = 0.64;
  modulated.atom_header = "!Atom   Typ  Mag Vek    X      Y      Z       Biso    Occ   N_t  Nki";
  modulated.atoms = {"Cu     CU     0  0   0.00000   0.00000   0.00000   0.50000   0.02083    0    0",
                     "                          0.00      0.00      0.00      0.00      0.00"};
  job.phases = {crystal, modulated};
  job.ncy = 1;
  ASSERT_TRUE(Simulate(job)) << Scratch("sim.log");
  Write_Job("copper", job);
  ASSERT_EQ(Run_Qvrun({"copper"}), 0) << Scratch("screen.log");
  const std::vector<Listed_Reflection> list = Final_Reflections(Scratch("copper.out"));
  std::vector<Listed_Reflection> first, second;
  for (const Listed_Reflection& r : list) (r.phase == 1 ? first : second).push_back(r);
  ASSERT_GT(first.size(), 5u) << Scratch("copper.out");
  ASSERT_EQ(second.size(), first.size());
  for (std::size_t i = 0; i < first.size(); ++i)
    EXPECT_NEAR(second[i].icalc, first[i].icalc, 1e-3 * first[i].icalc + 0.02) << "reflection " << i + 1;
  const std::string summary = Scratch("copper.sum");
  std::vector<double> fractions;
  for (std::size_t at = summary.find("Fract(%):"); at != std::string::npos; at = summary.find("Fract(%):", at + 1))
    fractions.push_back(std::stod(summary.substr(at + 9)));
  ASSERT_EQ(fractions.size(), 2u) << summary;
  EXPECT_NEAR(fractions[0], 50.0, 0.02) << summary;
  EXPECT_NEAR(fractions[1], 50.0, 0.02) << summary;
}

}  // namespace
