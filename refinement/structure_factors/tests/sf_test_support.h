// Helpers of the structure-factor tests: a fresh control-file model and work
// arrays per test with the library's scattering tables filled and the run
// listing open in the test's scratch directory; phases built from a space
// group and a cell, atoms appended to them, and central finite differences.
#ifndef SF_TEST_SUPPORT_H
#define SF_TEST_SUPPORT_H

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>

#include "control_defaults.h"
#include "control_model.h"
#include "latx_atomic_tables.h"
#include "latx_crystal_metrics.h"
#include "latx_crystallographic_symmetry.h"
#include "latx_reflections_utilities.h"
#include "latx_string_utilities.h"
#include "run_dimensions.h"
#include "runtime_units.h"
#include "scattering_species.h"
#include "suite_testing.h"
#include "work_arrays.h"

namespace sf_test {

namespace cm = control_model;
namespace wa = work_arrays;
namespace ss = scattering_species;
using latx_math_3d::vec3;

inline constexpr int Listing_Unit = 7;

class Structure_Factor_Test : public testing::Test {
 protected:
  void SetUp() override {
    control_defaults::Reset_Control_Defaults();
    run_dimensions::MaxPOINT = 2000;
    run_dimensions::MaxREFLX = 600;
    run_dimensions::MaxPARAM = 60;
    run_dimensions::MaxOVERL = 10;
    run_dimensions::NUM_PATT = 2;
    wa::Deallocate_Work_Arrays();
    wa::Allocate_Work_Arrays();
    latx_atomic_tables::Fill_Periodic_Table();
    latx_atomic_tables::Fill_Xray_FF_Table();
    latx_atomic_tables::Fill_Anomalous_Table();
    latx_atomic_tables::Fill_Magnetic_FF_Tables();
    listing_file_ = suite_testing::scratch_file("listing.out");
    runtime_units::open(Listing_Unit, listing_file_);
  }
  void TearDown() override {
    runtime_units::close_all_units();
    wa::Deallocate_Work_Arrays();
  }

  // What the run listing holds so far.
  std::string listing() {
    runtime_units::close(Listing_Unit);
    std::ifstream in(listing_file_);
    std::stringstream text;
    text << in.rdbuf();
    runtime_units::open(Listing_Unit, listing_file_, {.status = "old", .position = "append"});
    return text.str();
  }

  // Phase k of the space group and cell, seen by patterns 1 and 2; Nsym,
  // Cen, SFMULT and F2MULT from the group.
  void set_phase(int k, const char* group, const vec3<float>& lengths, const vec3<float>& angles, int jbt = 0) {
    cm::Phase_Type& phase = cm::Phases(k);
    latx_crystallographic_symmetry::Set_SpaceGroup(group, phase.Space_Group);
    ASSERT_FALSE(latx_crystallographic_symmetry::err_symm) << group;
    phase.Jbt = jbt;
    phase.Nsym = phase.Space_Group.Num_Red_Ops;
    phase.Cen = phase.Space_Group.Centre_Kind == 2 ? 2 : 1;
    phase.SFMULT = static_cast<float>(phase.Space_Group.Num_Latt * phase.Cen);
    phase.F2MULT = static_cast<int>(phase.SFMULT * phase.SFMULT);
    latx_crystal_metrics::set_crystal_cell(lengths, angles, cm::Cells.Phase_Cell(k));
    cm::Cells.Phase_Cell_Set(k) = true;
    for (int p = 1; p <= 2; ++p) {
      for (int i = 1; i <= 3; ++i) {
        cm::Phase_Patterns(k, p).Cell_Par(i) = lengths[i - 1];
        cm::Phase_Patterns(k, p).Cell_Par(3 + i) = angles[i - 1];
      }
      cm::Phase_Patterns(k, p).Cont = 1;
    }
  }

  // Appends an atom to phase k (the last phase that has atoms); returns its row.
  int add_atom(int k, const std::string& label, const std::string& typ, const vec3<float>& x, float biso = 0.0f,
               float occ = 1.0f) {
    cm::Phase_Type& phase = cm::Phases(k);
    const int g = cm::Atom_Offset(k) + ++phase.Nat;
    cm::Atom_Type& atom = cm::Atoms(g);
    latx_string_utilities::assign_text(atom.Atom, label);
    latx_string_utilities::assign_text(atom.Typ, typ);
    for (int i = 1; i <= 3; ++i) atom.Atom_Par(i) = x[i - 1];
    atom.Atom_Par(4) = biso;
    atom.Atom_Par(5) = occ;
    return g;
  }

  // Refines slot s of atom g as parameter n with the multiplier.
  static void refine(int g, int slot, int n, float multiplier = 1.0f) {
    cm::Atoms(g).Atom_Lcode(slot) = n;
    cm::Atoms(g).Atom_Code(slot) = multiplier;
    cm::Job_Options.NFREE = std::max(cm::Job_Options.NFREE, n);
  }

  // (sin(theta)/lambda)^2 of h in the cell of phase k.
  static float ss_of(int k, const vec3<float>& h) {
    const float s = latx_reflections_utilities::hs_r(h, cm::Cells.Phase_Cell(k));
    return s * s;
  }

  std::string listing_file_;
};

// Central difference of value() by the parameter, with the step actually taken.
inline double central_difference(float& parameter, float step, const std::function<double()>& value) {
  const float start = parameter;
  parameter = start + step;
  const float up = parameter;
  const double f_up = value();
  parameter = start - step;
  const float down = parameter;
  const double f_down = value();
  parameter = start;
  return (f_up - f_down) / (static_cast<double>(up) - down);
}

}  // namespace sf_test

#endif
