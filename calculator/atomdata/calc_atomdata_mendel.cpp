// The element listing of the MENDEL keyword: atomic features of the library's
// periodic table, then the density, configuration, neutron and X-ray data of
// the calculator's atomic data table.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "calc_atomdata.h"
#include "calc_shell.h"
#include "calc_state.h"
#include "latx_atomic_tables.h"
#include "latx_string_utilities.h"

namespace calc_atomdata {

namespace cs = calc_state;
namespace sh = calc_shell;
namespace lsu = latx_string_utilities;
namespace lat = latx_atomic_tables;

namespace {

std::string real(float v, int w, int d) {
  char f[64];
  std::snprintf(f, sizeof f, "%*.*f", w, d, static_cast<double>(v));
  return f;
}

std::string integer(int v, int w) {
  char f[32];
  std::snprintf(f, sizeof f, "%*d", w, v);
  return f;
}

void out(const std::string& line) { sh::write_screen_and_log(lsu::trim(line)); }

constexpr const char* anode_labels[7] = {"Ag", "Mo", "Cu", "Ni", "Co", "Fe", "Cr"};

}  // namespace

void identify_element(const std::string& element, std::string& symbol, bool& found) {
  std::size_t cut = element.find('+');
  if (cut == std::string::npos || cut == 0) {
    cut = element.find('-');
    if (cut == 0) cut = std::string::npos;
  }
  symbol = lsu::fit_width(cut == std::string::npos ? element : element.substr(0, cut), 4);
  found = match_symbol(symbol) > 0;
  if (!found) return;
  sh::write_screen_and_log("");
  sh::write_screen_and_log("  >> " + lsu::trim(display_symbol(element)) + ":");
  sh::write_screen_and_log("");
}

void atomic_number_to_symbol(std::string& element, bool& found) {
  found = false;
  const std::string t = lsu::trim(element);
  char* end = nullptr;
  const long n = std::strtol(t.c_str(), &end, 10);
  if (t.empty() || end == t.c_str() || *end != '\0' || n <= 0) return;  // no number, 0 or negative: no element
  if (n == 201) {
    element = lsu::fit_width("D", 4);
    found = true;
    return;
  }
  if (n > 98) {
    sh::write_screen_and_log("");
    sh::write_screen_and_log("   !!! " + t + ": incorrect atomic number !!");
    return;
  }
  element = atomic_data_table(static_cast<int>(n)).symbol;
  found = true;
}

void write_atomic_features_from__LATX(std::string_view symbol) {
  if (cs::debug_state.on) sh::write_debug_trace(1, "write_atomic_features_from__LATX");
  const std::string key = lsu::trim(lsu::u_case(symbol));
  const lat::Element_Data_Type* e = nullptr;
  for (int i = 1; i <= lat::num_periodic_rows; ++i)
    if (lsu::trim(lsu::u_case(lat::Periodic_Table(i).Symbol)) == key) {
      e = &lat::Periodic_Table(i);
      break;
    }
  sh::write_screen_and_log("   . Atomic features:");
  if (!e) {
    // An element of the calculator's table that the library does not hold (LW).
    sh::write_screen_and_log("    . not in the periodic table of the library");
    return;
  }
  out("    . Symbole                  : " + lsu::trim(display_symbol(e->Symbol)));
  out("    . Name                     : " + lsu::trim(e->Name));
  out("    . Atomic number            : " + integer(e->Z, 3));
  out("    . Atomic weight            : " + real(e->Atomic_Weight, 8, 4));
  if (e->Covalent_Radius > 0.01f) out("    . Covalent radius (A)      : " + real(e->Covalent_Radius, 8, 4));
  if (e->Waals_Radius > 0.01f) out("    . van der Waals radius (A) : " + real(e->Waals_Radius, 8, 4));
  if (e->Atomic_Volume > 0.01f) out("    . Atomic volume (A3)       : " + real(e->Atomic_Volume, 8, 4));
  int k = 0;
  for (int i = 5; i >= 1; --i)
    if (e->Oxidation_States(i) != 0) {
      k = i;
      break;
    }
  if (k == 0) return;
  std::string states = "    . Oxydation state          : ", radii = "    . Ionic radius (A)         : ";
  for (int i = 1; i <= k; ++i) {
    states += integer(e->Oxidation_States(i), 3);
    radii += real(e->Ionic_Radii(i), 8, 4);
  }
  out(states);
  out(radii);
}

void write_atomic_features_from_atome_module(std::string_view symbol) {
  if (cs::debug_state.on) sh::write_debug_trace(1, "write_atomic_features_from_atome_module");
  const int slot = match_symbol(symbol);
  if (slot == 0) return;
  const Element_Record& r = atomic_data_table(slot);
  out("    . Atomic density           : " + real(r.density, 8, 4));
  out("    . Electronic configuration : " + lsu::trim(r.configuration));
  sh::write_screen_and_log("");
  sh::write_screen_and_log("   . Neutron data:");
  if (std::abs(r.b_coherent) > 1.0e-5f) {
    out("    . coherent scattering length:           " + real(r.b_coherent, 10, 4) + " 10-12 cm");
    out("    . coherent scattering cross section:    " + real(12.566371f * r.b_coherent * r.b_coherent, 10, 4) +
        " barns");
  } else {
    sh::write_screen_and_log("    . coherent scattering length:           unknown");
    sh::write_screen_and_log("    . coherent scattering cross section:    unknown");
  }
  if (r.xs_incoherent > 1.0e-4f)
    out("    . incoherent scattering cross section:  " + real(r.xs_incoherent, 10, 4) + " barns");
  else
    sh::write_screen_and_log("    . incoherent scattering cross section:  unknown or zero");
  if (r.xs_absorption > 1.0e-4f)
    out("    . absorption cross section (v=2200m/s): " + real(r.xs_absorption, 10, 4) + " barns");
  else
    sh::write_screen_and_log("    . absorption cross section (v=2200m/s): unknown or zero");
  sh::write_screen_and_log("");
  if (slot > 200) return;
  sh::write_screen_and_log("   . X-rays data:");
  sh::write_screen_and_log("      - Mass Attenuation Coefficient:");
  for (int a = 0; a < 7; ++a) {
    const float v = r.mass_attenuation[static_cast<std::size_t>(a)];
    out(std::string("        . for ") + anode_labels[a] + " Ka:     " + (v > 0 ? real(v, 8, 3) + " cm2/g" : "unknown"));
  }
  sh::write_screen_and_log("      - Total interaction cross sections:");
  for (int a = 0; a < 7; ++a) {
    const float v = r.xs_total_xray[static_cast<std::size_t>(a)];
    out(std::string("        . for ") + anode_labels[a] + " Ka:     " + (v > 0 ? real(v, 10, 3) + " barns" : "unknown"));
  }
}

void write_atomic_features() {
  if (cs::debug_state.on) sh::write_debug_trace(1, "write_atomic_features");
  fill_atomic_data_table();
  lat::Fill_Periodic_Table();
  lat::Fill_Xray_FF_Table();
  lat::Fill_Anomalous_Table();
  for (int i = 1; i <= cs::mendel_count; ++i) {
    std::string element = cs::mendel_elements[static_cast<std::size_t>(i - 1)];
    std::string symbol;
    bool found = false;
    identify_element(element, symbol, found);
    if (!found) {
      atomic_number_to_symbol(element, found);
      if (!found) return;
      identify_element(element, symbol, found);
      if (!found) return;
    }
    write_atomic_features_from__LATX(symbol);
    write_atomic_features_from_atome_module(symbol);
  }
}

void register_atomdata_handlers() {
  calc_shell::register_handler("write_atomic_features", write_atomic_features);
  calc_shell::register_handler("MENDEL", write_atomic_features);
  calc_shell::register_handler("reset_atomic_data_flags", reset_atomic_data_flags);
}

}  // namespace calc_atomdata
