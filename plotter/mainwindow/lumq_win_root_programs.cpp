// The programs, utilities and documents that the root window starts, the
// internal text editor and the About box.
#include <string>
#include <vector>

#include "gui_kit.h"
#include "latx_gui_messages.h"
#include "lumq_dialogs_pdf.h"
#include "lumq_dialogs_runs.h"
#include "lumq_graph_modes.h"
#include "lumq_graphics.h"
#include "lumq_profiles.h"
#include "lumq_xspace.h"
#include "latx_string_utilities.h"
#include "lumq_initialize.h"
#include "lumq_main_state.h"
#include "lumq_preferences.h"
#include "lumq_win_root.h"
#include "lumq_win_root_internal.h"
#include "runtime_system.h"

namespace lumq_win_root {

namespace lsu = latx_string_utilities;
namespace li = lumq_initialize;
namespace lp = lumq_preferences;
namespace lms = lumq_main_state;

namespace {

using Words = std::vector<std::string>;

// A program of the suite: in the suite's folder when it is there, else the
// one beside the plotter, else the one on the search path.
std::string program_path(const std::string& name) { return lumq_dialogs::Suite_Program(name); }

// Builds the full path in the docs folder of the suite: with "/opt/suite" and "/" as separator,
// "qvrun.inf" gives "/opt/suite/docs/qvrun.inf". It does not check that the document exists.
std::string document_path(const std::string& name) {
  return lsu::trim(lp::Refinement_Dir) + li::Dir_Separator + "docs" + li::Dir_Separator + name;
}

// The words of a utility command of the environment (it may carry arguments of its own).
Words utility(const std::string& command) { return gui::IOsSplitCommand(lsu::trim(command)); }

// Starts a program with its arguments, never through a shell; an empty argument is left out.
void launch(Words words, bool wait) {
  // With no program name nothing is started and no message appears.
  if (words.empty() || words.front().empty()) return;
  const std::string program = words.front();
  Words arguments;
  // Counting starts at 1 because word 0 is the program. Dropping empty words lets callers pass a
  // file that may be missing: without a companion file the program starts with no argument instead
  // of an empty one.
  for (std::size_t i = 1; i < words.size(); ++i)
    if (!words[i].empty()) arguments.push_back(words[i]);
  // With ProcBlocked the plotter waits until the program has ended; with 0 it goes on at once.
  gui::IOsCommand(program, arguments, wait ? gui::ProcBlocked : 0);
}

// The first list is taken by value, so the caller's own list is unchanged. The order is kept:
// {"a", "b"} with {"c"} gives {"a", "b", "c"}, and the first word is what launch will start.
Words with(Words head, const Words& tail) {
  head.insert(head.end(), tail.begin(), tail.end());
  return head;
}

// The companion file of the last control file ("nacl.pcr" gives "nacl" + ending) when it exists.
std::string companion_file(const std::string& ending) {
  const std::string control = lsu::trim(li::Last_Pcr_File);
  const std::size_t dot = control.rfind('.');
  // Without a control file, or with a name that has no dot, there is nothing to build a companion
  // name from.
  if (control.empty() || dot == std::string::npos) return "";
  // The ending replaces everything from the last dot on and may bring more than an extension:
  // "nacl.pcr" with "1.tdw" gives "nacl1.tdw".
  const std::string file = control.substr(0, dot) + ending;
  return runtime_system::file_exists(file) ? file : "";
}

// The root window's dispatch has a function of the same name and body. Both sit in unnamed
// namespaces and do not clash, but a change to one does not reach the other.
std::string chosen_file(const char* filter, const char* title) {
  std::string name;
  gui::WSelectFile(filter, gui::SelectChangeDir + gui::SelectMultiple, name, title);
  return gui::WCommonDialogResult() == 1 ? name : std::string();
}

// The internal editor on a file (blank: an empty text) in a window of its own.
void internal_editor(const std::string& file) {
  // Editor_Window names the editor opened last, while Editor_Windows holds all that are open.
  lms::Editor_Window = gui::WindowOpenChild("Lumeo text editor", {.width = 600, .height = 400},
                                            gui::WinSysMenu + gui::WinMinMax + gui::WinResizable + gui::WinStatusBar);
  // Dispatch_Current_Message finds editors through this list. A window left out of it would get no
  // handler, and its close request would be ignored.
  lms::Editor_Windows.push_back(lms::Editor_Window);
  gui::WindowSelect(lms::Editor_Window);
  gui::WEditFile(file.empty() ? " " : file);
}

// The internal editor or the editor command on a file.
void edit(const std::string& file) {
  // For an empty name the two ways differ: the internal editor gets a blank name, while launch
  // leaves the empty word out and the editor command starts without a file.
  if (lp::Prefs.Use_Internal_Editor)
    internal_editor(file);
  else
    launch(with(utility(lp::Editor_Program), {file}), false);
}

// Registers the dialog anew at each call, with blanks in fields 1230 and 1231. These are filled
// after loading and before showing, since the modal call returns only when the box is closed, and
// the dialog is then unloaded.
void about() {
  gui::WDialogRegister(
      {About_Dialog,
       "About...",
       {{.id = 1230, .kind = gui::FieldStatic, .caption = " ", .font_size = 14, .bold = true},
        {.id = 1231, .kind = gui::FieldStatic, .caption = " "},
        {.id = 1232, .kind = gui::FieldGroup, .caption = "Authors:"},
        {.id = 1233, .kind = gui::FieldStatic, .caption = lsu::trim(li::Credit_Line), .parent = 1232},
        {.id = 1234, .kind = gui::FieldStatic, .caption = lsu::trim(li::Contact_Address), .parent = 1232},
        {.id = 1235, .kind = gui::FieldStatic, .caption = lsu::trim(li::Web_Page), .parent = 1232},
        {.id = 1236, .kind = gui::FieldStatic, .caption = "Written in C++20 on Qt 6, with the Lattix library"},
        {.id = 1, .kind = gui::FieldPushButton, .caption = "OK", .default_button = true}}});
  gui::WDialogLoad(About_Dialog);
  gui::WDialogPutString(1230, lsu::trim(li::Program_Name));
  // The version is brought to exactly 30 characters, so the date begins at the 31st whatever the
  // length of the version.
  gui::WDialogPutString(1231, lsu::fit_width(li::Version_Text, 30) + lsu::trim(li::Date_Text));
  gui::WDialogShow(gui::DialogModal);
  gui::WDialogUnload(About_Dialog);
}

// Runs the refinement program on a control file and shows the result profile it wrote.
void run_refinement() {
  gui::WindowSelect(lms::Root_Window);
  // The mode stays "none" unless the run succeeds and its profile is accepted.
  lumq_graph_modes::Set_Mode_None();
  // Only 0 counts as success, so a run that sets nothing is treated as failed.
  int status = -1;
  lumq_dialogs::Run_Refinement_Prf(status);
  gui::WindowSelect(lms::Root_Window);
  if (status == 0) {
    lumq_graph_modes::Set_Mode_Single();
    bool refused = true;
    std::string message;
    // The new result is taken to be the last loaded profile, so nprof must be at least 1 after a
    // successful run.
    auto& p = lumq_profiles::profiles(lumq_profiles::nprof);
    lumq_xspace::Check_Profile_Xspace(p, lumq_profiles::profile_refl(lumq_profiles::nprof), refused, message);
    if (refused) {
      latx_gui_messages::Error_Message(lsu::trim(message));
      lumq_graph_modes::Set_Mode_None();
    } else {
      // Set only once the x space of the profile has been accepted; a refused profile leaves the
      // flag as it was.
      lumq_profiles::prf_loaded = true;
    }
  } else {
    latx_gui_messages::Error_Message("Error loading PRF file ...");
  }
  // Runs for every outcome, because the mode was changed at the start even when the run failed.
  lumq_graphics::Plot_ReMake();
}

// Runs the pair-distribution program on a CFL file and shows the G(r) it wrote as the only profile.
void run_pdf(std::string file) {
  gui::WindowSelect(lms::Root_Window);
  lumq_graph_modes::Set_Mode_None();
  // Starts as true, so the result is used only when the routine clears it.
  bool error = true;
  lumq_dialogs::Run_Pdf_Program(file, error);
  gui::WindowSelect(lms::Root_Window);
  if (error) {
    latx_gui_messages::Error_Message("Error loading PRF file ...");
  } else {
    lumq_graph_modes::Set_Mode_Single();
    // Set before the check, unlike in run_refinement, and so it has to be taken back when the
    // profile is refused.
    lumq_profiles::prf_loaded = true;
    bool refused = true;
    std::string message;
    // Slot 1 is checked here, where run_refinement checks the last slot.
    lumq_xspace::Check_Profile_Xspace(lumq_profiles::profiles(1), lumq_profiles::profile_refl(1), refused, message);
    if (refused) {
      latx_gui_messages::Error_Message(lsu::trim(message));
      lumq_graph_modes::Set_Mode_None();
      lumq_profiles::prf_loaded = false;
    }
  }
  lumq_graphics::Plot_ReMake();
}

// Returns true for each of its commands, also when the user chose no file, so that the next group
// is not asked. Programs started from here run beside the plotter, except for the sequential
// refinement, which is waited for.
bool suite_program(int command) {
  const li::Suite_Programs& p = li::Programs;
  const std::string control = lsu::trim(li::Last_Pcr_File);
  switch (command) {
    case 40135: run_refinement(); return true;
    case 40161: {
      std::string args, message;
      int status = -1;
      lumq_dialogs::Run_Sequential_Refinement(args, status, message);
      // The dialog routine gives back only the arguments; the run itself is started here. They
      // come as one text and are split into words, because launch passes each word on separately.
      if (status == 0) {
        launch(with({lumq_dialogs::Suite_Program(lp::Refinement_Program)}, gui::IOsSplitCommand(lsu::trim(args))), true);
      } else if (lsu::trim(message) != "Cancelled") {
        latx_gui_messages::Error_Message(lsu::trim(message));
      }
      return true;
    }
    case 40117: launch({program_path(p.Control_Editor), control}, false); return true;
    case 40129: launch({program_path(p.Bond_Distances), companion_file(".cfl")}, false); return true;
    case 40142: launch({program_path(p.Irreps)}, false); return true;
    case 40134: launch({program_path(p.Fourier_Maps), companion_file(".inp")}, false); return true;
    case 40108: launch({program_path(p.Structure_Viewer), companion_file("1.tdw")}, false); return true;
    case 40188: {
      const std::string file = chosen_file("Select CELFIND06 file (*.cfd)|*.cfd;*.cfd04;*.cfd06|", "Run CELFIND06 program");
      if (!file.empty()) launch({program_path(p.Indexing), file}, false);
      return true;
    }
    case 40192: {
      const std::string file = chosen_file("Select ITO15 file (*.ito)|*.ito|", "Run ITO15 program");
      if (file.empty()) return true;
      // The program is handed a copy under a fixed name in the current directory, so the chosen
      // file keeps its own name. offer_peak_file_run does the same.
      gui::IOsCopyFile(file, "ito_inp.dat");
      launch({program_path(p.Ito), "ito_inp.dat"}, false);
      return true;
    }
    case 40178: {
      const std::string file = chosen_file("Select Propscan file (*.sat)|*.sat;*.cfl|", "Run PROPSCAN program");
      // The words of the console command come first, so that command is what gets started, with
      // the program and its file as arguments. If the prefix has no words, the program itself
      // stands first.
      if (!file.empty()) launch(with(utility(lp::Console_Prefix), {program_path(p.Propagation), file}), false);
      return true;
    }
    case 40193: {
      const std::string file = chosen_file("Select TREOR90 file (*.inp)|*.inp|", "Run TREOR90 program");
      if (!file.empty()) launch({program_path(p.Treor), file}, false);
      return true;
    }
    case 40197: {
      const std::string file = chosen_file("Select Numfetch file (*.inp)|*.inp|", "Run Numfetch program");
      if (!file.empty()) launch(with(utility(lp::Console_Prefix), {program_path(p.Retrieval), "-fil", file}), false);
      return true;
    }
    case 40207: {
      std::string file(1024, ' ');
      // This dialog asks for an existing file with SelectMustExist, which chosen_file does not,
      // and so it is called directly.
      gui::WSelectFile("Select a CFL file (*.cfl)|*.cfl|", gui::SelectChangeDir + gui::SelectMustExist, file,
                       "Run Radiog program");
      if (gui::WCommonDialogResult() == 1) run_pdf(file);
      return true;
    }
    case 40213: {
      std::string file;
      // Nothing is run unless the dialog sets this to true.
      bool run = false;
      lumq_dialogs::Prepare_Pdf_Cfl(file, run);
      if (run) run_pdf(file);
      return true;
    }
    default: return false;
  }
}

// Asked only when suite_program did not know the command. None of the programs started here is
// waited for.
bool utilities_and_documents(int command) {
  switch (command) {
    case 40128: launch(utility(li::Terminal_Program), false); return true;
    case 40132: launch(utility(li::File_Manager_Program), false); return true;
    case 40107: edit(""); return true;
    case 40104: edit(lsu::trim(li::Last_Pcr_File)); return true;
    case 40225: {
      const std::string file = chosen_file("Edit PIK/NEW File (*.pik,*.new)|*.pik;*.new|", "Select PIK/NEW file to open");
      if (!file.empty()) edit(file);
      return true;
    }
    // The commands for documents join the words of the user's editor, PDF reader or browser with
    // the path as one more word. The path is not split, so blanks in the folder name do no harm.
    case 40082: launch(with(utility(lp::Editor_Program), {document_path("quarvel.ins")}), false); return true;
    case 40085: launch(with(utility(lp::Pdf_Reader_Program), {document_path("Quarvel_Manual.pdf")}), false); return true;
    case 40084: launch(with(utility(lp::Browser_Program), {document_path("qv_frame.htm")}), false); return true;
    case 40086: launch(with(utility(lp::Pdf_Reader_Program), {document_path("Manual_Tridraw.pdf")}), false); return true;
    case 40076: launch(with(utility(lp::Editor_Program), {document_path("lumeo-2006_news.txt")}), false); return true;
    case 40121: launch(with(utility(lp::Editor_Program), {document_path("qvrun.inf")}), false); return true;
    case 40156: launch(with(utility(lp::Browser_Program), {document_path("Quarvel_News.htm")}), false); return true;
    case 40130: launch(with(utility(lp::Browser_Program), {lsu::trim(li::Web_Page)}), false); return true;
    // Two menu commands share the download page.
    case 40079:
    case 40080: launch(with(utility(lp::Browser_Program), {lsu::trim(li::Download_Page)}), false); return true;
    case 40018: about(); return true;
    default: return false;
  }
}

}  // namespace

// The second group is asked only when the first returns false, so a number used in both would
// reach suite_program alone.
bool detail::program_command(int command) { return suite_program(command) || utilities_and_documents(command); }

// Starts nothing without a Yes. The three indexing programs are waited for, while the propagation
// program runs beside the plotter.
void detail::offer_peak_file_run(int command, const std::string& written) {
  const li::Suite_Programs& p = li::Programs;
  // The last name stands for 40177. The free format 40010 would fall into it as well, but
  // menu_command does not send it here.
  const char* name = command == 40098   ? "CELFIND06"
                     : command == 40160 ? "ITO15"
                     : command == 40191 ? "TREOR90"
                                        : "Propscan";
  gui::WMessageBox(gui::BoxYesNo, gui::IconQuestion, 2, std::string("Do you want to run ") + name + "?",
                   std::string("Running ") + name);
  // Any answer other than button 1 leaves the written file in place and starts nothing.
  if (gui::WDialogExitButton() != 1) return;
  switch (command) {
    case 40098: launch({program_path(p.Indexing), written}, true); return;
    // ITO and TREOR are found on the search path.
    case 40160:
      gui::IOsCopyFile(written, "ito_inp.dat");
      launch({lsu::trim(p.Ito), "ito_inp.dat"}, true);
      return;
    case 40191: launch({lsu::trim(p.Treor), written}, true); return;
    // Reached by 40177; it uses the console prefix just as command 40178 does.
    default: launch(with(utility(lp::Console_Prefix), {program_path(p.Propagation), written}), false);
  }
}

}  // namespace lumq_win_root
