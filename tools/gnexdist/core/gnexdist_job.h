// The job of gnexdist, the graphical front end of the bond-distance program
// nexdist: the job record, the program state, and the job's input file
// code + ".cfl" with its reset, reader and writers.
//
// Texts keep their fixed widths, blank-padded on the right. The three line
// lists hold exactly as many rows as their counts.
#ifndef GNEXDIST_JOB_H
#define GNEXDIST_JOB_H

#include <string>
#include <vector>

#include "gui_kit_messages.h"
#include "small_calc_shell.h"
#include "latx_atoms.h"
#include "latx_crystal_metrics.h"
#include "latx_crystallographic_symmetry.h"
#include "latx_structure_files.h"

namespace gnexdist_job {

// A text of 130 characters.
inline std::string fixed(const std::string& text) { return text + std::string(130 - text.size(), ' '); }

// The bond-distance job: the content of its input file, at its reset values.
struct Bond_Job_Type {
  std::string title = std::string(80, ' ');
  std::string cell_text = std::string(130, ' ');
  std::string space_group = std::string(80, ' ');
  int atom_count = 0;
  std::vector<std::string> atom_lines;            // 130 characters each
  int bv_count = 0;
  std::vector<std::string> bv_lines;              // 80 characters each
  int tdw_count = 0;
  std::vector<std::string> tdw_lines;             // 80 characters each
  bool distances_on = false;
  bool restraints_on = false;
  std::string restraints_file = fixed("LATX_Restraints.tpcr");
  // The limits in the layout that reading them from a file gives them (2f8.3, 2f6.3, f8.3), so that
  // a job saved with them reads back to the same text.
  std::string restraint_limits_text = fixed("   2.500  95.000");
  std::string distance_limits_text = fixed(" 3.200 0.000");
  std::string tolerance_text = fixed("  30.000");
  int map_kind = 0;                               // 1 bond-valence map, 2 energy landscape, 3 no map
  std::string map_spec = std::string(130, ' ');
  bool soft_bvs_on = false;
  int ascii_map_kind = 0;                         // 1 none, 2 x,y,z,Energy, 3 Densivue
  latx_structure_files::File_List_Type file_lines;  // the lines of the last file read
  small_calc_shell::Unread_Lines unread;          // what the form could not take of that file
};

// The program's state besides the job.
struct Gnexdist_State {
  std::string job_code = std::string(150, ' ');   // field 1002
  std::string job_stem = std::string(150, ' ');   // the chosen name with its folder, without extension (150 at least)
  std::string working_dir_text = std::string(256, ' ');
  std::string quarvel_dir = std::string(256, ' ');
  std::string settings_file = std::string(150, ' ');
  std::string vesta_path = std::string(256, ' ');
  std::string os_code = "LINU";
  char path_sep = '/';
  bool check_failed = false;
};

// ---------------------------------------------------------------- module state

inline Bond_Job_Type job;
inline Gnexdist_State state;
inline gui::MessageRecord event;

// ---------------------------------------------------------------- the job file

// The record at its reset values; the code, stem and working-directory text blank, no failed check.
void Reset_Bond_Job();
// Fills the record from code + ".cfl" in the current directory; false, with the message shown and
// the record as it was, when the file cannot be read or holds no atom. A line the form cannot
// take (an unknown keyword, numbers it cannot read, a text longer than its field) is kept in
// the record's unread lines, as is the whole file when it cannot be read: the writers ask first.
bool Read_Bond_Job(const std::string& code);
// The lines of the job's input file, as Write_Bond_Job writes them.
std::vector<std::string> bond_job_lines();
// Writes the record to code + ".cfl" in the current directory, replacing a file there.
void Write_Bond_Job(const std::string& code);
// Writes code + "_cfl.cfl" for the structure read from code + ".cif".
void Write_Imported_Job(const std::string& code, const latx_crystal_metrics::Cell_Type& cell,
                        const latx_crystallographic_symmetry::Space_Group_Type& spg,
                        const latx_atoms::Atom_List_Type& atoms);

}  // namespace gnexdist_job

#endif
