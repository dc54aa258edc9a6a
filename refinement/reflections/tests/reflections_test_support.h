// Helpers of the reflection tests: a fresh control-file model and small work
// arrays per test, phases from a space group and a cell, and a pattern of
// constant wavelength.
#ifndef REFLECTIONS_TEST_SUPPORT_H
#define REFLECTIONS_TEST_SUPPORT_H

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

#include "control_defaults.h"
#include "control_model.h"
#include "latx_crystallographic_symmetry.h"
#include "latx_string_utilities.h"
#include "run_dimensions.h"
#include "run_files.h"
#include "run_messages.h"
#include "runtime_units.h"
#include "suite_testing.h"
#include "work_arrays.h"

namespace reflections_test {

namespace cm = control_model;
namespace wa = work_arrays;
using latx_math_3d::vec3;

class Reflections_Test : public testing::Test {
 protected:
  void SetUp() override {
    control_defaults::Reset_Control_Defaults();
    run_dimensions::MaxPOINT = 4000;
    run_dimensions::MaxREFLX = 3000;
    run_dimensions::MaxPARAM = 20;
    run_dimensions::MaxOVERL = 10;
    run_dimensions::NUM_PATT = 1;
    wa::Deallocate_Work_Arrays();
    wa::Allocate_Work_Arrays();
    run_files::Run_Error_Flag = 0;
  }
  void TearDown() override {
    runtime_units::close_all_units();
    wa::Deallocate_Work_Arrays();
  }

  // Phase k of the group with the orthogonal or general cell in pattern 1:
  // the quadratic form of 1/d^2 in slots 6 to 11.
  static void set_phase(int k, const char* group, const vec3<float>& lengths,
                        const vec3<float>& angles = {90.0f, 90.0f, 90.0f}) {
    cm::Phase_Type& phase = cm::Phases(k);
    latx_crystallographic_symmetry::Set_SpaceGroup(group, phase.Space_Group);
    ASSERT_FALSE(latx_crystallographic_symmetry::err_symm) << group;
    latx_crystal_metrics::Cell_Type cell;
    latx_crystal_metrics::set_crystal_cell(lengths, angles, cell);
    cm::Phase_Pattern_Type& kp = cm::Phase_Patterns(k, 1);
    const auto& g = cell.GR;
    kp.Prof_Par(6) = g(1, 1);
    kp.Prof_Par(7) = g(2, 2);
    kp.Prof_Par(8) = g(3, 3);
    kp.Prof_Par(9) = 2.0f * g(2, 3);
    kp.Prof_Par(10) = 2.0f * g(1, 3);
    kp.Prof_Par(11) = 2.0f * g(1, 2);
    kp.Cont = 1;
    cm::Job_Options.Nph = std::max(cm::Job_Options.Nph, k);
  }

  // Pattern 1 in 2theta with one wavelength, narrow Gaussian peaks and a
  // generation margin of Wdt FWHM.
  static void set_cw_pattern(float lambda, float thmin, float thmax, float wdt = 1.0f) {
    cm::Pattern_Type& pat = cm::Patterns(1);
    pat.Uni = 0;
    pat.Npr = 0;
    pat.Lambda(1) = pat.Lambda(2) = lambda;
    pat.Lambda_Ratio(2) = 0.0f;
    pat.Thmin = thmin;
    pat.Thmax = thmax;
    pat.Wdt = wdt;
    pat.Job = 1;
    for (int k = 1; k <= run_dimensions::NPHT; ++k) {
      cm::Phase_Patterns(k, 1).Prof_Par(5) = 1.0e-4f;  // W: FWHM 0.01 degrees
      cm::Phase_Patterns(k, 1).Npr = 0;
      cm::Phase_Patterns(k, 1).Jtyp = 1;
    }
  }

  // Runs the call, which must stop the run; true when the messages it wrote
  // before it stopped hold the text (they go to a log in the scratch
  // directory, opened in the dying process only).
  template <class Call>
  static bool stops_with(Call call, const std::string& text) {
    const std::string log = suite_testing::scratch_file("stop.log");
    EXPECT_EXIT(
        {
          runtime_units::open(34, log, {.status = "replace", .action = "write"});
          run_messages::Message_Unit = 34;
          call();
        },
        testing::ExitedWithCode(1), "");
    std::ifstream in(log);
    const std::string held((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (held.find(text) == std::string::npos) ADD_FAILURE() << held;
    return held.find(text) != std::string::npos;
  }

  // Writes a text file into the test's scratch directory; its path.
  static std::string write_file(const std::string& name, const std::string& text) {
    const std::string path = suite_testing::scratch_file(name);
    std::ofstream(path) << text;
    return path;
  }
};

}  // namespace reflections_test

#endif
