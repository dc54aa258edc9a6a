// The element listing of the MENDEL keyword: atomic features of the library's
// periodic table, then the density, configuration, neutron and X-ray data of
// the calculator's atomic data table.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "calc_atomdata.h"
#include "calc_reflections.h"
#include "calc_atomdata_internal.h"
#include "calc_cifout.h"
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

std::string real(float v, int w, int d) { return detail::real_field(v, w, d); }
std::string integer(int v, int w) { return detail::int_field(v, w); }
using detail::out;

// The two X-ray loops of write_atomic_features_from_atome_module use one index for this list and
// for the columns of mass_attenuation and xs_total_xray, so the order here must stay that of the
// columns; a swapped label would put values under the wrong anode.
constexpr const char* anode_labels[7] = {"Ag", "Mo", "Cu", "Ni", "Co", "Fe", "Cr"};

}  // namespace

// Splits the charge off an element text and looks up what remains. The cut is made at the first
// '+', or at the first '-' when there is no usable '+': "Fe+3" gives "Fe" and "O-2" gives "O". A
// sign in first place is no cut, so "-5" stays whole. symbol is set even when found comes back
// false; the heading is written only on success.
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
  // The heading is made from the full text, not from the cut symbol, so display_symbol receives
  // the charge too.
  sh::write_screen_and_log("  >> " + lsu::trim(display_symbol(element)) + ":");
  sh::write_screen_and_log("");
}

// Second attempt for a text that identify_element did not recognise: reads it as an atomic number
// and replaces element by the matching symbol. On failure element is left as it came and found is
// false.
void atomic_number_to_symbol(std::string& element, bool& found) {
  found = false;
  const std::string t = lsu::trim(element);
  char* end = nullptr;
  const long n = std::strtol(t.c_str(), &end, 10);
  // The whole text has to be a number: "26" passes, while "26a" stops strtol before the end and is
  // refused. Empty text fails here as well, so it is not mistaken for the 0 that ends the list.
  const bool number = !t.empty() && end != t.c_str() && *end == '\0';
  if (number && n == 0) return;  // 0 ends the list
  // Text that names no element, or a number that is no atomic number, is said and counted.
  const auto refuse = [&t](const char* why) {
    sh::write_screen_and_log("");
    sh::write_screen_and_log("   !!! " + t + why);
    calc_shell::count_refused_request();
  };
  if (!number) return refuse(": unknown element, neither a chemical symbol of the table nor an atomic number !!");
  // 201 is the table slot of deuterium, not an atomic number. It has to be tested before the range
  // check, which would refuse it as larger than 98.
  if (n == 201) {
    element = lsu::fit_width("D", 4);
    found = true;
    return;
  }
  // Zero has already returned, so 1 to 98 get through. A number too long for strtol comes back as
  // the largest or smallest long and is refused here too, which keeps the cast to int below within
  // range.
  if (n > 98 || n < 0) return refuse(": incorrect atomic number !!");
  element = atomic_data_table(static_cast<int>(n)).symbol;
  found = true;
}

// Lists what the library's periodic table holds for a bare symbol. The search ignores case and
// surrounding blanks and takes the first matching row; without a match one line says so and the
// caller goes on with the other sections.
void write_atomic_features_from__LATX(std::string_view symbol) {
  if (cs::debug_state.level_2) sh::write_debug_trace(2, "write_atomic_features_from__LATX");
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
  // Radii and volume not above 0.01 are taken as absent, and their line is left out rather than
  // printed as zero.
  if (e->Covalent_Radius > 0.01f) out("    . Covalent radius (A)      : " + real(e->Covalent_Radius, 8, 4));
  if (e->Waals_Radius > 0.01f) out("    . van der Waals radius (A) : " + real(e->Waals_Radius, 8, 4));
  if (e->Atomic_Volume > 0.01f) out("    . Atomic volume (A3)       : " + real(e->Atomic_Volume, 8, 4));
  int k = 0;
  // Searches downwards for the last non-zero oxidation state, so a zero standing before it is
  // still printed and the states stay aligned with their radii. States 2, 3, 0, 0, 0 give k = 2
  // and two columns.
  for (int i = 5; i >= 1; --i)
    if (e->Oxidation_States(i) != 0) {
      k = i;
      break;
    }
  // With no oxidation state at all, neither the state line nor the radius line is written.
  if (k == 0) return;
  std::string states = "    . Oxydation state          : ", radii = "    . Ionic radius (A)         : ";
  for (int i = 1; i <= k; ++i) {
    states += integer(e->Oxidation_States(i), 3);
    radii += real(e->Ionic_Radii(i), 8, 4);
  }
  out(states);
  out(radii);
}

// Continues the listing from the calculator's own table, which fill_atomic_data_table must have
// filled before. A symbol without a slot writes nothing.
void write_atomic_features_from_atome_module(std::string_view symbol) {
  if (cs::debug_state.level_2) sh::write_debug_trace(2, "write_atomic_features_from_atome_module");
  const int slot = match_symbol(symbol);
  if (slot == 0) return;
  const Element_Record& r = atomic_data_table(slot);
  out("    . Atomic density           : " + real(r.density, 8, 4));
  out("    . Electronic configuration : " + lsu::trim(r.configuration));
  sh::write_screen_and_log("");
  sh::write_screen_and_log("   . Neutron data:");
  // The test uses the magnitude because scattering lengths can be negative, as for H (-0.3739) or
  // Ti (-0.3438). Zero marks missing data in the table.
  if (std::abs(r.b_coherent) > 1.0e-5f) {
    out("    . coherent scattering length:           " + real(r.b_coherent, 10, 4) + " 10-12 cm");
    // The cross section is 4 pi b^2. With b in 10^-12 cm the square comes out in 10^-24 cm2, which
    // is one barn, so no further factor is needed: for H, 12.566371 * 0.3739^2 is about 1.757
    // barns.
    out("    . coherent scattering cross section:    " + real(12.566371f * r.b_coherent * r.b_coherent, 10, 4) +
        " barns");
  } else {
    sh::write_screen_and_log("    . coherent scattering length:           unknown");
    sh::write_screen_and_log("    . coherent scattering cross section:    unknown");
  }
  // The table stores 0 both for a missing value and for a true zero, hence the wording of the
  // other branch.
  if (r.xs_incoherent > 1.0e-4f)
    out("    . incoherent scattering cross section:  " + real(r.xs_incoherent, 10, 4) + " barns");
  else
    sh::write_screen_and_log("    . incoherent scattering cross section:  unknown or zero");
  // The limit lies just below the smallest absorption value of the table, 0.00019 for O, which is
  // therefore still printed, rounded to 0.0002.
  if (r.xs_absorption > 1.0e-4f)
    out("    . absorption cross section (v=2200m/s): " + real(r.xs_absorption, 10, 4) + " barns");
  else
    sh::write_screen_and_log("    . absorption cross section (v=2200m/s): unknown or zero");
  sh::write_screen_and_log("");
  // Deuterium, in slot 201, ends its listing here, without the X-ray section.
  if (slot > 200) return;
  sh::write_screen_and_log("   . X-rays data:");
  sh::write_screen_and_log("      - Mass Attenuation Coefficient:");
  for (int a = 0; a < 7; ++a) {
    // Slots without X-ray data are filled with -1, so a value that is not positive is shown as
    // unknown.
    const float v = r.mass_attenuation[static_cast<std::size_t>(a)];
    out(std::string("        . for ") + anode_labels[a] + " Ka:     " + (v > 0 ? real(v, 8, 3) + " cm2/g" : "unknown"));
  }
  sh::write_screen_and_log("      - Total interaction cross sections:");
  for (int a = 0; a < 7; ++a) {
    const float v = r.xs_total_xray[static_cast<std::size_t>(a)];
    out(std::string("        . for ") + anode_labels[a] + " Ka:     " + (v > 0 ? real(v, 10, 3) + " barns" : "unknown"));
  }
}

// Runs the MENDEL listing over the requested elements. Each entry is tried as a symbol first and
// then as an atomic number; "26" fails the first lookup, is turned into the symbol of slot 26, and
// goes through identify_element again, which then writes the heading.
void write_atomic_features() {
  if (cs::debug_state.level_2) sh::write_debug_trace(2, "write_atomic_features");
  // The tables have to be filled before the loop, since the number lookup and the listings read
  // them directly.
  fill_atomic_data_table();
  lat::Fill_Periodic_Table();
  lat::Fill_Xray_FF_Table();
  lat::Fill_Anomalous_Table();
  // Kept in shared state because write_X_rays_scatt_factors reads it to decide whether to draw the
  // curve.
  mendel_plot = calc_shell::flag("MENDEL_PLOT");
  for (int i = 1; i <= cs::mendel_count; ++i) {
    // A copy is taken because atomic_number_to_symbol may overwrite it; the stored request stays
    // as typed.
    std::string element = cs::mendel_elements[static_cast<std::size_t>(i - 1)];
    std::string symbol;
    bool found = false;
    identify_element(element, symbol, found);
    if (!found) {
      atomic_number_to_symbol(element, found);
      // Leaves the whole listing, not just this entry: after a 0 or a refused text the remaining
      // elements are not treated.
      if (!found) return;
      identify_element(element, symbol, found);
      if (!found) return;
    }
    write_atomic_features_from__LATX(symbol);
    write_atomic_features_from_atome_module(symbol);
    // The scattering factors are looked up with the charge still attached, whereas the other three
    // sections receive the bare symbol.
    write_X_rays_scatt_factors(element);
    write_X_rays_anomalous_factors(symbol);
  }
}

// Writes the nine coefficients for an atom or ion, the value at s = 0 and, when mendel_plot is
// set, a curve file that is handed to the plotter. The key keeps the charge, so "Fe+3" is looked
// up as "FE+3" and does not fall back to "FE".
void write_X_rays_scatt_factors(std::string_view element) {
  if (cs::debug_state.level_2) sh::write_debug_trace(2, "write_X_rays_scatt_factors");
  if (!lat::Xray_FF_Table.allocated()) lat::Fill_Xray_FF_Table();
  const std::string key = lsu::fit_width(lsu::u_case(lsu::trim(element)), 4);
  const lat::Xray_FF_Type* e = nullptr;
  for (int i = 1; i <= lat::Xray_FF_Table.extent(1) && !e; ++i)
    if (lsu::fit_width(lsu::u_case(lsu::trim(lat::Xray_FF_Table(i).Symb)), 4) == key) e = &lat::Xray_FF_Table(i);
  if (!e) {
    sh::write_screen_and_log("");
    sh::write_screen_and_log("  . X-ray scattering factors not tabulated for: " + lsu::trim(element));
    sh::write_screen_and_log("");
    return;
  }
  sh::write_screen_and_log("");
  sh::write_screen_and_log("  . Coefficients for calculating the X-ray scattering factors");
  sh::write_screen_and_log("       f(s) = Sum_{i=1,4} { a(i) exp(-b(i)*s^2) } + c");
  sh::write_screen_and_log("");
  sh::write_screen_and_log("    where s=sinTheta/Lambda");
  sh::write_screen_and_log("");
  sh::write_screen_and_log("   => X-ray scattering coeff. (A1,B1,A2,B2,A3,B3,A4,B4,C):");
  sh::write_screen_and_log("");
  out("   Element: " + lsu::trim(display_symbol(lsu::trim(e->Symb))));
  std::string coef = "   coef:    ";
  // a and b alternate to follow the order A1,B1,A2,B2 announced in the heading above.
  for (int i = 1; i <= 4; ++i) coef += real(e->a(i), 9, 4) + real(e->b(i), 9, 4);
  out(coef + real(e->c, 9, 4));
  sh::write_screen_and_log("");
  // At s = 0 each exponential is 1, so the result is c plus the four a(i), which comes close to
  // the number of electrons of the atom or ion.
  auto f_of = [e](float s) {
    float f = e->c;
    for (int i = 1; i <= 4; ++i) f += e->a(i) * std::exp(-e->b(i) * s * s);
    return f;
  };
  out("     at s = 0 : f(O) = " + real(f_of(0.0f), 8, 3));
  if (!mendel_plot) return;
  std::vector<float> x(76), y(76);
  std::vector<std::string> comments(76);
  // 76 points in steps of 0.02 cover s from 0 to 1.50. Each s is computed from its index, so
  // rounding errors do not add up along the curve.
  for (int j = 0; j < 76; ++j) {
    const float s = 0.02f * float(j);
    x[std::size_t(j)] = s;
    y[std::size_t(j)] = f_of(s);
    comments[std::size_t(j)] =
        lsu::fit_width("stl (A-1) = " + real(s, 6, 2) + "  f0 = " + real(y[std::size_t(j)], 6, 3), 64);
  }
  const std::string upper_key = lsu::trim(lsu::u_case(e->Symb));
  current_plot_file = upper_key + "_X_scat_fact_versus_stl.pgf";
  // write_PGF_file takes the text after the colon as the element name for its legend and title, so
  // the "f0 :" prefix must be kept.
  write_PGF_file(current_plot_file, x, y, comments, 76, "f0 :" + lsu::fit_width(upper_key, 4));
  start_plotter(current_plot_file, true);
}

// Writes the anomalous dispersion terms for a bare symbol. An element counts as not tabulated when
// no row matches, or when its row past helium is entirely zero.
void write_X_rays_anomalous_factors(std::string_view symbol) {
  if (cs::debug_state.level_2) sh::write_debug_trace(2, "write_X_rays_anomalous_factors");
  if (!lat::Anomalous_Table.allocated()) lat::Fill_Anomalous_Table();
  const std::string key = lsu::fit_width(lsu::u_case(lsu::trim(symbol)), 2);
  const lat::Anomalous_Data_Type* e = nullptr;
  int z = 0;
  // The key is fitted to two characters, so a longer name has to be kept out first; otherwise its
  // first two letters could match another element.
  if (lsu::trim(symbol).size() <= 2)
    for (int i = 1; i <= lat::Anomalous_Table.extent(1) && !e; ++i)
      if (lsu::u_case(lat::Anomalous_Table(i).Symbol) == key) e = &lat::Anomalous_Table(i), z = i;
  // The table's rows follow the atomic number; an element past helium whose
  // row holds only zeros (Np to Cm, which the published tables do not reach)
  // has no values there.
  const auto zero = [](const lat::Row_Values<float, 5>& v) {
    for (int i = 1; i <= 5; ++i)
      if (v(i) != 0.0f) return false;
    return true;
  };
  // Rows 1 and 2 are exempt, so H and He are listed even if their values are all zero.
  if (e && z > 2 && zero(e->Delta_Fp) && zero(e->Delta_Fpp)) e = nullptr;
  if (!e) {
    sh::write_screen_and_log("");
    sh::write_screen_and_log("  . Values of Delta_Fp and Delta_Fpp not tabulated for: " + lsu::trim(symbol));
    sh::write_screen_and_log("");
    return;
  }
  sh::write_screen_and_log("");
  sh::write_screen_and_log("  . Values of Delta_Fp and Delta_Fpp anomalous dispersion coefficients");
  sh::write_screen_and_log("    for 5 common radiations");
  sh::write_screen_and_log("");
  sh::write_screen_and_log("    Wavelenghts:       Cr        Fe        Cu        Mo        Ag");
  sh::write_screen_and_log("         Lambda   2.28962   1.93597   1.54051   0.70926  0.556363");
  sh::write_screen_and_log("");
  out("   Element: " + lsu::trim(display_symbol(e->Symbol)));
  std::string fp = "   Fp coef:    ", fpp = "   Fpp coef:   ";
  // The five columns follow the heading Cr, Fe, Cu, Mo, Ag. Two blanks plus a field of 8 make the
  // ten characters each heading column takes.
  for (int i = 1; i <= 5; ++i) {
    fp += "  " + real(e->Delta_Fp(i), 8, 3);
    fpp += "  " + real(e->Delta_Fpp(i), 8, 3);
  }
  out(fp);
  out(fpp);
  sh::write_screen_and_log("");
}

namespace {

// The argument of a keyword typed at the prompt, blank when it has none.
std::string first_argument() { return cs::nb_arg > 0 ? lsu::trim(cs::arg_string(1)) : std::string(); }

// A word shorter than the prefix compares unequal, so it simply does not match.
bool begins(const std::string& word, std::string_view prefix) { return word.compare(0, prefix.size(), prefix) == 0; }

// The DATA_NEUTRONS words: the first isotope in table order, PLOT..., PLOT_ALL...
void read_data_neutrons_arguments() {
  // These settings outlive a call, so they are cleared first; otherwise an isotope or plot request
  // of an earlier run would still hold.
  RE_data_number = 0;
  data_plot = data_plot_all = false;
  for (const std::string& w : cs::data_neutrons_arguments) {
    const std::string u = lsu::u_case(w);
    if (begins(u, "PLOT")) data_plot = true;
    // A PLOT_ALL word also begins with PLOT, so it sets both flags.
    if (begins(u, "PLOT_ALL")) data_plot_all = true;
    const int n = rare_earth_number(u);
    // Keeps the lowest isotope number whatever the order of the words: numbers 7 and 2 leave 2.
    // Zero means none found yet.
    if (n > 0 && (RE_data_number == 0 || n < RE_data_number)) RE_data_number = n;
  }
}

// Sets the plot state for one listing and writes it. Only DATA_NEUTRONS reads its words; the
// others use a flag named after the keyword, such as DATA_XRAYS_PLOT.
void batch_data(const char* keyword, const char* selector) {
  if (std::string_view(keyword) == "DATA_NEUTRONS") read_data_neutrons_arguments();
  else data_plot = calc_shell::flag_named(std::string(keyword) + "_PLOT");
  write_data(selector);
}

// At the prompt an isotope narrows the output to the rare-earth data. Without one the whole
// neutron listing is written, even if PLOT_ALL was given.
void typed_data_neutrons() {
  read_data_neutrons_arguments();
  if (RE_data_number == 0) return write_data("neutrons");
  write_data(data_plot_all ? "neutrons_RE_ALL" : "neutrons_RE");
}

}  // namespace

void register_atomdata_handlers() {
  // Lets calc_reflections have its curves written and plotted through this hook; the file name is
  // also recorded as the current plot file.
  calc_reflections::Plot_File_Writer = [](const std::string& file, const std::vector<float>& x,
                                          const std::vector<float>& y, const std::vector<std::string>& comments, int n,
                                          std::string_view kind) {
    current_plot_file = file;
    write_PGF_file(file, x, y, comments, n, kind);
    start_plotter(file, true);
  };
  using calc_shell::register_handler;
  register_handler("write_atomic_features", write_atomic_features);
  register_handler("MENDEL", write_atomic_features);
  register_handler("reset_atomic_data_flags", reset_atomic_data_flags);
  // The element data listings: the batch steps, then the keywords at the prompt.
  register_handler("write_data neutrons", [] { batch_data("DATA_NEUTRONS", "neutrons"); });
  register_handler("write_data xrays", [] { batch_data("DATA_XRAYS", "xrays"); });
  register_handler("write_data density", [] { batch_data("DATA_DENSITY", "density"); });
  register_handler("write_data radius", [] { batch_data("DATA_RADIUS", "radius"); });
  register_handler("write_data weight", [] { batch_data("DATA_WEIGHT", "weight"); });
  for (const char* k : {"DATA_NEUTRONS", "DATA_NEUTRON", "NEUTRON_DATA", "NEUTRONS_DATA"})
    register_handler(k, typed_data_neutrons);
  // Each spelling passes the same keyword to batch_data, so the plot flag looked up is
  // DATA_XRAYS_PLOT whichever alias was typed.
  for (const char* k : {"DATA_XRAYS", "DATA_XRAY", "XRAYS_DATA", "XRAY_DATA"})
    register_handler(k, [] { batch_data("DATA_XRAYS", "xrays"); });
  for (const char* k : {"DATA_DENSITY", "DENSITY_DATA", "DATA_ATOMIC_DENSITY", "ATOMIC_DENSITY"})
    register_handler(k, [] { batch_data("DATA_DENSITY", "density"); });
  for (const char* k : {"DATA_RADIUS", "RADIUS_DATA", "DATA_ATOMIC_RADIUS", "ATOMIC_RADIUS"})
    register_handler(k, [] { batch_data("DATA_RADIUS", "radius"); });
  for (const char* k : {"DATA_WEIGHT", "WEIGHT_DATA", "DATA_ATOMIC_WEIGHT", "ATOMIC_WEIGHT"})
    register_handler(k, [] { batch_data("DATA_WEIGHT", "weight"); });
  // Magnetic ions and ionic radii, at the prompt only.
  for (const char* k : {"MAG", "MAGNETIC", "MAGNETISM"})
    register_handler(k, [] { write_magnetic_ion_data(first_argument()); });
  for (const char* k : {"SHAN", "SHANNON"}) register_handler(k, [] { write_ionic_radii(first_argument()); });
  // The absorption coefficient: MU at the prompt, and the end of the cell-content chain.
  for (const char* k : {"MU", "CALC_MU", "MU_CALC", "ABSORPTION", "ABSORPTION_CALC", "CALC_ABSORPTION"})
    register_handler(k, absorption_routine);
  register_handler("absorption_calculation", absorption_calculation);
  // Sets the absorption results back to zero and drops the matching CIF items in the same step, so
  // the two do not disagree.
  register_handler("absorption_cleared", [] {
    absorption_mu = F000 = T_min = T_max = 0.0f;
    calc_cifout::forget_absorption_items();
  });
  calc_cifout::Absorption_State = absorption_values;
  calc_cifout::Absorption_Report = report_mu_read;
  // TRANSMISSION only records its distances, which every later absorption report tabulates.
  register_handler("TRANSMISSION", [] {});
}

}  // namespace calc_atomdata
