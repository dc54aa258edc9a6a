// Components of propagation vectors in magnetic CIF lines, the form-factor
// row of an ion key and the module's error setter.

#include <algorithm>

#include "latx_atomic_tables.h"
#include "latx_magnetic_groups.h"
#include "latx_magnetic_structures_internal.h"
#include "latx_string_utilities.h"

namespace latx_magnetic_structures::detail {

namespace lsu = latx_string_utilities;

namespace {

// A plain decimal number (no deviation), the whole text.
bool plain_number(std::string_view text, double& value) {
  float v = 0.0f, sigma = 0.0f;
  if (cif_number({std::string(text), false}, v, sigma) != cif_number_kind::ok || text.find('(') != std::string_view::npos)
    return false;
  value = v;
  return true;
}

}  // namespace

bool vector_component(std::string_view text, float& value) {
  const std::string t = lsu::trim(lsu::adjustl(text));
  const std::size_t slash = t.find('/');
  double a = 0.0;
  if (slash == std::string::npos) {
    if (!plain_number(t, a)) return false;
    value = static_cast<float>(a);
    return true;
  }
  double b = 0.0;
  if (!plain_number(t.substr(0, slash), a) || !plain_number(t.substr(slash + 1), b) || b == 0.0) return false;
  value = static_cast<float>(a / b);
  return true;
}

int magnetic_form_row(std::string_view key) {
  latx_atomic_tables::Fill_Magnetic_FF_Tables();
  const std::string k = lsu::fit_width(key, 4);
  const latx::barray1<latx_atomic_tables::Magnetic_Form_Type>& table = latx_atomic_tables::Magnetic_j0;
  for (int row = 1; row <= std::min(latx_atomic_tables::num_j0_rows, static_cast<int>(table.size())); ++row)
    if (table(row).Symb == k) return row;
  return 0;
}

bool fail(std::string_view message) {
  latx_magnetic_groups::set_err_magnetic(message);
  return false;
}

}  // namespace latx_magnetic_structures::detail
