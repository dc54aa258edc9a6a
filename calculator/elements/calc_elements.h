// The calculator's own atomic data table: one record per element by atomic
// number (slots 1 to 200, data in slots 1 to 110) and deuterium in slot 201,
// with the fills of its symbols and of its numeric columns (weights, atomic
// numbers, configurations, densities, radii), the symbol match that every
// element lookup of the calculator uses and the display form of a symbol. The
// neutron and X-ray columns are filled by the atomic-data module.
#ifndef CALC_ELEMENTS_H
#define CALC_ELEMENTS_H

#include <array>
#include <string>
#include <string_view>

#include "latx_bounded_array.h"

namespace calc_elements {

inline constexpr int atomic_table_slots = 201;
inline constexpr int deuterium_slot = 201;

// One element of the atomic data table. A real of 0 means "missing".
struct Element_Record {
  float weight = 0.0f;                          // g/mol
  std::string symbol = std::string(4, ' ');     // upper case, blank-padded
  std::string name = std::string(13, ' ');
  int z = 0;
  float b_coherent = 0.0f;                      // 10^-12 cm
  float xs_incoherent = 0.0f;                   // barns
  float xs_absorption = 0.0f;                   // barns, v = 2200 m/s
  float work_coherent = 0.0f, work_incoherent = 0.0f, work_absorption = 0.0f;
  std::array<float, 7> mass_attenuation{};      // cm2/g, anodes Ag Mo Cu Ni Co Fe Cr
  std::array<float, 7> xs_total_xray{};         // barns, same anodes
  float work_xray = 0.0f;
  std::string configuration = std::string(22, ' ');
  float density = 0.0f;                         // g/cm3 (gases g/L)
  float radius = 0.0f;                          // A
};

inline latx::barray1<Element_Record> atomic_data_table = latx::barray1<Element_Record>(atomic_table_slots);
// The filled flags of the table's four fills: names, numeric data, neutron
// and X-ray columns (cleared by the reset of the start-up defaults).
inline bool names_filled = false, numeric_filled = false, neutron_filled = false, xray_filled = false;

void set_element_names_table();
void set_atomic_data_table();
// Runs the fills of the symbols and of the numeric data that are not yet done.
void fill_element_names_and_weights();

// The slot (1 to 201) whose symbol matches the text (upper-cased, padded); 0 when none.
int match_symbol(std::string_view text);
// Display form of a symbol, 4 characters: "CU+2" gives "Cu+2", "o" gives "O   ".
std::string display_symbol(std::string_view text);

namespace detail {
extern const char* const element_symbols[103];
extern const float element_weights[103];
extern const float element_densities[103];
extern const float element_radii[103];
extern const char* const element_configurations[110];
}  // namespace detail

}  // namespace calc_elements

#endif
