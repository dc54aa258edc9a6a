// Chemical formulas, the scattering weights of the elements for X-rays and
// neutrons, and the pair tables of the phases.
#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "latx_atomic_tables.h"
#include "latx_string_utilities.h"
#include "radiog_pdf.h"
#include "radiog_pdf_internal.h"
#include "radiog_text.h"
#include "runtime_format.h"
#include "runtime_iostat.h"
#include "runtime_units.h"

namespace radiog_pdf {

namespace {

namespace lsu = latx_string_utilities;

// Turns formula text into element symbols with amounts and back, and fills pair_tables with the
// scattering weights of atom pairs. parse_chemical_formula splits a text at its brackets and
// parse_element_list takes it as one group; both leave the elements to append_elements, which
// reads amounts through leading_number. set_pair_weights gets its factors from scattering_weight
// and needs patterns, phases and atoms to be filled beforehand.
bool is_number_start(char c) { return (c >= '0' && c <= '9') || c == '.'; }

// The first run of digits and points of a text, read whole as one number;
// false, with the reason in fault, when it is none ("1.2.3", ".").
bool leading_number(std::string_view text, float& value, std::string* fault) {
  std::size_t first = 0;
  while (first < text.size() && !is_number_start(text[first])) ++first;
  // A sign or an exponent letter is not part of the run, so '2e3' gives 2.
  std::size_t last = first;
  while (last < text.size() && is_number_start(text[last])) ++last;
  const std::string_view digits = text.substr(first, last - first);
  value = 0.0f;
  if (runtime_format::read_list(digits, value) == runtime_iostat::iostat_ok) return true;
  if (fault) *fault = "the amount '" + std::string(digits) + "' is not a number";
  return false;
}

// Appends the entries of one element group after index n; false when they do
// not fit, or (with the reason in fault) when an amount is not a number. A
// blank separates elements (Cs1 Cl2 is CsCl2): it is no element of its own,
// which would make a species more than the atoms have and refuse the phase.
bool append_elements(std::string_view group, std::span<std::string> symbols, std::span<float> amounts, int& n,
                     std::string* fault = nullptr) {
  std::size_t i = 0;
  while (i < group.size()) {
    if (group[i] == ' ') {
      ++i;
      continue;
    }
    // One lower-case letter at most joins the symbol: 'Co' is one element, 'CO' is two with amount
    // 1 each.
    std::string symbol(1, group[i++]);
    if (i < group.size() && group[i] >= 'a' && group[i] <= 'z') symbol += group[i++];
    const std::size_t start = i;
    while (i < group.size() && is_number_start(group[i])) ++i;
    float amount = 1.0f;
    if (i > start && !leading_number(group.substr(start, i - start), amount, fault)) return false;
    // Leaves fault untouched, which is how the callers tell a full list from a bad amount.
    if (n >= static_cast<int>(symbols.size())) return false;
    // The fixed width of 2 makes equal elements compare equal when species are counted.
    symbols[static_cast<std::size_t>(n)] = lsu::fit_width(symbol, 2);
    amounts[static_cast<std::size_t>(n)] = amount;
    ++n;
  }
  return true;
}

void formula_too_long(std::size_t size) {
  runtime_units::write_line(6, runtime_format::format_line("(A,I3.3,A)", " Formula is too long! Limited to ",
                                                           static_cast<int>(size), " elements"));
}

}  // namespace

// Works on copies, so symbols and amounts are unchanged when it returns false. amounts must be at
// least as long as symbols, whose size alone is checked.
bool parse_chemical_formula(std::string_view text, std::span<std::string> symbols, std::span<float> amounts,
                            int* n_entries, int* n_species, std::string* fault) {
  std::vector<std::string> groups(200, std::string(40, ' '));
  int count = 0;
  radiog_text::split_fields(text, "()", groups, count);
  const auto too_long = [&] {
    formula_too_long(symbols.size());
    if (fault) *fault = "it has more groups than can be held";
    return false;
  };
  if (count > static_cast<int>(symbols.size()) || count > static_cast<int>(groups.size())) return too_long();
  std::vector<std::string> sym(symbols.begin(), symbols.end());
  std::vector<float> amt(amounts.begin(), amounts.end());
  int n = 0, last_first = 0, last_end = 0;
  for (int g = 0; g < count; ++g) {
    const std::string group = lsu::trim(groups[static_cast<std::size_t>(g)]);
    if (group.empty()) continue;
    if (is_number_start(group[0])) {
      float factor = 0.0f;
      if (!leading_number(group, factor, fault)) return false;
      // A group that starts with a number scales the element group before it. 'Ca(OH)2' splits
      // into Ca, OH and 2; OH fills entries 1 and 2, and the factor makes their amounts 2 while Ca
      // keeps 1.
      for (int k = last_first; k < last_end; ++k) amt[static_cast<std::size_t>(k)] *= factor;
    } else {
      last_first = n;
      std::string bad_amount;
      if (!append_elements(group, sym, amt, n, &bad_amount)) {
        if (bad_amount.empty()) return too_long();
        if (fault) *fault = bad_amount;
        return false;
      }
      last_end = n;
    }
  }
  std::copy(sym.begin(), sym.end(), symbols.begin());
  std::copy(amt.begin(), amt.end(), amounts.begin());
  if (n_entries) *n_entries = n;
  if (n_species) {
    // Entries are not merged, species are: 'CH3OH' has 4 entries but 3 species.
    std::vector<std::string> seen;
    for (int k = 0; k < n; ++k)
      if (std::find(seen.begin(), seen.end(), sym[static_cast<std::size_t>(k)]) == seen.end())
        seen.push_back(sym[static_cast<std::size_t>(k)]);
    *n_species = static_cast<int>(seen.size());
  }
  return true;
}

// text is blanked at its old length even after a failure. Faults go to unit 6 and are not
// returned; the elements read before one stay in the arrays and in n_entries.
void parse_element_list(std::string& text, std::span<std::string> symbols, std::span<float> amounts, int& n_entries) {
  std::string group = text;
  radiog_text::squeeze_blanks(group);
  n_entries = 0;
  std::string bad_amount;
  if (!append_elements(lsu::trim(group), symbols, amounts, n_entries, &bad_amount)) {
    if (bad_amount.empty())
      formula_too_long(symbols.size());
    else
      runtime_units::write_line(6, " => " + bad_amount);
  }
  text = std::string(text.size(), ' ');
}

// Species appear in the order of their first atom. Two O atoms of occupancy 0.5 and 0.25 with
// multiplicity 8 add up to 4 + 2 and are written as 'O6.000'. The text is cut at 140 characters.
void formula_from_atoms(const Atom_List_Type& atom_list, int multiplicity, std::string& text) {
  std::vector<std::string> species;
  std::vector<float> weight;
  for (int i = 1; i <= atom_list.natoms; ++i) {
    const latx_atoms::Atom_Record_Type& a = atom_list.atoms(i);
    const auto at = std::find(species.begin(), species.end(), a.chem_symbol);
    const float w = a.occ * static_cast<float>(multiplicity);
    if (at == species.end()) {
      species.push_back(a.chem_symbol);
      weight.push_back(w);
    } else {
      weight[static_cast<std::size_t>(at - species.begin())] += w;
    }
  }
  std::string formula;
  for (std::size_t k = 0; k < species.size(); ++k)
    formula += lsu::trim(species[k]) + lsu::trim(lsu::adjustl(runtime_format::format_line("(F10.3)", weight[k])));
  text = lsu::trim(formula.substr(0, std::min<std::size_t>(formula.size(), 140)));
}

// Code 0 gives the atomic number, 8 for oxygen, and code 1 the Fermi length. With another code the
// program ends here, after the user has pressed enter.
float scattering_weight(int code, std::string_view symbol) {
  std::string chem(2, ' ');
  int z = 0;
  latx_atomic_tables::Get_Chemical_Symbol(symbol, chem, &z);
  if (code == 0) return static_cast<float>(z);
  if (code == 1) {
    float b = 0.0f;
    latx_atomic_tables::Get_Fermi_Length(chem, b);
    return b;
  }
  detail::console("");
  detail::console("  Don't understand the radiation type");
  wait_for_enter();
  runtime_units::close_all_units();
  std::exit(1);
}

// npair_kinds and avg_b are read here, not computed, so the phases must have them before this
// call.
void set_pair_weights() {
  pair_tables = latx::barray2<Pair_Table_Type>(npatterns, nphases);
  for (int p = 1; p <= npatterns; ++p)
    for (int f = 1; f <= nphases; ++f) {
      Pair_Table_Type& t = pair_tables(p, f);
      const Atom_List_Type& asym = atoms(f);
      const int n = phases(f).npair_kinds, na = asym.natoms;
      t.label = latx::barray1<std::string>(n);
      t.amp = latx::barray1<float>(n);
      t.pair_par = latx::barray2<float>(6, n);
      t.bi_bj = latx::barray2<float>(n, 2);
      t.pair_index = latx::barray2<int>(na, na);
      int k = 0;
      for (int i = 1; i <= na; ++i)
        for (int j = i; j <= na; ++j) {
          ++k;
          // Kinds are numbered along the upper triangle: for two atoms 1-1 is 1, 1-2 is 2 and 2-2
          // is 3. The index is symmetric, so either order of the atoms finds the kind. It is set
          // even beyond n, where the tables have no entry.
          t.pair_index(i, j) = t.pair_index(j, i) = k;
          if (k > n) continue;
          const float bi = scattering_weight(patterns(p).radiation, asym.atoms(i).chem_symbol);
          const float bj = scattering_weight(patterns(p).radiation, asym.atoms(j).chem_symbol);
          t.label(k) = lsu::trim(asym.atoms(i).label) + "-" + lsu::trim(asym.atoms(j).label);
          t.bi_bj(k, 1) = bi;
          t.bi_bj(k, 2) = bj;
          t.amp(k) = bi * bj;
        }
      const float avg = phases(f).avg_b.size() >= static_cast<std::size_t>(p) ? phases(f).avg_b(p) : 0.0f;
      // Divides by the square of the mean weight: factors 11 and 17 with avg 14 give 187 / 196,
      // about 0.954.
      for (int m = 1; m <= n; ++m) t.amp(m) = t.amp(m) / avg / avg;
    }
}

}  // namespace radiog_pdf
