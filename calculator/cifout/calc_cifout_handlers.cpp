// The handlers of the CIF output: the results file of CREATE_CIF, the
// command-line archive and report jobs, and the REPORT keyword.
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

}  // namespace

void register_cifout_handlers() {
  using calc_shell::register_handler;
  register_handler("write_ref", [] { write_results_CIF(); });
  register_handler("command_line_CREATE_ARCHIVE", archive_job);
  register_handler("command_line_REPORT", [] { report_job(true, false, false); });
  register_handler("command_line_REPORT_LONG", [] { report_job(true, false, false); });
  register_handler("command_line_REPORT_TXT", [] { report_job(false, true, false); });
  register_handler("command_line_REPORT_TEXT", [] { report_job(false, true, false); });
  register_handler("command_line_REPORT_TEX", [] { report_job(false, false, true); });
  register_handler("command_line_REPORT_LATEX", [] { report_job(false, false, true); });
  register_handler("REPORT", report_keyword);
  register_handler("CREATE_REPORT", report_keyword);
}

}  // namespace calc_cifout
