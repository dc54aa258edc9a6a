// Refinement codes of one molecule: the reader of fix, vary and equal lines
// and what they do to the coordinates, occupancies and B of its atoms and to
// the centre and orientation of the molecule; the accessors of molecule and
// atom quantities and the numbering steps that the other families share.
#include <array>
#include <string>
#include <string_view>

#include "latx_refinement_codes.h"
#include "latx_refinement_codes_internal.h"
#include "latx_string_utilities.h"

namespace latx_refinement_codes_internal {

// The rows run x, y, z (1 to 3), B (4), occupancy (5) and the six anisotropic terms (6 to 11), so
// row 8 is u[2]. The result holds pointers into the record, so a write through it changes the atom
// itself, and it must not outlive the atom. There is no range check: callers keep index within 1
// to 11.
Quantity atom_quantity(latx_atoms::Atom_Record_Type& a, int index) {
  if (index <= 3) return {&a.x[index - 1], &a.x_code[index - 1], &a.x_mult[index - 1]};
  if (index == 4) return {&a.biso, &a.biso_code, &a.biso_mult};
  if (index == 5) return {&a.occ, &a.occ_code, &a.occ_mult};
  return {&a.u[index - 6], &a.u_code[index - 6], &a.u_mult[index - 6]};
}

// Every index that is not 1 to 4 ends at the occupancy, so callers must refuse the anisotropic
// rows 6 to 11 before they come here. Coord takes the component first and the atom second, both
// counted from 1.
Quantity molecule_atom_quantity(Molecule_Type& m, int j, int index) {
  if (index <= 3) return {&m.Coord(index, j), &m.Coord_Param(index, j), &m.Coord_Mult(index, j)};
  if (index == 4) return {&m.Biso(j), &m.Biso_Param(j), &m.Biso_Mult(j)};
  return {&m.Occ(j), &m.Occ_Param(j), &m.Occ_Mult(j)};
}

// Component i counts from 1 while the arrays count from 0. Callers subtract 12 from the row of the
// name, so row 14 gives i = 2 and Centre[1].
Quantity centre_quantity(Molecule_Type& m, int i) {
  return {&m.Centre[i - 1], &m.Centre_Param[i - 1], &m.Centre_Mult[i - 1]};
}

// Callers subtract 15 from the row of the name: row 17 gives i = 2 and Orient_Angles[1].
Quantity orientation_quantity(Molecule_Type& m, int i) {
  return {&m.Orient_Angles[i - 1], &m.Orient_Param[i - 1], &m.Orient_Mult[i - 1]};
}

// Atoms count from 1, which leaves 0 free to mean that no label matches. When several labels
// match, the lowest atom number wins.
int molecule_atom_of(const Molecule_Type& m, std::string_view part) {
  for (int j = 1; j <= m.N_Atoms; ++j)
    if (label_matches(m.Atom_Label(j), part)) return j;
  return 0;
}

// Hands out references, so the callback can change codes and multipliers in place while it walks
// the 11 rows of atom_quantity.
void visit_atom_codes(latx_atoms::Atom_Record_Type& a, const std::function<void(int&, float&)>& f) {
  for (int k = 1; k <= 11; ++k) {
    const Quantity q = atom_quantity(a, k);
    f(*q.code, *q.mult);
  }
}

// Removal of a parameter walks the codes through this function, so a new field with a code has to
// be added here too, or it would keep an outdated number. There are 27 calls for the molecule as a
// whole (3 + 3 + 6 + 6 + 9) and 5 for each atom, so 10 atoms make 77.
void visit_molecule_codes(Molecule_Type& m, const std::function<void(int&, float&)>& f) {
  for (int i = 0; i < 3; ++i) f(m.Centre_Param[i], m.Centre_Mult[i]);
  for (int i = 0; i < 3; ++i) f(m.Orient_Param[i], m.Orient_Mult[i]);
  for (int i = 0; i < 6; ++i) f(m.T_Param[i], m.T_Mult[i]);
  for (int i = 0; i < 6; ++i) f(m.L_Param[i], m.L_Mult[i]);
  for (int j = 1; j <= 3; ++j)
    for (int i = 1; i <= 3; ++i) f(m.S_Param(i, j), m.S_Mult(i, j));
  // The molecule's own codes are already visited at this point. Without atom arrays there is
  // nothing more to index, whatever N_Atoms says.
  if (!m.Coord_Param.allocated()) return;
  for (int j = 1; j <= m.N_Atoms; ++j)
    for (int k = 1; k <= 5; ++k) {
      const Quantity q = molecule_atom_quantity(m, j, k);
      f(*q.code, *q.mult);
    }
}

// A quantity that already has a code keeps its number, its multiplier and its earlier bounds, so
// varying it twice adds no second parameter.
void vary_direct(const Quantity& q, std::string_view name, const Item_Bounds& bounds, int owner) {
  if (*q.code != 0) return;
  const int n = add_parameter(*q.value, name, bounds, owner);
  // With 0 returned there is no new entry, and code and multiplier stay as they were.
  if (n == 0) return;
  *q.code = n;
  *q.mult = 1.0f;
}

// Takes all three codes and multipliers, not just those of coordinate i, because the symmetry step
// may give the new number to more than one coordinate of the site.
void vary_site_coordinate(const vec3<float>& x, vec3<int>& codes, vec3<float>& mults, int i,
                          const Space_Group_Type& spg, std::string_view name, const Item_Bounds& bounds, int owner) {
  // The coordinate may have got its number when another coordinate of the same site was varied.
  if (codes[static_cast<std::size_t>(i - 1)] != 0) return;
  mults[static_cast<std::size_t>(i - 1)] = 1.0f;
  latx_refinement_codes::Get_atompos_ctr(x, spg, latx_refinement_codes::Num_Refinable, codes, mults);
  // A reference to the shared counter, not a copy: the decrement below changes the parameter count
  // for everyone.
  int& n = latx_refinement_codes::Num_Refinable;
  // The number counts only if coordinate i itself received it and the list can take the entry.
  if (codes[static_cast<std::size_t>(i - 1)] != n || !entry_fits(n, name)) {
    for (int k = 0; k < 3; ++k)
      if (codes[static_cast<std::size_t>(k)] == n && n > latx_refinement_codes::Max_Refinable) {
        // A number beyond the list must not stay on any coordinate. With Max_Refinable 100 and the
        // counter at 101, each code equal to 101 returns to 0 with multiplier 0, and the counter
        // goes back to 100.
        codes[static_cast<std::size_t>(k)] = 0;
        mults[static_cast<std::size_t>(k)] = 0.0f;
      }
    --n;
    return;
  }
  // Reached only when coordinate i carries the number n, so the entry starts from the value of
  // that coordinate.
  fill_entry(n, x[static_cast<std::size_t>(i - 1)], name, bounds, owner);
}

// Works on copies because the molecule keeps its coordinates in matrices, while the site routine
// wants vectors of three.
void vary_molecule_coordinate(Molecule_Type& m, int j, int i, const Space_Group_Type& spg, std::string_view name,
                              const Item_Bounds& bounds, int owner) {
  vec3<float> x{m.Coord(1, j), m.Coord(2, j), m.Coord(3, j)};
  vec3<int> codes{m.Coord_Param(1, j), m.Coord_Param(2, j), m.Coord_Param(3, j)};
  vec3<float> mults{m.Coord_Mult(1, j), m.Coord_Mult(2, j), m.Coord_Mult(3, j)};
  vary_site_coordinate(x, codes, mults, i, spg, name, bounds, owner);
  for (int k = 1; k <= 3; ++k) {
    // All three components are written back, not only component i, since the call may have
    // numbered or cleared the others as well.
    m.Coord_Param(k, j) = codes[static_cast<std::size_t>(k - 1)];
    m.Coord_Mult(k, j) = mults[static_cast<std::size_t>(k - 1)];
  }
}

// Prepares the multipliers for the symmetry step: among the terms without a code only term k gets
// 1. For k = 4 and no codes set they become 0, 0, 0, 1, 0, 0. Terms that already have a code keep
// their multiplier.
void only_term_to_number(latx_atoms::Atom_Record_Type& a, int k) {
  for (int j = 1; j <= 6; ++j)
    if (a.u_code[static_cast<std::size_t>(j - 1)] == 0) a.u_mult[static_cast<std::size_t>(j - 1)] = j == k ? 1.0f : 0.0f;
}

void vary_site_tensor_term(latx_atoms::Atom_Record_Type& a, int k, std::string_view name, const Item_Bounds& bounds,
                           int owner, const Space_Group_Type& spg) {
  // This test must come before only_term_to_number, which would otherwise reset the multipliers of
  // the uncoded terms for a term that needs no new number.
  if (a.u_code[static_cast<std::size_t>(k - 1)] != 0) return;
  only_term_to_number(a, k);
  int& n = latx_refinement_codes::Num_Refinable;
  latx_atoms::Get_Tensor_Symmetry_Codes(a.x, a.u, spg, n, a.u_code, a.u_mult);
  // The same acceptance test as for a coordinate: term k must carry the new number and the entry
  // must fit, otherwise the number is given back.
  if (a.u_code[static_cast<std::size_t>(k - 1)] != n || !entry_fits(n, name)) {
    for (int j = 0; j < 6; ++j)
      if (a.u_code[static_cast<std::size_t>(j)] == n && n > latx_refinement_codes::Max_Refinable) {
        a.u_code[static_cast<std::size_t>(j)] = 0;
        a.u_mult[static_cast<std::size_t>(j)] = 0.0f;
      }
    --n;
    return;
  }
  fill_entry(n, a.u[static_cast<std::size_t>(k - 1)], name, bounds, owner);
}

}  // namespace latx_refinement_codes_internal

namespace latx_refinement_codes {

using namespace latx_refinement_codes_internal;
using latx_string_utilities::trim;

void Apply_Molecule_Code(int option, std::string_view direction, int atom, int code_index, float lower, float upper,
                         float step, int condition, Molecule_Type& molecule, const Space_Group_Type& spg) {
  Init_Refcode_Err();
  // The atom is checked for every option, so even an instruction for the centre or the orientation
  // alone needs an atom number from 1 to N_Atoms.
  if (atom < 1) return set_error("Number of atom no defined");
  if (atom > molecule.N_Atoms) return set_error("Atom number beyond the atoms of the molecule");
  const std::string dir = trim(direction);
  // Any other direction leaves the molecule untouched and sets no error.
  if (dir != "fix" && dir != "var") return;
  if ((option == 0 && (code_index == 0 || (code_index >= 6 && code_index <= 12))) || option == 4)
    return set_error("Option not defined");
  // The quantities of the instruction as (kind, component): 1 coordinate, 2 B,
  // 3 occupancy, 4 centre, 5 orientation; with the word the molecule names take.
  struct Pick {
    int kind;
    int component;
  };
  // Eleven is the largest selection, that of option 5: 3 coordinates, occupancy, B, 3 centre
  // components and 3 angles.
  std::array<Pick, 11> picks{};
  int n = 0;
  std::string_view centre_word = "Mol";
  std::string_view orient_word = "Mol";
  bool orient_condition = true;
  const auto add = [&](int kind, int from, int to) {
    for (int c = from; c <= to; ++c) picks[static_cast<std::size_t>(n++)] = {kind, c};
  };
  // Only option 0 looks at code_index; the others pick fixed groups. As 6 to 12 were refused
  // above, the test for 15 is met by 13 to 15 only, and code_index 14 becomes centre component 2.
  switch (option) {
    case 0:
      if (code_index <= 3) add(1, code_index, code_index);
      else if (code_index == 4) add(2, 1, 1);
      else if (code_index == 5) add(3, 1, 1);
      else if (code_index <= 15) add(4, code_index - 12, code_index - 12);
      else if (code_index <= 18) add(5, code_index - 15, code_index - 15), orient_condition = false;
      break;
    case 1: add(1, 1, 3); break;
    case 2: add(3, 1, 1); break;
    case 3: add(2, 1, 1); break;
    case 5:
      add(1, 1, 3), add(3, 1, 1), add(2, 1, 1), add(4, 1, 3), add(5, 1, 3);
      centre_word = "entre_Mol";
      orient_word = "Orient_Mol";
      orient_condition = false;
      break;
    case 6: add(4, 1, 3); break;
    case 7: add(5, 1, 3); break;
    default: break;
  }
  const Item_Bounds bounds{lower, upper, step, condition};
  for (int p = 0; p < n && !Refcode_Err_Flag; ++p) {
    const Pick& pick = picks[static_cast<std::size_t>(p)];
    Quantity q = pick.kind == 1 ? molecule_atom_quantity(molecule, atom, pick.component)
                 : pick.kind == 2 ? molecule_atom_quantity(molecule, atom, 4)
                 : pick.kind == 3 ? molecule_atom_quantity(molecule, atom, 5)
                 : pick.kind == 4 ? centre_quantity(molecule, pick.component)
                                  : orientation_quantity(molecule, pick.component);
    if (dir == "fix") {
      // The code is passed by value, so the number to remove stays the same while the removal
      // rewrites the fields, this one included.
      if (*q.code != 0) Remove_Molecule_Param(*q.code, molecule);
      continue;
    }
    switch (pick.kind) {
      case 1:
        vary_molecule_coordinate(molecule, atom, pick.component, spg,
                                 parameter_name(code_name(Atom_Code_Names, pick.component), molecule.Atom_Label(atom)),
                                 bounds, atom);
        break;
      case 2: vary_direct(q, parameter_name("B_", molecule.Atom_Label(atom)), bounds, atom); break;
      case 3: vary_direct(q, parameter_name("Occ_", molecule.Atom_Label(atom)), bounds, atom); break;
      case 4:
        // Centre and orientation belong to no atom, so their entries get owner 0 where atom
        // quantities get the atom number.
        vary_direct(q, parameter_name(std::string(code_name(Atom_Code_Names, 12 + pick.component)) + std::string(centre_word), ""),
                    bounds, 0);
        break;
      default: {
        // A copy, so that dropping the condition for an angle leaves the bounds of the other picks
        // alone. Option 7 keeps the condition given; a single angle and option 5 use 0.
        Item_Bounds b = bounds;
        if (!orient_condition) b.condition = 0;
        vary_direct(q, parameter_name(std::string(code_name(Atom_Code_Names, 15 + pick.component)) + std::string(orient_word), ""),
                    b, 0);
      }
    }
  }
}

void Remove_Molecule_Param(int n, Molecule_Type& molecule) {
  // Every code of the molecule, also when it has no atoms, so that the list
  // never keeps an entry that no field carries.
  remove_from_codes(n, [&molecule](const std::function<void(int&, float&)>& f) { visit_molecule_codes(molecule, f); });
}

void Read_Molecule_Code_Line(int option, std::string_view direction, std::string_view directive,
                             Molecule_Type& molecule, const Space_Group_Type& spg) {
  Init_Refcode_Err();
  read_code_items(
      directive, Atom_Code_Names, 21, [&](std::string_view name) { return molecule_atom_of(molecule, label_part(name)); },
      [&](int atom, int index, const Item_Bounds& b) {
        Apply_Molecule_Code(option, direction, atom, index, b.lower, b.upper, b.step, b.condition, molecule, spg);
      },
      molecule.N_Atoms);
}

void Read_Molecule_Equal_Line(std::string_view text, Molecule_Type& molecule) {
  Init_Refcode_Err();
  Word_List words;
  std::string first;
  if (!equal_line_start(text, words, first)) return;
  // The quantity a name selects; null with an error for a name that selects none.
  const auto quantity_of = [&](const std::string& name, int index, bool is_first, Quantity& q) {
    const int atom = molecule_atom_of(molecule, label_part(name));
    // Only rows 1 to 5 need an atom; names of the centre and orientation pass without a matching
    // label.
    if (index <= 5 && atom == 0) return set_error("Incompatible relation: " + name), false;
    if (index >= 6 && index <= 12)
      return set_error((is_first ? "Incompatible Code-name for parameter name: " : "Incompatible Code-name for ") + name),
             false;
    if (index <= 3) q = molecule_atom_quantity(molecule, atom, index);
    else if (index == 4) q = molecule_atom_quantity(molecule, atom, 4);
    else if (index == 5) q = molecule_atom_quantity(molecule, atom, 5);
    else if (index <= 15) q = centre_quantity(molecule, index - 12);
    else q = orientation_quantity(molecule, index - 15);
    return true;
  };
  const int first_index = code_name_lookup(Atom_Code_Names, 21, first);
  if (first_index == 0) return set_error("Code-name not found for parameter name: " + first);
  Quantity father{};
  if (!quantity_of(first, first_index, true, father)) return;
  // The first name must already be varied when this line is read, so its fix or vary line has to
  // come earlier.
  if (*father.code == 0) return set_error("No refinable parameter was selected for " + first);
  // Serves as the default factor for each further name.
  const float father_mult = *father.mult;
  // The loop has no step of its own: factor_after moves k past the name and its factor.
  for (int k = 1; k < words.count;) {
    const std::string name = trim(words.word[static_cast<std::size_t>(k)]);
    if (name.find('_') == std::string::npos) return set_error("No Lattix code-name was found for " + name);
    const int index = code_name_lookup(Atom_Code_Names, 21, name);
    if (index == 0) return set_error("Code-name not found for " + name);
    const float factor = factor_after(words, k, father_mult);
    Quantity q{};
    if (!quantity_of(name, index, false, q)) return;
    // A parameter the quantity had of its own is removed first, so the list keeps no entry without
    // a field. Removal may renumber the codes, and the father's code is read through its pointer
    // afterwards, so the tie gets the current number.
    if (*q.code != 0 && *q.code != *father.code) Remove_Molecule_Param(*q.code, molecule);
    *q.code = *father.code;
    *q.mult = factor;
    ++Num_Constraints;
  }
}

void Read_Molecule_Refinement_Codes(const File_List_Type& lines, int first, int last, Molecule_Type& molecule,
                                    const Space_Group_Type& spg) {
  Init_Refcode_Err();
  for_each_instruction(lines, first, last, [&](const std::string& key, const std::string& rest) {
    // The whole rest of the line goes to the directives, as there is only one molecule and no
    // selector word to strip.
    if (const std::string direction = direction_of(key); !direction.empty())
      return read_directives(rest, molecule_option, [&](int option, const std::string& directive) {
        if (option == 4) return false;  // a bani directive ends the reading: a molecule has no anisotropic terms
        Read_Molecule_Code_Line(option, direction, directive, molecule, spg);
        return true;
      });
    if (key == "equa") Read_Molecule_Equal_Line(rest, molecule);
    return true;
  });
}

}  // namespace latx_refinement_codes
