// The bond-valence atom list: allocation, the ionic species of its atoms with
// their radii, species numbers and chemical occupancies, and the module's
// error state.
#include "latx_bond_valence.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <span>
#include <string>
#include <vector>

#include "latx_atomic_tables.h"
#include "latx_bond_valence_internal.h"
#include "latx_bond_valence_tables.h"
#include "latx_math_general.h"
#include "latx_module_error.h"
#include "latx_numeric_cast.h"
#include "latx_string_utilities.h"

namespace latx_bond_valence {

namespace {

namespace bvt = latx_bond_valence_tables;
namespace lsu = latx_string_utilities;
using latx_bond_valence_internal::anion_slot;
using latx_bond_valence_internal::fail;

// The charge rounded to the nearest integer, halves away from zero.
int rounded_charge(float charge) { return latx::saturated_int(std::round(charge)); }

// The label as stored, all 20 characters.
std::string full_label(const Atom_Record_Type& atom) { return lsu::fit_width(atom.label, 20); }

// The chemical symbol in upper case, two characters.
std::string element_of(const Atom_Record_Type& atom) { return lsu::u_case(lsu::fit_width(atom.chem_symbol, 2)); }

// Chemical occupancies into slots 1 and 2 of every atom and N_Atoms_UCell. With
// M the stored occupancy is the site fraction m / M of the atom's site times
// the factor of the structure's occupancies times its chemical occupancy, the
// factor set by the fullest site (latx_atoms' Fullest_Site_Factor), so that c
// = occ M / m / Q in whichever order the atoms come, a site full within the
// precision of its occupancies holding one atom; an atom without site
// multiplicity fails. A list whose atoms fill no part of the cell fails too:
// the costs and indices are sums over the cell's atoms.
bool set_chemical_occupancies(BVS_Atom_List_Type& A, std::optional<int> M) {
  if (M)
    for (int i = 1; i <= A.Num_Atoms; ++i)
      if (A.Atoms(i).site_mult <= 0) {
        fail(" The Atom " + full_label(A.Atoms(i)) + "has no site multiplicity");
        return false;
      }
  latx_atoms::Occupancy_Factor factor;
  if (M) {
    std::vector<latx_atoms::Site_Occupancy> sites;
    for (int i = 1; i <= A.Num_Atoms; ++i) sites.push_back({A.Atoms(i).x, A.Atoms(i).occ, A.Atoms(i).site_mult});
    factor = latx_atoms::Fullest_Site_Factor(sites, *M);
  }
  const auto per_site = [&M, Q = factor.Q](float value, const Atom_Record_Type& a) {
    return M ? latx_atoms::Site_Chemical_Occupancy(value, a.site_mult, *M) / Q : value;
  };
  float n_cell = 0.0f;
  for (int i = 1; i <= A.Num_Atoms; ++i) {
    Atom_Record_Type& a = A.Atoms(i);
    const float c = M ? factor.chemical[static_cast<std::size_t>(i - 1)] : a.occ;
    a.free_vars[occupancy_slot] = c;
    a.free_vars[occupancy_std_slot] = per_site(a.occ_std, a);
    n_cell += static_cast<float>(a.site_mult) * c;
  }
  A.N_Atoms_UCell = n_cell;
  if (!(n_cell > 0.0f) || !std::isfinite(n_cell)) {
    fail(" The atoms of the list fill no part of the cell: the sum of their multiplicities times their occupancies is "
         "not a positive number");
    return false;
  }
  return true;
}

// The species key of an atom with rounded charge q (not 0): symbol, sign and digit.
std::string species_key_of(const Atom_Record_Type& atom, int q) {
  std::string charge = (q < 0 ? "-" : "+") + std::to_string(std::abs(q));
  return lsu::fit_width(lsu::pack_string(element_of(atom) + charge), 4);
}

// Collects the distinct species of the atoms, at most max_species together;
// fails on an atom without charge or with a charge a key cannot hold.
bool collect_species(const BVS_Atom_List_Type& A, std::vector<std::string>& cations,
                     std::vector<std::string>& anions) {
  for (int i = 1; i <= A.Num_Atoms; ++i) {
    const Atom_Record_Type& atom = A.Atoms(i);
    const int q = rounded_charge(atom.charge);
    if (q == 0) {
      fail(" The Atom " + full_label(atom) + "has not charge");
      return false;
    }
    if (q > 9 || q < -9) {
      fail(" The Atom " + full_label(atom) + "has a charge beyond the one digit of a species key");
      return false;
    }
    const std::string key = species_key_of(atom, q);
    std::vector<std::string>& list = q > 0 ? cations : anions;
    if (std::find(list.begin(), list.end(), key) != list.end()) continue;
    list.push_back(key);
    if (static_cast<int>(cations.size() + anions.size()) == max_species) break;
  }
  return true;
}

// Radius of a species in the ionic-species table, 0 when no record holds it.
float table_radius(const std::string& key) {
  if (!bvt::Ionic_Species_Table.allocated()) return 0.0f;
  for (int r = 1; r <= bvt::Ionic_Species_Table.ubound(1); ++r)
    if (lsu::equal_text(bvt::Ionic_Species_Table(r).Symb, key)) return bvt::Ionic_Species_Table(r).Radius;
  return 0.0f;
}

float cation_radius(const std::string& key, bool covalent, bool species_table) {
  const std::size_t k = key.find('+');
  const std::string element = key.substr(0, k);
  float r = 0.0f;
  if (!covalent) {
    latx_atomic_tables::Get_Ionic_Radius(element, key[k + 1] - '0', r);
  } else if (species_table) {
    r = table_radius(key);
    if (r < 0.01f) r = 1.0f;
  } else {
    latx_atomic_tables::Get_Covalent_Radius(element, r);
  }
  return r < 0.01f ? 0.8f : r;
}

// An anion outside the 14 of Anion_Keys gets the radius 0.
float anion_radius(const std::string& key, bool covalent, bool species_table) {
  const int slot = anion_slot(key);
  if (slot == 0) return 0.0f;
  if (!covalent) return Anion_Radii(slot);
  float r = 0.0f;
  if (species_table) {
    r = table_radius(key);
    if (r < 0.01f) r = 1.0f;
  } else {
    latx_atomic_tables::Get_Covalent_Radius(key, r);
  }
  return r;
}

// The element and the charge of a species key ("FE+3": "FE", 3).
void split_key(const std::string& key, std::string& element, int& charge) {
  std::size_t k = key.find('+');
  if (k == std::string::npos) k = key.find('-');
  element = lsu::fit_width(key.substr(0, k), 2);
  charge = 0;
  if (k == std::string::npos) return;
  const int digit = key[k + 1] - '0';
  charge = key[k] == '-' ? -digit : digit;
}

// The species number of every atom that one of the species matches.
void set_species_numbers(BVS_Atom_List_Type& A) {
  std::vector<std::string> elements(static_cast<std::size_t>(A.N_Species));
  std::vector<int> charges(static_cast<std::size_t>(A.N_Species));
  for (int j = 1; j <= A.N_Species; ++j) split_key(A.Species(j), elements[j - 1], charges[j - 1]);
  for (int i = 1; i <= A.Num_Atoms; ++i) {
    Atom_Record_Type& atom = A.Atoms(i);
    const std::string element = element_of(atom);
    const int q = rounded_charge(atom.charge);
    for (int j = 1; j <= A.N_Species; ++j)
      if (elements[j - 1] == element && charges[j - 1] == q) {
        atom.aux_index[species_slot] = j;
        break;
      }
  }
}

}  // namespace

void init_err_bondval() { latx::clear_error(err_bondval, err_bondval_mess); }

void Allocate_BVS_Atom_List(int n, BVS_Atom_List_Type& A) {
  A.Num_Atoms = n;
  A.N_Species = 0;
  A.N_anions = 0;
  A.N_cations = 0;
  A.Tolerance = 20.0f;
  A.N_Atoms_UCell = 0.0f;
  if (!A.Atoms.allocated() || A.Atoms.lbound(1) != 1 || A.Atoms.ubound(1) < n)
    A.Atoms.allocate(latx::bounds{1, std::max(n, 0)});
  for (int i = 1; i <= n; ++i) latx_atoms::Init_Atom_Record(A.Atoms(i));
}

void Deallocate_BVS_Atom_List(BVS_Atom_List_Type& A) {
  if (A.Atoms.allocated()) A.Atoms.deallocate();
  A.Num_Atoms = 0;
  A.N_Species = 0;
  A.N_anions = 0;
  A.N_cations = 0;
}

void Set_Species_List(BVS_Atom_List_Type& A, std::optional<int> M, std::optional<float> Tol, const bool* covalent,
                      const bool* species_table) {
  if (A.Num_Atoms <= 0) return;
  if (Tol) A.Tolerance = *Tol;
  if (!set_chemical_occupancies(A, M)) return;
  if (species_table && !bvt::Ionic_Species_Table.allocated()) bvt::Fill_Ionic_Species_Table();

  std::vector<std::string> cations, anions;
  if (!collect_species(A, cations, anions)) return;
  A.N_cations = static_cast<int>(cations.size());
  A.N_anions = static_cast<int>(anions.size());
  A.N_Species = A.N_cations + A.N_anions;
  latx_math_general::sort_strings(cations);
  latx_math_general::sort_strings(anions);

  A.Species.allocate(latx::bounds{1, A.N_Species});
  A.Radius.allocate(latx::bounds{1, A.N_Species});
  for (int k = 1; k <= A.N_cations; ++k) {
    A.Species(k) = cations[k - 1];
    A.Radius(k) = cation_radius(cations[k - 1], covalent != nullptr, species_table != nullptr);
  }
  for (int k = 1; k <= A.N_anions; ++k) {
    A.Species(A.N_cations + k) = anions[k - 1];
    A.Radius(A.N_cations + k) = anion_radius(anions[k - 1], covalent != nullptr, species_table != nullptr);
  }
  set_species_numbers(A);
}

void Get_Species_Radius(std::string_view key, float& radius) {
  if (!bvt::Ionic_Species_Table.allocated()) bvt::Fill_Ionic_Species_Table();
  radius = table_radius(std::string(key));
  if (radius < 0.01f) radius = 1.0f;
}

}  // namespace latx_bond_valence
