// Refinement codes of magnetic atoms and of magnetic-domain populations: the
// reader of fix, vary and equal lines, the splitting at the option words
// Rxyz, Ixyz, Mxyz and Magd, and what fix, vary and equal do to the Fourier
// components, phases and basis coefficients of the last Fourier coefficient of
// each atom, and to the populations of the domains.
#include <array>
#include <string>
#include <string_view>

#include "latx_math_general.h"
#include "latx_refinement_codes.h"
#include "latx_refinement_codes_internal.h"
#include "latx_string_utilities.h"

namespace latx_refinement_codes {

namespace {

using namespace latx_refinement_codes_internal;
using latx_atoms::mAtom_Record_Type;
using latx_string_utilities::fit_width;
using latx_string_utilities::trim;
using latx_string_utilities::u_case;

// The slot of a magnetic atom at coefficient m, of name index 1..22 (1-3
// real, 4-6 imaginary, 7-12 the same in spherical components, 13 the phase,
// 14-22 basis coefficients 1-9): its value, code and multiplier.
Quantity slot_of(mAtom_Record_Type& a, int index, int m) {
  // Slots 7..12 have values of their own but share codes and multipliers with 1..6: fixing 7 also
  // frees 1, and varying 7 does nothing while 1 has a code. Neither argument is checked here, so
  // callers must keep index within 1..22 and m within 1..12.
  if (index <= 3) return {&a.fc_real(index, m), &a.fc_real_code(index, m), &a.fc_real_mult(index, m)};
  if (index <= 6) return {&a.fc_imag(index - 3, m), &a.fc_imag_code(index - 3, m), &a.fc_imag_mult(index - 3, m)};
  if (index <= 9) return {&a.fc_real_spher(index - 6, m), &a.fc_real_code(index - 6, m), &a.fc_real_mult(index - 6, m)};
  if (index <= 12)
    return {&a.fc_imag_spher(index - 9, m), &a.fc_imag_code(index - 9, m), &a.fc_imag_mult(index - 9, m)};
  // The phase arrays count from 0, unlike the component accessors, which take m as it is.
  if (index == 13) return {&a.fc_phase[static_cast<std::size_t>(m - 1)], &a.fc_phase_code[static_cast<std::size_t>(m - 1)],
                           &a.fc_phase_mult[static_cast<std::size_t>(m - 1)]};
  // Whatever is left is a basis coefficient: index 14 is the first and 22 the ninth.
  return {&a.basis_coef(index - 13, m), &a.basis_coef_code(index - 13, m), &a.basis_coef_mult(index - 13, m)};
}

Code_Visitor magnetic_codes(mAtom_List_Type& atoms) {
  // The list is captured by reference, so the visitor must not outlive it.
  return [&atoms](const std::function<void(int&, float&)>& f) {
    for (int i = 1; i <= atoms.natoms; ++i) {
      mAtom_Record_Type& a = atoms.atoms(i);
      // The fix and vary steps act on the last coefficient alone, but the visitor covers the
      // earlier ones too, so that codes held there are renumbered with the rest. The cap of 12
      // bounds the access even if fourier_count is larger.
      for (int k = 1; k <= std::min(a.fourier_count, 12); ++k) {
        for (int j = 1; j <= 3; ++j) {
          // The spherical components get no visit of their own because they share these codes; a
          // second visit would lower a code above n twice.
          f(a.fc_real_code(j, k), a.fc_real_mult(j, k));
          f(a.fc_imag_code(j, k), a.fc_imag_mult(j, k));
        }
        f(a.fc_phase_code[static_cast<std::size_t>(k - 1)], a.fc_phase_mult[static_cast<std::size_t>(k - 1)]);
        // The visit covers 12 basis coefficients although slot_of names only nine, so a code in
        // the last three is kept in step as well.
        for (int j = 1; j <= 12; ++j) f(a.basis_coef_code(j, k), a.basis_coef_mult(j, k));
      }
    }
  };
}

Code_Visitor domain_codes(Magnetic_Domain_Type& domains) {
  return [&domains](const std::function<void(int&, float&)>& f) {
    // Both populations of a domain are visited whether or not chirality is set, so a code in the
    // second one also follows a renumbering.
    for (int d = 1; d <= domains.domain_count; ++d)
      for (int c = 1; c <= 2; ++c) f(domains.population_code(c, d), domains.population_mult(c, d));
  };
}

void number_slot(mAtom_Record_Type& a, int index, int m, int atom, const Item_Bounds& bounds) {
  // The parameter is named after the code name and the atom label. A slot that already has a code
  // keeps it, which makes a repeated vary line harmless to the numbering.
  vary_direct(slot_of(a, index, m), parameter_name(code_name(Magnetic_Code_Names, index), a.label), bounds, atom);
}

// The population of the domains whose label equals the text (upper case); 0 when none.
bool population_of(const Magnetic_Domain_Type& domains, std::string_view text, int& domain, int& index) {
  // The second label of a domain takes part only with chirality set, and the first match in domain
  // order wins. On a miss domain and index are not written, so the return value has to be tested
  // before they are used.
  for (int d = 1; d <= domains.domain_count; ++d)
    for (int c = 1; c <= (domains.chirality ? 2 : 1); ++c)
      if (latx_string_utilities::equal_text(u_case(domains.domain_label(c, d)), u_case(text))) {
        domain = d;
        index = c;
        return true;
      }
  return false;
}

int magnetic_option(std::string_view directive) {
  const std::string key = keyword_of(directive);
  if (key == "rxyz") return 1;
  if (key == "ixyz") return 2;
  if (key == "mxyz") return 3;
  if (key == "magd") return 4;
  // Zero is a normal answer, for a directive that starts with a label or a code name; the field
  // then comes from the name.
  return 0;
}

}  // namespace

void Split_Magnetic_Directives(std::string_view text, int& count, std::span<std::string> directives) {
  for (std::string& d : directives) d.assign(line_width, ' ');
  count = 0;
  // The text is not padded here, so its last word may have no blank after it; the limit of ten
  // characters below then bounds the piece that is looked at.
  const std::string upper = u_case(text);
  std::array<int, 4> position{};
  for (int k = 1; k <= 4; ++k) {
    // All four characters of the key must match, and only their first occurrence in the text is
    // examined.
    const std::string word = u_case(Magnetic_Option_Keys.substr(static_cast<std::size_t>(4 * (k - 1)), 4));
    const std::size_t p = upper.find(word);
    if (p == std::string::npos) continue;
    const std::string hit = upper.substr(p, std::min<std::size_t>(10, upper.find(' ', p) - p));
    // An "_" in the word marks a code name, not an option word. The stored position counts from 1,
    // which leaves 0 for a word that is absent.
    if (hit.find('_') == std::string::npos) position[static_cast<std::size_t>(k - 1)] = static_cast<int>(p) + 1;
  }
  const auto put = [&](int from, int to) { put_directive(text, from, to, count, directives); };
  if (position == std::array<int, 4>{}) return put(1, static_cast<int>(text.size()));
  std::array<int, 4> order{};
  latx_math_general::sort_i(position, 4, order);
  // Absent words sort to the front with position 0. For sorted positions 0, 0, 5, 14 the first
  // turn does nothing, the second sees 5 as next and puts the leading text 1..4, and the last two
  // put 5..13 and 14 to the end.
  for (int k = 0; k < 4; ++k) {
    const int p = position[static_cast<std::size_t>(order[static_cast<std::size_t>(k)] - 1)];
    const int next = k + 1 < 4 ? position[static_cast<std::size_t>(order[static_cast<std::size_t>(k + 1)] - 1)]
                               : static_cast<int>(text.size()) + 1;
    if (p > 0) put(p, next - 1);
    else if (next > 1) put(1, next - 1);
  }
}

void Apply_Magnetic_Code(int option, std::string_view key, int atom, int name_index, float low, float high, float step,
                         int condition, mAtom_List_Type& atoms) {
  Init_Refcode_Err();
  if (atom < 1) return set_error("Number of atom no defined");
  if (atom > atoms.natoms) return set_error("Atom number beyond the magnetic atom list");
  mAtom_Record_Type& a = atoms.atoms(atom);
  // Fix and vary act on the last Fourier coefficient of the atom, whose number equals the count.
  const int m = a.fourier_count;
  const std::string k = trim(key);
  if (k != "fix" && k != "var") return;
  // The two limits turn an option into a run of slots: option 1 gives 1..3 (real), option 2 gives
  // 4..6 (imaginary) and option 3 gives 1..6. They are not used for option 0, where the name picks
  // a single slot.
  const int first = option == 2 ? 4 : 1;
  const int last = option == 1 ? 3 : 6;
  if (k == "fix") {
    if (option >= 4) return set_error("Incompatible information for this type of variable ");
    if (option == 0 && name_index == 0) return set_error("Option not defined");
    if (option == 0 && name_index == 23) return set_error("Option not defined for this type of variable ");
    // An atom without a usable coefficient is passed over without an error; the test also keeps
    // slot_of within its ranges.
    if (m < 1 || m > 12 || (option == 0 && name_index > 22)) return;
    const auto remove = [&](int index) {
      // The code is looked up at the moment of removal because an earlier removal in the loop
      // below may have lowered it, or cleared it if the two slots were tied.
      const int code = *slot_of(a, index, m).code;
      if (code != 0) Remove_Magnetic_Param(code, atoms);
    };
    if (option == 0) return remove(name_index);
    for (int index = first; index <= last; ++index) remove(index);
    return;
  }
  if (option >= 4 || (option == 0 && name_index >= 23)) return set_error("Option Not defined by this type of variables");
  if (option == 0 && name_index == 0) return set_error("Option not defined");
  // The same limit on m guards the vary branch, after the option errors have been reported.
  if (m < 1 || m > 12) return;
  const Item_Bounds bounds{low, high, step, condition};
  if (option == 0) return number_slot(a, name_index, m, atom, bounds);
  // The loop stops once the parameter list is full; slots numbered before that keep their
  // parameters.
  for (int index = first; index <= last && !Refcode_Err_Flag; ++index) number_slot(a, index, m, atom, bounds);
}

// Codes are searched in every magnetic atom, so slots tied to n in other atoms are freed too, and
// the remaining codes close up.
void Remove_Magnetic_Param(int n, mAtom_List_Type& atoms) { remove_from_codes(n, magnetic_codes(atoms)); }

void Read_Magnetic_Code_Line(int option, std::string_view key, std::string_view text, mAtom_List_Type& atoms) {
  Init_Refcode_Err();
  // A directive with no names, for example one that held just its option word, is applied to each
  // magnetic atom in turn.
  read_code_items(
      text, Magnetic_Code_Names, 25, [&](std::string_view name) { return atom_of(atoms, name); },
      [&](int atom, int index, const Item_Bounds& b) {
        Apply_Magnetic_Code(option, key, atom, index, b.lower, b.upper, b.step, b.condition, atoms);
      },
      atoms.natoms);
}

void Read_Magnetic_Equal_Line(std::string_view text, mAtom_List_Type& atoms) {
  Init_Refcode_Err();
  Word_List words;
  std::string reference;
  if (!equal_line_start(text, words, reference)) return;
  const int ref_atom = atom_of(atoms, reference);
  if (ref_atom == 0) return set_error(" Atom label not found for " + trim(text));
  const int ref_index = code_name_lookup(Magnetic_Code_Names, 25, reference);
  if (ref_index == 0) return set_error("Code-name not found for parameter name: " + reference);
  const int m = atoms.atoms(ref_atom).fourier_count;
  if (ref_index >= 23) return set_error("Incompatible Code-name for parameter name: " + reference);
  // Unlike fix and vary, which skip such an atom silently, an equal line needs a slot to refer to
  // and reports the error.
  if (m < 1 || m > 12) return set_error("No Fourier coefficient for " + reference);
  // The multiplier is copied before any tie is made and serves as the factor for names that have
  // no number behind them.
  const float ref_mult = *slot_of(atoms.atoms(ref_atom), ref_index, m).mult;
  if (*slot_of(atoms.atoms(ref_atom), ref_index, m).code == 0)
    return set_error("No refinable parameter was selected for " + reference);
  // factor_after advances k past a name and its optional number, so the loop header has no step.
  // An error ends the line but leaves the ties already made.
  for (int k = 1; k < words.count;) {
    const std::string further = trim(words.word[static_cast<std::size_t>(k)]);
    if (further.find('_') == std::string::npos) return set_error("No Lattix code-name was found for " + further);
    const int atom = atom_of(atoms, further);
    if (atom == 0) return set_error(" Atom label not found for " + further);
    const int index = code_name_lookup(Magnetic_Code_Names, 21, further);
    if (index == 0) return set_error("Code-name not found for " + further);
    const float factor = factor_after(words, k, ref_mult);
    // A fixed slot has nothing to remove; one that already follows the
    // reference keeps that parameter.
    const int own = *slot_of(atoms.atoms(atom), index, m).code;
    if (own != 0 && own != *slot_of(atoms.atoms(ref_atom), ref_index, m).code) Remove_Magnetic_Param(own, atoms);
    // The reference's code is fetched anew for the assignment because the removal may have shifted
    // it: with reference 9 and own code 4, removing 4 turns the reference into 8, and 8 is what
    // this slot must receive.
    const Quantity s = slot_of(atoms.atoms(atom), index, m);
    *s.mult = factor;
    *s.code = *slot_of(atoms.atoms(ref_atom), ref_index, m).code;
    ++Num_Constraints;
  }
}

void Read_Domain_Code_Line(int option, std::string_view key, std::string_view text, Magnetic_Domain_Type& domains) {
  Init_Refcode_Err();
  const Word_List words = split_words(text);
  // Each word is compared with each domain label, and a word that equals none has no effect, which
  // lets the option word stay in the text. Matches get fixed bounds 0 to 1, step 0.01 and
  // condition 1; numbers on the line are not read as bounds. A line without labels changes
  // nothing, unlike its counterpart for atoms.
  for (int d = 1; d <= domains.domain_count; ++d)
    for (int c = 1; c <= (domains.chirality ? 2 : 1); ++c)
      for (int k = 0; k < words.count; ++k)
        if (latx_string_utilities::equal_text(u_case(domains.domain_label(c, d)),
                                              u_case(words.word[static_cast<std::size_t>(k)])))
          Apply_Domain_Code(option, key, d, c, 0.0f, 1.0f, 0.01f, 1, domains);
}

void Apply_Domain_Code(int option, std::string_view key, int domain, int index, float low, float high, float step,
                       int condition, Magnetic_Domain_Type& domains) {
  Init_Refcode_Err();
  if (domain < 1) return set_error("Number of domains no defined");
  const std::string k = trim(key);
  if (k != "fix" && k != "var") return;
  if (option == 0 || option == 2 || option == 3 || option > 4) return set_error("Option not defined");
  // The population arrays are addressed only after this test; each domain has two entries, so
  // index is 1 or 2.
  if (option != 4 || domain > domains.domain_count || index < 1 || index > 2) return;
  int& code = domains.population_code(index, domain);
  if (k == "fix") {
    // The number is passed by value. The removal clears this very code while it walks through the
    // populations, so a reference would change the number being compared.
    if (code != 0) Remove_Domain_Param(code, domains);
    return;
  }
  // A population belongs to no atom, so the owner is 0 and the domain label alone serves as the
  // parameter name.
  vary_direct({&domains.population(index, domain), &code, &domains.population_mult(index, domain)},
              fit_width(trim(domains.domain_label(index, domain)), 20), Item_Bounds{low, high, step, condition}, 0);
}

void Remove_Domain_Param(int n, Magnetic_Domain_Type& domains) { remove_from_codes(n, domain_codes(domains)); }

void Read_Domain_Equal_Line(std::string_view text, Magnetic_Domain_Type& domains) {
  Init_Refcode_Err();
  const Word_List words = split_words(text);
  if (words.count < 2) return set_error("EQUAL keyword needs two labels: " + trim(text));
  const std::string reference = trim(words.word[0]);
  // Labels are recognised by a "d" and cut eight characters after it: with the "d" at offset 3, at
  // most the first 12 characters are compared.
  const std::size_t rd = reference.find('d');
  if (rd == std::string::npos) return set_error("The name " + reference + " does not fit any known code-name of Lattix ");
  int ref_domain = 0, ref_index = 0;
  const bool found = population_of(domains, reference.substr(0, rd + 9), ref_domain, ref_index);
  // The reference's code is wrapped in a function so that each use reads the current number, as
  // removals in the loop below can lower it.
  const auto ref_code = [&] { return found ? domains.population_code(ref_index, ref_domain) : 0; };
  const float ref_mult = found ? domains.population_mult(ref_index, ref_domain) : 0.0f;
  for (int k = 1; k < words.count;) {
    const std::string further = trim(words.word[static_cast<std::size_t>(k)]);
    const std::size_t fd = further.find('d');
    if (fd == std::string::npos) return set_error("No Lattix code-name was found for " + further);
    int domain = 0, index = 0;
    if (!population_of(domains, further.substr(0, fd + 9), domain, index))
      return set_error(" Atom label not found for " + further);
    const float factor = factor_after(words, k, ref_mult);
    const int own = domains.population_code(index, domain);
    // Removing a code the two populations already share would free the reference itself, so that
    // case is left out. The assignment below comes after the removal: with reference 5 and own
    // code 2, both end at 4.
    if (own != 0 && own != ref_code()) Remove_Domain_Param(own, domains);
    domains.population_mult(index, domain) = factor;
    domains.population_code(index, domain) = ref_code();
    ++Num_Constraints;
  }
}

void Read_Magnetic_Refinement_Codes(const File_List_Type& lines, int first, int last, mAtom_List_Type& atoms,
                                    Magnetic_Domain_Type& domains) {
  Init_Refcode_Err();
  // An equal line does not say whether it ties atoms or domains, so the option of the last
  // directive read decides. The value has to outlive a single line, hence its place outside the
  // callback; at the start it is 0, which means atoms.
  int last_option = 0;
  for_each_instruction(lines, first, last, [&](const std::string& key, const std::string& rest) {
    if (const std::string direction = direction_of(key); !direction.empty()) {
      std::array<std::string, max_directives> directives;
      int n = 0;
      // At most max_directives pieces come back; put_directive drops what goes beyond.
      Split_Magnetic_Directives(rest, n, directives);
      for (int d = 0; d < n; ++d) {
        const std::string& directive = directives[static_cast<std::size_t>(d)];
        const int option = magnetic_option(directive);
        last_option = option;
        // A domain directive is handed over with its option word, while the atom reader gets the
        // text without it. With option 0 nothing is cut, because the first word is then already a
        // name.
        if (option == 4)
          Read_Domain_Code_Line(4, direction, directive, domains);
        else
          Read_Magnetic_Code_Line(option, direction, option > 0 ? without_first_word(directive) : directive, atoms);
        // Later directives of the line are not read after an error, since the next reader would
        // reset the error state and lose the message.
        if (Refcode_Err_Flag) return false;
      }
    } else if (key == "equa") {
      if (last_option == 4)
        Read_Domain_Equal_Line(rest, domains);
      else
        Read_Magnetic_Equal_Line(rest, atoms);
    }
    // Keywords other than fix, vary and equal are passed over. An error from an equal line still
    // ends the reading, because for_each_instruction checks the error state after each
    // instruction.
    return true;
  });
}

}  // namespace latx_refinement_codes
