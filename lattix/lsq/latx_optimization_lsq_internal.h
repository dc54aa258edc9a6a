// Helpers shared by the sources of the least-squares module (not part of its
// contract): the number of parameters in use, the error state, and the names
// of the free parameters.
#ifndef LATX_OPTIMIZATION_LSQ_INTERNAL_H
#define LATX_OPTIMIZATION_LSQ_INTERNAL_H

#include <algorithm>
#include <string>
#include <string_view>

#include "latx_module_error.h"
#include "latx_optimization_lsq.h"

namespace latx_optimization_lsq_internal {

using latx_optimization_lsq::LSQ_State_Vector_Type;
using latx_optimization_lsq::max_free_par;

// The parameters of vs that the routines walk: npar held within the capacity.
inline int npar_in_use(const LSQ_State_Vector_Type& vs) { return std::clamp(vs.npar, 0, max_free_par); }

// A count of free parameters held within the capacity of the module arrays.
inline int nfree_in_use(int nfree) { return std::clamp(nfree, 0, max_free_par); }

// Number of parameters with a non-zero code.
inline int count_free(const LSQ_State_Vector_Type& vs) {
  int k = 0;
  for (int i = 1; i <= npar_in_use(vs); ++i)
    if (vs.code(i) != 0) ++k;
  return k;
}

// Raises the module error with the text as its message.
inline void raise_lsq_error(std::string_view text) {
  latx::raise_error(latx_optimization_lsq::lsq_error, latx_optimization_lsq::lsq_error_message, text);
}

// Files name as free_names(k), at the width of a parameter name.
void file_free_name(int k, std::string_view name);

}  // namespace latx_optimization_lsq_internal

#endif
