// The one call that reads a structure file: the lines of the file (or of a
// line list the caller holds) handed to the reader that the mode names.
#include <algorithm>
#include <vector>

#include "latx_string_utilities.h"
#include "latx_structure_files_internal.h"

namespace latx_structure_files {

namespace lsu = latx_string_utilities;
using detail::blanks;

namespace {

constexpr int work_width = 132;  // the characters of a line the readers see

// The lines of the file in 256 characters; empty (error set) when it has none.
std::vector<std::string> file_lines(std::string_view file_name) {
  int n = 0;
  lsu::number_lines(lsu::trim(file_name), n);
  if (n == 0) {
    detail::set_error("The file " + lsu::trim(file_name) + " contains nothing");
    return {};
  }
  std::vector<std::string> lines(static_cast<std::size_t>(n), blanks(256));
  lsu::reading_lines(lsu::trim(file_name), n, lines);
  return lines;
}

}  // namespace

void Read_Structure_File(std::string_view file_name, Cell_Type& cell, Space_Group_Type& spg, Atom_List_Type& atoms,
                         std::optional<std::string_view> mode, std::optional<int> phase, CFL_Job_Type* job,
                         File_List_Type* file_list, std::optional<std::string_view> frame_code) {
  init_err_strfiles();
  if (job) *job = CFL_Job_Type{};
  atoms = Atom_List_Type{};
  spg = Space_Group_Type{};

  std::vector<std::string> work;
  if (file_list && file_list->nlines != 0) {
    for (const std::string& line : file_list->line) work.push_back(lsu::fit_width(line, work_width));
  } else {
    const std::vector<std::string> lines = file_lines(file_name);
    if (err_strfiles) return;
    for (const std::string& line : lines) work.push_back(lsu::fit_width(line, work_width));
    if (file_list) {
      file_list->nlines = static_cast<int>(lines.size());
      file_list->line.allocate(latx::bounds{1, file_list->nlines});
      std::copy(lines.begin(), lines.end(), file_list->line.begin());
    }
  }

  const int n = static_cast<int>(work.size());
  const std::string kind = lsu::l_case(detail::columns(mode.value_or(""), 1, 3));
  if (kind == "cif")
    Read_CIF_Crystal(work, n, cell, spg, atoms, frame_code, phase);
  else if (kind == "pcr")
    Read_PCR_Phase(work, n, cell, spg, atoms, frame_code, phase);
  else if (kind == "shx")
    Read_SHELX_Structure(work, n, cell, spg, atoms, frame_code);
  else
    Read_CFL_Crystal(work, n, cell, spg, atoms, frame_code, phase, job);
}

}  // namespace latx_structure_files
