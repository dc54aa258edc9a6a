// The control file that qvrun writes back reads in as the model the run
// ended with: run again on it, a calculation writes the same file, atom
// lines of every kind keep their values, the groups of a rigid-body phase
// keep their internal coordinates and orientation in degrees and sit where
// their geometry puts them, and a refined orientation comes back to the one
// of a simulated pattern.

#include "qvrun_test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace {

using namespace qvrun_test;

// The numbers of each line of a text that begins with a label, and the numbers of
// the lines under it up to the next label (the atom's code and parameter lines).
std::map<std::string, std::vector<double>> atom_numbers(const std::string& text, const std::vector<std::string>& labels) {
  std::map<std::string, std::vector<double>> found;
  std::istringstream lines(text);
  std::string line, current;
  while (std::getline(lines, line)) {
    std::istringstream words(line);
    std::string first;
    if (!(words >> first)) continue;
    if (std::find(labels.begin(), labels.end(), first) != labels.end()) {
      current = first;
      std::string type;
      words >> type;
    } else if (first[0] == '!' || std::isalpha(static_cast<unsigned char>(first[0]))) {
      current.clear();
      continue;
    } else {
      words.seekg(0);
    }
    if (current.empty()) continue;
    for (double v; words >> v;) found[current].push_back(v);
  }
  return found;
}

const std::vector<std::string> Rigid_Labels = {"C1", "C2", "N1", "N2", "O1", "O2", "S1", "S2", "S3", "S4", "Fe", "Cu"};

// Cartesian position of an atom of the written file in the 10 A cubic cell.
std::array<double, 3> cartesian(const std::string& pcr, const std::string& label) {
  const std::array<double, 3> x = Atom_Position(pcr, label);
  return {10 * x[0], 10 * x[1], 10 * x[2]};
}

double distance(const std::array<double, 3>& a, const std::array<double, 3>& b) {
  return std::hypot(a[0] - b[0], a[1] - b[1], a[2] - b[2]);
}

double angle(const std::array<double, 3>& a, const std::array<double, 3>& vertex, const std::array<double, 3>& b) {
  double dot = 0;
  for (int i = 0; i < 3; ++i) dot += (a[i] - vertex[i]) * (b[i] - vertex[i]);
  return std::acos(dot / (distance(a, vertex) * distance(b, vertex))) * 180.0 / 3.14159265358979323846;
}

// A calculation of groups of every kind of internal coordinates: the file
// written keeps every value it was given but the positions the groups give
// their atoms, which lie at the distances and the bond angle of the groups;
// the listing shows the molecule in its three descriptions; a second run
// writes the same file again.
TEST(QvrunRewrite, RigidGroupsOfEveryKindKeepTheirValues) {
  const std::string given = suite_testing::read_file(std::string(QVRUN_TEST_DATA) + "/rigid_kinds.pcr");
  std::ofstream(suite_testing::scratch_file("kinds.pcr")) << given;
  ASSERT_EQ(Run_Qvrun({"kinds"}), 0) << Scratch("screen.log");
  const std::string written = Scratch("kinds.pcr");
  std::map<std::string, std::vector<double>> before = atom_numbers(given, Rigid_Labels),
                                              after = atom_numbers(written, Rigid_Labels);
  for (const std::string& label : Rigid_Labels) {
    ASSERT_EQ(after[label].size(), before[label].size()) << label << "\n" << written;
    // the positions of group atoms are computed; every other value stays
    const bool placed = label != "Fe" && label != "Cu";
    for (std::size_t i = placed ? 3 : 0; i < before[label].size(); ++i)
      EXPECT_NEAR(after[label][i], before[label][i], 1e-5) << label << " value " << i + 1 << "\n" << written;
  }
  const auto at = [&](const char* label) { return cartesian(written, label); };
  EXPECT_NEAR(distance(at("C1"), at("C2")), 1.5, 2e-4);
  EXPECT_NEAR(distance(at("N1"), at("N2")), std::sqrt(1.29), 2e-4);
  EXPECT_NEAR(distance(at("O1"), at("O2")), std::hypot(1.2, 0.3), 2e-4);
  EXPECT_NEAR(distance(at("S1"), at("S2")), 1.5, 2e-4);
  EXPECT_NEAR(distance(at("S1"), at("S3")), 1.5, 2e-4);
  EXPECT_NEAR(distance(at("S3"), at("S4")), 1.4, 2e-4);
  EXPECT_NEAR(angle(at("S2"), at("S1"), at("S3")), 109.5, 0.02);
  EXPECT_NEAR(angle(at("S1"), at("S3"), at("S4")), 100.0, 0.02);
  // the Z-matrix molecule is listed as given, in Cartesian and in fractional coordinates
  const std::string listing = Scratch("kinds.out");
  // the first parameters of group atoms are no positions: each atom is a site of its own, full
  // (taken as one site, at 0 0 0, they made every atom a tenth of one)
  EXPECT_NE(listing.find(" => The chemical content of the unit cell is: \n"
                         "       1.0000 C    +   1.0000 C    +   1.0000 N    +   1.0000 N    +"),
            std::string::npos)
      << listing;
  for (const char* kind : {"Z-MATRIX", "CARTESIAN COORDINATES", "FRACTIONAL COORDINATES"})
    EXPECT_NE(listing.find(" =>  MOLECULE of name :  RGB_S\n            Type of Molecular description: " +
                           std::string(kind)),
              std::string::npos)
        << kind;
  ASSERT_EQ(Run_Qvrun({"kinds"}), 0) << Scratch("screen.log");
  EXPECT_EQ(Scratch("kinds.pcr"), written);
}

// A control file of the control-file tests as a calculation job (Job 0 or 1 made 2 or 3).
std::string calculation(std::string text) {
  const std::size_t line = text.find('\n', text.find("!Job")) + 1;
  const std::size_t job = text.find_first_not_of(' ', line);
  text[job] = text[job] == '0' ? '2' : '3';
  return text;
}

// Atom lines of every kind (plain, anisotropic, magnetic with their moment
// lines, symmetry modes, a molecule of internal coordinates): the file that
// a calculation writes is the file that a calculation on it writes.
TEST(QvrunRewrite, AtomLinesOfEveryKindReadBackAsWritten) {
  for (const char* fixture : {"nuclear", "magnetic", "magnetic_lines", "modes", "molecule"}) {
    const std::string given = suite_testing::read_file(std::string(CONTROL_TEST_DATA) + "/" + fixture + ".pcr");
    std::ofstream(suite_testing::scratch_file("job.pcr")) << calculation(given);
    ASSERT_EQ(Run_Qvrun({"job"}), 0) << fixture << "\n" << Scratch("screen.log");
    const std::string first = Scratch("job.pcr");
    ASSERT_EQ(Run_Qvrun({"job"}), 0) << fixture << "\n" << Scratch("screen.log");
    EXPECT_EQ(Scratch("job.pcr"), first) << fixture;
  }
  // the molecule keeps its bond angles of 109.5 and its torsion of 120 degrees
  const std::map<std::string, std::vector<double>> molecule = atom_numbers(Scratch("job.pcr"), {"C2", "C1a"});
  ASSERT_EQ(molecule.at("C1a").size(), 20u) << Scratch("job.pcr");
  EXPECT_NEAR(molecule.at("C2")[15], 109.5, 1e-3);
  EXPECT_NEAR(molecule.at("C1a")[15], 109.5, 1e-3);
  EXPECT_NEAR(molecule.at("C1a")[16], 120.0, 1e-3);
}

// The atom listing of the input: the meaning of the rigid-body parameters
// and a group atom's angles in degrees; the moment, betas, form-factor rows
// and scattering-density description of the atoms of a nuclear-and-magnetic
// phase (the control-file tests' mixed phase without its SASH atom).
TEST(QvrunRewrite, AtomListingsOfRigidAndMixedPhases) {
  std::ofstream(suite_testing::scratch_file("kinds.pcr"))
      << suite_testing::read_file(std::string(QVRUN_TEST_DATA) + "/rigid_kinds.pcr");
  ASSERT_EQ(Run_Qvrun({"kinds"}), 0) << Scratch("screen.log");
  const std::string rigid = Scratch("kinds.out");
  for (const char* line :
       {" => The meaning of the following list of 15 (Pi,i=1,15) atomic parameters\n"
        "    is:=> x,y,z,Biso,occ, P6:indicator for RGB, Theta_RGB, Phi_RGB\n",
        " C1     C                  0.00000   0.00000   0.00000   1.00000   1.00000   1.00000    40.000    25.000    0    1\n",
        "                  P9-->    1.50000    90.000    30.000   0.00000   0.00000   0.00000     0.000     0.000\n"})
    EXPECT_NE(rigid.find(line), std::string::npos) << line << rigid;

  std::string mixed = calculation(suite_testing::read_file(std::string(CONTROL_TEST_DATA) + "/mixed.pcr"));
  const std::size_t sash = mixed.find("O1     SASH"), end = mixed.find("!-------> Profile", sash);
  ASSERT_NE(sash, std::string::npos);
  mixed.erase(sash, end - sash);
  mixed.replace(mixed.find("\n   3   0   0 0.0 0.0 1.0  10"), 30, "\n   2   0   0 0.0 0.0 1.0  10");
  std::ofstream(suite_testing::scratch_file("mixed.pcr")) << mixed;
  ASSERT_EQ(Run_Qvrun({"mixed"}), 0) << Scratch("screen.log");
  const std::string listing = Scratch("mixed.out");
  for (const char* line :
       {" => Time reversal operations used to describe magnetic symmetry\n",
        "                Mag Par    1.00000   2.00000   0.00000",
        "                 Betas:    0.00100   0.00200   0.00300   0.00000   0.00040   0.00000\n",
        "                 Formf:    0.00000   0.00000   0.00000   4.00000",
        "  Scattering density approximated by multipolar development \n  List of 32 coefficients read:\n",
        "  Exponents of Slater Functions (ns1,ns2,n1,n2,n3,n4):  2  2  2  2  4  4\n",
        "  Local cartesian axes obtained from the following info: \n   -> V1 V2  Atoms 1->4 :   1  2  Fe2"})
    EXPECT_NE(listing.find(line), std::string::npos) << line << listing;
}

// The orientation of the spherical group refined from (35, 20) degrees
// against a pattern simulated with (40, 25) comes back to it, and the run
// converges; the internal coordinates stay in degrees, and the cycle report
// lists the coordinates of the Cartesian and cylindrical groups as they are.
TEST(QvrunRewrite, RefinedGroupOrientationReturnsToTheSimulatedOne) {
  std::string job = suite_testing::read_file(std::string(QVRUN_TEST_DATA) + "/rigid_kinds.pcr");
  const auto replace = [&job](const std::string& from, const std::string& to) {
    const std::size_t at = job.find(from);
    ASSERT_NE(at, std::string::npos) << from;
    job.replace(at, from.size(), to);
  };
  replace("  0.0100       0.00000", "  1.0000       0.00000");
  std::string simulation = job;
  simulation.replace(simulation.find("   2   7   1   2   0   0   0   0"), 32, "   2   7   1   2   0   0   0   1");
  // (the calculated values in real columns, Prf 6, for the noise of the tests)
  const std::string profile_file = "   0   0   1   0   1   0   0   0   0   1   0";
  ASSERT_NE(simulation.find(profile_file), std::string::npos);
  simulation.replace(simulation.find(profile_file), profile_file.size(),
                     "   0   0   1   0   1   0   0   0   0   6   0");
  std::ofstream(suite_testing::scratch_file("sim.pcr")) << simulation;
  ASSERT_EQ(Run_Qvrun({"sim"}, "sim.log"), 0) << Scratch("sim.log");
  ASSERT_TRUE(Pin_Simulated_Noise("sim.sim", "sim.pl1"));
  fs::rename(suite_testing::scratch_path() / "sim.sim", suite_testing::scratch_path() / "obs.dat");
  replace("   2   7   1   2   0   0   0   0", "   0   7   1   2   0   0   0   0");
  replace("  0  0.10  1.00", " 10  0.10  1.00");
  replace("       0    !Number", "       2    !Number");
  replace("1.00000   40.000   25.000  0\n                  0.00     0.00     0.00     0.00     0.00     0.00     0.00     0.00",
          "1.00000   35.000   20.000  0\n                  0.00     0.00     0.00     0.00     0.00     0.00    11.00    21.00");
  std::ofstream(suite_testing::scratch_file("obs.pcr")) << job;
  ASSERT_EQ(Run_Qvrun({"obs", "obs.dat"}), 0) << Scratch("screen.log");
  EXPECT_NE(Scratch("screen.log").find("Convergence reached"), std::string::npos) << Scratch("screen.log");
  const std::map<std::string, std::vector<double>> refined = atom_numbers(Scratch("obs.pcr"), {"C1", "C2"});
  ASSERT_GE(refined.at("C1").size(), 9u) << Scratch("obs.pcr");
  // within four standard deviations of the noise of the simulated counts;
  // the final parameter list gives the angles in degrees, as the file and the
  // cycle report do (it gave them in radians, 0.698 for 40 degrees)
  const double theta_sigma = Sigma_Of_Parameter(Scratch("obs.out"), 1);
  const double phi_sigma = Sigma_Of_Parameter(Scratch("obs.out"), 2);
  EXPECT_GT(theta_sigma, 0.0);
  EXPECT_LT(theta_sigma, 0.2);
  EXPECT_LT(phi_sigma, 0.2);
  EXPECT_NEAR(refined.at("C1")[6], 40.0, 4 * theta_sigma) << Scratch("obs.pcr");
  EXPECT_NEAR(refined.at("C1")[7], 25.0, 4 * phi_sigma) << Scratch("obs.pcr");
  EXPECT_NEAR(Refined(Scratch("obs.out"), "ThRGB_C1_ph1"), refined.at("C1")[6], 1e-3);
  EXPECT_NEAR(Refined(Scratch("obs.out"), "PhRGB_C1_ph1"), refined.at("C1")[7], 1e-3);
  ASSERT_GE(refined.at("C2").size(), 17u);
  EXPECT_NEAR(refined.at("C2")[14], 1.5, 1e-5);
  EXPECT_NEAR(refined.at("C2")[15], 90.0, 1e-3);
  EXPECT_NEAR(refined.at("C2")[16], 30.0, 1e-3);
  // the cycle report lists in degrees only the angles of each kind of internal coordinates
  const std::string listing = Scratch("obs.out");
  const std::vector<double> cartesian = Last_Line_Numbers(listing, " N2      1.000000");
  ASSERT_GE(cartesian.size(), 9u) << listing;
  EXPECT_NEAR(cartesian[3], 0.5, 1e-6) << "yc of a Cartesian group";
  EXPECT_NEAR(cartesian[6], 0.2, 1e-6) << "zc of a Cartesian group";
  const std::vector<double> cylindrical = Last_Line_Numbers(listing, " O2      1.200000");
  ASSERT_GE(cylindrical.size(), 9u) << listing;
  EXPECT_NEAR(cylindrical[3], 60.0, 1e-3) << "phi of a cylindrical group";
  EXPECT_NEAR(cylindrical[6], 0.3, 1e-6) << "z of a cylindrical group";
}

// A simulated-annealing search of the orientation of a group, the limits
// and step of THETA given in degrees as the group's angles are: the run
// says it turns them into radians, the group stays within them, and the
// file written keeps them in degrees, so that a second search from it does
// the same. The frames file (Ls2 6) is titled by the run's title without its "COMM".
TEST(QvrunRewrite, AnnealedGroupOrientationStaysWithinItsLimits) {
  const std::string job =
      "COMM A rigid group oriented by annealing\n"
      "!Job Npr Nph Nba Nex Nsc Nor Dum Iwg Ilo Ias Res Ste Nre Cry Uni Cor Opt Aut\n"
      "   0   5   1   0   0   0   0   0   0   0   0   0   0   1   3   0   0   0   0\n"
      "!Ipr Ppl Ioc Mat Pcr Ls1 Ls2 Ls3 NLI Prf Ins Rpa Sym Hkl Fou Sho Ana\n"
      "   0   0   1   0   1   0   6   0   0   1   0   0   0   0   0   0   0\n"
      "!NCY  Eps  R_at  R_an  R_pr  R_gl     Thmin       Step       Thmax    PSD    Sent0\n"
      "  5  0.10  1.00  1.00  1.00  1.00     0.0000   0.020000     0.4500   0.000   0.000\n"
      "       1    !Number of refined parameters\n"
      "A group\n"
      "!Nat Dis Ang Pr1 Pr2 Pr3 Jbt Irf Isy Str Furth       ATZ    Nvk Npr More\n"
      "   2   0   0 0.0 0.0 1.0   4   4   0   0   0         0.000   0   5   0\n"
      "P 1                      <--Space group symbol\n"
      "C1     C       0.00000  0.00000  0.00000  1.00000  1.00000  1.00000   40.000   25.000  0\n"
      "                  0.00     0.00     0.00     0.00     0.00     0.00    11.00     0.00\n"
      "    0.00000    0.000    0.000  0.10000  0.10000  0.10000   15.000    0.000     1     0\n"
      "       0.00     0.00     0.00     0.00     0.00     0.00     0.00\n"
      "C2     C       0.00000  0.00000  0.00000  1.00000  1.00000  0.00000  0.00000  0.00000  0\n"
      "                  0.00     0.00     0.00     0.00     0.00\n"
      "    1.50000   90.000   30.000\n"
      "       0.00     0.00     0.00\n"
      "!  Scale Factors\n"
      "  1.000       0.000       0.000       0.000       0.000       0.000\n"
      "       0.00        0.00        0.00        0.00        0.00        0.00\n"
      "!  Extinction Parameters\n"
      " 0.000      0.000      0.000      0.000      0.000      0.000      0.000      0\n"
      "       0.00       0.00       0.00       0.00       0.00       0.00       0.00\n"
      "   6.000000   6.000000   6.000000  90.000000  90.000000  90.000000\n"
      "    0.00000    0.00000    0.00000    0.00000    0.00000    0.00000\n"
      "     0.00000     0.00000     0.00000     0.00000     0.00000\n"
      "        0.00        0.00        0.00        0.00        0.00\n"
      "! Limits for selected parameters (+ steps & BoundCond for SA):\n"
      "   1     30.0000     50.0000      5.0000   1  Theta\n"
      "!  T_ini    Anneal   Accept  NumTemps NumThCyc InitConf  Seed_Random\n"
      " 10.00000   0.8500  0.00300       10        2        0         4711\n"
      "! NCyclM   Nsolu Num_Ref Nscalef  NAlgor\n"
      "      10       1       0       1       0\n"
      "! ISwap     Var-Real/Imag\n"
      "       0       0\n";
  std::ofstream(suite_testing::scratch_file("rb.pcr")) << job;
  std::ofstream hkl(suite_testing::scratch_file("rb1.hkl"));
  hkl << "Intensities of the group\n(3i4,2f14.3,i4)\n!  Lambda  Itypdata  iPow\n 0.7107 0 0\n";
  for (int h = 0; h <= 3; ++h)
    for (int k = -3; k <= 3; ++k)
      for (int l = -3; l <= 3; ++l) {
        if (h == 0 && (k < 0 || (k == 0 && l <= 0))) continue;
        const int F2 = 10 + (7 * h + 3 * k + 5 * l + 60) % 50;
        char line[64];
        std::snprintf(line, sizeof line, "%4d%4d%4d%14.3f%14.3f%4d\n", h, k, l, F2 * 1.0, 0.02 * F2 + 1.0, 1);
        hkl << line;
      }
  hkl << "   0   0   0\n";
  hkl.close();
  for (int run = 1; run <= 2; ++run) {
    ASSERT_EQ(Run_Qvrun({"rb"}), 0) << Scratch("screen.log");
    EXPECT_EQ(Scratch("rb.snl").substr(0, 74),
              "   Quarvel Simulated Annealing for:  A rigid group oriented by annealing\nN");
    const std::vector<double> limits = Last_Line_Numbers(Scratch("rb.out"), "Limits and step for Simulated Annealing: ThRGB_C1_ph1");
    ASSERT_EQ(limits.size(), 3u) << Scratch("rb.out");
    EXPECT_NEAR(limits[0], 30.0 * M_PI / 180.0, 1e-4);
    EXPECT_NEAR(limits[1], 50.0 * M_PI / 180.0, 1e-4);
    const std::string pcr = Scratch("rb.pcr");
    const std::vector<double> written = Last_Line_Numbers(pcr, "ThRGB_C1");
    ASSERT_EQ(written.size(), 3u) << pcr;
    EXPECT_EQ(written[0], 30.0) << "run " << run;
    EXPECT_EQ(written[1], 50.0) << "run " << run;
    EXPECT_GT(written[2], 0.0) << "run " << run;
    EXPECT_LE(written[2], 20.0) << "the step in degrees, run " << run;
    const std::map<std::string, std::vector<double>> group = atom_numbers(pcr, {"C1"});
    ASSERT_GE(group.at("C1").size(), 8u) << pcr;
    EXPECT_GE(group.at("C1")[6], 30.0) << pcr;
    EXPECT_LE(group.at("C1")[6], 50.0) << pcr;
    EXPECT_NEAR(group.at("C1")[7], 25.0, 1e-6) << "PHI is not searched";
  }
}

// The PbSO4 example in the scratch directory, refining its cell constant a
// in `cycles` cycles, with the limits lines given (Nre of them).
void Pbso4_With_Limits(int cycles, int nre, const std::string& limits) {
  std::string job = suite_testing::read_file(std::string(PBSO4_EXAMPLE) + "/pbso4.pcr");
  const auto replace = [&job](const std::string& from, const std::string& to) {
    const std::size_t at = job.find(from);
    ASSERT_NE(at, std::string::npos) << from;
    job.replace(at, from.size(), to);
  };
  replace("!Nph Dum Ias Nre Cry Opt Aut\n   1   0   0   0",
          "!Nph Dum Ias Nre Cry Opt Aut\n   1   0   0   " + std::to_string(nre));
  replace(" 25  0.10", "  " + std::to_string(cycles) + "  0.10");
  replace("90.000000   \n    0.00000", "90.000000   \n    1.00000");  // the codeword of a
  replace("!  2Th1/TOF1", "! Limits for selected parameters :\n" + limits + "!  2Th1/TOF1");
  std::ofstream(suite_testing::scratch_file("pbso4.pcr")) << job;
  fs::copy_file(fs::path(PBSO4_EXAMPLE) / "PBSO4.CWN", suite_testing::scratch_path() / "PBSO4.CWN",
                fs::copy_options::overwrite_existing);
}

// A background of points, linear (Nba 8) or a cubic spline (Nba -8), whose
// heights are refined: the control file written gives each point with the
// codeword of its height, so that a second run from it refines them again,
// the same 10 parameters (scale, zero and the 8 heights), where the spline's
// points were written without codewords and the second run fixed its
// heights in silence (2 parameters). The cycle listing names the
// interpolation of each.
TEST(QvrunRewrite, TheRefinedHeightsOfABackgroundOfPointsAreRefinedAgain) {
  const double positions[] = {20, 35, 50, 70, 90, 110, 130, 152};
  for (const int nba : {8, -8}) {
    SCOPED_TRACE("Nba " + std::to_string(nba));
    std::string job = suite_testing::read_file(std::string(PBSO4_EXAMPLE) + "/pbso4.pcr");
    const auto replace = [&job](const std::string& from, const std::string& to) {
      const std::size_t at = job.find(from);
      ASSERT_NE(at, std::string::npos) << from;
      job.replace(at, from.size(), to);
    };
    replace("   1   5   0   2   0", "   1   5" + Fixed(nba, 0, 4) + "   2   0");
    replace(" 25  0.10", "  2  0.10");
    std::string points = "!2Theta/TOF/E(Kev)   Background  for Pattern#  1\n";
    for (const double x : positions) points += Fixed(x, 4, 15) + "       210.0000          1.00\n";
    replace("! Excluded regions", points + "! \n! Excluded regions");
    replace("!   Background coefficients/codes  for Pattern#  1  (Polynomial of 6th degree)\n"
            "     210.000       0.000       0.000       0.000       0.000       0.000\n"
            "        1.00        1.00        1.00        0.00        0.00        0.00\n",
            "");
    std::ofstream(suite_testing::scratch_file("pbso4.pcr")) << job;
    fs::copy_file(fs::path(PBSO4_EXAMPLE) / "PBSO4.CWN", suite_testing::scratch_path() / "PBSO4.CWN",
                  fs::copy_options::overwrite_existing);
    for (const int run : {1, 2}) {
      SCOPED_TRACE("run " + std::to_string(run));
      ASSERT_EQ(Run_Qvrun({"pbso4"}), 0) << Scratch("screen.log");
      const std::string listing = Scratch("pbso4.out");
      EXPECT_NE(listing.find(nba < 0 ? " => Background Parameters (cubic spline interpolation)  ==>"
                                     : " => Background Parameters (linear interpolation)  ==>"),
                std::string::npos);
      EXPECT_NE(listing.find("->  Parameter number   10 : "), std::string::npos) << listing;
      EXPECT_EQ(listing.find("->  Parameter number   11 : "), std::string::npos) << listing;
      // each point with its position, height and a codeword that refines it
      std::istringstream written(Scratch("pbso4.pcr"));
      std::string line;
      while (std::getline(written, line) && line.rfind("!2Theta/TOF/E(Kev)   Background", 0) != 0) {
      }
      for (const double x : positions) {
        ASSERT_TRUE(std::getline(written, line));
        std::istringstream words(line);
        double position = 0, height = 0, code = 0;
        ASSERT_TRUE(words >> position >> height >> code) << line;
        EXPECT_EQ(position, x) << line;
        EXPECT_GT(std::abs(code), 1.0) << line;
      }
    }
  }
}

// A cell that is not refined is written back as it was given, whether or
// not the other parameters are refined.
TEST(QvrunRewrite, AnUnrefinedCellIsWrittenAsGiven) {
  const std::string given = "   8.480000   5.398000   6.958000  90.000000  90.000000  90.000000";
  for (const int cycles : {0, 1}) {
    std::string job = suite_testing::read_file(std::string(PBSO4_EXAMPLE) + "/pbso4.pcr");
    ASSERT_NE(job.find(given), std::string::npos);
    job.replace(job.find(" 25  0.10"), 9, "  " + std::to_string(cycles) + "  0.10");
    std::ofstream(suite_testing::scratch_file("pbso4.pcr")) << job;
    fs::copy_file(fs::path(PBSO4_EXAMPLE) / "PBSO4.CWN", suite_testing::scratch_path() / "PBSO4.CWN",
                  fs::copy_options::overwrite_existing);
    ASSERT_EQ(Run_Qvrun({"pbso4"}), 0) << Scratch("screen.log");
    EXPECT_NE(Scratch("pbso4.pcr").find(given), std::string::npos) << "cycles " << cycles << "\n" << Scratch("pbso4.pcr");
  }
}

// The plot range is written back as the control file gives it (10 to 155.9),
// where it was written as the points the run plots, those outside the
// excluded regions at the range's ends (19 to 153): the run plots, and
// saves the intensities of its profile-matching reflections (Rpa 2) over,
// the same window from either.
TEST(QvrunRewrite, ThePlotRangeIsWrittenAsGiven) {
  std::string job = suite_testing::read_file(std::string(PBSO4_EXAMPLE) + "/pbso4.pcr");
  for (const auto& [from, to] : std::vector<std::pair<std::string, std::string>>{
           {" 25  0.10", "  0  0.10"},
           {"   0   1   0   0   0   0\n!Ipr", "   0   1   0   2   0   0\n!Ipr"},
           {"   5   0   0   0   0   0   0       1213.0400", "   5   0   0   2   0   0   0       1213.0400"}}) {
    ASSERT_NE(job.find(from), std::string::npos) << from;
    job.replace(job.find(from), from.size(), to);
  }
  const std::string plot = "!  2Th1/TOF1    2Th2/TOF2  Pattern to plot\n      10.000     155.900       1\n";
  ASSERT_TRUE(job.ends_with(plot)) << job;
  std::ofstream(suite_testing::scratch_file("pbso4.pcr")) << job;
  fs::copy_file(fs::path(PBSO4_EXAMPLE) / "PBSO4.CWN", suite_testing::scratch_path() / "PBSO4.CWN",
                fs::copy_options::overwrite_existing);
  std::remove(suite_testing::scratch_file("pbso4.sav").c_str());
  // the positions of the records of each run's block (the intensities of a
  // profile-matching phase go on from one run to the next)
  std::vector<std::vector<double>> positions;
  for (int run = 1; run <= 2; ++run) {
    ASSERT_EQ(Run_Qvrun({"pbso4"}), 0) << Scratch("screen.log");
    EXPECT_TRUE(Scratch("pbso4.pcr").ends_with(plot)) << "run " << run << "\n" << Scratch("pbso4.pcr");
    std::istringstream lines(Scratch("pbso4.sav"));
    positions.emplace_back();
    int block = 0;
    for (std::string line; std::getline(lines, line);) {
      if (line == "-100") ++block;
      std::istringstream words(line);
      double v[7] = {};
      if (block == run - 1 && words >> v[0] >> v[1] >> v[2] >> v[3] >> v[4] >> v[5] >> v[6])
        positions.back().push_back(v[5]);
    }
  }
  EXPECT_EQ(positions[0], positions[1]);
  ASSERT_GT(positions[0].size(), 150u);
  const auto [lowest, highest] = std::minmax_element(positions[0].begin(), positions[0].end());
  EXPECT_GE(*lowest, 19.0);
  EXPECT_LE(*highest, 153.0);
  EXPECT_LT(*lowest, 21.0);
  EXPECT_GT(*highest, 150.0);
}

// Limits given to a cell constant are the run's limits of a metric quantity
// inside it: the control file is written with the limits it was given, and a
// second run from it refines the cell constant within them again.
TEST(QvrunRewrite, CellLimitsAreWrittenAsGiven) {
  Pbso4_With_Limits(2, 1, "   1      8.4000      8.6000      0.0000   0  Cell_A_ph1_pat1\n");
  for (int run = 1; run <= 2; ++run) {
    ASSERT_EQ(Run_Qvrun({"pbso4"}), 0) << Scratch("screen.log");
    const std::string pcr = Scratch("pbso4.pcr");
    EXPECT_EQ(Last_Line_Numbers(pcr, "Cell_A_ph1_pat1"), (std::vector<double>{8.4, 8.6, 0.0})) << "run " << run;
    EXPECT_NEAR(Refined(Scratch("pbso4.out"), "Cell_A_ph1_pat1"), 8.476, 0.003) << "run " << run;
  }
}

// The names of the limits lines are written back as they were read, whole:
// the name of a refined parameter as the run names it, that of a parameter
// the run does not refine as the file gave it, its 20 characters kept.
TEST(QvrunRewrite, LimitNamesAreWrittenWhole) {
  Pbso4_With_Limits(1, 2, "   1      8.4000      8.6000      0.0000   0  A_of_the_cell\n"
                          "  40      0.1000      0.9000      0.0000   0  Not_refined_limit_40\n");
  for (int run = 1; run <= 2; ++run) {
    ASSERT_EQ(Run_Qvrun({"pbso4"}), 0) << Scratch("screen.log");
    const std::string pcr = Scratch("pbso4.pcr");
    EXPECT_NE(pcr.find("\n   1      8.4000      8.6000      0.0000   0  Cell_A_ph1_pat1     \n"), std::string::npos)
        << "run " << run << "\n" << pcr;
    EXPECT_NE(pcr.find("\n  40      0.1000      0.9000      0.0000   0  Not_refined_limit_40\n"), std::string::npos)
        << "run " << run << "\n" << pcr;
  }
}

// A value too wide for its field (a Biso of 1234.5 in F9.5, an occupancy of
// -1234.5 in F10.5) is written with the columns it needs rather than as
// asterisks, so that the file reads back: a second run from it keeps the value.
TEST(QvrunRewrite, AValueTooWideForItsFieldIsWrittenWiderAndReadsBack) {
  const struct {
    const char* from;
    const char* to;
    const char* written;
  } cases[] = {
      {"0.16700  0.79000   0.50000", "0.16700 1234.5     0.50000", "0.16700 1234.50000   0.50000"},
      {"0.16700  0.79000   0.50000", "0.16700  0.79000 -1234.5", "0.16700  0.79000 -1234.50000   0"},
  };
  for (const auto& c : cases) {
    std::string job = suite_testing::read_file(std::string(PBSO4_EXAMPLE) + "/pbso4.pcr");
    job.replace(job.find(" 25  0.10"), 9, "  1  0.10");
    fs::copy_file(fs::path(PBSO4_EXAMPLE) / "PBSO4.CWN", suite_testing::scratch_path() / "PBSO4.CWN",
                  fs::copy_options::overwrite_existing);
    ASSERT_NE(job.find(c.from), std::string::npos);
    job.replace(job.find(c.from), std::string(c.from).size(), c.to);
    std::ofstream(suite_testing::scratch_file("pbso4.pcr")) << job;
    for (int run = 1; run <= 2; ++run) {
      ASSERT_EQ(Run_Qvrun({"pbso4"}), 0) << c.to << " run " << run << "\n" << Scratch("screen.log");
      EXPECT_NE(Scratch("pbso4.pcr").find("\nPb     PB      0.18820  0.25000  " + std::string(c.written)), std::string::npos)
          << c.to << " run " << run << "\n" << Scratch("pbso4.pcr");
    }
  }
}

// A sharp pattern of many counts, whose zero shift has a standard deviation
// (2.5e-6 degrees) below the spacing of single-precision angles beyond 32
// degrees, refined to a tight convergence (Eps 0.01) and run again from the
// file written: both runs converge, and the zero shift is written within a
// tenth of its deviation of the value the run ended with.
TEST(QvrunRewrite, ARefinedFileRunAgainConverges) {
  Job job;
  job.ncy = 30;
  job.eps = 0.01;
  Pattern& p = job.patterns[0];
  p.lambda1 = p.lambda2 = 0.7;
  p.thmin = 10.0, p.step = 0.001, p.thmax = 70.0, p.background = 1000.0;
  job.phases = {Atom_At_Origin("F m -3 m", "Cu", "CU", 0.5, 1.0 / 48.0, {3.615, 3.615, 3.615, 90, 90, 90})};
  Phase& ph = job.phases[0];
  ph.uvw = {0.0002, -0.0001, 0.0001};
  ph.scale = 2000.0;
  p.zero = 0.00064;
  ASSERT_TRUE(Simulate(job)) << Scratch("sim.log");
  p.zero = 0.0, p.zero_code = 11.0, p.background_code = 21.0;
  ph.scale_code = 31.0;
  ph.cell_codes = {41.0, 41.0, 41.0, 0, 0, 0};
  Write_Job("fit", job);
  for (const char* run : {"first", "again"}) {
    ASSERT_EQ(Run_Qvrun({"fit"}), 0) << Scratch("screen.log");
    EXPECT_NE(Scratch("screen.log").find("Convergence reached"), std::string::npos) << run << "\n" << Scratch("screen.log");
    const std::vector<double> zero = Last_Line_Numbers(Scratch("fit.out"), ": Zero_pat1");
    ASSERT_EQ(zero.size(), 2u) << Last_Line(Scratch("fit.out"), ": Zero_pat1");
    EXPECT_LT(zero[1], 3.8e-6) << "the spacing of single precision from 32 to 64 degrees";
    const std::vector<double> written = Last_Line_Numbers(Scratch("fit.pcr"), "   11.0  ");
    ASSERT_FALSE(written.empty()) << Scratch("fit.pcr");
    EXPECT_NEAR(written[0], zero[0], 0.1 * zero[1]) << run << ": Zero " << zero[0] << " +/- " << zero[1];
  }
}

}  // namespace
