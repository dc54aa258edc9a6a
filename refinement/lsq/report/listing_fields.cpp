// Fields that keep their width: fewer decimals, then the exponent form.
#include "listing_fields.h"

#include <cmath>
#include <cstdlib>

#include "latx_string_utilities.h"
#include "runtime_format.h"

namespace listing_fields {

namespace {

std::string fixed(double value, int w, int d) {
  return runtime_format::format_line("(F" + std::to_string(w) + "." + std::to_string(d) + ")", value);
}

// The characters of the value written with d decimals, without leading blanks.
std::string written(double value, int d) { return latx_string_utilities::trim(latx_string_utilities::adjustl(fixed(value, 60, d))); }

// The exponent form of the value in at most `room` characters with the most
// digits of its mantissa, "1.234E9", "-5.6E-7"; empty when none fits.
std::string exponent_form(double value, int room) {
  if (value == 0.0) return "0.";
  const int e = static_cast<int>(std::floor(std::log10(std::fabs(value))));
  for (int d = std::max(room, 0); d >= 0; --d) {
    int power = e;
    std::string mantissa = written(value / std::pow(10.0, power), d);
    // rounding may carry the mantissa to 10
    if (std::fabs(std::strtod(mantissa.c_str(), nullptr)) >= 10.0) mantissa = written(value / std::pow(10.0, ++power), d);
    const std::string text = mantissa + "E" + std::to_string(power);
    if (static_cast<int>(text.size()) <= room) return text;
  }
  return {};
}

}  // namespace

std::string Fitted_Field(double value, int w, int d, int blanks) {
  const std::string as_laid_out = fixed(value, w, d);
  if (!std::isfinite(value)) return as_laid_out;
  const auto leading = static_cast<int>(as_laid_out.find_first_not_of(' '));
  if (as_laid_out.find('*') == std::string::npos && leading >= blanks) return as_laid_out;
  const auto in_field = [w](const std::string& text) { return std::string(static_cast<std::size_t>(w) - text.size(), ' ') + text; };
  for (int k = d - 1; k >= 0; --k)
    if (const std::string text = written(value, k); static_cast<int>(text.size()) <= w - blanks) return in_field(text);
  if (const std::string text = written(value, 0); static_cast<int>(text.size()) <= w) return in_field(text);
  if (const std::string text = exponent_form(value, w - blanks); !text.empty()) return in_field(text);
  if (const std::string text = exponent_form(value, w); !text.empty()) return in_field(text);
  return std::string(static_cast<std::size_t>(w), '*');
}

std::string Fitted_Fields(std::span<const float> values, int w, int d, int blanks) {
  std::string text;
  for (const float v : values) text += Fitted_Field(v, w, d, blanks);
  return text;
}

}  // namespace listing_fields
