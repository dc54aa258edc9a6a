// The McMaille input of lumeo: the parameter dialog, then the _mcmy.dat file written from the
// peak list for the program's black-box mode.
#include "lmo_box0.h"
#include "lmo_ito.h"
#include "lumeo_params.h"
#include "macros.h"
#include "runtime_format.h"

namespace lmo_tools {

namespace lp = lumeo_params;
namespace rf = runtime_format;
using macros::trimmed;

std::vector<std::string> mcmaille_lines(float wave, float zero, const std::string& title, const listed_peaks& peaks) {
  std::vector<std::string> lines;
  lines.push_back(trimmed(title.empty() ? " McMaille input parameters: " : title));
  lines.push_back("! Wavelength, zeropoint and NGRID (NGRID=3: black box mode)");
  lines.push_back(rf::format_line("(F10.6,2X,F6.3,2X,A)", wave, zero, "3"));
  lines.push_back("! List of 2theta positions, intensity (min.=20)");
  for (int i = 0; i < peaks.count(); ++i)
    lines.push_back(peaks.source == 0 ? rf::format_line("(F15.5,2X,A)", peaks.position[i], " 100.0")
                                      : rf::format_line("(2(2X,F12.5))", peaks.position[i], peaks.intensity[i]));
  return lines;
}

void dialog_box_mcmaille() {
  lp::ok = false;
  std::string title;
  if (!indexing_parameters_dialog("McMaille", title, mcmaille_zero_shift)) return;
  const int pattern = lmo_box0::current_pattern;
  mcmaille_input_file = indexing_input_name(lp::data_file_features(pattern).file_name, "_mcmy.dat");
  // Without a wavelength the program gets the one of copper's Kalpha1.
  if (lp::longueur_d_onde(pattern) < 0.001f) lp::longueur_d_onde(pattern) = 1.540598f;
  if (!write_indexing_input(
          mcmaille_input_file,
          mcmaille_lines(lp::longueur_d_onde(pattern), mcmaille_zero_shift, title, current_peak_list()),
          "Lumeo message: McMaille input file"))
    return;
  lp::ok = true;
}

}  // namespace lmo_tools
