// Initialisation, allocation, copy and release of atom records, atom lists and
// cell atom sets; codes of atom-label pairs.
#include "latx_atoms.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <new>

#include "latx_module_error.h"
#include "runtime_units.h"

namespace latx_atoms {

namespace {

// Ends the whole process with status 1. The magnetic list and the cell atom set come here on a
// failed allocation, while Allocate_Atom_List and Copy_Atom_List leave an empty list and return.
[[noreturn]] void out_of_memory(std::string_view what) {
  runtime_units::write_line(0, std::string(" Out of memory allocating ") + std::string(what));
  std::exit(1);
}

// The part of a label before its first "_", or its first four characters.
std::string_view own_part(std::string_view label) {
  // "Fe1_12" gives "Fe1" and "Oxygen1" gives "Oxyg". The part before a "_" is not cut here and may
  // exceed four characters, so the callers limit it themselves.
  const std::size_t under = label.find('_');
  return under == std::string_view::npos ? label.substr(0, 4) : label.substr(0, under);
}

// The four-character half h (0 or 1) of a pair code, blank-padded.
std::string half_of(std::string_view pair, int h) {
  // The start is held to the size of the pair because substr throws beyond it; a pair of three
  // characters thus has a blank second half.
  std::string s(pair.substr(std::min<std::size_t>(pair.size(), 4 * h), 4));
  s.resize(4, ' ');
  return s;
}

// Compares only as many characters as the part has, at most four, so "Fe" matches the halves "Fe
// " and "Fe1 " alike.
bool part_matches(std::string_view part, const std::string& half) {
  const std::size_t n = std::min<std::size_t>(part.size(), 4);
  return part.substr(0, n) == std::string_view(half).substr(0, n);
}

// The number of extents gives the rank, each dimension running from 1. An array already allocated
// keeps its extents, so a set must be freed before it is sized for other counts.
template <class T, class... B>
void allocate_if_needed(latx::bounded_array<T, sizeof...(B)>& a, B... extents) {
  if (!a.allocated()) a.allocate(latx::bounds{1, extents}...);
}

}  // namespace

void Init_Err_Atoms() {
  latx::clear_error(err_atoms, err_atoms_mess);
}

// Assigning a fresh record keeps the member initialisers of the type as the one place where
// defaults are set.
void Init_Atom_Record(Atom_Record_Type& atom) { atom = Atom_Record_Type{}; }

void Init_mAtom_Record(mAtom_Record_Type& atom) { atom = mAtom_Record_Type{}; }

void Allocate_Atom_List(int n, Atom_List_Type& list, bool* err) {
  list.natoms = n;
  if (err) *err = false;
  // The old atoms go before the new ones are requested, so both are never held together, and they
  // are lost even when the allocation fails.
  list.atoms.deallocate();
  try {
    list.atoms.allocate(latx::bounds{1, std::max(n, 0)});
  } catch (const std::bad_alloc&) {
    // A zero count keeps loops over 1..natoms away from the absent array.
    list.natoms = 0;
    if (err) *err = true;
  }
}

void Allocate_mAtom_List(int n, mAtom_List_Type& list, std::optional<float> field_strength,
                         std::optional<vec3<float>> field_dir) {
  list.natoms = n;
  list.suscept = false;
  list.field_strength = 0.0f;
  list.field_dir = {0.0f, 0.0f, 1.0f};
  list.atoms.deallocate();
  try {
    list.atoms.allocate(latx::bounds{1, std::max(n, 0)});
  } catch (const std::bad_alloc&) {
    out_of_memory("a magnetic atom list");
  }
  // Giving a strength, even 0, marks the list as susceptible; a direction alone changes only
  // field_dir.
  if (field_strength) {
    list.suscept = true;
    list.field_strength = *field_strength;
  }
  if (field_dir) list.field_dir = *field_dir;
}

// Source and target must be different lists, as the target's atoms are freed before the source is
// read.
void Copy_Atom_List(const Atom_List_Type& source, Atom_List_Type& target) {
  target.atoms.deallocate();
  target.natoms = source.natoms;
  try {
    target.atoms.allocate(latx::bounds{1, std::max(source.natoms, 0)});
  } catch (const std::bad_alloc&) {
    target.natoms = 0;
    return;
  }
  // The second bound matters because Deallocate_Atom_List leaves natoms standing, so the count may
  // exceed the array.
  for (int i = 1; i <= source.natoms && i <= source.atoms.ubound(1); ++i) target.atoms(i) = source.atoms(i);
}

void Deallocate_Atom_List(Atom_List_Type& list) { list.atoms.deallocate(); }

void Deallocate_mAtom_List(mAtom_List_Type& list) { list.atoms.deallocate(); }

void Allocate_Cell_Atom_Set(int n_asym, int mult, float dmax, Cell_Atom_Set_Type& set) {
  const int n = n_asym * mult;
  // Neighbour slots grow with the cube of dmax but never fall below n. For dmax 4.4, a is 4 and f
  // is 0.74048 * 64 = 47.39, so 24 atoms get 47 slots each and 96 atoms get 96.
  const float a = dmax / 1.1f;
  const float f = a * (a * (a * 0.74048f));
  const int m = std::max(static_cast<int>(std::lround(f)), n);
  try {
    allocate_if_needed(set.labels, n);
    allocate_if_needed(set.coords, 3, n);
    allocate_if_needed(set.charges, n);
    allocate_if_needed(set.moments, n);
    allocate_if_needed(set.free_vars, 10, n);
    allocate_if_needed(set.neighbour_count, n);
    allocate_if_needed(set.neighbour_atom, m, n);
    allocate_if_needed(set.neighbour_distance, m, n);
    allocate_if_needed(set.neighbour_translation, 3, m, n);
    allocate_if_needed(set.distinct_distance, n * m);
    allocate_if_needed(set.distinct_pair, n * m);
  } catch (const std::bad_alloc&) {
    out_of_memory("a cell atom set");
  }
  set.num_atoms = n;
  // Arrays kept from an earlier call still hold old values, so everything is filled here and not
  // left to the allocation.
  set.labels.fill(std::string(20, ' '));
  set.distinct_pair.fill(std::string(20, ' '));
  set.coords.fill(0.0f);
  set.charges.fill(0.0f);
  set.moments.fill(0.0f);
  set.free_vars.fill(0.0f);
  set.neighbour_count.fill(0);
  set.neighbour_atom.fill(0);
  set.neighbour_distance.fill(0.0f);
  set.neighbour_translation.fill(0.0f);
  set.distinct_distance.fill(0.0f);
}

// Only the arrays go; num_atoms keeps its value. After this the next Allocate_Cell_Atom_Set can
// choose new extents.
void Deallocate_Cell_Atom_Set(Cell_Atom_Set_Type& set) {
  set.labels.deallocate();
  set.coords.deallocate();
  set.charges.deallocate();
  set.moments.deallocate();
  set.free_vars.deallocate();
  set.neighbour_count.deallocate();
  set.neighbour_atom.deallocate();
  set.neighbour_distance.deallocate();
  set.neighbour_translation.deallocate();
  set.distinct_distance.deallocate();
  set.distinct_pair.deallocate();
}

// "Fe1_3" and "O2_11" give "Fe1 O2  ". Each part overwrites as many blanks as it has characters,
// which keeps the code at eight.
std::string Make_Label_Pair(std::string_view label1, std::string_view label2) {
  std::string pair(8, ' ');
  const std::string_view p1 = own_part(label1).substr(0, 4);
  const std::string_view p2 = own_part(label2).substr(0, 4);
  pair.replace(0, p1.size(), p1);
  pair.replace(4, p2.size(), p2);
  return pair;
}

// Labels without a "_" never match. "O2_1" and "Fe1_4" match "Fe1 O2  " through the second,
// exchanged comparison.
bool Match_Label_Pair(std::string_view label1, std::string_view label2, std::string_view pair) {
  if (label1.find('_') == std::string_view::npos || label2.find('_') == std::string_view::npos) return false;
  const std::string_view p1 = own_part(label1), p2 = own_part(label2);
  const std::string first = half_of(pair, 0), second = half_of(pair, 1);
  return (part_matches(p1, first) && part_matches(p2, second)) ||
         (part_matches(p1, second) && part_matches(p2, first));
}

}  // namespace latx_atoms
