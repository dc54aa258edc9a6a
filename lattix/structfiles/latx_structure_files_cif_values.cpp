// The lines that end the rows of a CIF loop, text fields left open, and the
// search of an item outside the text fields.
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

std::vector<bool> cif_text_field_lines(std::span<const std::string> lines, int last) {
  const int end = window_end(lines, last);
  std::vector<bool> inside(static_cast<std::size_t>(std::max(end, 0)), false);
  bool open = false;
  int opened = 0;
  for (int i = 1; i <= end; ++i) {
    const bool delimiter = lines[static_cast<std::size_t>(i - 1)].starts_with(';');
    inside[static_cast<std::size_t>(i - 1)] = open || delimiter;
    if (delimiter && !open) opened = i;
    if (delimiter) open = !open;
  }
  // A ";" line that no other closes ("; ?" as the value of a title, say) opens no text field:
  // the lines after it are the file's own, as they are read without one.
  if (open) std::fill(inside.begin() + (opened - 1), inside.end(), false);
  return inside;
}

bool cif_line_holds(std::string_view line, std::string_view item) {
  const std::string text = lsu::adjustl(line);
  if (lsu::is_blank(text) || text[0] == '!') return false;
  return lsu::text_index(lsu::l_case(text), lsu::l_case(lsu::adjustl(item))) > 0;
}

std::vector<std::string> cif_blanks_for_tabs(std::span<const std::string> lines) {
  const std::vector<bool> inside = cif_text_field_lines(lines, static_cast<int>(lines.size()));
  std::vector<std::string> plain(lines.begin(), lines.end());
  for (std::size_t i = 0; i < plain.size(); ++i)
    if (i >= inside.size() || !inside[i]) std::replace(plain[i].begin(), plain[i].end(), '\t', ' ');
  return plain;
}

int find_cif_item(std::span<const std::string> lines, int first, int last, std::string_view item,
                  std::string& rest) {
  lsu::set_text(rest, "");
  const std::vector<bool> inside = cif_text_field_lines(lines, last);
  for (int i = std::max(first, 1); i <= static_cast<int>(inside.size()); ++i) {
    if (inside[static_cast<std::size_t>(i - 1)] || !cif_line_holds(lines[static_cast<std::size_t>(i - 1)], item))
      continue;
    // A tab is white space in CIF: the value after a tab is the item's as after a blank.
    std::string line = lines[static_cast<std::size_t>(i - 1)];
    std::replace(line.begin(), line.end(), '\t', ' ');
    int at = 1;
    lsu::read_key_str(std::span<const std::string>(&line, 1), at, 1, item, rest);
    return i;
  }
  return 0;
}

}  // namespace latx_structure_files::detail
