// The linear absorption coefficient of the current cell content, for neutrons
// (coherent, incoherent and 1/v-scaled absorption cross sections) and for the
// K-alpha lines of the seven X-ray anodes (total interaction cross sections),
// with F(000), and its report: mu, mu.<R>, the expected transmissions from the
// crystal size, the transmission table and the CIF items.
#include <algorithm>
#include <cmath>
#include <functional>

#include "calc_atomdata.h"
#include "calc_atomdata_internal.h"
#include "calc_cifout.h"
#include "calc_geometry.h"
#include "calc_io.h"
#include "calc_shell.h"
#include "calc_state.h"
#include "latx_string_utilities.h"
#include "runtime_format.h"

namespace calc_atomdata {

namespace cs = calc_state;
namespace sh = calc_shell;
namespace lsu = latx_string_utilities;
namespace cg = calc_geometry;
namespace rf = runtime_format;
using detail::out;
using detail::real_field;

namespace {

// The neutron's speed times its wavelength, h / m_n, in m/s times A
// (CODATA 2018: h = 6.62607015e-34 J s, m_n = 1.67492749804e-27 kg).
constexpr float h_over_m_neutron = 3956.034f;

void trace(int level, const std::string& text) {
  if ((level == 2 && cs::debug_state.level_2) || (level == 3 && cs::debug_state.level_3))
    sh::write_debug_trace(level, text);
}

bool screen() { return cs::results_output && !calc_cifout::create_archive_mode; }

// Whether the coefficient being reported goes to the CIF results: with the
// seven anodes of a wavelength that is no anode line, only the anode nearest
// to the wavelength does (the CIF names one wavelength; its items once).
bool cif_items_of_this_mu = true;

bool cif_output() { return calc_cifout::CIF_output_on && cif_items_of_this_mu; }

struct Species {
  std::string label;  // 6 characters
  int slot = 0;
  float n_cell = 0.0f, n_cm3 = 0.0f;
};

// The species of the cell content with their slots; false (and a message)
// when one of them is not an element of the atomic data table.
bool content_species(std::vector<Species>& species) {
  fill_atomic_data_table();
  const auto& f = cs::current_formula;
  species.clear();
  for (int i = 1; i <= f.formula_n_elements; ++i) {
    Species s;
    s.label = lsu::fit_width(lsu::trim(f.formula_element(i)), 6);
    s.slot = match_symbol(lsu::trim(f.formula_element(i)));
    s.n_cell = f.cell_content(i);
    s.n_cm3 = cg::atomic_density[std::size_t(std::min(i, 1000))];
    if (s.slot == 0) {
      sh::refuse_request("  !! " + lsu::trim(s.label) + ": unknown element, no absorption coefficient can be calculated !!");
      return false;
    }
    species.push_back(s);
  }
  return true;
}

// An element the table holds no cross section of gives no coefficient: it is
// said, and mu is not computed (rather than taken without that element).
bool cross_sections_known(const std::vector<Species>& species, const std::function<bool(const Element_Record&)>& known,
                          const std::string& what) {
  bool all = true;
  for (const Species& s : species) {
    if (known(atomic_data_table(s.slot))) continue;
    all = false;
    sh::write_screen_and_log("");
    sh::write_screen_and_log("  !! " + lsu::trim(s.label) + ": no " + what +
                             " in the table, no absorption coefficient can be calculated !!");
  }
  if (!all) {
    sh::write_screen_and_log("");
    sh::count_refused_request();
    absorption_mu = 0.0f;
  }
  return all;
}

void neutron_path(const std::vector<Species>& species) {
  if (screen()) {
    sh::write_screen_and_log("");
    sh::write_screen_and_log("  > Incident beam radiation: neutrons");
    out(std::string(" ") + "            Wavelength (A): " + real_field(cs::current_wavelength, 10, 6));
  }
  fill_atomic_data_table();
  const auto neutron_data = [](const Element_Record& r) {
    return r.b_coherent != 0.0f || r.xs_incoherent > 0.0f || r.xs_absorption > 0.0f;
  };
  if (!cross_sections_known(species, neutron_data, "neutron scattering data")) return;
  neutron_cross_section();
  double sum_abs = 0.0, sum_coh = 0.0, sum_inc = 0.0;
  for (const Species& s : species) {
    const Element_Record& r = atomic_data_table(s.slot);
    const float n = s.n_cm3 * 1.0e-24f;
    sum_abs += n * r.work_absorption;
    sum_coh += n * r.work_coherent;
    sum_inc += n * r.work_incoherent;
  }
  absorption_mu = float(sum_abs + sum_coh + sum_inc);
  write_mu("yes");
}

void xray_path(bool fallback) {
  // F(000): the electrons of the cell, deuterium counting one.
  F000 = 0.0f;
  std::vector<Species> species;
  content_species(species);
  for (const Species& s : species) F000 += float(atomic_data_table(s.slot).z) * s.n_cell;
  if (screen()) {
    sh::write_screen_and_log("");
    out(rf::format_line_apart("(a,f8.1)", "   >> F000 = ", F000));
    sh::write_screen_and_log("");
  }
  if (calc_cifout::CIF_output_on) calc_cifout::write_CIF_file("F000");
  if (screen()) {
    sh::write_screen_and_log("");
    sh::write_screen_and_log("  > Incident beam radiation: X_rays");
  }
  if (fallback && !cs::anode_known) {
    out("        !! Xrays cross section are not tabulated for the current wavelength (" +
        real_field(cs::current_wavelength, 10, 5) + " A)");
    out("           Molybdenum wavelength values will be used !!");
    sh::write_screen_and_log("");
    cs::anode_known = true;
    for (cs::Anode& a : cs::anode_table) a.selected = false;
    cs::anode_table[1].selected = true;
  }
  if (cs::anode_known) {
    for (const cs::Anode& a : cs::anode_table)
      if (a.selected) return calcul_X_mu(a.symbol);
    return;
  }
  std::size_t nearest = 0;
  for (std::size_t i = 1; i < cs::anode_table.size(); ++i)
    if (std::abs(cs::anode_table[i].ka1 - cs::current_wavelength) <
        std::abs(cs::anode_table[nearest].ka1 - cs::current_wavelength))
      nearest = i;
  // The results file takes the coefficient of the anode nearest to the
  // wavelength, said, and none without a wavelength.
  const bool wavelength = sh::flag("WAVE") && cs::current_wavelength > 0.0f;
  if (wavelength && calc_cifout::CIF_output_on) {
    out("        !! Xrays cross section are not tabulated for the current wavelength (" +
        real_field(cs::current_wavelength, 10, 5) + " A)");
    out("           the results CIF takes the mu of the nearest anode line, Ka_" + cs::anode_table[nearest].symbol +
        " (" + real_field(cs::anode_table[nearest].ka1, 10, 5) + " A) !!");
    sh::write_screen_and_log("");
  }
  for (std::size_t i = 0; i < cs::anode_table.size(); ++i) {
    cif_items_of_this_mu = wavelength && i == nearest;
    calcul_X_mu(cs::anode_table[i].symbol);
    if (screen()) sh::write_screen_and_log("");
  }
  cif_items_of_this_mu = true;
}

}  // namespace

void neutron_cross_section() {
  trace(2, "neutron_cross_section");
  const float v = cs::current_wavelength > 0.0f ? h_over_m_neutron / cs::current_wavelength : 0.0f;
  if (screen()) {
    out(std::string(" ") + "    neutron velocity (m/s): " + real_field(v, 7, 2));
    sh::write_screen_and_log(" ");
    sh::write_screen_and_log(
        " Atom   num. at.   nb of atoms     coh_scat.     inc_scat.      abs. (2200m/s)              abs.");
    sh::write_screen_and_log(" ");
  }
  std::vector<Species> species;
  content_species(species);
  for (const Species& s : species) {
    Element_Record& r = atomic_data_table(s.slot);
    r.work_coherent = 12.56636f * r.b_coherent * r.b_coherent;
    r.work_incoherent = r.xs_incoherent;
    r.work_absorption = v > 0.0f ? r.xs_absorption * 2200.0f / v : 0.0f;
    if (screen())
      out(rf::format_line_apart("(2x,a,i8,f8.2,4(10x,f8.3))", s.label, s.slot, s.n_cell, r.work_coherent,
                                r.work_incoherent, r.xs_absorption, r.work_absorption));
  }
}

void calcul_X_mu(std::string_view anode_label) {
  const std::string label = lsu::trim(anode_label);
  trace(2, "calcul_X_mu (" + label + ")");
  int k = -1;
  for (int i = 0; i < 7; ++i)
    if (lsu::u_case(cs::anode_table[std::size_t(i)].symbol) == lsu::u_case(label)) k = i;
  if (k < 0) return;
  if (screen())
    out("      ----  Wavelength Ka_" + cs::anode_table[std::size_t(k)].symbol + " = " +
        real_field(cs::anode_table[std::size_t(k)].ka1, 10, 5) + " A ");
  fill_atomic_data_table();
  std::vector<Species> species;
  content_species(species);
  // A cross section of 0 or less marks a value that is not tabulated.
  const std::size_t anode = std::size_t(k);
  const auto tabulated = [anode](const Element_Record& r) { return r.xs_total_xray[anode] > 0.0f; };
  if (!cross_sections_known(species, tabulated, "X-ray cross section for Ka_" + cs::anode_table[anode].symbol)) return;
  for (const Species& s : species) atomic_data_table(s.slot).work_xray = atomic_data_table(s.slot).xs_total_xray[std::size_t(k)];
  if (screen()) {
    sh::write_screen_and_log("");
    sh::write_screen_and_log(" Atom      Z       nb of at.   Total cross section (barns)");
    sh::write_screen_and_log(" ");
  }
  float sum = 0.0f;
  for (const Species& s : species) {
    const Element_Record& r = atomic_data_table(s.slot);
    if (screen())
      out(rf::format_line_apart("(2x,a,i8,f8.2,10x,f12.3)", s.label, r.z, s.n_cell, r.work_xray));
    sum += (s.n_cm3 * 1.0e-24f) * r.work_xray;
  }
  absorption_mu = sum;
  write_mu("yes");
}

namespace {

void absorption_of_content(bool requested) {
  trace(2, "absorption_calculation");
  if (screen()) {
    for (const char* l : {"", "         Absorption coefficient calculation  (mu)",
                          "         ----------------------------------------", "              mu = Si Ni.siT",
                          "         with:   Ni: number of atoms i/cm3", "                siT: Total interaction cross section",
                          ""})
      sh::write_screen_and_log(lsu::fit_width(l, 52));
  }
  // The F(000) and results items of a calculation before are not this one's.
  F000 = 0.0f;
  calc_cifout::forget_absorption_items();
  std::vector<Species> species;
  if (!content_species(species)) return;
  if (sh::flag("BEAM")) {
    if (cs::current_beam.beam_neutrons) {
      // Without a wavelength the neutron velocity is not finite: nothing to
      // compute. MU fails; a content given before its WAVE line does not,
      // its coefficient follows the wavelength.
      if (cs::current_wavelength <= 0.0f) {
        if (requested) {
          sh::write_screen_and_log("  !! A wavelength is needed for the neutron absorption coefficient !!");
          sh::write_screen_and_log("");
          return sh::count_refused_request();
        }
        if (screen()) {
          sh::write_screen_and_log("  > The neutron absorption coefficient needs a wavelength: it is computed once WAVE gives one");
          sh::write_screen_and_log("");
        }
        return;
      }
      return neutron_path(species);
    }
    if (cs::current_beam.beam_xrays) return xray_path(true);
    return;
  }
  xray_path(false);
}

}  // namespace

void absorption_calculation() { absorption_of_content(false); }

void absorption_routine() {
  trace(2, "absorption_routine");
  if (!sh::flag("CELL")) {
    sh::write_screen_and_log(" Cell parameters are mandatory for a absorption coefficient calculation."
                             " Please enter CELL keyword to input cell parameters.");
    sh::write_screen_and_log("");
    return sh::count_refused_request();
  }
  if (!sh::flag("WAVE")) {
    sh::write_screen_and_log(" Wavelength value of incident beam is mandatory for a absorption coefficient"
                             " calculation. Please enter WAVE keyword to input incident wavelength.");
    sh::write_screen_and_log("");
    return sh::count_refused_request();
  }
  cg::atomic_identification();
  // Without a content there is nothing to absorb: no coefficient, where one of 0 would be written.
  if (cs::current_formula.formula_n_elements <= 0)
    return sh::refuse_request(" The cell content is mandatory for a absorption coefficient calculation. Please enter"
                              " CHEM, SFAC and UNIT, or CONT keywords to input it.");
  if (cg::cell_volume < 0.1f) cg::volume_calculation("no_out");
  if (!cg::content_fits_cell()) return;
  cg::atomic_density_calculation();
  absorption_of_content(true);
}

void write_mu(std::string_view text) {
  trace(2, "write_mu (" + lsu::trim(text) + ")");
  const float mu = absorption_mu;
  if (screen()) {
    sh::write_screen_and_log(" ");
    out("   > mu:   " + real_field(mu, 10, 5) + " cm-1");
    out(std::string(11, ' ') + real_field(0.1f * mu, 10, 5) + " mm-1");
  }
  if (cif_output()) calc_cifout::write_CIF_file("ABSORPTION");
  if (sh::flag("SIZE")) {
    cg::crystal_volume_calculation("no_out");
    const auto& d = cs::current_crystal_size;
    if (screen() && cg::crystal_Req > 0.001f) {
      sh::write_screen_and_log(" ");
      out("   > <R>   : " + real_field(cg::crystal_Req, 10, 5) + " mm");
      out("   > mu*<R>: " + real_field(0.1f * mu * cg::crystal_Req, 10, 5));
      sh::write_screen_and_log(" ");
    }
    const float d_min = std::min({d[0], d[1], d[2]}), d_max = std::max({d[0], d[1], d[2]});
    T_min = std::exp(-0.1f * mu * d_max);
    T_max = std::exp(-0.1f * mu * d_min);
    if (screen()) {
      sh::write_screen_and_log("");
      out("    . Min of transmission (for x =  " + real_field(d_max, 7, 4) + " mm) = " + real_field(T_min, 10, 4));
      out("    . Max of transmission (for x =  " + real_field(d_min, 7, 4) + " mm) = " + real_field(T_max, 10, 4));
    }
    if (calc_cifout::create_archive_mode || cif_output()) {
      // The SADABS items go with the transmissions: the archive builder writes
      // them itself right after, the results file when it is closed.
      calc_io::GET_SADABS_RATIO();
      SADABS_ratio = calc_io::sadabs_ratio;
      if (calc_cifout::create_archive_mode) {
        if (SADABS_ratio > 0.0f) T_min = T_max * SADABS_ratio;
      } else {
        calc_cifout::write_CIF_file("TMIN");
        calc_cifout::write_CIF_file("TMAX");
      }
      if (screen()) {
        sh::write_screen_and_log("");
        sh::write_screen_and_log("   Tmax and Tmin values correspond to EXPECTED values calculated from crystal size.");
        if (SADABS_ratio > 0.0f) {
          sh::write_screen_and_log("   If SADABS program has been used for absorption correction, it provided one");
          sh::write_screen_and_log("   'relative-correction-factor'. In such a case, Tmax should be given as");
          sh::write_screen_and_log("   Tmax_expected and Tmin = Tmax * 'relative-correction-factor'");
          out("    Tmin = Tmax * " + real_field(SADABS_ratio, 8, 4) + " = " + real_field(T_max * SADABS_ratio, 8, 4));
        }
        sh::write_screen_and_log("");
      }
    }
  }
  if (sh::flag("TRANSMISSION") && !cs::transmission_distances.empty() && cs::results_output) {
    sh::write_screen_and_log("");
    sh::write_screen_and_log("      dimension (mm)             transmission coefficient");
    for (float x : cs::transmission_distances)
      out(std::string(10, ' ') + real_field(x, 7, 4) + std::string(20, ' ') + real_field(std::exp(-0.1f * mu * x), 10, 4));
    sh::write_screen_and_log("");
  }
  if (lsu::trim(text) == "yes" && cs::results_output) {
    if (cs::current_beam.beam_xrays) {
      sh::write_screen_and_log(" ");
      sh::write_screen_and_log("  Xrays total interaction cross sections values (in barns) are extracted from: ");
      sh::write_screen_and_log("    Crystallographic Internationales Tables vol.C  1995, p.193-199 ");
      sh::write_screen_and_log(" ");
    } else if (cs::current_beam.beam_neutrons) {
      sh::write_screen_and_log(" ");
      sh::write_screen_and_log("  Neutron cross-sections values (in barns) are extracted from:");
      sh::write_screen_and_log("    V.F. Sears, Neutron News, vol. 3, no. 3 (1992), pp. 26-37");
      sh::write_screen_and_log(" ");
    }
  }
}

calc_cifout::Absorption_Values absorption_values() {
  calc_cifout::Absorption_Values a;
  a.absorption_mu = absorption_mu;
  a.transmission_min = T_min, a.transmission_max = T_max;
  a.F000 = F000;
  a.SADABS_ratio = calc_io::sadabs_ratio;
  a.mu_input_text = calc_io::absorption_mu_text;
  a.SADABS_transmission_line = calc_io::absorption_transmission_line;
  a.SADABS_ratio_line = calc_io::absorption_ratio_line;
  return a;
}

void report_mu_read(float mu) {
  absorption_mu = mu;
  write_mu("no");
}

}  // namespace calc_atomdata
