// The handlers of the CIF output: the results file of CREATE_CIF, the
// command-line archive and report jobs, and the REPORT keyword.
#include <map>

#include "calc_cifout.h"

#include "calc_settings.h"
#include "calc_shell.h"
#include "calc_state.h"
#include "latx_string_utilities.h"
#include "runtime_system.h"

namespace calc_cifout {

namespace cs = calc_state;
namespace st = calc_settings;
namespace lsu = latx_string_utilities;

namespace {

// The command-line arguments after the job word, the archive options taken out.
std::vector<std::string> job_arguments() {
  std::vector<std::string> names;
  for (int i = 2; i <= runtime_system::command_argument_count(); ++i) {
    const std::string a = runtime_system::get_command_argument(i);
    const std::string u = lsu::u_case(a);
    if (u == "NO_HKL" || u == "INCLUDE_HKL") {
      st::options.include_hkl_file = u == "INCLUDE_HKL";
      st::command_line_files.hkl_inclusion_fixed = true;
    } else if (u == "CIFDEP") {
      CIFDEP = true;
    } else if (u == "NO_SQUEEZE" || u == "NO_SQZ") {
      include_squeeze = false;
    } else if (u.starts_with("DEBUG") || u == "LOG" || u == "NO_OUT") {
    } else {
      names.push_back(a);
    }
  }
  return names;
}

void archive_job() {
  const std::vector<std::string> names = job_arguments();
  calc_shell::write_screen_and_log("  . Create_archive options  : ");
  calc_shell::write_screen_and_log(std::string("        - include hkl file   : ") + (st::options.include_hkl_file ? "Y" : "N"));
  calc_shell::write_screen_and_log(std::string("        - include squeeze    : ") + (include_squeeze ? "Y" : "N"));
  if (create_archive_CIF(names).empty()) ++cs::input_errors;
}

void report_job(bool html, bool txt, bool latex) {
  const std::vector<std::string> names = job_arguments();
  std::string cif = names.empty() ? "archive.cif" : names.front();
  if (cif.find('.') == std::string::npos) cif += ".cif";
  if (create_report(cif, html, txt, latex).empty()) ++cs::input_errors;
}

void report_keyword() {
  std::string cif = cs::nb_arg > 0 ? lsu::trim(cs::arg_string(1)) : std::string("archive.cif");
  if (cif.find('.') == std::string::npos) cif += ".cif";
  const std::string form = cs::nb_arg > 1 ? lsu::u_case(lsu::trim(cs::arg_string(2))) : "";
  create_report(cif, form.empty() || form == "HTML", form == "TXT" || form == "TEXT", form == "TEX" || form == "LATEX");
}

std::map<std::string, const char*>& ref_keywords() {
  static std::map<std::string, const char*> table;
  return table;
}

// The REF keyword just typed, by its device code.
void ref_keyword() {
  const auto it = ref_keywords().find(lsu::trim(cs::current_keyword));
  if (it != ref_keywords().end()) write_ref(it->second);
}

// XRAYS_WAVELENGTH with symbols lists those anodes, without arguments all seven.
void xrays_keyword() {
  for (cs::Anode& a : cs::anode_table) {
    a.selected = cs::nb_arg == 0;
    for (int i = 1; i <= cs::nb_arg; ++i)
      a.selected = a.selected || lsu::u_case(lsu::trim(cs::arg_string(i))).substr(0, 2) == lsu::u_case(a.symbol);
  }
  write_xrays_wavelength();
}

}  // namespace

void register_cifout_handlers() {
  using calc_shell::register_handler;
  register_handler("write_ref", [] { write_results_CIF(); });
  register_handler("write_CIF_PYMOL_file", [] {
    const std::string name = lsu::trim(cs::input_file_name);
    const std::size_t dot = name.rfind('.');
    write_CIF_PYMOL_file(name, dot == std::string::npos ? "" : lsu::l_case(name.substr(dot + 1, 3)));
  });
  register_handler("command_line_CREATE_ARCHIVE", archive_job);
  register_handler("command_line_REPORT", [] { report_job(true, false, false); });
  register_handler("command_line_REPORT_LONG", [] { report_job(true, false, false); });
  register_handler("command_line_REPORT_TXT", [] { report_job(false, true, false); });
  register_handler("command_line_REPORT_TEXT", [] { report_job(false, true, false); });
  register_handler("command_line_REPORT_TEX", [] { report_job(false, false, true); });
  register_handler("command_line_REPORT_LATEX", [] { report_job(false, false, true); });
  static const std::pair<const char*, const char*> references[] = {
      {"REF_KCCD", "KCCD"},       {"KCCD", "KCCD"},           {"REF_APEX", "APEX"},       {"REF_APEXII", "APEX"},
      {"WRITE_APEX", "APEX"},     {"WRITE_APEXII", "APEX"},   {"APEX", "APEX"},           {"APEXII", "APEX"},
      {"REF_D8V_CU", "D8V_CU"},   {"REF_D8V_MO", "D8V_MO"},   {"REF_EVAL", "EVAL"},       {"REF_EVALCCD", "EVAL"},
      {"WRITE_EVAL", "EVAL"},     {"WRITE_EVALCCD", "EVAL"},  {"EVAL", "EVAL"},           {"EVALCCD", "EVAL"},
      {"REF_DENZO", "DENZO"},     {"WRITE_DENZO", "DENZO"},   {"DENZO", "DENZO"},         {"REF_SADABS", "SADABS"},
      {"REF_SAD", "SADABS"},      {"SADABS", "SADABS"},       {"REF_ABS_CRYSALIS", "ABS_CRYSALIS"},
      {"REF_X2S", "X2S"},         {"REF_SMART_X2S", "X2S"},   {"REF_SUPERNOVA", "SUPERNOVA"},
      {"REF_XCALIBUR", "XCALIBUR"}};
  for (const auto& [keyword, code] : references) ref_keywords()[keyword] = code;
  for (const auto& [k, code] : ref_keywords()) register_handler(k, ref_keyword);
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
  for (const char* k : {"XRAYS_WAVELENGTH", "X_WAVE"}) register_handler(k, xrays_keyword);
  register_handler("write_atoms_list", write_atoms_list);
  register_handler("VER", write_version_info);
  register_handler("write_Zunit_features", write_Zunit_features);
  register_handler("write_QVEC", write_QVEC);
  for (const char* k : {"WRITE_Z", "WRITE_ZUNIT"})
    register_handler(k, [] { if (calc_shell::flag("ZUNIT")) write_Zunit_features(); });
  for (const char* k : {"WRITE_QVEC", "OUTPUT_QVEC"})
    register_handler(k, [] { if (calc_shell::flag("QVEC")) write_QVEC(); });
  for (const char* k : {"WRITE_SUPERCELL", "OUTPUT_SUPERCELL"})
    register_handler(k, [] { if (calc_shell::flag("SUPERCELL")) write_SUPERCELL(); });
  for (const char* k : {"WRITE_SG", "WRITE_SPACE_GROUP"})
    register_handler(k, [] { if (calc_shell::flag("SPGR")) write_current_space_group(cs::current_space_group_symbol); });
  register_handler("VERSION", write_version_info);
  register_handler("REPORT", report_keyword);
  register_handler("CREATE_REPORT", report_keyword);
}

}  // namespace calc_cifout
