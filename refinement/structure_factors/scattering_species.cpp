// Keywords of the species symbols, the user tables of form factors and the
// completion of user species from the internal X-ray table.
#include <cmath>
#include <cstdlib>
#include <string>
#include <string_view>

#include "control_model.h"
#include "latx_atomic_tables.h"
#include "latx_string_utilities.h"
#include "run_messages.h"
#include "runtime_units.h"
#include "scattering_species.h"

namespace scattering_species {

namespace lsu = latx_string_utilities;
namespace lat = latx_atomic_tables;

// Pads or cuts the symbol to four characters before comparing, because the table is one run of
// 4-character keys. Key k starts at offset 4 (k - 1), so MPOL, key 9, is read from offset 32. The
// value of last must stay within the fifteen keys, since substr throws once the offset passes the
// end of the table.
int Keyword_Number(std::string_view symbol, int last) {
  const std::string key = lsu::fit_width(symbol, 4);
  for (int k = 1; k <= last; ++k)
    if (Keyword_Table.substr(4 * (k - 1), 4) == key) return k;
  return 0;
}

bool Has_Form_Table(int s, int p) {
  const int nsc = control_model::Patterns(p).Nsc;
  return nsc < 0 && s <= std::abs(nsc) && SPE_NFF(s, p) > 0;
}

double Coefficient_Form_Factor(int s, int p, double Ss) {
  const control_model::Pattern_Type& pat = control_model::Patterns(p);
  // A term of zero exponent is its coefficient (exp(-0 Ss) is 1 for a finite
  // Ss), as every term of a neutron species is.
  const bool finite = std::isfinite(Ss);
  static_assert(control_model::Sf_Table_Points >= 9);
  const float* c = &pat.Sf_Coef(1, s);  // the nine coefficients of the column
  auto term = [&](int i) {
    const double a = c[i - 1], b = c[i];
    // For an infinite or NaN Ss the product is still formed, so the result becomes NaN instead of
    // a plausible constant.
    return b == 0.0 && finite ? a : a * std::exp(-b * Ss);
  };
  return term(1) + term(3) + term(5) + term(7) + c[8];
}

double Electron_Form_Factor(int s, int p, double fx, double Ss) {
  constexpr double mott_bethe = 0.023934;
  // At Ss = 0 the quotient would be 0/0, so the limit is taken from the slope of the exponentials,
  // the sum of a(i) b(i). One term with a = 2 and b = 10 adds 20 to it. The argument fx is not
  // used there, so slots 1 to 8 must hold coefficients.
  if (Ss > 0.0) return mott_bethe * (SPE_FF(11, s, p) - fx) / Ss;
  double slope = 0.0;  // -d fx / d Ss at 0
  for (int i = 1; i <= 4; ++i) slope += SPE_FF(2 * i - 1, s, p) * SPE_FF(2 * i, s, p);
  return mott_bethe * slope;
}

double Magnetic_Form_Factor(int s, int p, double Ss) {
  if (Has_Form_Table(s, p)) {
    // Starts at zero because the interpolation may return without setting f.
    float f = 0.0f;
    // The table runs in 2000 s while Ss is s squared, hence the root: Ss = 0.25 gives s = 0.5 and
    // abscissa 1000.
    Interpolate_Form_Factor(p, static_cast<float>(2000.0 * std::sqrt(Ss)), s, f);
    return f;
  }
  const control_model::Pattern_Type& pat = control_model::Patterns(p);
  return pat.Sf_Coef(1, s) * std::exp(-pat.Sf_Coef(2, s) * Ss) + pat.Sf_Coef(3, s) * std::exp(-pat.Sf_Coef(4, s) * Ss) +
         pat.Sf_Coef(5, s) * std::exp(-pat.Sf_Coef(6, s) * Ss) + pat.Sf_Coef(7, s);
}

void Interpolate_Form_Factor(int pattern, float x, int species, float& f) {
  const control_model::Pattern_Type& pat = control_model::Patterns(pattern);
  const int n = pat.Sf_Count(species);
  auto S = [&](int i) { return pat.Sf_X(i, species); };
  auto F = [&](int i) { return pat.Sf_Coef(i, species); };
  if (x <= S(1)) {
    f = F(1);
    return;
  }
  if (x >= S(n)) {
    f = F(n);
    return;
  }
  for (int i = 1; i < n; ++i) {
    // The half-open interval gives an inner abscissa to the interval on its right, and two equal
    // abscissae form an empty interval, so the division never sees a zero width. Between (100, 10)
    // and (200, 8), x = 150 gives 50 * (-0.02) + 10 = 9.
    if (S(i) <= x && x < S(i + 1)) {
      f = (x - S(i)) * ((F(i + 1) - F(i)) / (S(i + 1) - S(i))) + F(i);
      return;
    }
  }
}

float Lookup_Xray_Coeffs(int species, int pattern) {
  const std::string key = lsu::l_case(SPE_SYMB(species, pattern));
  for (int r = 1; r <= lat::num_xray_rows; ++r) {
    const lat::Xray_FF_Type& row = lat::Xray_FF_Table(r);
    if (row.Symb != key) continue;
    // At s = 0 every exponential is 1, so f(0) is c plus the four amplitudes.
    float f0 = row.c;
    for (int i = 1; i <= 4; ++i) {
      SPE_FF(2 * i - 1, species, pattern) = row.a(i);
      SPE_FF(2 * i, species, pattern) = row.b(i);
      f0 += row.a(i);
    }
    SPE_FF(9, species, pattern) = row.c;
    SPE_SYMB(species, pattern) = key;
    SPE_FF(11, species, pattern) = static_cast<float>(row.Z);
    SPE_FF(10, species, pattern) = f0;
    return f0;
  }
  const std::string message = lsu::fit_width(
      " => Scattering coefficients NOT FOUND for * " + SPE_SYMB(species, pattern) + " *", 80);
  runtime_units::write_line(Listing_Unit, lsu::trim(message));
  run_messages::Put_Message(message);
  run_messages::Stop_Warning(" Some scattering coefficients NOT FOUND", 1);
  return 0.0f;
}

}  // namespace scattering_species
