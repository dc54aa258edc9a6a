// Number fields of the calculations' listings, laid out by the run time's
// edit descriptors: f(v, w, d) is Fw.d and i(v, w) is Iw.
#ifndef CALC_CALCS_TEXT_H
#define CALC_CALCS_TEXT_H

#include <string>

#include "runtime_format.h"

namespace calc_calcs::text {

inline std::string f(float v, int w, int d) {
  return runtime_format::format_line("(F" + std::to_string(w) + "." + std::to_string(d) + ")", v);
}

inline std::string i(int v, int w) { return runtime_format::format_line("(I" + std::to_string(w) + ")", v); }

}  // namespace calc_calcs::text

#endif
