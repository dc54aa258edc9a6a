// The refinement program on a single-crystal job: integrated intensities of
// PbSO4 calculated from its known structure are refined by qvrun from a
// displaced start; the run converges to the structure, reports the agreement
// factors of the integrated pattern and writes its result files.
#include <filesystem>
#include <random>
#include <regex>

#include "reflection_threads.h"
#include "runtime_format.h"
#include "runtime_system.h"
#include "sxtal_test_support.h"

namespace {

using namespace sxtal_test;

constexpr const char* Control_File = R"(COMM PbSO4 single-crystal neutron intensities
!Job Npr Nph Nba Nex Nsc Nor Dum Iwg Ilo Ias Res Ste Nre Cry Uni Cor Opt Aut
   1   5   1   0   0   0   0   0   0   0   0   0   0   0   1   0   0   0   0
!
!Ipr Ppl Ioc Mat Pcr Ls1 Ls2 Ls3 NLI Prf Ins Rpa Sym Hkl Fou Sho Ana
   0   0   1   0   1   0   0   0   0   1   0   0   0   0   0   0   0
!
!NCY  Eps  R_at  R_an  R_pr  R_gl     Thmin       Step       Thmax    PSD    Sent0
 10  0.01  1.00  1.00  1.00  1.00     0.0000   0.020000     0.5000   0.000   0.000
!
       5    !Number of refined parameters
!-------------------------------------------------------------------------------
!  Data for PHASE number:   1  ==> Current R_Bragg for Pattern#  1:     0.00
!-------------------------------------------------------------------------------
PbSO4
!
!Nat Dis Ang Pr1 Pr2 Pr3 Jbt Irf Isy Str Furth       ATZ    Nvk Npr More
   5   0   0 0.0 0.0 1.0   0   4   0   0   0         0.000   0   5   0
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

class Qvrun_Sxtal : public Sxtal_Test {
 protected:
  // The reflection file of the known structure: scale 2, sigma 2% + 0.05,
  // noise of a fixed seed; each reflection with the code given, and without
  // the header lines when the file stands as a SHELX file.
  // Reflections up to sin(theta)/lambda s_max.
  void write_intensities(const std::string& name, int code = 1, bool header = true, float s_max = 0.5f) {
    set_phase(1, "P n m a", {8.48f, 5.398f, 6.958f});
    for (const Site& s : Known) add_atom(1, s.label, s.typ, s.x, 0.8f, s.occupancy);
    neutron_species(1);
    latx::barray1<latx_reflections_utilities::Reflect_Type> list(4000);
    int n = 0;
    latx_reflections_utilities::hkl_uni_reflect(cm::Cells.Phase_Cell(1), cm::Phases(1).Space_Group, true, 0.02f,
                                                s_max, "s", n, list);
    for (int i = 1; i <= n; ++i)
      if (!latx_reflections_utilities::hkl_absenti(list(i).h, cm::Phases(1).Space_Group))
        add_reflection(1, list(i).h, 1.0f, 1.0f);
    si::Sxtal_Intensities(1, 0);
    std::mt19937 engine(4711);
    std::normal_distribution<float> noise(0.0f, 1.0f);
    std::string text = header ? "PbSO4 known structure\n(3i4,2f14.3,i4)\n!  Lambda  Itypdata  iPow\n 1.0000 0 0\n" : "";
    for (int f = si::Block_Top(1, 1); f >= si::Block_Bottom(1, 1); --f) {
      const vec3<int> h = reflection_lists::Reflection_Indices(wa::IREFS(f, 1));
      const float I = 2.0f * wa::FF(f, 1), sigma = 0.02f * I + 0.05f;
      text += runtime_format::format_line("(3i4,2f14.3,i4)", h[0], h[1], h[2], std::max(I + sigma * noise(engine), 0.0f),
                                          sigma, code) +
              "\n";
    }
    text += "   0   0   0\n";
    std::ofstream(suite_testing::scratch_file(name)) << text;
  }
};

TEST_F(Qvrun_Sxtal, IntegratedIntensitiesRefineToTheKnownStructure) {
  write_intensities("sxtal1.hkl");
  std::ofstream(suite_testing::scratch_file("sxtal.pcr")) << Control_File;
  int status = -1;
  {
    const suite_testing::in_scratch_dir here;
    ASSERT_TRUE(runtime_system::execute_program_to_file(QVRUN_PROGRAM, {"sxtal"}, "screen.log", &status));
  }
  const std::string screen = read_file(suite_testing::scratch_file("screen.log"));
  ASSERT_EQ(status, 0) << screen;
  const std::string listing = read_file(suite_testing::scratch_file("sxtal.out"));
  EXPECT_NE(listing.find("     R-Factors and Chi2 for Integrated Intensity Pattern #  1"), std::string::npos);
  EXPECT_NE(listing.find(" => F2cal= scale*Corr*F2"), std::string::npos);
  // the refined control file holds the known positions (noise of 2% moves them by far less than 0.002)
  const std::string pcr = read_file(suite_testing::scratch_file("sxtal.pcr"));
  EXPECT_NEAR(atom_value(pcr, "Pb", 1), 0.1882f, 0.002f) << pcr;
  EXPECT_NEAR(atom_value(pcr, "Pb", 3), 0.167f, 0.002f);
  EXPECT_NEAR(atom_value(pcr, "S", 3), 0.686f, 0.002f);
  EXPECT_NEAR(atom_value(pcr, "O1", 1), -0.095f, 0.002f);
  // RF2 of the last report: the level of the noise
  const std::regex rf2(R"( =>    RF2 -factor :\s+([0-9.]+))");
  std::smatch m;
  std::string last;
  for (std::sregex_iterator it(listing.begin(), listing.end(), rf2), end; it != end; ++it) last = (*it)[1];
  ASSERT_FALSE(last.empty());
  EXPECT_LT(std::stod(last), 4.0);
  EXPECT_TRUE(std::filesystem::exists(suite_testing::scratch_file("sxtal.prf")));
  EXPECT_TRUE(std::filesystem::exists(suite_testing::scratch_file("sxtal_bad_refl.hkl")));
  if (std::getenv("SXTAL_KEEP")) std::filesystem::copy(suite_testing::scratch_path(), std::getenv("SXTAL_KEEP"));
}

// A SHELX file as it stands: no header lines, and a batch column of 0 in the
// place of the code, which excludes every reflection. Neither is read as
// observations: the run stops with a failure status and says why.
TEST_F(Qvrun_Sxtal, ReflectionsWithoutHeaderOrWithCodeZeroStopTheRun) {
  const struct {
    int code;
    bool header;
    const char* message;
  } cases[] = {
      {1, false, "No header in the file: a title, a format line and the line Lambda Itypdata iPow come first"},
      {0, true, "has the code 0 in its code column"},
  };
  std::ofstream(suite_testing::scratch_file("sxtal.pcr")) << Control_File;
  for (const auto& c : cases) {
    write_intensities("sxtal1.hkl", c.code, c.header);
    int status = 0;
    {
      const suite_testing::in_scratch_dir here;
      ASSERT_TRUE(runtime_system::execute_program_to_file(QVRUN_PROGRAM, {"sxtal"}, "screen.log", &status));
    }
    const std::string screen = read_file(suite_testing::scratch_file("screen.log"));
    EXPECT_NE(status, 0) << screen;
    EXPECT_NE(screen.find(c.message), std::string::npos) << screen;
    EXPECT_EQ(screen.find("Singular matrix"), std::string::npos) << screen;
    EXPECT_EQ(read_file(suite_testing::scratch_file("sxtal.pcr")), Control_File);
  }
}

// A single crystal of enough reflections for the intensity pass to compute
// its structure factors on threads: one thread and eight write the same
// control, profile and listing files.
TEST_F(Qvrun_Sxtal, ResultsAreTheSameOnOneAndEightThreads) {
  write_intensities("sxtal1.hkl", 1, true, 1.0f);
  const int reflections = si::Block_Top(1, 1) - si::Block_Bottom(1, 1) + 1;
  ASSERT_GE(reflections * 5 * cm::Phases(1).Nsym, reflection_threads::Shared_Work_Terms)
      << "the phase must be large enough to share its reflections";
  std::string control = Control_File;
  control.replace(control.find(" 10  0.01"), 9, "  3  0.01");
  std::pair<std::string, std::string> results[2];
  std::string profiles[2];
  for (int run = 0; run < 2; ++run) {
    std::ofstream(suite_testing::scratch_file("sxtal.pcr")) << control;
    results[run] = qvrun_results("sxtal", run == 0 ? "1" : "8");
    profiles[run] = read_file(suite_testing::scratch_file("sxtal.prf"));
  }
  EXPECT_NE(results[0].first, control) << "the run refines";
  EXPECT_EQ(results[0].first, results[1].first);
  EXPECT_EQ(results[0].second, results[1].second);
  EXPECT_EQ(profiles[0], profiles[1]);
}

}  // namespace
