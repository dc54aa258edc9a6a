// A phase whose magnetic symmetry is a magnetic space group (Jbt 10, Isy 2)
// through qvrun itself: a ferromagnet whose moment the refinement recovers
// from a simulated powder pattern, and whose single-crystal structure factors
// carry the same magnetic part as the powder reflections.

#include "qvrun_test_support.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

namespace {

using namespace qvrun_test;

// Iron at the origin of a cell of tetragonal metric under the magnetic group
// P1 (1.1), its moment along c: only the moment's part perpendicular to the
// scattering vector scatters, so (0 0 l) has no magnetic part.
Phase ferromagnet(double moment, bool refined) {
  Phase ph;
  ph.name = "Ferromagnet";
  ph.jbt = 10, ph.isy = 2;
  ph.symmetry =
      "P1  number: 1.1           <--Magnetic Space group symbol\n"
      "!Nsym   Cen  N_Clat N_Ant\n"
      "   1     1     0      0\n"
      "!  Symmetry operators\n"
      "SYMM  x,y,z,+1";
  ph.atom_header = "!Atom   Typ  Mag Vek    X      Y      Z       Biso    Occ   N_type Spc";
  ph.atoms = {"Fe     MFE3   1  0  0.00000 0.00000 0.00000 0.30000 1.00000   1    0",
              "                  0.00    0.00    0.00    0.00    0.00",
              "   0.000   0.000" + Fixed(moment, 3, 8) + "   0.000   0.000   0.000  0.00000",
              std::string("    0.00    0.00") + (refined ? "    1.00" : "    0.00") + "    0.00    0.00    0.00     0.00"};
  ph.lines_per_atom = 4;
  ph.cell = {3.0, 3.0, 4.0, 90, 90, 90};
  ph.uvw = {0.01, -0.01, 0.01};
  ph.scale = 1000.0;
  return ph;
}

Job powder(double moment, bool refined) {
  Job job;
  Pattern& p = job.patterns[0];
  p.job = 1, p.lambda1 = p.lambda2 = 2.4, p.thmin = 10.0, p.step = 0.05, p.thmax = 150.0, p.background = 50.0;
  job.phases = {ferromagnet(moment, refined)};
  return job;
}

// The simulated moment of 3 Bohr magnetons, refined from 2: the moments are
// set up again in every cycle, so the refinement converges on 3.
TEST(QvrunMagnetic, MagneticGroupPhaseRecoversItsMoment) {
  ASSERT_TRUE(Simulate(powder(3.0, false))) << Scratch("sim.log");
  Job job = powder(2.0, true);
  job.phases[0].scale_code = 1;
  Write_Job("fm", job);
  ASSERT_EQ(Run_Qvrun({"fm"}), 0) << Scratch("screen.log");
  const std::string screen = Scratch("screen.log"), listing = Scratch("fm.out");
  EXPECT_NE(screen.find("Convergence reached"), std::string::npos) << screen;
  EXPECT_NEAR(Refined(listing, "Rz_Fe_ph1"), 3.0, 0.06) << Last_Line(listing, "Rz_Fe_ph1");
  EXPECT_NEAR(Refined(listing, "Scale_ph1_pat1"), 1000.0, 10.0);
  EXPECT_LT(Chi2(screen), 1.5) << screen;
  // the number of the symbol line, after "number:", is split off the symbol
  EXPECT_NE(listing.find("\n =>                    BNS Number:  1.1\n"), std::string::npos) << listing;
  EXPECT_NE(listing.find("\n =>                    BNS Symbol: P1\n"), std::string::npos) << listing;
  // the rewritten control file keeps the group's lines as they were given,
  // without the blanks of their 256-character store
  const std::string rewritten = Scratch("fm.pcr");
  std::istringstream given(job.phases[0].symmetry);
  for (std::string line; std::getline(given, line);) {
    const std::size_t at = rewritten.find("\n" + line);
    ASSERT_NE(at, std::string::npos) << line << "\n" << rewritten;
    EXPECT_EQ(rewritten.substr(at + 1, rewritten.find('\n', at + 1) - at - 1), line);
  }
}

// The operator lines of a magnetic group may start with any word (SHUB
// among them) and give the time inversion after a comma, the moment part in
// mx,my,mz letters with the time inversion, or the moment part in u,v,w
// letters: the same group in each gives the same reflections.
TEST(QvrunMagnetic, EveryFormOfTheOperatorLinesGivesTheSameGroup) {
  std::ofstream(suite_testing::scratch_file("obs.dat")) << "10 0.05 150\n";
  const std::string head = "P2  number: 3.1           <--Magnetic Space group symbol\n"
                           "!Nsym   Cen  N_Clat N_Ant\n"
                           "   2     1     0      0\n"
                           "!  Symmetry operators\n";
  const std::pair<const char*, const char*> forms[] = {
      {"SYMM  x,y,z,+1", "SYMM  -x,-y,z,+1"},
      {"SHUB x,y,z,+1", "SHUB -x,-y,z,+1"},
      {"SHUB x,y,z mx,my,mz +1", "SHUB -x,-y,z -mx,-my,mz +1"},
      {"SHUB x,y,z u,v,w", "SHUB -x,-y,z -u,-v,w"},
  };
  std::map<std::tuple<int, int, int>, std::pair<double, double>> first;
  for (const auto& [one, two] : forms) {
    SCOPED_TRACE(one);
    Job job = powder(3.0, false);
    job.patterns[0].job = 3;
    job.phases[0].symmetry = head + one + "\n" + two;
    Write_Job("fm", job);
    ASSERT_EQ(Run_Qvrun({"fm"}), 0) << Scratch("screen.log");
    std::map<std::tuple<int, int, int>, std::pair<double, double>> seen;
    for (const Listed_Reflection& r : Final_Reflections(Scratch("fm.out"))) seen[{r.h, r.k, r.l}] = {r.icalc, r.imag};
    ASSERT_GT(seen.size(), 10u) << Scratch("fm.out");
    if (first.empty()) first = seen;
    EXPECT_EQ(seen, first);
  }
}

// The single-crystal job of the same phase: one pattern of integrated
// intensities read from sx.int.
std::string single_crystal_job(const Phase& ph) {
  std::string pcr =
      "Single-crystal intensities of the ferromagnet\n"
      "NPATT      1       1\n"
      "W_PAT   1.000\n"
      "!Nph Dum Ias Nre Cry Opt Aut\n"
      "   1   0   0   0   0   0   1\n"
      "!Job Npr Nba Nex Nsc Nor Iwg Ilo Res Ste Uni Cor Anm Int\n"
      "   1   5   0   0   0   0   0   0   0   0   0   0   0   1\n"
      "!\n!File names of data(patterns) files\nsx.int\n!\n"
      "!Mat Pcr NLI Rpa Sym Sho\n   0   1   0   0   0   0\n"
      "!Ipr Ppl Ioc Ls1 Ls2 Ls3 Prf Ins Hkl Fou Ana\n   0   0   1   0   0   0   0   0   0   0   0\n"
      "!NCY  Eps  R_at  R_an  R_pr  R_gl\n  1  0.10  1.00  1.00  1.00  1.00\n"
      "!\n       0    !Number of refined parameters\n"
      "!-------------------------------------------------------------------------------\n"
      "Ferromagnet\n!\n!Nat Dis Ang Jbt Isy Str Furth        ATZ     Nvk More\n"
      "   1   0   0  10   2   0   0          0.0000   0   0\n"
      "!Contributions (0/1) of this phase to the patterns\n 1\n"
      "!Irf Npr Jtyp  Nsp_Ref Ph_Shift\n   4   5    1      0      0\n"
      "! Pr1    Pr2    Pr3   Brind.   Rmua   Rmub   Rmuc\n  0.000  0.000  1.000  1.000  0.000  0.000  0.000\n!\n";
  pcr += ph.symmetry + "\n" + ph.atom_header + "\n";
  for (const std::string& line : ph.atoms) pcr += line + "\n";
  pcr +=
      "!  Scale Factors\n  1.000       0.000       0.000       0.000       0.000       0.000\n"
      "       0.00        0.00        0.00        0.00        0.00        0.00\n"
      "!  Extinction Parameters\n 0.0000     0.000      0.000      0.000      0.000      0.000      0.000      0\n"
      "       0.00       0.00       0.00       0.00       0.00       0.00       0.00\n"
      "   3.000000   3.000000   4.000000  90.000000  90.000000  90.000000\n"
      "    0.00000    0.00000    0.00000    0.00000    0.00000    0.00000\n"
      "     0.00000     0.00000     0.00000     0.00000     0.00000\n"
      "        0.00        0.00        0.00        0.00        0.00\n";
  return pcr;
}

// A line of the single-crystal listing: the calculated F2 (nuclear +
// magnetic), its magnetic part, the magnetic structure factor (MsF) and its
// part perpendicular to the scattering vector (MiV), real and imaginary
// parts of x, y, z.
struct Single_Crystal_Line {
  double f2 = 0, magnetic = 0;
  std::array<double, 6> msf{}, miv{};
};

std::map<std::tuple<int, int, int>, Single_Crystal_Line> single_crystal_lines(const std::string& listing) {
  std::map<std::tuple<int, int, int>, Single_Crystal_Line> found;
  const auto start = listing.rfind("F2cal(mag)");
  if (start == std::string::npos) return found;
  std::istringstream lines(listing.substr(start));
  std::string line;
  std::getline(lines, line);
  while (std::getline(lines, line)) {
    std::istringstream words(line);
    int h, k, l, ivk, cod;
    double fobs, dif, extinction, s, c2;
    Single_Crystal_Line r;
    if (!(words >> h >> k >> l >> ivk >> cod >> fobs >> r.f2 >> r.magnetic >> dif >> extinction >> s >> c2)) continue;
    for (double& x : r.msf) words >> x;
    for (double& x : r.miv) words >> x;
    if (words) found[{h, k, l}] = r;
  }
  return found;
}

// The magnetic part of a single-crystal reflection is computed: every
// reflection of the single-crystal list has the magnetic fraction of its
// squared structure factor that the same reflection of the powder list has
// of its intensity, (0 0 l) none and the others the part of the moment
// perpendicular to them.
TEST(QvrunMagnetic, SingleCrystalReflectionsCarryThePowderMagneticPart) {
  std::ofstream(suite_testing::scratch_file("obs.dat")) << "10 0.05 150\n";
  Job job = powder(2.0, false);
  job.patterns[0].job = 3;
  job.phases[0].scale = 1.0e4;  // intensities listed with five or more digits
  Write_Job("fm", job);
  ASSERT_EQ(Run_Qvrun({"fm"}), 0) << Scratch("screen.log");
  std::map<std::tuple<int, int, int>, double> powder_fraction;
  for (const Listed_Reflection& r : Final_Reflections(Scratch("fm.out")))
    if (r.icalc > 0.0) powder_fraction[{r.h, r.k, r.l}] = powder_fraction[{-r.h, -r.k, -r.l}] = r.imag / r.icalc;

  const std::vector<std::tuple<int, int, int>> hkl{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {1, 1, 0}, {1, 0, 1},
                                                   {0, 0, 2}, {1, 1, 1}, {2, 0, 1}, {1, 1, 2}, {0, 0, 3}};
  std::ofstream sx(suite_testing::scratch_file("sx.int"));
  sx << "Ferromagnet\n(3i4,2f12.2,i5)\n  2.4000   0   0\n";
  for (const auto& [h, k, l] : hkl) sx << h << " " << k << " " << l << "  100.0  1.0  1\n";
  sx.close();
  std::ofstream(suite_testing::scratch_file("sx.pcr")) << single_crystal_job(ferromagnet(2.0, false));
  ASSERT_EQ(Run_Qvrun({"sx"}), 0) << Scratch("screen.log");
  const auto single = single_crystal_lines(Scratch("sx.out"));
  ASSERT_EQ(single.size(), hkl.size()) << Scratch("sx.out");
  for (const auto& [h, k, l] : hkl) {
    const Single_Crystal_Line& r = single.at({h, k, l});
    const std::string name = std::to_string(h) + " " + std::to_string(k) + " " + std::to_string(l);
    ASSERT_TRUE(powder_fraction.contains({h, k, l})) << name;
    EXPECT_NEAR(r.magnetic / r.f2, powder_fraction.at({h, k, l}), 2e-3) << name;
    // the moment lies along c: on (0 0 l) it has no part perpendicular to the
    // scattering vector, on (h k 0) all of it is perpendicular
    if (h == 0 && k == 0) {
      EXPECT_NEAR(r.magnetic, 0.0, 1e-4) << name;
      EXPECT_NEAR(r.miv[4], 0.0, 1e-5) << name;
    } else {
      EXPECT_GT(r.magnetic, 0.01 * r.f2) << name;
    }
    if (l == 0) {
      EXPECT_NEAR(r.miv[4], r.msf[4], 1e-5) << name;
    }
  }
}

// A manganese antiferromagnet of propagation vector (0 0 1/2) whose moment
// along a is given by its Fourier component under explicit magnetic
// operators (Jbt 1, Isy -1).
Phase antiferromagnet() {
  Phase ph;
  ph.name = "Antiferromagnet";
  ph.jbt = 1, ph.isy = -1;
  ph.symmetry =
      "P 1                      <--Space group symbol for hkl generation\n"
      "!Nsym Cen Laue MagMat\n"
      "   1   1   1   1\n"
      "SYMM x,y,z\n"
      "MSYM u,v,w,0.0";
  ph.atom_header =
      "!Atom   Typ  Mag Vek    X      Y      Z       Biso    Occ      Rx      Ry      Rz\n"
      "!     Ix     Iy     Iz    beta11  beta22  beta33    MagPh";
  ph.atoms = {"Mn     MMN2   1  1 0.00000 0.00000 0.00000 0.50000 1.00000   3.000   0.000   0.000",
              "                  0.00    0.00    0.00    0.00    0.00    0.00    0.00    0.00",
              "     0.000   0.000   0.000   0.000   0.000   0.000  0.00000",
              "      0.00    0.00    0.00    0.00    0.00    0.00     0.00"};
  ph.lines_per_atom = 4;
  ph.kvectors = {{0.0, 0.0, 0.5}};
  ph.cell = {4.0, 4.0, 4.5, 90, 90, 90};
  ph.scale = 1000.0;
  return ph;
}

// The magnetic structure factors of such a phase go to CODE1.mstf: for
// every satellite the part perpendicular to its scattering vector, whose
// square gives the satellite's calculated intensity over its multiplicity and
// Lorentz factor, the same scale for all of them.
TEST(QvrunMagnetic, FourierComponentPhaseWritesItsMagneticStructureFactors) {
  std::ofstream(suite_testing::scratch_file("obs.dat")) << "10 0.05 150\n";
  Job job;
  job.ncy = 1;
  Pattern& p = job.patterns[0];
  p.job = 3, p.lambda1 = p.lambda2 = 2.4, p.thmin = 10.0, p.step = 0.05, p.thmax = 150.0;
  job.phases = {antiferromagnet()};
  Write_Job("af", job);
  ASSERT_EQ(Run_Qvrun({"af"}), 0) << Scratch("screen.log");

  // the listing: Icalc / (multiplicity x Lorentz factor) per satellite
  std::map<std::tuple<int, int, int>, double> reduced;
  std::istringstream listing(Scratch("af.out"));
  std::string line;
  constexpr double Degree = 3.14159265358979323846 / 180.0;
  while (std::getline(listing, line)) {
    std::istringstream words(line);
    int n, code, h, k, l, ivk, mult;
    double hw, eta, two_theta, icalc;
    if (!(words >> n >> code >> h >> k >> l >> ivk >> mult >> hw >> eta >> two_theta >> icalc) || ivk != 1) continue;
    const double t = 0.5 * two_theta * Degree;
    reduced[{h, k, l}] = icalc * 2.0 * std::pow(std::sin(t), 2) * std::cos(t) / mult;
  }
  ASSERT_GT(reduced.size(), 10u) << Scratch("af.out");

  std::istringstream file(Scratch("af1.mstf"));
  int lines = 0;
  double scale = 0.0;
  while (std::getline(file, line)) {
    if (line.starts_with("!")) continue;
    std::istringstream words(line);
    int h, k, l, ivk;
    double f2;
    std::array<double, 6> m{}, perp{};
    ASSERT_TRUE(words >> h >> k >> l >> ivk >> f2) << line;
    for (double& x : m) words >> x;
    for (double& x : perp) words >> x;
    ASSERT_TRUE(words) << line;
    ++lines;
    const std::string name = std::to_string(h) + " " + std::to_string(k) + " " + std::to_string(l);
    // perpendicular to Q = (h, k, l + 1/2) of the orthogonal cell, and of the square given
    const std::array<double, 3> q{h / 4.0, k / 4.0, (l + 0.5) / 4.5};
    EXPECT_NEAR(perp[0] * q[0] + perp[2] * q[1] + perp[4] * q[2], 0.0, 1e-4) << name;
    EXPECT_NEAR(perp[0] * perp[0] + perp[2] * perp[2] + perp[4] * perp[4], f2, 1e-4) << name;
    if (h == 0 && k == 0) {
      EXPECT_NEAR(perp[0], m[0], 1e-5) << name;  // the moment along a is perpendicular to c*
    }
    ASSERT_TRUE(reduced.contains({h, k, l})) << name;
    if (f2 < 0.05) continue;  // listed intensities of one decimal
    if (scale == 0.0) scale = reduced.at({h, k, l}) / f2;
    EXPECT_NEAR(reduced.at({h, k, l}) / f2, scale, 2e-3 * scale) << name;
  }
  EXPECT_EQ(lines, static_cast<int>(reduced.size()));
  EXPECT_NEAR(scale, 1000.0, 5.0);

  // the structure in P1 on the cell doubled along c: the site and moment
  // labels left-adjusted in their field, the moment turned by the vector
  const std::string mcif = Scratch("af1.mcif");
  for (const char* row : {"\nMn_1      MMN2       0.00000       0.00000       0.00000  1.0000\n"
                          "Mn_2      MMN2       0.00000       0.00000       0.50000  1.0000\n",
                          "\nMn_1           3.00000       0.00000       0.00000\n"
                          "Mn_2          -3.00000       0.00000       0.00000\n"})
    EXPECT_NE(mcif.find(row), std::string::npos) << row << mcif;
  EXPECT_EQ(mcif.find("-0.00000"), std::string::npos) << mcif;  // a zero component written without a sign
  // its data block named by the file, as gemmi reads it
  if (!suite_testing::have_python_module("gemmi")) GTEST_SKIP() << "python3-gemmi absent";
  EXPECT_EQ(suite_testing::python_check("import gemmi, sys\nb = gemmi.cif.read_file(sys.argv[1]).sole_block()\n"
                                        "assert b.name == 'af1', b.name\n"
                                        "assert len(b.find_loop('_atom_site_moment_label')) == 2\n",
                                        suite_testing::scratch_file("af1.mcif")),
            "");
}

// A mixed magnetic site in P -1: iron and cobalt of chemical occupancy 1/2
// each on the centre 1a (Occ 1/2 m/M = 0.25), each with its own moment, and
// manganese filling the centre 1h (Occ 0.5). Every atom is written with its
// chemical occupancy and every image of it once; atoms sharing a site are
// each kept.
TEST(QvrunMagnetic, MixedSiteKeepsEveryAtomWithItsOccupancyInTheMagneticCif) {
  std::ofstream(suite_testing::scratch_file("obs.dat")) << "10 0.05 150\n";
  Phase ph = antiferromagnet();
  ph.name = "Mixed site";
  ph.symmetry =
      "P -1                     <--Space group symbol for hkl generation\n"
      "!Nsym Cen Laue MagMat\n"
      "   1   2   1   1\n"
      "SYMM x,y,z\n"
      "MSYM u,v,w,0.0";
  const auto atom = [](const char* head, const char* moment) {
    return std::vector<std::string>{std::string(head) + moment,
                                    "                  0.00    0.00    0.00    0.00    0.00    0.00    0.00    0.00",
                                    "     0.000   0.000   0.000   0.000   0.000   0.000  0.00000",
                                    "      0.00    0.00    0.00    0.00    0.00    0.00     0.00"};
  };
  ph.atoms.clear();
  for (const auto& lines : {atom("Fe     MFE3   1  1 0.00000 0.00000 0.00000 0.50000 0.25000", "   3.000   0.000   0.000"),
                            atom("Co     MCO2   1  1 0.00000 0.00000 0.00000 0.50000 0.25000", "   0.000   2.000   0.000"),
                            atom("Mn     MMN2   1  1 0.50000 0.50000 0.50000 0.50000 0.50000", "   0.000   0.000   1.000")})
    ph.atoms.insert(ph.atoms.end(), lines.begin(), lines.end());
  Job job;
  job.ncy = 1;
  Pattern& p = job.patterns[0];
  p.job = 3, p.lambda1 = p.lambda2 = 2.4, p.thmin = 10.0, p.step = 0.05, p.thmax = 150.0;
  job.phases = {ph};
  Write_Job("mix", job);
  ASSERT_EQ(Run_Qvrun({"mix"}), 0) << Scratch("screen.log");
  const std::string mcif = suite_testing::scratch_file("mix1.mcif");
  ASSERT_TRUE(std::filesystem::exists(mcif)) << Scratch("screen.log");
  // the cell doubled along c; the inverted images of each atom fall on its own sites
  const std::string expected_rows =
      "\nFe_1      MFE3       0.00000       0.00000       0.00000  0.5000\n"
      "Fe_2      MFE3       0.00000       0.00000       0.50000  0.5000\n"
      "Co_1      MCO2       0.00000       0.00000       0.00000  0.5000\n"
      "Co_2      MCO2       0.00000       0.00000       0.50000  0.5000\n"
      "Mn_1      MMN2       0.50000       0.50000       0.25000  1.0000\n"
      "Mn_2      MMN2       0.50000       0.50000       0.75000  1.0000\n";
  EXPECT_NE(Scratch("mix1.mcif").find(expected_rows), std::string::npos) << Scratch("mix1.mcif");
  if (!suite_testing::have_python_module("gemmi")) GTEST_SKIP() << "python3-gemmi absent";
  EXPECT_EQ(suite_testing::python_check(
                "import gemmi, sys\n"
                "b = gemmi.cif.read_file(sys.argv[1]).sole_block()\n"
                "n = gemmi.cif.as_number\n"
                "occ = dict(zip(b.find_loop('_atom_site_label'), map(n, b.find_loop('_atom_site_occupancy'))))\n"
                "assert occ == {'Fe_1': 0.5, 'Fe_2': 0.5, 'Co_1': 0.5, 'Co_2': 0.5, 'Mn_1': 1.0, 'Mn_2': 1.0}, occ\n"
                "t = b.find('_atom_site_moment_', ['label', 'crystalaxis_x', 'crystalaxis_y', 'crystalaxis_z'])\n"
                "m = {r[0]: tuple(n(r[i]) for i in (1, 2, 3)) for r in t}\n"
                "assert m['Fe_1'] == (3, 0, 0) and m['Fe_2'] == (-3, 0, 0), m\n"
                "assert m['Co_1'] == (0, 2, 0) and m['Co_2'] == (0, -2, 0), m\n"
                "assert abs(n(b.find_value('_cell_length_c')) - 9.0) < 1e-4\n",
                mcif),
            "");
}

// Operator lines that are no group's reduced set stop the run naming a
// product that the operators lack, where qvrun took them for the group: a
// fourfold axis without its square, and two twofold axes without the third.
TEST(QvrunMagnetic, OperatorLinesThatAreNoGroupStopTheRun) {
  std::ofstream(suite_testing::scratch_file("obs.dat")) << "10 0.05 150\n";
  const struct {
    const char* symmetry;
    const char* said;
  } cases[] = {
      {"P4  number: 75.1           <--Magnetic Space group symbol\n!Nsym   Cen  N_Clat N_Ant\n   2     1     0      0\n"
       "!  Symmetry operators\nSYMM  x,y,z,+1\nSYMM  -y,x,z,+1",
       " =>  The magnetic operators do not form a group: -y,x,z,+1 * -y,x,z,+1 = -x,-y,z,+1 is missing\n"},
      {"P222  number: 16.1           <--Magnetic Space group symbol\n!Nsym   Cen  N_Clat N_Ant\n   3     1     0      0\n"
       "!  Symmetry operators\nSYMM  x,y,z,+1\nSYMM  -x,-y,z,+1\nSYMM  x,-y,-z,+1",
       " =>  The magnetic operators do not form a group: -x,-y,z,+1 * x,-y,-z,+1 = -x,y,-z,+1 is missing\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.said);
    Job job = powder(3.0, false);
    job.patterns[0].job = 3;
    job.phases[0].symmetry = c.symmetry;
    Write_Job("ng", job);
    const std::string given = Scratch("ng.pcr");
    EXPECT_NE(Run_Qvrun({"ng"}), 0);
    EXPECT_NE(Scratch("screen.log").find(c.said), std::string::npos) << Scratch("screen.log");
    EXPECT_EQ(Scratch("ng.pcr"), given);
  }
}


// The cell content and the density of a mixed phase (Jbt 10) count each atom
// by the element that the structure readers take: the one after the M of the
// form factor of a magnetic atom with betas (MFE3, N_t 3) and the label's of
// a multipole atom (MULT), with betas (N_t 5) or without (N_t 4), where the
// first was element MF and the second, with betas, MU, both of mass 0.
TEST(QvrunMagnetic, CellContentTakesTheElementOfEveryAtom) {
  std::string mixed = suite_testing::read_file(std::string(CONTROL_TEST_DATA) + "/mixed.pcr");
  const std::size_t job = mixed.find_first_not_of(' ', mixed.find('\n', mixed.find("!Job")) + 1);
  mixed[job] = '3';  // the calculation of the neutron pattern
  const std::size_t sash = mixed.find("O1     SASH");
  mixed.erase(sash, mixed.find("!-------> Profile", sash) - sash);
  mixed.replace(mixed.find("\n   3   0   0 0.0 0.0 1.0  10"), 30, "\n   2   0   0 0.0 0.0 1.0  10");
  // two iron atoms of occupancy 1/2 on sites 1a and 1b of P 1 2/m 1 (a 5, b 6, c 7 A, beta 100)
  const double volume = 5.0 * 6.0 * 7.0 * std::sin(100.0 * std::acos(-1.0) / 180.0);
  const double density = 2 * 55.845 * 1.66054 / volume;
  for (const bool betas : {false, true}) {
    SCOPED_TRACE(betas ? "multipole atom with betas" : "multipole atom");
    std::string text = mixed;
    if (betas) {
      text.replace(text.find("0.50000   0.50000    4    0"), 27, "0.50000   0.50000    5    0");
      const std::size_t frame = text.find('\n', text.find("  1  2  Fe2   O1    Fe2   O2")) + 1;
      text.insert(frame, "     0.00100   0.00200   0.00300   0.00000   0.00000   0.00000\n"
                         "        0.00      0.00      0.00      0.00      0.00      0.00\n");
    }
    std::ofstream(suite_testing::scratch_file("mixed.pcr")) << text;
    ASSERT_EQ(Run_Qvrun({"mixed"}), 0) << Scratch("screen.log");
    const std::string listing = Scratch("mixed.out");
    for (const char* line : {"      -> Atom: MFE3,  Chemical element: FE  Atomic Mass:    55.8470\n",
                             "      -> Atom: MULT,  Chemical element: FE  Atomic Mass:    55.8470\n"})
      EXPECT_NE(listing.find(line), std::string::npos) << line << listing;
    const std::vector<double> given = Last_Line_Numbers(listing, "The density (volumic mass) of the compound is:");
    ASSERT_EQ(given.size(), 1u);
    EXPECT_NEAR(given[0], density, 1e-3);
  }
}

}  // namespace
