// Conversions between the reciprocal-space quantities sinθ/λ, Q, d, d* and,
// with a known wavelength, θ and 2θ.
#include <cmath>
#include <cstdio>
#include <string>

#include "calc_calcs.h"
#include "calc_shell.h"
#include "calc_state.h"
#include "latx_string_utilities.h"

namespace calc_calcs {

namespace cs = calc_state;
namespace sh = calc_shell;

namespace {

// Q is 4π sinθ/λ, so this factor carries sinθ/λ to Q and back.
constexpr float four_pi = 12.566371f;
constexpr float pi_sp = 3.1415927f;

// θ in degrees of the spacing d at wavelength lambda; 180 when no reflection is possible.
float bragg_theta(float lambda, float d) {
  // This is sinθ from λ = 2d sinθ, and the arctangent below gives its arcsine. The cut at 1 also
  // keeps the divisor above zero: at λ = 1.5406, d = 1 gives 50.38 degrees, while d = 0.5 gives s
  // = 1.5406 and so 180.
  const float s = lambda / (2.0f * d);
  if (s * s >= 1.0f) return 180.0f;
  return std::atan(s / std::sqrt(1.0f - s * s)) * 180.0f / pi_sp;
}

// Fields of 15 columns match the width of the headings. Only trailing blanks go, so the first
// column stays aligned.
void write_row(std::initializer_list<float> values) {
  std::string line;
  char field[64];
  for (float v : values) {
    std::snprintf(field, sizeof field, "%15.5f", static_cast<double>(v));
    line += field;
  }
  sh::write_screen_and_log(latx_string_utilities::trim(line));
}

// The list key of the keyword parser for each code.
const char* list_key(std::string_view code) {
  // A code with no entry gives a null key, and the caller then returns without a listing.
  if (code == "STL") return "STL";
  if (code == "DHKL") return "D_HKL";
  if (code == "DSTAR") return "D_STAR";
  if (code == "QHKL") return "Q_HKL";
  if (code == "THETA") return "THETA";
  if (code == "2THETA") return "2THETA";
  return nullptr;
}

}  // namespace

// Each value is first brought to d or sinθ/λ, from which the rest of its row follows. The branches
// for the headings and those for the rows must keep the same column order.
void X_space_calculation(std::string_view code) {
  if (cs::debug_state.level_2) sh::write_debug_trace(2, "X_space_calculation (" + std::string(code) + ")");
  const char* key = list_key(code);
  if (!key) return;
  const cs::Value_List& list = cs::hkl_value_lists[key];
  const bool wave = sh::flag("WAVE") && cs::current_wavelength > 0.0f;
  const float lambda = cs::current_wavelength;
  const bool angle_code = code == "THETA" || code == "2THETA";
  // Tested before the empty list, so an angle request without a wavelength is refused even when it
  // carries no values. Past this point the angle branch can divide by lambda.
  if (angle_code && !wave) return sh::refuse_request("  !! WAVE keyword is a mandatory keyword !!");
  // Nothing to convert: the keyword gave no value.
  if (list.count <= 0) return;
  const char* tail6 = "     theta(deg)    2theta(deg)";
  if (code == "STL") {
    sh::write_screen_and_log("");
    sh::write_screen_and_log(wave ? "       STL(A-1)         Q(A-1)           d(A)     dstar(A-1)     theta(deg)   2theta(deg)"
                                  : "       STL(A-1)         Q(A-1)           d(A)     dstar(A-1)");
  } else if (code == "DHKL") {
    sh::write_screen_and_log(std::string("           d(A)     dstar(A-1)       STL(A-1)         Q(A-1)") +
                             (wave ? tail6 : ""));
  } else if (code == "DSTAR") {
    sh::write_screen_and_log(std::string("        d*(A-1)           d(A)       STL(A-1)         Q(A-1)") +
                             (wave ? tail6 : ""));
  } else if (code == "QHKL") {
    sh::write_screen_and_log(std::string("         Q(A-1)           d(A)     dstar(A-1)       STL(A-1)") +
                             (wave ? tail6 : ""));
  } else if (code == "THETA") {
    sh::write_screen_and_log("     Theta(deg)           d(A)     dstar(A-1)         Q(A-1)       STL(A-1)");
  } else {
    sh::write_screen_and_log("    2Theta(deg)           d(A)     dstar(A-1)         Q(A-1)       STL(A-1)");
  }
  sh::write_screen_and_log("");
  for (int i = 1; i <= list.count; ++i) {
    const float x = list.values(i);
    // Drops zero and negative values before they reach a division. For the angles the limit is on
    // θ, so a 2THETA value of 0.0015 is halved to 0.00075 and skipped.
    if ((code == "2THETA" ? 0.5f * x : x) < 0.001f) continue;
    if (code == "STL") {
      const float d = 1.0f / (2.0f * x), th = wave ? bragg_theta(lambda, d) : 0.0f;
      if (wave) write_row({x, four_pi * x, d, 1.0f / d, th, th + th});
      else write_row({x, four_pi * x, d, 1.0f / d});
    } else if (code == "DHKL" || code == "DSTAR") {
      // d and d* are reciprocals, so the second column is 1/x for either code; the rest of the row
      // is worked out from d.
      const float d = code == "DHKL" ? x : 1.0f / x;
      const float other = code == "DHKL" ? 1.0f / x : d;
      const float stl = 1.0f / (2.0f * d), th = wave ? bragg_theta(lambda, d) : 0.0f;
      if (wave) write_row({x, other, stl, four_pi * stl, th, th + th});
      else write_row({x, other, stl, four_pi * stl});
    } else if (code == "QHKL") {
      const float stl = x / four_pi, d = 1.0f / (2.0f * stl), th = wave ? bragg_theta(lambda, d) : 0.0f;
      if (wave) write_row({x, d, 1.0f / d, stl, th, th + th});
      else write_row({x, d, 1.0f / d, stl});
    } else {
      // Both codes work on θ; the list holds degrees, hence the conversion inside the sine.
      const float theta = code == "THETA" ? x : 0.5f * x;
      const float stl = std::sin(pi_sp * theta / 180.0f) / lambda, d = 1.0f / (2.0f * stl);
      write_row({x, d, 1.0f / d, four_pi * stl, stl});
    }
  }
  sh::write_screen_and_log("");
}

}  // namespace calc_calcs
