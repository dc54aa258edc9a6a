// pcrmake: a new control file with one pattern and one phase per structure,
// from a CIF file or from a buffer file (.buf) that lists up to 16 structure
// files (CFL, CIF, control-file or SHELX). The control-file model is reset to
// its defaults, given the starting values of a new job, filled with the cell,
// space-group symbol and atoms of every structure and written by the
// control-file writer to the input's base name followed by ".pcr".
//
// Usage: pcrmake FILE [IRF [RESFILE]]
#include <cstdio>
#include <algorithm>
#include <array>
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "control_defaults.h"
#include "control_model.h"
#include "control_reader.h"
#include "control_writer.h"
#include "latx_atoms.h"
#include "latx_crystal_metrics.h"
#include "latx_crystallographic_symmetry.h"
#include "latx_string_utilities.h"
#include "latx_structure_files.h"
#include "run_dimensions.h"
#include "run_files.h"
#include "runtime_format.h"
#include "runtime_iostat.h"
#include "runtime_options.h"
#include "runtime_system.h"
#include "runtime_units.h"

namespace {

namespace lsu = latx_string_utilities;
namespace lsf = latx_structure_files;
namespace cm = control_model;

constexpr int Max_Phases = 16;
constexpr int Pcr_Unit = 1;
constexpr int Buffer_Unit = 2;

std::array<std::string, Max_Phases + 1> File_Table;  // 0: the argument; 1..Nph: the structure files
bool Phase_Error = false;
// wide enough for the reasons the library gives with their texts
constexpr std::size_t Error_Width = 512;
std::string Error_Text(Error_Width, ' ');
latx_crystal_metrics::Cell_Type Work_Cell;

void say(std::string_view line) { runtime_units::write_line(6, line); }

// Why the file that the run reads cannot be read, said after its name: it is
// missing, a folder, or a file that the system does not open for reading
// (with the system's reason); empty when it can be read.
std::string unreadable(const std::string& name) {
  namespace fs = std::filesystem;
  std::error_code ec;
  const fs::file_status status = fs::status(runtime_system::native_path(name), ec);
  if (fs::is_directory(status)) return "is a directory, not a file";
  if (!fs::exists(status)) return "does not exist";
  constexpr int Probe_Unit = 3;
  runtime_units::open_options options;
  options.status = "old";
  options.action = "read";
  std::string message;
  if (runtime_units::open(Probe_Unit, name, options, &message) != runtime_iostat::iostat_ok)
    return "cannot be read: " + lsu::trim(message);
  runtime_units::close(Probe_Unit);
  return {};
}

[[noreturn]] void stop(std::string_view line, int status) {
  say(line);
  std::exit(runtime_units::exit_status(status));
}

// The atom name of mode "F": the label without the first occurrence of each digit 1 to 9.
std::string name_without_digits(std::string label) {
  for (char d = '1'; d <= '9'; ++d)
    if (const std::size_t p = label.find(d); p != std::string::npos) label.erase(p, 1);
  return lsu::trim(label).substr(0, 6);
}

// Whether the numbers of an atom that go into the control file are finite.
bool finite_atom(const latx_atoms::Atom_Record_Type& a) {
  const auto finite = [](float v) { return std::isfinite(v); };
  return std::all_of(a.x.begin(), a.x.end(), finite) && std::all_of(a.u.begin(), a.u.end(), finite) &&
         finite(a.occ) && finite(a.biso);
}

// The cell edges that a control file takes from a structure: from 1e-5 to
// 1000 A, the range of the cell dialogs of the suite. A longer edge (a
// length of 3.4e38 that a 32-bit real holds) or a shorter one (which the
// cell line's six decimals write as 0) would be written into a control file
// that the refinement refuses or cannot index.
constexpr float Min_Cell_Length = 1.0e-5f, Max_Cell_Length = 1000.0f;

// What is wrong with the edges of the cell read, named as the file of the
// extension names them (the CIF items with their lines, the a, b, c of a CELL
// line); empty when each lies within the range above.
std::string cell_length_fault(const std::string& extension) {
  static const char* const cif_items[] = {"_cell_length_a", "_cell_length_b", "_cell_length_c"};
  static const char* const letters[] = {"a", "b", "c"};
  for (std::size_t k = 0; k < 3; ++k) {
    const float v = Work_Cell.lengths[k];
    if (v >= Min_Cell_Length && v <= Max_Cell_Length) continue;
    const bool cif = extension == "cif";
    const std::string item = cif ? std::string("The cell length ") + cif_items[k]
                                 : std::string("The cell length ") + letters[k] + " of the CELL line";
    const std::string line = cif ? " (line " + runtime_format::free_form(lsf::CIF_Cell_Lines[k]) + ")" : "";
    return item + " = " + lsu::trim(runtime_format::free_form(v)) + " is " +
           (v > Max_Cell_Length ? "beyond 1000 A" : "below 0.00001 A") + ": no cell edge of a refinement" + line;
  }
  return {};
}

// Whether the group's symbol builds the group again, each operator the same
// up to a lattice translation: a control file that gives the group by its
// symbol alone gives it whole.
bool symbol_builds_group(const latx_crystallographic_symmetry::Space_Group_Type& spg) {
  namespace sym = latx_crystallographic_symmetry;
  sym::Space_Group_Type again;
  sym::Set_SpaceGroup(lsu::trim(spg.HM_Symb), again);
  if (sym::err_symm || again.Multiplicity != spg.Multiplicity) return false;
  const auto same = [](const sym::Sym_Oper_Type& a, const sym::Sym_Oper_Type& b) {
    if (a.Rot_Mat != b.Rot_Mat) return false;
    for (int k = 0; k < 3; ++k) {
      const float d = a.Transl[k] - b.Transl[k];
      if (std::abs(d - std::round(d)) > 1.0e-4f) return false;
    }
    return true;
  };
  for (int i = 1; i <= spg.Multiplicity; ++i) {
    bool found = false;
    for (int j = 1; j <= again.Multiplicity && !found; ++j) found = same(spg.SymOp(i), again.SymOp(j));
    if (!found) return false;
  }
  return true;
}

// Empty unless the group's centring is of no lattice letter (Z: a translation
// of a third along c alone), which a control file cannot give: its phase
// takes the centring translations of the letter its symbol line begins with.
std::string centring_fault(const latx_crystallographic_symmetry::Space_Group_Type& spg) {
  namespace sym = latx_crystallographic_symmetry;
  if (lsu::trim(spg.Latt_Symb) != "Z") return {};
  std::string translations;
  for (int l = 2; l <= spg.Num_Latt; ++l) {
    std::string text;
    sym::get_symsymbi(spg.SymOp(1).Rot_Mat, {spg.Latt_trans(1, l), spg.Latt_trans(2, l), spg.Latt_trans(3, l)}, text);
    translations += (l == 2 ? "" : ", ") + lsu::trim(text);
  }
  return "The centring translations of its group (" + translations +
         ") are of no lattice letter P, A, B, C, I, R or F, by which a control file gives a centring: no control "
         "file holds the group";
}

// Gives the phase the group by its operators, for a group that no symbol of
// the tables names in its setting (an origin off the tabulated one, say):
// Isy -1 and one operator line per operator of the reduced set, the centring
// given by the lattice letter that the symbol line begins with and an
// inversion at the origin by Cen 2; the reader adds both. The symbol line
// keeps the symbol read, or the lattice letter alone when that symbol begins
// with another letter.
void set_group_by_operators(cm::Phase_Type& phase, const latx_crystallographic_symmetry::Space_Group_Type& spg) {
  const std::string letter = lsu::trim(spg.Latt_Symb).empty() ? "P" : lsu::trim(spg.Latt_Symb);
  const std::string symbol = lsu::trim(lsu::adjustl(spg.HM_Symb));
  lsu::assign_text(phase.SpG_Symbol, !symbol.empty() && symbol.substr(0, 1) == letter ? symbol : letter);
  phase.Isy = -1;
  phase.Hall_Flag = 2;
  phase.Cen = spg.Centre_Kind == 2 ? 2 : 1;
  phase.Laue = latx_crystallographic_symmetry::get_laue_num(spg.Laue_Symb);
  phase.MagMat = 0;
  phase.Nsym = spg.Multiplicity / (std::max(spg.Num_Latt, 1) * phase.Cen);
  phase.N_Sym_Lines = phase.Nsym;
  for (int n = 1; n <= phase.Nsym; ++n) lsu::assign_text(phase.Sym_Lines(n), "SYMM " + lsu::trim(spg.SymopSymb(n)));
}

// Fills phase slot i from the structure file; the naming mode "N" takes the
// first six characters of each label, "F" the label without its digits 1 to 9.
void Set_Phase_From_Structure_File(int i, const std::string& name, char mode) {
  Phase_Error = false;
  Error_Text = std::string(Error_Width, ' ');
  latx_atoms::Atom_List_Type atoms;
  latx_crystallographic_symmetry::Space_Group_Type spg;
  const std::string file = lsu::trim(name);
  const std::size_t dot = file.rfind('.');
  if (dot == std::string::npos) {
    Phase_Error = true;
    lsu::assign_text(Error_Text, "Impossible to detect the type of atoms data");
    return;
  }
  const std::string ext = lsu::fit_width(file.substr(dot + 1, 3), 3);
  const std::string lower = lsu::l_case(ext);
  const bool known = lower == "cfl" || lower == "cif" || lower == "pcr" || lower == "ins" || lower == "res";
  if (const std::string why = known ? unreadable(file) : std::string(); !why.empty()) {
    Phase_Error = true;
    lsu::assign_text(Error_Text, "The file " + file + " " + why);
    return;
  }
  bool read = false;
  if (lower == "cfl" || lower == "cif" || lower == "pcr") {
    lsf::Read_Structure_File(file, Work_Cell, spg, atoms, ext);
    read = true;
  } else if (lower == "ins" || lower == "res") {
    lsf::Read_Structure_File(file, Work_Cell, spg, atoms, "shx");
    read = true;
  }
  if (read && lsf::err_strfiles) {
    Phase_Error = true;
    lsu::assign_text(Error_Text, file + ": " + lsu::trim(lsu::adjustl(lsf::err_strfiles_mess)));
    return;
  }
  // The occupancies as the other readers take them: a negative one is
  // refused (the reader names its atom and line); the control file gets those
  // of the reader, the site fraction m/M times a factor times the chemical
  // occupancy (for a CIF the chemical occupancy times m/M), and a factor
  // other than 1, which the refinement takes from the fullest site as the
  // readers do, is said with that site.
  if (!lsf::cfl_occupancy_refusal.empty()) {
    Phase_Error = true;
    lsu::assign_text(Error_Text, file + ": " + lsf::cfl_occupancy_refusal);
    return;
  }
  // How the symmetry operators of a CIF gave the group used, and the sites of its atoms, are said.
  if (read)
    for (const auto* notes : {&lsf::CIF_Group_Notes, &lsf::CIF_Site_Notes})
      for (const std::string& note : *notes) say(" => " + file + ": " + lsu::trim(lsu::adjustl(note.substr(3))));
  // So are the atoms of a SHELX file's residues named apart; an atom whose
  // SFAC number names no species of the SFAC line has no species to refine.
  if (lower == "ins" || lower == "res") {
    for (const std::string& note : lsf::SHELX_Residue_Notes) say(" => " + file + ": " + note);
    const std::vector<int>& lines = lsf::Atom_Lines_Read();
    for (int k = 1; k <= atoms.natoms; ++k) {
      if (!lsu::is_blank(atoms.atoms(k).chem_symbol)) continue;
      Phase_Error = true;
      const std::size_t at = static_cast<std::size_t>(k - 1);
      lsu::assign_text(Error_Text, file + ": the atom " + lsu::trim(atoms.atoms(k).label) +
                                       (at < lines.size() ? " of line " + std::to_string(lines[at]) : std::string()) +
                                       " has an SFAC number (field 2) that names no species of the SFAC line");
      return;
    }
  }
  if (const std::string note = read ? lsf::Occupancy_Factor_Note(spg, atoms) : std::string(); !note.empty())
    say(" => " + file + ": " + lsu::trim(lsu::adjustl(note.substr(3))));
  if (const std::string fault = read ? cell_length_fault(lower) : std::string(); !fault.empty()) {
    Phase_Error = true;
    lsu::assign_text(Error_Text, file + ": " + fault);
    return;
  }
  if (const std::string fault = read ? centring_fault(spg) : std::string(); !fault.empty()) {
    Phase_Error = true;
    lsu::assign_text(Error_Text, file + ": " + fault);
    return;
  }
  cm::Phase_Type& phase = cm::Phases(i);
  lsu::assign_text(phase.Phase_Name, file);
  if (!read) return;
  phase.Nat = atoms.natoms;
  const int offset = cm::Atom_Offset(i);
  if (offset + atoms.natoms > run_dimensions::NATS) {
    Phase_Error = true;
    lsu::assign_text(Error_Text, "Too many atoms in the structures: the control file holds " +
                                     std::to_string(run_dimensions::NATS));
    phase.Nat = 0;
    return;
  }
  // Labels longer than the six characters of mode "N" are cut apart from
  // the others (Fe_octahedral_1 and Fe_octahedral_2 would both be Fe_oct),
  // and a label that an atom before it has is numbered (the second Ni is
  // Ni_2): each atom has a name of its own, each rename said.
  std::vector<std::string> labels;
  for (int k = 1; k <= atoms.natoms; ++k) labels.push_back(lsu::trim(atoms.atoms(k).label));
  const std::vector<std::string> names = lsf::Labels_Apart(labels, 6);
  for (int k = 1; k <= atoms.natoms; ++k) {
    const latx_atoms::Atom_Record_Type& a = atoms.atoms(k);
    const std::string& label = labels[static_cast<std::size_t>(k - 1)];
    const std::string& named = names[static_cast<std::size_t>(k - 1)];
    if (mode == 'N' && named != label.substr(0, 6) && label.size() > 6)
      say(" => The atom " + label + " of " + file + " is named " + named +
          " in the control file: its first six characters name another atom");
    else if (mode == 'N' && named != label)
      say(" => The atom " + label + " (atom " + std::to_string(k) + ") of " + file + " is named " + named +
          " in the control file: an atom before it is named " + label + " too");
    if (!finite_atom(a)) {
      Phase_Error = true;
      lsu::assign_text(Error_Text, "The atom " + lsu::trim(a.label) + " of " + file +
                                       " has a coordinate, occupancy or displacement that is not a finite number");
      phase.Nat = 0;
      return;
    }
    cm::Atom_Type& slot = cm::Atoms(offset + k);
    if (mode == 'N') lsu::assign_text(slot.Atom, named);
    if (mode == 'F') lsu::assign_text(slot.Atom, name_without_digits(a.label));
    lsu::assign_text(slot.Typ, a.chem_symbol);
    for (int c = 1; c <= 3; ++c) slot.Atom_Par(c) = a.x[static_cast<std::size_t>(c - 1)];
    slot.Atom_Par(5) = a.occ;
    if (a.thermal_kind == "aniso") {
      slot.N_t = 2;
      // The readers give betas (the CIF and CFL readers convert U and B to
      // them); only values still in another form are converted.
      latx_crystal_metrics::tensor6 betas = a.u;
      if (a.u_kind == "u_ij") betas = latx_crystal_metrics::convert_u_betas(a.u, Work_Cell);
      if (a.u_kind == "b_ij") betas = latx_crystal_metrics::convert_b_betas(a.u, Work_Cell);
      for (int e = 0; e < 6; ++e) slot.Atom_Par(13 + e) = betas[static_cast<std::size_t>(e)];
      // A control file's Biso acts beside its betas; the others' B is that of the betas.
      slot.Atom_Par(4) = lower == "pcr" ? a.biso : 0.0f;
    } else {
      slot.N_t = 0;
      slot.Atom_Par(4) = a.biso < 0.005f ? 1.0f : a.biso;
    }
  }
  cm::Phase_Pattern_Type& kp = cm::Phase_Patterns(i, 1);
  const float cell[6] = {Work_Cell.lengths[0], Work_Cell.lengths[1], Work_Cell.lengths[2],
                         Work_Cell.angles[0],  Work_Cell.angles[1],  Work_Cell.angles[2]};
  for (int e = 1; e <= 6; ++e) kp.Cell_Par(e) = kp.Prof_Par(5 + e) = cell[e - 1];
  if (symbol_builds_group(spg))
    lsu::assign_text(phase.SpG_Symbol, spg.HM_Symb);
  else
    set_group_by_operators(phase, spg);
}

void set_starting_values(int nph, int irf) {
  cm::Head.Single_Layout = true;
  cm::Job_Options_Type& job = cm::Job_Options;
  job.Nph = nph;
  job.Dum = job.NLI = job.Rpa = job.Sym = job.Sho = 0;
  job.Pcr = 1;
  job.Opt = false;
  job.Aut = true;
  cm::Calc.Chi2_Current = 99999.0f;
  cm::For_Each_Pattern([irf](cm::Pattern_Type& pat) {
    pat.Job = pat.Nsc = pat.Iwg = pat.Ls1 = pat.Ls2 = pat.Ls3 = pat.Hkl = pat.Fou = pat.Ana = 0;
    pat.Npr = 7;
    pat.Nba = -5;
    pat.Nex = 2;
    pat.Nor = 1;
    pat.Prf = 3;
    pat.Ins = 10;
    pat.Res = irf;
  });
  cm::Pattern_Type& p1 = cm::Patterns(1);
  p1.Thmin = 4.0f;
  p1.Step = 0.02f;
  p1.Thmax = 120.0f;
  p1.Wdt = 15.0f;
  p1.Cthm = 0.0f;
  p1.muR(1) = p1.muR(2) = 0.0f;
  p1.AsyLim = 180.0f;
  p1.Rpolarz = 0.0f;
  p1.Glb_Par(14) = 100.0f;
  for (int k = 1; k <= Max_Phases; ++k) {
    cm::Phases(k).Nat = 0;
    cm::Phases(k).Jbt = 0;
    for (int p = 1; p <= run_dimensions::Max_Patterns; ++p) {
      cm::Phase_Patterns(k, p).Npr = 7;
      cm::Phase_Patterns(k, p).Irf = 0;
    }
    cm::Phase_Pattern_Type& kp = cm::Phase_Patterns(k, 1);
    kp.Cont = 1;
    kp.Prof_Par(1) = 0.001f;
    kp.Prof_Par(12) = 1.0f;
  }
}

}  // namespace

namespace {

constexpr const char* Usage = R"(Usage: pcrmake FILE [IRF [RESFILE]]
  Writes a new control file with one pattern and one phase per structure,
  FILE.pcr, from a CIF file or from a buffer file (.buf) that lists up to
  16 structure files (CFL, CIF, control-file or SHELX).
)";

}  // namespace

int main(int argc, char** argv) {
  if (runtime_options::answered(argc, argv, Usage)) return 0;
  runtime_system::set_command_line(argc, argv);
  const char* usage = " => The program should be invoked with the name of a CIF file or a buffer file!";
  const int nargs = runtime_system::command_argument_count();
  if (nargs == 0) stop(usage, 1);
  File_Table[0] = runtime_system::get_command_argument(1);
  int nph = 0;
  std::size_t p = File_Table[0].find(".buf");
  if (p != std::string::npos) {
    runtime_units::open_options options;
    options.status = "old";
    options.action = "read";
    std::string message;
    if (runtime_units::open(Buffer_Unit, File_Table[0], options, &message) != runtime_iostat::iostat_ok)
      stop(" => Error opening the buffer file " + File_Table[0] + ": " + lsu::trim(message), 1);
    std::string line;
    while (nph < Max_Phases && runtime_units::read_line(Buffer_Unit, line) == runtime_iostat::iostat_ok) {
      File_Table[static_cast<std::size_t>(++nph)] = lsu::trim(line.substr(0, std::min<std::size_t>(line.size(), 256)));
      say(runtime_format::format_line("(A,I3,A,A)", " => Phase #", nph, "  file: ",
                                      File_Table[static_cast<std::size_t>(nph)]));
    }
    say(runtime_format::format_line("(A,I3)", " => TOTAL number of phases: ", nph));
    runtime_units::close(Buffer_Unit);
  } else if ((p = File_Table[0].find(".cif")) != std::string::npos) {
    File_Table[1] = File_Table[0];
    File_Table[0] = File_Table[0].substr(0, p);
    nph = 1;
  } else {
    stop(usage, 1);
  }
  const std::string title_source = File_Table[0];
  const std::string base = File_Table[0].substr(0, std::min(p, File_Table[0].size()));
  int irf = 0;
  std::string resolution_file;
  if (nargs >= 2) {
    resolution_file = runtime_system::get_command_argument(3);
    if (runtime_format::read_list(runtime_system::get_command_argument(2), irf) != runtime_iostat::iostat_ok)
      stop(" => Bad number for the IRF file !", 1);
  }
  // The control file names the resolution file for the refinement to read:
  // one that cannot be read is not written into it.
  if (irf != 0 && !lsu::is_blank(resolution_file))
    if (const std::string why = unreadable(lsu::trim(resolution_file)); !why.empty())
      stop(" => ERROR: the resolution file " + lsu::trim(resolution_file) + " " + why + ": the control file " + base +
               ".pcr is not written", 1);

  control_reader::Ask_Data_File = false;
  control_defaults::Reset_Control_Defaults();
  run_dimensions::NUM_PATT = 1;
  lsu::assign_text(run_files::Resolution_File_Name(1), resolution_file);
  lsu::assign_text(cm::Head.Title, "COMM  Phases extracted from file: " + lsu::trim(title_source));
  const std::string control_file = base + ".pcr";
  lsu::assign_text(run_files::codfil, control_file);
  lsu::assign_text(run_files::Data_File_Name(1), base);
  lsu::assign_text(run_files::Data_File_Ext(1), ".dat");
  set_starting_values(nph, irf);
  int failed = 0;
  for (int i = 1; i <= nph; ++i) {
    Set_Phase_From_Structure_File(i, File_Table[static_cast<std::size_t>(i)], 'N');
    if (Phase_Error) {
      say(" => ERROR: " + lsu::trim(Error_Text));
      ++failed;
    }
  }
  // A control file without a structure it was asked for is not written.
  if (failed > 0)
    stop(runtime_format::format_line("(A,I0,A,I0,A)", " => The control file " + control_file + " is not written: ",
                                     failed, " of the ", nph, " structures cannot be read"),
         1);
  runtime_units::open_options options;
  options.status = "replace";
  options.action = "write";
  std::string message;
  if (runtime_units::open(Pcr_Unit, control_file, options, &message) != runtime_iostat::iostat_ok)
    stop(" => Error opening the control file " + control_file + ": " + lsu::trim(message), 1);
  const bool no_irf = cm::Patterns(1).Res == 0;
  for (int k = 1; k <= Max_Phases; ++k) {
    cm::Phase_Pattern_Type& kp = cm::Phase_Patterns(k, 1);
    kp.Prof_Par(3) = no_irf ? 0.004133f : 0.0f;
    kp.Prof_Par(4) = no_irf ? -0.007618f : 0.0f;
    kp.Prof_Par(5) = no_irf ? 0.006255f : 0.0f;
    kp.Prof_Par(15) = no_irf ? 0.018961f : 0.0f;
  }
  control_writer::Write_Control_File();
  runtime_units::close(Pcr_Unit);
  if (lsu::findfmt_error != 0) stop(" => Error writing the control file " + control_file, 1);
  return runtime_units::exit_status(0);
}
