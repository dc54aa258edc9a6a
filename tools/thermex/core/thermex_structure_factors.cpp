// Structure factors from per-atom terms kept between calls.
#include "thermex_structure_factors.h"

#include <cmath>
#include <string>

#include "latx_atomic_tables.h"
#include "latx_module_error.h"
#include "latx_string_utilities.h"
#include "runtime_format.h"
#include "runtime_units.h"

namespace thermex_structure_factors {

namespace {

using latx_string_utilities::l_case;
using latx_string_utilities::trim;

// Computes the complex structure factor of each reflection as a sum of per-atom terms, and keeps
// those terms so that a trial move of a few atoms does not cost a full recalculation. Setup fills
// the scattering factors, which depend on species and s but not on positions. Calc then works out
// the term of each atom and sums them, while the by-mode call redoes only the listed atoms and
// sums again. Both run the set-up themselves when the table sizes do not fit, and all three share
// one file-wide set of tables.
constexpr double two_pi = 6.283185307179586;

// The tables of the last set-up.
struct Tables {
  bool ready = false;
  int nref = 0;
  int natoms = 0;
  std::string radiation;
  latx::barray2<float> f;  // (reflection, atom) scattering factor
  latx::barray2<float> a;  // (reflection, atom) real part of the atom's term
  latx::barray2<float> b;  // imaginary part
};

// Holds one problem at a time: a set-up for another reflection or atom list replaces what was kept
// for the former one.
inline Tables tables;

// The X-ray form factor of a species key at s = sin(theta)/lambda; false when the key is unknown.
bool xray_factor(std::string_view key, float s, float& f) {
  latx_atomic_tables::Fill_Xray_FF_Table();
  const std::string wanted = l_case(trim(key));
  for (const latx_atomic_tables::Xray_FF_Type& row : latx_atomic_tables::Xray_FF_Table) {
    // Only the wanted key is lower-cased, so a row matches only if its symbol is stored in lower
    // case.
    if (trim(row.Symb) != wanted) continue;
    f = row.c;
    for (int i = 1; i <= 4; ++i) f += row.a(i) * std::exp(-row.b(i) * s * s);
    return true;
  }
  return false;
}

bool scattering(const latx_atoms::Atom_Record_Type& atom, std::string_view radiation, float s, float& f) {
  if (radiation == "NUC") {
    latx_atomic_tables::Get_Fermi_Length(trim(atom.scat_symbol).empty() ? atom.chem_symbol : atom.scat_symbol, f);
    return true;
  }
  // The scattering symbol has precedence; the chemical symbol is tried only when the first is not
  // in the table.
  return xray_factor(atom.scat_symbol, s, f) || xray_factor(atom.chem_symbol, s, f);
}

// The term of atom j for reflection r.
void atom_term(const latx_reflections_utilities::Reflection_Record_Type& ref, const latx_atoms::Atom_Record_Type& atom,
               const Space_Group_Type& spg, float f, float& a, float& b) {
  const bool aniso = trim(atom.thermal_kind) == "aniso";
  const float iso = std::exp(-atom.biso * ref.s * ref.s);
  double sa = 0.0;
  double sb = 0.0;
  // Images that coincide are not dropped. For a site that two operators leave unchanged each image
  // is added twice, so occ must already carry the factor one half.
  for (int k = 1; k <= spg.Multiplicity; ++k) {
    const auto& op = spg.SymOp(k);
    const latx_math_3d::vec3<float> y = latx_crystallographic_symmetry::applyso(op, atom.x);
    const double phase = two_pi * (ref.h[0] * y[0] + ref.h[1] * y[1] + ref.h[2] * y[2]);
    double t = iso;
    if (aniso) {
      double hr[3];
      for (int j = 1; j <= 3; ++j)
        hr[j - 1] = ref.h[0] * op.Rot_Mat(1, j) + ref.h[1] * op.Rot_Mat(2, j) + ref.h[2] * op.Rot_Mat(3, j);
      const auto& u = atom.u;
      // No factor of pi or cell length enters here, so u must be dimensionless, in the order 11,
      // 22, 33, 12, 13, 23; the 2.0 stands for the symmetric off-diagonal pairs.
      t = std::exp(-(u[0] * hr[0] * hr[0] + u[1] * hr[1] * hr[1] + u[2] * hr[2] * hr[2] +
                     2.0 * (u[3] * hr[0] * hr[1] + u[4] * hr[0] * hr[2] + u[5] * hr[1] * hr[2])));
    }
    sa += t * std::cos(phase);
    sb += t * std::sin(phase);
  }
  a = static_cast<float>(atom.occ * f * sa);
  b = static_cast<float>(atom.occ * f * sb);
}

void sum_terms(Reflection_List_Type& reflections) {
  for (int r = 1; r <= reflections.nref; ++r) {
    double a = 0.0;
    double b = 0.0;
    for (int j = 1; j <= tables.natoms; ++j) {
      a += tables.a(r, j);
      b += tables.b(r, j);
    }
    auto& ref = reflections.Ref(r);
    ref.a = static_cast<float>(a);
    ref.b = static_cast<float>(b);
    ref.f_calc = static_cast<float>(std::sqrt(a * a + b * b));
    // Degrees from -180 to 180; a = 3 and b = 4 give f_calc 5 and phase 53.13.
    ref.phase = static_cast<float>(std::atan2(b, a) * 180.0 / 3.141592653589793);
  }
}

// Compares counts only, so a change of radiation, species or s at equal counts needs an explicit
// new set-up.
bool matches(const Reflection_List_Type& reflections, const Atom_List_Type& atoms) {
  return tables.ready && tables.nref == reflections.nref && tables.natoms == atoms.natoms;
}

}  // namespace

void Setup_Structure_Factors(const Reflection_List_Type& reflections, const Atom_List_Type& atoms,
                             const Space_Group_Type&, std::string_view radiation, float, std::optional<int> unit) {
  latx::clear_error(err_sfac, err_sfac_mess);
  // Clears ready as well, so a set-up that fails below is tried again by the next calculation.
  tables = Tables{};
  tables.radiation = radiation == "XRA" || radiation == "ELE" ? std::string(radiation) : std::string("NUC");
  tables.nref = reflections.nref;
  tables.natoms = atoms.natoms;
  tables.f.allocate(latx::bounds{1, tables.nref}, latx::bounds{1, tables.natoms});
  tables.a.allocate(latx::bounds{1, tables.nref}, latx::bounds{1, tables.natoms});
  tables.b.allocate(latx::bounds{1, tables.nref}, latx::bounds{1, tables.natoms});
  for (int j = 1; j <= atoms.natoms; ++j)
    for (int r = 1; r <= reflections.nref; ++r) {
      float f = 0.0f;
      if (!scattering(atoms.atoms(j), tables.radiation, reflections.Ref(r).s, f)) {
        latx::raise_error(err_sfac, err_sfac_mess,
                          " No scattering factor for the species of atom " + trim(atoms.atoms(j).label));
        tables.ready = false;
        return;
      }
      tables.f(r, j) = f;
    }
  tables.ready = true;
  if (!unit) return;
  runtime_units::write_line(*unit, "");
  runtime_units::write_line(*unit, "  Scattering of the atoms (" + tables.radiation + ") at sin(theta)/lambda = 0:");
  for (int j = 1; j <= atoms.natoms; ++j) {
    float f0 = 0.0f;
    scattering(atoms.atoms(j), tables.radiation, 0.0f, f0);
    runtime_units::write_line(*unit, runtime_format::format_line("(4x,a6,2x,a4,f10.4)", trim(atoms.atoms(j).label),
                                                                 atoms.atoms(j).scat_symbol, f0));
  }
}

void Calc_Structure_Factors(const Atom_List_Type& atoms, const Space_Group_Type& spg, Reflection_List_Type& reflections,
                            std::optional<std::string_view> radiation, std::optional<float> lambda) {
  if (!matches(reflections, atoms)) Setup_Structure_Factors(reflections, atoms, spg, radiation.value_or("NUC"), lambda.value_or(0.0f));
  // After a failed set-up the factors are incomplete, so the reflections keep their earlier
  // values.
  if (err_sfac) return;
  for (int j = 1; j <= atoms.natoms; ++j)
    for (int r = 1; r <= reflections.nref; ++r)
      atom_term(reflections.Ref(r), atoms.atoms(j), spg, tables.f(r, j), tables.a(r, j), tables.b(r, j));
  sum_terms(reflections);
}

void Structure_Factors_By_Mode(Reflection_List_Type& reflections, const Atom_List_Type& atoms,
                               const Space_Group_Type& spg, std::span<const int> atom_numbers, int count,
                               std::string_view, std::string_view radiation) {
  // The full calculation covers all atoms, so the list is not needed on this path.
  if (!matches(reflections, atoms)) return Calc_Structure_Factors(atoms, spg, reflections, radiation);
  for (int k = 0; k < count && k < static_cast<int>(atom_numbers.size()); ++k) {
    const int j = atom_numbers[static_cast<std::size_t>(k)];
    // Numbers outside the atom list are skipped; a repeated one does no harm, since its term is
    // overwritten and not added.
    if (j < 1 || j > atoms.natoms) continue;
    for (int r = 1; r <= reflections.nref; ++r)
      atom_term(reflections.Ref(r), atoms.atoms(j), spg, tables.f(r, j), tables.a(r, j), tables.b(r, j));
  }
  // Unlisted atoms enter with their kept terms, so a full calculation must have followed the last
  // set-up. Summing afresh, not adding differences, keeps rounding errors from building up over
  // many moves.
  sum_terms(reflections);
}

}  // namespace thermex_structure_factors
