// Helpers of the structure-factor tests: a fresh control-file model and work
// arrays per test with the library's scattering tables filled and the run
// listing open in the test's scratch directory; phases built from a space
// group and a cell, seen by patterns 1 and 2, and the shared helpers of the
// refinement tests (atoms, refined slots, finite differences).
#ifndef SF_TEST_SUPPORT_H
#define SF_TEST_SUPPORT_H

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "control_model.h"
#include "latx_crystallographic_symmetry.h"
#include "refinement_test_support.h"
#include "runtime_units.h"
#include "scattering_species.h"
#include "suite_testing.h"
#include "work_arrays.h"

namespace sf_test {

using namespace refinement_testing;
namespace ss = scattering_species;

inline constexpr int Listing_Unit = 7;

class Structure_Factor_Test : public testing::Test {
 protected:
  void SetUp() override {
    fresh_model({.MaxPOINT = 2000, .MaxREFLX = 600, .MaxPARAM = 60, .NUM_PATT = 2});
    listing_file_ = suite_testing::scratch_file("listing.out");
    runtime_units::open(Listing_Unit, listing_file_);
  }
  void TearDown() override { close_model(); }

  // What the run listing holds so far.
  std::string listing() { return unit_text(Listing_Unit, listing_file_); }

  // Phase k of the space group and cell, seen by patterns 1 and 2; Nsym,
  // Cen, SFMULT and F2MULT from the group.
  void set_phase(int k, const char* group, const vec3<float>& lengths, const vec3<float>& angles, int jbt = 0) {
    set_phase_cell(k, group, lengths, angles, jbt);
    ASSERT_FALSE(latx_crystallographic_symmetry::err_symm) << group;
    for (int p = 1; p <= 2; ++p) {
      for (int i = 1; i <= 3; ++i) {
        cm::Phase_Patterns(k, p).Cell_Par(i) = lengths[i - 1];
        cm::Phase_Patterns(k, p).Cell_Par(3 + i) = angles[i - 1];
      }
      cm::Phase_Patterns(k, p).Cont = 1;
    }
  }

  std::string listing_file_;
};

}  // namespace sf_test

#endif
