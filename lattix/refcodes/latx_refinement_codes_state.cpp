// From the refinable-parameter list back into the records: every coded field
// takes its parameter's value (value mode) or shift (shift mode) times its
// multiplier, and where the record has one, its standard deviation; and the
// clearing of every code and multiplier of the records before reading.
#include <functional>
#include <string>
#include <string_view>

#include "latx_refinement_codes.h"
#include "latx_refinement_codes_internal.h"
#include "latx_string_utilities.h"

namespace latx_refinement_codes {

namespace {

using latx_refinement_codes_internal::set_error;

enum class Mode { value, shift, none };

Mode mode_of(std::optional<std::string_view> mode) {
  const char c = mode ? (mode->empty() ? ' ' : mode->front()) : 's';
  if (c == 'v' || c == 'V') return Mode::value;
  if (c == 's' || c == 'S') return Mode::shift;
  return Mode::none;
}

// Writes the parameter into one field; false (error state set) for a code
// outside the list. A field without standard deviation passes nullptr; with
// write_std false its deviation is left alone.
bool put(Mode mode, int code, float mult, float& value, float* std_dev, bool write_std = true) {
  if (code == 0) return true;
  if (code < 0 || code > Num_Refinable) {
    set_error("Number of Refinable parameters is wrong");
    return false;
  }
  if (mode == Mode::value) value = Param_Values(code) * mult;
  if (mode == Mode::shift) value += Param_Shifts(code) * mult;
  if (std_dev && write_std) *std_dev = mult * Param_Std(code);
  return true;
}

// The fields of one atom record in the order x, y, z, B, occupancy, anisotropic terms.
bool put_atom(Mode mode, latx_atoms::Atom_Record_Type& a, bool with_std) {
  for (int i = 0; i < 3; ++i)
    if (!put(mode, a.x_code[i], a.x_mult[i], a.x[i], with_std ? &a.x_std[i] : nullptr)) return false;
  if (!put(mode, a.biso_code, a.biso_mult, a.biso, with_std ? &a.biso_std : nullptr)) return false;
  if (!put(mode, a.occ_code, a.occ_mult, a.occ, with_std ? &a.occ_std : nullptr)) return false;
  for (int i = 0; i < 6; ++i)
    if (!put(mode, a.u_code[i], a.u_mult[i], a.u[i], with_std ? &a.u_std[i] : nullptr)) return false;
  return true;
}

// The atoms of a molecule, then its centre, orientation and tensors.
bool put_molecule(Mode mode, Molecule_Type& m) {
  for (int j = 1; j <= m.N_Atoms; ++j) {
    for (int i = 1; i <= 3; ++i)
      if (!put(mode, m.Coord_Param(i, j), m.Coord_Mult(i, j), m.Coord(i, j), nullptr)) return false;
    if (!put(mode, m.Biso_Param(j), m.Biso_Mult(j), m.Biso(j), nullptr)) return false;
    if (!put(mode, m.Occ_Param(j), m.Occ_Mult(j), m.Occ(j), nullptr)) return false;
  }
  for (int i = 0; i < 3; ++i)
    if (!put(mode, m.Centre_Param[i], m.Centre_Mult[i], m.Centre[i], nullptr)) return false;
  for (int i = 0; i < 3; ++i)
    if (!put(mode, m.Orient_Param[i], m.Orient_Mult[i], m.Orient_Angles[i], nullptr)) return false;
  for (int i = 0; i < 6; ++i)
    if (!put(mode, m.T_Param[i], m.T_Mult[i], m.T_Tensor[i], nullptr)) return false;
  for (int i = 0; i < 6; ++i)
    if (!put(mode, m.L_Param[i], m.L_Mult[i], m.L_Tensor[i], nullptr)) return false;
  for (int j = 1; j <= 3; ++j)
    for (int i = 1; i <= 3; ++i)
      if (!put(mode, m.S_Param(i, j), m.S_Mult(i, j), m.S_Tensor(i, j), nullptr)) return false;
  return true;
}

void clear_atom(latx_atoms::Atom_Record_Type& a) {
  a.x_mult = {};
  a.x_code = {};
  a.occ_mult = 0.0f;
  a.occ_code = 0;
  a.biso_mult = 0.0f;
  a.biso_code = 0;
  a.u_mult = {};
  a.u_code = {};
}

void clear_molecule(Molecule_Type& m) {
  m.Centre_Mult = {};
  m.Centre_Param = {};
  m.Orient_Mult = {};
  m.Orient_Param = {};
  m.T_Mult = {};
  m.T_Param = {};
  m.L_Mult = {};
  m.L_Param = {};
  m.S_Mult = {};
  m.S_Param = {};
  if (m.N_Atoms < 1 || !m.Coord_Param.allocated()) return;
  for (int j = 1; j <= m.N_Atoms; ++j) {
    for (int i = 1; i <= 3; ++i) {
      m.Coord_Mult(i, j) = 0.0f;
      m.Coord_Param(i, j) = 0;
    }
    m.Biso_Mult(j) = 0.0f;
    m.Biso_Param(j) = 0;
    m.Occ_Mult(j) = 0.0f;
    m.Occ_Param(j) = 0;
  }
}

}  // namespace

void State_Vector_To_Atom_Params(Atom_List_Type& atoms, std::optional<std::string_view> mode) {
  Init_Refcode_Err();
  const Mode m = mode_of(mode);
  for (int i = 1; i <= atoms.natoms; ++i)
    if (!put_atom(m, atoms.atoms(i), true)) return;
}

void State_Vector_To_mAtom_Params(mAtom_List_Type& atoms, std::optional<std::string_view> mode,
                                  const Magnetic_Structure_Type& magnetic_structure, Magnetic_Domain_Type& domains) {
  Init_Refcode_Err();
  const Mode m = mode_of(mode);
  const bool spherical = latx_string_utilities::equal_text(magnetic_structure.moment_frame, "Spherical_Frame");
  const bool parts_std = m != Mode::none;
  for (int n = 1; n <= atoms.natoms; ++n) {
    latx_atoms::mAtom_Record_Type& a = atoms.atoms(n);
    const int k = a.fourier_count;
    if (k < 1 || k > 12) continue;
    for (int j = 1; j <= 3; ++j) {
      float& re = spherical ? a.fc_real_spher(j, k) : a.fc_real(j, k);
      float& re_std = spherical ? a.fc_real_spher_std(j, k) : a.fc_real_std(j, k);
      if (!put(m, a.fc_real_code(j, k), a.fc_real_mult(j, k), re, &re_std, parts_std)) return;
    }
    for (int j = 1; j <= 3; ++j) {
      float& im = spherical ? a.fc_imag_spher(j, k) : a.fc_imag(j, k);
      float& im_std = spherical ? a.fc_imag_spher_std(j, k) : a.fc_imag_std(j, k);
      if (!put(m, a.fc_imag_code(j, k), a.fc_imag_mult(j, k), im, &im_std, parts_std)) return;
    }
    if (!put(m, a.fc_phase_code[k - 1], a.fc_phase_mult[k - 1], a.fc_phase[k - 1], &a.fc_phase_std[k - 1])) return;
    for (int j = 1; j <= 12; ++j)
      if (!put(m, a.basis_coef_code(j, k), a.basis_coef_mult(j, k), a.basis_coef(j, k), &a.basis_coef_std(j, k)))
        return;
  }
  for (int d = 1; d <= domains.domain_count; ++d)
    for (int c = 1; c <= (domains.chirality ? 2 : 1); ++c)
      if (!put(m, domains.population_code(c, d), domains.population_mult(c, d), domains.population(c, d),
               &domains.population_std(c, d)))
        return;
}

void State_Vector_To_Molcrys_Params(Molecular_Crystal_Type& crystal, std::optional<std::string_view> mode) {
  Init_Refcode_Err();
  const Mode m = mode_of(mode);
  for (int i = 1; i <= crystal.N_Free; ++i)
    if (!put_atom(m, crystal.Free_Atoms(i), false)) return;
  for (int k = 1; k <= crystal.N_Mol; ++k)
    if (!put_molecule(m, crystal.Molecules(k))) return;
}

void State_Vector_To_Molecule_Params(Molecule_Type& molecule, std::optional<std::string_view> mode) {
  Init_Refcode_Err();
  put_molecule(mode_of(mode), molecule);
}

void State_Vector_To_NonAtomic_Params(NonAtomic_List_Type& list, std::optional<std::string_view> mode) {
  Init_Refcode_Err();
  const Mode m = mode_of(mode);
  for (int i = 1; i <= list.Num_Params; ++i) {
    NonAtomic_Param_Type& p = list.Params(i);
    if (!put(m, p.Value_Code, p.Value_Mult, p.Value, &p.Value_Std)) return;
  }
}

void Clear_Refinement_Codes(Atom_List_Type* atoms, mAtom_List_Type* magnetic_atoms, Magnetic_Domain_Type* domains,
                            Molecular_Crystal_Type* molecular_crystal, Molecule_Type* molecule,
                            NonAtomic_List_Type* non_atomic) {
  if (atoms)
    for (int i = 1; i <= atoms->natoms; ++i) clear_atom(atoms->atoms(i));
  if (magnetic_atoms)
    for (int i = 1; i <= magnetic_atoms->natoms; ++i) {
      latx_atoms::mAtom_Record_Type& a = magnetic_atoms->atoms(i);
      a.fc_real_mult = {};
      a.fc_real_code = {};
      a.fc_imag_mult = {};
      a.fc_imag_code = {};
      a.fc_phase_mult = {};
      a.fc_phase_code = {};
      a.basis_coef_mult = {};
      a.basis_coef_code = {};
    }
  if (domains)
    for (int d = 1; d <= domains->domain_count; ++d)
      for (int c = 1; c <= 2; ++c) {
        domains->population_code(c, d) = 0;
        domains->population_mult(c, d) = 0.0f;
      }
  if (molecular_crystal) {
    if (molecular_crystal->N_Free >= 1 && molecular_crystal->Free_Atoms.allocated())
      for (int i = 1; i <= molecular_crystal->N_Free; ++i) clear_atom(molecular_crystal->Free_Atoms(i));
    if (molecular_crystal->N_Mol >= 1 && molecular_crystal->Molecules.allocated())
      for (int k = 1; k <= molecular_crystal->N_Mol; ++k) clear_molecule(molecular_crystal->Molecules(k));
  }
  if (molecule) clear_molecule(*molecule);
  if (non_atomic)
    for (int i = 1; i <= non_atomic->Num_Params; ++i) {
      non_atomic->Params(i).Value_Code = 0;
      non_atomic->Params(i).Value_Mult = 0.0f;
    }
}

}  // namespace latx_refinement_codes
