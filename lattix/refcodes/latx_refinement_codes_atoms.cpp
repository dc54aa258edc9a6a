// Refinement codes of crystal atoms: the reader of fix, vary, equal and
// restraint lines, the splitting of a line into directives at its option
// words, the parser of one directive, and what fix, vary and equal do to the
// eleven refinable fields of an atom (three coordinates, isotropic B,
// occupancy, six anisotropic terms), under the site symmetry of the atom.
#include <array>
#include <cmath>
#include <string>
#include <string_view>

#include "latx_atoms.h"
#include "latx_math_general.h"
#include "latx_refinement_codes.h"
#include "latx_refinement_codes_internal.h"
#include "latx_string_utilities.h"

namespace latx_refinement_codes {

namespace {

using namespace latx_refinement_codes_internal;
using latx_atoms::Atom_Record_Type;
using latx_string_utilities::fit_width;
using latx_string_utilities::is_blank;
using latx_string_utilities::trim;
using latx_string_utilities::u_case;

// Every code of the atoms, for the removal of a parameter.
Code_Visitor atom_codes(Atom_List_Type& atoms) {
  // The returned function holds the list by reference, so it must be used while the list is alive;
  // Remove_Atom_Param consumes it at once. Visiting stops at natoms, so codes in records beyond it
  // are not renumbered.
  return [&atoms](const std::function<void(int&, float&)>& f) {
    for (int i = 1; i <= atoms.natoms; ++i) visit_atom_codes(atoms.atoms(i), f);
  };
}

// After a site-symmetry routine numbered field `index`: fill its entry when it
// kept the new number, otherwise give the number back.
void keep_or_give_back(Atom_Record_Type& a, int index, int atom, const Item_Bounds& bounds) {
  // This test tells two outcomes apart. A code equal to Num_Refinable means the field owns the new
  // parameter; any other value means the site fixed it or tied it elsewhere, and the count steps
  // back so that no number stays without a list entry.
  const Quantity q = atom_quantity(a, index);
  if (*q.code != Num_Refinable) {
    --Num_Refinable;
    return;
  }
  const std::string name = parameter_name(code_name(Atom_Code_Names, index), a.label);
  if (!entry_fits(Num_Refinable, name)) {
    // The list is full. The new number may sit on tied fields as well as on this one, so the whole
    // atom is searched and each holder goes back to code 0 and multiplier 0. This must come before
    // the count drops, because the test compares with Num_Refinable.
    visit_atom_codes(a, [](int& code, float& mult) {
      if (code == Num_Refinable) code = 0, mult = 0.0f;
    });
    --Num_Refinable;
    return;
  }
  fill_entry(Num_Refinable, *q.value, name, bounds, atom);
}

// Numbers field `index` (B or occupancy) of an atom directly.
void vary_field_direct(Atom_Record_Type& a, int index, int atom, const Item_Bounds& bounds) {
  // Neither field goes through a site-symmetry routine, so there is no number to settle afterwards
  // with keep_or_give_back.
  vary_direct(atom_quantity(a, index), parameter_name(code_name(Atom_Code_Names, index), a.label), bounds, atom);
}

void vary_coordinate(Atom_Record_Type& a, int i, int atom, const Item_Bounds& bounds, const Space_Group_Type& spg) {
  // A coordinate with a code is left as it is, so repeating a vary line adds no second parameter.
  if (a.x_code[i - 1] != 0) return;
  a.x_mult[i - 1] = 1.0f;
  // The routine gets the whole code and multiplier vectors, since a site can tie one coordinate to
  // another. keep_or_give_back has to follow directly, while Num_Refinable is still the number
  // under test.
  Get_atompos_ctr(a.x, spg, Num_Refinable, a.x_code, a.x_mult);
  keep_or_give_back(a, i, atom, bounds);
}

void vary_aniso_term(Atom_Record_Type& a, int k, int atom, const Item_Bounds& bounds, const Space_Group_Type& spg) {
  if (a.u_code[k - 1] != 0) return;
  // Without this step the routine would number the other uncoded terms that have a multiplier too,
  // and keep_or_give_back settles just one number.
  only_term_to_number(a, k);
  latx_atoms::Get_Tensor_Symmetry_Codes(a.x, a.u, spg, Num_Refinable, a.u_code, a.u_mult);
  // The terms are fields 6..11 of atom_quantity, so term 4 is field 9.
  keep_or_give_back(a, 5 + k, atom, bounds);
}

// The six anisotropic terms at once: the terms numbered anew by the site
// symmetry are renumbered without gaps, the ties between them kept.
void vary_aniso_all(Atom_Record_Type& a, int atom, const Item_Bounds& bounds, const Space_Group_Type& spg) {
  // Multiplier 1 on all six terms asks the routine to number each uncoded one, the opposite of
  // only_term_to_number.
  a.u_mult.fill(1.0f);
  // Codes above d are those handed out by the call below; codes up to d are 0 or belong to older
  // parameters, and the loop leaves them alone.
  const int d = Num_Refinable;
  latx_atoms::Get_Tensor_Symmetry_Codes(a.x, a.u, spg, Num_Refinable, a.u_code, a.u_mult);
  // The count goes back before the loop because add_parameter appends at the end of the list and
  // raises it again, one entry at a time.
  Num_Refinable = d;
  // The temporary codes are kept aside because the loop overwrites u_code, and ties can be
  // recognised only from the temporary numbers. With d = 10 and codes 11, 11, 13, 0, 0, 0 the
  // result is 11, 11, 12, 0, 0, 0: term 2 copies term 1, and 13 closes up to 12.
  std::array<int, 6> original = a.u_code;
  for (int k = 1; k <= 6; ++k) {
    if (original[k - 1] <= d) continue;
    int renumbered = 0;
    for (int j = 1; j < k; ++j)
      if (original[j - 1] == original[k - 1]) renumbered = a.u_code[j - 1];
    // Zero means that no earlier term shares the code, or that the earlier one found the list
    // full. In the second case this term fails as well and ends with code 0 and multiplier 0 like
    // its partner.
    if (renumbered == 0) {
      renumbered = add_parameter(a.u[k - 1], parameter_name(code_name(Atom_Code_Names, 5 + k), a.label), bounds, atom);
      if (renumbered == 0) a.u_mult[k - 1] = 0.0f;
    }
    a.u_code[k - 1] = renumbered;
  }
}

// The fields a fix removes, by option or code-name index; empty with an error.
bool fix_fields(int option, int code_index, std::array<int, 11>& fields, int& count) {
  count = 0;
  const auto add = [&](int from, int to) {
    for (int k = from; k <= to; ++k) fields[static_cast<std::size_t>(count++)] = k;
  };
  // The code name matters only for option 0. Option 5 is the largest case with 3 + 1 + 1 + 6 = 11
  // fields, which exactly fills the array.
  switch (option) {
    case 0:
      // Index 0 comes from a bare label, which names an atom but no field.
      if (code_index == 0) return set_error("Option not defined"), false;
      if (code_index >= 13) return set_error("Option not defined for this type of variable "), false;
      // Name 12 stands for the six anisotropic terms together; names 1..11 equal their field
      // numbers.
      if (code_index == 12)
        add(6, 11);
      else
        add(code_index, code_index);
      return true;
    case 1: add(1, 3); return true;
    case 2: add(5, 5); return true;
    case 3: add(4, 4); return true;
    case 4: add(6, 11); return true;
    case 5: add(1, 3); add(5, 5); add(4, 4); add(6, 11); return true;
    default: return set_error("Incompatible information for this type of variable "), false;
  }
}

void fix_atom(int option, int code_index, int atom, Atom_List_Type& atoms) {
  std::array<int, 11> fields{};
  int count = 0;
  if (!fix_fields(option, code_index, fields, count)) return;
  for (int f = 0; f < count; ++f) {
    // The code is read inside the loop because each removal renumbers: if x has 4 and y has 5,
    // removing 4 turns y's code into 4, and a code noted beforehand would hit the wrong parameter.
    // Fields tied to a removed one are 0 by now and are skipped.
    const int code = *atom_quantity(atoms.atoms(atom), fields[static_cast<std::size_t>(f)]).code;
    if (code != 0) Remove_Atom_Param(code, atoms);
  }
}

void vary_atom(int option, int code_index, int atom, const Item_Bounds& bounds, Atom_List_Type& atoms,
               const Space_Group_Type& spg) {
  Atom_Record_Type& a = atoms.atoms(atom);
  const auto coordinates = [&] {
    // The loop ends at the first error, such as a full list; coordinates numbered before it keep
    // their parameters.
    for (int i = 1; i <= 3 && !Refcode_Err_Flag; ++i) vary_coordinate(a, i, atom, bounds, spg);
  };
  switch (option) {
    case 0:
      if (code_index == 0) return set_error("Option not defined");
      if (code_index >= 13) return set_error("Option Not defined by this type of variables");
      // Each test relies on the ones above it having returned: 1..3 are coordinates, 4 and 5 are
      // numbered directly, 6..11 become terms 1..6, and 12 is left for the whole tensor.
      if (code_index <= 3) return vary_coordinate(a, code_index, atom, bounds, spg);
      if (code_index <= 5) return vary_field_direct(a, code_index, atom, bounds);
      if (code_index <= 11) return vary_aniso_term(a, code_index - 5, atom, bounds, spg);
      return vary_aniso_all(a, atom, bounds, spg);
    case 1: return coordinates();
    case 2: return vary_field_direct(a, 5, atom, bounds);
    case 3: return vary_field_direct(a, 4, atom, bounds);
    case 4: return vary_aniso_all(a, atom, bounds, spg);
    case 5:
      coordinates();
      vary_field_direct(a, 5, atom, bounds);
      vary_field_direct(a, 4, atom, bounds);
      return vary_aniso_all(a, atom, bounds, spg);
    default: return set_error("Option Not defined by this type of variables");
  }
}

// The option number of a directive from its first four characters (0 for
// none); -1 for the option words of the molecule families.
int option_of(std::string_view directive) {
  // The key has four characters, so the blank in "xyz " or "all " counts: a label such as "All1"
  // is not taken for an option.
  const std::string key = keyword_of(directive);
  if (key == "xyz ") return 1;
  if (key == "occ ") return 2;
  if (key == "biso") return 3;
  if (key == "bani") return 4;
  if (key == "all ") return 5;
  if (key == "cent" || key == "orie" || key == "ther") return -1;
  return 0;
}

}  // namespace

void Split_Code_Directives(std::string_view text, int& n, std::span<std::string> directives) {
  for (std::string& d : directives) d.assign(line_width, ' ');
  n = 0;
  // Positions found here also hold in the unchanged text, from which the directives are cut. An
  // option word that starts beyond column 150 is not seen.
  const std::string upper = fit_width(u_case(text), 150);
  std::array<int, 8> position{};
  for (int k = 1; k <= 8; ++k) {
    // Three of the four characters of a slot are compared, and only the first place where they
    // occur is examined.
    const std::string_view stem = Atom_Option_Keys.substr(static_cast<std::size_t>(4 * (k - 1)), 3);
    const std::size_t p = upper.find(stem);
    if (p == std::string::npos) continue;
    // A hit counts when its word, ten characters at most, has no "_"; in "Biso_Fe1" the letters
    // belong to a code name and must not split the text. Positions are stored from 1 so that 0 can
    // mean not found.
    const std::string word = upper.substr(p, std::min<std::size_t>(10, upper.find(' ', p) - p));
    if (word.find('_') == std::string::npos) position[static_cast<std::size_t>(k - 1)] = static_cast<int>(p) + 1;
  }
  const auto put = [&](int from, int to) { put_directive(text, from, to, n, directives); };
  std::array<int, 8> order{};
  latx_math_general::sort_i(position, 8, order);
  int first_found = 0;
  // The order runs by rising position with the absent words (0) in front, so the first value above
  // 0 is the leftmost option word.
  for (int k = 0; k < 8 && first_found == 0; ++k) first_found = position[static_cast<std::size_t>(order[k] - 1)];
  if (first_found == 0) {
    put(1, static_cast<int>(text.size()));
    return;
  }
  if (first_found >= 2) put(1, first_found - 1);
  for (int k = 0; k < 8; ++k) {
    const int p = position[static_cast<std::size_t>(order[k] - 1)];
    if (p == 0) continue;
    // A directive runs up to the next option word or the end of the text. For "Fe1 xyz Cu1 occ"
    // the words stand at 5 and 13, which gives the pieces 1..4, 5..12 and 13..15.
    int next = static_cast<int>(text.size()) + 1;
    for (int j = k + 1; j < 8; ++j)
      if (const int q = position[static_cast<std::size_t>(order[j] - 1)]; q > 0) {
        next = q;
        break;
      }
    put(p, next - 1);
  }
}

void Apply_Atom_Code(int option, std::string_view direction, int atom, int code_index, float lower, float upper,
                     float step, int condition, Atom_List_Type& atoms, const Space_Group_Type& spg) {
  Init_Refcode_Err();
  if (atom < 1) return set_error("Number of atom no defined");
  if (atom > atoms.natoms) return set_error("Atom number beyond the atom list");
  // A direction other than "fix" or "var" changes nothing and raises no error.
  const std::string dir = trim(direction);
  if (dir == "fix") fix_atom(option, code_index, atom, atoms);
  if (dir == "var") vary_atom(option, code_index, atom, Item_Bounds{lower, upper, step, condition}, atoms, spg);
}

// Every field tied to n is freed and higher codes shift down, so a code read before this call may
// be out of date after it.
void Remove_Atom_Param(int n, Atom_List_Type& atoms) { remove_from_codes(n, atom_codes(atoms)); }

void Read_Atom_Code_Line(int option, std::string_view direction, std::string_view directive,
                         Atom_List_Type& atoms, const Space_Group_Type& spg) {
  Init_Refcode_Err();
  // The atom count as last argument makes a directive without names act on each atom of the list
  // in turn.
  read_code_items(
      directive, Atom_Code_Names, 21, [&](std::string_view name) { return atom_of(atoms, name); },
      [&](int atom, int index, const Item_Bounds& b) {
        Apply_Atom_Code(option, direction, atom, index, b.lower, b.upper, b.step, b.condition, atoms, spg);
      },
      atoms.natoms);
}

void Read_Atom_Equal_Line(std::string_view text, Atom_List_Type& atoms) {
  Init_Refcode_Err();
  Word_List words;
  std::string father;
  if (!equal_line_start(text, words, father)) return;
  const int father_atom = atom_of(atoms, father);
  if (father_atom == 0) return set_error(" Atom label not found for " + trim(text));
  const int father_index = code_name_lookup(Atom_Code_Names, 21, father);
  if (father_index == 0) return set_error("Code-name not found for parameter name: " + father);
  // Names from 13 on are in the table but are no field of an atom record, so they must be stopped
  // before atom_quantity, which takes 1..11.
  if (father_index >= 13) return set_error("Incompatible Code-name for parameter name: " + father);
  const auto father_code = [&] {
    return father_index == 12 ? 0 : *atom_quantity(atoms.atoms(father_atom), father_index).code;
  };
  // This is the factor for any name without a number of its own, copied before the ties below
  // start changing multipliers.
  const float father_mult = father_index == 12 ? atoms.atoms(father_atom).u_mult[0]
                                               : *atom_quantity(atoms.atoms(father_atom), father_index).mult;
  if (father_code() == 0) return set_error("No refinable parameter was selected for " + father);

  // Ties one field to the parameter the father's field carries after any removal.
  const auto tie = [&](Atom_Record_Type& target, int index, Atom_Record_Type& source, int source_index, float factor) {
    // Removal is skipped when both fields already share a parameter, as it would take the father's
    // code away. Otherwise the father's code must be read again after it: with father 7 and target
    // 3, removing 3 turns the father into 6, and the target gets 6.
    const int current = *atom_quantity(source, source_index).code;
    const int own = *atom_quantity(target, index).code;
    if (own != 0 && own != current) Remove_Atom_Param(own, atoms);
    const Quantity q = atom_quantity(target, index);
    *q.code = *atom_quantity(source, source_index).code;
    *q.mult = factor;
  };

  // The loop has no step of its own because factor_after moves k. For the words A B 0.5 C, B takes
  // 0.5 and k goes from 1 to 3, then C takes the father's multiplier. Ties made before an error
  // stay in place.
  for (int k = 1; k < words.count;) {
    const std::string tied = trim(words.word[static_cast<std::size_t>(k)]);
    if (tied.find('_') == std::string::npos) return set_error("No Lattix code-name was found for " + tied);
    const int tied_atom = atom_of(atoms, tied);
    if (tied_atom == 0) return set_error(" Atom label not found for " + tied);
    const int tied_index = code_name_lookup(Atom_Code_Names, 21, tied);
    if (tied_index == 0) return set_error("Code-name not found for " + tied);
    const float factor = factor_after(words, k, father_mult);
    if (tied_index >= 13) return set_error("Incompatible Code-name for parameter name: " + tied);
    if (tied_index == 12) {
      for (int j = 1; j <= 6; ++j) tie(atoms.atoms(tied_atom), 5 + j, atoms.atoms(father_atom), 5 + j, factor);
      Num_Constraints += 6;
    } else {
      tie(atoms.atoms(tied_atom), tied_index, atoms.atoms(father_atom), father_index, factor);
      ++Num_Constraints;
    }
  }
}

void Read_Refinement_Codes(const File_List_Type& lines, int first, int last, Atom_List_Type& atoms,
                           const Space_Group_Type& spg) {
  Init_Refcode_Err();
  for_each_instruction(lines, first, last, [&](const std::string& key, const std::string& rest) {
    if (const std::string direction = direction_of(key); !direction.empty())
      return read_directives(rest, option_of, [&](int option, const std::string& directive) {
        // These option words belong to molecules; without the refusal the negative option would
        // travel on to the atom reader.
        if (option < 0) return set_error("Option word not defined for atoms of a crystal: " + trim(directive)), false;
        Read_Atom_Code_Line(option, direction, directive, atoms, spg);
        return true;
      });
    if (key == "equa") {
      Read_Atom_Equal_Line(rest, atoms);
    } else if (key == "afix") {
      Read_Angle_Restraint_Line(rest, atoms);
    } else if (key == "tfix") {
      Read_Torsion_Restraint_Line(rest, atoms);
    } else if (key == "dfix") {
      // A distance line is passed over without an error while the restraint list is not allocated.
      if (!is_blank(rest) && Dist_Restraints.allocated()) Read_Dist_Restraint_Line(rest, atoms);
    }
    // Keywords not handled above also end here and are ignored. Returning true does not hide a
    // failed line, since for_each_instruction checks the error state as well.
    return true;
  });
}

}  // namespace latx_refinement_codes
