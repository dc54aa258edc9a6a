// The neutron and X-ray columns of the calculator's atomic data table and
// the fill protocol of the whole table.
#include "calc_atomdata.h"
#include "calc_atomdata_internal.h"
#include "calc_shell.h"
#include "latx_atomic_tables.h"
#include "latx_string_utilities.h"
#include "runtime_format.h"

namespace calc_atomdata {

namespace lsu = latx_string_utilities;
namespace lat = latx_atomic_tables;
namespace rf = runtime_format;

namespace detail {

std::string real_field(float v, int w, int d) {
  return rf::format_line("(F" + std::to_string(w) + "." + std::to_string(d) + ")", v);
}

std::string int_field(int v, int w) { return rf::format_line("(I" + std::to_string(w) + ")", v); }

void out(std::string_view line) { calc_shell::write_screen_and_log(lsu::trim(line)); }

}  // namespace detail

void set_neutron_data_table() {
  // The library's periodic table holds the same scattering lengths and cross
  // sections (Neutron News 3, 1992): rows by atomic number, deuterium "D".
  lat::Fill_Periodic_Table();
  auto copy = [](Element_Record& r, const lat::Element_Data_Type& e) {
    r.b_coherent = e.Fermi_Length;
    r.xs_incoherent = e.Incoherent_Xs;
    r.xs_absorption = e.Absorption_Xs;
  };
  for (int i = 1; i <= 200; ++i) {
    Element_Record& r = atomic_data_table(i);
    r.b_coherent = r.xs_incoherent = r.xs_absorption = 0.0f;
  }
  for (int z = 1; z <= 96; ++z) copy(atomic_data_table(z), lat::Periodic_Table(z));
  Element_Record& d = atomic_data_table(deuterium_slot);
  for (int i = 1; i <= lat::num_periodic_rows; ++i)
    if (lsu::trim(lat::Periodic_Table(i).Symbol) == "D") copy(d, lat::Periodic_Table(i));
  // The library's deuterium row carries no cross sections: those of the same
  // compilation (Sears 1992) complete it.
  if (d.xs_incoherent <= 0.0f) d.xs_incoherent = 2.05f;
  if (d.xs_absorption <= 0.0f) d.xs_absorption = 0.00052f;
}

void set_rare_earth_scattering_tables() {
  static const char* const labels[14] = {"Sm_nat", "Sm_149", "Eu_nat", "Eu_151", "Gd_nat", "Gd_155", "Gd_157",
                                         "Dy_164", "Er_nat", "Er_167", "Yb_nat", "Yb_168", "Yb_174", "Lu_176"};
  int first = 0;
  for (int t = 0; t < 14; ++t) {
    Rare_Earth_Table& table = rare_earth_tables[std::size_t(t)];
    table.label = lsu::fit_width(labels[t], 12);
    table.rows.clear();
    for (int i = 0; i < detail::rare_earth_counts[t]; ++i) {
      const detail::Rare_Earth_Point& p = detail::rare_earth_points[first + i];
      table.rows.push_back({p.e, p.re, p.im, p.mod});
    }
    first += detail::rare_earth_counts[t];
  }
}

void set_X_rays_attenuation_table() {
  for (int i = 1; i <= atomic_table_slots; ++i) {
    atomic_data_table(i).mass_attenuation.fill(-1.0f);
    atomic_data_table(i).xs_total_xray.fill(-1.0f);
  }
  for (int z = 1; z <= 98; ++z) {
    Element_Record& r = atomic_data_table(z);
    for (std::size_t k = 0; k < 7; ++k) {
      r.mass_attenuation[k] = detail::xray_rows[z - 1].mac[k];
      r.xs_total_xray[k] = detail::xray_rows[z - 1].tics[k];
    }
  }
  // Deuterium takes the values of hydrogen.
  atomic_data_table(deuterium_slot).mass_attenuation = atomic_data_table(1).mass_attenuation;
  atomic_data_table(deuterium_slot).xs_total_xray = atomic_data_table(1).xs_total_xray;
}

void fill_atomic_data_table() {
  calc_elements::fill_element_names_and_weights();
  if (!neutron_filled) set_neutron_data_table(), set_rare_earth_scattering_tables(), neutron_filled = true;
  if (!xray_filled) set_X_rays_attenuation_table(), xray_filled = true;
}

void reset_atomic_data_flags() {
  names_filled = numeric_filled = neutron_filled = xray_filled = false;
  magnetic_tables_filled = ionic_radii_filled = false;
}

}  // namespace calc_atomdata
