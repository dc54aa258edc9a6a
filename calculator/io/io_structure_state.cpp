// The current structure taken as a whole, so that a structure file whose
// reading fails part way leaves the structure held before it.
#include "calc_io.h"
#include "calc_shell.h"

namespace calc_io {

namespace cs = calc_state;
using calc_shell::flag;

namespace {

// The keyword flags that tell which parts of a structure are known.
constexpr calc_shell::Keyword_Flag structure_flags[] = {"CELL", "SPGR", "SYMM", "WAVE", "ZUNIT",
                                                        "SFAC", "CHEM", "CONT", "SIZE"};

}  // namespace

// Copies the state held in calc_state into a value of its own. It has to run before a reader
// changes anything: read_TIDY_out_input_file calls it ahead of setting nb_atoms to 0, since that
// count decides how many atoms are copied here.
Structure_Snapshot current_structure() {
  Structure_Snapshot s;
  s.cell = cs::current_cell;
  s.cell_esd_known = cs::cell_esd_known;
  s.cell_place = cs::cell_place;
  s.crystal_size = cs::current_crystal_size;
  s.wavelength = cs::current_wavelength;
  s.group = cs::current_space_group;
  s.group_symbol = cs::current_space_group_symbol;
  s.hall_symbol = cs::given_hall_symbol;
  s.hall_operators = cs::given_hall_operators;
  s.z_unit = cs::current_z_unit;
  s.z_unit_of_structure_held = cs::z_unit_of_structure_held;
  s.z_unit_assumed = cs::z_unit_assumed;
  s.z_unit_integer = cs::z_unit_integer;
  s.formula = cs::current_formula;
  s.title = cs::current_title;
  s.nb_atoms = cs::nb_atoms;
  // The tables count from 1 and the vectors from 0, so atom 1 lands in atoms[0] and extra[0]; with
  // no atoms both stay empty.
  for (int i = 1; i <= cs::nb_atoms; ++i) {
    s.atoms.push_back(cs::current_atoms(i));
    s.extra.push_back(atom_extra(i));
  }
  s.nb_symm_op = cs::nb_symm_op;
  s.nb_group_symm_op = cs::nb_group_symm_op;
  for (int k = 1; k <= cs::nb_symm_op; ++k) s.symm_ops.push_back(cs::symm_op_list(k));
  s.symm_op_as_text = cs::symm_op_as_text;
  s.symm_op_as_matrix = cs::symm_op_as_matrix;
  s.symm_op_generators = cs::symm_op_generators;
  // Values are kept by position alone, in the order of structure_flags.
  for (const calc_shell::Keyword_Flag& f : structure_flags) s.flags.push_back(flag(f));
  return s;
}

// Expects a snapshot filled by current_structure, because the vectors are indexed by the counts
// and the flag table without a check.
void restore_structure(const Structure_Snapshot& s) {
  cs::current_cell = s.cell;
  cs::cell_esd_known = s.cell_esd_known;
  cs::cell_place = s.cell_place;
  cs::current_crystal_size = s.crystal_size;
  cs::current_wavelength = s.wavelength;
  cs::current_space_group = s.group;
  cs::current_space_group_symbol = s.group_symbol;
  cs::given_hall_symbol = s.hall_symbol;
  cs::given_hall_operators = s.hall_operators;
  cs::current_z_unit = s.z_unit;
  // A TIDY group line sets this mark before a later line may fail; left set, it would let
  // drop_z_of_previous_file discard a Z that came from elsewhere.
  cs::z_unit_of_structure_held = s.z_unit_of_structure_held;
  cs::z_unit_assumed = s.z_unit_assumed;
  cs::z_unit_integer = s.z_unit_integer;
  cs::current_formula = s.formula;
  cs::current_title = s.title;
  // Entries above the count are not cleared: with 3 atoms held and 10 read before the failure, 4
  // to 10 keep the failed file's data and only the count excludes them.
  cs::nb_atoms = s.nb_atoms;
  for (int i = 1; i <= s.nb_atoms; ++i) {
    cs::current_atoms(i) = s.atoms[std::size_t(i - 1)];
    atom_extra(i) = s.extra[std::size_t(i - 1)];
  }
  cs::nb_symm_op = s.nb_symm_op;
  cs::nb_group_symm_op = s.nb_group_symm_op;
  for (int k = 1; k <= s.nb_symm_op; ++k) cs::symm_op_list(k) = s.symm_ops[std::size_t(k - 1)];
  cs::symm_op_as_text = s.symm_op_as_text;
  cs::symm_op_as_matrix = s.symm_op_as_matrix;
  cs::symm_op_generators = s.symm_op_generators;
  for (std::size_t k = 0; k < std::size(structure_flags); ++k) flag(structure_flags[k]) = s.flags[k];
}

// The front flag is CELL, the first of structure_flags, so a cell without atoms counts as a
// structure; reordering that table would change this test.
bool holds_a_structure(const Structure_Snapshot& s) { return s.nb_atoms > 0 || s.flags.front(); }

// Returns true only when a Z was dropped; a second call finds the mark cleared and returns false.
bool drop_z_of_previous_file() {
  if (!cs::z_unit_of_structure_held) return false;
  flag("ZUNIT") = false;
  cs::current_z_unit = 1.0f;
  cs::z_unit_integer = 1;
  cs::z_unit_of_structure_held = false;
  cs::z_unit_assumed = false;
  return true;
}

}  // namespace calc_io
