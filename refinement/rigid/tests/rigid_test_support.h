// Helpers of the rigid-body and orbital tests: a fresh control-file model,
// work arrays and rigid-body state per test, the library's scattering tables,
// the run listing in the test's scratch directory, phases from a space group
// and a cell, and the shared helpers of the refinement tests (atoms, refined
// slots, finite differences).
#ifndef RIGID_TEST_SUPPORT_H
#define RIGID_TEST_SUPPORT_H

#include <gtest/gtest.h>

#include <string>

#include "control_model.h"
#include "latx_string_utilities.h"
#include "refinement_test_support.h"
#include "rigid_body_groups.h"
#include "run_files.h"
#include "runtime_units.h"
#include "scattering_species.h"
#include "suite_testing.h"
#include "work_arrays.h"

namespace rigid_test {

using namespace refinement_testing;
namespace ss = scattering_species;

class Rigid_Test : public testing::Test {
 protected:
  void SetUp() override {
    rigid_body_groups::Reset_Rigid_Body_Groups();
    fresh_model({.MaxPOINT = 2000, .MaxREFLX = 600, .MaxPARAM = 80, .NUM_PATT = 2});
    listing_file_ = suite_testing::scratch_file("listing.out");
    runtime_units::open(7, listing_file_);
    latx_string_utilities::assign_text(run_files::codfil, suite_testing::scratch_file("run"));
  }
  void TearDown() override {
    rigid_body_groups::Reset_Rigid_Body_Groups();
    close_model();
  }

  std::string listing() { return unit_text(7, listing_file_); }

  // Phase k of the group and cell, in patterns 1 and 2.
  static void set_phase(int k, const char* group, const vec3<float>& lengths, const vec3<float>& angles, int jbt) {
    set_phase_cell(k, group, lengths, angles, jbt);
    if (cm::Job_Options.Nph < k) cm::Job_Options.Nph = k;
  }

  std::string listing_file_;
};

}  // namespace rigid_test

#endif
