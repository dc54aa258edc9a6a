// The job record of gnexdist and its input file.
#include "gnexdist_job.h"

#include <array>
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

// Reals read in free format from a text; false when fewer can be read, or when a field is not a
// number whole.
template <class... Reals>
bool read_reals(std::string_view text, Reals&... x) {
  // The array's size is the count of variables passed, so DMAX asks for two numbers and TOL for
  // one. The variables are assigned after the whole read has succeeded; on failure they keep what
  // the caller gave them.
  std::array<float, sizeof...(Reals)> values{};
  if (!small_calc_shell::read_free_numbers(text, values)) return false;
  std::size_t i = 0;
  ((x = values[i++]), ...);
  return true;
}

// Rows of a list, n blank texts of the width.
void blank_rows(std::vector<std::string>& rows, int n, std::size_t width) { rows.assign(n, std::string(width, ' ')); }

}  // namespace

// Puts the job back to its defaults and blanks the code, stem and working folder in the shared
// state. The two map choices are saved first and put back, since assigning an empty job would lose
// them too.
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

// Reads the file twice over: the structure reader checks it and counts the atoms, then the lines
// it hands back are sorted by keyword into the text fields of the form. A field whose keyword is
// not in the file keeps its former value, so a caller that wants no leftovers calls Reset_Bond_Job
// first. A line that cannot be taken does not stop the reading; it is noted in job.unread.
bool Read_Bond_Job(const std::string& code) {
  const std::string file = trim(code) + ".cfl";
  job.file_lines = {};
  latx_crystal_metrics::Cell_Type cell;
  latx_crystallographic_symmetry::Space_Group_Type spg;
  latx_atoms::Atom_List_Type atoms;
  lsf::File_List_Type lines;
  lsf::Read_Structure_File(file, cell, spg, atoms, "CFL", std::nullopt, nullptr, &lines);
  job.file_lines = lines;
  // A reader error and a structure without atoms end the same way: a message box, one note under
  // line number 0 because it concerns the file as a whole, and false. The return comes before the
  // form's fields are touched, though job.file_lines already holds the new lines.
  if (lsf::err_strfiles || atoms.natoms == 0) {
    const std::string message = lsu::is_blank(lsf::err_strfiles_mess) ? "The number of atoms is zero!, Check the CIF file "
                                                                       : trim(lsf::err_strfiles_mess);
    latx_gui_messages::Error_Message(message);
    job.unread = {.file = file, .lines = {}};
    small_calc_shell::note_unread(job.unread, 0, "", message);
    return false;
  }
  small_calc_shell::Unread_Lines unread{.file = file, .lines = {}};
  const auto refuse = [&](int number, std::string why) {
    small_calc_shell::note_unread(unread, number, lines.line(number), std::move(why));
  };
  // A text into its field, said when the field cannot hold it whole.
  const auto take_text = [&](int number, std::string& field, const std::string& text) {
    if (text.size() > field.size()) refuse(number, "only its first " + std::to_string(field.size()) + " characters are kept");
    lsu::assign_text(field, text);
  };
  job.atom_count = atoms.natoms;
  job.bv_count = job.tdw_count = 0;
  // A first pass counts the BVPARM and TDW_CMD lines so that their rows exist before the second
  // pass indexes them with bv and tdw. Both passes must recognise these keywords alike, or an
  // index would run past its list.
  for (int i = 1; i <= lines.nlines; ++i) {
    const std::string upper = lsu::u_case(lsu::adjustl(lines.line(i)));
    const std::string keyword = upper.substr(0, std::min(upper.find(' '), upper.size()));
    if (keyword == "BVPARM") ++job.bv_count;
    if (keyword == "TDW_CMD") ++job.tdw_count;
  }
  std::vector<std::string> atom_lines;
  // The width matters as well as the number: take_text measures a text against the size of its
  // row, so a BVPARM text over 80 characters is reported as cut.
  blank_rows(job.bv_lines, job.bv_count, 80);
  blank_rows(job.tdw_lines, job.tdw_count, 80);
  std::size_t bv = 0, tdw = 0;
  for (int i = 1; i <= lines.nlines; ++i) {
    const std::string line = lsu::adjustl(lines.line(i));
    if (lsu::is_blank(line) || line.starts_with('!')) continue;
    // The keyword is compared in capitals while rest keeps the case of the file: "Spgr  P n m a"
    // gives the keyword SPGR and the rest "P n m a". A line of one word, such as SOFTBVS, has no
    // blank, so blank is its length and rest is empty.
    const std::string upper = lsu::u_case(line.substr(0, 140));
    const std::size_t blank = std::min(upper.find(' '), upper.size());
    const std::string keyword = upper.substr(0, blank);
    const std::string rest = trim(lsu::adjustl(std::string_view(line).substr(blank)));
    const std::string rest_upper = lsu::u_case(rest);
    if (keyword == "TITLE") {
      take_text(i, job.title, rest);
    } else if (keyword == "CELL") {
      take_text(i, job.cell_text, rest_upper);
    } else if (keyword == "SPGR") {
      take_text(i, job.space_group, rest);
    } else if (keyword == "ATOM") {
      // Rows are kept up to the number of atoms the structure reader found: with two atoms, a
      // third ATOM line is refused.
      if (static_cast<int>(atom_lines.size()) < job.atom_count) {
        atom_lines.push_back(std::string(130, ' '));
        take_text(i, atom_lines.back(), rest);
      } else {
        refuse(i, "the structure reader took no atom from it");
      }
    } else if (keyword == "BVPARM") {
      take_text(i, job.bv_lines[bv++], rest_upper);
    } else if (keyword == "TDW_CMD") {
      take_text(i, job.tdw_lines[tdw++], rest);
    } else if (keyword == "DMAX") {
      float d = 0.0f, a = 0.0f;
      if (!read_reals(rest_upper, d, a)) {
        d = 3.2f, a = 0.0f;
        refuse(i, "its two numbers cannot be read; the form shows 3.200 0.000");
      }
      lsu::assign_text(job.distance_limits_text, format_line("(2f6.3)", d, a));
    } else if (keyword == "TOL") {
      float t = 0.0f;
      if (!read_reals(rest_upper, t)) {
        t = 20.0f;
        refuse(i, "its number cannot be read; the form shows 20.000");
      }
      lsu::assign_text(job.tolerance_text, format_line("(f8.3)", t));
    } else if (keyword == "DIST" || keyword == "DISTANCE") {
      job.distances_on = true;
    } else if (keyword == "RESTRAINTS") {
      job.restraints_on = true;
    } else if (keyword == "RESTR_FILE") {
      take_text(i, job.restraints_file, rest);
    } else if (keyword == "RESTDA") {
      float d = 0.0f, a = 0.0f;
      if (!read_reals(rest_upper, d, a)) {
        d = 2.5f, a = 45.0f;
        refuse(i, "its two numbers cannot be read; the form shows 2.500 45.000");
      }
      lsu::assign_text(job.restraint_limits_text, format_line("(2f8.3)", d, a));
    } else if (keyword == "SOFTBVS") {
      job.soft_bvs_on = true;
    } else if (keyword == "MAP" || keyword == "BVEL") {
      // MAP and BVEL share one kind and one specification, so when a file has several such lines
      // the last one counts.
      job.map_kind = keyword == "MAP" ? 1 : 2;
      take_text(i, job.map_spec, rest);
    } else if (keyword == "OUTMAP") {
      job.ascii_map_kind = upper.find("DVUE") == std::string::npos ? 2 : 3;
    } else {
      refuse(i, "no line of the form begins so");
    }
  }
  // The atoms of the form are the atom lines it holds: a line the structure reader counted but
  // the form did not take leaves no blank row behind.
  job.atom_count = static_cast<int>(atom_lines.size());
  job.atom_lines = std::move(atom_lines);
  // Replaces the notes of any earlier file; when each line was taken, only the file name remains
  // with an empty list.
  job.unread = std::move(unread);
  return true;
}

// Builds the text from the current fields, with keywords in mixed case, which Read_Bond_Job
// accepts since it compares in capitals, and with "!" lines, which it skips.
std::vector<std::string> bond_job_lines() {
  std::vector<std::string> out{"Title " + trim(job.title), "!   Unit cell parameters:  a, b, c, Alpha, Beta, Gamma",
                               "Cell  " + trim(job.cell_text), "!     Space Group", "Spgr  " + trim(job.space_group)};
  if (job.atom_count > 0) {
    out.push_back("!  Atom-strings in the order: Label, Species, x, y, z, Biso, Occ [,2*Spin, charge]");
    for (const std::string& atom : job.atom_lines) out.push_back("Atom " + trim(atom));
  }
  out.push_back("!   Nexdist instructions ");
  // Distances, restraints and, further down, DMAX and TOL go out for map kind 3 alone; a job of
  // kind 1 or 2 is written without them even when their switches are on.
  if (job.distances_on && job.map_kind == 3) out.push_back("DISTANCE ");
  if (job.restraints_on && job.map_kind == 3) {
    out.push_back("RESTRAINTS ");
    out.push_back("RESTR_FILE   " + trim(job.restraints_file));
    out.push_back("RESTDA   " + trim(job.restraint_limits_text));
  }
  // Kind 1 writes SOFTBVS whatever the switch says, while kind 2 follows soft_bvs_on.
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
    // These two texts are not trimmed, so the columns laid out by the reader stay: 3.2 and 0 give
    // "DMAX  3.200 0.000".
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

// Writes from the structure passed in and leaves the form's job alone. The suffix keeps it apart
// from the job's own file: code "abc" gives abc_cfl.cfl, where Write_Bond_Job would write abc.cfl.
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
