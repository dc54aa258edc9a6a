// The start values of Difsim's state.
#include "difsim_settings.h"

#include <algorithm>
#include <cmath>

#include "latx_math_general.h"
#include "latx_string_utilities.h"
#include "runtime_format.h"
#include "runtime_iostat.h"

namespace difsim_settings {

void Set_Default_Settings() {
  Pattern_Settings& s = settings;
  namespace lsu = latx_string_utilities;
  for (std::string* name : {&s.input_file, &s.base_name, &s.output_file, &s.work_dir}) lsu::assign_text(*name, "");
  lsu::assign_text(s.title, "Default Difsim (neutrons)");
  const Pattern_Settings start;
  s.radiation = start.radiation;
  s.lambda = start.lambda;
  s.U = start.U;
  s.V = start.V;
  s.W = start.W;
  s.X = start.X;
  s.lorentzian_size = start.lorentzian_size;
  s.gaussian_size = start.gaussian_size;
  s.tth_min = start.tth_min;
  s.tth_max = start.tth_max;
  s.step = start.step;
  s.background = start.background;
  s.occupancy_form = start.occupancy_form;
  Set_Max_Sinthl();
}

void Set_Max_Sinthl() {
  settings.max_sinthl = latx_math_general::sind_sp(std::min((settings.tth_max + 10.0f) * 0.5f, 90.0f)) / settings.lambda;
}

namespace {

std::string fixed(int width, int decimals) {
  return "(F" + std::to_string(width) + "." + std::to_string(decimals) + ")";
}

// The digits of the value with d decimals, without blanks.
std::string digits_of(float value, int d) {
  return latx_string_utilities::trim(
      latx_string_utilities::adjustl(runtime_format::format_line(fixed(60, d), value)));
}

// Whether the text reads back as the value, by the reader of the keyword lines (to a float) and
// by that of the dialog's fields (to a double, held as a float): exactly, or within `steps`
// steps of a float.
bool reads_back(const std::string& text, float value, int steps) {
  float single = 0.0f;
  double twice = 0.0;
  if (runtime_format::read_list(text, single) != runtime_iostat::iostat_ok ||
      runtime_format::read_list(text, twice) != runtime_iostat::iostat_ok)
    return false;
  if (steps == 0) return single == value && static_cast<float>(twice) == value;
  const double rounding = steps * (std::nextafter(std::fabs(value), INFINITY) - std::fabs(value));
  return std::fabs(static_cast<double>(single) - value) <= rounding && std::fabs(twice - value) <= rounding;
}

// The descriptor with d decimals, `width` columns or as many more as keep a blank before the digits.
std::string descriptor(float value, int width, int d) {
  return fixed(std::max(width, static_cast<int>(digits_of(value, d).size()) + 1), d);
}

}  // namespace

std::string held_fixed(float value, int width, int decimals) {
  // nine decimals give back every float of 0.1 or more; a smaller one is written with nine
  constexpr int most_decimals = 9;
  int d = decimals;
  while (d < most_decimals && !reads_back(digits_of(value, d), value, 0)) ++d;
  return descriptor(value, width, d);
}

std::string held_text(float value, int width, int decimals) {
  return runtime_format::format_line(held_fixed(value, width, decimals), value);
}

std::string read_fixed(float value, int width, int decimals, int written) {
  if (written >= 0) return descriptor(value, width, std::max(decimals, written));
  // The structure reader sums the digits it reads in floats, a few steps off the nearest float
  // (0.79 read as 0.78999996, 0.18817 as 0.18817002), and a B that it computes from a U holds
  // more digits than its U: the fewest decimals within four steps, up to six significant
  // digits, which a file saved and read again gives back as they are.
  constexpr int significant = 6;
  const double magnitude = std::fabs(value);
  const int leading = magnitude > 0.0 ? static_cast<int>(std::floor(std::log10(magnitude))) + 1 : 0;
  const int most_decimals = std::max(decimals, significant - leading);
  int d = decimals;
  while (d < most_decimals && !reads_back(digits_of(value, d), value, 4)) ++d;
  return descriptor(value, width, d);
}

}  // namespace difsim_settings
