// The commands of lumeo's crystallographic tools, handed to its dispatcher.
#include "lmo_tools.h"
#include "lmo_tools_ins.h"

#include "lmo_cf06.h"
#include "lmo_ito.h"

#include "lmo_box.h"
#include "lumeo_commands.h"
#include "lumeo_outside.h"
#include "lumeo_params.h"
#include "macros.h"
#include "menu_module.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <system_error>

namespace lmo_tools {

namespace {

// The command's log line when logging is on, then the command.
auto logged(const char* line, void (*command)()) {
  return [line, command] {
    if (lumeo_params::write_log_file) menu_module::write_log_file(line);
    command();
  };
}

}  // namespace

void install() {
  auto& commands = lumeo_commands::installed_commands;
  commands[917] = logged("> Run Rietveld Quarvel program", run_quarvel);
  commands[1004] = logged("> Get informations on space group present in edited PCR file", [] { get_spg_info("PCR"); });
  commands[1005] = logged("> Get space group informations", [] { get_spg_info(""); });
  commands[1006] = logged(" > Hkl list generation:", hkl_generation);
  commands[1007] = logged("> Unit cell volume calculation", uc_volume);
  commands[1008] = logged("> Molecular weight calculation", molecular_weight);
  // The redo button repeats the refinement run of the menu with its .new file copied again; every
  // other command through the shell's REDO, a refinement of the user's with the after-run chain.
  commands[2023] = [] {
    if (last_run_refinement && lumeo_params::last_command == refinement_command) return redo_refinement();
    lumeo_commands::redo_command();
  };
  lumeo_commands::after_refinement_redo = after_quarvel;
  // The guides of the programs that read the files edited.
  lumeo_outside::edited_kind_guide = [](const std::string& kind) {
    if (kind == "*.pcr") quarvel_ins_affichage();
    if (kind == "*.cfd") wincelfind_ins_affichage();
    if (kind == "*.inp") treor_ins_affichage();
    if (kind == "*.sat") overlatt_ins_affichage();
  };
  // A refinement program of the user's: its profile plotted once it has ended.
  lumeo_outside::after_user_refinement = [] {
    get_dernier_fichier_pcr();
    if (read_ok) trace_dernier_fichier_prf();
  };
  // The input files of the indexing programs, written from the peak list.
  commands[411] = logged("> Save selected points for CELFIND06", [] {
    if (current_peak_list().count() == 0) return macros::show_warning("!No selected peaks !");
    // The background points kept for the data file, where celfind06 reads them beside it.
    const int p = std::max(lumeo_params::selected_pattern, 1);
    const std::string name = macros::trimmed(lumeo_params::data_file_features(p).file_name);
    const std::size_t dot = name.rfind('.');
    if (dot != std::string::npos && std::filesystem::is_regular_file("background.xy")) {
      std::ifstream in("background.xy", std::ios::binary);
      const std::string points{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
      const std::string kept = name.substr(0, dot) + "_background.xy";
      if (const std::string reason = macros::write_whole_file(kept, points); !reason.empty())
        return macros::report_unwritten_file(kept, reason);
    }
    dialog_box_celfind06();
  });
  commands[412] = logged("> Save selected points for TREOR", [] {
    if (current_peak_list().count() == 0) return macros::show_warning("!No selected peaks !");
    dialog_box_treor();
  });
  // ITO and McMaille need at least 20 lines; McMaille reads them as 2theta.
  commands[413] = logged("> Save selected points for ITO", [] {
    const int count = current_peak_list().count();
    if (count == 0) return macros::show_warning("!No selected peaks !");
    if (count < 20) return macros::show_warning("!20 selected peaks are necessary to run ITO!");
    dialog_box_ito();
  });
  commands[414] = logged("> Save selected points for McMaille (black box mode", [] {
    const int count = current_peak_list().count();
    if (count == 0) return macros::show_warning("!No selected peaks !");
    if (lumeo_params::X_space != 1)
      return macros::show_warning("! Data have to be displayed in 2theta!");
    if (count < 20)
      return macros::show_warning("!20 selected peaks are necessary to run McMaille!");
    dialog_box_mcmaille();
  });
}

}  // namespace lmo_tools
