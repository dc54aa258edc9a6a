// Atomic and physical data of the calculator tabulon: its own atomic data
// table (symbols, weights, densities, radii, configurations and neutron data
// of the elements by atomic number, deuterium in slot 201), the symbol match
// and display form every element lookup uses, and the element listing of the
// MENDEL keyword.
#ifndef CALC_ATOMDATA_H
#define CALC_ATOMDATA_H

#include <array>
#include <iosfwd>
#include <string>
#include <string_view>
#include <vector>

#include "calc_cifout.h"
#include "calc_elements.h"
#include "latx_bounded_array.h"

namespace calc_atomdata {

// The atomic data table and its symbol match, shared with the chemistry of
// the cell content.
using calc_elements::atomic_data_table;
using calc_elements::atomic_table_slots;
using calc_elements::deuterium_slot;
using calc_elements::display_symbol;
using calc_elements::Element_Record;
using calc_elements::match_symbol;
using calc_elements::names_filled;
using calc_elements::neutron_filled;
using calc_elements::numeric_filled;
using calc_elements::set_atomic_data_table;
using calc_elements::set_element_names_table;
using calc_elements::xray_filled;

// The neutron columns of elements 1 to 96 and deuterium, taken from the
// library's periodic table; slots 97 to 200 hold 0.
void set_neutron_data_table();
// The fourteen rare-earth tables of b against the neutron energy.
void set_rare_earth_scattering_tables();
// Mass attenuation coefficients and total interaction cross sections of
// records 1 to 98 and 201; -1 elsewhere.
void set_X_rays_attenuation_table();
// Runs the fills that are not yet done, in the order names, numeric data,
// neutron columns (with the rare-earth tables), X-ray columns.
void fill_atomic_data_table();
void reset_atomic_data_flags();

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

// --------------------------------------------- X-ray scattering factors

// The form-factor coefficients of an atom or ion (charge included), with the
// f(s) plot file when MENDEL was given PLOT.
void write_X_rays_scatt_factors(std::string_view element);
// f' and f'' of an element for the five anodes of the library's table.
void write_X_rays_anomalous_factors(std::string_view symbol);
inline bool mendel_plot = false;

// ------------------------------------------------------------ plot files

// Writes a one-pattern .pgf file; the kind chooses legends, title and style.
void write_PGF_file(const std::string& file_name, const std::vector<float>& x, const std::vector<float>& y,
                    const std::vector<std::string>& comments, int n, std::string_view kind);
// Writes n point lines of one pattern to an open output: X (F10.6), Y (F15.5), comment.
void write_PGF_points(std::ostream& output, const std::vector<float>& x, const std::vector<float>& y,
                      const std::vector<std::string>& comments, int n, int width);
inline void write_PGF_data_lines(std::ostream& output, const std::vector<float>& x, const std::vector<float>& y,
                                 const std::vector<std::string>& comments, int n, int width) {
  write_PGF_points(output, x, y, comments, n, width);
}
// Starts the plotter on the file and waits for it; with a blank plotter path
// prints the "Lumeo is not installed" warning when asked to.
void start_plotter(const std::string& file_name, bool warn);
// The plotter program, "" while the plotter path of the settings is blank.
std::string plotter_path();
inline std::string current_plot_file;

// -------------------------------------------------- element data listings

// The DATA_* listings: "neutrons", "neutrons_RE", "neutrons_RE_ALL", "xrays",
// "density", "radius", "weight".
void write_data(std::string_view selector);

struct Rare_Earth_Table {
  std::string label;                       // 12 characters: "Sm_nat", "Gd_157" ...
  std::vector<std::array<float, 4>> rows;  // E (eV), Re(b), Im(b), |b| (fm)
};
inline std::array<Rare_Earth_Table, 14> rare_earth_tables;
// The isotope the DATA_NEUTRONS keyword selected (1 to 14, 0 for none) and its options.
inline int RE_data_number = 0;
inline std::string RE_data_label = std::string(12, ' ');
inline bool data_plot = false, data_plot_all = false;
// The isotope number of an argument ("GD_157"), 0 when none.
int rare_earth_number(std::string_view argument);

// ------------------------------------------------ magnetic ions and radii

inline std::vector<std::string> magnetic_3d_table, magnetic_4f_table;
inline bool magnetic_tables_filled = false;
void set_3d_magnetic_ion_table();
void set_4f_magnetic_ion_table();
// MAG: the rows of both tables whose ion begins with the argument.
void write_magnetic_ion_data(std::string_view argument);

struct Ionic_Radius_Type {
  std::string ion = std::string(4, ' '), ec = std::string(4, ' '), CN = std::string(5, ' '), SP = std::string(2, ' ');
  float CR = 0.0f, IR = 0.0f;
};
inline latx::barray1<Ionic_Radius_Type> ionic_radii;
inline bool ionic_radii_filled = false;
void set_ionic_radii_table();
inline void set_shannon_radii_table() { set_ionic_radii_table(); }
// SHANNON: the rows whose ion key begins with the argument.
void write_ionic_radii(std::string_view argument);

// ------------------------------------------------------------ absorption

// mu (cm-1), F(000) and the expected transmissions of the last calculation.
inline float absorption_mu = 0.0f, F000 = 0.0f, T_min = 0.0f, T_max = 0.0f;
// The SADABS transmission ratio of an imported CIF, -999 while none is known.
inline float SADABS_ratio = -999.0f;
// The coefficient of the cell content, computed whenever a content, or the
// cell, Z, wavelength or beam after one, is given: without a wavelength a
// neutron coefficient waits for one, said but no failure.
void absorption_calculation();
// MU: the coefficient asked for, refused without a cell or a wavelength.
void absorption_routine();
void neutron_cross_section();
void calcul_X_mu(std::string_view anode_label);
void write_mu(std::string_view text);
// What the CIF blocks of the absorption write: mu, F(000) and the expected
// transmissions computed here, the texts and ratio of the imported files.
calc_cifout::Absorption_Values absorption_values();
// Takes mu (cm-1) read from a CIF and reports it without the formula's source.
void report_mu_read(float mu);

void register_atomdata_handlers();

}  // namespace calc_atomdata

#endif
