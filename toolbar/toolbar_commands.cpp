// The commands of the toolbar's menus and buttons.
#include <string>

#include "gui_kit.h"
#include "latx_gui_messages.h"
#include "runtime_system.h"
#include "toolbar.h"
#include "toolbar_internal.h"

namespace toolbar {

namespace {

using detail::trimmed;

// The web pages of the suite (the downloads and news pages and the calculator's manual).
const char* const Downloads_Page = "https://www.example.org/quarvel/downloads";
const char* const News_Page = "https://www.example.org/quarvel/news";
const char* const Calculator_Manual_Page = "https://www.example.org/quarvel/tabulon";

bool windows() { return toolbar_state.platform == "WIND"; }

// A program started on the working code's file of one extension, or with no
// argument when there is no such file; the File menu follows when asked.
struct Program_Command {
  int command;
  const char* program;    // on systems other than Windows
  // When set, this name replaces program on Windows and also cancels the console flag; nullptr
  // means the same program on every platform.
  const char* windows;    // on Windows, when another program
  const char* extension;  // nullptr: always with no argument
  bool console;
  bool menu_update;
};

// Extensions carry their dot because they are appended straight to the working code. A command
// number may stand in one place only, whether in this table, in those below or in the switch of
// toolbar_command, since the first match ends the search.
const Program_Command Program_Commands[] = {
    {40006, "gcorrinta", nullptr, ".red", false, true},
    {40007, "sgpick", nullptr, nullptr, false, false},
    {40053, "faults", nullptr, ".flts", true, true},
    {40067, "tabulon", nullptr, ".cfl", true, true},
    {40069, "tabulonk", nullptr, ".cfl", true, true},
    {40101, "gnexdist", nullptr, ".cfl", false, true},
    {40102, "celfind06", "wcelfind06", ".cfd", true, true},
    {40103, "parmora", nullptr, ".pcr", false, false},
    {40109, "treor90", "wtreor90", ".inp", true, true},
    {40110, "gmodevec", nullptr, ".smb", false, true},
    {40113, "tabulo", nullptr, nullptr, false, false},
    {40115, "3dview", nullptr, nullptr, false, false},
    {40118, "Propscan", nullptr, ".sat", true, true},
    {40120, "Thermex", nullptr, ".cfl", true, true},
    {40123, "Spinport", nullptr, ".mcif", true, true},
    {40124, "Bodyfix", nullptr, ".cfl", true, true},
    {40125, "Momlist", nullptr, nullptr, true, true},
};

// With the code "sample" and sample.cfd present, command 40102 starts celfind06 with sample.cfd as
// a console program on Linux, and wcelfind06 with the same file as a graphical one on Windows. If
// the file is missing, the program starts with no argument.
void run_with_code(const Program_Command& c) {
  // The Windows builds of the indexing programs are graphical programs of their own.
  const bool other = windows() && c.windows != nullptr;
  const std::string program = other ? c.windows : c.program;
  const bool console = c.console && !other;
  const std::string file = c.extension ? detail::code() + c.extension : std::string();
  // The code is tested as well as the file: with a blank code the name would be just the
  // extension, and a file called ".cfl" would pass for the working file.
  if (c.extension && !detail::code().empty() && detail::file_exists(file))
    run_program(program, No_Wait, file, console);
  else
    run_program(program, No_Wait, std::nullopt, console);
  // The program was started without waiting, so this sees the files present right now; what the
  // program writes later needs another update.
  if (c.menu_update) update_file_menu();
}

// The File-menu items that choose the working file by its type.
struct Type_Command {
  int command;
  // Description, then patterns, each closed by a bar; several patterns are parted by semicolons.
  const char* filter;
};

// These filters only decide what the file dialog offers. Whether an item is enabled is settled by
// update_file_menu, so a new type needs attention there too.
const Type_Command Type_Commands[] = {
    {40017, "Background File|*.bac|"},
    {40018, "Input Control File|*.pcr|"},
    {40019, "Input Data File|*.dat|"},
    {40020, "Instrumental Resolution File|*.irf|"},
    {40021, "Numerical Profile File|*.shp|"},
    {40022, "Intensity Correction File|*.cor|"},
    {40023, "Microestructural Information File|*.mic|"},
    {40024, "Output General File|*.out|"},
    {40025, "Summary Information File|*.sum|"},
    {40026, "Profile Output File|*.sub|"},
    {40027, "Integrated Intensity File|*.int|"},
    {40028, "Symmetry Output File|*.sym|"},
    {40029, "Atom List File|*.atm|"},
    {40030, "Geometric Calculations File|*.dis|"},
    {40031, "Input Fourier File|*.inp|"},
    {40032, "Output Modevec File|*.mvb|"},
    {40033, "Input Modevec File|*.smb|"},
    {40034, "Crystallographic Information File|*.cif|"},
    {40035, "General Input File|*.cfl|"},
    {40036, "Bond Valence Information File|*.bvs|"},
    {40037, "Input Corrinta File|*.red|"},
    {40038, "General Reflections File|*.hkl|"},
    {40039, "Reflection File|*.col|"},
    {40040, "Rejected Reflections File|*.rej|"},
    {40041, "Reflections Data File|*.fsq|"},
    {40042, "Structure Factors File|*.fou|"},
    {40048, "Dedade input File|*.flts|"},
    {40051, "Tridraw File|*.tdw;*.cfl|"},
    {40052, "Profile Refinement File|*.prf|"},
    {40056, "Peaks from Fourier Maps|*.pks|"},
    {40057, "Merged reflection File|*.mrg|"},
    {40059, "XY/XYS File|*.xy; *.xys|"},
    {40065, "Input file for Propscan|*.sat|"},
    {40066, "Propscan Output File|*.kup|"},
    {40126, "Celfind input Files|*.cfd|"},
    {40131, "Info to be Pasted in PCR Files|*.tpcr|"},
};

// The documents of the Help menu.
enum Kind { Help, Pdf, Html, Text, Web };
struct Document_Command {
  int command;
  // Decides how name is completed: a Help name gets a folder and an extension, a Pdf, Html or Text
  // name only the Docs folder, and a Web name is used as it stands.
  Kind kind;
  const char* name;  // the base name of a help file, the file in Docs, or a web page
};

const Document_Command Document_Commands[] = {
    {40013, Web, Downloads_Page},
    {40015, Text, "Overlatt.inf"},
    {40016, Web, News_Page},
    {40046, Help, "nexdist"},
    {40047, Help, "corrinta"},
    {40049, Pdf, "Flipping_Ratios_in_Quarvel.pdf"},
    {40054, Text, "ito15.inf"},
    {40058, Text, "Orbiscope.inf"},
    {40060, Html, "Quarvel_News.htm"},
    {40061, Text, "qvrun.inf"},
    {40062, Help, "fourier"},
    {40064, Pdf, "Faults_Manual.pdf"},
    {40068, Html, "lumeo_news.htm"},
    {40073, Text, "treor90.inf"},
    {40074, Help, "modevec"},
    {40075, Pdf, "corrinta.pdf"},
    {40077, Pdf, "modevec.pdf"},
    {40079, Text, "modevec.inf"},
    {40080, Pdf, "nexdist.pdf"},
    {40081, Text, "nexdist.inf"},
    {40082, Text, "corrinta.inf"},
    {40083, Help, "sgpick"},
    {40084, Pdf, "sgpick.pdf"},
    {40085, Text, "sgpick.inf"},
    {40086, Help, "celfind06"},
    {40087, Pdf, "celfind06.pdf"},
    {40088, Text, "celfind06.inf"},
    {40089, Pdf, "fourier.pdf"},
    {40090, Help, "tridraw"},
    {40091, Pdf, "tridraw.pdf"},
    {40092, Help, "parmora"},
    {40093, Pdf, "parmora.pdf"},
    {40094, Text, "Propscan.inf"},
    {40095, Pdf, "lumeo.pdf"},
    {40096, Text, "lumeo.inf"},
    {40097, Text, "lumeo.new"},
    {40098, Pdf, "Quarvel_Manual.pdf"},
    {40099, Pdf, "TOF_Quarvel.pdf"},
    {40106, Web, Calculator_Manual_Page},
    {40121, Pdf, "Thermex.pdf"},
};

// Command 40046 with the help folder /q/Html/ opens /q/Html/nexdist.html, or the .chm file on
// Windows. Folder and name are joined with nothing between them, so both directories must already
// end in the separator. The switch has no default, so a new Kind does nothing until it gets a
// case.
void open_document(const Document_Command& d) {
  const Toolbar_State_Type& s = toolbar_state;
  switch (d.kind) {
    case Help: gui::WHelpFile(s.help_dir + d.name + (windows() ? ".chm" : ".html")); break;
    case Pdf:
    case Html: gui::WHelpFile(s.docs_dir + d.name); break;
    case Text: open_in_editor(s.docs_dir + d.name); break;
    case Web: open_in_browser(d.name); break;
  }
}

// The suite's calculator pages: its HTML folder under the suite's directory.
std::string calculator_folder() {
  const Toolbar_State_Type& s = toolbar_state;
  return s.suite_dir + "Html" + s.separator + "Tabulon" + s.separator;
}

// The editor's HTML manual beside the help folder.
std::string editor_manual() {
  const Toolbar_State_Type& s = toolbar_state;
  std::string help = s.help_dir;
  // Works on a copy. The closing separator has to go first, or the search below would find it
  // instead of the one before the folder's name; the test is needed because pop_back on an empty
  // string is undefined.
  if (!help.empty()) help.pop_back();
  const std::size_t last = help.rfind(s.separator);
  // For example /q/Html/ becomes /q/Html, is cut back to /q/, and gives
  // /q/parmora_htman/index.htm. With no separator left, the path is relative to the current
  // directory.
  return (last == std::string::npos ? std::string() : help.substr(0, last + 1)) + "parmora_htman" + s.separator +
         "index.htm";
}

void choose_working_directory() {
  Toolbar_State_Type& s = toolbar_state;
  gui::WSelectDir(gui::SelectChangeDir, s.working_dir, "Select Working Directory");
  // The outcome is fetched at once, before another common dialog could replace it.
  const bool chosen = gui::WCommonDialogResult() == 1;
  // Done before the early return, so that working_dir ends in the separator after a cancelled
  // dialog too; other code joins names directly to it.
  s.working_dir = detail::with_separator(s.working_dir);
  if (!chosen) return;
  update_file_menu();
  show_working_file();
  // Saves the directory so that the next start reopens it; the empty mode keeps the confirming box
  // away.
  write_tqv_set("");
}

// A viewer on the working code, or with no argument without one.
template <class Launcher>
void viewer(const char* program, Launcher launch) {
  // Without a code there is no result file to look for, so the program is started bare. Otherwise
  // the launcher picks the file, and true lets it start the viewer even if none exists. The value
  // is spelled out because a default argument is lost when a function is passed as a pointer.
  if (detail::code().empty())
    run_program(program, No_Wait);
  else
    launch(true);
}

// A user tool: its command is a program and its arguments, split at blanks
// outside quotes and started without a shell, unless the whole command names
// a program (a path that holds blanks).
void run_tool(const std::string& command) {
  const std::string line = trimmed(command);
  if (line.empty()) return;
  // The undivided line is tried first: /opt/my tools/calc would otherwise be split at its blank. A
  // command such as "xterm -e top" names no program as a whole, so it falls through to the
  // splitting start below.
  if (!runtime_system::find_program(line).empty()) return run_program(line, No_Wait);
  detail::start(line, No_Wait);
}

}  // namespace

// Maps one menu or button number to its action. The three tables are searched first, then the user
// tools, then the switch for commands that need code of their own; each match returns, so a number
// in a table never reaches the switch. Results stay in toolbar_state, which s refers to, so a case
// reads the values current at that moment. A number found nowhere is ignored.
void toolbar_command(int command) {
  const Toolbar_State_Type& s = toolbar_state;
  for (const Program_Command& c : Program_Commands)
    if (c.command == command) return run_with_code(c);
  for (const Type_Command& t : Type_Commands)
    if (t.command == command) return select_file_by_type(t.filter);
  for (const Document_Command& d : Document_Commands)
    if (d.command == command) return open_document(d);
  // The tools' numbers are neither consecutive nor in order (40117, 40112, 40114), so the slot is
  // looked up, not computed by subtraction.
  if (const int tool = detail::tool_of_command(command); tool > 0) {
    // Slots count from 1 and the array from 0. A tool beyond n_tools does nothing, yet still
    // returns, so its number does not go on to the switch.
    if (tool <= s.n_tools) run_tool(s.tools[static_cast<std::size_t>(tool - 1)].command);
    return;
  }
  switch (command) {
    case Cmd_Editor: open_in_editor(s.file_name); break;
    case Cmd_Search_Input_Files:
      select_working_file();
      // Runs whether or not a file was picked, since the dialog's outcome is not asked for here.
      write_tqv_set("");
      break;
    // Only raises the flag; no window is closed at this point.
    case Cmd_Exit: exit_requested = 1; break;
    case Cmd_Settings: toolbar_settings(); break;
    // The setting is a complete command, so it goes straight to the process start, with neither
    // the suite's folder nor the console prefix put before it.
    case 40011: detail::start(trimmed(s.terminal), No_Wait); break;
    case Cmd_About: about_toolbar(); break;
    case Cmd_Working_Directory: choose_working_directory(); break;
    case 40050: gui::WHelpFile(editor_manual()); break;
    case Cmd_Remove_File:
      clear_working_file();
      // The File menu depends on the directory, not on the working code, so this rescans it.
      update_file_menu();
      break;
    case Cmd_Run_Script: run_script(); break;
    case Cmd_Dimensions: set_dimensions(); break;
    case 40072: gui::WHelpFile(calculator_folder() + "tabulon.html"); break;
    case 40100: open_in_editor(calculator_folder() + "TABULON_news.txt"); break;
    case Cmd_Run_Quarvel: run_refinement(); break;
    case 40105: viewer("densivue", run_densivue); break;
    case 40107: viewer("tridraw", run_tridraw); break;
    case 40108:
      if (!windows())
        latx_gui_messages::Info_Message("Sorry, this version of Lumeo is not running under Linux/MacOS!");
      else
        viewer("lumeo", run_lumeo);
      break;
    case 40111: viewer("lumeo-2006", run_lumeo_2006); break;
    // The program is the user's configured command, not a fixed name; it is used directly when
    // there is no working code.
    case 40116: viewer(s.vesta.c_str(), run_vesta); break;
    case 40119:
      // This command is kept out of the table because the program's presence is checked first,
      // under its Windows file name where that applies. The row built here then gives it the same
      // treatment as a table entry, with the code's .pcr file as argument if there is one.
      if (detail::file_exists(s.suite_dir + (windows() ? "nparmora.exe" : "nparmora")))
        run_with_code({40119, "nparmora", nullptr, ".pcr", false, false});
      else
        latx_gui_messages::Info_Message("Sorry, this version of Parmora is not implemented yet!");
      break;
    case 40122: detail::start(trimmed(s.file_manager) + " " + trimmed(s.working_dir), No_Wait); break;
    default: break;
  }
}

}  // namespace toolbar
