// The main program and its command line, the start menu, batch mode with its
// fixed order of handlers, interactive mode and the interactive dispatcher.
#include <algorithm>
#include <array>
#include <cmath>
#include <filesystem>
#include <iostream>
#include <optional>
#include <set>
#include <sstream>
#include <vector>

#include "calc_shell.h"
#include "latx_string_utilities.h"
#include "runtime_format.h"
#include "runtime_system.h"
#include "runtime_units.h"

namespace calc_shell {

namespace cs = calc_state;
namespace lsu = latx_string_utilities;
namespace ru = runtime_units;

std::vector<std::string> help_names(const std::vector<std::string>& words) {
  std::vector<std::string> names;
  for (const std::string& w : words) {
    // A slash ends the list, but for a keyword that holds one (SINTHETA/WAVE).
    const std::size_t slash = is_keyword_alias(w) ? std::string::npos : w.find('/');
    if (slash != 0) names.push_back(w.substr(0, slash));
    if (slash != std::string::npos) break;
  }
  return names;
}

namespace {

// Runs the text of a SYST line through the command interpreter, as the user
// wrote it (redirections, pipes, wildcards, several commands): /bin/sh is
// started with -c and the text, and waited for. A command that could not be
// run, or that ended in failure, is said, and the request counts as not
// carried out.
void run_system_command(const std::string& command) {
  int status = 0;
  const bool started = runtime_system::execute_program("/bin/sh", {"-c", command}, true, &status);
  if (started && status == 0) return;
  // The interpreter's own statuses of a command it could not start.
  const bool not_run = !started || status == 126 || status == 127;
  write_screen_and_log("");
  write_screen_and_log(not_run ? "  !! The command " + command + " could not be started !!"
                               : "  !! The command " + command + " ended in failure (status " + std::to_string(status) + ") !!");
  write_screen_and_log("");
  count_refused_request();
}

bool atoms_present() { return cs::nb_atoms > 0; }

void pause() {
  write_screen_and_log(" Press <Enter> key to continue.");
  wait_for_enter();
}

// The report of a missing input file named on the command line, which the
// input-file prompt takes back once it is given a file.
int missing_input_reports = 0;

void message(std::string_view text) {
  write_screen_and_log("");
  write_screen_and_log(text);
  write_screen_and_log("");
}

// A request refused for what it needs and lacks: said, and an input error of
// the run (a keyboard session goes on all the same).
void refuse(std::string_view text) { refuse_request(text); }

// HELP or MAN typed at the input-file prompt: the words after its fourth
// character are the topics; without any, the presentation and every keyword.
void prompt_help(const std::string& answer) {
  std::istringstream words(answer.size() > 4 ? answer.substr(4) : std::string());
  std::vector<std::string> topics;
  for (std::string w; topics.size() < cs::help_topics.size() && words >> w;) topics.push_back(w);
  topics = help_names(topics);
  if (!topics.empty()) {
    cs::help_topics_count = int(topics.size());
    for (std::size_t i = 0; i < topics.size(); ++i) cs::help_topics[i] = topics[i];
  }
  if (cs::help_topics_count == cs::keyword_count) run_handler("write_program_presentation");
  run_handler("write_keyword_help");
}

void reset_state() {
  const bool keyboard = cs::keyboard_input;
  // The reflection and plot arrays are freed before the rest of the state is reset.
  run_if_registered("deallocate_reflection_arrays");
  init_global_defaults();
  run_if_registered("read_ini_settings_file");
  run_if_registered("say_unused_settings_lines");
  cs::keyboard_input = keyboard;
}

}  // namespace

// ------------------------------------------------------------ batch mode

void write_keys_file_and_stop() {
  keys_on_line();
  write_screen_and_log(" ");
  write_screen_and_log(" ");
  write_screen_and_log("   TABULON keys stored in TABULON_keys.txt file. ");
  write_screen_and_log(" ");
  stop_program(normal_stop_status());
}

void keys_on_line() {
  if (cs::debug_state.level_2) write_debug_trace(2, "keys_on_line");
  bool first = true;
  for (int k = 0; k < cs::keyword_count; ++k) {
    if (!cs::keyword_selected[std::size_t(k)]) continue;
    if (first) {
      write_screen_and_log("");
      write_screen_and_log("   > TABULON keywords list:");
      write_screen_and_log("");
      first = false;
    }
    write_screen_and_log("     . " + lsu::trim(cs::keyword_names[std::size_t(k)]));
  }
  if (first) refuse("  ... unknown argument for keyword KEYS ...");
}

void check_CIF_input_file(std::string_view name) {
  if (cs::debug_state.level_2) write_debug_trace(2, "check_CIF_input_file");
  // An archive is named archive.cif, alone or at the end of a path.
  const std::string n = lsu::l_case(lsu::trim(name));
  const std::size_t separator = n.find_last_of("/\\");
  const std::size_t start = separator != std::string::npos ? separator + 1
                            : n.find(':') != std::string::npos ? n.find(':') + 1 : 0;
  if (n.substr(start) == "archive.cif") flag("CREATE_CIF") = true;
  if (!flag("CREATE_CIF")) return;
  cs::create_CIF_PYMOL = false;
  // The data-collection references of the diffractometer, the archive file
  // (made empty when missing) and the results file with its header and
  // author block.
  run_handler("open_archive_CIF_output");
}

std::string get_P4P_file_name() {
  // The folder is listed directly, never through a command interpreter.
  std::vector<std::string> found;
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator(".", error)) {
    const std::string file = entry.path().filename().string();
    if (entry.is_regular_file(error) && file.size() > 4 && lsu::l_case(file.substr(file.size() - 4)) == ".p4p")
      found.push_back(file);
  }
  return found.size() == 1 ? found.front() : std::string();
}

void read_keywords_from_file(std::string name) {
  if (cs::debug_state.level_2) write_debug_trace(2, "read_keywords_from_file");
  cs::input_file_given = false;
  if (lsu::is_blank(name)) {
    // An answer at the prompt takes the place of a missing name: names typed
    // again after it, and the documents asked for there, are no failure of the run.
    const int errors = cs::input_errors - missing_input_reports;
    const auto answered = [errors] {
      cs::input_errors = errors;
      missing_input_reports = 0;
    };
    for (;;) {
      write_screen_and_log(" ");
      write_screen_and_log(" >> Enter input file (.CFL): ");
      std::string answer;
      read_keyboard_line(answer);
      const std::string typed = lsu::trim(lsu::adjustl(answer));
      const std::string upper = lsu::u_case(typed);
      // A name of a file that is there is that file, whatever word it begins
      // with (manganite.cfl, keyfile.cfl); the commands are the other answers.
      cs::input_file_name = name_dot(typed) == std::string::npos ? typed + ".cfl" : typed;
      bool exists = false;
      if (!typed.empty()) check_file_exist(cs::input_file_name, exists, "in");
      if (exists) break;
      if (upper.compare(0, 4, "HELP") == 0 || upper.compare(0, 3, "MAN") == 0) {
        answered();
        return prompt_help(upper);
      }
      // The keyword list kept in its file, as the command line's KEYS keeps it.
      if (upper.compare(0, 3, "KEY") == 0) {
        answered();
        run_handler("command_line_KEYS");
        stop_program(0);
      }
      if (upper.compare(0, 4, "QUIT") == 0 || upper.compare(0, 4, "EXIT") == 0) stop_program(normal_stop_status());
      check_file_exist(cs::input_file_name, exists, "out");
    }
    answered();
  } else {
    cs::input_file_name = name;
    cs::input_file_given = true;
  }
  // The name as found on disk: its extension decides the kind of input.
  const std::string extension = file_kind(lsu::trim(cs::input_file_name)).substr(0, 3);
  write_screen_and_log(" ");
  write_screen_and_log("  Input TABULON file: " + lsu::trim(cs::input_file_name));
  write_screen_and_log(" ");
  // The CIF for PyMOL beside the input: x.cif gives x_pml.cif.
  if (cs::create_CIF_PYMOL) cs::PYMOL_CIF_file_name = pymol_CIF_name(cs::input_file_name, extension == "cif");
  if (extension == "ins" || extension == "res" || extension == "pcr" || extension == "cif") {
    if (extension == "cif") check_CIF_input_file(cs::input_file_name);
    return run_handler("reading a structure file");
  }
  if (std::string why; ru::open(cs::keyword_unit, cs::input_file_name, {.status = "old", .action = "read"}, &why) != 0) {
    message(" >>> " + lsu::trim(cs::input_file_name) + " cannot be read" + (why.empty() ? "" : ": " + lsu::trim(why)) + " !");
    calc_shell::count_refused_request();
    return;
  }
  if (extension == "cfl") cs::input_is_cfl = true;
  cs::keyword_lines_read = 0;
  const bool line_by_line = extension == "cfl" && cs::input_file_given;
  if (line_by_line) {
    interactive_mode("file");
  } else {
    READ_CFL_INPUT_FILE(cs::keyword_unit);
    read_input_file_KEYWORDS();
  }
  // A keyword file with nothing to do is no input of the program; the
  // files of the structure that one holds are written as the settings'
  // switches ask for them, once its lines have run.
  if (cs::keyword_lines_read == 0) {
    message("  > No TABULON keyword in the input file " + lsu::trim(cs::input_file_name) + " !");
    calc_shell::count_refused_request();
  } else if (line_by_line) {
    run_if_registered("writing the files of the settings' switches");
  } else {
    cs::switch_files_after_run = true;
  }
}

std::vector<Run_Step> run_order_steps() {
  auto f = [](Keyword_Flag k) { return flag(k); };
  return {
      {f("READ_INS"), "read_INS_input_file"},
      {f("READ_CIF"), "READ_CIF_INPUT_FILE"},
      {true, "settle deferred requests"},
      {f("SETTING"), "write_settings_list"},
      {f("HELP"), "write_keyword_help"},
      {f("HEADER"), "write_program_presentation"},
      {f("KEY"), "keys_on_line"},
      {f("MAN_HTML"), "create_TABULON_HTML"},
      // The cell of a UB matrix is the cell of the steps after it, listed by the next.
      {f("UB_MAT"), "write_UB_matrix"},
      {f("CELL"), "volume_calculation"},
      {f("NIGGLI"), "Niggli_cell_LATX"},
      {f("WRITE_CELL") && f("CELL"), "volume_calculation"},
      {f("WRITE_CELL") && !f("CELL"), "refused WRITE_CELL"},
      {f("WRITE_QVEC"), "write_QVEC"},
      {f("WRITE_WAVE") && f("WAVE"), "write_wave_features"},
      // The beam is known without a BEAM line (X-rays), as WRITE_BEAM typed lists it.
      {f("WRITE_BEAM"), "write_beam_features"},
      {f("WRITE_DEVICE"), "write_device_features"},
      {f("WRITE_SG") && f("SPGR"), "space_group_info"},
      {f("WRITE_Z") && f("ZUNIT"), "write_Zunit_features"},
      {f("SIZE"), "crystal_volume_calculation"},
      {f("SFAC") || f("CONT") || f("CHEM"), "atomic_identification"},
      // MU where the content step gives no coefficient of the wavelength: its
      // own calculation, or its refusal, as a line run by itself gives them.
      {f("MU") && !((f("SFAC") || f("CONT") || f("CHEM")) && f("CELL") && f("WAVE")), "MU"},
      {f("LIST_SG"), "list_space_groups"},
      {cs::nb_hkl > 0 && f("CELL"), "calcul_dhkl"},
      {cs::nb_hkl > 0 && !f("CELL"), "refused HKL"},
      {cs::nb_sf_hkl > 0 && f("SF_HKL"), "calcul_SFAC_hkl"},
      {f("MAT"), "write_matrice"},
      {f("LST_MAT"), "write_list_matrice"},
      {f("TRANSLATION") && atoms_present(), "transl_coord"},
      {f("TRANSLATION") && !atoms_present(), "refused no atoms"},
      {f("INSIDE") && atoms_present(), "inside_unit_cell"},
      {f("INSIDE") && !atoms_present(), "refused no atoms"},
      {f("LST_ATOMS") && atoms_present(), "write_atoms_list"},
      {f("LST_ATOMS") && !atoms_present(), "refused no atoms"},
      {f("WRITE_ADP") && atoms_present(), "write_adp_list"},
      {f("WRITE_ADP") && !atoms_present(), "refused no atoms"},
      {f("SPGR"), "space_group_info"},
      // The operators of a SYMM line, or the general positions that the group
      // of an SPGR line installed in the step above.
      {f("SYMM") || f("SPGR"), "decode_sym_op"},
      // APPLY_OP where that step does not apply the operators: no atom or no
      // operator to apply, or those of a space group, said.
      {f("APPLY_OP") && (cs::nb_atoms <= 0 || cs::nb_symm_op <= 0), "APPLY_OP"},
      {f("APPLY_OP") && cs::nb_atoms > 0 && cs::nb_symm_op > 0 && group_operators_listed(), "APPLY_OP of a space group"},
      // WRITE_SYM_OP where that step does not run it: no operator to list, said.
      {f("WRITE_SYM_OP") && !f("SYMM") && (!f("SPGR") || cs::nb_symm_op == 0), "WRITE_SYM_OP"},
      {f("THERM"), "calc_therm_iso"},
      {f("GEN_HKL"), "generate_HKL"},
      {cs::distance_requests.count > 0 && f("CELL"), "calcul_distances"},
      {cs::angle_count > 0 && f("CELL"), "calcul_angles"},
      {cs::centroid_count > 0, "barycentre"},
      {f("CONN") && f("CELL") && f("SPGR"), "calcul_connectivity_atom"},
      {f("STL"), "X_space_calculation STL"},
      {f("D_HKL"), "X_space_calculation DHKL"},
      {f("D_STAR"), "X_space_calculation DSTAR"},
      {f("Q_HKL"), "X_space_calculation QHKL"},
      {f("THETA"), "X_space_calculation THETA"},
      {f("2THETA"), "X_space_calculation 2THETA"},
      {cs::direct_angle_requests.count > 0, "calcul_vector_angle direct"},
      {cs::reciprocal_angle_requests.count > 0, "calcul_vector_angle reciprocal"},
      {true, "READ_AND_SORT_HKL"},
      {f("TRICLINIC"), "transf_triclinic"},
      {f("MONOCLINIC"), "transf_monoclinic"},
      {f("RHOMB_HEX"), "trasnf_rhomb_to_hex"},
      {f("HEX_RHOMB"), "transf_hex_to_rhomb"},
      {f("PERMUT"), "permutation_abc"},
      {f("HEXA_TWIN"), "twin_hexa"},
      {f("TWIN_PSEUDO_HEXA"), "twin_pseudo_hexa"},
      {f("SYST"), "system_command"},
      {f("MENDEL") && cs::mendel_count > 0, "write_atomic_features"},
      {f("DATA_NEUTRONS"), "write_data neutrons"},
      {f("DATA_XRAYS"), "write_data xrays"},
      {f("DATA_DENSITY"), "write_data density"},
      {f("DATA_RADIUS"), "write_data radius"},
      {f("DATA_WEIGHT"), "write_data weight"},
      {f("XRAYS_WAVELENGTH"), "write_xrays_wavelength"},
      {cs::archive_mode, "READ_SQUEEZE_FILE"},
      {f("WRITE_CHEM"), "write_molecular_features"},
      // The references of the data collection and its reduction: items of
      // the CIF results with ACTA, else their listing, as a REF line typed gives them.
      {f("REF_APEX"), "REF_APEX"},
      {f("REF_X2S"), "REF_X2S"},
      {f("REF_D8V_CU"), "REF_D8V_CU"},
      {f("REF_D8V_MO"), "REF_D8V_MO"},
      {f("REF_KCCD"), "REF_KCCD"},
      {f("REF_SUPERNOVA"), "REF_SUPERNOVA"},
      {f("REF_XCALIBUR"), "REF_XCALIBUR"},
      {f("REF_EVAL"), "REF_EVAL"},
      {f("REF_DENZO"), "REF_DENZO"},
      {f("REF_SADABS"), "REF_SADABS"},
      {f("REF_ABS_CRYSALIS"), "REF_ABS_CRYSALIS"},
      {f("CREATE_CIF"), "write_ref"},
      // The report comes from a CIF that the steps above may have completed.
      {f("REPORT"), "create_structural_report"},
      {f("PAUSE"), "pause"},
  };
}

namespace {

// The structure file of a keyword file read whole that holds a WAVE or BEAM
// line giving the wavelength: the line's wavelength, with its anode line, is
// kept over the file's, wherever the line stands, and the wavelength of the
// file not taken is said. Both are quoted as they were given, not as the
// anode line locks them.
void read_keeping_wavelength_line(std::string_view handler) {
  const float wavelength = cs::current_wavelength, as_given = cs::wavelength_as_given,
              after_given = cs::wavelength_after_given;
  const auto given = [] {
    return cs::wavelength_as_given > 0.0f && cs::current_wavelength == cs::wavelength_after_given
               ? cs::wavelength_as_given
               : cs::current_wavelength;
  };
  const float line_wavelength = given();
  const bool anode_known = cs::anode_known;
  std::vector<bool> selected;
  for (const cs::Anode& a : cs::anode_table) selected.push_back(a.selected);
  run_handler(handler);
  const float file_wavelength = given();
  if (cs::current_wavelength == wavelength && file_wavelength == line_wavelength) return;
  if (file_wavelength > 0.0f && file_wavelength != line_wavelength) {
    const auto angstrom = [](float v) {
      return lsu::trim(lsu::adjustl(runtime_format::format_line("(F10.5)", v))) + " A";
    };
    const std::string file = lsu::trim(handler == "READ_CIF_INPUT_FILE" ? cs::CIF_file_name : cs::INS_file_name);
    write_screen_and_log("");
    write_screen_and_log("  > The wavelength of " + file + ", " + angstrom(file_wavelength) + ", is not taken: the " +
                         angstrom(line_wavelength) + " of " + cs::wavelength_line_read_whole + " is kept");
    write_screen_and_log("");
  }
  cs::current_wavelength = wavelength;
  cs::wavelength_as_given = as_given;
  cs::wavelength_after_given = after_given;
  cs::anode_known = anode_known;
  for (std::size_t i = 0; i < cs::anode_table.size(); ++i) cs::anode_table[i].selected = selected[i];
}

}  // namespace

void run_keywords() {
  if (cs::debug_state.level_2) write_debug_trace(2, "run_keywords");
  if (cs::results_output) {
    write_screen_and_log("");
    write_screen_and_log(std::string(68, '%'));
  }
  // A CIF to read that is an archive asks for the CIF output. The CIF results
  // file stays open while the keywords run, so that each calculation can add its items.
  if (flag("READ_CIF")) check_CIF_input_file(cs::CIF_file_name);
  if (flag("CREATE_CIF")) run_if_registered("open_results_CIF");
  // Each step's condition is taken as the state stands when the step is
  // reached: a step after READ_CIF or READ_INS sees the cell, the group and
  // the atoms that the file gave.
  for (std::size_t k = 0; k < run_order_steps().size(); ++k) {
    const Run_Step step = run_order_steps()[k];
    if (!step.run) continue;
    const std::string_view handler = step.handler;
    if (handler == "keys_on_line") {
      keys_on_line();
    } else if (handler == "settle deferred requests") {
      settle_deferred_requests();
    } else if (handler == "refused WRITE_CELL") {
      refuse("  Cell parameters has to be known for WRITE_CELL keyword");
    } else if (handler == "refused no atoms") {
      refuse(" > No input atoms !");
    } else if (handler == "refused HKL") {
      refuse("   CELL parameters have to be known for d_hkl calculation ...");
    } else if (handler == "system_command") {
      for (const std::string& command : cs::system_commands) run_system_command(command);
    } else if (handler == "pause") {
      pause();
    } else if (handler == "decode_sym_op" && !flag("SYMM") && cs::nb_symm_op == 0) {
      // The space group installed no operators: there is nothing to decode.
    } else if ((handler == "read_INS_input_file" || handler == "READ_CIF_INPUT_FILE") &&
               !cs::wavelength_line_read_whole.empty()) {
      read_keeping_wavelength_line(handler);
    } else {
      run_handler(handler);
    }
  }
  // A SHELX input file transformed by the run is written in its new setting.
  if (flag("MAT") && cs::input_is_ins) run_if_registered("create_NEW_ins");
  if (cs::switch_files_after_run) {
    cs::switch_files_after_run = false;
    run_if_registered("writing the files of the settings' switches");
  }
}

// ------------------------------------------------------ interactive mode

namespace {

// The programs of the suite that read a keyword of their CFL files which
// this program does not read ("gnexdist and Thermex"), empty for a word that
// none of them reads. A keyword ending in "_" stands for the words it begins;
// the keywords this program reads too (CELL, LAMBDA, KVEC, ...) are not listed.
std::string programs_reading(const std::string& keyword) {
  struct Reader {
    const char* program;
    std::array<const char*, 25> keywords;  // the first ones, the rest null
  };
  static constexpr Reader readers[] = {
      {"gnexdist", {"BVPARM", "TDW_CMD", "DMAX", "TOL", "DIST", "DISTANCE", "RESTRAINTS", "RESTR_FILE", "RESTDA",
                    "SOFTBVS", "MAP", "BVEL", "OUTMAP"}},
      {"difsim", {"UVWX", "BACKGD", "SIZE_LG", "SUPCEL", "RANDOMB", "REFLIST", "POWFILE", "PATTERN"}},
      {"Radiog", {"PATTERN_", "PHASE_", "RADIATION", "PDFGETFILE", "PDFFORMAT", "PDF_RANGE", "SCALE_FACTOR", "DAMP",
                  "BROAD", "QMAX", "MODIF", "SUPCEL", "DNS", "RCUT", "SRATIO", "DELTAS", "PAIRFILE", "RESTR_FILE", "BETA",
                  "VARY", "FIX", "GVARY", "GFIX", "EQUAL"}},
      {"Thermex", {"SIM_ANN", "COSTNAM", "THRESHOLD", "TEMPARM", "ALGOR_T", "SEEDVAL", "INITCON", "LOCAL_OPT", "OPTI",
                   "DAMIN", "DMAX", "TOL", "COORD", "RADIATION", "WEIGHT", "DFIX", "AFIX", "TFIX", "VARY", "FIX",
                   "GVARY", "GFIX", "RESTR_FILE", "BVS_RESTR", "TDW_CMD"}},
      {"Modevec", {"BASIR", "FULL_GROUP_IR", "LITTLE_GROUP", "SUBL"}},
      {"Orbiscope", {"ANGFIL", "DETSAMP", "DIFGEOM", "DMIN", "D_MIN", "ELDFIL", "HKLFIL", "LAUE", "RADIATION", "REFFIL",
                     "PSD_DATA", "NAME_INST", "NH_NV_PIXELS", "PIXEL_MM_HV"}},
      {"tridraw", {"MAG_STRUCTURE", "END_MAG_STRUCTURE", "LATTICE", "KVECT", "MSYM", "MATOM", "SKP"}},
      {"Bodyfix", {"MOLE", "MOLEX", "XYZ_FRAME"}},
      // SYST names the crystal system in sgpick's files; this program's SYST
      // runs a command, and the SYST branch tells the two apart.
      {"sgpick", {"SYST", "CENT", "THRE", "NSIG", "HKL_", "POWD", "ANGM", "DFWH", "LAMB"}},
  };
  const auto reads = [&](const Reader& r) {
    return std::any_of(r.keywords.begin(), r.keywords.end(), [&](const char* k) {
      if (k == nullptr) return false;
      const std::string_view word(k);
      return word.ends_with('_') ? keyword.starts_with(word) : keyword == word;
    });
  };
  std::vector<std::string> names;
  for (const Reader& r : readers)
    if (reads(r)) names.emplace_back(r.program);
  std::string programs;
  for (std::size_t i = 0; i < names.size(); ++i)
    programs += (i == 0 ? "" : i + 1 == names.size() ? " and " : ", ") + names[i];
  return programs;
}

// The words of a text, parted by any of the separators.
std::vector<std::string> words_of(std::string_view text, std::string_view separators = " ") {
  std::vector<std::string> words;
  for (std::size_t at = text.find_first_not_of(separators); at != std::string_view::npos;) {
    const std::size_t end = text.find_first_of(separators, at);
    words.emplace_back(text.substr(at, end == std::string_view::npos ? std::string_view::npos : end - at));
    at = end == std::string_view::npos ? end : text.find_first_not_of(separators, end);
  }
  return words;
}

// A word that is a whole number from low to high.
bool whole_number(const std::string& word, int low, int high, int& n) {
  double v = 0.0;
  if (!read_real(word, v) || v != std::trunc(v) || v < low || v > high) return false;
  n = static_cast<int>(v);
  return true;
}

// A block of lines that another program of the suite reads in its CFL files,
// from the line that opened it: the magnetic structure of tridraw, which its
// END_MAG_STRUCTURE line (or a line beginning with "}") closes; a molecule of
// Bodyfix, whose heading gives the number of its atom lines, each followed by
// a line of codes when it ends in VARY, and for MOLEX the lines that place it
// and give the tensors its thermal type names; the given group and irreps of
// Modevec, one line for each operator and, for each of its irreps, a matrix
// line and a line of phases when the dimension is negative; a sublattice of
// Modevec, the number of its position lines.
struct Suite_Block {
  std::string keyword, program;  // the word that opened it, the program that reads it
  int opened_at = 0;             // the line that opened it, 0 while none is open
  bool closed_by_line = false;   // the magnetic structure
  bool molecule = false;         // the items are atoms, comment lines not counted
  int lines_before_atoms = 0;    // of a molecule: the lines that place it and its tensors
  bool placement_next = false;   // the next line places the molecule and names its tensors
  bool codes_next = false;       // the next line holds the codes of the atom before it
  int items = 0;                 // the atoms of a molecule, or the lines of Modevec's block
};

Suite_Block suite_block;

// A block of Modevec of the given number of lines, every line counted.
Suite_Block modevec_block(const std::string& keyword, int lines) {
  Suite_Block b{keyword, "Modevec"};
  b.items = lines;
  return b;
}

// The block that a line (in upper case, left-adjusted) opens, if any. A
// heading whose numbers do not read opens none (the program that reads the
// block refuses it).
std::optional<Suite_Block> block_opened_by(const std::string& line) {
  const std::string text = line.substr(0, line.find('!'));
  const std::vector<std::string> w = words_of(text);
  if (w.empty()) return std::nullopt;
  int n = 0;
  if (w[0] == "MAG_STRUCTURE" || line[0] == '{') {
    Suite_Block b{w[0], "tridraw"};
    b.closed_by_line = true;
    return b;
  }
  if ((w[0] == "MOLE" || w[0] == "MOLEX") && w.size() == 4 && whole_number(w[1], 1, 99999, n)) {
    Suite_Block b{w[0], "Bodyfix"};
    b.molecule = true;
    b.lines_before_atoms = w[0] == "MOLEX" ? 2 : 0;
    b.placement_next = w[0] == "MOLEX";
    b.items = n;
    return b;
  }
  if (w[0] == "SUBL" && w.size() >= 3 && whole_number(w[2], 1, 48, n)) return modevec_block(w[0], n);
  if (w[0] == "LITTLE_GROUP" || w[0] == "FULL_GROUP_IR") {
    // The numbers of operators and irreps, then the dimension of each irrep.
    const std::vector<std::string> v = words_of(text, " ,");
    int operators = 0, irreps = 0, lines = 0;
    if (v.size() < 3 || !whole_number(v[1], 1, 48, operators) || !whole_number(v[2], 1, 24, irreps) ||
        v.size() < std::size_t(3 + irreps))
      return std::nullopt;
    for (int r = 0; r < irreps; ++r) {
      int d = 0;
      if (!whole_number(v[std::size_t(3 + r)], -48, 48, d) || d == 0) return std::nullopt;
      lines += d < 0 ? 2 : 1;
    }
    return modevec_block(w[0], operators * (1 + lines));
  }
  return std::nullopt;
}

// A line of the block open, which it may close.
void take_block_line(const std::string& line) {
  Suite_Block& b = suite_block;
  bool closed = false;
  if (b.closed_by_line) {
    closed = line.find("END_MAG_STRUCTURE") != std::string::npos || line.starts_with('}');
  } else if (!b.molecule) {
    closed = --b.items == 0;
  } else if (!lsu::is_blank(line) && line[0] != '!') {
    const std::vector<std::string> w = words_of(line.substr(0, line.find('!')));
    if (b.placement_next) {
      // The thermal type, T, L and S in its first three characters, names the
      // tensors that follow, each a line of values and a line of codes.
      const std::string thermal = w.size() >= 8 ? w[7].substr(0, 3) : "";
      for (std::size_t i = 0; i < thermal.size(); ++i) b.lines_before_atoms += thermal[i] == "TLS"[i] ? 2 : 0;
      b.placement_next = false;
    }
    if (b.lines_before_atoms > 0) {
      --b.lines_before_atoms;
    } else if (b.codes_next) {
      b.codes_next = false;
    } else {
      --b.items;
      b.codes_next = !w.empty() && w.back().starts_with("VARY");
    }
    closed = b.lines_before_atoms == 0 && b.items == 0 && !b.codes_next;
  }
  if (closed) b = {};
}

}  // namespace

bool pass_over_suite_keyword(const std::string& keyword) {
  const std::string programs = programs_reading(keyword);
  if (programs.empty()) return false;
  message("  > " + keyword + " as written here is a keyword of " + programs +
          ", not a TABULON command: the line is passed over");
  cs::suite_line_passed_over = true;
  return true;
}

bool passed_over_in_suite_block(std::string_view line_read, bool say) {
  const std::string line = lsu::u_case(lsu::trim(lsu::adjustl(line_read)));
  if (suite_block.opened_at > 0) {
    take_block_line(line);
    return true;
  }
  if (line.empty() || line[0] == '!' || line[0] == '#') return false;
  const std::optional<Suite_Block> opened = block_opened_by(line);
  if (!opened) return false;
  suite_block = *opened;
  suite_block.opened_at = std::max(cs::reading_line, 1);
  if (say)
    message("  > " + suite_block.keyword + " as written here opens a block of " + suite_block.program +
            ", not TABULON commands: the block is passed over");
  return true;
}

void end_suite_block(bool say) {
  if (suite_block.opened_at > 0 && say)
    message("  > The block of " + suite_block.program + " that " + suite_block.keyword + " opened at line " +
            std::to_string(suite_block.opened_at) +
            " does not end before the end of the file: the lines after it were passed over");
  suite_block = {};
}

bool report_unknown_keyword() {
  if (cs::suite_line_passed_over) return false;
  if (!cs::unknown_keyword || !cs::unknown_CFL_keyword) {
    ++cs::keyword_lines_read;
    return true;
  }
  // A line of a CFL file of another program of the suite is no fault of the
  // run: it is said and passed over.
  const std::string keyword = lsu::trim(cs::current_keyword);
  if (pass_over_suite_keyword(keyword)) return false;
  message("  > Unknown " + keyword + " keyword !");
  calc_shell::count_refused_request();
  return false;
}

namespace {

// What a cell content gives besides its formula (atomic densities, density,
// F(000), absorption and its transmissions) is of the cell, the wavelength
// with its anode line, the beam and whether it was declared (an X-ray beam
// declared takes the cross sections of one anode line, an undeclared one
// lists them all), the crystal size and the distances of TRANSMISSION.
struct Experiment {
  std::array<float, 6> cell{};
  float wavelength = 0.0f;
  int anode = -1;
  std::string beam;
  bool beam_declared = false;
  bool size_known = false;
  std::array<float, 3> size{};
  bool transmission = false;
  std::vector<float> distances;
  bool operator==(const Experiment&) const = default;
};

Experiment experiment_now() {
  Experiment e{cs::current_cell.par, cs::current_wavelength, -1, cs::current_beam.beam_type, flag("BEAM"),
               flag("SIZE"), cs::current_crystal_size, flag("TRANSMISSION"), cs::transmission_distances};
  for (std::size_t i = 0; i < cs::anode_table.size(); ++i)
    if (cs::anode_table[i].selected) e.anode = int(i);
  return e;
}

// The keywords that give the cell, the wavelength, the beam or the crystal:
// CELL, WAVE, BEAM, the diffractometers, whose anode is the wavelength until
// one is given, SIZE and TRANSMISSION.
bool experiment_keyword(const std::string& k) {
  static const std::set<std::string, std::less<>> keywords = {
      "CELL", "CELL_PARAMETERS", "WAVE", "WAVELENGTH", "WL", "LAMBDA", "BEAM", "JOBTYPE", "JOBTYP",
      "REF_KCCD", "KCCD", "REF_APEX", "REF_APEXII", "WRITE_APEX", "WRITE_APEXII", "APEX", "APEXII",
      "REF_D8V_CU", "REF_D8_VENTURE_CU", "REF_D8V_MO", "REF_D8_VENTURE_MO", "REF_X2S", "REF_SMART_X2S",
      "REF_SUPERNOVA", "REF_XCALIBUR", "SIZE", "CRYSTAL_SIZE", "TRANSMISSION"};
  return keywords.contains(k);
}

// The keywords that give the cell content.
bool content_keyword(const std::string& k) {
  return k == "SFAC" || k == "CONT" || k == "CHEM" || k == "CHEM_FORM" || k == "CHEMICAL_FORMULA";
}

// The keywords that give the space group.
bool group_keyword(const std::string& k) { return k == "SPGR" || k == "SG" || k == "SPACE_GROUP"; }

// The keywords that read a SHELX file or a CIF, which gives the cell, the
// wavelength and the content at once.
bool structure_file_keyword(const std::string& k) {
  return k == "READ_INS" || k == "READ_INS_FILE" || k == "INS_FILE" || k == "READ_CIF" || k == "READ_CIF_FILE" ||
         k == "CIF_FILE";
}

// A cell, wavelength, beam or crystal given after a content, or a structure
// file read without a fault: what the content gives follows them, and its
// absorption is listed, so that in either order, and as the file read whole
// gives it, the listing and the results file hold one result.
void content_follows(const std::string& k, const Experiment& before, bool read_without_fault) {
  const bool file_read = structure_file_keyword(k) && read_without_fault;
  if (!file_read && (!experiment_keyword(k) || experiment_now() == before)) return;
  run_if_registered("content_follows_experiment");
}

}  // namespace

void interactive_mode(std::string_view source) {
  if (cs::debug_state.level_2) write_debug_trace(2, "interactive_mode (" + std::string(source) + ")");
  const bool keyboard = source == "keyboard";
  if (keyboard) {
    ru::close(cs::typed_cfl_unit);
    // The typed lines are kept in tabulon.cfl, each as it is typed; the
    // session goes on without it.
    std::string why;
    if (ru::open(cs::typed_cfl_unit, "tabulon.cfl", {.status = "replace", .in_place = true}, &why) != 0)
      report_unwritable_output("tabulon.cfl", why);
  } else {
    cs::cfl_reading_unit = cs::keyword_unit;
  }
  forget_site_factor_atoms();
  cs::reading_file = keyboard ? std::string() : ru::inquire_unit(cs::keyword_unit).name;
  cs::reading_line = 0;
  end_suite_block(false);
  for (;;) {
    cs::current_keyword.clear();
    std::string line;
    if (keyboard) {
      write_screen_and_log(" ");
      write_screen_and_log(" > Enter keyword: ");
      read_keyboard_line(line);
    } else if (ru::read_line(cs::keyword_unit, line) != 0) {
      break;
    } else {
      ++cs::reading_line;
      take_cfl_occupancy_mark(line);
    }
    // A tab parts the words of a keyword line as a blank does. A note line
    // is passed over, indented or not, as the other keyword readers do.
    std::replace(line.begin(), line.end(), '\t', ' ');
    // A block of another program's file is passed over whole; typed lines
    // are taken one by one.
    if (!keyboard && passed_over_in_suite_block(line, true)) continue;
    std::string whole = lsu::trim(lsu::adjustl(line));
    if (whole.empty() || whole[0] == '!' || whole[0] == '#') continue;
    // The structure keywords and the exit words take the line before its
    // first "!"; the command keywords the whole line, whose parser passes
    // over a note itself.
    cs::typed_line = lsu::trim(whole.substr(0, whole.find('!')));
    line = lsu::u_case(cs::typed_line);
    if ((line.size() > 3 && (line.compare(0, 4, "EXIT") == 0 || line.compare(0, 4, "QUIT") == 0 ||
                             line.compare(0, 4, "STOP") == 0)) ||
        line == "0" || line == "Q" || line == "X") {
      settle_symm_lines();
      settle_site_factor_atoms();
      forget_site_factor_atoms();
      ru::close(cs::keyword_unit);
      cs::reading_line = 0;
      cs::cfl_reading_unit = 0;
      end_suite_block(false);
      return;
    }
    if (line == "END") break;
    if (line == "00" || line == "QQ" || line == "XX") write_end_messages_and_stop();
    // The first word may be a shortcut of the settings file for a whole command.
    cs::input_line = cs::typed_line;
    if (run_if_registered("expand_user_shortcut") && lsu::trim(cs::input_line) != cs::typed_line) {
      cs::typed_line = whole = lsu::trim(cs::input_line);
      line = lsu::u_case(cs::typed_line);
    }
    cs::current_keyword = lsu::fit_width(line.substr(0, line.find_first_of(" ,")), 32);
    cs::unknown_keyword = cs::unknown_CFL_keyword = cs::expert_keyword_refused = cs::structure_file_missing = false;
    cs::suite_line_passed_over = false;
    write_screen_and_log("");
    write_screen_and_log("    >> Input command: " + line);
    write_screen_and_log("");
    const Experiment before = experiment_now();
    const int errors_before = cs::input_errors;
    IDENTIFICATION_CFL_KEYWORDS(line);
    cs::typed_line = whole;
    identification_keywords(lsu::u_case(whole));
    // A content line refused as it was read leaves the content before it,
    // which it does not compute again; a group line so refused leaves the
    // group before it, which it does not list again.
    const std::string read = lsu::trim(cs::current_keyword);
    const bool refused_as_read =
        (content_keyword(read) || group_keyword(read)) && cs::input_errors > errors_before;
    // A command after the atoms of a file that gives site occupation factors
    // finds them on the scale of the fullest site.
    if (const std::string k = lsu::trim(cs::current_keyword); k != "ATOM" && k != "ATM") settle_site_factor_atoms();
    if (report_unknown_keyword() && !cs::expert_keyword_refused && !cs::structure_file_missing && !refused_as_read) {
      run_keyword_interactive(cs::current_keyword);
      content_follows(lsu::trim(cs::current_keyword), before, cs::input_errors == errors_before);
    }
  }
  end_suite_block(!keyboard);
  settle_symm_lines();
  settle_site_factor_atoms();
  forget_site_factor_atoms();
  ru::close(cs::keyword_unit);
  cs::reading_line = 0;
  cs::cfl_reading_unit = 0;
}

// ---------------------------------------------------------- dispatcher

namespace {

// Whether a typed request, whose work runs only under its flag, was refused
// by the parser: its branch clears the flag first or sets it only on success.
bool refused_request(const std::string& k) {
  static const std::vector<std::pair<std::vector<std::string>, Keyword_Flag>> requests = {
      {{"MAT", "MATR", "MATRIX", "USER_MAT", "USER_MATR", "USER_MATRIX"}, "MAT"},
      {{"DIAG", "DIAG_MAT", "DIAG_MATR", "DIAG_MATRIX"}, "DIAG"},
      {{"THERM", "THERMAL", "ADP", "THERM_SHELX", "THERMAL_SHELX", "ADP_SHELX", "THERM_SHELXL", "THERMAL_SHELXL",
        "ADP_SHELXL"}, "THERM"},
      {{"FIND_HKL", "FINDHKL", "SEARCH_HKL"}, "FIND_HKL"},
      {{"MERGE"}, "MERGE"},
      {{"EQUIV", "EQUIV_HKL", "SEARCH_EQUIV", "SEARCH_EQUIV_HKL", "FIND_EQUIV", "FIND_EQUIV_HKL"}, "EQUIV"},
      {{"DIST_", "DIST_X", "DIST_MULT"}, "DIST_"},
      {{"DIST_PLUS", "DIST_+"}, "DIST_PLUS"},
      {{"DIST_DHA", "DHA", "POS_H", "CALC_POS_H"}, "DIST_DHA"},
      {{"DIFF", "DIFFERENCE", "DIFF_CALC", "DIFFERENCE_CALCULATION"}, "DIFF"},
      {{"BARY", "CENTROID"}, "BARY"},
      {{"FCF_FILE", "FILE_FCF", "READ_FCF"}, "FCF_FILE"},
      {{"WEB", "INTERNET"}, "WEB"},
      {{"NIGGLI", "NIGGLI_CELL"}, "NIGGLI"},
      {{"WRITE_QVEC", "OUTPUT_QVEC"}, "WRITE_QVEC"},
      {{"WRITE_WAVE", "OUTPUT_WAVE"}, "WRITE_WAVE"},
      {{"WRITE_Z", "WRITE_ZUNIT"}, "WRITE_Z"},
      {{"WRITE_SG", "WRITE_SPGR", "WRITE_SPACE_GROUP"}, "WRITE_SG"},
      {{"XRAYS_WAVELENGTH", "X_WAVE"}, "XRAYS_WAVELENGTH"},
  };
  for (const auto& [aliases, key] : requests)
    for (const std::string& a : aliases)
      if (a == k) return !flag(key);
  return false;
}

// The value list that a reciprocal-space keyword converts, or none.
const char* value_list_of(const std::string& k) {
  static const std::vector<std::pair<std::vector<std::string>, const char*>> lists = {
      {{"STL", "STL_HKL", "SINTHETA/WAVE", "SINTHETA/LAMBDA"}, "STL"},
      {{"D_HKL", "DHKL"}, "D_HKL"},
      {{"D_STAR", "D_STAR_HKL", "DSTAR", "DSTARHKL", "DSTAR_HKL"}, "D_STAR"},
      {{"Q_HKL", "QHKL"}, "Q_HKL"},
      {{"THETA", "TH", "TH_HKL", "THETAHKL", "THETA_HKL"}, "THETA"},
      {{"2THETA", "2TH", "2TH_HKL", "2THETA_HKL", "TWO_THETA", "TWO_THETA_HKL"}, "2THETA"},
  };
  for (const auto& [aliases, list] : lists)
    for (const std::string& a : aliases)
      if (a == k) return list;
  return nullptr;
}

// The setting or twin listing that a keyword asks for, by its flag, or none.
const char* setting_listing_of(const std::string& k) {
  static const std::vector<std::pair<std::vector<std::string>, const char*>> listings = {
      {{"TRICLINIC", "TRICL"}, "TRICLINIC"},
      {{"MONOCLINIC", "MONOC", "MONOCL"}, "MONOCLINIC"},
      {{"HEXA_TWIN", "HEXA_TWINNING", "HEXAGONAL_TWIN", "HEXAGONAL_TWINNING", "TWIN_HEXA", "TWIN_HEXAGONAL",
        "TWINNING_HEXA", "TWINNING_HEXAGONAL"},
       "HEXA_TWIN"},
      {{"TWIN_PSEUDO_HEXA"}, "TWIN_PSEUDO_HEXA"},
      {{"PERMUT", "PERMUTATION", "PERMUT_ABC", "PERMUTATION_ABC"}, "PERMUT"},
  };
  for (const auto& [aliases, flag_name] : listings)
    for (const std::string& a : aliases)
      if (a == k) return flag_name;
  return nullptr;
}

}  // namespace

void run_keyword_interactive(std::string_view keyword_word) {
  const std::string k = lsu::trim(keyword_word);
  if (cs::debug_state.level_2) write_debug_trace(2, "run_keyword_interactive (" + k + ")");
  auto is = [&](std::initializer_list<const char*> aliases) {
    for (const char* a : aliases)
      if (k == a) return true;
    return false;
  };
  if (is({"EXPERT_MODE", "EXPERT", "EXPERT_ON"}))
    write_screen_and_log(cs::expert_mode ? " > Expert mode activated." : " > Expert mode ON.");
  else if (is({"USER_MODE", "USER", "EXPERT_OFF"}))
    write_screen_and_log(cs::expert_mode ? " > Expert mode OFF." : " > User mode ON.");
  else if (is({"DEBUG", "DEBUG_ON", "DEBUG ON", "&DEBUG", "&DEBUG_ON", "&DEBUG ON"})) {
    // Said only when the debug file opened: a file that could not be opened
    // has been said, and the mode stays off.
    if ((cs::expert_mode || k[0] == '&') && cs::debug_state.on) {
      message(" > Debug mode activated.");
      run_if_registered("write_debug_settings");
    }
  } else if (is({"DEBUG_2", "DEBUG_2_ON", "DEBUG_2 ON", "DEBUG 2 ON", "&DEBUG_2", "&DEBUG_2_ON", "&DEBUG_2 ON",
                 "&DEBUG 2 ON"})) {
    if ((cs::expert_mode || k[0] == '&') && cs::debug_state.on) message(" > Debug mode (level 2) activated.");
  } else if (is({"DEBUG_3", "DEBUG_3_ON", "DEBUG_3 ON", "DEBUG 3 ON", "&DEBUG_3", "&DEBUG_3_ON", "&DEBUG_3 ON",
                 "&DEBUG 3 ON"})) {
    if ((cs::expert_mode || k[0] == '&') && cs::debug_state.on) message(" > Debug mode (level 3) activated.");
  } else if (is({"DEBUG_OFF", "DEBUG OFF", "&DEBUG_OFF", "&DEBUG OFF"})) {
    if (cs::expert_mode || k[0] == '&') message(" > Debug mode OFF.");
  } else if (is({"KEY", "KEYS", "LST_KEYS", "LIST_KEYS", "LST_KEYWORDS", "LIST_KEYWORDS"}))
    keys_on_line();
  else if (is({"PAUSE"})) {
    pause();
  } else if (is({"SYST", "CMD", "COMMAND", "DOS", "DOS_COMMAND", "DIR"})) {
    if (flag("SYST"))
      for (const std::string& command : cs::system_commands) run_system_command(command);
  } else if (is({"RESET", "RAZ", "INITIALIZE", "INITIALIZATION", "INIT"})) {
    if (flag("RESET")) reset_state();
  } else if (is({"LST_ATOMS", "LIST_ATOMS", "ATOM_LST", "ATOM_LIST", "LIST_ATOM_LIST", "WRITE_ATOMS", "WRITE_ATMS",
                 "WRITE_ADP", "WRITE_UIJ"})) {
    if (!atoms_present()) refuse(" > No input atoms !");
    else run_handler(is({"WRITE_ADP", "WRITE_UIJ"}) ? "write_adp_list" : "write_atoms_list");
  } else if (is({"WRITE_CELL", "OUTPUT_CELL", "WC", "&WC"})) {
    // Once a CART argument asked for it, the cell is listed in the Cartesian
    // frame instead, until an argument of another kind is given.
    if (!flag("CELL")) refuse("  Cell parameters has to be known for WRITE_CELL keyword");
    else if (cs::write_cell_cartesian) run_if_registered("write_cell_listing");
    else run_handler("volume_calculation");
  } else if (is({"TRANSLATION", "TRANS", "TRANSLATE", "MOVE"})) {
    // A line the parser refused has nothing to move.
    if (flag("TRANSLATION")) {
      if (atoms_present()) run_handler(k);
      else refuse(" > No input atoms !");
    }
  } else if (is({"INSIDE"})) {
    if (atoms_present()) run_handler(k);
    else refuse(" > No input atoms !");
  } else if (const char* list = value_list_of(k)) {
    // A list refused by the parser, or never given, has nothing to convert.
    if (cs::hkl_value_lists[list].count > 0) run_handler(k);
  } else if (const char* listing = setting_listing_of(k)) {
    // The listing keeps the cell while it runs; once it is done a later
    // matrix replaces the cell again.
    run_handler(k);
    flag_named(listing) = false;
  } else if (is({"DIR_ANG", "DIRANG", "DIRECT_ANGLE"})) {
    if (cs::direct_angle_requests.count > 0 && flag("DIR_ANG")) run_handler(k);
  } else if (is({"REC_ANG", "RECANG", "RECIPROCAL_ANGLE"})) {
    if (cs::reciprocal_angle_requests.count > 0 && flag("REC_ANG")) run_handler(k);
  } else if (is({"ACTA", "CIF", "CREATE_CIF"})) {
    run_if_registered("open_results_CIF after the content");
  } else if (is({"ACTA_OFF", "CIF_OFF"})) {
    run_if_registered("close_results_CIF");
  } else if (is({"SUPERCELL"})) {
    // A refused first SUPERCELL line leaves no supercell to make.
    if (flag("SUPERCELL") && atoms_present()) run_if_registered("Generate_atoms_in_SUPERCELL");
  } else if (is({"SITE_INFO", "LIST_SITE_INFO", "GEN_EQUIV_ATOMS"})) {
    if (!flag("SPGR")) refuse("  ! No input space group !");
    else if (!atoms_present()) refuse("  ! No input atoms !");
    else run_handler("GET_SITE_INFO");
  } else if (is({"CREATE_SOLVE", "CREATE_TO_SOLVE", "CREATE_FILES_TO_SOLVE", "SOLVE"})) {
    if (!flag("CHEM")) refuse("  !! Chemical formula is missing !!");
    else {
      // The cell content is the formula's times a Z given: without one the
      // solution files say so and are not written, nor the CIF of their cell.
      run_handler("create_solve_files");
      if (!cs::z_unit_assumed) run_if_registered("create_struct_CIF_for_solve");
    }
  } else if (is({"Z", "ZUNIT", "Z_UNIT"}) && cs::nb_arg > 0 && flag("ZUNIT") && flag("CELL") &&
             cs::current_formula.formula_n_elements > 0) {
    // A new Z after a content (of any keyword or structure file): the
    // formula unit of a cell content, or the cell content of a formula, and
    // the density follow it, kept for the later requests but not listed;
    // the absorption of a formula's new cell content is listed.
    run_if_registered("molecular_weight_and_density");
  } else if (is({"ATOM", "ATM", "TITL", "TITLE", "SPGR", "SG", "SPACE_GROUP", "WAVE", "WAVELENGTH", "WL", "LAMBDA",
                 "BEAM", "JOBTYPE", "JOBTYP", "Z", "ZUNIT", "Z_UNIT", "QVEC", "Q_VEC", "Q_VECTOR", "KVEC", "K_VEC",
                 "K_VECTOR", "MOD_VEC", "MODULATION_VECTOR", "END", "EXIT", "QUIT", "MATMUL", "GEN_SAT", "HKL",
                 "SF_HKL", "SFAC_HKL", "SHIFT_2TH", "SHIFT_2THETA", "2TH_SHIFT", "2THETA_SHIFT", "SET", "STRUCT", "STRUCTURE_FACTOR", "FSTR", "GENR", "GEN", "UNIT"}) &&
             !is({"SPGR", "SG", "SPACE_GROUP", "HKL", "SF_HKL", "SFAC_HKL", "MATMUL"})) {
    // Keywords that only record state: nothing more to run.
  } else if (refused_request(k)) {
    // The parser refused the line and said why: there is nothing to run.
  } else {
    run_handler(k);
    // A SHELX file read and then transformed is written in its new setting.
    if (is({"MAT", "MATR", "MATRIX", "USER_MAT", "USER_MATR", "USER_MATRIX"}) && flag("READ_INS") &&
        std::fabs(std::fabs(cs::matrix_determinant) - 1.0f) < 0.001f)
      run_if_registered("create_TRANSF_INS");
  }
}

// ---------------------------------------------------------- main program

namespace {

// The words of the command line that set an option for the whole run and are
// taken out of it before its first word is looked at.
bool removable_option(const std::string& u) {
  return u.starts_with("DEBUG") || u == "LOG" || u == "NO_OUT" || u == "NO_HKL" || u == "INCLUDE_HKL" ||
         u == "CIFDEP" || u == "ACTA" || u == "PYMOL" || u == "NO_SQUEEZE" || u == "NO_SQZ";
}

// The text between the first and the last double quote, or the whole text.
std::string unquoted(const std::string& text) {
  const std::size_t first = text.find('"'), last = text.rfind('"');
  return first != std::string::npos && last > first ? text.substr(first + 1, last - first - 1) : text;
}

}  // namespace

int tabulon_main() {
  init_global_defaults();
  const int count = runtime_system::command_argument_count();
  if (count > 10) {
    std::cout << "\n Number of arguments in the command line too large (max. = 10) !\n Program will be stopped.\n\n";
    return 1;
  }
  // The arguments as typed, and the command line they make: each after one blank.
  std::vector<std::string> typed_args;
  std::string command_line;
  for (int i = 1; i <= count; ++i) {
    typed_args.push_back(runtime_system::get_command_argument(i));
    command_line += " " + lsu::trim(typed_args.back());
  }
  bool options_removed = false;
  for (const std::string& a : typed_args) {
    const std::string u = lsu::u_case(lsu::trim(a));
    if (u.starts_with("DEBUG") || u == "LOG") cs::debug_state.on = cs::debug_state.level_1 = true;
    if (u == "DEBUG_2") cs::debug_state.level_2 = true;
    if (u == "DEBUG_3") cs::debug_state.level_2 = cs::debug_state.level_3 = true;
    if (u == "NO_OUT") cs::results_output = false;
    if (u == "PYMOL") cs::CIF_PYMOL_asked = cs::create_CIF_PYMOL = true;
    if (u == "PAT" || u == "PAT_X" || u == "PAT_N") {
      flag("CREATE_PAT_PRF") = true;
      if (u == "PAT_X") flag("PAT_X") = true;
      if (u == "PAT_N") flag("PAT_N") = true;
    }
    options_removed = options_removed || removable_option(u);
  }
  if (cs::debug_state.on) {
    open_debug_file();
    if (cs::debug_state.on) {
      ru::write_line(cs::debug_unit, " COMMAND LINE : " + command_line);
      for (int i = 1; i <= count; ++i)
        ru::write_line(cs::debug_unit, "   . arg_" + std::to_string(i) + " : " + lsu::trim(typed_args[std::size_t(i - 1)]));
      ru::write_line(cs::debug_unit, " ");
    }
  }
  // Without its option words the command line is built again; its words are
  // the job's, wherever the options stood.
  std::vector<std::string> args;
  if (options_removed) {
    command_line.clear();
    for (const std::string& a : typed_args) {
      if (removable_option(lsu::u_case(lsu::trim(a)))) continue;
      args.push_back(a);
      command_line += " " + lsu::trim(a);
    }
  } else {
    args = typed_args;
  }
  cs::command_words = args;
  if (cs::debug_state.on) ru::write_line(cs::debug_unit, " NEW COMMAND LINE : " + command_line);
  run_if_registered("read_ini_settings_file");
  const std::string first = args.empty() ? "" : lsu::u_case(lsu::trim(lsu::adjustl(args.front())));
  // A document named by the first argument: the manual, the HTML guide, the
  // news, the keyword list or the command-line help.
  std::string document;
  if (first == "HELP" || first == "MAN") document = "HELP";
  // A file named so (html.cfl) is a file of the run, not the word.
  else if ((first.starts_with("HTML") || first.starts_with("HTM_BROWSE")) && first.find('.') == std::string::npos)
    document = first == "HTML_BROWSE" || first == "HTM_BROWSE" ? "HTML_BROWSE" : "HTML";
  else if (first == "NEWS" || first == "KEY" || first == "KEYS" || first == "CLA") document = first;
  if (document.empty()) {
    open_log(false);
    // The lines of the settings file that no key takes, in the listing.
    run_if_registered("say_unused_settings_lines");
  }
  // Jobs named by the first argument (archive, report, import) end the run.
  // A data-collection import is named by its P4P or RAW file.
  auto ends_with = [&](std::string_view e) {
    return first.size() >= e.size() && first.compare(first.size() - e.size(), e.size(), e) == 0;
  };
  const std::string job = first.rfind("P4P=", 0) == 0 || ends_with(".P4P")   ? "P4P"
                          : first.rfind("RAW=", 0) == 0 || ends_with(".RAW") ? "RAW"
                                                                             : first;
  const bool job_named = handler_registered("command_line_" + job);
  // An input file named by the first argument, with ".cfl" when it has no
  // extension: a missing one is said here and asked for at the keyboard.
  std::string input_name;
  bool input_exists = false;
  if (!args.empty() && document.empty() && !job_named) {
    input_name = unquoted(lsu::trim(lsu::adjustl(args.front())));
    if (name_dot(input_name) == std::string::npos) input_name += ".cfl";
    check_file_exist(input_name, input_exists, "out");
    if (!input_exists) missing_input_reports = 1;
  }
  if (!args.empty()) {
    if (!ru::unit_opened(cs::log_unit)) open_log(false);
    write_screen_and_log(" ");
    write_screen_and_log("  . TABULON arguments : ");
    for (std::size_t j = 0; j < args.size(); ++j)
      write_screen_and_log("     . arg. " + runtime_format::format_line("(I2)", int(j + 1)) + ": " + lsu::trim(args[j]));
    write_screen_and_log(" ");
    // The files of a data-collection import, as the command line names them.
    std::string p4p, hkl, abs;
    for (const std::string& a : args) {
      const std::string u = lsu::u_case(a);
      if (u.starts_with("P4P=")) p4p = a.substr(4);
      else if (u.starts_with("HKL=")) hkl = a.substr(4);
      else if (u.starts_with("ABS=")) abs = a.substr(4);
    }
    if (p4p.empty() && first != "P4P" && first.ends_with(".P4P")) p4p = unquoted(lsu::trim(lsu::adjustl(args.front())));
    if (!lsu::is_blank(p4p)) write_screen_and_log("       P4P file name : " + lsu::trim(p4p));
    if (!lsu::is_blank(hkl)) write_screen_and_log("       HKL file name : " + lsu::trim(hkl));
    if (!lsu::is_blank(abs)) write_screen_and_log("       ABS file name : " + lsu::trim(abs));
    if (first.starts_with("CREATE_ARCHIVE")) run_if_registered("write_create_archive_options");
  }
  // A document writes its own header and closing lines and ends the run.
  if (!document.empty()) {
    run_handler("command_line_" + document);
    stop_program(0);
  }
  // The outputs of a job or an input file are held until each is written whole.
  if (!args.empty()) hold_run_outputs();
  write_program_header();
  if (job == "ARCHIVE.CIF") {
    // The archive named is archive.cif, which asks for the CIF output.
    cs::archive_mode = true;
    cs::input_file_name = cs::report_cif_name = "ARCHIVE.CIF";
    flag("CREATE_CIF") = true;
  }
  if (job_named) {
    run_handler("command_line_" + job);
    // An import or a conversion ends without the results line: an import that
    // could not read its .P4P file has said why.
    if (job == "P4P" || job == "RAW") stop_program(normal_stop_status());
    write_end_messages_and_stop();
  }
  if (!args.empty()) {
    read_keywords_from_file(input_exists ? input_name : "");
    // A .cfl file named here has run line by line, and a CIF or control file
    // is read (and converted) only; a SHELX file runs the calculator's lines
    // it holds (a MAT among them rewrites the file in the new setting), and a
    // keyword file of another kind, or one typed at the prompt, runs its
    // keywords in their fixed order.
    if (!cs::input_file_given || !(cs::input_is_cfl || cs::input_is_cif || cs::input_is_pcr)) run_keywords();
    write_end_messages_and_stop();
  }
  cs::menu_session = true;
  // The setting skips the menu once, into the interactive mode; the menu is
  // shown when that ends. The setting itself stays as the settings file gave it.
  bool skip_menu = cs::skip_start_menu;
  for (;;) {
    std::string choice = "1";
    if (skip_menu) {
      skip_menu = false;
    } else {
      for (const char* line : {"  ", "  ****           TABULON main menu          ****", "  ", "     1. Interactive mode",
                               "     2. Read keywords list from input file", "     3. User's guide",
                               "     4. List of keywords", "     5. List of command line arguments",
                               "     6. What's new in Tabulon ?", "     7. Tabulon web site", "     0. Stop", "  ",
                               "    Enter your choice [def=1] : "})
        write_screen_and_log(line);
      std::istream& in = cs::keyboard ? *cs::keyboard : std::cin;
      std::string answer;
      // The menu is a question: input that ends there ends the run in
      // failure, as at every other question (the menu's 0 is its stop).
      if (!std::getline(in, answer)) {
        say_input_ended();
        stop_program(1);
      }
      answer = lsu::trim(lsu::adjustl(answer.substr(0, std::min<std::size_t>(4, answer.size()))));
      choice = answer.empty() ? "1" : answer;
    }
    const std::string c = lsu::u_case(choice);
    // The menu's stop is a normal end of the session.
    if (c == "0" || c == "X" || c == "XX") stop_program(0);
    if (c == "1") {
      cs::keyboard_input = true;
      interactive_mode("keyboard");
    } else if (c == "2") {
      cs::keyboard_input = false;
      read_keywords_from_file("");
      run_keywords();
    } else if (c == "4") {
      // The keyword list goes to its document file through the log channel.
      ru::close(cs::log_unit);
      std::string why;
      if (ru::open(cs::log_unit, "TABULON_keys.txt", {.status = "replace"}, &why) != 0)
        stop_on_log_open_error("TABULON_keys.txt", why);
      write_program_header();
      keys_on_line();
      const bool kept = ru::close(cs::log_unit, "keep", &why) == 0;
      open_log(true);
      if (kept)
        for (const char* line : {" ", " ", "   TABULON keys stored in TABULON_keys.txt file. ", " "}) write_screen_and_log(line);
      else
        report_unwritable_output("TABULON_keys.txt", why);
      write_program_header();
    } else if (c == "3" || c == "5" || c == "6" || c == "7") {
      run_handler("start_menu_" + c);
    }
  }
}

}  // namespace calc_shell
