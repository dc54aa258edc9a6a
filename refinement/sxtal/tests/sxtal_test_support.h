// Helpers of the integrated-intensity tests: a fresh control-file model and
// small work arrays per test with the scattering tables filled and the run
// files in the test's scratch directory; phases from a space group and a
// cell, integrated reflections stored in a phase's block, and the normal
// equations of a pass solved in double precision; atoms through the shared
// helpers of the refinement tests.
#ifndef SXTAL_TEST_SUPPORT_H
#define SXTAL_TEST_SUPPORT_H

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "control_model.h"
#include "latx_crystallographic_symmetry.h"
#include "latx_string_utilities.h"
#include "lsq_state.h"
#include "reflection_lists.h"
#include "refinement_test_support.h"
#include "run_dimensions.h"
#include "run_files.h"
#include "runtime_system.h"
#include "runtime_units.h"
#include "scattering_species.h"
#include "suite_testing.h"
#include "sxtal_intensities.h"
#include "work_arrays.h"

namespace sxtal_test {

using namespace refinement_testing;
namespace si = sxtal_intensities;
using suite_testing::read_file;

inline std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

class Sxtal_Test : public testing::Test {
 protected:
  void SetUp() override {
    fresh_model({.MaxPOINT = 4000, .MaxREFLX = 1500, .MaxPARAM = 30, .NUM_PATT = 1});
    run_files::Run_Error_Flag = 0;
    code_ = suite_testing::scratch_file("run");
    latx_string_utilities::assign_text(run_files::codfil, code_);
    runtime_units::open(7, code_ + ".out", {.status = "replace"});
    runtime_units::open(8, code_ + ".sum", {.status = "replace"});
    cm::Job_Options.Nph = 1;
    cm::Job_Options.Int_Phases = 1;
    for (int k = 1; k <= run_dimensions::NPHT; ++k)
      for (int p = 1; p <= run_dimensions::Max_Patterns; ++p) si::Chi2_Phase(k, p) = 0.0f;
  }
  void TearDown() override {
    close_model();
    si::Routines = {};
  }

  // Text of a run file, with its unit closed first when open.
  std::string run_file(const std::string& suffix, int unit = -1) {
    if (unit >= 0 && runtime_units::unit_opened(unit)) runtime_units::close(unit);
    return read_file(code_ + suffix);
  }

  // Phase k of the group and cell, integrated (Irf 4) in pattern 1 with neutrons
  // of wavelength lambda; the quadratic form of 1/d^2 in slots 6 to 11.
  void set_phase(int k, const char* group, const vec3<float>& lengths, const vec3<float>& angles = {90, 90, 90},
                 int jbt = 0, float lambda = 1.0f) {
    set_phase_cell(k, group, lengths, angles, jbt);
    ASSERT_FALSE(latx_crystallographic_symmetry::err_symm) << group;
    cm::Phase_Pattern_Type& pp = cm::Phase_Patterns(k, 1);
    const auto& g = cm::Cells.Phase_Cell(k).GR;
    pp.Prof_Par(6) = g(1, 1);
    pp.Prof_Par(7) = g(2, 2);
    pp.Prof_Par(8) = g(3, 3);
    pp.Prof_Par(9) = 2.0f * g(2, 3);
    pp.Prof_Par(10) = 2.0f * g(1, 3);
    pp.Prof_Par(11) = 2.0f * g(1, 2);
    pp.Prof_Par(1) = 1.0f;
    pp.Cont = 1;
    pp.Irf = 4;
    pp.Jtyp = 1;
    pp.RMua = 1.0f;
    pp.Lambda_Sx = lambda;
    for (int i = 1; i <= 3; ++i) {
      pp.Cell_Par(i) = lengths[i - 1];
      pp.Cell_Par(3 + i) = angles[i - 1];
    }
    cm::Patterns(1).Int = true;
  }

  // Neutron scattering lengths of the phase's species in pattern 1.
  static void neutron_species(int k) { scattering_species::Set_Scattering_Factors(1, k, cm::Phases(k).Nat, 0, 0, 1); }

  // Appends reflection (h, k, l) of phase k to its block in pattern 1 (the next row down).
  int add_reflection(int k, const vec3<int>& h, float fobs, float sigma, int code = 1, int ivk = 0) {
    cm::Phase_Pattern_Type& pp = cm::Phase_Patterns(k, 1);
    const int f = si::Block_Top(k, 1) - pp.Nref_Int;
    ++pp.Nref_Int;
    wa::IREFS(f, 1) = reflection_lists::Pack_Reflection(k, 1, h);
    wa::FOBS(f, 1) = fobs;
    wa::SIGM(f, 1) = sigma;
    wa::ICOD(f, 1) = code;
    wa::IHKL(f, 1) = ivk;
    wa::IWW(f, 1) = 0;
    wa::MLT(f, 1) = 1;
    const vec3<float> H{float(h[0]), float(h[1]), float(h[2])};
    wa::REFS(f, 4, 1) = std::sqrt(si::Ss_Of(k, 1, H));
    wa::REFS(f, 5, 1) = pp.Lambda_Sx;
    wa::Set_Sx_Info(f, 1, "");
    return f;
  }

  // The observation sums of the block as the reader leaves them (1/sigma^2 weights).
  static void observation_sums(int k) {
    cm::Phase_Pattern_Type& pp = cm::Phase_Patterns(k, 1);
    pp.Nobserv = 0;
    pp.SumF2 = pp.SumF = pp.SumF2w = pp.SumF2_Fund = pp.SumF_Fund = pp.SumF2w_Fund = 0.0f;
    pp.SumF2_Sat = pp.SumF_Sat = pp.SumF2w_Sat = 0.0f;
    float var = 0.0f;
    for (int f = si::Block_Top(k, 1); f >= si::Block_Bottom(k, 1); --f) {
      const float o = wa::FOBS(f, 1), s = wa::SIGM(f, 1);
      if (wa::ICOD(f, 1) == 0 || o < pp.RMub * s) continue;
      ++pp.Nobserv;
      pp.SumF2 += o;
      pp.SumF += std::sqrt(o);
      pp.SumF2w += (o / s) * (o / s);
      var += s * s;
      if (wa::IHKL(f, 1) == 0) {
        pp.SumF2_Fund += o;
        pp.SumF_Fund += std::sqrt(o);
        pp.SumF2w_Fund += (o / s) * (o / s);
      } else {
        pp.SumF2_Sat += o;
        pp.SumF_Sat += std::sqrt(o);
        pp.SumF2w_Sat += (o / s) * (o / s);
      }
    }
    pp.MeanVariance = pp.Nobserv > 0 ? var / float(pp.Nobserv) : 0.0f;
  }

  // Clears the normal equations of npar parameters.
  static void clear_equations(int npar) { lsq_state::Begin_Normal_Equations(npar); }
  // What the passes added to the engine's normal equations.
  static double vx(int m) {
    lsq_state::Flush_Observations();
    return lsq_state::Normal_Vector[static_cast<std::size_t>(m - 1)];
  }
  static double rjac(int m, int n) { return lsq_state::Normal_Element(m, n); }

  // The solution of the normal equations the passes gathered and the
  // diagonal of the inverse matrix, in double precision.
  static std::vector<double> solve(int npar, std::vector<double>* inverse_diagonal = nullptr) {
    std::vector<std::vector<double>> a(npar, std::vector<double>(2 * npar + 1, 0.0));
    for (int m = 1; m <= npar; ++m) {
      for (int n = 1; n <= npar; ++n) a[m - 1][n - 1] = rjac(m, n);
      a[m - 1][npar + m - 1] = 1.0;
      a[m - 1][2 * npar] = vx(m);
    }
    for (int c = 0; c < npar; ++c) {
      int pivot = c;
      for (int r = c + 1; r < npar; ++r)
        if (std::abs(a[r][c]) > std::abs(a[pivot][c])) pivot = r;
      std::swap(a[c], a[pivot]);
      const double d = a[c][c];
      for (double& x : a[c]) x /= d;
      for (int r = 0; r < npar; ++r) {
        if (r == c) continue;
        const double factor = a[r][c];
        for (int j = 0; j <= 2 * npar; ++j) a[r][j] -= factor * a[c][j];
      }
    }
    std::vector<double> shift(npar);
    for (int m = 0; m < npar; ++m) shift[m] = a[m][2 * npar];
    if (inverse_diagonal) {
      inverse_diagonal->resize(npar);
      for (int m = 0; m < npar; ++m) (*inverse_diagonal)[m] = a[m][npar + m];
    }
    return shift;
  }

  std::string code_;
};

// The PbSO4 structure the integrated-intensity runs are made from (the
// starting model of the bundled example).
struct Site {
  const char* label;
  const char* typ;
  latx_math_3d::vec3<float> x;
  float occupancy;
};
inline const Site Known[] = {{"Pb", "Pb", {0.1882f, 0.25f, 0.167f}, 0.5f},
                             {"S", "S", {0.063f, 0.25f, 0.686f}, 0.5f},
                             {"O1", "O", {-0.095f, 0.25f, 0.600f}, 0.5f},
                             {"O2", "O", {0.181f, 0.25f, 0.543f}, 0.5f},
                             {"O3", "O", {0.085f, 0.026f, 0.806f}, 1.0f}};

// A listing without the lines of the clock (dates, times, CPU time), for
// comparing the listings of two runs.
inline std::string without_clock_lines(const std::string& text) {
  std::istringstream lines(text);
  std::string kept;
  for (std::string line; std::getline(lines, line);)
    if (line.find("Date") == std::string::npos && line.find("Time") == std::string::npos &&
        line.find("CPU") == std::string::npos && line.find("minutes") == std::string::npos)
      kept += line + "\n";
  return kept;
}

// The files that qvrun writes for the job code in the scratch directory, run
// on the given number of threads (QUARVEL_THREADS): the control file, and
// the listing without its clock lines; the run must end well.
inline std::pair<std::string, std::string> qvrun_results(const std::string& code, const char* threads) {
  setenv("QUARVEL_THREADS", threads, 1);
  int status = -1;
  {
    const suite_testing::in_scratch_dir here;
    EXPECT_TRUE(runtime_system::execute_program_to_file(QVRUN_PROGRAM, {code}, "screen.log", &status));
  }
  unsetenv("QUARVEL_THREADS");
  EXPECT_EQ(status, 0) << read_file(suite_testing::scratch_file("screen.log"));
  return {read_file(suite_testing::scratch_file(code + ".pcr")),
          without_clock_lines(read_file(suite_testing::scratch_file(code + ".out")))};
}

// The value of field i (1-based) after the label and the type of the atom line
// of the label in a control file; -99 when no line has the label.
inline float atom_value(const std::string& pcr, const std::string& label, int i) {
  for (const std::string& line : lines_of(pcr)) {
    std::istringstream in(line);
    std::string first, typ;
    in >> first >> typ;
    if (first != label) continue;
    float v = 0.0f;
    for (int k = 0; k < i; ++k) in >> v;
    return v;
  }
  return -99.0f;
}

}  // namespace sxtal_test

#endif
