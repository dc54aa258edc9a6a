// A magnetic operator applied to the complex Fourier coefficient of a
// moment, and the key of an ion's magnetic form factor.
#include <cmath>
#include <string>

#include "latx_magnetic_groups.h"
#include "latx_magnetic_groups_internal.h"
#include "latx_string_utilities.h"
#include "runtime_format.h"

namespace latx_magnetic_groups {

namespace lsu = latx_string_utilities;

namespace {

// The twelve rare earths whose ions take "J" keys, two letters each.
constexpr std::string_view rare_earths = "ceprndsmeugdtbdyhoertmyb";

bool is_rare_earth(std::string_view s) {
  // Steps by two, so that only whole pairs are tested and not the letters across two neighbours,
  // such as "ep".
  for (std::size_t k = 0; k < rare_earths.size(); k += 2)
    if (s.find(rare_earths.substr(k, 2)) != std::string_view::npos) return true;
  return false;
}

}  // namespace

// The phase is in cycles: 0.5 reverses the coefficient and 0.25 multiplies it by i. A time
// inversion of +1 or -1 is a whole turn and leaves it unchanged; there the sign acts through the
// matrix.
vec3<cmpl_sp> apply_magnetic_operator(const Mag_Sym_Oper_Type& op, const vec3<cmpl_sp>& s) {
  const double theta = 6.283185307179586 * static_cast<double>(op.phase);
  const cmpl_sp factor(static_cast<float>(std::cos(theta)), static_cast<float>(std::sin(theta)));
  vec3<cmpl_sp> t{};
  for (int i = 1; i <= 3; ++i) {
    for (int j = 1; j <= 3; ++j) t[i - 1] += static_cast<float>(op.rotation(i, j)) * s[j - 1];
    // The row sum is complete before the phase factor is applied, and both parts are computed from
    // the old value before it is replaced.
    t[i - 1] = cmpl_sp(t[i - 1].real() * factor.real() - t[i - 1].imag() * factor.imag(),
                       t[i - 1].real() * factor.imag() + t[i - 1].imag() * factor.real());
  }
  return t;
}

std::string get_magnetic_form_key(std::string_view symbol) {
  std::string s = lsu::l_case(lsu::fit_width(symbol, 6));
  int charge = 3;
  std::string key;
  if (is_rare_earth(s)) {
    // The text after the two letters; without a plus sign the charge stays 3.
    std::string t = s.substr(2, 4);
    if (const std::size_t plus = t.find('+'); plus != std::string::npos) {
      t[plus] = ' ';
      if (!detail::read_free_integer(t, charge)) charge = 3;
    }
    key = "J" + s.substr(0, 2);
  } else {
    const std::size_t plus = s.find('+');
    if (plus == std::string::npos) {
      // An ion given without a plus sign counts as divalent: "Fe" gives "MFE2".
      charge = 2;
    } else {
      s[plus] = ' ';
      if (plus > 0) {
        if (!detail::read_free_integer(s.substr(plus - 1, 1), charge)) charge = 3;
        // Sign and digit are blanked so that the charge is not repeated in the key: "fe3+" becomes
        // "fe", then "Mfe", and the charge 3 is appended below.
        s[plus - 1] = ' ';
      }
    }
    key = "M" + lsu::trim(s);
  }
  return lsu::u_case(lsu::fit_width(key + runtime_format::format_line("(i1)", charge), 6));
}

}  // namespace latx_magnetic_groups
