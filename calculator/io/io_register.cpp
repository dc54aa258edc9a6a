// The handlers of file import and export, registered with the command shell
// under the names its dispatchers use.
#include <algorithm>
#include <span>
#include <vector>

#include "calc_calcs.h"
#include "calc_cifout.h"
#include "calc_geometry.h"
#include "calc_io.h"
#include "calc_reflections.h"
#include "calc_settings.h"
#include "calc_shell.h"
#include "calc_state.h"
#include "latx_string_utilities.h"
#include "latx_structure_files.h"
#include "runtime_units.h"

namespace calc_io {

namespace cs = calc_state;
namespace lsu = latx_string_utilities;
namespace lsf = latx_structure_files;
using calc_shell::flag;
using calc_shell::write_screen_and_log;

namespace {

// The structure file whose structure is held, the last read whole: its name
// and kind, or two empty texts.
std::pair<std::string, std::string> first_source() {
  if (lsu::is_blank(cs::structure_source_name)) return {"", ""};
  return {lsu::trim(cs::structure_source_name), cs::structure_source_kind};
}

// The structure file just read whole is the source of the outputs after it.
void source_read(const std::string& name, const char* kind) {
  cs::structure_source_name = lsu::trim(name);
  cs::structure_source_kind = kind;
}

// The CREATE_TDW options its parser stored, for a typed line and a keyword file alike.
void take_viewer_options() {
  TDW_POLY = cs::viewer_file_options.poly;
  TDW_MOLE = cs::viewer_file_options.mole;
  TDW_NO_H = cs::viewer_file_options.no_h;
  TDW_RUN = cs::viewer_file_options.run;
}

// CREATE_TDW: the options its parser stored, then the file of the first structure source.
void create_tdw() {
  take_viewer_options();
  const auto [name, kind] = first_source();
  create_tdw_file(name, kind);
}

// The structure of a CIF, then its experimental items on the unit given. The
// archive reads its CIFs so, the data-collection CIF without a cell among
// them; a CIF that gives the structure of the run gives its cell.
void read_cif_with_items(const std::string& name, int unit, bool cell_required = false) {
  READ_CIF_INPUT_FILE(name, "?", cell_required);
  READ_CIF_INPUT_FILE_ZEK(unit, name);
  runtime_units::close(unit);
}

// What follows the reading of a structure file: the group's information when
// a group is known, the operators when SYMM lines were given, and the CIF for
// PyMOL when it is asked for.
void after_structure_read(const std::string& name, const char* kind) {
  if (flag("SPGR") && cs::current_space_group.SG_Num != 0) calc_shell::run_handler("space_group_info");
  if (flag("SYMM") && cs::current_space_group.SG_Num != 0) calc_shell::run_handler("decode_sym_op");
  if (cs::create_CIF_PYMOL) calc_cifout::write_CIF_PYMOL_file(name, kind);
}

// The formula of the species read, with its weight and the density. A file
// whose formula is its own (not the cell content of its atoms), which gives
// no Z and whose atoms give none with its formula, has no density.
void formula_weight_and_density(const std::string& name) {
  calc_geometry::atomic_identification();
  calc_shell::build_formula_string();
  calc_geometry::molecular_weight();
  if (!flag("CHEM") || flag("ZUNIT")) return calc_geometry::density_calculation();
  calc_geometry::crystal_density = 0.0f;
  write_screen_and_log("  > No Z in " + name + ", and its atoms give none with its formula: the density is not listed");
}

void read_cif_keyword() {
  if (!flag("READ_CIF") || lsu::is_blank(cs::CIF_file_name)) return;
  const std::string name = lsu::trim(cs::CIF_file_name);
  read_cif_with_items(name, 55, true);
  source_read(name, "CIF");
  if (cs::current_formula.formula_n_elements > 0) formula_weight_and_density(name);
  after_structure_read(name, "cif");
}

void read_ins_keyword() {
  if (!flag("READ_INS") || lsu::is_blank(cs::INS_file_name)) return;
  // The peaks asked for by the line, as its parser read it: in a keyword
  // file read whole the arguments of a later line are the parser's now.
  read_Q_peaks = cs::q_peaks;
  if (!read_INS_input_file(cs::INS_file_name, "ALL")) {
    // Nothing of the file is a source of the writers after it.
    flag("READ_INS") = false;
    return;
  }
  source_read(cs::INS_file_name, "INS");
  read_INS_SHELX_lines(cs::INS_file_name);
  after_structure_read(lsu::trim(cs::INS_file_name), "ins");
}

void read_pcr_keyword() {
  if (!flag("READ_PCR") || lsu::is_blank(cs::PCR_file_name)) return;
  if (!read_PCR_input_file(cs::PCR_file_name)) {
    // The control file named before, and whether it was read, stay.
    cs::PCR_file_name = cs::PCR_file_name_before;
    flag("READ_PCR") = cs::READ_PCR_before;
    return;
  }
  source_read(cs::PCR_file_name, "PCR");
  after_structure_read(lsu::trim(cs::PCR_file_name), "pcr");
}

void read_cel_keyword() {
  if (!flag("READ_CEL") || lsu::is_blank(cs::CEL_file_name)) return;
  // A file that cannot be read whole is not taken in part: the structure
  // held before it stays, or none, said.
  const Structure_Snapshot before = current_structure();
  if (!read_CEL_input_file(cs::CEL_file_name)) {
    restore_structure(before);
    write_screen_and_log(holds_a_structure(before)
                             ? "  > " + lsu::trim(cs::CEL_file_name) + " is not read: the structure is the one held before it"
                             : "  > " + lsu::trim(cs::CEL_file_name) + " is not read: no structure is held");
    write_screen_and_log("");
    return;
  }
  source_read(cs::CEL_file_name, "CEL");
  if (cs::create_CIF_PYMOL) calc_cifout::write_CIF_PYMOL_file(lsu::trim(cs::CEL_file_name), "cel");
}

// A SHELX file may carry calculator keywords too (a MAT line to write the
// structure in a new setting): its lines that are no SHELX instruction, atom
// or comment are read as command keywords. The SHELX lines are the structure,
// which is read already; as keywords some would mean something else (PLAN is
// a plane, ACTA the CIF output). The wavelength of its CELL line stands: it
// is not locked to an anode line.
void read_calculator_keywords_of_SHELX_file(const std::string& name) {
  lsf::File_List_Type file;
  lsf::Read_File_Lines(name, file);
  // A tab parts words as a blank does, as the structure was read.
  for (int i = 1; i <= file.nlines; ++i) std::replace(file.line(i).begin(), file.line(i).end(), '\t', ' ');
  const std::span<const std::string> lines(file.line.data(), std::size_t(std::max(file.nlines, 0)));
  // An atom or instruction line is one whatever its comment says.
  std::vector<std::string> read_as_shelx(lines.begin(), lines.end());
  for (std::string& line : read_as_shelx) line = shelx_without_comment(line);
  const std::vector<bool> shelx = lsf::SHELX_Lines_Read(read_as_shelx);
  // The SHELX lines left blank, so that a message names a keyword by its line of the file.
  std::vector<std::string> keywords;
  for (std::size_t i = 0; i < lines.size(); ++i) keywords.push_back(shelx[i] ? std::string() : lines[i]);
  calc_shell::read_keyword_lines(keywords, name);
}

// The pattern that the settings ask for, of the structure held.
void simulate_pattern_asked() {
  if (flag("PAT_N")) pdp_beam = "neutrons";
  if (flag("PAT_X")) pdp_beam = "x-rays";
  create_PAT_PRF_file();
}

// A structure file named as the input file of a run, then the writers asked
// for, in the order of its kind. The file is read here once: its READ_ keyword
// is set only for the writers that take the structure from the file it names,
// so that the run of the keywords does not read it again. Each writer is the
// one of its CREATE_ keyword, which names its file after the structure file
// read last: a file has one name however it is asked for. A program started
// to convert a structure file by the settings' file switches stops after the
// conversion (the SHELX switch aside).
void read_structure_file() {
  const std::string name = lsu::trim(cs::input_file_name);
  const std::string ext = calc_shell::file_kind(lsu::l_case(name)).substr(0, 3);
  // The cell angles of the CIF results then take three decimals.
  calc_cifout::structure_file_option = ext == "cif" || ext == "ins" || ext == "res" || ext == "pcr";
  // The simulated pattern ends the run, as every command-line action does.
  auto pattern = [] {
    if (!flag("CREATE_PAT_PRF")) return;
    simulate_pattern_asked();
    calc_shell::write_end_messages_and_stop();
  };
  auto pymol = [&] {
    if (cs::create_CIF_PYMOL) calc_cifout::write_CIF_PYMOL_file(name, ext);
  };
  auto writers = [](std::initializer_list<calc_shell::Keyword_Flag> keys) {
    for (const calc_shell::Keyword_Flag& k : keys)
      if (flag(k)) calc_shell::run_handler(k.name);
  };
  if (ext == "cif") {
    cs::CIF_file_name = name;
    cs::input_is_cif = true;
    read_cif_with_items(name, 11, true);
    source_read(name, "CIF");
    // The species, weight and density of its formula, as READ_CIF takes them.
    if (cs::current_formula.formula_n_elements > 0) formula_weight_and_density(name);
    writers({"CREATE_CFL", "CREATE_INS", "CREATE_PCR", "CREATE_TDW"});
    pymol();
    if (flag("CREATE_ACE") || flag("CREATE_CEL") || flag("CREATE_PAT_PRF")) flag("READ_CIF") = true;
    writers({"CREATE_ACE", "CREATE_CEL"});
    pattern();
  } else if (ext == "ins" || ext == "res") {
    cs::INS_file_name = name;
    cs::input_is_ins = true;
    // The file is the structure of the run: with none read, the run has nothing to do.
    if (!read_INS_input_file(name, "ALL")) calc_shell::write_end_messages_and_stop();
    source_read(name, "INS");
    read_calculator_keywords_of_SHELX_file(name);
    writers({"CREATE_CFL", "CREATE_INS", "CREATE_TDW"});
    pymol();
    if (flag("CREATE_CEL") || flag("CREATE_ACE") || flag("CREATE_PCR") || flag("CREATE_PAT_PRF")) flag("READ_INS") = true;
    writers({"CREATE_CEL", "CREATE_ACE", "CREATE_PCR"});
    pattern();
  } else if (ext == "pcr") {
    cs::PCR_file_name = name;
    cs::input_is_pcr = true;
    if (!read_PCR_input_file(name)) return;
    source_read(name, "PCR");
    writers({"CREATE_CFL", "CREATE_INS", "CREATE_PCR", "CREATE_TDW"});
    pymol();
    if (flag("CREATE_CEL") || flag("CREATE_ACE")) flag("READ_PCR") = true;
    writers({"CREATE_CEL", "CREATE_ACE"});
    pattern();
    return;
  } else {
    return;
  }
  const auto& c = calc_settings::command_line_files.create;
  for (int k = 0; k < calc_settings::file_kind_count; ++k)
    if (c[std::size_t(k)] && k != calc_settings::INS) calc_shell::stop_program(0);
}

// A keyword file named as the input file of a run: once its lines have run,
// the files that the settings' switches ask for, of the structure it holds,
// as its CREATE_ keywords write them; the CIF for PyMOL is written as a
// structure file is read, and is said not to be written when none was.
// What a switch of the settings lacks in the structure that a keyword file
// left: empty when its file can be written. A keyword file need not hold a
// structure, so a switch with nothing to act on is noted, not refused.
std::string missing_for_switch(calc_settings::File_Kind kind) {
  namespace st = calc_settings;
  const bool group = flag("SPGR") && cs::current_space_group.Multiplicity > 0;
  const std::string cell_and_group = !flag("CELL") ? "no cell is known"
                                     : cs::current_space_group.Multiplicity < 1 ? "no space group is known" : "";
  switch (kind) {
    case st::CFL: return flag("CELL") ? "" : "no cell is known";
    case st::TDW: return group ? "" : "no space group is known";
    case st::PCR: return cell_and_group;
    case st::INS:
      if (!cell_and_group.empty()) return cell_and_group;
      return cs::nb_atoms > 0 || cs::current_formula.formula_n_elements > 0 ? "" : "no atom or species is known";
    case st::CEL:
    case st::ACE: return cs::structure_source_kind.empty() ? "no structure file was read" : "";
    case st::CIF_PYMOL: return lsu::is_blank(cs::structure_source_name) ? "no structure file was read" : "";
    case st::PAT_PRF:
      if (cs::nb_atoms <= 0) return "no atom is known";
      if (!group) return "no space group is known";
      if (!flag("CELL")) return "no cell is known";
      return flag("WAVE") && pdp_wave > 0.0f ? "" : "no wavelength is known";
  }
  return "";
}

void write_files_of_the_switches() {
  namespace st = calc_settings;
  const auto& c = st::command_line_files.create;
  // The group of a keyword file read whole, as its own requests take it.
  calc_geometry::update_space_group();
  static const struct {
    st::File_Kind kind;
    const char* key;
    const char* file;
    const char* handler;  // none: the pattern's own run
  } writers[] = {{st::CFL, "create_CFL", "CFL file", "CREATE_CFL"},
                 {st::INS, "create_INS", "INS file", "CREATE_INS"},
                 {st::PCR, "create_PCR", "PCR file", "CREATE_PCR"},
                 {st::TDW, "create_TDW", "TDW file", "CREATE_TDW"},
                 {st::CEL, "create_CEL", "CEL file", "CREATE_CEL"},
                 {st::ACE, "create_ACE", "ACE file", "CREATE_ACE"},
                 {st::CIF_PYMOL, "create_CIF_pymol", "CIF for PyMOL", nullptr},
                 {st::PAT_PRF, "create_PAT_PRF", "pattern", nullptr}};
  for (const auto& w : writers) {
    if (!c[std::size_t(w.kind)]) continue;
    if (const std::string missing = missing_for_switch(w.kind); !missing.empty())
      write_screen_and_log(std::string("  > ") + w.key + " = 1: " + missing + ", so no " + w.file + " is written");
    else if (w.handler)
      calc_shell::run_handler(w.handler);
    else if (w.kind == st::PAT_PRF)
      simulate_pattern_asked();
  }
}

// The CELL keyword naming a file: the cell of that file, read by the reader of
// the kind the line recorded (the first recorded, in the order P4P, M50, CIF,
// INS/RES, X, RMAT, RED), or of the name's extension when none was recorded.
// A P4P or M50 file that can't be read stops the line; the other kinds go on.
void read_cell_from_file() {
  cs::cell_source.reader_went_on = false;
  int kind = -1;
  for (int k = 0; k < cs::cell_file_kinds && kind < 0; ++k)
    if (cs::cell_source.kind[std::size_t(k)]) kind = k;
  std::string name = lsu::trim(kind >= 0 ? cs::cell_source_file[std::size_t(kind)] : cs::cfl_arg_string(1));
  if (kind < 0) kind = calc_shell::cell_file_kind(name);
  if (kind < 0) return calc_shell::not_available("reading the cell of the file " + name);
  bool exists = false;
  calc_shell::check_file_exist(name, exists, "out");
  bool ok = true;
  const char* problem = nullptr;
  switch (static_cast<cs::Cell_File_Kind>(kind)) {
    case cs::cell_P4P: problem = "   >>> Problem reading P4P file <<<"; break;
    case cs::cell_M50: problem = "   >>> Problem reading M50 file <<<"; break;
    case cs::cell_X: problem = "   >>> Problem reading DENZO .x file"; break;
    case cs::cell_RMAT: problem = "   >>> Problem reading DIRAX .rmat file"; break;
    case cs::cell_RED: problem = "   >>> Problem reading CORRINTA .red file"; break;
    default: break;
  }
  if (!exists) {
    // The readers of the other programs' files fail on a missing file, and the
    // caller says so after the missing file's own line.
    if (problem) calc_shell::refuse_request(problem);
    return;
  }
  switch (static_cast<cs::Cell_File_Kind>(kind)) {
    case cs::cell_P4P:
      READ_P4P_FILE(name);
      ok = file_read_ok;
      break;
    case cs::cell_M50: READ_M50_FILE(name, ok); break;
    case cs::cell_CIF: READ_CIF_INPUT_FILE(name, "CELL", true); break;
    case cs::cell_INS: ok = read_INS_input_file(name, "CELL"); break;
    case cs::cell_X: READ_X_INPUT_FILE(name, ok); break;
    case cs::cell_RMAT: READ_RMAT_INPUT_FILE(name, ok); break;
    case cs::cell_RED: READ_RED_INPUT_FILE(name, ok); break;
    case cs::cell_file_kinds: break;
  }
  // A reader that names no problem has said and refused its own. A file
  // that gives no cell leaves the one held before it.
  if (!ok && problem) calc_shell::refuse_request(problem);
  cs::cell_source.reader_went_on = ok;
}

void create_cfl() {
  const auto [name, kind] = first_source();
  create_CFL_file(name, kind);
}

// The SHELX and control files are named after the structure file read last
// (a SHELX file too: a.ins gives a_INS.INS); a structure typed gives the
// default name, and so does a control file read for the control file.
void create_ins() {
  const auto [name, kind] = first_source();
  if (!kind.empty()) create_INS_file(name, kind);
  else create_INS_file("tabulon.ins", "");
}

void create_pcr() {
  const auto [name, kind] = first_source();
  if (!kind.empty() && kind != "PCR") create_PCR_file(name, kind);
  else create_PCR_file("tabulon.pcr", "");
}

void create_tidy() {
  const auto [name, kind] = first_source();
  create_TIDY_file(name, kind);
}

void read_tidy_out() {
  if (!flag("READ_TIDY_OUT") || lsu::is_blank(cs::TIDY_out_file_name)) return;
  write_screen_and_log("");
  write_screen_and_log("  . TIDY output file: " + lsu::trim(cs::TIDY_out_file_name));
  write_screen_and_log("");
  read_TIDY_out_input_file(cs::TIDY_out_file_name);
  if (flag("SPGR")) calc_shell::run_handler("space_group_info");
}

void read_faces() {
  if (!flag("READ_FACES") || lsu::is_blank(cs::faces_file_name)) return;
  read_faces_file(cs::faces_file_name);
}

}  // namespace

void register_io_handlers() {
  calc_calcs::SHELX_Lattice_Number = get_SHELX_nlatt;
  calc_cifout::Squeeze_File_Reader = READ_SQUEEZE_FILE;
  calc_cifout::Input_CIF_Structure_Reader = [](std::string_view file) { READ_CIF_INPUT_FILE(std::string(file), "?"); };
  calc_cifout::Input_CIF_Reader = [](std::string_view file) {
    CIF_extract_messages = calc_cifout::archive_messages;
    runtime_units::close(calc_cifout::input_unit);
    read_cif_with_items(std::string(file), calc_cifout::input_unit);
  };
  calc_reflections::Cif_Structure_Reader = [](const std::string& file) { READ_CIF_INPUT_FILE(file, "out"); };
  calc_reflections::Cif_Import_Header_Reader = [](int unit, bool& cosines) {
    namespace cs = calc_state;
    GET_WAVELENGTH_FROM_CIF_FILE(unit, cs::current_wavelength);
    calc_shell::flag("WAVE") = true;
    GET_CELL_PARAMETERS_FROM_CIF_FILE(unit, cs::current_cell.par, cs::current_cell.esd);
    // The cell of the import file comes with the deviations it gives.
    const auto& esd = cs::current_cell.esd;
    cs::cell_esd_known = std::any_of(esd.begin(), esd.end(), [](float e) { return e > 0.0f; });
    GET_UB_MATRIX_FROM_CIF_FILE(unit, cs::ub_matrix);
    calc_geometry::volume_calculation("no_out");
    GET_CRYSTAL_SYSTEM_FROM_CIF_FILE(unit, cs::crystal_system_text);
    calc_shell::flag("CELL") = true;
    GET_CIF_PARAMETERS_FROM_CIF_FILE(unit);
    GET_H_M_FROM_CIF_FILE(unit, CIF_space_group_HM);
    if (latx_string_utilities::trim(CIF_space_group_HM) != "?")
      cs::data_SG_symbol = latx_string_utilities::trim(CIF_space_group_HM);
    READ_LINES_BEFORE_HKL(unit, cosines);
    return true;
  };
  using calc_shell::register_handler;
  register_handler("reading a structure file", read_structure_file);
  register_handler("writing the files of the settings' switches", write_files_of_the_switches);
  register_handler("reading the cell from a file", read_cell_from_file);
  register_handler("READ_CIF_INPUT_FILE", read_cif_keyword);
  // Typed, the CIF is first checked: an archive asks for the CIF output.
  for (const char* k : {"READ_CIF", "READ_CIF_FILE", "CIF_FILE"})
    register_handler(k, [] {
      if (!flag("READ_CIF") || lsu::is_blank(cs::CIF_file_name)) return;
      calc_shell::check_CIF_input_file(cs::CIF_file_name);
      read_cif_keyword();
    });
  for (const char* k : {"read_INS_input_file", "READ_INS", "READ_INS_FILE", "INS_FILE"}) register_handler(k, read_ins_keyword);
  for (const char* k : {"READ_PCR", "READ_PCR_FILE", "PCR_FILE"}) register_handler(k, read_pcr_keyword);
  for (const char* k : {"READ_CEL", "READ_CEL_FILE", "READ_POWDERCELL"}) register_handler(k, read_cel_keyword);
  // The matrix command has found the new group already.
  register_handler("create_TRANSF_INS", create_TRANSF_INS);
  register_handler("create_NEW_ins", create_NEW_ins);
  register_handler("command_line_ARCHIVE.CIF", complete_archive_CIF);
  for (const char* k : {"command_line_P4P", "command_line_RAW"}) register_handler(k, import_data_collection);
  for (const char* k : {"P4P", "READ_P4P"})
    register_handler(k, [] {
      read_P4P(lsu::trim(cs::P4P_file_name));
      if (!file_read_ok) return void(calc_shell::count_refused_request());
      create_CIF_P4P_import("P4P");
    });
  for (const char* k : {"command_line_SOLVE_TO_INS", "command_line_CREATE_INS"}) register_handler(k, solve_to_ins_job);
  register_handler("READ_SQUEEZE_FILE", [] { READ_SQUEEZE_FILE(""); });
  register_handler("CREATE_CFL", create_cfl);
  register_handler("CREATE_INS", create_ins);
  register_handler("CREATE_PCR", create_pcr);
  for (const char* k : {"CREATE_TIDY", "CREATE_TIDY_FILE", "CREATE_TIDY_INPUT_FILE"}) register_handler(k, create_tidy);
  register_handler("CREATE_CEL", CREATE_CEL_FROM_CIF);
  register_handler("CREATE_ACE", CREATE_ACE_FROM_CIF);
  for (const char* k : {"SIR", "SIR97"}) register_handler(k, create_SIR_file);
  register_handler("create_solve_files", create_solve_files);
  register_handler("CREATE_TDW", create_tdw);
  for (const char* k : {"READ_TIDY_OUT", "READ_TIDY_OUTPUT", "READ_TIDY_OUTPUT_FILE"}) register_handler(k, read_tidy_out);
  for (const char* k : {"READ_FACES", "FACES"}) register_handler(k, read_faces);
  for (const char* k : {"READ_NREPORT", "READ_NREPORT_HTML", "READ_HTMLREPORT", "READ_HTML_REPORT", "READ_NREPORTHTML"})
    register_handler(k, [] {
      // The browser asked for by the line, as its parser read it.
      NREPORT_BROWSE = cs::nreport_browse;
      READ_NREPORT_HTML();
    });
}

}  // namespace calc_io
