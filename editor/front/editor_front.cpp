/*
 * Routes the kit's messages to the routines that do the editing. Editor_Main prepares an empty
 * job, the settings and the window, loads the control file, then loops on Next_Event and hands ids
 * to Menu_Command and Panel_Button. Those mostly delegate and then make the panel current again,
 * since a dialog or viewer may have changed that. The loop ends once leaving is allowed, and the
 * settings are written on the way out.
 */
#include "editor_front.h"

#include <string>

#include "control_file_commands.h"
#include "control_model.h"
#include "editor_main_window.h"
#include "general_dialog.h"
#include "editor_sections.h"
#include "editor_settings.h"
#include "editor_state.h"
#include "latx_gui_messages.h"
#include "main_window_upkeep.h"
#include "model_reset.h"
#include "patterns_dialog.h"
#include "phases_dialog.h"
#include "refinement_notebook.h"
#include "run_dimensions.h"

namespace editor_front {

namespace {

using namespace editor_main_window;
namespace cf = control_file_commands;
namespace sec = editor_sections;
namespace set = editor_settings;
namespace up = main_window_upkeep;

// A null result means that the id is no viewer command, and Menu_Command goes on to its switch.
const char* viewer_extension(int id) {
  for (const up::Viewer_Type& viewer : up::Viewers)
    if (viewer.Menu_Id == id) return viewer.Extension;
  return nullptr;
}

// After a conversion or the template: the model is editable once it holds a pattern and a phase.
void complete_new_job() {
  Select_Panel();
  // While either count is still at the 0 set by Editor_Main, nothing is enabled. Nothing is
  // disabled here either, so groups enabled for an earlier model stay enabled.
  if (run_dimensions::NUM_PATT >= 1 && control_model::Job_Options.Nph >= 1) {
    Set_File_Menu_State(true);
    Set_Panel_Buttons_State(true);
    up::Refresh_Main_Panel();
  }
}

void leave() {
  set::Write_Settings();
  gui::WindowCloseMain();
}

}  // namespace

bool Menu_Command(int id) {
  if (const char* ext = viewer_extension(id)) {
    set::View_File_By_Extension(ext);
    Select_Panel();
    return true;
  }
  switch (id) {
    case Cmd_New: cf::New_Control_File(); break;
    case Cmd_Open: cf::Open_Control_File(); break;
    case Cmd_Close: cf::Close_Control_File(); break;
    case Cmd_Save: cf::Save_Control_File(); break;
    case Cmd_Save_As: cf::Save_Control_File_As(); break;
    case Cmd_Reload: cf::Reload_Control_File(); break;
    case Cmd_Print: cf::Print_File(); break;
    case Cmd_Exit_Bar:
    case Cmd_Exit:
      // When leaving is refused, Exit ends like the other commands and the true result keeps the
      // message loop running.
      if (cf::Leave_Allowed()) return false;
      break;
    case Cmd_Unsaved: set::Edit_Unsaved_Copy(); break;
    case Cmd_Tabulo:
    case Cmd_Moment: latx_gui_messages::Info_Message("Sorry! This option is under construction!"); break;
    case Cmd_Modevec: set::Start_Modevec(); break;
    case Cmd_Quarvel:
      set::Run_Refinement();
      up::Update_Editor_Menu();
      break;
    case Cmd_Cif_To_Pcr:
      // The loading dialog comes first; the template routine is then told the source of the data,
      // here "cif".
      sec::Load_Cif_Dialog();
      sec::Simple_Calculation_Template("cif");
      complete_new_job();
      break;
    case Cmd_Ins_To_Pcr:
      sec::Load_Shelx_Dialog();
      sec::Simple_Calculation_Template("shelx");
      complete_new_job();
      break;
    case Cmd_Template:
      sec::Simple_Calculation_Template();
      complete_new_job();
      break;
    case Cmd_Irf_Tool: sec::Irf_Tool_Dialog(); break;
    case Cmd_Manual: set::Open_Help_Page("index.htm"); break;
    case Cmd_About: About_Dialog(); break;
    default: break;
  }
  // User tools have no case above and are started here. The other commands pass through as well,
  // but their ids match no tool.
  set::Start_User_Tool(id);
  Select_Panel();
  return true;
}

void Panel_Button(int id) {
  switch (id) {
    case Panel_General: general_dialog::General_Dialog(); break;
    case Panel_Patterns: patterns_dialog::Patterns_Dialog(); break;
    case Panel_Phases: phases_dialog::Phases_Dialog(); break;
    case Panel_Refinement: refinement_notebook::Refinement_Dialog(); break;
    case Panel_Constraints: sec::Constraints_Dialog(); break;
    case Panel_Restraints: sec::Restraints_Dialog(); break;
    case Panel_Output: sec::Output_Dialog(); break;
    case Panel_Help: set::Open_Help_Page("dialog_main.htm"); break;
    // An unknown field returns at once, without selecting the panel or refreshing it.
    default: return;
  }
  Select_Panel();
  if (id == Panel_Patterns || id == Panel_Phases) up::Refresh_Main_Panel();
}

void Editor_Main() {
  model_reset::Set_Editor_Limits();
  run_dimensions::NUM_PATT = 0;  // no job held yet
  control_model::Job_Options.Nph = 0;
  Read_Command_Line();
  set::Read_Settings();
  Open_Main_Window();
  // Needs both the tools read from the settings and the open main window, so it follows those two
  // calls.
  set::Build_Tools_Menu();
  Set_File_Menu_State(false);
  Set_Panel_Buttons_State(false);
  // Both groups are disabled before the load, so whatever state the load gives them stands.
  cf::Load_Control_File();
  Select_Panel();
  namespace es = editor_state;
  for (bool running = true; running;) {
    const int type = es::Next_Event();
    // A change of the file by another program is offered before a command can write over it.
    if (type == gui::MsgCommand || type == gui::MsgPushButton) up::Check_External_Change();
    switch (type) {
      // The id is passed by value because a command may run an event loop of its own, as the text
      // viewer does, and overwrite Event.
      case gui::MsgCommand: running = Menu_Command(es::Event.value1); break;
      case gui::MsgPushButton:
        if (es::Event.win == Main_Panel) Panel_Button(es::Event.value1);
        break;
      case gui::MsgExpose:
      case gui::MsgResize:
        up::Refresh_Main_Panel();
        up::Draw_Panel_Picture();
        Select_Panel();
        break;
      case gui::MsgCloseRequest:
        // Window 0 is the main window. Close requests of other windows are ignored here, and a
        // refused leave keeps the loop running.
        if (es::Event.win == 0) running = !cf::Leave_Allowed();
        break;
      default: break;
    }
    // The file is checked again after the message is handled, but not once the user is leaving,
    // when the editor has no further use for the answer.
    if (running) up::Check_External_Change();
  }
  leave();
}

}  // namespace editor_front
