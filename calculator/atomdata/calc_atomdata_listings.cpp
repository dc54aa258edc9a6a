// The element data listings of the DATA_* keywords: neutron scattering data,
// X-ray cross sections and attenuation coefficients, densities, radii and
// weights of the elements 1 to 96, the rare-earth scattering lengths against
// the neutron energy, and their plot files.
#include <algorithm>
#include <cmath>
#include <sstream>
#include <limits>

#include "calc_atomdata.h"
#include "calc_atomdata_internal.h"
#include "calc_shell.h"
#include "calc_state.h"
#include "latx_string_utilities.h"

namespace calc_atomdata {

namespace lsu = latx_string_utilities;
namespace sh = calc_shell;
using detail::int_field;
using detail::out;
using detail::real_field;

namespace {

// The listing loops run from 1 to this number and use the index both as table slot and as printed
// atomic number. The table itself has atomic_table_slots entries, a separate limit.
constexpr int elements_listed = 96;
// The order is that of the seven values in xs_total_xray and mass_attenuation, and of the column
// headings in write_data; a label moved here alone would name the wrong curve.
constexpr const char* anode_labels[7] = {"Ag", "Mo", "Cu", "Ni", "Co", "Fe", "Cr"};

// The gap of ten blanks sets off the value columns of the neutron and one-value tables; the
// seven-column X-ray tables go without it.
std::string element_row(int z, bool gap) {
  return "  " + int_field(z, 3) + "     " + atomic_data_table(z).symbol + (gap ? std::string(10, ' ') : "");
}

// The pointer to member picks the column, so density, radius and weight share this loop and its
// format.
void one_value_table(const char* header, float Element_Record::*field) {
  sh::write_screen_and_log(header);
  sh::write_screen_and_log("");
  for (int z = 1; z <= elements_listed; ++z) out(element_row(z, true) + real_field(atomic_data_table(z).*field, 15, 5));
}

// One point per element: X = Z, the comment the symbol and the value.
void element_plot(const std::string& file, float Element_Record::*field, const char* kind, bool warn) {
  // The three vectors run in parallel and count from 0, so element z is stored at z - 1.
  std::vector<float> x(elements_listed), y(elements_listed);
  std::vector<std::string> comments(elements_listed);
  for (int z = 1; z <= elements_listed; ++z) {
    const float v = atomic_data_table(z).*field;
    x[std::size_t(z - 1)] = float(z);
    y[std::size_t(z - 1)] = v;
    comments[std::size_t(z - 1)] = lsu::fit_width(atomic_data_table(z).symbol + ": " + real_field(v, 15, 5), 64);
  }
  current_plot_file = file;
  write_PGF_file(file, x, y, comments, elements_listed, kind);
  start_plotter(file, warn);
}

// The seven anode columns of the X-ray data as seven patterns.
void xray_plot(const std::string& file, std::array<float, 7> Element_Record::*field, bool tics) {
  // The whole file is composed in memory and handed to commit_output at the end; the plotter
  // starts only if that succeeds.
  current_plot_file = file;
  std::ostringstream f;
  f << (tics ? "# MAIN LEGEND TEXT: Total X-rays interaction cross section\n"
             : "# MAIN LEGEND TEXT: Mass attenuation coefficient\n");
  f << "# X LEGEND TEXT   : Atomic number\n";
  f << (tics ? "# Y LEGEND TEXT   : barns\n" : "# Y LEGEND TEXT   : cm2/g\n");
  // The range ends at 96.1 so that the last element, at X = 96, lies just inside the frame.
  f << "#   XMIN XMAX     :  " << real_field(0.0f, 6, 2) << " " << real_field(96.1f, 6, 2) << '\n';
  // The Y range is that of the Cr column over every slot, missing values counting as 0.
  float lo = std::numeric_limits<float>::max(), hi = -lo;
  // Index 6 is Cr, the last anode. Starting lo at the largest float and hi at its negative lets
  // the first value replace both. A value of -1 counts as 0, so lo cannot fall below 0.
  for (int i = 1; i <= atomic_table_slots; ++i) {
    const float v = std::max((atomic_data_table(i).*field)[6], 0.0f);
    lo = std::min(lo, v);
    hi = std::max(hi, v);
  }
  f << "#   YMIN YMAX     :  " << real_field(lo, 15, 5) << " " << real_field(hi, 15, 5) << '\n';
  f << "# NUMBER OF PATTERNS: " << int_field(7, 6) << '\n';
  // One block per anode: its title and point count come first, then its data lines. The seven
  // blocks must agree with the pattern count written in the header above.
  for (int p = 1; p <= 7; ++p) {
    f << "#" << std::string(70, '-') << '\n';
    f << "# >>>>>>>> PATTERN #: " << int_field(p, 6) << '\n';
    f << "#             TITLE : " << anode_labels[p - 1] << '\n';
    f << "#  NUMBER OF POINTS : " << int_field(elements_listed, 8) << '\n';
    f << "#            MARKER : 4\n#              SIZE : 1.5\n#             STYLE : 1\n#   DATA: X Y COMM\n";
    std::vector<float> x(elements_listed), y(elements_listed);
    std::vector<std::string> comments(elements_listed);
    for (int z = 1; z <= elements_listed; ++z) {
      const float v = (atomic_data_table(z).*field)[std::size_t(p - 1)];
      x[std::size_t(z - 1)] = float(z);
      y[std::size_t(z - 1)] = v;
      comments[std::size_t(z - 1)] = lsu::fit_width(atomic_data_table(z).symbol + ": " + real_field(v, 15, 5), 64);
    }
    write_PGF_data_lines(f, x, y, comments, elements_listed, 64);
  }
  f << "# END OF FILE\n";
  if (sh::commit_output(file, f)) start_plotter(file, true);
}

// Each value takes 15 characters, in the anode order of the heading that write_data prints
// beforehand.
void xray_table(std::array<float, 7> Element_Record::*field) {
  for (int z = 1; z <= elements_listed; ++z) {
    std::string line = element_row(z, false);
    for (std::size_t k = 0; k < 7; ++k) line += real_field((atomic_data_table(z).*field)[k], 15, 5);
    out(line);
  }
}

float wavelength_of(float e) { return 9.045f / std::sqrt(1000.0f * e); }

// The value is expected in 10^-12 cm already, and name brings its own comma and equals sign. With
// the longest name, ", Re(b)= ", the text is 57 characters when the numbers fit their fields,
// within the 64 it is padded to.
std::string b_comment(float e, const char* name, float value) {
  return lsu::fit_width("E(ev)= " + real_field(e, 8, 3) + ", l(A)= " + real_field(wavelength_of(e), 8, 3) + name +
                            real_field(value, 8, 3) + " 10^-12cm",
                        64);
}

// Lists the table chosen by RE_data_number, then plots it if data_plot is set. With all false,
// modulus, real and imaginary parts go to three files; with all true they become three patterns of
// a single file.
void rare_earth_listing(bool all) {
  // The number counts from 1; anything outside 1 to 14, such as the 0 that rare_earth_number gives
  // for an unknown name, ends the call without output.
  if (RE_data_number < 1 || RE_data_number > 14) return;
  const Rare_Earth_Table& t = rare_earth_tables[std::size_t(RE_data_number - 1)];
  RE_data_label = t.label;
  const int n = static_cast<int>(t.rows.size());
  out("     Element : " + lsu::trim(t.label));
  sh::write_screen_and_log("");
  sh::write_screen_and_log("       b : neutrons scattering length (10^-12cm)");
  sh::write_screen_and_log("");
  sh::write_screen_and_log("            E(ev)     l(A)     Re(b)     Im(b)       |b|");
  sh::write_screen_and_log("");
  for (int i = 0; i < n; ++i) {
    const auto& r = t.rows[std::size_t(i)];
    // A row holds energy, Re(b), Im(b) and |b| in that order. The factor 0.1 converts fm to 10^-12
    // cm, as 1 fm is 10^-13 cm: 8 fm is printed as 0.800.
    out("  " + int_field(i + 1, 4) + "  " + real_field(r[0], 8, 3) + "  " + real_field(wavelength_of(r[0]), 8, 3) + "  " +
        real_field(0.1f * r[1], 8, 3) + "  " + real_field(0.1f * r[2], 8, 3) + "  " + real_field(0.1f * r[3], 8, 3));
  }
  if (!data_plot) return;
  const std::string stem = "neutrons_" + lsu::trim(t.label);
  std::vector<float> x(static_cast<std::size_t>(n)), y(static_cast<std::size_t>(n));
  std::vector<std::string> comments(static_cast<std::size_t>(n));
  // The energies are the same for every curve, so x is filled once and only y and the comments are
  // rewritten for each plot below.
  for (int i = 0; i < n; ++i) x[std::size_t(i)] = t.rows[std::size_t(i)][0];
  if (!all) {
    struct Plot {
      const char* suffix;
      int column;
      const char* kind;
      bool warn;
    };
    // The column numbers index the table row, where 0 is the energy. The modulus comes first and
    // is the only one of the three to pass warn as true to start_plotter.
    for (const Plot& p : {Plot{"_mod.pgf", 3, "RE_data_mod", true}, Plot{"_Re.pgf", 1, "RE_data_Re", false},
                          Plot{"_Im.pgf", 2, "RE_data_Im", false}}) {
      for (int i = 0; i < n; ++i) {
        y[std::size_t(i)] = 0.1f * t.rows[std::size_t(i)][std::size_t(p.column)];
        // Uses the y value just stored, so the comment shows the converted length and not the one
        // in fm.
        comments[std::size_t(i)] = b_comment(x[std::size_t(i)], ", b= ", y[std::size_t(i)]);
      }
      current_plot_file = stem + p.suffix;
      write_PGF_file(current_plot_file, x, y, comments, n, p.kind);
      start_plotter(current_plot_file, p.warn);
    }
    // Leaves before the combined file, which belongs to the other mode.
    return;
  }
  current_plot_file = stem + ".pgf";
  std::ostringstream f;
  f << "# .PGF (Lumeo Graphics file) created by TABULON:\n#\n";
  f << "# DATA FROM:  Atomic data and nuclear data tables 44, 191-207 (1990)\n";
  f << "#             Resonance effects in neutron scattering lengths or rare-earth nuclides\n";
  f << "#             J.E. Lynn and P.A. Seeger, Los Alamos National Laboratory\n";
  f << "# MAIN LEGEND TEXT: Neutron coherent scattering length for " << lsu::trim(t.label) << '\n';
  f << "# X LEGEND TEXT   : Energy (ev)\n# Y LEGEND TEXT   : b (10^-12 cm) [Re, Im, Mod]\n";
  // The range covers all three columns because the curves share one Y axis. Unlike in xray_plot
  // nothing is raised to 0, so a negative scattering length keeps its place in the range.
  float lo = std::numeric_limits<float>::max(), hi = -lo;
  for (const auto& r : t.rows)
    for (int c = 1; c <= 3; ++c) lo = std::min(lo, 0.1f * r[std::size_t(c)]), hi = std::max(hi, 0.1f * r[std::size_t(c)]);
  f << "#   YMIN YMAX     :  " << real_field(lo, 15, 5) << " " << real_field(hi, 15, 5) << '\n';
  f << "# NUMBER OF PATTERNS: 3\n";
  struct Pattern {
    const char* title;
    int column;
    const char* name;
  };
  int k = 0;
  // These three entries must match the pattern count written just above; the column number again
  // selects Re, Im or modulus from the row.
  for (const Pattern& p : {Pattern{"Re_b = f(energy)", 1, ", Re(b)= "}, Pattern{"Im_b = f(energy)", 2, ", Im(b)= "},
                           Pattern{"Mod(b) = f(energy)", 3, ", |b|= "}}) {
    f << "#" << std::string(80, '-') << '\n';
    // k is raised before it is printed, so the patterns are numbered 1 to 3.
    f << "# >>>>>>>> PATTERN #: " << int_field(++k, 6) << '\n';
    f << "#             TITLE : " << p.title << '\n';
    f << "#  NUMBER OF POINTS : " << int_field(n, 8) << '\n';
    f << "#            MARKER : 4\n#              SIZE : 1.5\n#             STYLE : 1\n#   DATA: X Y COMM\n";
    for (int i = 0; i < n; ++i) {
      y[std::size_t(i)] = 0.1f * t.rows[std::size_t(i)][std::size_t(p.column)];
      comments[std::size_t(i)] = b_comment(x[std::size_t(i)], p.name, y[std::size_t(i)]);
    }
    write_PGF_data_lines(f, x, y, comments, n, 64);
  }
  f << "# END OF FILE\n";
  // As for the X-ray files, the plotter is started only when the file has been committed.
  if (sh::commit_output(current_plot_file, f)) start_plotter(current_plot_file, true);
}

}  // namespace

// Turns a name such as "gd_157" into its position in the key list, here 7. Case and surrounding
// blanks do not matter, but the whole name must match: "GD" alone gives 0. The position is in the
// 1 to 14 range rare_earth_listing accepts, so the key order has to follow that of
// rare_earth_tables.
int rare_earth_number(std::string_view argument) {
  static const char* const keys[14] = {"SM_NAT", "SM_149", "EU_NAT", "EU_151", "GD_NAT", "GD_155", "GD_157",
                                       "DY_164", "ER_NAT", "ER_167", "YB_NAT", "YB_168", "YB_174", "LU_176"};
  const std::string a = lsu::u_case(lsu::trim(argument));
  for (int i = 0; i < 14; ++i)
    if (a == keys[i]) return i + 1;
  return 0;
}

// The selector is trimmed but its case counts, as in "neutrons_RE". One that fits no branch prints
// no listing.
void write_data(std::string_view selector_text) {
  const std::string selector = lsu::trim(selector_text);
  if (calc_state::debug_state.level_2) sh::write_debug_trace(2, "write_data (" + selector + ")");
  // Must come before the branches, as the element listings and plots read their values straight
  // from this table.
  fill_atomic_data_table();
  if (selector == "neutrons") {
    sh::write_screen_and_log("     Element        coherent scattering length (10-12 cm)");
    sh::write_screen_and_log("                    incoherent scattering cross section (in barns)");
    sh::write_screen_and_log("                    absorption cross section (in barns) for v=2200m/s");
    sh::write_screen_and_log("");
    for (int z = 1; z <= elements_listed; ++z) {
      const Element_Record& r = atomic_data_table(z);
      // The three values stand from left to right in the order in which the heading lines above
      // name them.
      out(element_row(z, true) + real_field(r.b_coherent, 15, 5) + real_field(r.xs_incoherent, 15, 5) +
          real_field(r.xs_absorption, 15, 5));
    }
    if (!data_plot) return;
    // Three separate files, one per column; only the first start passes warn as true.
    element_plot("neutrons_bcoh.pgf", &Element_Record::b_coherent, "bcoh", true);
    element_plot("neutrons_sedinc.pgf", &Element_Record::xs_incoherent, "sedinc", false);
    element_plot("neutrons_sea.pgf", &Element_Record::xs_absorption, "sea", false);
  } else if (selector == "neutrons_RE" || selector == "neutrons_RE_ALL") {
    rare_earth_listing(selector == "neutrons_RE_ALL");
  } else if (selector == "xrays") {
    sh::write_screen_and_log("                    total interaction cross section (in barns)");
    sh::write_screen_and_log("     Element               Ag             Mo             Cu             Ni\t"
                             "   Co             Fe             Cr");
    sh::write_screen_and_log("");
    xray_table(&Element_Record::xs_total_xray);
    // Each X-ray plot directly follows its own table, so this one is handled before the
    // attenuation coefficients are listed.
    if (data_plot) xray_plot("X_rays_tics.pgf", &Element_Record::xs_total_xray, true);
    sh::write_screen_and_log("");
    sh::write_screen_and_log("                    Mass attenuation coefficient (cm2/g)");
    sh::write_screen_and_log("     Element               Ag             Mo             Cu             "
                             "Ni             Co             Fe             Cr");
    sh::write_screen_and_log("");
    xray_table(&Element_Record::mass_attenuation);
    if (data_plot) xray_plot("X_rays_mac.pgf", &Element_Record::mass_attenuation, false);
  } else if (selector == "density" || selector == "radius" || selector == "weight") {
    // The name serves twice, as the selector to match and as the kind passed to element_plot. A
    // further quantity needs a row here and its name in the condition of this branch.
    struct Column {
      const char* name;
      const char* header;
      float Element_Record::*field;
      const char* file;
    };
    static const Column columns[3] = {
        {"density", "     Element        density", &Element_Record::density, "atomic_density.pgf"},
        {"radius", "     Element        atomic radius", &Element_Record::radius, "atomic_radius.pgf"},
        {"weight", "     Element        weight", &Element_Record::weight, "atomic_weight.pgf"}};
    for (const Column& c : columns) {
      // The names differ, so at most one column is listed in a call.
      if (selector != c.name) continue;
      one_value_table(c.header, c.field);
      if (data_plot) element_plot(c.file, c.field, c.name, true);
    }
  }
}

}  // namespace calc_atomdata
