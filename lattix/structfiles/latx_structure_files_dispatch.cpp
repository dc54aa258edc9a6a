// The one call that reads a structure file: the lines of the file, whole (or
// those of a line list the caller holds), handed to the reader that the mode
// names.
#include <algorithm>
#include <vector>

#include "latx_string_utilities.h"
#include "latx_structure_files_internal.h"
#include "runtime_units.h"

namespace latx_structure_files {

namespace lsu = latx_string_utilities;

namespace {

constexpr std::size_t work_width = 132;  // the least width of a line the readers see

// The line blank-padded to the readers' width; a longer line is kept whole.
std::string work_line(std::string_view line) { return lsu::fit_width(line, std::max(line.size(), work_width)); }

// Every line of the file, whole; empty (error set) when it has none or cannot be read.
std::vector<std::string> file_lines(std::string_view file_name) {
  const std::string name = lsu::trim(file_name);
  std::vector<std::string> lines;
  int unit = -1;
  lsu::get_logunit(unit);
  runtime_units::open_options options;
  options.status = "old";
  options.action = "read";
  options.position = "rewind";
  if (unit >= 0 && runtime_units::open(unit, name, options) == runtime_iostat::iostat_ok) {
    std::string record;
    while (runtime_units::read_line(unit, record) == runtime_iostat::iostat_ok) lines.push_back(work_line(record));
    runtime_units::close(unit);
  }
  if (lines.empty()) detail::set_error("The file " + name + " contains nothing");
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
    for (const std::string& line : file_list->line) work.push_back(work_line(line));
  } else {
    work = file_lines(file_name);
    if (err_strfiles) return;
    if (file_list) {
      file_list->nlines = static_cast<int>(work.size());
      file_list->line.allocate(latx::bounds{1, file_list->nlines});
      std::transform(work.begin(), work.end(), file_list->line.begin(),
                     [](const std::string& line) { return lsu::fit_width(line, 256); });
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
