// Atomic and physical data of the calculator tabulon: its own atomic data
// table (symbols, weights, densities, radii, configurations and neutron data
// of the elements by atomic number, deuterium in slot 201), the symbol match
// and display form every element lookup uses, and the element listing of the
// MENDEL keyword.
#ifndef CALC_ATOMDATA_H
#define CALC_ATOMDATA_H

#include <array>
#include <string>
#include <string_view>

#include "latx_bounded_array.h"

namespace calc_atomdata {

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
// The filled flags of the table's four fills (cleared by reset_atomic_data_flags).
inline bool names_filled = false, numeric_filled = false, neutron_filled = false, xray_filled = false;

void set_element_names_table();
void set_atomic_data_table();
// The neutron columns, taken from the library's periodic table.
void set_neutron_data_table();
// Runs the fills that are not yet done, in the order names, numeric data, neutron columns.
void fill_atomic_data_table();
void reset_atomic_data_flags();

// The slot (1 to 201) whose symbol matches the text (upper-cased, padded); 0 when none.
int match_symbol(std::string_view text);
// Display form of a symbol, 4 characters: "CU+2" gives "Cu+2", "o" gives "O   ".
std::string display_symbol(std::string_view text);

// --------------------------------------------------------- MENDEL listing

// Lists every element of the MENDEL list.
void write_atomic_features();
// Strips the charge, looks the symbol up and prints the heading when found.
void identify_element(const std::string& element, std::string& symbol, bool& found);
// Turns an atomic number written in the element text into a symbol.
void atomic_number_to_symbol(std::string& element, bool& found);
// The atomic features of the library's periodic table.
void write_atomic_features_from__LATX(std::string_view symbol);
// The density, configuration, neutron and X-ray data of the atomic data table.
void write_atomic_features_from_atome_module(std::string_view symbol);

void register_atomdata_handlers();

}  // namespace calc_atomdata

#endif
