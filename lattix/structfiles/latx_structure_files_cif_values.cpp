// The lines that end the rows of a CIF loop, and text fields left open.
#include <algorithm>

#include "latx_string_utilities.h"
#include "latx_structure_files_internal.h"

namespace latx_structure_files::detail {

namespace lsu = latx_string_utilities;

bool cif_loop_end(std::string_view line) {
  const std::string text = lsu::l_case(lsu::trim(lsu::adjustl(line)));
  return text.empty() || text.starts_with('_') || text.starts_with("loop_") || text.starts_with("data_") ||
         text.starts_with("save_");
}

int open_text_field(std::span<const std::string> lines, int first, int last) {
  int open = 0;
  for (int i = std::max(first, 1); i <= window_end(lines, last); ++i)
    if (lines[static_cast<std::size_t>(i - 1)].starts_with(';')) open = open == 0 ? i : 0;
  return open;
}

}  // namespace latx_structure_files::detail
