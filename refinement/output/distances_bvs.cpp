// The distance, angle and bond-valence step of a phase: the refined structure
// is written as a CFL file, read back through the library's structure-file
// reader, and handed to the library's geometry and bond-valence routines,
// which fill the phase's .dis listing and its optional files.
#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "control_model.h"
#include "final_output.h"
#include "final_output_internal.h"
#include "latx_atoms.h"
#include "latx_bond_valence.h"
#include "latx_crystal_metrics.h"
#include "latx_crystallographic_symmetry.h"
#include "latx_geometry.h"
#include "latx_math_general.h"
#include "latx_string_utilities.h"
#include "latx_structure_files.h"
#include "run_control.h"
#include "run_messages.h"
#include "runtime_units.h"
#include "work_arrays.h"

namespace final_output {

namespace {

using namespace control_model;
using latx_string_utilities::trim;
namespace lbv = latx_bond_valence;

// A value of the file with its deviation, left-adjusted, without trailing
// blanks; only a plain value (no deviation) keeps the blank before a value
// that is not negative.
std::string cfl_number(float value, float sigma) {
  std::string text(20, ' ');
  latx_string_utilities::setnum_std(value, sigma, text);
  text = text.substr(0, text.find_last_not_of(' ') + 1);
  if (text.find('(') != std::string::npos && text.starts_with(' ')) text.erase(0, 1);
  return text;
}

// The value with the deviation of refined parameter k (plain value when k is 0).
std::string value_text(float value, int k) {
  const float sigma = k > 0 && work_arrays::SVALX.size() > 0 && k <= work_arrays::SVALX.ubound(1)
                          ? work_arrays::SVALX(k) : 0.0f;
  return cfl_number(value, sigma);
}

// The atom line of atom a of a phase: label, species and x, y, z, Biso, Occ
// at fixed columns, the occupancy occ as the structure takes it. An atom of
// anisotropic displacements has the B of its whole tensor there, 8 pi^2 Ueq
// of its betas and B, as its CIF gives Ueq: its B alone is only what the
// tensor adds to the betas.
std::string atom_line(const Atom_Type& a, const latx_crystal_metrics::Cell_Type& cell, const std::string& species,
                      float occ) {
  std::string line = "Atom " + a.Atom.substr(0, 6);
  line.resize(11, ' ');
  line += " " + species.substr(0, 4);
  static constexpr int Start[5] = {19, 33, 47, 61, 75};
  for (int s = 1; s <= 5; ++s) {
    line.resize(Start[s - 1] - 1, ' ');
    float u = 0.0f, su = 0.0f;
    std::string adp_type;
    if (s == 4 && Atom_U_Iso(a, cell, u, su, adp_type) && adp_type == "Uani") {
      constexpr float Eight_Pi2 = 78.956835f;
      line += cfl_number(Eight_Pi2 * u, Eight_Pi2 * su);
    } else {
      line += value_text(s == 5 ? occ : a.Atom_Par(s), a.Atom_Lcode(s));
    }
  }
  return line;
}

// The bond-valence species name of atom a of phase ph, or its chemical type.
std::string species_of(const Phase_Type& ph, const Atom_Type& a, bool bvs) {
  if (!bvs) return a.Typ;
  if (a.Spc >= 1 && a.Spc <= ph.N_cations) return ph.Cation_Name(a.Spc);
  const int k = a.Spc - ph.N_cations;
  if (k >= 1 && k <= ph.N_anions) return ph.Anion_Name(k);
  return a.Typ;
}

// Writes CODE_n.cfl; false when the group is unknown (the file then says so).
bool write_cfl(int n, const std::string& name, bool bvs) {
  const Phase_Type& ph = Phases(n);
  int u = -1;
  latx_string_utilities::get_logunit(u);
  if (u < 1 || !Open_Replace(u, name)) return false;
  const auto w = [u](const std::string& line) { runtime_units::write_line(u, line.substr(0, line.find_last_not_of(' ') + 1)); };
  w("!");
  w("Title  CFL-file generated from Quarvel for phase: " + ph.Phase_Name);
  w("!");
  const auto& cell = Cells.Phase_Cell(n);
  std::string cell_line = "Cell  ";
  for (int j = 0; j < 6; ++j) {
    const float v = j < 3 ? cell.lengths[j] : cell.angles[j - 3];
    const float s = j < 3 ? cell.lengths_std[j] : cell.angles_std[j - 3];
    cell_line += " " + cfl_number(v, s);
  }
  w(cell_line);
  w("!");
  std::string symbol = trim(ph.Space_Group.HM_Symb);
  if (symbol.empty()) symbol = trim(ph.SpG_Symbol);
  if (symbol.find("unknown") != std::string::npos) {
    w(" Space group unknown! Calculation impossible!");
    w(" In a future release the user-given symmetry operators will be used");
    runtime_units::close(u);
    return false;
  }
  w("SpGR  " + symbol);
  w("!");
  if (ph.Nat > 0) {
    w("!  Atom-strings in the order: Label, Species, x, y, z, Biso, Occ [,2*Spin, charge]");
    const int offset = Atom_Offset(n);
    const latx_atoms::Occupancy_Factor factor = Phase_Occupancies(n);
    for (int i = 1; i <= ph.Nat; ++i) {
      const Atom_Type& a = Atoms(offset + i);
      w(atom_line(a, cell, species_of(ph, a, bvs), Written_Occupancy(factor, n, i)));
    }
    w("!");
  }
  w("!   Nexdist instructions ");
  if (ph.Jdi == 3) {
    runtime_units::write_line(u, "DISTANCE ");
    runtime_units::write_line(u, "RESTRAINTS ");
  }
  put(u, "(A,2F8.4)", "DMAX ", ph.Max_dst, ph.Max_ang);
  put(u, "(A,F8.4)", "TOL  ", ph.Tolerance);
  runtime_units::close(u);
  return true;
}

// The banner and the echo of the generated file at the head of the .dis file.
void dis_head(int u, const latx_structure_files::File_List_Type& lines) {
  const auto w = [u](const std::string& line) { runtime_units::write_line(u, line); };
  w("");
  w("");
  w("                      ==============================");
  w("                      ====== PROGRAM NEXDIST ======");
  w("                      ==============================");
  w("    ***********************************************************************");
  w("    * Distances, angles and Bond-Valence Sums from  *.cfl or *.cif files  *");
  w("    ***********************************************************************");
  w("");
  w("");
  w(" => Content of the Quarvel generated CFL file: ");
  w("");
  for (int i = 1; i <= lines.nlines; ++i) w("         " + trim(lines.line(i)));
  w("");
  put(u, "(A,I9,F10.3)", " => PARVAL (Numfile/Temperature): ", run_control::Sequential_Run_Count + 1, Patterns(1).Temp);
  w("");
}

// Says in the run's listing and on the screen why the bond-valence sums of
// phase n, and with them (what) the step, gave nothing: the message of the
// bond-valence routines, which the .dis file holds too.
void bvs_failed(int n, const std::string& base, const std::string& what) {
  // the message with its padded label closed up
  std::string message;
  std::istringstream words(lbv::err_bondval_mess);
  for (std::string word; words >> word;) message += (message.empty() ? "" : " ") + word;
  const std::string lines[] = {
      " => Phase " + std::to_string(n) + ": " + what + " not calculated (" + base + ".dis): " + message,
      " => The bond-valence sums (BVS) take the ion of each atom (its Spc) among the cation and anion names of the "
      "phase, each with its charge: PB+2, S+6, O-2"};
  for (const std::string& line : lines) {
    put(Listing_Unit, "(A)", line);
    run_messages::Put_Message(line);
  }
}

// Closes the unit when it is open.
void close_unit(int u) {
  if (u >= 1 && runtime_units::unit_opened(u)) runtime_units::close(u);
}

}  // namespace

void Distances_And_Bvs(int n) {
  const Phase_Type& ph = Phases(n);
  latx_math_general::set_epsg(0.001f);
  const std::string base = Code_Name() + "_" + std::to_string(n);
  const std::string restraints = "LATX_Restraints_" + std::to_string(n) + ".tpcr";
  const bool bvs = ph.BVS_Key.substr(0, 3) == "BVS";
  int dis = 0, cif = 0;
  lbv::BVS_Atom_List_Type A;
  const auto finish = [&] {
    close_unit(dis);
    close_unit(cif);
    lbv::Deallocate_BVS_Atom_List(A);
    latx_math_general::set_epsg_default();
  };

  if (std::abs(ph.Jbt) != 6 && !write_cfl(n, base + ".cfl", bvs)) {
    finish();
    return;
  }
  latx_crystal_metrics::Cell_Type cell;
  latx_crystallographic_symmetry::Space_Group_Type spg;
  latx_atoms::Atom_List_Type atoms;
  latx_structure_files::File_List_Type lines;
  latx_structure_files::Read_Structure_File(base + ".cfl", cell, spg, atoms, "CFL", std::nullopt, nullptr, &lines);
  if (latx_structure_files::err_strfiles) {
    const std::string message = trim(latx_structure_files::err_strfiles_mess);
    run_messages::Put_Message(message);
    put(Listing_Unit, "(/,A,/,A,/)", " => " + message, " => PROGRAM NEXDIST finished in error!");
    finish();
    return;
  }
  latx_string_utilities::get_logunit(dis);
  if (dis < 1 || !Open_Replace(dis, base + ".dis")) {
    dis = 0;
    put(Listing_Unit, "(A)", " => Error opening the file: " + base + ".dis," +
                                 " probably there are two instances of the program running simultaneuously");
    put(Listing_Unit, "(A)", " => No calculation of distances/angles/BVS have been performed ");
    finish();
    return;
  }
  if (Job_Options.Rpa == -1) {
    latx_string_utilities::get_logunit(cif);
    if (cif < 1 || !Open_Replace(cif, base + "_dis.cif")) cif = 0;
    // the geometry loops stand in a data block of their own, named after the phase's files
    if (cif != 0 && ph.Jdi == 3) runtime_units::write_line(cif, "data_" + Cif_Block_Name(base + ".cif"));
  }
  dis_head(dis, lines);
  latx_crystal_metrics::write_crystal_cell(cell, dis);
  const bool full = true;
  latx_crystallographic_symmetry::write_spacegroup(spg, dis, &full);
  latx_atoms::Write_Atom_List(atoms, std::nullopt, dis);

  if (bvs) {
    lbv::init_err_bondval();
    lbv::Allocate_BVS_Atom_List(atoms.natoms, A);
    for (int i = 1; i <= atoms.natoms; ++i) A.Atoms(i) = atoms.atoms(i);
    lbv::Set_Species_List(A, spg.Multiplicity, ph.Tolerance);
    if (!lbv::err_bondval) lbv::Set_BVS_Tables(A);
    if (lbv::err_bondval) {
      put(dis, "(A,/,/,A)", trim(lbv::err_bondval_mess), " => PROGRAM NEXDIST finished in error!");
      bvs_failed(n, base, "distances and bond-valence sums");
      finish();
      return;
    }
  }

  latx_geometry::init_err_geom();
  if (ph.Jdi == 3) {
    int tpcr = -1;
    latx_string_utilities::get_logunit(tpcr);
    latx_geometry::Calc_Distances_Angles_Sigma(ph.Max_dst, ph.Max_ang, cell, spg, atoms, dis, tpcr,
                                               cif ? std::optional<int>(cif) : std::nullopt, restraints);
    close_unit(tpcr);
  } else {
    latx_geometry::Calc_Distances_Angles_Sigma(ph.Max_dst, ph.Max_ang, cell, spg, atoms);
  }
  if (latx_geometry::geom_error_flag) {
    const std::string message = trim(latx_geometry::geom_error_message);
    put(dis, "(/,A)", message);
    run_messages::Put_Message(message);
  }
  if (bvs) {
    lbv::Calc_BVS(A, dis, std::nullopt, {}, base);
    if (lbv::err_bondval) {
      put(dis, "(/,A)", trim(lbv::err_bondval_mess));
      bvs_failed(n, base, "bond-valence sums");
    }
  }
  finish();
}

}  // namespace final_output
