// The refinement program on a Laue job: every unique reflection of PbSO4 is
// observed twice, as itself and as an equivalent, at different wavelengths
// and detector angles, with intensities 2 x 4 (d/lambda)^2 / cos(Nu) x F2 of
// the known structure and noise from a fixed seed. qvrun refines the scale
// and four coordinates from a displaced start through the Laue reader, the
// unique-reflection assignment and the Laue intensity pass.
#include <algorithm>
#include <filesystem>
#include <random>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "crystal_structure_factors.h"
#include "reflection_threads.h"
#include "runtime_format.h"
#include "runtime_system.h"
#include "sxtal_test_support.h"

namespace {

using namespace sxtal_test;

// A control file whose start is displaced from the structure that made the data. A code such as
// 21.00 ties a value to parameter 2 with multiplier 1, and 0.00 holds it fixed. The five codes 11
// to 51 are Pb x, Pb z, S z, O1 x and the scale, so the count of refined parameters above them
// must stay 5. Fixed coordinates, Biso, occupancies and cell have to agree with those used in
// write_observations, or the refined values would be pulled away. The tests edit this text by
// exact match, so its spacing matters too.
constexpr const char* Control_File = R"(COMM PbSO4 Laue neutron intensities
!Job Npr Nph Nba Nex Nsc Nor Dum Iwg Ilo Ias Res Ste Nre Cry Uni Cor Opt Aut
   1   0   1   0   0   0   0   0   0   0   0   0   0   0   1  10   0   0   0
!
!Ipr Ppl Ioc Mat Pcr Ls1 Ls2 Ls3 NLI Prf Ins Rpa Sym Hkl Fou Sho Ana
   0   0   1   0   1   0   0   0   0   1   0   0   0   0   0   0   0
!
!   Information about Laue patterns
! Laue_Sets   Inc_Spect. Abs_Model  Det_Eff  SinTheta/L(min)   SinTheta/L(max)    Delta(SinT/Lamb)
         1         0         2         0          0.05000          0.45000          0.01000
!   List of Intensity files:
     pbso4_laue.int
!
! Absorption Coefficients for pseudo-spherical correction
     0.00000     0.00000     0.00000     0.00000     0.00000     0.00000
        0.00        0.00        0.00        0.00        0.00        0.00
!NCY  Eps  R_at  R_an  R_pr  R_gl
 10  0.01  1.00  1.00  1.00  1.00
!
       5    !Number of refined parameters
!-------------------------------------------------------------------------------
!  Data for PHASE number:   1  ==> Current R_Bragg for Pattern#  1:     0.00
!-------------------------------------------------------------------------------
PbSO4
!
!Nat Dis Ang Pr1 Pr2 Pr3 Jbt Irf Isy Str Furth       ATZ    Nvk Npr More
   5   0   0 0.0 0.0 1.0   0   4   0   0   0         0.000   0   0   0
!
P n m a                  <--Space group symbol
!Atom   Typ       X        Y        Z     Biso       Occ     In Fin N_t Spc /Codes
Pb     PB      0.20000  0.25000  0.15500  0.80000   0.50000   0   0   0    0
                 11.00     0.00    21.00     0.00     0.00
S      S       0.06300  0.25000  0.69500  0.80000   0.50000   0   0   0    0
                  0.00     0.00    31.00     0.00     0.00
O1     O      -0.08500  0.25000  0.60000  0.80000   0.50000   0   0   0    0
                 41.00     0.00     0.00     0.00     0.00
O2     O       0.18100  0.25000  0.54300  0.80000   0.50000   0   0   0    0
                  0.00     0.00     0.00     0.00     0.00
O3     O       0.08500  0.02600  0.80600  0.80000   1.00000   0   0   0    0
                  0.00     0.00     0.00     0.00     0.00
!-------> Scale, Extinction and  Cell Parameters for Pattern #  1
!  Scale Factors
  1.500       0.000       0.000       0.000       0.000       0.000
      51.00        0.00        0.00        0.00        0.00        0.00
!  Extinction Parameters
 0.000      0.000      0.000      0.000      0.000      0.000      0.000      0
       0.00       0.00       0.00       0.00       0.00       0.00       0.00
   8.480000   5.398000   6.958000  90.000000  90.000000  90.000000
    0.00000    0.00000    0.00000    0.00000    0.00000    0.00000
     0.00000     0.00000     0.00000     0.00000     0.00000
        0.00        0.00        0.00        0.00        0.00
)";

// The fixture gives the tests their synthetic data. write_observations sets up the phase in the
// test process to compute F2 and leaves the observations in the scratch directory, where qvrun, a
// separate process, reads them by the name given in the control file.
class Qvrun_Laue : public Sxtal_Test {
 protected:
  // The Laue file: h k l Gobs sigma a1 d a2 Nu lambda a4 a5, two observations per unique reflection.
  // Unique reflections up to sin(theta)/lambda s_max.
  // With a spectrum, each intensity carries the incident flux at its wavelength, flux(lambda) = lambda.
  void write_observations(const std::string& name, float s_max = 0.44f, bool spectrum = false) {
    set_phase(1, "P n m a", {8.48f, 5.398f, 6.958f});
    for (const Site& s : Known) add_atom(1, s.label, s.typ, s.x, 0.8f, s.occupancy);
    neutron_species(1);
    const cm::Phase_Type& ph = cm::Phases(1);
    // The list is sized before the call that fills it and sets n. A cell of 318.5 cubic Angstroms
    // under mmm holds roughly 4/3 pi (2 s_max)^3 x 318.5 / 8 unique reflections, about 1300 for
    // s_max = 1, so 4000 entries leave room. A larger cell or limit needs a larger list.
    latx::barray1<latx_reflections_utilities::Reflect_Type> list(4000);
    int n = 0;
    // The default range 0.06 to 0.44 lies inside the 0.05 to 0.45 window of the control file, so
    // rounding at the limits cannot drop a reflection.
    latx_reflections_utilities::hkl_uni_reflect(cm::Cells.Phase_Cell(1), ph.Space_Group, true, 0.06f, s_max, "s", n,
                                                list);
    // The engine and both distributions live outside the loop, so one fixed sequence runs through
    // the file. Adding, removing or reordering a draw changes every observation after it, and with
    // them the noise that the tolerances of the tests have to cover.
    std::mt19937 engine(4711);
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    std::normal_distribution<float> noise(0.0f, 1.0f);
    std::string text = "PbSO4 Laue observations of the known structure\n! h k l Gobs sigma a1 d a2 Nu lambda a4 a5\n";
    for (int i = 1; i <= n; ++i) {
      const vec3<int> h = list(i).h;
      if (latx_reflections_utilities::hkl_absenti(h, ph.Space_Group)) continue;
      const vec3<float> H{float(h[0]), float(h[1]), float(h[2])};
      // ss is (sin(theta)/lambda)^2, so s = 1/(2d) and d = 0.5/s. For example, s = 0.25 gives d =
      // 2 Angstroms.
      const float ss = si::Ss_Of(1, 1, H), s = std::sqrt(ss), d = 0.5f / s;
      float F2 = 0.0f;
      crystal_structure_factors::Crystal_Structure_Factor(1, 1, 1, ph.Nsym, ph.Nat, 0, ph.Cen, H, ss, F2);
      // Changing the sign of k gives an equivalent in mmm, so one F2 serves both observations. For
      // k = 0 the two index triples are identical and the reflection is simply listed twice, which
      // keeps the count at two lines per unique reflection.
      for (const vec3<int>& e : {h, vec3<int>{h[0], -h[1], h[2]}}) {
        // Since sin(theta) = lambda s, the cap 0.95/s keeps sin(theta) at or below 0.95, a
        // reachable angle. It acts only for s above 0.475, where 0.95/s falls below the 2.0 upper
        // end of the draw; at s = 1 the wavelengths lie between 0.8 and 0.95.
        const float lambda = std::min(0.8f + 1.2f * unit(engine), 0.95f / s);
        const float nu = 30.0f * unit(engine);
        // The leading 2 is the scale the refinement must find, and 4 (d/lambda)^2 is
        // 1/sin^2(theta). With d = 3, lambda = 1.5, Nu = 0 and F2 = 10 the intensity is 2 x 4 x 4
        // x 10 = 320, or 480 with the spectrum.
        const float I = 2.0f * 4.0f * (d / lambda) * (d / lambda) / std::cos(nu / 57.29578f) * F2 *
                        (spectrum ? lambda : 1.0f);
        // The constant 0.05 keeps sigma above zero for very weak reflections, whose weight
        // 1/sigma^2 would otherwise grow without limit. An intensity of 100 gets sigma 2.05.
        const float sigma = 0.02f * I + 0.05f;
        // The fields follow the column header written above, with zeros in the a columns. Noise
        // can push a weak intensity below zero, so it is cut at 0.
        text += runtime_format::format_line("(3i4,2f14.3,a,f9.5,a,f8.3,f9.5,a)", e[0], e[1], e[2],
                                            std::max(I + sigma * noise(engine), 0.0f), sigma, "  0", d, "  0", nu,
                                            lambda, "  0  0") +
                "\n";
      }
    }
    // A line of zero indices ends the data for the Laue reader. It also counts as a line when a
    // test works out the number of reflections from the file.
    text += "   0   0   0\n";
    // The temporary stream is flushed and closed at the end of the statement, so the file is
    // complete before qvrun is started.
    std::ofstream(suite_testing::scratch_file(name)) << text;
  }
};

TEST_F(Qvrun_Laue, LaueObservationsRefineToTheKnownStructure) {
  write_observations("pbso4_laue.int");
  std::ofstream(suite_testing::scratch_file("laue.pcr")) << Control_File;
  // Starting from -1 means that a status never filled in cannot pass for a successful exit.
  int status = -1;
  {
    // The program name argument, screen.log and the files of the run are relative names, so the
    // working directory must be the scratch one while qvrun runs. The block limits the change to
    // the run.
    const suite_testing::in_scratch_dir here;
    ASSERT_TRUE(runtime_system::execute_program_to_file(QVRUN_PROGRAM, {"laue"}, "screen.log", &status));
  }
  const std::string screen = read_file(suite_testing::scratch_file("screen.log"));
  ASSERT_EQ(status, 0) << screen;
  const std::string listing = read_file(suite_testing::scratch_file("laue.out"));
  EXPECT_NE(listing.find(" => Ical= scale*Corr*F2=scale*Lp*Flux*Abs*Eff*Ext*F2"), std::string::npos) << listing;
  // qvrun writes the refined values back into its control file, so the results are read from the
  // same laue.pcr that held the start.
  const std::string pcr = read_file(suite_testing::scratch_file("laue.pcr"));
  // Field 0 after the label is the atom type, so 1 is x and 3 is z. The starts are 0.009 to 0.012
  // away from the expected values, several times the tolerance, so an unrefined file fails here.
  EXPECT_NEAR(atom_value(pcr, "Pb", 1), 0.1882f, 0.002f) << pcr;
  EXPECT_NEAR(atom_value(pcr, "Pb", 3), 0.167f, 0.002f);
  EXPECT_NEAR(atom_value(pcr, "S", 3), 0.686f, 0.002f);
  EXPECT_NEAR(atom_value(pcr, "O1", 1), -0.095f, 0.002f);
  // the scale of the observations
  const std::regex scale_line(R"(!   Sc1[^\n]*\n\s*([0-9.E+-]+))");
  std::smatch m;
  // Control_File has no Sc1 heading, so a match also shows that the file was rewritten. The first
  // number on the line below the heading is the scale.
  ASSERT_TRUE(std::regex_search(pcr, m, scale_line)) << pcr;
  EXPECT_NEAR(std::stod(m[1]), 2.0, 0.04);
  EXPECT_TRUE(std::filesystem::exists(suite_testing::scratch_file("correction_file.inf")));
  // Setting LAUE_KEEP to a directory name keeps the files of the run for inspection. The plain
  // copy raises an error if a file of the same name is already there.
  if (std::getenv("LAUE_KEEP")) std::filesystem::copy(suite_testing::scratch_path(), std::getenv("LAUE_KEEP"));
}

// A fixed incident spectrum (Inc_Spect 2) read from the file that the
// W_HISTOGRAM line names, a flux growing as the wavelength: observations
// that carry it refine to the known structure and scale as those without a
// spectrum do without it.
TEST_F(Qvrun_Laue, AFixedSpectrumFromItsFileEntersTheIntensities) {
  write_observations("pbso4_laue.int", 0.44f, true);
  std::string spectrum = "! wavelength and flux\n";
  // The 21 points run from 0.5 to 2.5 in steps of 0.1 and enclose the generated wavelengths, 0.8
  // to 2.0. Flux equals wavelength, as in write_observations.
  for (int i = 0; i <= 20; ++i) spectrum += runtime_format::format_line("(2f10.4)", 0.5f + 0.1f * i, 0.5f + 0.1f * i) + "\n";
  std::ofstream(suite_testing::scratch_file("spectrum.dat")) << spectrum;
  std::string control = Control_File;
  // The replacement has the same 30 characters as the text it replaces, changing only Inc_Spect
  // from 0 to 2. If the layout of Control_File changes and the text is not found, replace throws
  // instead of running the unedited job.
  control.replace(control.find("         1         0         2"), 30, "         1         2         2");
  control.replace(control.find("     pbso4_laue.int\n"), 20, "     pbso4_laue.int\nW_HISTOGRAM  spectrum.dat\n");
  std::ofstream(suite_testing::scratch_file("laue.pcr")) << control;
  int status = -1;
  {
    const suite_testing::in_scratch_dir here;
    ASSERT_TRUE(runtime_system::execute_program_to_file(QVRUN_PROGRAM, {"laue"}, "screen.log", &status));
  }
  ASSERT_EQ(status, 0) << read_file(suite_testing::scratch_file("screen.log"));
  const std::string listing = read_file(suite_testing::scratch_file("laue.out"));
  EXPECT_NE(listing.find(" => Modelling of incident spectrum with FIXED Histogram"), std::string::npos) << listing;
  EXPECT_NE(listing.find("    It contains    21 points between Lambda_min =   0.50000 and lambda_max =   2.50000"),
            std::string::npos)
      << listing;
  const std::string pcr = read_file(suite_testing::scratch_file("laue.pcr"));
  EXPECT_NEAR(atom_value(pcr, "Pb", 1), 0.1882f, 0.002f) << pcr;
  EXPECT_NEAR(atom_value(pcr, "O1", 1), -0.095f, 0.002f);
  const std::regex scale_line(R"(!   Sc1[^\n]*\n\s*([0-9.E+-]+))");
  std::smatch m;
  ASSERT_TRUE(std::regex_search(pcr, m, scale_line)) << pcr;
  // The scale stays 2 only if the flux enters as tabulated; rescaling the table would move a
  // constant factor into the scale.
  EXPECT_NEAR(std::stod(m[1]), 2.0, 0.04);
}

// Enough unique reflections for the Laue pass to compute their structure
// factors on threads: one thread and eight write the same files.
TEST_F(Qvrun_Laue, ResultsAreTheSameOnOneAndEightThreads) {
  write_observations("pbso4_laue.int", 1.0f);
  // two observation lines per unique reflection under the two header lines
  const std::string observations = read_file(suite_testing::scratch_file("pbso4_laue.int"));
  // The three lines taken off are the title, the column header and the closing line of zeros.
  const long unique = (std::count(observations.begin(), observations.end(), '\n') - 3) / 2;
  ASSERT_GE(unique * 5 * cm::Phases(1).Nsym, reflection_threads::Shared_Work_Terms)
      << "the phase must be large enough to share its reflections";
  std::string control = Control_File;
  // Two cycles instead of ten are enough, since the runs are compared with each other and not with
  // the known structure.
  control.replace(control.find(" 10  0.01"), 9, "  2  0.01");
  std::pair<std::string, std::string> results[2];
  for (int run = 0; run < 2; ++run) {
    // The control file is written anew for each run because the previous one replaced it with
    // refined values; otherwise the second run would start elsewhere.
    std::ofstream(suite_testing::scratch_file("laue.pcr")) << control;
    results[run] = qvrun_results("laue", run == 0 ? "1" : "8");
  }
  // Without this check, two runs that left the control file untouched would compare as equal.
  EXPECT_NE(results[0].first, control) << "the run refines";
  EXPECT_EQ(results[0].first, results[1].first);
  EXPECT_EQ(results[0].second, results[1].second);
}

// A histogram spectrum of three points and the detector efficiency: the
// cycle report lists the three points once each, the listing with their
// shifts, the summary with their deviations and one empty line after the
// last, and the efficiency coefficients in their two groups of six.
TEST_F(Qvrun_Laue, TheLaueGlobalParametersAreListed) {
  write_observations("pbso4_laue.int");
  std::string control = Control_File;
  // Inc_Spect becomes 3 and Det_Eff 1, and each needs its own block of lines in the file, inserted
  // below on either side of the absorption coefficients.
  control.replace(control.find("         1         0         2         0"), 40, "         1         3         2         1");
  control.replace(control.find("! Absorption Coefficients"), 0,
                  "! Histogram coefficients for interpolating the incident spectrum\n"
                  "!    Wavelength         Flux             Code\n"
                  "        0.50000        1.00000           0.00\n"
                  "        1.50000        1.00000           0.00\n"
                  "        2.50000        1.00000           0.00\n!\n");
  const std::string absorption_codes = "        0.00        0.00        0.00        0.00        0.00        0.00\n";
  control.replace(control.find(absorption_codes) + absorption_codes.size(), 0,
                  "!\n! Detector Efficiency correction coefficients\n"
                  "     1.00000     0.00000     0.00000     0.00000     0.00000     0.00000\n"
                  "     0.00000     0.00000     0.00000     0.00000     0.00000     0.00000\n");
  control.replace(control.find(" 10  0.01"), 9, "  2  0.01");
  std::ofstream(suite_testing::scratch_file("laue.pcr")) << control;
  int status = -1;
  {
    const suite_testing::in_scratch_dir here;
    ASSERT_TRUE(runtime_system::execute_program_to_file(QVRUN_PROGRAM, {"laue"}, "screen.log", &status));
  }
  ASSERT_EQ(status, 0) << read_file(suite_testing::scratch_file("screen.log"));
  // the lines that follow the last histogram title of a file
  const auto after_title = [](const std::string& text) {
    std::vector<std::string> lines;
    // The title is repeated as the cycles are reported, so the search runs from the end to reach
    // the final block. A missing title returns an empty vector, which the size assertions catch.
    const std::size_t at = text.rfind(" =>  Histogram coefficients for interpolating the incident spectrum \n");
    if (at == std::string::npos) return lines;
    std::istringstream rest(text.substr(text.find('\n', at) + 1));
    // The size is tested before getline, so reading stops after six lines; a shorter remainder
    // returns fewer.
    for (std::string line; lines.size() < 6 && std::getline(rest, line);) lines.push_back(line);
    return lines;
  };
  const std::vector<std::string> listed = after_title(read_file(suite_testing::scratch_file("laue.out")));
  ASSERT_EQ(listed.size(), 6u);
  EXPECT_EQ(listed[0], "    Wavelength       Flux          Shift          Sigma ");
  // The codes of the three points are 0.00, so they are fixed and their shift and sigma print as
  // zero.
  EXPECT_EQ(listed[1], "        0.50000        1.00000        0.00000        0.00000");
  EXPECT_EQ(listed[3], "        2.50000        1.00000        0.00000        0.00000");
  EXPECT_EQ(listed[4], " ");
  EXPECT_EQ(listed[5], " -> Absorption Coefficients for pseudo-spherical correction ");
  const std::vector<std::string> summary = after_title(read_file(suite_testing::scratch_file("laue.sum")));
  ASSERT_EQ(summary.size(), 6u);
  // The summary has no heading row, so its points begin at index 0, and the line closing the block
  // is empty where the listing has a single space.
  EXPECT_EQ(summary[0], "        0.50000        1.00000        0.00000");
  EXPECT_EQ(summary[1], "        1.50000        1.00000        0.00000");
  EXPECT_EQ(summary[2], "        2.50000        1.00000        0.00000");
  EXPECT_EQ(summary[3], "");
  const std::string listing = read_file(suite_testing::scratch_file("laue.out"));
  const std::size_t efficiency = listing.rfind(" -> Detector Efficiency correction coefficients \n");
  ASSERT_NE(efficiency, std::string::npos);
  EXPECT_EQ(listing.substr(efficiency).find("synchrotron polarisation"), std::string::npos) << "neutrons";
  const std::string groups = " -> Detector Efficiency correction coefficients \n\n"
                             " Values:      1.00000     0.00000     0.00000     0.00000     0.00000     0.00000\n"
                             " Shifts: ";
  // The comparison covers just the length of groups, which ends at the Shifts label, so the
  // numbers after it are left unchecked.
  EXPECT_EQ(listing.substr(efficiency, groups.size()), groups);
}

}  // namespace
