// The one call that reads a structure file: the lines of the file, whole (or
// those of a line list the caller holds), handed to the reader that the mode
// names.
#include <algorithm>
#include <vector>

#include "latx_molecular_crystals.h"
#include "latx_string_utilities.h"
#include "latx_structure_files_internal.h"
#include "runtime_units.h"

namespace latx_structure_files {

namespace lsu = latx_string_utilities;

namespace {

constexpr std::size_t work_width = 132;  // the least width of a line the readers see

// The line blank-padded to the readers' width; a longer line is kept whole. A tab is
// white space between the words of every format read here, and the readers split at blanks.
std::string work_line(std::string_view line) {
  std::string text = lsu::fit_width(line, std::max(line.size(), work_width));
  std::replace(text.begin(), text.end(), '\t', ' ');
  return text;
}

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

// The lines of the structure: those of file_list when it holds lines, else the
// file's, which file_list (when given) then receives; false, with the error
// state set, when the file has none.
bool structure_lines(std::string_view file_name, File_List_Type* file_list, std::vector<std::string>& work) {
  if (file_list && file_list->nlines != 0) {
    for (const std::string& line : file_list->line) work.push_back(work_line(line));
    return true;
  }
  work = file_lines(file_name);
  if (err_strfiles) return false;
  if (file_list) {
    file_list->nlines = static_cast<int>(work.size());
    file_list->line.allocate(latx::bounds{1, file_list->nlines});
    std::transform(work.begin(), work.end(), file_list->line.begin(),
                   [](const std::string& line) { return lsu::fit_width(line, 256); });
  }
  return true;
}

// The reader the mode names: "cif", "pcr", "shx" or, for any other, CFL.
std::string reader_kind(std::optional<std::string_view> mode) {
  return lsu::l_case(detail::columns(mode.value_or(""), 1, 3));
}

void read_by_kind(const std::string& kind, std::span<const std::string> work, Cell_Type& cell, Space_Group_Type& spg,
                  Atom_List_Type& atoms, std::optional<int> phase, CFL_Job_Type* job,
                  std::optional<std::string_view> frame_code) {
  const int n = static_cast<int>(work.size());
  if (kind == "cif")
    Read_CIF_Crystal(work, n, cell, spg, atoms, frame_code, phase);
  else if (kind == "pcr")
    Read_PCR_Phase(work, n, cell, spg, atoms, frame_code, phase);
  else if (kind == "shx")
    Read_SHELX_Structure(work, n, cell, spg, atoms, frame_code);
  else
    Read_CFL_Crystal(work, n, cell, spg, atoms, frame_code, phase, job);
}

}  // namespace

void Read_Structure_File(std::string_view file_name, Cell_Type& cell, Space_Group_Type& spg, Atom_List_Type& atoms,
                         std::optional<std::string_view> mode, std::optional<int> phase, CFL_Job_Type* job,
                         File_List_Type* file_list, std::optional<std::string_view> frame_code) {
  init_err_strfiles();
  cfl_occupancy_notes.clear();
  CIF_Group_Notes.clear();
  CIF_Site_Notes.clear();
  cfl_occupancy_refusal.clear();
  if (job) *job = CFL_Job_Type{};
  atoms = Atom_List_Type{};
  spg = Space_Group_Type{};
  std::vector<std::string> work;
  if (!structure_lines(file_name, file_list, work)) return;
  read_by_kind(reader_kind(mode), work, cell, spg, atoms, phase, job, frame_code);
}

void Read_Structure_File(std::string_view file_name, Molecular_Crystal_Type& crystal,
                         std::optional<std::string_view> mode, std::optional<int> phase, CFL_Job_Type* job,
                         File_List_Type* file_list, std::optional<std::string_view> frame_code) {
  init_err_strfiles();
  cfl_occupancy_notes.clear();
  CIF_Group_Notes.clear();
  CIF_Site_Notes.clear();
  cfl_occupancy_refusal.clear();
  if (job) *job = CFL_Job_Type{};
  latx_molecular_crystals::Allocate_Molecular_Crystal(crystal);
  std::vector<std::string> work;
  if (!structure_lines(file_name, file_list, work)) return;
  const std::string kind = reader_kind(mode);
  Atom_List_Type atoms;
  read_by_kind(kind, work, crystal.Cell, crystal.Spg, atoms, phase, job, frame_code);
  // The molecules only after a crystal read without failure, whose error they
  // would otherwise hide.
  if (kind != "cif" && kind != "pcr" && kind != "shx" && !err_strfiles)
    Read_CFL_Molecular_Crystal(work, static_cast<int>(work.size()), crystal, phase);
  if (err_strfiles) return;
  crystal.N_Free = atoms.natoms;
  if (crystal.N_Free >= 1) {
    crystal.Free_Atoms.allocate(latx::bounds{1, crystal.N_Free});
    for (int i = 1; i <= crystal.N_Free; ++i) crystal.Free_Atoms(i) = std::move(atoms.atoms(i));
  }
  const bool cell_set =
      crystal.Cell.lengths[0] > 0.0f && crystal.Cell.lengths[1] > 0.0f && crystal.Cell.lengths[2] > 0.0f;
  if (cell_set)
    for (int k = 1; k <= crystal.N_Mol; ++k) crystal.Molecules(k).In_Crystal = true;
}

}  // namespace latx_structure_files
