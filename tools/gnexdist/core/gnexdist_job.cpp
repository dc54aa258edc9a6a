// The job record of gnexdist and its input file.
#include "gnexdist_job.h"

#include <string_view>

#include "latx_gui_messages.h"
#include "latx_string_utilities.h"
#include "runtime_format.h"
#include "runtime_iostat.h"
#include "runtime_units.h"
#include "small_calc_shell.h"

namespace gnexdist_job {

namespace {

namespace lsu = latx_string_utilities;
namespace lsf = latx_structure_files;
namespace ru = runtime_units;
using runtime_format::format_line;

std::string trim(std::string_view text) { return lsu::trim(text); }

// Reals read in free format from a text; false when fewer can be read.
template <class... Reals>
bool read_reals(std::string_view text, Reals&... x) {
  return runtime_format::read_list(text, x...) == runtime_iostat::iostat_ok;
}

// Rows of a list, n blank texts of the width.
void blank_rows(std::vector<std::string>& rows, int n, std::size_t width) { rows.assign(n, std::string(width, ' ')); }

}  // namespace

void Reset_Bond_Job() {
  const int map_kind = job.map_kind;
  const int ascii_map_kind = job.ascii_map_kind;
  job = {};
  job.map_kind = map_kind;
  job.ascii_map_kind = ascii_map_kind;
  lsu::assign_text(state.job_code, "");
  lsu::assign_text(state.job_stem, "");
  lsu::assign_text(state.working_dir_text, "");
  state.check_failed = false;
}

bool Read_Bond_Job(const std::string& code) {
  job.file_lines = {};
  latx_crystal_metrics::Cell_Type cell;
  latx_crystallographic_symmetry::Space_Group_Type spg;
  latx_atoms::Atom_List_Type atoms;
  lsf::File_List_Type lines;
  lsf::Read_Structure_File(trim(code) + ".cfl", cell, spg, atoms, "CFL", std::nullopt, nullptr, &lines);
  job.file_lines = lines;
  if (lsf::err_strfiles || atoms.natoms == 0) {
    latx_gui_messages::Error_Message(lsu::is_blank(lsf::err_strfiles_mess) ? "The number of atoms is zero!, Check the CIF file "
                                                                          : trim(lsf::err_strfiles_mess));
    return false;
  }
  job.atom_count = atoms.natoms;
  blank_rows(job.atom_lines, job.atom_count, 130);
  job.bv_count = job.tdw_count = 0;
  for (int i = 1; i <= lines.nlines; ++i) {
    const std::string head = lsu::u_case(lsu::adjustl(lines.line(i)).substr(0, 4));
    if (head == "BVPA") ++job.bv_count;
    if (head == "TDW_") ++job.tdw_count;
  }
  blank_rows(job.bv_lines, job.bv_count, 80);
  blank_rows(job.tdw_lines, job.tdw_count, 80);
  std::size_t atom = 0, bv = 0, tdw = 0;
  for (int i = 1; i <= lines.nlines; ++i) {
    const std::string line = lsu::adjustl(lines.line(i));
    const std::string upper = lsu::u_case(line.substr(0, 140));
    const std::size_t blank = std::min(upper.find(' '), upper.size());
    const std::string keyword = upper.substr(0, blank);
    const std::string rest = trim(lsu::adjustl(std::string_view(line).substr(blank)));
    const std::string rest_upper = lsu::u_case(rest);
    if (keyword == "TITLE") {
      lsu::assign_text(job.title, rest);
    } else if (keyword == "CELL") {
      lsu::assign_text(job.cell_text, rest_upper);
    } else if (keyword == "SPGR") {
      lsu::assign_text(job.space_group, rest);
    } else if (keyword == "ATOM") {
      if (atom < job.atom_lines.size()) lsu::assign_text(job.atom_lines[atom++], rest);
    } else if (keyword == "BVPARM") {
      if (bv < job.bv_lines.size()) lsu::assign_text(job.bv_lines[bv++], rest_upper);
    } else if (keyword == "TDW_CMD") {
      if (tdw < job.tdw_lines.size()) lsu::assign_text(job.tdw_lines[tdw++], rest);
    } else if (keyword == "DMAX") {
      float d = 0.0f, a = 0.0f;
      if (!read_reals(rest_upper, d, a)) d = 3.2f, a = 0.0f;
      lsu::assign_text(job.distance_limits_text, format_line("(2f6.3)", d, a));
    } else if (keyword == "TOL") {
      float t = 0.0f;
      if (!read_reals(rest_upper, t)) t = 20.0f;
      lsu::assign_text(job.tolerance_text, format_line("(f8.3)", t));
    } else if (keyword == "DIST" || keyword == "DISTANCE") {
      job.distances_on = true;
    } else if (keyword == "RESTRAINTS") {
      job.restraints_on = true;
    } else if (keyword == "RESTR_FILE") {
      lsu::assign_text(job.restraints_file, rest);
    } else if (keyword == "RESTDA") {
      float d = 0.0f, a = 0.0f;
      if (!read_reals(rest_upper, d, a)) d = 2.5f, a = 45.0f;
      lsu::assign_text(job.restraint_limits_text, format_line("(2f8.3)", d, a));
    } else if (keyword == "SOFTBVS") {
      job.soft_bvs_on = true;
    } else if (keyword == "MAP" || keyword == "BVEL") {
      job.map_kind = keyword == "MAP" ? 1 : 2;
      lsu::assign_text(job.map_spec, rest);
    } else if (keyword == "OUTMAP") {
      job.ascii_map_kind = upper.find("DVUE") == std::string::npos ? 2 : 3;
    }
  }
  return true;
}

std::vector<std::string> bond_job_lines() {
  std::vector<std::string> out{"Title " + trim(job.title), "!   Unit cell parameters:  a, b, c, Alpha, Beta, Gamma",
                               "Cell  " + trim(job.cell_text), "!     Space Group", "Spgr  " + trim(job.space_group)};
  if (job.atom_count > 0) {
    out.push_back("!  Atom-strings in the order: Label, Species, x, y, z, Biso, Occ [,2*Spin, charge]");
    for (const std::string& atom : job.atom_lines) out.push_back("Atom " + trim(atom));
  }
  out.push_back("!   Nexdist instructions ");
  if (job.distances_on && job.map_kind == 3) out.push_back("DISTANCE ");
  if (job.restraints_on && job.map_kind == 3) {
    out.push_back("RESTRAINTS ");
    out.push_back("RESTR_FILE   " + trim(job.restraints_file));
    out.push_back("RESTDA   " + trim(job.restraint_limits_text));
  }
  if (job.map_kind == 1) {
    out.push_back("SOFTBVS");
    out.push_back("!   Nx, Ny, Nz, Species, Dmax, Delta(v.u.): Nominal+/-Delta values are output in the map and used "
                  "for fractional volume estimation");
    out.push_back("MAP " + trim(job.map_spec));
  } else if (job.map_kind == 2) {
    if (job.soft_bvs_on) out.push_back("SOFTBVS");
    out.push_back("!   Nx, Ny, Nz, Species, Dmax, Delta(eV): Values within Emin+delta are counted for fractional volume "
                  "estimation");
    out.push_back("BVEL " + trim(job.map_spec));
  }
  if (job.ascii_map_kind == 2) out.push_back("OUTMAP");
  if (job.ascii_map_kind == 3) out.push_back("OUTMAP DVUE");
  for (const std::string& bv : job.bv_lines) out.push_back("BVPARM " + trim(bv));
  if (job.map_kind == 3) {
    out.push_back("DMAX " + job.distance_limits_text);
    out.push_back("TOL  " + job.tolerance_text);
  }
  for (const std::string& tdw : job.tdw_lines) out.push_back("TDW_CMD " + trim(tdw));
  return out;
}

void Write_Bond_Job(const std::string& code) {
  const std::string file = trim(code) + ".cfl";
  const int unit = small_calc_shell::open_for_writing(file);
  if (unit < 0) return;
  for (const std::string& line : bond_job_lines()) ru::write_line(unit, line);
  small_calc_shell::close_written(unit, file);
}

void Write_Imported_Job(const std::string& code, const latx_crystal_metrics::Cell_Type& cell,
                        const latx_crystallographic_symmetry::Space_Group_Type& spg,
                        const latx_atoms::Atom_List_Type& atoms) {
  const std::string file = trim(code) + "_cfl.cfl";
  const int unit = small_calc_shell::open_for_writing(file);
  if (unit < 0) return;
  ru::write_line(unit, "Title   CFL-file imported from CIF-file:" + trim(code) + ".cif");
  lsf::Write_CFL(unit, cell, spg, atoms);
  ru::write_line(unit, "DISTANCE");
  ru::write_line(unit, "DMAX   3.200  0.000");
  small_calc_shell::close_written(unit, file);
}

}  // namespace gnexdist_job
