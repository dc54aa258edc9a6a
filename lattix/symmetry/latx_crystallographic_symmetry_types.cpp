// Module error state of the symmetry module.
#include "latx_crystallographic_symmetry.h"

namespace latx_crystallographic_symmetry {

void init_err_symm() {
  err_symm = false;
  err_symm_mess.assign(150, ' ');
}

void set_err_symm(std::string_view message) {
  err_symm = true;
  err_symm_mess.assign(message.substr(0, 150));
  err_symm_mess.resize(150, ' ');
}

}  // namespace latx_crystallographic_symmetry
