// The fills of the symbols and numeric columns of the atomic data table, the
// symbol match and the display form of a symbol.
#include "calc_elements.h"

#include <cctype>

#include "latx_string_utilities.h"

namespace calc_elements {

namespace lsu = latx_string_utilities;

namespace {

// Only a to z are changed, by plain arithmetic, so the result does not depend on the C locale;
// blanks, digits and signs pass through.
std::string upper(std::string_view text) {
  std::string s(text);
  for (char& c : s)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return s;
}

}  // namespace

void set_element_names_table() {
  for (int i = 1; i <= atomic_table_slots; ++i) {
    atomic_data_table(i).symbol = std::string(4, ' ');
    atomic_data_table(i).name = std::string(13, ' ');
  }
  for (int z = 1; z <= 103; ++z) atomic_data_table(z).symbol = lsu::fit_width(detail::element_symbols[z - 1], 4);
  atomic_data_table(deuterium_slot).symbol = lsu::fit_width("D", 4);
  // match_symbol compares its upper-cased key with these symbols character by character, so an
  // entry left as "Fe" could never be found.
  for (int i = 1; i <= atomic_table_slots; ++i) atomic_data_table(i).symbol = upper(atomic_data_table(i).symbol);
}

void set_atomic_data_table() {
  for (int i = 1; i <= 200; ++i) {
    Element_Record& r = atomic_data_table(i);
    r.weight = 0.0f;
    r.z = 0;
    r.configuration = std::string(22, ' ');
  }
  for (int z = 1; z <= 103; ++z) {
    Element_Record& r = atomic_data_table(z);
    r.weight = detail::element_weights[z - 1];
    r.z = z;
    r.density = detail::element_densities[z - 1];
    r.radius = detail::element_radii[z - 1];
  }
  // Configurations run to slot 110 while the other columns end at 103: slots 104 to 110 hold a
  // configuration with weight and z still 0.
  for (int z = 1; z <= 110; ++z)
    atomic_data_table(z).configuration = lsu::fit_width(detail::element_configurations[z - 1], 22);
  // Slot 201 lies outside the loops above, so deuterium gets its own values here, with z = 1 like
  // hydrogen.
  Element_Record& d = atomic_data_table(deuterium_slot);
  d.weight = 2.01410f;  // the atomic mass of deuterium, not of a D2 molecule
  d.z = 1;
  d.configuration = lsu::fit_width("1s1", 22);
}

void fill_element_names_and_weights() {
  // Each flag is set right after its fill, so later calls cost nothing until the flag is cleared.
  if (!names_filled) set_element_names_table(), names_filled = true;
  if (!numeric_filled) set_atomic_data_table(), numeric_filled = true;
}

int match_symbol(std::string_view text) {
  std::string key = upper(text);
  if (key.size() > 4) {
    // Beyond four characters only blanks are accepted: "FE2O3" leaves "3" and gives 0 instead of
    // being cut to a shorter key.
    if (!lsu::trim(key.substr(4)).empty()) return 0;
    key.resize(4);
  }
  key = lsu::fit_width(key, 4);
  for (int i = 1; i <= atomic_table_slots; ++i)
    if (atomic_data_table(i).symbol == key) return i;
  return 0;
}

std::string display_symbol(std::string_view text) {
  const std::string t = lsu::trim(text);
  std::string s;
  // A single character is taken from the trimmed text, so " o " also gives "O   ".
  if (t.size() == 1) {
    s = std::string(1, static_cast<char>(std::toupper(static_cast<unsigned char>(t[0]))));
  } else {
    s = std::string(text);
    for (std::size_t i = 0; i < s.size(); ++i) {
      const unsigned char c = static_cast<unsigned char>(s[i]);
      if (std::isalpha(c)) s[i] = static_cast<char>(i == 0 ? std::toupper(c) : std::tolower(c));
    }
  }
  return lsu::fit_width(s, 4);
}

}  // namespace calc_elements
