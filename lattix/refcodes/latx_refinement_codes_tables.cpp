// Listings of the refinement codes: the coded fields of crystal atoms,
// molecular crystals, molecules, magnetic atoms and non-atomic parameters with
// the state of their parameters, the constraint relations rebuilt from shared
// codes, the restraint tables, the list of every parameter by number, and the
// restraints with observed and calculated values.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "latx_crystallographic_symmetry.h"
#include "latx_refinement_codes.h"
#include "latx_string_utilities.h"
#include "runtime_format.h"
#include "runtime_units.h"

namespace latx_refinement_codes {

namespace {

using latx_string_utilities::fit_width;
using latx_string_utilities::trim;
using runtime_format::format_line;
using runtime_units::write_line;

constexpr std::string_view param_header_1 = "    Name      N.Param   Code-Name       Value        L.Bound       ";
constexpr std::string_view param_header_2 = "U.Bound         Step    Condition   Multiplier    N.Atom";
constexpr std::string_view row_format = "(t5,a,t16,i3,t27,a,t33,4(tr6,f8.4),tr8,i2,tr6,f8.3,i9)";

// One field of a record as the tables show it: row name, code and multiplier.
struct Coded_Field {
  std::string name;
  int code = 0;
  float mult = 0.0f;
};

std::string equals_rule(int n) { return std::string(static_cast<std::size_t>(n), '='); }

// The row name of a field: code name and owner text, cut to 20, without trailing blanks.
std::string row_name(std::string_view code, std::string_view owner) { return trim(fit_width(trim(code) + trim(owner), 20)); }

bool in_list(int code) { return code >= 1 && code <= Num_Refinable; }

void heading(int unit, std::string_view title, int count, int blank_lines, std::string_view header_2,
             int rule_2) {
  write_line(unit, " ");
  write_line(unit, format_line("(a,i5)", title, count));
  for (int i = 0; i < blank_lines; ++i) write_line(unit, " ");
  write_line(unit, std::string(param_header_1) + std::string(header_2));
  write_line(unit, " " + equals_rule(66) + equals_rule(rule_2));
}

void parameter_row(int unit, const Coded_Field& f) {
  const int n = f.code;
  std::string row = format_line(row_format, f.name, n, trim(Param_Names(n)), Param_Values(n), Param_Bounds(1, n),
                                Param_Bounds(2, n), Param_Bounds(3, n), Param_Bound_Cond(n), f.mult, Param_Atom(n));
  // A boundary condition (any integer, periodic when not 0) too wide for its
  // two columns (from column 97) widens them, where it gave asterisks.
  constexpr std::size_t condition_column = 96;
  if (row.size() >= condition_column + 2 && row.compare(condition_column, 2, "**") == 0)
    row = row.substr(0, condition_column) + latx_string_utilities::wide_integer(Param_Bound_Cond(n), 2) +
          row.substr(condition_column + 2);
  write_line(unit, row);
}

// The fields of an atom record in the order of the parameter table.
std::vector<Coded_Field> atom_fields(const latx_atoms::Atom_Record_Type& a) {
  std::vector<Coded_Field> f;
  for (int i = 0; i < 3; ++i) f.push_back({row_name(code_name(Atom_Code_Names, i + 1), a.label), a.x_code[i], a.x_mult[i]});
  f.push_back({row_name("Occ_", a.label), a.occ_code, a.occ_mult});
  f.push_back({row_name("B_", a.label), a.biso_code, a.biso_mult});
  for (int i = 0; i < 6; ++i)
    f.push_back({row_name(code_name(Atom_Code_Names, 6 + i), a.label), a.u_code[i], a.u_mult[i]});
  return f;
}

// The fields of an atom record in the order of the constraint table (B before Occ).
std::vector<Coded_Field> atom_constraint_fields(const latx_atoms::Atom_Record_Type& a) {
  std::vector<Coded_Field> f = atom_fields(a);
  std::swap(f[3], f[4]);
  return f;
}

// The fields of atom j of a molecule: x, y, z, then Occ and B (table order) or B and Occ.
std::vector<Coded_Field> molecule_atom_fields(const Molecule_Type& m, int j, bool table_order) {
  std::vector<Coded_Field> f;
  for (int i = 1; i <= 3; ++i)
    f.push_back({row_name(code_name(Atom_Code_Names, i), m.Atom_Label(j)), m.Coord_Param(i, j), m.Coord_Mult(i, j)});
  const Coded_Field occ{row_name("Occ_", m.Atom_Label(j)), m.Occ_Param(j), m.Occ_Mult(j)};
  const Coded_Field b{row_name("B_", m.Atom_Label(j)), m.Biso_Param(j), m.Biso_Mult(j)};
  f.push_back(table_order ? occ : b);
  f.push_back(table_order ? b : occ);
  return f;
}

// The header fields of a molecule: centre, orientation, T, L, S (row by row).
std::vector<Coded_Field> molecule_header_fields(const Molecule_Type& m) {
  std::vector<Coded_Field> f;
  for (int i = 0; i < 3; ++i) f.push_back({row_name(code_name(Atom_Code_Names, 13 + i), "entre"), m.Centre_Param[i], m.Centre_Mult[i]});
  for (int i = 0; i < 3; ++i) f.push_back({row_name(code_name(Atom_Code_Names, 16 + i), "Orient"), m.Orient_Param[i], m.Orient_Mult[i]});
  for (int i = 0; i < 6; ++i) f.push_back({"Th_L_", m.T_Param[i], m.T_Mult[i]});
  for (int i = 0; i < 6; ++i) f.push_back({"Th_T_", m.L_Param[i], m.L_Mult[i]});
  for (int i = 1; i <= 3; ++i)
    for (int j = 1; j <= 3; ++j) f.push_back({"Th_S_", m.S_Param(i, j), m.S_Mult(i, j)});
  return f;
}

void constraint_heading(int unit) {
  write_line(unit, " ");
  write_line(unit, format_line("(a,i5)", " => Constraints relations: ", Num_Constraints));
  write_line(unit, " ");
  write_line(unit, "       N.Constr     Name      Father    Factor");
  write_line(unit, "    =============================================");
}

void constraint_row(int unit, int& number, const Coded_Field& f, int parameter) {
  write_line(unit, format_line("(t10,i3,t21,a,t31,a,t39,f8.4)", ++number, f.name, trim(Param_Names(parameter)),
                               f.mult));
}

// The atom part of the constraint table over the field lists of some atoms:
// for each parameter carried by more than one field, every field not named
// after it; a B or Occ field named after it ends the search in its atom.
void atom_constraints(int unit, int& number, const std::vector<std::vector<Coded_Field>>& atoms) {
  for (int p = 1; p <= Num_Refinable; ++p) {
    int count = 0;
    for (const auto& fields : atoms)
      for (const Coded_Field& f : fields) count += f.code == p;
    if (count <= 1) continue;
    const std::string father = trim(Param_Names(p));
    for (const auto& fields : atoms)
      for (std::size_t k = 0; k < fields.size(); ++k) {
        if (fields[k].code != p) continue;
        if (fields[k].name == father) {
          if (k == 3 || k == 4) break;
          continue;
        }
        constraint_row(unit, number, fields[k], p);
      }
  }
}

// The header part for one molecule and parameter p.
void header_constraints(int unit, int& number, const std::vector<Coded_Field>& header, int p) {
  int count = 0;
  for (const Coded_Field& f : header) count += f.code == p;
  if (count <= 1) return;
  for (const Coded_Field& f : header)
    if (f.code == p && f.name != trim(Param_Names(p))) constraint_row(unit, number, f, p);
}

// The text of a restraint atom after the first: label, ": " and the operator of its symmetry code.
std::string restraint_atom_text(std::string_view label, std::string_view code, const Space_Group_Type& spg) {
  std::string op_text(25, ' ');
  if (!latx_string_utilities::is_blank(code)) {
    int n = 1;
    vec3<float> t{};
    latx_crystallographic_symmetry::read_symtrans_code(code, n, t);
    if (n >= 1 && n <= spg.Multiplicity) {
      const auto& op = spg.SymOp(n);
      for (int i = 0; i < 3; ++i) t[i] += op.Transl[i];
      std::string text;
      latx_crystallographic_symmetry::get_symsymbi(op.Rot_Mat, t, text);
      op_text = fit_width(text, 25);
    }
  }
  return trim(label) + trim(fit_width(": " + op_text, 25));
}

void restraint_tables(int unit, const Atom_List_Type& atoms, const Space_Group_Type& spg) {
  const auto label = [&](int i) { return trim(atoms.atoms(i).label); };
  const auto title = [&](std::string_view text, int count, std::string_view header, int rule) {
    write_line(unit, " ");
    write_line(unit, format_line("(a,i5)", text, count));
    write_line(unit, " ");
    write_line(unit, header);
    write_line(unit, " " + equals_rule(rule));
  };
  if (Num_Dist_Restraints >= 1) {
    title(" => Distance Restraints relations: ", Num_Dist_Restraints,
          "   N.Rest  Distance    Sigma    Atom1     Atom2: Symmetry_Op", 63);
    for (int i = 1; i <= Num_Dist_Restraints; ++i) {
      const Dist_Restraint_Type& r = Dist_Restraints(i);
      write_line(unit, format_line("(i7,tr3,f8.4,tr4,f6.3,t34,a,t43,a)", i, r.Obs_Value, r.Sigma, label(r.Atom_Nums[0]),
                                   restraint_atom_text(label(r.Atom_Nums[1]), r.Sym_Codes[0], spg)));
    }
  }
  if (Num_Angle_Restraints >= 1) {
    title(" => Angle Restraints relations: ", Num_Angle_Restraints,
          "   N.Rest   Atom1        Atom2: Symmetry_Op      Atom3: Symmetry_Op              Angle   Sigma", 94);
    for (int i = 1; i <= Num_Angle_Restraints; ++i) {
      const Angle_Restraint_Type& r = Angle_Restraints(i);
      write_line(unit, format_line("(i7,tr5,a,t22,a,t50,a,t75,f12.4,tr3,f7.4)", i, label(r.Atom_Nums[0]),
                                   restraint_atom_text(label(r.Atom_Nums[1]), r.Sym_Codes[0], spg),
                                   restraint_atom_text(label(r.Atom_Nums[2]), r.Sym_Codes[1], spg), r.Obs_Value,
                                   r.Sigma));
    }
  }
  if (Num_Torsion_Restraints >= 1) {
    title(" => Torsion Angle Restraints relations: ", Num_Torsion_Restraints,
          "   N.Rest   Atom1        Atom2: Symmetry_Op      Atom3: Symmetry_Op      Atom4: Symmetry_Op              "
          "Angle   Sigma",
          118);
    // The atom texts and the angle stand under their column titles.
    for (int i = 1; i <= Num_Torsion_Restraints; ++i) {
      const Torsion_Restraint_Type& r = Torsion_Restraints(i);
      write_line(unit, format_line("(i7,tr5,a,t26,a,t50,a,t74,a,t99,f12.4,tr3,f7.4)", i, label(r.Atom_Nums[0]),
                                   restraint_atom_text(label(r.Atom_Nums[1]), r.Sym_Codes[0], spg),
                                   restraint_atom_text(label(r.Atom_Nums[2]), r.Sym_Codes[1], spg),
                                   restraint_atom_text(label(r.Atom_Nums[3]), r.Sym_Codes[2], spg), r.Obs_Value,
                                   r.Sigma));
    }
  }
}

// The rows of every field with a code in the list (codes outside it are not shown).
void rows_of(int unit, const std::vector<Coded_Field>& fields) {
  for (const Coded_Field& f : fields)
    if (in_list(f.code)) parameter_row(unit, f);
}

}  // namespace

void Write_Refinable_Params(const Atom_List_Type& atoms, const Space_Group_Type& spg, std::optional<int> unit) {
  const int lun = unit.value_or(6);
  if (Num_Refinable >= 1) {
    heading(lun, " => Refinable Parameters: ", Num_Refinable, 1, param_header_2, 57);
    for (int i = 1; i <= atoms.natoms; ++i) rows_of(lun, atom_fields(atoms.atoms(i)));
  }
  if (Num_Constraints >= 1) {
    constraint_heading(lun);
    std::vector<std::vector<Coded_Field>> fields;
    for (int i = 1; i <= atoms.natoms; ++i) fields.push_back(atom_constraint_fields(atoms.atoms(i)));
    int number = 0;
    atom_constraints(lun, number, fields);
  }
  restraint_tables(lun, atoms, spg);
}

void Write_Molcrys_Refinable_Params(const Molecular_Crystal_Type& crystal, std::optional<int> unit) {
  const int lun = unit.value_or(6);
  if (Num_Refinable >= 1) {
    heading(lun, " =>  Refinable Parameters: ", Num_Refinable, 1, param_header_2, 57);
    for (int i = 1; i <= crystal.N_Free; ++i) rows_of(lun, atom_fields(crystal.Free_Atoms(i)));
    for (int k = 1; k <= crystal.N_Mol; ++k) {
      const Molecule_Type& m = crystal.Molecules(k);
      for (int j = 1; j <= m.N_Atoms; ++j) rows_of(lun, molecule_atom_fields(m, j, true));
      write_line(lun, " ");
      rows_of(lun, molecule_header_fields(m));
    }
  }
  if (Num_Constraints < 1) return;
  constraint_heading(lun);
  std::vector<std::vector<Coded_Field>> fields;
  for (int i = 1; i <= crystal.N_Free; ++i) fields.push_back(atom_constraint_fields(crystal.Free_Atoms(i)));
  int number = 0;
  atom_constraints(lun, number, fields);
  for (int p = 1; p <= Num_Refinable; ++p)
    for (int k = 1; k <= crystal.N_Mol; ++k) header_constraints(lun, number, molecule_header_fields(crystal.Molecules(k)), p);
}

void Write_Molecule_Refinable_Params(const Molecule_Type& molecule, std::optional<int> unit) {
  const int lun = unit.value_or(6);
  if (Num_Refinable >= 1) {
    heading(lun, " => Refinable Parameters: ", Num_Refinable, 2, param_header_2, 57);
    for (int j = 1; j <= molecule.N_Atoms; ++j) rows_of(lun, molecule_atom_fields(molecule, j, true));
    write_line(lun, " ");
    rows_of(lun, molecule_header_fields(molecule));
  }
  if (Num_Constraints < 1) return;
  constraint_heading(lun);
  std::vector<std::vector<Coded_Field>> fields;
  for (int j = 1; j <= molecule.N_Atoms; ++j) fields.push_back(molecule_atom_fields(molecule, j, false));
  int number = 0;
  atom_constraints(lun, number, fields);
  const std::vector<Coded_Field> header = molecule_header_fields(molecule);
  for (int p = 1; p <= Num_Refinable; ++p) header_constraints(lun, number, header, p);
}

void Write_Magnetic_Refinable_Params(const mAtom_List_Type& atoms, const Magnetic_Domain_Type& domains,
                                     const Magnetic_Structure_Type& magnetic_structure, std::optional<int> unit) {
  if (Num_Refinable < 1) return;
  const int lun = unit.value_or(6);
  heading(lun, " => Refinable Parameters: ", Num_Refinable, 1, param_header_2, 57);
  const bool spherical = latx_string_utilities::equal_text(magnetic_structure.moment_frame, "Spherical_Frame");
  const auto row = [&](std::string_view prefix, std::string_view label, int code, float mult) {
    if (code != 0 && in_list(code)) parameter_row(lun, {row_name(prefix, label), code, mult});
  };
  for (int n = 1; n <= atoms.natoms; ++n) {
    const latx_atoms::mAtom_Record_Type& a = atoms.atoms(n);
    const int k = a.fourier_count;
    if (k < 1 || k > 12) continue;
    for (int j = 1; j <= 3; ++j)
      row(code_name(Magnetic_Code_Names, spherical ? 6 + j : j), a.label, a.fc_real_code(j, k), a.fc_real_mult(j, k));
    for (int j = 1; j <= 3; ++j)
      row(code_name(Magnetic_Code_Names, spherical ? 9 + j : 3 + j), a.label, a.fc_imag_code(j, k),
          a.fc_imag_mult(j, k));
    row("MagPh_", a.label, a.fc_phase_code[k - 1], a.fc_phase_mult[k - 1]);
  }
  for (int n = 1; n <= atoms.natoms; ++n) {
    const latx_atoms::mAtom_Record_Type& a = atoms.atoms(n);
    const int k = a.fourier_count;
    if (k < 1 || k > 12) continue;
    for (int j = 1; j <= 12; ++j)
      row(code_name(Magnetic_Code_Names, 13 + j), a.label, a.basis_coef_code(j, k), a.basis_coef_mult(j, k));
  }
  for (int d = 1; d <= domains.domain_count; ++d)
    for (int c = 1; c <= (domains.chirality ? 2 : 1); ++c)
      row("", domains.domain_label(c, d), domains.population_code(c, d), domains.population_mult(c, d));
}

void Write_NonAtomic_Refinable_Params(const NonAtomic_List_Type& list, std::optional<int> unit) {
  if (Num_Refinable < 1) return;
  const int lun = unit.value_or(6);
  heading(lun, " => Non-atomic refinable Parameters: ", list.Num_Params, 1,
          "U.Bound         Step    Condition   Multiplier   Order in Model", 59);
  for (int i = 1; i <= list.Num_Params; ++i) {
    const NonAtomic_Param_Type& p = list.Params(i);
    if (p.Value_Code > 0 && in_list(p.Value_Code)) parameter_row(lun, {trim(p.Name), p.Value_Code, p.Value_Mult});
  }
}

void Write_Refinable_Param_List(std::optional<int> unit) {
  if (Num_Refinable < 1) return;
  const int lun = unit.value_or(6);
  write_line(lun, " ");
  write_line(lun, format_line("(a,i5)", " => Number of Refinable Parameters: ", Num_Refinable));
  write_line(lun, " ");
  for (int i = 1; i <= Num_Refinable; ++i)
    write_line(lun, format_line("(i6,5x,a20,4f14.5,i4,i6)", i, fit_width(Param_Names(i), 20), Param_Values(i),
                                Param_Bounds(1, i), Param_Bounds(2, i), Param_Bounds(3, i), Param_Bound_Cond(i),
                                Param_Atom(i)));
}

void Write_Restraints_ObsCalc(const Atom_List_Type& atoms, std::optional<int> unit) {
  const int lun = unit.value_or(6);
  const auto first_cell = [&](int i) { return fit_width(trim(atoms.atoms(i).label), 14); };
  const auto cell = [&](int i, std::string_view code) { return fit_width(trim(atoms.atoms(i).label) + std::string(code), 14); };
  // One block: heading, one line per restraint from its cells and values, the cost.
  const auto block = [&](int rule, std::string_view title, std::string_view columns, std::string_view cost_text, int count,
                         const std::function<void(int, std::string&, float&, float&, float&)>& restraint) {
    if (count < 1) return;
    write_line(lun, "");
    write_line(lun, " " + equals_rule(rule));
    write_line(lun, title);
    write_line(lun, " " + equals_rule(rule));
    write_line(lun, "");
    write_line(lun, columns);
    float cost = 0.0f;
    for (int i = 1; i <= count; ++i) {
      std::string cells;
      float obs = 0.0f;
      float calc = 0.0f;
      float sigma = 0.0f;
      restraint(i, cells, obs, calc, sigma);
      const float deviation = sigma > 0.0f ? (obs - calc) / sigma : 0.0f;
      cost += deviation * deviation;
      // A deviation or a cost too wide for its field widens it, where it gave asterisks.
      write_line(lun, format_line("(i6,4x,a,3f12.5)", i, cells, obs, calc, sigma) +
                          latx_string_utilities::wide_fixed(deviation, 12, 5));
    }
    write_line(lun, "");
    write_line(lun, std::string(cost_text) + latx_string_utilities::wide_fixed(cost, 12, 5));
  };
  block(60, "   Distance Restraints: Atoms, Dobs, Dcalc, Sigma, delt/Sigma",
        " Rest#    Atom1         Atom2              Dobs        Dcalc       Sigma   (Do-Dc)/Sigma",
        "   Distance Restraints Cost = Sum{[(dobs-dcalc)/Sigma]^2} = ", Num_Dist_Restraints,
        [&](int i, std::string& cells, float& obs, float& calc, float& sigma) {
          const Dist_Restraint_Type& r = Dist_Restraints(i);
          cells = first_cell(r.Atom_Nums[0]) + cell(r.Atom_Nums[1], r.Sym_Codes[0]);
          obs = r.Obs_Value, calc = r.Calc_Value, sigma = r.Sigma;
        });
  block(61, "   Angle Restraints: Atoms, Angobs, Angcalc, Sigma, delt/Sigma",
        " Rest#    Atom1         Atom2          Atom3            Ang_obs    Ang_calc      Sigma   (Ao-Ac)/Sigma",
        "   Angle Restraints Cost = Sum{[(Ang_obs-Ang_calc)/Sigma]^2} = ", Num_Angle_Restraints,
        [&](int i, std::string& cells, float& obs, float& calc, float& sigma) {
          const Angle_Restraint_Type& r = Angle_Restraints(i);
          cells = first_cell(r.Atom_Nums[0]) + cell(r.Atom_Nums[1], r.Sym_Codes[0]) + cell(r.Atom_Nums[2], r.Sym_Codes[1]);
          obs = r.Obs_Value, calc = r.Calc_Value, sigma = r.Sigma;
        });
  block(69, "   Torsion Angle Restraints: Atoms, Angobs, Angcalc, Sigma, delt/Sigma",
        " Rest#    Atom1         Atom2          Atom3          Atom4            Ang_obs    Ang_calc      Sigma   "
        "(Ao-Ac)/Sigma",
        "   Torsion Angle Restraints Cost = Sum{[(Ang_obs-Ang_calc)/Sigma]^2} = ", Num_Torsion_Restraints,
        [&](int i, std::string& cells, float& obs, float& calc, float& sigma) {
          const Torsion_Restraint_Type& r = Torsion_Restraints(i);
          cells = first_cell(r.Atom_Nums[0]) + cell(r.Atom_Nums[1], r.Sym_Codes[0]) +
                  cell(r.Atom_Nums[2], r.Sym_Codes[1]) + cell(r.Atom_Nums[3], r.Sym_Codes[2]);
          obs = r.Obs_Value, calc = r.Calc_Value, sigma = r.Sigma;
        });
}

}  // namespace latx_refinement_codes
