// The .pgf plot files of the calculator: one-pattern files whose legends,
// title and style follow the plot kind, the point lines of files of several
// patterns, and the start of the plotter on a written file.
#include <cmath>
#include <sstream>
#include <limits>
#include <ostream>

#include "calc_atomdata.h"
#include "calc_atomdata_internal.h"
#include "calc_settings.h"
#include "calc_shell.h"
#include "latx_string_utilities.h"

namespace calc_atomdata {

namespace lsu = latx_string_utilities;
using detail::int_field;
using detail::real_field;

namespace {

// One plot kind with its legends, title and style number. The kind is compared as a whole, case
// included, after the caller's text has been trimmed.
struct Kind_Row {
  const char* kind;
  const char* main;
  const char* x;
  const char* y;
  const char* title;
  int style;
};

constexpr Kind_Row kind_rows[] = {
    {"sinTheta", "F2 = f(sinTheta/lambda)", "sin(Theta)/lambda (A-1)", "F2", "F2_=_f(sinTheta/lambda)", 0},
    {"d_hkl", "F2 = f(d_hkl)", "d_hkl(A)", "F2", "F2_=_f(d_hkl)", 0},
    {"theta", "F2 = f(Theta)", "Theta(deg)", "F2", "F2_=_f(Theta)", 0},
    {"fcf", "F2c = f(F2o)", "F2_obs", "F2_calc", "F2_c = f(F2_o)", 0},
    {"fcf_stl", "F2c - F2o = f(sinTheta/lambda)", "sinTheta/lambda", "F2_calc - F2_obs",
     "F2_c - F2_o = f(SinTheta/lambda)", 0},
    {"bcoh", "Neutron coherent scattering length", "Atomic number", "bcoh (10-12 cm)", "bcoh_=_f(element)", 0},
    {"sedinc", "Neutron incoherent cross section", "Atomic number", "sed_inc (barns)", "sed_inc_=_f(element)", 1},
    {"sea", "Neutron absorption cross section", "Atomic number", "sea (barns)", "sea_=_f(element)", 1},
    {"radius", "Atomic radius", "Atomic number", "radius (A)", "atomic_radius = f(element)", 1},
    {"weight", "Atomic weight", "Atomic number", "weight", "atomic_weight = f(element)", 1},
};

// The title lives from one call to the next, as the style does.
std::string pgf_title = std::string(64, ' ');
// Written to the STYLE line of the file; each call of write_PGF_file sets it anew, to 0 or 1,
// through whichever branch handles the kind.
int pgf_style = 0;

const char* const rare_earth_source[3] = {
    "# DATA FROM:  Atomic data and nuclear data tables 44, 191-207 (1990)",
    "#             Resonance effects in neutron scattering lengths or rare-earth nuclides",
    "#             J.E. Lynn and P.A. Seeger, Los Alamos National Laboratory"};

// Formats one data line. wide_x selects the 15.5 field for x in place of 10.6; fcf files need it
// because their x is an F2 value and not a small abscissa.
std::string point_line(float x, float y, const std::string& comment, int width, bool wide_x) {
  std::string c = comment;
  // Pads a short comment and cuts a long one, so the lines keep equal length. The lower bound of 0
  // stops a negative width from turning into a huge unsigned size.
  c.resize(std::size_t(std::max(width, 0)), ' ');
  return (wide_x ? real_field(x, 15, 5) : real_field(x, 10, 6)) + " " + real_field(y, 15, 5) + "     " + c;
}

}  // namespace

// Writes only the point lines, for files whose headers the caller makes. The three vectors must
// hold at least n entries, since they are indexed without a check.
void write_PGF_points(std::ostream& output, const std::vector<float>& x, const std::vector<float>& y,
                      const std::vector<std::string>& comments, int n, int width) {
  for (int i = 0; i < n; ++i)
    output << point_line(x[std::size_t(i)], y[std::size_t(i)], comments[std::size_t(i)], width, false) << '\n';
}

// Builds a complete one-pattern file in memory and hands it over in one piece at the end. The kind
// is tried against the fixed rows, then the rare-earth kinds, then the f0 prefix; whichever
// applies sets the title and style used further down.
void write_PGF_file(const std::string& file_name, const std::vector<float>& x, const std::vector<float>& y,
                    const std::vector<std::string>& comments, int n, std::string_view kind_text) {
  const std::string name = lsu::trim(file_name), kind = lsu::trim(kind_text);
  std::ostringstream file;
  file << "# .PGF (Lumeo Graphics file) created by TABULON:\n#\n";
  const bool fcf = kind == "fcf";
  auto legends = [&](std::string_view main, std::string_view x_text, std::string_view y_text) {
    file << "# MAIN LEGEND TEXT: " << main << "\n# X LEGEND TEXT   : " << x_text << "\n# Y LEGEND TEXT   : " << y_text
         << '\n';
  };
  bool matched = false;
  // The loop runs on after a match, which is harmless as long as the kinds in the table stay
  // distinct.
  for (const Kind_Row& row : kind_rows)
    if (kind == row.kind) {
      legends(row.main, row.x, row.y);
      pgf_title = lsu::fit_width(row.title, 64);
      pgf_style = row.style;
      matched = true;
    }
  if (!matched && (kind == "RE_data_mod" || kind == "RE_data_Re" || kind == "RE_data_Im")) {
    for (const char* l : rare_earth_source) file << l << '\n';
    const char* y_text = kind == "RE_data_mod" ? "|b| (10^-12 cm)" : kind == "RE_data_Re" ? "Re(b) (10^-12 cm)"
                                                                                       : "Im(b) (10^-12 cm)";
    // The isotope name comes from the shared RE_data_label, which must be set before a rare-earth
    // kind is written.
    legends("Neutron coherent scattering length for " + lsu::trim(RE_data_label), "Energy (ev)", y_text);
    pgf_title = lsu::fit_width(kind == "RE_data_mod" ? "mod_b = f(energy)"
                               : kind == "RE_data_Re" ? "Re_b = f(energy)"
                                                      : "Im_b = f(energy)",
                               64);
    pgf_style = 1;
    matched = true;
  }
  if (!matched && kind.size() >= 2 && kind.compare(0, 2, "f0") == 0) {
    const std::size_t colon = kind.find(':');
    // "f0 :FE" yields "FE" for the legend and title; without a colon the whole kind text is used.
    const std::string s = colon == std::string::npos ? kind : kind.substr(colon + 1);
    legends("X ray scattering factor for " + s, "sin(Theta)/lambda (A-1)", "f0");
    pgf_title = lsu::fit_width(lsu::trim(s), 64);
    pgf_style = 1;
    matched = true;
  }
  if (!matched) {
    // A kind of no row (the element densities) writes no legends; its title names the kind.
    pgf_title = lsu::fit_width(kind + " = f(element)", 64);
    pgf_style = 1;
  }
  // Minimum and maximum start at opposite extremes so that the first point replaces both. The
  // declaration order matters, since the later ones are built from min_x.
  float min_x = std::numeric_limits<float>::max(), max_x = -min_x, min_y = min_x, max_y = -min_x;
  for (int i = 0; i < n; ++i) {
    min_x = std::min(min_x, x[std::size_t(i)]);
    max_x = std::max(max_x, x[std::size_t(i)]);
    min_y = std::min(min_y, y[std::size_t(i)]);
    max_y = std::max(max_y, y[std::size_t(i)]);
  }
  // An fcf plot takes its x range from the data at both ends; the other kinds start their axis at
  // 0.
  if (fcf) {
    file << "#   XMIN XMAX     :  " << real_field(min_x, 15, 5) << " " << real_field(max_x, 15, 5) << '\n';
  } else {
    // XMAX is the integer part of 10 maxX + 1, over 10; it overflows the field for huge maxX.
    const double t = std::trunc(10.0 * double(max_x) + 1.0);
    // The upper limit is thus the next tenth above the data: a largest x of 0.83 gives 9.3, cut to
    // 9, so 0.9. Where the scaled number reaches 10^15, the largest float is used instead.
    const float x_max = std::fabs(t) < 1.0e15 ? float(t / 10.0) : std::numeric_limits<float>::max();
    file << "#   XMIN XMAX     :  " << real_field(0.0f, 6, 2) << " " << real_field(x_max, 6, 2) << '\n';
  }
  file << "#   YMIN YMAX     :  " << real_field(min_y, 15, 5) << " " << real_field(max_y, 15, 5) << '\n';
  file << "# NUMBER OF PATTERNS: 1\n#" << std::string(70, '-') << "\n# >>>>>>>> PATTERN #: 1\n";
  file << "#             TITLE : " << lsu::trim(pgf_title) << '\n';
  file << "#  NUMBER OF POINTS : " << int_field(n, 8) << '\n';
  file << "#            MARKER : 4\n#              SIZE : 1.5\n";
  file << "#             STYLE : " << pgf_style << '\n';
  file << "#   DATA: X Y COMM\n";
  // The first comment sets the width for the whole file, and longer ones after it are cut. Callers
  // therefore pass comments already fitted to one width.
  const int width = comments.empty() ? 0 : static_cast<int>(comments.front().size());
  for (int i = 0; i < n; ++i)
    file << point_line(x[std::size_t(i)], y[std::size_t(i)], comments[std::size_t(i)], width, fcf) << '\n';
  file << "# END OF FILE\n";
  calc_shell::commit_output(name, file);
}

std::string plotter_path() { return calc_settings::plotter_program(); }

// The start is attempted whatever warn says; warn only decides whether a failure is reported on
// screen and in the log.
void start_plotter(const std::string& file_name, bool warn) {
  if (calc_settings::start_plotter(file_name) || !warn) return;
  calc_shell::write_screen_and_log("");
  calc_shell::write_screen_and_log(" Warning: Lumeo is not installed ");
  calc_shell::write_screen_and_log("");
}

}  // namespace calc_atomdata
