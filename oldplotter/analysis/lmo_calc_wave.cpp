// The change of wavelength of lumeo's current pattern.
#include "lmo_calc.h"

#include "lmo_export_file.h"

#include "lmo_file.h"
#include "lmo_plot.h"
#include "lumeo_params.h"
#include "macros.h"
#include "runtime_format.h"

#include <cmath>
#include <filesystem>
#include <fstream>
#include <numbers>

namespace lmo_calc {

namespace lp = lumeo_params;
namespace rf = runtime_format;

// Recomputes the angles of the current pattern for another wavelength, the intensities unchanged,
// and fills a new pattern while writing the .NWL file. X must be 2theta in degrees.
void change_wave_length() {
  const int c = current_pattern();
  const int e = lp::nb_patterns + 1;
  if (e > lp::Max_Patterns) {
    macros::show_message("! No room for a new pattern: increase Max_Patterns in lumeo.set !", "Lumeo message:");
    return;
  }
  // A wavelength below 0.1 counts as not yet known and is asked for first.
  if (lp::longueur_d_onde(c) < 0.1f) {
    select_longueurdonde(c);
    if (!wave_ok) return;
  }
  // The new wavelength is asked for in a slot beyond the loaded patterns, whose former value is
  // put back on cancelling.
  const float kept = lp::longueur_d_onde(e);
  new_wavelength_mode = true;
  select_longueurdonde(e);
  new_wavelength_mode = false;
  if (!wave_ok) {
    lp::longueur_d_onde(e) = kept;
    return;
  }
  const float old_lambda = lp::longueur_d_onde(c), new_lambda = lp::longueur_d_onde(e);
  const std::string source = macros::trimmed(lp::data_file_features(c).file_name);
  const auto dot = source.rfind('.');
  const std::string name = macros::trimmed(dot == std::string::npos ? std::string() : source.substr(0, dot)) + ".NWL";
  int k = 0;
  const bool written = lmo_export_file::write_file(name, [&](std::ostream& out) {
    out << "! Powder Diffraction Pattern calculated from : " << source << "\n"
        << rf::format_line("(A,F10.5,A)", "! Old wavelength: ", old_lambda, " Å") << "\n"
        << rf::format_line("(A,F10.5,A)", "! New wavelength: ", new_lambda, " Å") << "\n";
    for (int i = 1; i <= lp::nombre_de_points(c); ++i) {
      // By Bragg's law sin(theta) grows with the wavelength: 2theta = 60 taken from 1.0 to 1.5 Å
      // gives 0.5 * 1.5 = 0.75, hence 97.18.
      const float s = static_cast<float>(std::sin(std::numbers::pi * lp::X(i, c) / 360.0) * new_lambda / old_lambda);
      // A sine of 1 or more has no angle at the new wavelength. The point is dropped, so k, not i,
      // numbers the points kept.
      if (s * s >= 1.0f) continue;
      const float t = static_cast<float>(2.0 * std::atan(s / std::sqrt(1.0 - double(s) * s)) * 180.0 / std::numbers::pi);
      out << rf::format_line("(2F15.5)", t, lp::Y(i, c)) << "\n";
      ++k;
      lp::X(k, e) = t;
      lp::Y(k, e) = lp::Y(i, c);
    }
  });
  if (written) macros::show_message(name + " has been created", "Lumeo message:", false);
  // The new column counts as a loaded pattern from here on, with the k points kept.
  lp::nb_patterns = e;
  lmo_file::nb_files_on_screen = e;
  lp::nombre_de_points(e) = k;
  lp::trace_pattern(e) = 1;
  lp::data_file_features(e).title = "new_wave_length";
  lp::data_file_features(e).format_number = 1;
  lmo_plot::dessin();
}

}  // namespace lmo_calc
