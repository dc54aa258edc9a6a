// Module error state of the symmetry module.
#include "latx_crystallographic_symmetry.h"
#include "latx_module_error.h"

namespace latx_crystallographic_symmetry {

void init_err_symm() {
  latx::clear_error(err_symm, err_symm_mess);
}

void set_err_symm(std::string_view message) {
  latx::raise_error(err_symm, err_symm_mess, message);
}

}  // namespace latx_crystallographic_symmetry
