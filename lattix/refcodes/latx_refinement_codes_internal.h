// Pieces shared by the readers of the refinement-code module: the working
// line, words and their number flags, names and labels, the bounds of an
// item, the reading of instructions, directives, items and equal lines, and
// the numbering and removal steps common to every family.
#ifndef LATX_REFINEMENT_CODES_INTERNAL_H
#define LATX_REFINEMENT_CODES_INTERNAL_H

#include <array>
#include <functional>
#include <span>
#include <string>
#include <string_view>

#include "latx_refinement_codes.h"

namespace latx_refinement_codes_internal {

using latx_math_3d::vec3;
using latx_refinement_codes::Molecule_Type;
using latx_refinement_codes::Space_Group_Type;

// Words of a directive or an equal line: at most 30 of 20 characters.
inline constexpr int max_words = 30;
inline constexpr int word_width = 20;
// Directives of one fix or vary line, 132 characters each.
inline constexpr int max_directives = 5;
inline constexpr int line_width = 132;

// The words of a text and which of them read as exactly one number.
struct Word_List {
  std::array<std::string, max_words> word;
  std::array<bool, max_words> is_number{};
  int count = 0;  // words held (at most max_words)
};

// Lower, upper bound, step and condition of an item, 0 when not given.
struct Item_Bounds {
  float lower = 0.0f;
  float upper = 0.0f;
  float step = 0.0f;
  int condition = 0;
};

// Raises the module's error flag with the text, blank-padded to 150.
void set_error(std::string_view text);
// The line left-justified, its first 132 characters; empty when it is blank or
// starts with "!"; cut before its first "!" otherwise.
std::string instruction_line(std::string_view line);
// The text without its first word (cutst).
std::string without_first_word(std::string_view text);
// The first four characters of the text, lower-cased.
std::string keyword_of(std::string_view text, std::size_t length = 4);
// Splits the text into at most `limit` words and marks the number words.
Word_List split_words(std::string_view text, int limit = max_words);
// True when getnum finds exactly one number in the word.
bool reads_as_number(std::string_view word);
// The value of a number word.
float number_value(std::string_view word);
// The integer part of a number word, as getnum reads it.
int number_integer(std::string_view word);
// Bounds from the number words that follow word k (up to the next name).
Item_Bounds bounds_after(const Word_List& words, int k);
// Bounds from a text of numbers only; false when it holds none or more than four.
bool bounds_of_numbers(std::string_view text, Item_Bounds& bounds);
// The label part of a name: the six characters after its first "_" (its first
// six without one), upper-cased and blank-padded to the width.
std::string label_part(std::string_view name, std::size_t width = 20);
// The index of the first entry of the table (six-character slots, count
// entries) whose trimmed upper-cased text equals the name up to and including
// its first "_", upper-cased; 0 when none matches or the name has no "_".
int code_name_lookup(std::string_view table, int count, std::string_view name);
// True when the upper-cased label equals the label part (both blank-padded).
bool label_matches(std::string_view label, std::string_view part);
// The number of the first atom of a list (crystal or magnetic atoms) whose
// label matches the label part of the name; 0 when none.
template <typename Atom_List>
int atom_of(const Atom_List& atoms, std::string_view name) {
  const std::string part = label_part(name);
  for (int i = 1; i <= atoms.natoms; ++i)
    if (label_matches(atoms.atoms(i).label, part)) return i;
  return 0;
}
// The first atom of the molecule whose label matches the label part; 0 when none.
int molecule_atom_of(const Molecule_Type& m, std::string_view part);
// The name of a parameter: trimmed code name and trimmed owner label, cut to 20.
std::string parameter_name(std::string_view code_name, std::string_view owner);
// The option number of a molecule directive from its first four characters:
// xyz, occ, biso, bani, all, centre, orientation, thermal as 1..8; 0 for none.
int molecule_option(std::string_view directive);

// Hands each instruction of lines first..last (within the file) to `act` as
// its keyword (keyword_of) and the rest of the line; stops when `act` returns false
// or leaves the error state set, whose message then names the line.
void for_each_instruction(const latx_refinement_codes::File_List_Type& lines, int first, int last,
                          const std::function<bool(const std::string& key, const std::string& rest)>& act);
// The direction of a fix or vary keyword ("fix ", "fixe", "vary"): "fix" or
// "var"; empty for any other keyword.
std::string direction_of(std::string_view key);
// Splits the text of a fix or vary line at its option words and hands each
// directive to `read` with its option (from `option_of`) and its text, the
// option word taken off for an option above 0. False when `read` returns
// false or leaves the error state set, and the directives after it are not read.
bool read_directives(std::string_view text, const std::function<int(std::string_view)>& option_of,
                     const std::function<bool(int option, const std::string& directive)>& read);
// Appends characters from..to of the text (counted from 1, cut at its end) to
// the directives as the next one, blank-padded to 132; nothing when they are full.
void put_directive(std::string_view text, int from, int to, int& count, std::span<std::string> directives);
// Reads the items of a fix or vary directive. Each name (an atom label, or a
// code name with its label) goes to `apply` with the item that `item_of`
// finds for it (0 is an error), its index in the code-name table (0 for a bare
// label) and the bounds of the numbers after it; a blank directive, or one of
// numbers only, goes to `every` with its bounds. Stops at the first error.
void read_code_items(std::string_view directive, std::string_view code_names, int name_count,
                     const std::function<int(std::string_view)>& item_of,
                     const std::function<void(int item, int index, const Item_Bounds&)>& apply,
                     const std::function<void(const Item_Bounds&)>& every);
// The same where `every` is each item 1..item_count in turn.
void read_code_items(std::string_view directive, std::string_view code_names, int name_count,
                     const std::function<int(std::string_view)>& item_of,
                     const std::function<void(int item, int index, const Item_Bounds&)>& apply, int item_count);
// The words of an equal line and its first name, trimmed; false with the error
// state set when there are fewer than two words or the name has no code name.
bool equal_line_start(std::string_view text, Word_List& words, std::string& first);
// The factor of the further name at word k of an equal line: the number after
// it, or the fallback; k moves past the name and its factor.
float factor_after(const Word_List& words, int& k, float fallback);

// Adds a parameter at the end of the list; returns its number, or 0 with the
// error state set when the list is full.
int add_parameter(float value, std::string_view name, const Item_Bounds& bounds, int owner);
// Fills entry n of the list.
void fill_entry(int n, float value, std::string_view name, const Item_Bounds& bounds, int owner);
// True when entry n lies within the allocated list; otherwise sets the error state.
bool entry_fits(int n, std::string_view name);

// Visits every code of a record family.
using Code_Visitor = std::function<void(const std::function<void(int&, float&)>&)>;
// The removal steps of every family: codes equal to n become 0 (multiplier 0),
// codes above n drop by one, and the list closes its gap when some code held n.
// Returns whether some code held n.
bool remove_from_codes(int n, const Code_Visitor& visit);

// A refinable quantity of a record: its value, code and multiplier.
struct Quantity {
  float* value;
  int* code;
  float* mult;
};
// Numbers a quantity that has no code as a new parameter of the name, with
// multiplier 1; leaves it alone when it has a code, and when the list is full
// (error state set).
void vary_direct(const Quantity& q, std::string_view name, const Item_Bounds& bounds, int owner);
// Field `index` (code-name index 1..11) of an atom record.
Quantity atom_quantity(latx_atoms::Atom_Record_Type& a, int index);
// Field `index` (1..3 coordinates, 4 B, 5 occupancy) of atom j of a molecule.
Quantity molecule_atom_quantity(Molecule_Type& m, int j, int index);
// Component i of the centre, or angle i of the orientation, of a molecule.
Quantity centre_quantity(Molecule_Type& m, int i);
Quantity orientation_quantity(Molecule_Type& m, int i);
// Every code of a molecule: centre, orientation, T, L, S, then its atoms.
void visit_molecule_codes(Molecule_Type& m, const std::function<void(int&, float&)>& f);
// Every code of an atom record.
void visit_atom_codes(latx_atoms::Atom_Record_Type& a, const std::function<void(int&, float&)>& f);
// Varies coordinate i of a site through the site-symmetry constraints: the
// entry is filled when the coordinate keeps the new number, the number is
// given back when the site fixes or ties it.
void vary_site_coordinate(const vec3<float>& x, vec3<int>& codes, vec3<float>& mults, int i,
                          const Space_Group_Type& spg, std::string_view name, const Item_Bounds& bounds, int owner);
// The same for coordinate i of atom j of a molecule.
void vary_molecule_coordinate(Molecule_Type& m, int j, int i, const Space_Group_Type& spg, std::string_view name,
                              const Item_Bounds& bounds, int owner);
// Multiplier 1 for anisotropic term k and 0 for the other terms without a
// code, so that the tensor-constraint routine numbers term k alone (it
// numbers every code-0 term with a multiplier and leaves the site's
// multipliers behind).
void only_term_to_number(latx_atoms::Atom_Record_Type& a, int k);
// The same for anisotropic term k (1..6) of a free atom.
void vary_site_tensor_term(latx_atoms::Atom_Record_Type& a, int k, std::string_view name, const Item_Bounds& bounds,
                           int owner, const Space_Group_Type& spg);

}  // namespace latx_refinement_codes_internal

#endif
