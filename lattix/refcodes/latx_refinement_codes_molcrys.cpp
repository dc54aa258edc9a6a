// Refinement codes of a molecular crystal: free atoms and molecules. The
// reader of fix, vary and equal lines with their molecule selection, and what
// fix, vary and equal do to the free atoms, to the atoms of the molecules and
// to the centres and orientations of the molecules. Atoms are addressed by a
// running number: the free atoms first, then the atoms of molecule 1, 2 ...
#include <array>
#include <string>
#include <string_view>

#include "latx_refinement_codes.h"
#include "latx_refinement_codes_internal.h"
#include "latx_string_utilities.h"
#include "runtime_format.h"

namespace latx_refinement_codes {

namespace {

using namespace latx_refinement_codes_internal;
using latx_atoms::Atom_Record_Type;
using latx_string_utilities::is_blank;
using latx_string_utilities::trim;
using latx_string_utilities::u_case;

// Where a running atom number lies: molecule 0 for a free atom, k for atom j
// of molecule k, -1 when no atom has that number.
struct Atom_Place {
  int molecule = -1;
  int j = 0;
};

Atom_Place place_of(const Molecular_Crystal_Type& crystal, int atom) {
  if (atom < 1) return {};
  if (atom <= crystal.N_Free) return {0, atom};
  int j = atom - crystal.N_Free;
  for (int k = 1; k <= crystal.N_Mol; ++k) {
    if (j <= crystal.Molecules(k).N_Atoms) return {k, j};
    j -= crystal.Molecules(k).N_Atoms;
  }
  return {};
}

// The running number of atom j of molecule k.
int running_number(const Molecular_Crystal_Type& crystal, int k, int j) {
  int n = crystal.N_Free;
  for (int m = 1; m < k; ++m) n += crystal.Molecules(m).N_Atoms;
  return n + j;
}

// The running numbers of the atoms a selector takes, in order.
template <typename F>
void for_selected_atoms(const Molecular_Crystal_Type& crystal, int selector, F&& f) {
  if (selector == -1)
    for (int i = 1; i <= crystal.N_Free; ++i) f(i);
  for (int k = 1; k <= crystal.N_Mol; ++k)
    if (selector == 0 || selector == k)
      for (int j = 1; j <= crystal.Molecules(k).N_Atoms; ++j) f(running_number(crystal, k, j));
}

int free_atom_of(const Molecular_Crystal_Type& crystal, std::string_view part) {
  for (int i = 1; i <= crystal.N_Free; ++i)
    if (label_matches(crystal.Free_Atoms(i).label, part)) return i;
  return 0;
}

// The atom of a name in the molecules: the first match of each molecule, the
// last molecule with a match deciding; 0 when none.
int atom_in_molecules(const Molecular_Crystal_Type& crystal, std::string_view part) {
  int found = 0;
  for (int k = 1; k <= crystal.N_Mol; ++k)
    if (const int j = molecule_atom_of(crystal.Molecules(k), part); j != 0) found = running_number(crystal, k, j);
  return found;
}

// The running number of the atom a name selects within the selection; 0 when none.
int selected_atom_of(const Molecular_Crystal_Type& crystal, int selector, std::string_view name) {
  const std::string part = label_part(name);
  if (selector == -1) return free_atom_of(crystal, part);
  if (selector == 0) return atom_in_molecules(crystal, part);
  if (selector > crystal.N_Mol) return 0;
  const int j = molecule_atom_of(crystal.Molecules(selector), part);
  return j == 0 ? 0 : running_number(crystal, selector, j);
}

// The running number of the atom of an equal name: free atoms first, then the molecules.
int any_atom_of(const Molecular_Crystal_Type& crystal, std::string_view name) {
  const std::string part = label_part(name);
  if (const int i = free_atom_of(crystal, part); i != 0) return i;
  return atom_in_molecules(crystal, part);
}

// The molecule number written in a name: -1 without "MOL", 0 for "MOL" alone,
// otherwise the integer of the two characters after it.
int molecule_number_of(std::string_view name) {
  const std::string upper = u_case(name);
  const std::size_t p = upper.find("MOL");
  if (p == std::string::npos) return -1;
  const std::string digits = latx_string_utilities::fit_width(upper.substr(p + 3), 2);
  if (is_blank(digits)) return 0;
  return reads_as_number(digits) ? number_integer(digits) : 0;
}

// The two-character molecule number of a parameter name, trimmed: "**" above 99.
std::string molecule_text(int k) { return trim(latx_string_utilities::adjustl(runtime_format::format_line("(i2)", k))); }

// A quantity of the atom at a place: index 1..11 as in Atom_Code_Names.
Quantity place_quantity(Molecular_Crystal_Type& crystal, const Atom_Place& at, int index) {
  if (at.molecule == 0) return atom_quantity(crystal.Free_Atoms(at.j), index);
  return molecule_atom_quantity(crystal.Molecules(at.molecule), at.j, index);
}

std::string place_label(const Molecular_Crystal_Type& crystal, const Atom_Place& at) {
  return at.molecule == 0 ? crystal.Free_Atoms(at.j).label : crystal.Molecules(at.molecule).Atom_Label(at.j);
}

// Fixes or varies field `index` (1..11) of the atom at a place, numbering
// coordinates and anisotropic terms through the site symmetry.
void act_on_atom_field(bool vary, Molecular_Crystal_Type& crystal, const Atom_Place& at, int index, int atom,
                       const Item_Bounds& bounds) {
  Quantity q = place_quantity(crystal, at, index);
  if (!vary) {
    if (*q.code != 0) Remove_Molcrys_Param(*q.code, crystal);
    return;
  }
  const std::string name = parameter_name(code_name(Atom_Code_Names, index), place_label(crystal, at));
  if (index == 4 || index == 5) return vary_direct(q, name, bounds, atom);
  if (index >= 6) return vary_site_tensor_term(crystal.Free_Atoms(at.j), index - 5, name, bounds, atom, crystal.Spg);
  if (at.molecule == 0) {
    Atom_Record_Type& a = crystal.Free_Atoms(at.j);
    return vary_site_coordinate(a.x, a.x_code, a.x_mult, index, crystal.Spg, name, bounds, atom);
  }
  vary_molecule_coordinate(crystal.Molecules(at.molecule), at.j, index, crystal.Spg, name, bounds, atom);
}

// Fixes or varies component i of the centre (orientation false) or angle i of
// the orientation of molecule k; `middle` is the word between code name and number.
void act_on_molecule(bool vary, Molecular_Crystal_Type& crystal, int k, bool orientation, int i,
                     std::string_view middle, const Item_Bounds& bounds) {
  Molecule_Type& m = crystal.Molecules(k);
  Quantity q = orientation ? orientation_quantity(m, i) : centre_quantity(m, i);
  if (!vary) {
    if (*q.code != 0) Remove_Molcrys_Param(*q.code, crystal);
    return;
  }
  const int index = orientation ? 15 + i : 12 + i;
  const std::string name = std::string(code_name(Atom_Code_Names, index)) + std::string(middle) + molecule_text(k);
  vary_direct(q, parameter_name(name, ""), bounds, -k);
}

// The molecules a selector takes, as a range first..last (empty when first > last).
bool molecule_range(const Molecular_Crystal_Type& crystal, int selector, int& first, int& last) {
  if (selector == -1) return set_error("Option Not defined"), false;
  if (selector > crystal.N_Mol) return set_error("Molecule number beyond the molecules of the crystal"), false;
  first = selector == 0 ? 1 : selector;
  last = selector == 0 ? crystal.N_Mol : selector;
  if (selector < -1) first = 1, last = 0;
  return true;
}

// The selector of the word after the keyword: "MOLn" molecule n, "MOL" (or
// "MOL" followed by anything but one number) every molecule, else the free atoms.
int selector_of(std::string_view text) {
  if (u_case(latx_string_utilities::fit_width(text, 3)) != "MOL") return -1;
  const std::string rest(text.substr(3, text.find(' ') == std::string_view::npos ? std::string_view::npos
                                                                                   : text.find(' ') - 3));
  return !rest.empty() && reads_as_number(rest) ? number_integer(rest) : 0;
}

// The quantities of an equal name: one field of its atom (rows 1..11), the six
// anisotropic terms (row 12, further names only), or the centre or angle of
// the molecule of its number (rows 13..18); count -N_Mol stands for the same
// quantity of every molecule, molecule number 0 on a further name.
struct Equal_Target {
  std::array<Quantity, 6> q{};
  int count = 0;
};

bool equal_targets(Molecular_Crystal_Type& crystal, std::string_view name, int row, int atom, bool further,
                   Equal_Target& t) {
  t.count = 0;
  if (row <= 12) {
    const Atom_Place at = place_of(crystal, atom);
    if (at.molecule != 0 && row >= 6) return set_error("Option no valid"), false;
    if (row <= 11) {
      t.q[0] = place_quantity(crystal, at, row);
      t.count = 1;
    } else if (further) {
      for (int i = 1; i <= 6; ++i) t.q[static_cast<std::size_t>(i - 1)] = place_quantity(crystal, at, 5 + i);
      t.count = 6;
    }
    return true;
  }
  const int k = molecule_number_of(name);
  if (k == -1) return set_error("Option no valid"), false;
  if (k > crystal.N_Mol) return set_error("Molecule number beyond the molecules of the crystal: " + trim(name)), false;
  if (k < -1) return true;
  const auto molecule_quantity = [&](int m) {
    return row <= 15 ? centre_quantity(crystal.Molecules(m), row - 12)
                     : orientation_quantity(crystal.Molecules(m), row - 15);
  };
  if (k >= 1 || !further) {
    if (crystal.N_Mol < 1) return true;
    t.q[0] = molecule_quantity(k >= 1 ? k : 1);
    t.count = 1;
    return true;
  }
  // Every molecule: the caller takes them one at a time, as each tie may renumber.
  t.count = -crystal.N_Mol;
  return true;
}

}  // namespace

void Apply_Molcrys_Code(int option, std::string_view direction, int atom, int code_index, float lower, float upper,
                        float step, int condition, Molecular_Crystal_Type& crystal, int selector) {
  Init_Refcode_Err();
  if (atom < 1) return set_error("Number of atom no defined");
  const std::string dir = trim(direction);
  if (dir != "fix" && dir != "var") return;
  const bool vary = dir == "var";
  const Item_Bounds bounds{lower, upper, step, condition};
  const Atom_Place at = place_of(crystal, atom);
  const bool has_atom = at.molecule >= 0;
  const bool free_atom = atom <= crystal.N_Free;

  const auto fields = [&](int from, int to) {
    if (!has_atom) return;
    for (int index = from; index <= to && !Refcode_Err_Flag; ++index)
      act_on_atom_field(vary, crystal, at, index, atom, bounds);
  };
  // Centre (orientation false) or orientation components from..to of the selected molecules.
  const auto molecules = [&](bool orientation, int from, int to, std::string_view middle) {
    int first = 0, last = 0;
    if (!molecule_range(crystal, selector, first, last)) return;
    for (int k = first; k <= last && !Refcode_Err_Flag; ++k)
      for (int i = from; i <= to && !Refcode_Err_Flag; ++i)
        act_on_molecule(vary, crystal, k, orientation, i, middle, bounds);
  };

  switch (option) {
    case 0:
      if (code_index == 0) return set_error("Option Not defined");
      if (code_index <= 5) return fields(code_index, code_index);
      if (code_index <= 12) {
        if (!free_atom) return set_error("Option Not defined");
        return code_index == 12 ? fields(6, 11) : fields(code_index, code_index);
      }
      if (code_index <= 15)
        return molecules(false, code_index - 12, code_index - 12, selector == 0 ? "Mol" : "entre_Mol");
      if (code_index <= 18) return molecules(true, code_index - 15, code_index - 15, "Orient_Mol");
      return;
    case 1: return fields(1, 3);
    case 2: return fields(5, 5);
    case 3: return fields(4, 4);
    case 4:
      if (!free_atom) return set_error("Option Not defined");
      return fields(6, 11);
    case 5: {
      fields(1, 3);
      fields(5, 5);
      fields(4, 4);
      if (free_atom) fields(6, 11);
      if (Refcode_Err_Flag) return;
      if (selector != 0) {
        // One molecule (or the error of the free-atom selection): its centre, then its orientation.
        int first = 0, last = 0;
        if (!molecule_range(crystal, selector, first, last)) return;
        for (int k = first; k <= last && !Refcode_Err_Flag; ++k) {
          for (int i = 1; i <= 3 && !Refcode_Err_Flag; ++i) act_on_molecule(vary, crystal, k, false, i, "entre_Mol", bounds);
          for (int i = 1; i <= 3 && !Refcode_Err_Flag; ++i) act_on_molecule(vary, crystal, k, true, i, "Orient_Mol", bounds);
        }
        return;
      }
      // Every molecule: the centres of all, then the orientations of all.
      molecules(false, 1, 3, "entre_Mol");
      if (!Refcode_Err_Flag) molecules(true, 1, 3, "Orient_Mol");
      return;
    }
    case 6: return molecules(false, 1, 3, "entre_Mol");
    case 7: return molecules(true, 1, 3, "Orient_Mol");
    default: return;
  }
}

bool Remove_Molcrys_Param(int n, Molecular_Crystal_Type& crystal) {
  return remove_from_codes(n, [&crystal](const std::function<void(int&, float&)>& f) {
    for (int i = 1; i <= crystal.N_Free; ++i) visit_atom_codes(crystal.Free_Atoms(i), f);
    for (int k = 1; k <= crystal.N_Mol; ++k) visit_molecule_codes(crystal.Molecules(k), f);
  });
}

void Read_Molcrys_Code_Line(int option, std::string_view direction, std::string_view directive,
                            Molecular_Crystal_Type& crystal, int selector) {
  Init_Refcode_Err();
  if (selector > crystal.N_Mol) return set_error("Molecule number beyond the molecules of the crystal");
  const auto apply = [&](int atom, int index, const Item_Bounds& b) {
    Apply_Molcrys_Code(option, direction, atom, index, b.lower, b.upper, b.step, b.condition, crystal, selector);
  };
  read_code_items(
      directive, Atom_Code_Names, 21, [&](std::string_view name) { return selected_atom_of(crystal, selector, name); },
      apply, [&](const Item_Bounds& b) { for_selected_atoms(crystal, selector, [&](int atom) { apply(atom, 0, b); }); });
}

void Read_Molcrys_Equal_Line(std::string_view text, Molecular_Crystal_Type& crystal) {
  Init_Refcode_Err();
  Word_List words;
  std::string first;
  if (!equal_line_start(text, words, first)) return;
  const int first_atom = any_atom_of(crystal, first);
  const int first_row = code_name_lookup(Atom_Code_Names, 21, first);
  if (first_row == 0) return set_error("Code-name not found for parameter name: " + first);
  if (first_row <= 12 && first_atom == 0) return set_error("Incompatible option for parameter name: " + first);
  Equal_Target father;
  if (!equal_targets(crystal, first, first_row, first_atom, false, father)) return;
  if (father.count == 0 || *father.q[0].code == 0) return set_error("No refinable parameter was selected for " + first);
  const Quantity father_q = father.q[0];
  // The six anisotropic codes of the father, for a Bns_ further name.
  const Atom_Place father_place = first_row <= 11 ? place_of(crystal, first_atom) : Atom_Place{};

  // Ties one quantity to the parameter of the father's field `source`.
  const auto tie = [&](const Quantity& q, const Quantity& source, float factor) {
    if (q.code == father_q.code) return false;  // the father itself keeps its code and multiplier
    if (*q.code != 0 && *q.code != *source.code) Remove_Molcrys_Param(*q.code, crystal);
    *q.code = *source.code;
    *q.mult = factor;
    return true;
  };

  for (int k = 1; k < words.count;) {
    const std::string name = trim(words.word[static_cast<std::size_t>(k)]);
    if (name.find('_') == std::string::npos) return set_error("No Lattix code-name was found for " + name);
    const int atom = any_atom_of(crystal, name);
    const int row = code_name_lookup(Atom_Code_Names, 21, name);
    if (row == 0) return set_error("Code-name not found for " + name);
    if (row <= 12 && atom == 0) return set_error("Incompatible option for parameter name: " + name);
    const float factor = factor_after(words, k, *father_q.mult);
    Equal_Target target;
    if (!equal_targets(crystal, name, row, atom, true, target)) return;
    if (row == 12) {
      if (first_row > 11 || father_place.molecule != 0)
        return set_error("Option no valid: the first name is no quantity of a free atom");
      Atom_Record_Type& source = crystal.Free_Atoms(father_place.j);
      for (int i = 1; i <= 6; ++i)
        if (tie(target.q[static_cast<std::size_t>(i - 1)], atom_quantity(source, 5 + i), factor)) ++Num_Constraints;
      continue;
    }
    if (target.count < 0) {
      for (int m = 1; m <= -target.count; ++m) {
        const Quantity q = row <= 15 ? centre_quantity(crystal.Molecules(m), row - 12)
                                     : orientation_quantity(crystal.Molecules(m), row - 15);
        if (tie(q, father_q, factor)) ++Num_Constraints;
      }
      continue;
    }
    if (target.count == 1 && tie(target.q[0], father_q, factor)) ++Num_Constraints;
  }
}

void Read_Molcrys_Refinement_Codes(const File_List_Type& lines, int first, int last, Molecular_Crystal_Type& crystal) {
  Init_Refcode_Err();
  for_each_instruction(lines, first, last, [&](const std::string& key, const std::string& rest) {
    if (const std::string direction = direction_of(key); !direction.empty()) {
      const int selector = selector_of(rest);
      return read_directives(without_first_word(rest), molecule_option, [&](int option, const std::string& directive) {
        Read_Molcrys_Code_Line(option, direction, directive, crystal, selector);
        return true;
      });
    }
    if (key == "equa") Read_Molcrys_Equal_Line(rest, crystal);
    return true;
  });
}

}  // namespace latx_refinement_codes
