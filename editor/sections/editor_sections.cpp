/*
 * Hands the section dialogs, the calculation template and the resolution-file tool on to their own
 * modules, and loads a structure file into a new job. A load keeps a fixed order: the file is
 * chosen, the last directory and the job's file code are set from it, the importer runs, and the
 * main panel is refreshed. A cancelled choice returns before any of the later steps.
 */
#include "editor_sections.h"

#include <utility>

#include "calculation_template.h"
#include "constraints_dialog.h"
#include "restraints_dialog.h"
#include "output_dialog.h"
#include "irf_tool.h"
#include "editor_settings.h"
#include "editor_state.h"
#include "gui_kit.h"
#include "latx_string_utilities.h"
#include "main_window_upkeep.h"
#include "structure_importers.h"

namespace editor_sections {

namespace {

namespace es = editor_state;
namespace lsu = latx_string_utilities;

bool choose_named(const char* filter, std::string name, std::string* chosen);

// Lets the user choose a structure file, proposing the pattern in the last
// directory; false when the dialog was cancelled. The chosen name comes back.
bool choose_structure(const char* filter, const char* pattern, std::string* chosen = nullptr) {
  std::string name = lsu::trim(editor_settings::LastDirectory) + editor_settings::Path_Separator + pattern;
  return choose_named(filter, name, chosen);
}

// The name goes in as the proposal and comes back as the choice, so the folder and the file code
// are taken from it only once the dialog's result is 1. chosen may be null.
bool choose_named(const char* filter, std::string name, std::string* chosen) {
  gui::WSelectFile(filter, gui::SelectMustExist + gui::SelectChangeDir, name, "Quarvel Editor Files");
  if (gui::WCommonDialogResult() != 1) return false;
  lsu::set_text(editor_settings::LastDirectory, es::Folder_Of(name));
  es::Set_File_Code(es::Without_Extension(name));
  if (chosen) *chosen = lsu::trim(name);
  return true;
}

}  // namespace

void Constraints_Dialog() { constraints_dialog::Constraints_Dialog(); }
void Restraints_Dialog() { restraints_dialog::Restraints_Dialog(); }
void Output_Dialog() { output_dialog::Output_Dialog(); }

void Load_Cif_Dialog() {
  if (!choose_structure("Crystallographic Input File|*.cif|", "*.cif")) return;
  structure_importers::Import_Cif_File();
  main_window_upkeep::Refresh_Main_Panel();
}

void Load_Shelx_Dialog() {
  // The directory proposed when there is one; otherwise no name at all.
  const std::string folder = lsu::trim(editor_settings::LastDirectory);
  // choose_structure would propose a name starting with the path separator when there is no last
  // directory, so the proposal is built here.
  if (!choose_named("SHELX Input File|*.ins;*.res|", folder.empty() ? "" : folder + editor_settings::Path_Separator,
                    nullptr))
    return;
  structure_importers::Import_Shelx_File();
  main_window_upkeep::Refresh_Main_Panel();
}

void Load_Ascii_Dialog() {
  std::string chosen;
  if (!choose_structure("Ascii Input File|*.*|", "*.*", &chosen)) return;
  // The full name is handed over because this filter takes any extension, and the file code has
  // lost it.
  structure_importers::Import_Ascii_Structure(chosen);
  main_window_upkeep::Refresh_Main_Panel();
}

void Simple_Calculation_Template(std::optional<std::string> mode) {
  calculation_template::Simple_Calculation_Template(std::move(mode));
}

void Irf_Tool_Dialog() { irf_tool::Irf_Tool_Dialog(); }


}  // namespace editor_sections
