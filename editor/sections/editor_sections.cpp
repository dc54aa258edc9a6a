#include "editor_sections.h"

#include "constraints_dialog.h"
#include "editor_settings.h"
#include "editor_state.h"
#include "gui_kit.h"
#include "latx_gui_messages.h"
#include "latx_string_utilities.h"
#include "main_window_upkeep.h"
#include "structure_importers.h"

namespace editor_sections {

namespace {

namespace es = editor_state;
namespace lsu = latx_string_utilities;

void not_available(const std::string& what) {
  latx_gui_messages::Info_Message(what + " is not available yet in this version of the editor.");
}

// Lets the user choose a structure file; false when the dialog was cancelled.
bool choose_structure(const char* filter, const char* pattern) {
  std::string name = lsu::trim(editor_settings::LastDirectory) + editor_settings::Path_Separator + pattern;
  gui::WSelectFile(filter, gui::SelectMustExist + gui::SelectChangeDir, name, "Quarvel Editor Files");
  if (gui::WCommonDialogResult() != 1) return false;
  lsu::set_text(editor_settings::LastDirectory, es::Folder_Of(name));
  es::Set_File_Code(es::Without_Extension(name));
  return true;
}

}  // namespace

void Constraints_Dialog() { constraints_dialog::Constraints_Dialog(); }
void Restraints_Dialog() { not_available("The Box/Restraints dialog"); }
void Output_Dialog() { not_available("The Output dialog"); }

void Load_Cif_Dialog() {
  if (!choose_structure("Crystallographic Input File|*.cif|", "*.cif")) return;
  structure_importers::Import_Cif_File();
  main_window_upkeep::Refresh_Main_Panel();
}

void Load_Shelx_Dialog() {
  if (!choose_structure("SHELX Input File|*.ins;*.res|", "*.ins")) return;
  structure_importers::Import_Shelx_File();
  main_window_upkeep::Refresh_Main_Panel();
}

void Simple_Calculation_Template(std::optional<std::string> mode) {
  if (!mode) not_available("The Simple Calculations template");
}

void Irf_Tool_Dialog() { not_available("The Instrumental Resolution File tool"); }


}  // namespace editor_sections
