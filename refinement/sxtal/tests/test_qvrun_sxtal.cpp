// The refinement program on a single-crystal job: integrated intensities of
// PbSO4 calculated from its known structure are refined by qvrun from a
// displaced start; the run converges to the structure, reports the agreement
// factors of the integrated pattern and writes its result files.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <numbers>
#include <random>
#include <regex>
#include <set>
#include <sstream>
#include <tuple>
#include <utility>
#include <vector>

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
  // With ext1 the intensities carry isotropic extinction of that Ext1:
  // I = 2 F2 y, y = (1 + 0.001 Ext1 F2 lambda^3 / sin 2theta)^(-1/2);
  // codes beyond 1 go round the batches 1..batches; with twice, each
  // reflection is measured a second time as its equivalent (h -k l).
  void write_intensities(const std::string& name, int code = 1, bool header = true, float s_max = 0.5f,
                         float ext1 = 0.0f, int batches = 1, bool twice = false) {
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
    int row = 0;
    for (int f = si::Block_Top(1, 1); f >= si::Block_Bottom(1, 1); --f, ++row) {
      const vec3<int> h = reflection_lists::Reflection_Indices(wa::IREFS(f, 1));
      const double sin_t = wa::REFS(f, 4, 1);  // lambda = 1
      const double sin_2t = 2.0 * sin_t * std::sqrt(1.0 - sin_t * sin_t);
      const double y = 1.0 / std::sqrt(1.0 + 0.001 * ext1 * wa::FF(f, 1) / sin_2t);
      const float I = static_cast<float>(2.0 * wa::FF(f, 1) * y), sigma = 0.02f * I + 0.05f;
      const int c = batches > 1 ? 1 + row % batches : code;
      for (int k_sign : twice ? std::vector<int>{1, -1} : std::vector<int>{1})
        text += runtime_format::format_line("(3i4,2f14.3,i4)", h[0], k_sign * h[1], h[2],
                                            std::max(I + sigma * noise(engine), 0.0f), sigma, c) +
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
  // a single-crystal run names its parameters without the suffix of phase 1
  // and its pattern, the rest right-adjusted in 8 characters
  EXPECT_NE(listing.find(" ->  Parameter number    1   -> Symbolic Name:                 X_Pb      0.200000\n"),
            std::string::npos);
  EXPECT_NE(listing.find(" ->  Parameter number    5   -> Symbolic Name:               Scale1      1.500000\n"),
            std::string::npos);
  EXPECT_NE(screen.find(" =>  Conv. not yet reached -> [Max] Shift(    Z_Pb)/(eps*Sigma)="), std::string::npos);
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

// The control file with one text replaced (the first occurrence, which must exist).
std::string with(std::string text, const std::string& from, const std::string& to) {
  const std::size_t at = text.find(from);
  EXPECT_NE(at, std::string::npos) << from;
  if (at != std::string::npos) text.replace(at, from.size(), to);
  return text;
}

// qvrun on the job code in the scratch directory: its exit status and what it printed.
std::pair<int, std::string> run_qvrun(const std::string& code) {
  int status = -1;
  {
    const suite_testing::in_scratch_dir here;
    EXPECT_TRUE(runtime_system::execute_program_to_file(QVRUN_PROGRAM, {code}, "screen.log", &status));
  }
  return {status, read_file(suite_testing::scratch_file("screen.log"))};
}

// The numbers of the line after the first line of the text that holds the label.
std::vector<float> numbers_after(const std::string& text, const std::string& label) {
  const std::vector<std::string> lines = lines_of(text);
  std::vector<float> values;
  for (std::size_t i = 0; i + 1 < lines.size(); ++i)
    if (lines[i].find(label) != std::string::npos) {
      std::istringstream in(lines[i + 1]);
      for (float v = 0.0f; in >> v;) values.push_back(v);
      break;
    }
  return values;
}

std::size_t occurrences(const std::string& text, const std::string& part) {
  std::size_t n = 0;
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

// Unmerged data need more reflections than points: the dimension file sets
// MaxREFLX above MaxPOINT, and the run reads and refines them; a file of
// more reflections than MaxREFLX, or a limit line that is not as the file
// needs it, is told to the user with the limit and the file that sets it.
TEST_F(Qvrun_Sxtal, DimensionFileLimitsOfReflectionsAndPoints) {
  write_intensities("sxtal1.hkl", 1, true, 1.0f);
  const int reflections = si::Block_Top(1, 1) - si::Block_Bottom(1, 1) + 1;
  ASSERT_GT(reflections, 600);
  const std::string control = Control_File;
  const struct {
    const char* dim;
    bool refines;
    std::vector<std::string> told;
  } cases[] = {
      {"MaxPOINT = 300 !\nMaxREFLX = 3000 !\nMaxPARAM = 50 !\nMaxOVERL = 100 !\n", true, {}},
      {"MaxPOINT = 5000 !\nMaxREFLX = 20000 !\nMaxPARAM = 50 !\nMaxOVERL = 100 !\n", true, {}},
      {"MaxPOINT = 300 !\nMaxREFLX = 600 !\nMaxPARAM = 50 !\nMaxOVERL = 100 !\n", false,
       {"limited by MaxREFLX = 600", "raise it in the file quarvel.dim"}},
      {"MaxPOINT = 300 !\nMaxREFLX = 3000 !\nMaxPARAM = 50\nMaxOVERL = 100 !\n", true,
       {"error reading MaxPARAM", "The line needs a \"!\" after its value",
        "MaxPARAM  =   500     ! Maximum number of free parameters"}},
  };
  for (const auto& c : cases) {
    std::ofstream(suite_testing::scratch_file("quarvel.dim")) << c.dim;
    std::ofstream(suite_testing::scratch_file("sxtal.pcr")) << control;
    const auto [status, screen] = run_qvrun("sxtal");
    EXPECT_EQ(status == 0, c.refines) << c.dim << screen;
    for (const std::string& t : c.told) EXPECT_NE(screen.find(t), std::string::npos) << t << "\n" << screen;
    const std::string pcr = read_file(suite_testing::scratch_file("sxtal.pcr"));
    if (c.refines)
      EXPECT_NEAR(atom_value(pcr, "Pb", 1), 0.1882f, 0.002f) << c.dim;
    else
      EXPECT_EQ(pcr, control) << c.dim;
  }
}

// Isotropic extinction (model 1) refines from Ext1 = 0 to the Ext1 of the
// data; on data without extinction it ends near 0 from a small start or
// from 0, where a negative shift is not undone each cycle: every run ends
// converged.
TEST_F(Qvrun_Sxtal, IsotropicExtinctionRefinesFromZero) {
  const struct {
    float data, start, low, high;
  } cases[] = {{5.0f, 0.0f, 4.5f, 5.5f}, {0.0f, 0.01f, -0.01f, 0.01f}, {0.0f, 0.0f, -0.01f, 0.01f}};
  for (const auto& c : cases) {
    write_intensities("sxtal1.hkl", 1, true, 0.5f, c.data);
    std::string control = with(Control_File, "       5    !Number", "       6    !Number");
    control = with(control, " 10  0.01", " 30  0.01");
    control = with(control, " 0.000      0.000      0.000      0.000      0.000      0.000      0.000      0\n       0.00",
                   runtime_format::format_line("(f6.3,a)", c.start,
                                               "      0.000      0.000      0.000      0.000      0.000      0.000      1\n"
                                               "      61.00"));
    std::ofstream(suite_testing::scratch_file("sxtal.pcr")) << control;
    const auto [status, screen] = run_qvrun("sxtal");
    ASSERT_EQ(status, 0) << screen;
    EXPECT_EQ(screen.find("Singular matrix"), std::string::npos) << screen;
    EXPECT_NE(screen.find("Convergence reached at this CYCLE"), std::string::npos) << c.start << "\n" << screen;
    const std::string pcr = read_file(suite_testing::scratch_file("sxtal.pcr"));
    const std::vector<float> ext = numbers_after(pcr, "Ext-Model");
    ASSERT_EQ(ext.size(), 8u) << pcr;
    EXPECT_GE(ext[0], c.low) << pcr;
    EXPECT_LE(ext[0], c.high) << pcr;
    EXPECT_NEAR(atom_value(pcr, "Pb", 1), 0.1882f, 0.002f);
  }
}

// Values that overflow the field the control file gives them (RMub = -150
// on its F8.4 field, which holds -99.9999 at the most) are written so that
// the next run reads the file back.
TEST_F(Qvrun_Sxtal, EveryValueWrittenReadsBack) {
  write_intensities("sxtal1.hkl");
  std::string control = with(Control_File, "   0         0.000   0   5   0\n", "   0         0.000   0   5   1\n");
  control = with(control, "P n m a",
                 "!Jvi Jdi Hel Sol Mom Ter  Brind   RMua    RMub    RMuc   Jtyp  Nsp_Ref Ph_Shift N_Domains\n"
                 "   0   0   0   0   0   0  0.0000 250.0000-150.0000  0.0000    1      0      0      0\n!\nP n m a");
  control = with(control, " 10  0.01", "  2  0.01");
  std::ofstream(suite_testing::scratch_file("sxtal.pcr")) << control;
  for (int run = 1; run <= 2; ++run) {
    const auto [status, screen] = run_qvrun("sxtal");
    ASSERT_EQ(status, 0) << "run " << run << "\n" << screen;
  }
  const std::string pcr = read_file(suite_testing::scratch_file("sxtal.pcr"));
  EXPECT_EQ(pcr.find('*'), std::string::npos) << pcr;
  const std::vector<float> more = numbers_after(pcr, "RMub");
  ASSERT_GE(more.size(), 10u) << pcr;
  EXPECT_FLOAT_EQ(more[7], 250.0f);
  EXPECT_FLOAT_EQ(more[8], -150.0f);
}

// The batch column of a SHELX file read as the code column numbers scale
// factors that the job does not refine: the run says so once, with the
// codes it found and the scale factors it refines.
TEST_F(Qvrun_Sxtal, BatchCodesOfFixedScaleFactorsAreTold) {
  const std::string warning = "Codes found: 1 2 3";
  for (const int batches : {3, 1}) {
    write_intensities("sxtal1.hkl", 1, true, 0.5f, 0.0f, batches);
    std::ofstream(suite_testing::scratch_file("sxtal.pcr")) << with(Control_File, " 10  0.01", "  1  0.01");
    const auto [status, screen] = run_qvrun("sxtal");
    EXPECT_EQ(status, 0) << screen;
    EXPECT_EQ(occurrences(screen, warning), batches == 3 ? 1u : 0u) << screen;
    if (batches == 3) {
      EXPECT_NE(screen.find("Scale factors refined: Sc1"), std::string::npos) << screen;
      EXPECT_NE(screen.find("The reflections of the codes 2 3 are scaled by fixed scale factors"), std::string::npos);
    }
  }
}

// The six scale factors of the scale line (slots 1 to 5 and 12) are listed
// as the run starts, in their order.
TEST_F(Qvrun_Sxtal, TheStartListingShowsTheSixScaleFactors) {
  write_intensities("sxtal1.hkl", 1, true, 0.5f, 0.0f, 6);
  std::string job = with(Control_File, " 10  0.01", "  1  0.01");
  job = with(job, "  1.500       0.000       0.000       0.000       0.000       0.000\n",
             "  1.500       1.100       1.200       1.300       1.400       1.600   6\n");
  std::ofstream(suite_testing::scratch_file("sxtal.pcr")) << job;
  const auto [status, screen] = run_qvrun("sxtal");
  ASSERT_EQ(status, 0) << screen;
  const std::string listing = suite_testing::read_file(suite_testing::scratch_file("sxtal.out"));
  EXPECT_NE(listing.find(" => Scale factors ( 1: 6) :      1.50000     1.10000     1.20000     1.30000     1.40000"
                         "     1.60000\n"),
            std::string::npos)
      << listing;
}

// A WGHT line without its keyword is not taken: the run says so, and the
// default weights that replace it are what the control file gets back.
TEST_F(Qvrun_Sxtal, WeightingLineWithoutItsKeywordIsTold) {
  write_intensities("sxtal1.hkl");
  const std::string job = "   1   5   1   0   0   0   0   0   0   0   0   0   0   0   1   0   0   0   0\n";
  const struct {
    const char* line;
    bool told;
    const char* written;
  } cases[] = {
      {"WGHT  0.05 0.0 0.0 0.0 0.0 0.3333\n", true, "WGHT    0.1000   0.0000   0.0000   0.0000   0.0000   0.3333  fixed"},
      {"WGHT  0.05 0.0 0.0 0.0 0.0 0.3333 fixed\n", false,
       "WGHT    0.0500   0.0000   0.0000   0.0000   0.0000   0.3333  fixed"},
  };
  for (const auto& c : cases) {
    std::string control = with(Control_File, job, "   1   5   1   0   0   0   0   0   3   0   0   0   0   0   1   0   0   0   0\n" +
                                                      std::string(c.line));
    control = with(control, " 10  0.01", "  1  0.01");
    std::ofstream(suite_testing::scratch_file("sxtal.pcr")) << control;
    const auto [status, screen] = run_qvrun("sxtal");
    EXPECT_EQ(status, 0) << screen;
    EXPECT_EQ(screen.find("the WGHT line at line 4 of the control file lacks") != std::string::npos, c.told) << screen;
    EXPECT_NE(read_file(suite_testing::scratch_file("sxtal.pcr")).find(c.written), std::string::npos)
        << read_file(suite_testing::scratch_file("sxtal.pcr"));
  }
}

}  // namespace

namespace {

// The number that follows the last occurrence of the label in the text.
double Last_Number(const std::string& text, const std::string& label) {
  const std::size_t at = text.rfind(label);
  return at == std::string::npos ? -1e30 : std::stod(text.substr(at + label.size()));
}

// Runs the job of sxtal1.hkl with its Fourier file merged at the end (Fou
// 5); the exit status.
int run_with_merge() {
  std::string pcr = Control_File;
  const std::string flags = "   0   0   1   0   1   0   0   0   0   1   0   0   0   0   0   0   0";
  if (pcr.find(flags) == std::string::npos) return -1;
  pcr.replace(pcr.find(flags), flags.size(), "   0   0   1   0   1   0   0   0   0   1   0   0   0   0   5   0   0");
  std::ofstream(suite_testing::scratch_file("sxtal.pcr")) << pcr;
  int status = -1;
  const suite_testing::in_scratch_dir here;
  EXPECT_TRUE(runtime_system::execute_program_to_file(QVRUN_PROGRAM, {"sxtal"}, "screen.log", &status));
  return status;
}

// Equivalent reflections of the known structure, each measured twice ((h k l)
// and (h -k l) with noise of their own), merged at the end of the run (Fou
// 5): the data-reduction listing groups each pair, its means and internal
// agreement are those of the reflection lines it lists, recomputed here, and
// the Fourier file keeps one line per unique reflection.
TEST_F(Qvrun_Sxtal, EquivalentReflectionsAreMergedAtTheEnd) {
  write_intensities("sxtal1.hkl", 1, true, 0.35f, 0.0f, 1, true);
  ASSERT_EQ(run_with_merge(), 0) << read_file(suite_testing::scratch_file("screen.log"));
  const std::string mrg = read_file(suite_testing::scratch_file("sxtal.mrg"));
  ASSERT_EQ(mrg.rfind(" DATA REDUCTION FILE \n", 0), 0u) << mrg.substr(0, 500);
  std::istringstream lines(mrg);
  std::vector<std::pair<double, double>> members;  // F, sigma of the lines of the group being read
  int groups = 0, read = 0;
  double T = 0, U = 0;
  for (std::string line; std::getline(lines, line);) {
    std::istringstream words(line);
    if (line.rfind("   =>", 0) == 0) {
      std::string marker;
      int h, k, l, neqv, ini, fin;
      double mean, sigma;
      ASSERT_TRUE(words >> marker >> h >> k >> l >> neqv >> ini >> fin >> mean >> sigma) << line;
      ASSERT_EQ(neqv, 2) << line;
      ASSERT_EQ(members.size(), 2u) << line;
      // weights 1/sigma^2; a zero value has no deviation in the Fourier file and weighs all
      const bool exact = std::any_of(members.begin(), members.end(), [](const auto& m) { return m.second == 0; });
      double w = 0, wf = 0, a = 0;
      for (const auto& [F, sig] : members) {
        const double weight = exact ? (sig == 0 ? 1.0 : 0.0) : 1 / (sig * sig);
        w += weight, wf += weight * F, a += sig;
      }
      // the listed sigmas have three decimals: the weights recomputed from them are near
      const double lo = std::min(members[0].first, members[1].first), hi = std::max(members[0].first, members[1].first);
      EXPECT_GE(mean, lo - 1e-3) << line;
      EXPECT_LE(mean, hi + 1e-3) << line;
      EXPECT_NEAR(mean, wf / w, 1e-3 + 0.1 * (hi - lo)) << line;
      EXPECT_GE(sigma + 1e-3, a / (fin - ini)) << line;
      for (const auto& [F, sig] : members) T += F, U += std::abs(mean - F);
      ++groups;
      members.clear();
      continue;
    }
    int number, h, k, l;
    double F, sig, s;
    if (words >> number >> h >> k >> l >> F >> sig >> s && words.eof()) {
      members.emplace_back(F, sig);
      ++read;
    }
  }
  EXPECT_GT(groups, 20);
  EXPECT_EQ(Last_Number(mrg, " => Number of reflections read               : "), read);
  EXPECT_EQ(Last_Number(mrg, " => Number of valid independent   reflections: "), groups);
  EXPECT_EQ(Last_Number(mrg, " => Number of equivalent          reflections: "), read);
  EXPECT_NEAR(Last_Number(mrg, " => R-internal for equivalent reflections (%): "), 100 * U / T, 0.011);
  std::istringstream fou(read_file(suite_testing::scratch_file("sxtal.fou")));
  int unique = 0;
  for (std::string line; std::getline(fou, line);) ++unique;
  EXPECT_EQ(unique, groups);
}

// Reflections that P n m a makes absent (0kl with k + l odd, hk0 with h odd,
// h00, 0k0 and 00l with odd indices, as International Tables give them),
// measured and listed with the others, are left out of the Fourier file and
// so of its merge: the merge once dropped the a-glide ones (their deviation
// written as asterisks) and kept 1 0 0, 0 1 0 and 0 0 1 with F 0. Every
// allowed reflection is there, once.
TEST_F(Qvrun_Sxtal, TheFourierMergeLeavesOutEveryAbsence) {
  const auto absent = [](int h, int k, int l) {
    return (h == 0 && (k + l) % 2 != 0) || (l == 0 && h % 2 != 0) || (k == 0 && l == 0 && h % 2 != 0) ||
           (h == 0 && l == 0 && k % 2 != 0) || (h == 0 && k == 0 && l % 2 != 0);
  };
  std::string hkl = "PbSO4 with its absences\n(3i4,2f14.3,i4)\n!  Lambda  Itypdata  iPow\n 1.0000 0 0\n";
  std::set<std::tuple<int, int, int>> allowed;
  for (int h = 0; h <= 3; ++h)
    for (int k = 0; k <= 3; ++k)
      for (int l = 0; l <= 3; ++l) {
        const double s = 0.5 * std::sqrt(std::pow(h / 8.48, 2) + std::pow(k / 5.398, 2) + std::pow(l / 6.958, 2));
        if (s < 0.02 || s > 0.3) continue;
        hkl += runtime_format::format_line("(3i4,2f14.3,i4)", h, k, l, 100.0f, 2.0f, 1) + "\n";
        if (!absent(h, k, l)) allowed.insert({h, k, l});
      }
  std::ofstream(suite_testing::scratch_file("sxtal1.hkl")) << hkl << "   0   0   0\n";
  ASSERT_EQ(run_with_merge(), 0) << read_file(suite_testing::scratch_file("screen.log"));
  std::istringstream fou(read_file(suite_testing::scratch_file("sxtal.fou")));
  std::set<std::tuple<int, int, int>> merged;
  for (std::string line; std::getline(fou, line);) {
    int h = 0, k = 0, l = 0;
    std::istringstream(line) >> h >> k >> l;
    EXPECT_FALSE(absent(h, k, l)) << line;
    EXPECT_TRUE(merged.insert({h, k, l}).second) << line;
  }
  EXPECT_EQ(merged, allowed);
  const std::string mrg = read_file(suite_testing::scratch_file("sxtal.mrg"));
  EXPECT_EQ(Last_Number(mrg, " => Number of reflections read               : "), double(allowed.size()));
}

// The Fourier file of F and sigma(F) (Fou 2) gives each reflection the
// deviation of its amplitude from that of its measured intensity,
// sqrt(Fo^2 + sigma(I)/k) - Fo with k = I/Fo^2 its scale, where it wrote a
// figure that the floor of 0.001 Fo hid (0.09 for an Fo of 88.35 whose
// intensity gives 4.06); a SHELX program weighing by it took the strong
// reflections tens of times too high.
TEST_F(Qvrun_Sxtal, TheAmplitudesOfTheFourierFileCarryTheDeviationOfTheirIntensity) {
  write_intensities("sxtal1.hkl");
  std::map<std::tuple<int, int, int>, std::pair<double, double>> measured;  // I, sigma(I)
  {
    std::istringstream in(read_file(suite_testing::scratch_file("sxtal1.hkl")));
    std::string line;
    for (int skip = 0; skip < 4; ++skip) std::getline(in, line);
    while (std::getline(in, line)) {
      int h = 0, k = 0, l = 0;
      double I = 0, sigma = 0;
      if (std::istringstream(line) >> h >> k >> l >> I >> sigma) measured[{h, k, l}] = {I, sigma};
    }
  }
  std::string pcr = Control_File;
  const std::string flags = "   0   0   1   0   1   0   0   0   0   1   0   0   0   0   0   0   0";
  ASSERT_NE(pcr.find(flags), std::string::npos);
  pcr.replace(pcr.find(flags), flags.size(), "   0   0   1   0   1   0   0   0   0   1   0   0   0   0   2   0   0");
  std::ofstream(suite_testing::scratch_file("sxtal.pcr")) << pcr;
  {
    int status = -1;
    const suite_testing::in_scratch_dir here;
    ASSERT_TRUE(runtime_system::execute_program_to_file(QVRUN_PROGRAM, {"sxtal"}, "screen.log", &status));
    ASSERT_EQ(status, 0) << read_file("screen.log");
  }
  std::istringstream fou(read_file(suite_testing::scratch_file("sxtal.fou")));
  int compared = 0;
  for (std::string line; std::getline(fou, line);) {
    if (line.size() < 28 || line.find_first_not_of(" -0123456789.") != std::string::npos) continue;
    const int h = std::stoi(line.substr(0, 4)), k = std::stoi(line.substr(4, 4)), l = std::stoi(line.substr(8, 4));
    const double Fo = std::stod(line.substr(12, 8)), sF = std::stod(line.substr(20, 8));
    const auto m = measured.find({h, k, l});
    if (m == measured.end() || Fo < 2.0 || m->second.first <= 0.0) continue;
    const auto [I, sigma] = m->second;
    const double expected = Fo * (std::sqrt(1.0 + sigma / I) - 1.0);
    EXPECT_NEAR(sF, expected, 0.006 + 0.01 * expected) << line;
    ++compared;
  }
  EXPECT_GT(compared, 25);
}

// Polarised neutrons on bcc iron through qvrun: flipping ratios made by hand
// from the published <j0> of Fe0 for a moment of 2.2 refine the weight of an
// "MPOL" atom from 1.8 to 2.2, and the spin-density grid written at the end
// (Fou 4) holds at the origin the sum of F_M / V over the reflections up to
// sin(theta)/lambda = 1. With the atom described as a hydrogen-like 3d_z2
// orbital instead, the form factor the run lists is the one integrated here.
constexpr const char* Flipping_Control = R"(COMM Fe flipping ratios
!Job Npr Nph Nba Nex Nsc Nor Dum Iwg Ilo Ias Res Ste Nre Cry Uni Cor Opt Aut
   1   5   1   0   0   0   0   0   0   0   0   0   0   0   1   0   0   0   0
!
!Ipr Ppl Ioc Mat Pcr Ls1 Ls2 Ls3 NLI Prf Ins Rpa Sym Hkl Fou Sho Ana
   0   0   1   0   1   0   0   0   0   1   0   0   0   0   4   0   0
!
!NCY  Eps  R_at  R_an  R_pr  R_gl     Thmin       Step       Thmax    PSD    Sent0
 10  0.01  1.00  1.00  1.00  1.00     0.0000   0.020000     0.8000   0.000   0.000
!
       1    !Number of refined parameters
!-------------------------------------------------------------------------------
!  Data for PHASE number:   1  ==> Current R_Bragg for Pattern#  1:     0.00
!-------------------------------------------------------------------------------
Fe
!
!Nat Dis Ang Pr1 Pr2 Pr3 Jbt Irf Isy Str Furth       ATZ    Nvk Npr More
   1   0   0 0.0 0.0 1.0  10   4   0   0   0         0.000   0   5   0
!
I m -3 m                 <--Space group symbol
!Atom   Typ  Mag Vek    X        Y        Z     Biso       Occ     N_t Spc /Codes
Fe0     MPOL   0   0  0.00000  0.00000  0.00000  0.35000   0.02083   4   0
                  0.00     0.00     0.00     0.00     0.00
   1.80000  0.00000  0.00000  0.00000  0.00000  0.00000  0.00000
     11.00     0.00     0.00     0.00     0.00     0.00     0.00
   0.00000  0.00000  0.00000  0.00000  0.00000  0.00000  0.00000
      0.00     0.00     0.00     0.00     0.00     0.00     0.00
!-------> Scale, Extinction and  Cell Parameters for Pattern #  1
!  Scale Factors
  1.000       0.000       0.000       0.000       0.000       0.000
       0.00        0.00        0.00        0.00        0.00        0.00
!  Extinction Parameters
 0.000      0.000      0.000      0.000      0.000      0.000      0.000      0
       0.00       0.00       0.00       0.00       0.00       0.00       0.00
   2.866500   2.866500   2.866500  90.000000  90.000000  90.000000
    0.00000    0.00000    0.00000    0.00000    0.00000    0.00000
     0.00000     0.00000     0.00000     0.00000     0.00000
        0.00        0.00        0.00        0.00        0.00
)";

struct Fe_Flipping {
  static constexpr double a = 2.8665, b = 0.945, Pp = 0.95, Pm = 0.90, occ = 0.02083;
  static constexpr double J0[7] = {0.0706, 35.008, 0.3589, 15.358, 0.5819, 5.561, -0.0114};  // Fe0 <j0>
  static double j0(double s2) {
    return J0[0] * std::exp(-J0[1] * s2) + J0[2] * std::exp(-J0[3] * s2) + J0[4] * std::exp(-J0[5] * s2) + J0[6];
  }
  static std::string ratios(double mu) {
    std::string text = "Fe flipping ratios\n(3i4,2f12.5,i4)\n 0.8400 2 0 0.95 0.90 1\n";
    for (int i = 0; i < 3; ++i) text += i == 0 ? " 0.348857 0 0\n" : i == 1 ? " 0 0.348857 0\n" : " 0 0 0.348857\n";
    const int hkl[][3] = {{1, 1, 0}, {2, 0, 0}, {2, 1, 1}, {2, 2, 0}, {3, 1, 0}, {2, 2, 2},
                          {1, 0, 1}, {0, 2, 0}, {1, 2, 1}, {3, 2, 1}, {1, 1, 2}, {0, 1, 1}};
    for (const auto& h : hkl) {
      const double n2 = h[0] * h[0] + h[1] * h[1] + h[2] * h[2], s2 = n2 / (4 * a * a), q2 = 1 - h[2] * h[2] / n2;
      const double g = 0.269542 * mu * j0(s2) / b;
      const double R = (1 + q2 * g * g + 2 * Pp * q2 * g) / (1 + q2 * g * g - 2 * Pm * q2 * g);
      text += runtime_format::format_line("(3i4,2f12.5,i4)", h[0], h[1], h[2], R, 0.002 * R, 1) + "\n";
    }
    return text;
  }
};

TEST_F(Qvrun_Sxtal, FlippingRatiosRefineTheFormFactorAndGiveTheSpinDensity) {
  using F = Fe_Flipping;
  std::ofstream(suite_testing::scratch_file("fe.int")) << F::ratios(2.2);
  std::ofstream(suite_testing::scratch_file("fe.pcr")) << Flipping_Control;
  {
    const auto [status, screen] = run_qvrun("fe");
    ASSERT_EQ(status, 0) << screen;
    EXPECT_NE(screen.find("Convergence reached at this CYCLE"), std::string::npos) << screen;
    EXPECT_NE(screen.find(" => Generating binary file with calculated spin density ..."), std::string::npos);
    const std::string pcr = read_file(suite_testing::scratch_file("fe.pcr"));
    const std::size_t at = pcr.find("<-FormFactor");
    ASSERT_NE(at, std::string::npos) << pcr;
    EXPECT_NEAR(std::stof(pcr.substr(pcr.rfind('\n', at) + 1)), 2.2f, 2e-4f) << pcr;
  }
  // the grid: 2.8665 / 0.2 = 14 points raised to 16 on each axis
  std::ifstream grid(suite_testing::scratch_file("fe_dens.pgrid"), std::ios::binary);
  std::vector<char> bytes((std::istreambuf_iterator<char>(grid)), std::istreambuf_iterator<char>());
  ASSERT_EQ(bytes.size(), 16u + 80u + 32u + 24u + 4u * 4096u);
  const auto int_at = [&](std::size_t o) { std::int32_t v; std::memcpy(&v, &bytes[o], 4); return v; };
  EXPECT_EQ(std::string(&bytes[16], 33), "Spin Density Generated by Quarvel");
  EXPECT_EQ(bytes[95], '\n');
  for (int k = 0; k < 3; ++k) EXPECT_EQ(int_at(112 + 4 * k), 16);
  float rho0 = 0.0f;
  std::memcpy(&rho0, &bytes[152], 4);
  double sum = 0.0;
  for (int h = -6; h <= 6; ++h)
    for (int k = -6; k <= 6; ++k)
      for (int l = -6; l <= 6; ++l) {
        const double s2 = (h * h + k * k + l * l) / (4 * F::a * F::a);
        if ((h + k + l) % 2 != 0 || s2 > 1.0 || (h == 0 && k == 0 && l == 0)) continue;
        // 24 operators x 2 (centre) x 2 (I centring) of one atom at the origin
        sum += F::occ * std::exp(-0.35 * s2) * 0.269542 * 2.2 * F::j0(s2) * 96 / (F::a * F::a * F::a);
      }
  EXPECT_NEAR(rho0, sum, 2e-5 * sum);
  {
    // A folder in the place of the file: the run says the file cannot be written.
    std::filesystem::remove(suite_testing::scratch_file("fe_dens.pgrid"));
    std::filesystem::create_directory(suite_testing::scratch_file("fe_dens.pgrid"));
    std::ofstream(suite_testing::scratch_file("fe.pcr")) << Flipping_Control;
    const auto [status, screen] = run_qvrun("fe");
    EXPECT_NE(screen.find(" => The spin density file cannot be written: Error opening the file: fe_dens"),
              std::string::npos)
        << screen;
    std::filesystem::remove(suite_testing::scratch_file("fe_dens.pgrid"));
  }

  // A 3d_z2 orbital, hydrogen-like with Zeff 6, seen along its local z axis:
  // 0.269542 Occ (<j0> - 10/7 <j2> + 18/7 <j4>), <jL> of r^6 exp(-2 Zeff r / 3 a0).
  std::string control = with(Flipping_Control, "Fe0     MPOL", "Fe0     QUAD");
  control = with(control, "   1.80000  0.00000", "   2.00000  0.00000");
  control = with(control, "     11.00     0.00     0.00     0.00     0.00     0.00     0.00\n   0.00000  0.00000  0.00000  0.00000  0.00000  0.00000  0.00000",
                 "      0.00     0.00     0.00     0.00     0.00     0.00     0.00\n 725.00000  1.00000-725.00000  6.00000  0.00000  0.00000  0.00000");
  control = with(control, "      0.00     0.00     0.00     0.00     0.00     0.00     0.00\n!-------> Scale",
                 "      0.00     0.00     0.00     0.00     0.00     0.00     0.00\n   3   3   0   0   0   0\n"
                 "   0.00000  0.00000  0.00000  0.00000\n!-------> Scale");
  control = with(control, "       1    !Number", "       0    !Number");
  std::ofstream(suite_testing::scratch_file("fe.pcr")) << control;
  const auto [status, screen] = run_qvrun("fe");
  ASSERT_EQ(status, 0) << screen;
  const std::string listing = read_file(suite_testing::scratch_file("fe.out"));
  const std::vector<float> values = numbers_after(listing, "100 values starting at sinTheta/Lambda=0.01");
  ASSERT_GE(values.size(), 10u) << listing;
  const double beta = 2 * 6.0 / (3 * 0.52917725);
  const auto radial = [&](int L, double Q) {  // Simpson over 0..20 A
    double num = 0.0, den = 0.0;
    const int n = 4000;
    for (int i = 0; i <= n; ++i) {
      const double r = 20.0 * i / n, w = (i == 0 || i == n) ? 1 : (i % 2 ? 4 : 2), d = std::pow(r, 6) * std::exp(-beta * r);
      num += w * d * std::sph_bessel(L, Q * r);
      den += w * d;
    }
    return num / den;
  };
  for (int i : {0, 4, 9}) {
    const double Q = 4 * std::numbers::pi * 0.01 * (i + 1);
    const double f = 0.269542 * 2.0 * (radial(0, Q) - 10.0 / 7 * radial(2, Q) + 18.0 / 7 * radial(4, Q));
    EXPECT_NEAR(values[static_cast<std::size_t>(i)], f, 1e-5) << i;
  }
  // the phase angles come back reduced modulo 360, their sign kept
  const std::string pcr = read_file(suite_testing::scratch_file("fe.pcr"));
  const std::vector<float> second = numbers_after(pcr, "! Phi(21-)    A(20+)  Phi(20+)      Zeff");
  ASSERT_GE(second.size(), 4u) << pcr;
  EXPECT_FLOAT_EQ(second[0], 5.0f);
  EXPECT_FLOAT_EQ(second[2], -5.0f);
}

}  // namespace

namespace {

// A simulation run (Cry 4) reads no reflection file: its wavelength and
// orientation matrix come from the settings line at the end of the control
// file. The calculated file it writes is an integrated-intensity file that a
// refinement reads back to the model it was simulated from.
TEST_F(Qvrun_Sxtal, SimulatedIntensitiesReadBackToTheirModel) {
  std::string sim = with(Control_File, "   0   0   0   0   1   0   0   0   0", "   0   0   0   0   4   0   0   0   0");
  sim = with(sim, "       5    !Number", "       0    !Number");
  sim += "! Parameters for Single X-tal calculations\n"
         "! Lambda   itypd    ipow    Polarp    Polarm  UB_mat\n"
         "  1.2000       0       0   0.00000   0.00000    1\n"
         "! UB_matrix\n"
         "    0.117925    0.000000    0.000000\n"
         "    0.000000    0.185254    0.000000\n"
         "    0.000000    0.000000    0.143720\n";
  std::ofstream(suite_testing::scratch_file("sim.pcr")) << sim;
  int status = -1;
  {
    const suite_testing::in_scratch_dir here;
    ASSERT_TRUE(runtime_system::execute_program_to_file(QVRUN_PROGRAM, {"sim"}, "screen.log", &status));
  }
  ASSERT_EQ(status, 0) << read_file(suite_testing::scratch_file("screen.log"));
  const std::string listing = read_file(suite_testing::scratch_file("sim.out"));
  EXPECT_EQ(listing.find("NaN"), std::string::npos);
  EXPECT_NE(listing.find(" =>    RF2 -factor :   0.00"), std::string::npos) << listing.substr(listing.size() - 3000);
  const std::string calculated = read_file(suite_testing::scratch_file("sim.int"));
  const std::vector<std::string> lines = lines_of(calculated);
  ASSERT_GT(lines.size(), 200u) << calculated.substr(0, 2000);
  EXPECT_EQ(lines[3], "  1.2000       0       0   0.00000   0.00000    1");
  EXPECT_EQ(lines[4], "   0.1179   0.0000   0.0000");

  // refined back from a displaced Pb x and scale
  std::filesystem::copy_file(suite_testing::scratch_file("sim.int"), suite_testing::scratch_file("sxtal1.hkl"),
                             std::filesystem::copy_options::overwrite_existing);
  std::string refine = with(Control_File, "Pb     PB      0.20000", "Pb     PB      0.21000");
  refine = with(refine, "  1.500       0.000", "  1.200       0.000");
  std::ofstream(suite_testing::scratch_file("sxtal.pcr")) << refine;
  {
    const suite_testing::in_scratch_dir here;
    ASSERT_TRUE(runtime_system::execute_program_to_file(QVRUN_PROGRAM, {"sxtal"}, "screen.log", &status));
  }
  ASSERT_EQ(status, 0) << read_file(suite_testing::scratch_file("screen.log"));
  const std::string pcr = read_file(suite_testing::scratch_file("sxtal.pcr"));
  EXPECT_NEAR(atom_value(pcr, "Pb", 1), 0.2f, 2e-4f) << pcr;
  EXPECT_NEAR(atom_value(pcr, "S", 3), 0.695f, 2e-4f);
  EXPECT_NEAR(numbers_after(pcr, "!   Sc1").at(0), 1.5f, 0.003f) << pcr;
}

// The reflection file that a powder run writes for a single-crystal program
// (Hkl 4; the PbSO4 example): its format line states the columns of its
// records, and the file read back as it stands as the integrated intensities
// of a single crystal gives every reflection with the F2 written (the read
// stopped at the format line, after the lines of the phase and its cell,
// and the line stated 12 columns for F2 and sigma where the records hold 14).
TEST_F(Qvrun_Sxtal, TheReflectionFileOfAPowderRunReadsBackAsItsIntensities) {
  namespace fs = std::filesystem;
  for (const char* file : {"pbso4.pcr", "PBSO4.CWN"})
    fs::copy_file(fs::path(PBSO4_EXAMPLE) / file, suite_testing::scratch_path() / file,
                  fs::copy_options::overwrite_existing);
  const std::string pcr = with(read_file(suite_testing::scratch_file("pbso4.pcr")),
                               "   0   0   1   0   4   0   3  12   0   0   0", "   0   0   1   0   4   0   3  12   4   0   0");
  std::ofstream(suite_testing::scratch_file("pbso4.pcr")) << pcr;
  const auto [status, screen] = run_qvrun("pbso4");
  ASSERT_EQ(status, 0) << screen;
  const std::vector<std::string> file = lines_of(read_file(suite_testing::scratch_file("pbso4.hkl")));
  ASSERT_GT(file.size(), 150u);
  EXPECT_EQ(file[0].rfind(">Phase no.:   1 PbSO4", 0), 0u) << file[0];
  EXPECT_EQ(file[1].rfind("!  SPGR: P n m a;  CELL:", 0), 0u) << file[1];
  ASSERT_EQ(file[2], "(3i4,2f14.4,i4)");
  EXPECT_EQ(file[3], "  1.9090   0   0");
  // each record by the columns of its format line, and as the words of the line
  std::map<std::array<int, 3>, double> written;
  for (std::size_t i = 4; i < file.size(); ++i) {
    const std::string& r = file[i];
    ASSERT_EQ(r.size(), 44u) << r;
    const std::array<int, 3> h{std::stoi(r.substr(0, 4)), std::stoi(r.substr(4, 4)), std::stoi(r.substr(8, 4))};
    const double f2 = std::stod(r.substr(12, 14)), sigma = std::stod(r.substr(26, 14));
    EXPECT_EQ(std::stoi(r.substr(40, 4)), 1) << r;
    std::istringstream words(r);
    std::array<int, 3> wh{};
    double wf2 = 0, ws = 0;
    words >> wh[0] >> wh[1] >> wh[2] >> wf2 >> ws;
    EXPECT_EQ(wh, h) << r;
    EXPECT_EQ(wf2, f2) << r;
    EXPECT_EQ(ws, sigma) << r;
    written[h] = f2;
  }
  // the file as the single crystal's intensities, the job's refinement left out
  fs::copy_file(suite_testing::scratch_file("pbso4.hkl"), suite_testing::scratch_file("sxtal1.hkl"),
                fs::copy_options::overwrite_existing);
  std::ofstream(suite_testing::scratch_file("sxtal.pcr")) << with(Control_File, " 10  0.01", "  0  0.01");
  const auto [read_status, read_screen] = run_qvrun("sxtal");
  ASSERT_EQ(read_status, 0) << read_screen;
  const std::vector<std::string> listing = lines_of(read_file(suite_testing::scratch_file("sxtal.out")));
  const auto head = std::find_if(listing.begin(), listing.end(), [](const std::string& l) {
    return l.rfind("   h   k   l ivk   cod      F2obs         F2cal", 0) == 0;
  });
  ASSERT_NE(head, listing.end());
  std::map<std::array<int, 3>, double> read;
  for (auto l = head + 1; l != listing.end(); ++l) {
    std::istringstream words(*l);
    std::array<int, 3> h{};
    int ivk = 0, code = 0;
    double f2 = 0;
    if (!(words >> h[0] >> h[1] >> h[2] >> ivk >> code >> f2)) break;
    read[h] = f2;
  }
  ASSERT_EQ(read.size(), written.size());
  for (const auto& [h, f2] : written) {
    ASSERT_TRUE(read.count(h)) << h[0] << " " << h[1] << " " << h[2];
    EXPECT_NEAR(read[h], f2, 5e-5) << h[0] << " " << h[1] << " " << h[2];
  }
}

// The simulation of the job above at 1.2 A, with its sin(theta)/lambda
// range and scale replaced.
std::string simulation(const std::string& range, const std::string& scale) {
  std::string sim = with(Control_File, "   0   0   0   0   1   0   0   0   0", "   0   0   0   0   4   0   0   0   0");
  sim = with(sim, "       5    !Number", "       0    !Number");
  sim = with(sim, "     0.0000   0.020000     0.5000", range);
  sim = with(sim, "  1.500       0.000", scale);
  return sim + "! Lambda   itypd    ipow    Polarp    Polarm  UB_mat\n"
               "  1.2000       0       0   0.00000   0.00000    1\n"
               "    0.117925    0.000000    0.000000\n"
               "    0.000000    0.185254    0.000000\n"
               "    0.000000    0.000000    0.143720\n";
}

// The reflections that a wavelength of 1.2 A reaches lie within
// sin(theta)/lambda = 1/1.2: a range beyond it is refused, one that passes it
// ends there (range 0 to 2 stopped on 20001 reflections, more than MaxREFLX;
// 10 to 150 listed 63 reflections of sin(theta)/lambda 4 and more, of F2 0).
// Intensities of 1E8 and more, a scale of 1.5E8, keep their columns of the
// listing apart and are written whole into the calculated file, which a
// refinement reads back to its scale (they ran together, and filled the
// file with asterisks that its reading refused).
TEST_F(Qvrun_Sxtal, ASimulationListsWhatItsWavelengthReachesEachValueApart) {
  std::ofstream(suite_testing::scratch_file("sim.pcr")) << simulation("    10.0000   0.020000   150.0000", "  1.500");
  auto [status, screen] = run_qvrun("sim");
  EXPECT_EQ(status, 1);
  EXPECT_NE(screen.find(" => The range of sin(theta)/lambda, 10.0000 to 150.0000, of the range line lies beyond "
                        "1/Lambda = 0.833333, the most that the wavelength 1.2000 A reaches: no reflection can be "
                        "simulated"),
            std::string::npos)
      << screen;

  std::ofstream(suite_testing::scratch_file("sim.pcr")) << simulation("     0.0000   0.020000     2.0000", "  1.5E+8");
  std::tie(status, screen) = run_qvrun("sim");
  ASSERT_EQ(status, 0) << screen;
  EXPECT_NE(screen.find(" ends at 1/Lambda = 0.833333"), std::string::npos) << screen;
  const std::vector<std::string> listing = lines_of(read_file(suite_testing::scratch_file("sim.out")));
  const auto head = std::find_if(listing.begin(), listing.end(),
                                 [](const std::string& l) { return l.find("   h   k   l ivk   cod      F2obs") == 0; });
  ASSERT_NE(head, listing.end());
  std::size_t columns = 0, rows = 0;
  std::istringstream names(*head);
  for (std::string name; names >> name;) ++columns;
  double largest = 0.0, s_max = 0.0;
  for (auto line = head + 1; line != listing.end() && line->size() > 100; ++line, ++rows) {
    std::istringstream words(*line);
    std::vector<double> v;
    for (double x = 0.0; words >> x;) v.push_back(x);
    ASSERT_TRUE(words.eof()) << *line;
    ASSERT_EQ(v.size(), columns) << *line;
    EXPECT_EQ(v[5], v[6]) << *line;
    largest = std::max(largest, v[5]);
    s_max = std::max(s_max, v[10]);
  }
  EXPECT_GT(rows, 5000u);
  EXPECT_GT(largest, 1.0e9);
  EXPECT_LE(s_max, 1.0 / 1.2);
  EXPECT_GT(s_max, 0.82);
  const std::string calculated = read_file(suite_testing::scratch_file("sim.int"));
  EXPECT_EQ(calculated.find('*'), std::string::npos);

  std::filesystem::copy_file(suite_testing::scratch_file("sim.int"), suite_testing::scratch_file("sxtal1.hkl"),
                             std::filesystem::copy_options::overwrite_existing);
  std::ofstream(suite_testing::scratch_file("sxtal.pcr")) << with(Control_File, "  1.500       0.000", "  1.2E+8      0.000");
  std::tie(status, screen) = run_qvrun("sxtal");
  ASSERT_EQ(status, 0) << screen;
  EXPECT_NEAR(numbers_after(read_file(suite_testing::scratch_file("sxtal.pcr")), "!   Sc1").at(0), 1.5e8, 1.5e4);
}

}  // namespace

namespace {

// Rigid bodies in a simulation: two groups (a Z-matrix and a spherical one)
// and a free anisotropic atom, whose values come from the rigid-body value
// routine without derivatives.
constexpr const char* Rigid_Simulation = R"(COMM Two molecules and a free atom, simulated
!Job Npr Nph Nba Nex Nsc Nor Dum Iwg Ilo Ias Res Ste Nre Cry Uni Cor Opt Aut
   3   0   1   0   0   0   0   0   0   0   0   0   0   0   4   0   0   0   0
!
!Ipr Ppl Ioc Mat Pcr Ls1 Ls2 Ls3 NLI Prf Ins Rpa Sym Hkl Fou Sho Ana
   0   0   1   0   1   0   4   0   0   1   0   0   0   0   0   0   0
!
!NCY  Eps  R_at  R_an  R_pr  R_gl     Thmin       Step       Thmax    PSD    Sent0
  1  0.01  1.00  1.00  1.00  1.00      0.0000   0.020000     0.5000   0.000   0.000
!
!
       0    !Number of refined parameters
!-------------------------------------------------------------------------------
!  Data for PHASE number:   1  ==> Current R_Bragg for Pattern#  1:     0.00
!-------------------------------------------------------------------------------
Two molecules and a free atom
!
!Nat Dis Ang Pr1 Pr2 Pr3 Jbt Irf Isy Str Furth       ATZ    Nvk Npr More
   6   0   0 0.0 0.0 0.0   4   4   0   0   1         0.000   0   5   0
!
P 21/c                   <--Space group symbol
!Atom   Typ       x        y        z         B      Occ       P6     THETA     PHI  Spc
!     dist   Bond-ang  Torsion-ang  X0       Y0       Z0      CHI    Connectiv DEG  KIND
C1     C       0.00000  0.00000  0.00000  1.00000  1.00000  4.00000   30.000   45.000  0
                  0.00     0.00     0.00     0.00     0.00     0.00     0.00     0.00
    0.00000    0.000    0.000  0.25000  0.25000  0.25000   10.000    0.000     1     0
       0.00     0.00     0.00    31.00    41.00    51.00     0.00
C2     C       0.00000  0.00000  0.00000  1.00000  1.00000  1.00000  0.00000  0.00000  0
                  0.00     0.00     0.00     0.00     0.00
    1.50000  109.500    0.000
       0.00     0.00     0.00
C1a    C       0.00000  0.00000  0.00000  1.00000  1.00000  1.00000  2.00000  0.00000  0
                  0.00     0.00     0.00     0.00     0.00
    1.50000  109.500  120.000
       0.00     0.00     0.00
N1     N       0.00000  0.00000  0.00000  1.00000  1.00000  1.00000    0.000    0.000  0
                  0.00     0.00     0.00     0.00     0.00     0.00     0.00     0.00
    0.00000    0.000    0.000  0.50000  0.10000  0.20000    0.000    0.000     1    -1
       0.00     0.00     0.00     0.00     0.00     0.00     0.00
N2     N       0.00000  0.00000  0.00000  1.00000  1.00000  0.00000  0.00000  0.00000  0
                  0.00     0.00     0.00     0.00     0.00
    2.00000    0.000    0.000
       0.00     0.00     0.00
O      O       0.10000  0.20000  0.30000  0.50000  1.00000  2.00000  0.00000  0.00000  0
                  0.00     0.00     0.00     0.00     0.00
    0.00400  0.00500  0.00600  0.00000  0.00000  0.00000
       0.00     0.00     0.00     0.00     0.00     0.00
!-------> Scale, Extinction and  Cell Parameters for Pattern #  1
!  Scale Factors 
!   Sc1        Sc2         Sc3         Sc4         Sc5         Sc6
   1.500       0.000       0.000       0.000       0.000       0.000    
       51.00        0.00        0.00        0.00        0.00        0.00
!  Extinction Parameters 
! Ext1       Ext2       Ext3       Ext4       Ext5       Ext6       Ext7   Ext-Model
  0.000      0.000      0.000      0.000      0.000      0.000      0.000       0
       0.00       0.00       0.00       0.00       0.00       0.00       0.00
!     a          b         c        alpha      beta       gamma      #Cell Info
   7.000000   8.000000   9.000000  90.000000 100.000000  90.000000   
    0.00000    0.00000    0.00000    0.00000    0.00000    0.00000
! x-Lambda/2  +          Not yet used parameters
     0.00000     0.00000     0.00000     0.00000     0.00000
        0.00        0.00        0.00        0.00        0.00
! TLS parameters:
Tls_T11       0.010000      0.000000
! Parameters for Single X-tal calculations
! Lambda   itypd    ipow    Polarp    Polarm  UB_mat
  1.0000       0       0   0.00000   0.00000    1
! UB_matrix
    0.117925    0.000000    0.000000
    0.000000    0.185254    0.000000
    0.000000    0.000000    0.143720
!  2Th1/TOF1    2Th2/TOF2  Pattern to plot
       0.000       0.500       1
)";

// The values of the simulation are those that a calculation of the same model
// from the file it wrote gives with derivatives: the agreement factors of
// that run stand at the rounding of the file's four decimals.
TEST_F(Qvrun_Sxtal, RigidBodySimulationAgreesWithItsCalculation) {
  std::ofstream(suite_testing::scratch_file("rbsim.pcr")) << Rigid_Simulation;
  auto [status, screen] = run_qvrun("rbsim");
  ASSERT_EQ(status, 0) << screen;
  EXPECT_EQ(read_file(suite_testing::scratch_file("rbsim.out")).find("NaN"), std::string::npos);
  ASSERT_GT(lines_of(read_file(suite_testing::scratch_file("rbsim.int"))).size(), 1000u);
  std::filesystem::copy_file(suite_testing::scratch_file("rbsim.int"), suite_testing::scratch_file("calc1.hkl"),
                             std::filesystem::copy_options::overwrite_existing);
  std::string calc = with(Rigid_Simulation, "   0   0   0   0   4   0   0   0   0", "   0   0   0   0   1   0   0   0   0");
  const std::size_t from = calc.find("! Parameters for Single X-tal"), to = calc.find("!  2Th1/TOF1");
  ASSERT_LT(from, to);
  calc.erase(from, to - from);
  std::ofstream(suite_testing::scratch_file("calc.pcr")) << calc;
  std::tie(status, screen) = run_qvrun("calc");
  ASSERT_EQ(status, 0) << screen;
  const std::string listing = read_file(suite_testing::scratch_file("calc.out"));
  const std::regex rf2(R"( =>    RF2 -factor :\s+([-+0-9.E]+))");
  std::smatch m;
  ASSERT_TRUE(std::regex_search(listing, m, rf2)) << listing.substr(0, 3000);
  EXPECT_LT(std::stod(m[1]), 0.01);
}

}  // namespace

namespace {

// A simulation of flipping ratios writes the ratios of the model's moment
// (the weight 1.8 of the control file), computed here from the published <j0>.
TEST_F(Qvrun_Sxtal, SimulatedFlippingRatiosAreThoseOfTheModel) {
  using F = Fe_Flipping;
  std::string control = with(Flipping_Control, "   0   0   0   0   1   0   0   0   0", "   0   0   0   0   4   0   0   0   0");
  control = with(control, "       1    !Number", "       0    !Number");
  control += "! Parameters for Single X-tal calculations\n"
             "! Lambda   itypd    ipow    Polarp    Polarm  UB_mat\n"
             "  0.8400       2       0   0.95000   0.90000    1\n"
             "! UB_matrix\n"
             "    0.348857    0.000000    0.000000\n"
             "    0.000000    0.348857    0.000000\n"
             "    0.000000    0.000000    0.348857\n";
  std::ofstream(suite_testing::scratch_file("fe.pcr")) << control;
  const auto [status, screen] = run_qvrun("fe");
  ASSERT_EQ(status, 0) << screen;
  EXPECT_NE(screen.find(" Simulation of flipping ratios"), std::string::npos) << screen;
  EXPECT_EQ(read_file(suite_testing::scratch_file("fe.out")).find("NaN"), std::string::npos);
  int compared = 0;
  for (const std::string& line : lines_of(read_file(suite_testing::scratch_file("fe.int")))) {
    std::istringstream in(line);
    int h = 0, k = 0, l = 0;
    double ratio = 0.0;
    if (!(in >> h >> k >> l >> ratio) || line[0] == '!') continue;
    const double n2 = h * h + k * k + l * l, s2 = n2 / (4 * F::a * F::a), q2 = 1 - l * l / n2;
    const double g = 0.269542 * 1.8 * F::j0(s2) / F::b;
    EXPECT_NEAR(ratio, (1 + q2 * g * g + 2 * F::Pp * q2 * g) / (1 + q2 * g * g - 2 * F::Pm * q2 * g), 1e-4) << line;
    ++compared;
  }
  EXPECT_GT(compared, 100);
}

}  // namespace
