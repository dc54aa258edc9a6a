// The line-fit, single-crystal and pair-distribution result files: the plotter
// cannot read them yet, and says so.
#include <string>

#include "lumq_prf_reader_internal.h"

namespace lumq_prf_reader::detail {

bool read_line_fit_file(Prf_File&, std::string& message) {
  message = "ERROR: line-fit result files (.pmf) cannot be read yet by this version of the program";
  return false;
}

bool read_single_crystal_list(Prf_File&, std::string& message) {
  message = "ERROR: single-crystal result lists cannot be read yet by this version of the program";
  return false;
}

bool read_pair_distribution_file(Prf_File&, std::string& message) {
  message = "ERROR: pair-distribution result files cannot be read yet by this version of the program";
  return false;
}

}  // namespace lumq_prf_reader::detail
