// Support shared by the tests of the refinement program's structure-factor,
// rigid-body and integrated-intensity code: a fresh control-file model and
// work arrays with the library's scattering tables filled, the text of an
// open unit, phases from a space group and a cell, atoms appended to them and
// refined, and central finite differences.
#ifndef REFINEMENT_TEST_SUPPORT_H
#define REFINEMENT_TEST_SUPPORT_H

#include <algorithm>
#include <functional>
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
#include "suite_testing.h"
#include "work_arrays.h"

namespace refinement_testing {

namespace cm = control_model;
namespace wa = work_arrays;
using latx_math_3d::vec3;

// The dimensions of a test's work arrays.
struct Work_Dimensions {
  int MaxPOINT;
  int MaxREFLX;
  int MaxPARAM;
  int MaxOVERL = 10;
  int NUM_PATT;
};

// A fresh control-file model and work arrays of the dimensions, with the
// library's periodic, X-ray, anomalous and magnetic form-factor tables filled.
inline void fresh_model(const Work_Dimensions& d) {
  control_defaults::Reset_Control_Defaults();
  run_dimensions::MaxPOINT = d.MaxPOINT;
  run_dimensions::MaxREFLX = d.MaxREFLX;
  run_dimensions::MaxPARAM = d.MaxPARAM;
  run_dimensions::MaxOVERL = d.MaxOVERL;
  run_dimensions::NUM_PATT = d.NUM_PATT;
  wa::Deallocate_Work_Arrays();
  wa::Allocate_Work_Arrays();
  latx_atomic_tables::Fill_Periodic_Table();
  latx_atomic_tables::Fill_Xray_FF_Table();
  latx_atomic_tables::Fill_Anomalous_Table();
  latx_atomic_tables::Fill_Magnetic_FF_Tables();
}

// Closes every unit and gives the work arrays back.
inline void close_model() {
  runtime_units::close_all_units();
  wa::Deallocate_Work_Arrays();
}

// What the file open on the unit holds so far; the unit stays open for appending.
inline std::string unit_text(int unit, const std::string& file) {
  runtime_units::close(unit);
  const std::string text = suite_testing::read_file(file);
  runtime_units::open(unit, file, {.status = "old", .position = "append"});
  return text;
}

// The space group and cell of phase k, with Jbt; Nsym, Cen, SFMULT and F2MULT
// from the group.
inline void set_phase_cell(int k, const char* group, const vec3<float>& lengths, const vec3<float>& angles, int jbt) {
  cm::Phase_Type& phase = cm::Phases(k);
  latx_crystallographic_symmetry::Set_SpaceGroup(group, phase.Space_Group);
  phase.Jbt = jbt;
  phase.Nsym = phase.Space_Group.Num_Red_Ops;
  phase.Cen = phase.Space_Group.Centre_Kind == 2 ? 2 : 1;
  phase.SFMULT = static_cast<float>(phase.Space_Group.Num_Latt * phase.Cen);
  phase.F2MULT = static_cast<int>(phase.SFMULT * phase.SFMULT);
  latx_crystal_metrics::set_crystal_cell(lengths, angles, cm::Cells.Phase_Cell(k));
  cm::Cells.Phase_Cell_Set(k) = true;
}

// Appends an atom to phase k (the last phase that has atoms); returns its row.
inline int add_atom(int k, const std::string& label, const std::string& typ, const vec3<float>& x,
                    float biso = 0.0f, float occ = 1.0f) {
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

// Refines slot `slot` of atom g as parameter n with the multiplier.
inline void refine(int g, int slot, int n, float multiplier = 1.0f) {
  cm::Atoms(g).Atom_Lcode(slot) = n;
  cm::Atoms(g).Atom_Code(slot) = multiplier;
  cm::Job_Options.NFREE = std::max(cm::Job_Options.NFREE, n);
}

// (sin(theta)/lambda)^2 of h in the cell of phase k.
inline float ss_of(int k, const vec3<float>& h) {
  const float s = latx_reflections_utilities::hs_r(h, cm::Cells.Phase_Cell(k));
  return s * s;
}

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

}  // namespace refinement_testing

#endif
