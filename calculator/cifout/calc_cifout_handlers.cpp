// The handlers of the CIF output: the results file of CREATE_CIF, the
// command-line archive and report jobs, and the REPORT keyword.
#include <algorithm>
#include <array>
#include <utility>

#include "calc_cifout.h"

#include "calc_geometry.h"
#include "calc_reflections.h"
#include "calc_settings.h"
#include "calc_shell.h"
#include "calc_state.h"
#include "latx_string_utilities.h"
#include "runtime_system.h"
#include "runtime_units.h"

namespace calc_cifout {

namespace cs = calc_state;
namespace st = calc_settings;
namespace lsu = latx_string_utilities;

namespace {

// NO_HKL or INCLUDE_HKL anywhere on the command line chooses, for the whole
// run, whether the archive embeds the reflection file.
void command_line_hkl_choice() {
  for (int i = 1; i <= runtime_system::command_argument_count(); ++i) {
    const std::string u = lsu::u_case(runtime_system::get_command_argument(i));
    if (u != "NO_HKL" && u != "INCLUDE_HKL") continue;
    st::options.include_hkl_file = u == "INCLUDE_HKL";
    st::command_line_files.hkl_inclusion_fixed = true;
  }
}

// The archive options, wherever they stand on the command line, and the
// words after the job word, the options taken out.
std::vector<std::string> job_arguments() {
  command_line_hkl_choice();
  for (int i = 1; i <= runtime_system::command_argument_count(); ++i) {
    const std::string u = lsu::u_case(runtime_system::get_command_argument(i));
    if (u == "CIFDEP") CIFDEP = true;
    else if (u == "NO_SQUEEZE" || u == "NO_SQZ") include_squeeze = false;
  }
  const std::vector<std::string>& words = cs::command_words;
  return words.empty() ? words : std::vector<std::string>(words.begin() + 1, words.end());
}

// The options of the archive job, listed with the command-line arguments.
void write_create_archive_options() {
  job_arguments();
  calc_shell::write_screen_and_log("  . Create_archive options  : ");
  calc_shell::write_screen_and_log(std::string("        - include hkl file   : ") + (st::options.include_hkl_file ? "Y" : "N"));
  calc_shell::write_screen_and_log(std::string("        - include squeeze    : ") + (include_squeeze ? "Y" : "N"));
}

void archive_job() {
  const std::vector<std::string> names = job_arguments();
  // The archive job tells what it extracts, not what the structure readers
  // list; NO_OUT silences both.
  archive_messages = cs::results_output;
  cs::results_output = false;
  if (create_archive_CIF(names).empty()) calc_shell::count_refused_request();
}

// The report of archive.cif, or of the CIF that the argument after the job
// word names: the whole argument, blanks included, taken off the double
// quotes that enclose it when the shell left them.
void report_job(bool html, bool txt, bool latex) {
  const std::vector<std::string> names = job_arguments();
  std::string named = names.empty() ? std::string() : lsu::trim(lsu::adjustl(names.front()));
  if (named.size() >= 2 && named.front() == '"' && named.back() == '"') named = named.substr(1, named.size() - 2);
  const std::string cif = named.empty() ? std::string("archive.cif") : named;
  if (create_report(cif, html, txt, latex).empty()) calc_shell::count_refused_request();
}

// A CIF read while the CIF output is asked for (an archive.cif asks for it):
// the data-collection references of the settings' diffractometer are asked
// for, the archive file is made (an existing one is kept as it is) and the
// results file is opened with its header and, when it is new, the author
// block. A file that cannot be opened ends the run.
void open_archive_CIF_output() {
  const st::Device_Settings& d = st::device;
  using calc_shell::flag;
  if (d.device_APEX) flag("REF_APEX") = true;
  else if (d.device_X2S) flag("REF_X2S") = true;
  else if (d.device_D8_VENTURE_Cu) flag("REF_D8V_CU") = true;
  else if (d.device_D8_VENTURE_Mo) flag("REF_D8V_MO") = true;
  else if (d.device_KCCD) flag("REF_KCCD") = true;
  auto fail = [](const std::string& file, const std::string& why) {
    calc_shell::write_screen_and_log("");
    calc_shell::write_screen_and_log(" Error opening " + file + " file. Program will be stopped.");
    if (!why.empty()) calc_shell::write_screen_and_log(" " + why);
    calc_shell::write_screen_and_log("");
    calc_shell::count_refused_request();
    calc_shell::stop_program(1);
  };
  const bool results_open = CIF_output_on;
  suspend_results_CIF();
  command_line_hkl_choice();
  const std::string archive = st::options.include_hkl_file ? "archive_tabulon_hkl.cif" : "archive_tabulon.cif";
  std::string why;
  // The completed archive can be written: its unit stays open until the
  // completion writes it, so that a run that fails before leaves none (the
  // unit is abandoned with the run's unfinished outputs).
  runtime_units::close(archive_output_unit);
  if (runtime_units::open(archive_output_unit, calc_shell::output_path(archive), {}, &why) != 0) fail(archive, why);
  // A new results file holds its header, then the author block, whose
  // data_global is the block of the results.
  if (!open_results_CIF(false)) fail("tabulon.cif", "");
  if (results_open) return;
  if (cs::debug_state.level_2) calc_shell::write_debug_trace(2, "verif_CIF_character");
  set_accented_characters_table();
  st::Experimenter& e = st::experimenter;
  for (std::string* text : {&e.name, &e.first_name, &e.address, &e.email, &e.web}) verif_CIF_character(*text);
  write_CIF_author(CIF_unit);
}

// The device codes of the REF keywords, one handler each: the batch runner
// calls them by name without a current keyword.
constexpr const char* Ref_Codes[] = {"KCCD", "APEX",   "D8V_CU",       "D8V_MO", "EVAL",     "DENZO",
                                     "SADABS", "ABS_CRYSALIS", "X2S", "SUPERNOVA", "XCALIBUR"};
template <std::size_t N>
void ref_device() {
  write_ref(Ref_Codes[N]);
}
template <std::size_t... N>
constexpr std::array<calc_shell::Calc_Handler, sizeof...(N)> ref_handlers(std::index_sequence<N...>) {
  return {ref_device<N>...};
}

// The words of the current keyword's arguments, in upper case.
std::vector<std::string> argument_words() {
  std::vector<std::string> words;
  for (int i = 1; i <= cs::nb_arg; ++i) words.push_back(lsu::u_case(lsu::trim(cs::arg_string(i))));
  return words;
}

// LST_ATOMS and WRITE_ADP, each its own listing, with the options their
// parsers stored: Cartesian coordinates, the coordinates in angstrom, the ADP
// axes in detail. The same options serve a typed line and a keyword file.
void atoms_listing() {
  list_atoms_in_A = cs::atom_list_options.in_angstrom;
  write_ADP_details = cs::adp_details;
  if (cs::atom_list_options.cartesian) write_atoms_list_cart();
  else write_atoms_list();
}

// WRITE_ADP: the tensors, whatever the options of an LST_ATOMS line.
void adp_listing() {
  list_atoms_in_A = cs::atom_list_options.in_angstrom;
  write_ADP_details = cs::adp_details;
  write_atoms_list(true);
}

// The reflection-file readers, each followed by the CIF items of the file
// read while the results file is open.
constexpr const char* Reflection_Readers[] = {"READ_AND_SORT_HKL", "FILE", "READ_HKL", "FIC", "&FIC", "FST",
                                              "&FST", "FSD", "&FSD", "FIT", "&FIT"};
std::array<calc_shell::Calc_Handler, std::size(Reflection_Readers)> reflection_readers{};
template <std::size_t N>
void read_reflections_with_CIF() {
  reflection_readers[N]();
  if (CIF_output_on && calc_reflections::file_read_ok && calc_reflections::n_ref > 0) {
    write_CIF_file("DATA_LIMITS");
    write_CIF_file("HKL_DATA");
  }
}
template <std::size_t... N>
void wrap_reflection_readers(std::index_sequence<N...>) {
  ((reflection_readers[N] = calc_shell::registered_handler(Reflection_Readers[N]),
    reflection_readers[N] ? calc_shell::register_handler(Reflection_Readers[N], read_reflections_with_CIF<N>) : void()),
   ...);
}

}  // namespace

std::vector<std::string> create_structural_report() {
  const cs::Report_Options& o = cs::report_options;
  long_report = o.long_;
  const std::string cif = lsu::is_blank(cs::report_cif_name) ? std::string("archive.cif") : lsu::trim(cs::report_cif_name);
  // A missing CIF is announced by the report, and the program ends.
  return create_report(cif, o.html, o.text, o.LaTeX);
}

void register_cifout_handlers() {
  using calc_shell::register_handler;
  cs::Include_HKL_File = [] { return st::options.include_hkl_file; };
  calc_geometry::Cell_Parameter_Esd = write_cell_parameter_esd;
  register_handler("open_archive_CIF_output", open_archive_CIF_output);
  register_handler("write_ref", [] { write_results_CIF(); });
  register_handler("write_CIF_PYMOL_file", [] {
    const std::string name = lsu::trim(cs::input_file_name);
    const std::size_t dot = name.rfind('.');
    write_CIF_PYMOL_file(name, dot == std::string::npos ? "" : lsu::l_case(name.substr(dot + 1, 3)));
  });
  register_handler("command_line_CREATE_ARCHIVE", archive_job);
  register_handler("write_create_archive_options", write_create_archive_options);
  register_handler("command_line_REPORT", [] {
    long_report = false;
    report_job(true, false, false);
  });
  register_handler("command_line_REPORT_LONG", [] {
    long_report = true;
    report_job(true, false, false);
  });
  // REPORT_TEX is the text report, as REPORT_TXT: only REPORT_LATEX writes LaTeX.
  for (const char* k : {"command_line_REPORT_TXT", "command_line_REPORT_TEXT", "command_line_REPORT_TEX"})
    register_handler(k, [] {
      long_report = true;
      report_job(false, true, false);
    });
  register_handler("command_line_REPORT_LATEX", [] {
    long_report = true;
    report_job(false, false, true);
  });
  static const std::pair<const char*, std::size_t> references[] = {
      {"REF_KCCD", 0},      {"KCCD", 0},          {"REF_APEX", 1},        {"REF_APEXII", 1},    {"WRITE_APEX", 1},
      {"WRITE_APEXII", 1},  {"APEX", 1},          {"APEXII", 1},          {"REF_D8V_CU", 2},    {"REF_D8_VENTURE_CU", 2}, {"REF_D8V_MO", 3},
      {"REF_D8_VENTURE_MO", 3},
      {"REF_EVAL", 4},      {"REF_EVALCCD", 4},   {"WRITE_EVAL", 4},      {"WRITE_EVALCCD", 4}, {"EVAL", 4},
      {"EVALCCD", 4},       {"REF_DENZO", 5},     {"WRITE_DENZO", 5},     {"DENZO", 5},         {"REF_SADABS", 6},
      {"REF_SAD", 6},       {"SADABS", 6},        {"REF_ABS_CRYSALIS", 7}, {"REF_X2S", 8},      {"REF_SMART_X2S", 8},
      {"REF_SUPERNOVA", 9}, {"REF_XCALIBUR", 10}};
  static constexpr auto ref = ref_handlers(std::make_index_sequence<std::size(Ref_Codes)>());
  for (const auto& [keyword, n] : references) register_handler(keyword, ref[n]);
  register_handler("open_results_CIF", [] {
    if (open_results_CIF()) settings_diffractometer_asked = true;
  });
  // ACTA typed, or run line by line, after a content: the results file takes
  // the absorption items of the content as it stands, listed already, as a
  // file read whole gives them.
  register_handler("open_results_CIF after the content", [] {
    const bool open = CIF_output_on;
    if (open_results_CIF()) settings_diffractometer_asked = true;
    if (open || !CIF_output_on) return;
    const bool listed = cs::results_output;
    cs::results_output = false;
    calc_shell::run_if_registered("content_follows_experiment");
    cs::results_output = listed;
  });
  // ACTA_OFF and the end of the program complete the results file when it is open.
  register_handler("close_results_CIF", [] { if (CIF_output_on) write_results_CIF(); });
  register_handler("write_molecular_features", write_molecular_features);
  for (const char* k : {"WRITE_CHEM", "WRITE_CHEMICAL_FORMULA", "WRITE_MOLECULE", "OUTPUT_CHEM",
                        "OUTPUT_CHEMICAL_FORMULA", "OUTPUT_MOLECULE"})
    register_handler(k, [] { if (calc_shell::flag("WRITE_CHEM")) write_molecular_features(); });
  // WRITE_CELL CART_A and CART_C choose the Cartesian frame of the listing.
  register_handler("write_cell_listing", [] {
    for (const std::string& w : argument_words()) {
      if (w == "CART_A") cs::choose_cartesian_frame('A');
      if (w == "CART_C") cs::choose_cartesian_frame('C');
    }
    write_cell_listing();
  });
  register_handler("Generate_atoms_in_SUPERCELL", Generate_atoms_in_SUPERCELL);
  register_handler("create_struct_CIF_for_solve", create_struct_CIF_for_solve);
  wrap_reflection_readers(std::make_index_sequence<std::size(Reflection_Readers)>());
  register_handler("write_wave_features", write_wave_features);
  register_handler("write_beam_features", write_beam_features);
  register_handler("write_device_features", write_device_features);
  register_handler("write_xrays_wavelength", write_xrays_wavelength);
  for (const char* k : {"WRITE_WAVE", "OUTPUT_WAVE"}) register_handler(k, write_wave_features);
  for (const char* k : {"WRITE_BEAM", "WRITE_INCIDENT_BEAM", "OUTPUT_BEAM", "OUTPUT_INCIDENT_BEAM"})
    register_handler(k, write_beam_features);
  for (const char* k : {"WRITE_DEVICE", "OUTPUT_DEVICE", "DEVICE", "WRITE_DIFFRACTO", "OUTPUT_DIFFRACTO", "DIFFRACTO",
                        "WRITE_DIFFRACTOMETER", "OUTPUT_DIFFRACTOMETER", "DIFFRACTOMETER"})
    register_handler(k, write_device_features);
  // The anodes that the line's parser marked, however far the reading has gone since.
  for (const char* k : {"XRAYS_WAVELENGTH", "X_WAVE"}) register_handler(k, write_xrays_wavelength);
  register_handler("write_atoms_list", atoms_listing);
  register_handler("write_adp_list", adp_listing);
  register_handler("VER", write_version_info);
  register_handler("write_Zunit_features", write_Zunit_features);
  register_handler("write_QVEC", write_QVEC);
  for (const char* k : {"WRITE_Z", "WRITE_ZUNIT"})
    register_handler(k, [] { if (calc_shell::flag("ZUNIT")) write_Zunit_features(); });
  for (const char* k : {"WRITE_QVEC", "OUTPUT_QVEC"})
    register_handler(k, [] { if (calc_shell::flag("QVEC")) write_QVEC(); });
  for (const char* k : {"WRITE_SUPERCELL", "OUTPUT_SUPERCELL"})
    register_handler(k, [] { if (calc_shell::flag("SUPERCELL")) write_SUPERCELL(); });
  for (const char* k : {"WRITE_SG", "WRITE_SPGR", "WRITE_SPACE_GROUP"})
    register_handler(k, [] { if (calc_shell::flag("SPGR")) write_current_space_group(cs::current_space_group_symbol); });
  register_handler("VERSION", write_version_info);
  for (const char* k : {"create_structural_report", "REPORT"}) register_handler(k, [] { create_structural_report(); });
  register_handler("CREATE_REPORT", [] { create_structural_report(); });
}

}  // namespace calc_cifout
