// Initial state of the program-wide records, the stop state and the writers
// of the output channels.
#include "irreps_records.h"

#include "runtime_iostat.h"
#include "runtime_units.h"

namespace irreps_records {

// Puts back the values that the header's initialisers give, by assignment and fill, so every array
// keeps its bounds and every text its width in blanks. Input_Name and Input_Note are not touched,
// so input_error can still name the file after a reset.
void init_irreps_records() {
  Title.assign(132, ' ');
  Spg_Symbol.assign(20, ' ');
  Gen_List.assign(120, ' ');
  Kvec = {};
  Kvec_Label.assign(5, ' ');
  Polar_Vectors = 1;
  Reduce_To_Cell = Spgr_Given = Gen_Known = Kvec_Given = Basir_Given = false;
  Atoms_Given = Too_Many_Sites = Irreps_Given = Full_Group_IR = K_Equiv_MinusK = false;
  SpG = latx_crystallographic_symmetry::Space_Group_Type{};
  Lat_Symbol.assign(1, ' ');
  Gk = latx_kvector_groups::Group_K_Type{};

  N_Sites = 0;
  Site_Natoms.fill(0);
  Site_Atom_Name.fill(std::string(8, ' '));
  Site_Atom_Pos.fill({});
  Site_Atom_Oper.fill(std::string(60, ' '));
  Site_Atom_Symb.fill(std::string(60, ' '));

  N_Oper = 0;
  Oper_Rot.fill({});
  Oper_Trans.fill({});
  Oper_Name.fill(std::string(10, ' '));
  Oper_Phase.fill(0.0f);
  Oper_Symbol.fill(std::string(30, ' '));
  Det_Rot.fill(0);

  N_Irreps = 0;
  Irrep_Dim.fill(0);
  Irrep_Mod.fill(0.0f);
  Irrep_Phase.fill(0.0f);
  Irrep_Char_Re.fill(0.0f);
  Irrep_Char_Im.fill(0.0f);

  Image_Atom.fill(0);
  Return_Vec.fill({});
  Phase_kR.fill(0.0f);
  Vec_Rep.fill({});
  Char_V.fill(0.0f);
  Char_P_Re.fill(0.0f);
  Char_P_Im.fill(0.0f);
  Phase_Sign.fill(' ');

  N_Nu_Mag.fill(0);
  N_Nu_Perm.fill(0);

  Run_Stopped = false;
  Stop_Status = 0;
}

std::string input_error(int line, std::string_view text) {
  return " => Error in " + Input_Name + ", line " + std::to_string(line) + ": " + std::string(text);
}

bool runs_into_column(std::string_view line, std::size_t col) {
  // Columns count from 1 and one outside the line counts as blank, so col = 1 gives false. In "ABC
  // 12", col 3 gives true (B and C are filled) and col 5 gives false (column 4 is blank).
  const auto filled = [&](std::size_t c) { return c >= 1 && c <= line.size() && line[c - 1] != ' '; };
  return filled(col - 1) && filled(col);
}

void stop_program(int status) {
  Run_Stopped = true;
  // A status of 0 becomes 1, so a stopped run cannot end with the code of a successful one. A
  // later call overwrites the status.
  Stop_Status = status != 0 ? status : 1;
}

void write_to_unit(int unit, std::string_view line) {
  // The flag is set here and not cleared by a later good write or by init_irreps_records, so one
  // failed line marks the whole run.
  if (runtime_units::write_line(unit, line) != runtime_iostat::iostat_ok) Output_Failed = true;
}

void write_listing(std::string_view line) { write_to_unit(Listing_Unit, line); }
void write_block(std::string_view line) { write_to_unit(Block_Unit, line); }
void write_console(std::string_view line) { write_to_unit(Console_Unit, line); }

void write_both(std::string_view line) {
  write_console(line);
  write_listing(line);
}

}  // namespace irreps_records
