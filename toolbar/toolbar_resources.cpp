// The toolbar's menu bar, button bar and file-type table.
#include "gui_kit.h"
#include "toolbar.h"
#include "toolbar_internal.h"

namespace toolbar::detail {

namespace {

using gui::MenuItem;
using gui::ToolbarItem;

// Builds the tables behind the toolbar's main window: one flat list of menu items, one list of
// buttons, and the table of file types that the File menu is made from. A menu tree is expressed
// by order and level alone: level 1 is a title on the bar, and an item of a higher level belongs
// to the nearest item before it with a lower one. register_frame_tables joins the parts in bar
// order and hands both lists to the kit. update_file_menu walks the same file-type table, so its
// commands match the items made here.
MenuItem item(int id, const char* text, int level, const char* hint = "") {
  return {.id = id, .text = text, .level = level, .hint = hint};
}
// A separator carries no id or text, but it needs the level of the items it divides, or it would
// land in another submenu.
MenuItem separator(int level) { return {.level = level, .separator = true}; }

// The items of a file-type submenu, from the file-type table.
void add_types(std::vector<MenuItem>& menu, int first, int last) {
  // Both ends are row indices of file_types() and last is included: 9 to 12 gives four items, from
  // "*.dat" to "*.xys". The rows are indexed without a bounds check, so last must stay below the
  // table's size. Level 3 puts them under the level 2 heading pushed just before.
  for (int k = first; k <= last; ++k) menu.push_back(item(file_types()[k].command, file_types()[k].text, 3));
}

// This list grows step by step, unlike the other menus, because its submenu items come from the
// file-type table. Each group is a separator, a level 2 heading and then its rows; the heading has
// to be pushed before add_types.
std::vector<MenuItem> file_menu() {
  std::vector<MenuItem> m = {item(40001, "&File", 1, "File"),
                             item(Cmd_Working_Directory, "Select Working Directory...", 2, "Select Working Directory"),
                             item(Cmd_Remove_File, "Remove current selected file from TB", 2), separator(2),
                             item(40128, "Input Control Files of QVS", 2)};
  // The five ranges 0-8, 9-12, 13-24, 25-29 and 30-35 cover the 36 rows once each, without a gap.
  // A row inserted into or removed from the table shifts the later ones, so every range behind it
  // has to be adjusted too; otherwise items appear under the wrong heading.
  add_types(m, 0, 8);
  m.push_back(separator(2));
  m.push_back(item(40134, "Input Data/Intensity Files", 2));
  add_types(m, 9, 12);
  m.push_back(separator(2));
  m.push_back(item(40127, "Ouput Files of QVS", 2));
  add_types(m, 13, 24);
  m.push_back(separator(2));
  m.push_back(item(40129, "Information/tpcr/Correction/IRF Files", 2));
  add_types(m, 25, 29);
  m.push_back(separator(2));
  m.push_back(item(40130, "Reflections Files", 2));
  // The last range ends at row 35, the end of the table. A type appended there stays out of the
  // menu until this bound is raised.
  add_types(m, 30, 35);
  m.push_back(separator(2));
  m.push_back(item(Cmd_Exit, "&Exit", 2, "Quit from Quarvel Program"));
  return m;
}

// The ids 40069, 40113 and 40123 are also listed in the main program's Optional_Programs, which
// enables or greys these items by id; a changed id must be changed there as well. The three tool
// items sit at level 3 under External Programs and start with the Undefined_Tool text; the event
// loop calls label_tool_items before it waits for its first message.
std::vector<MenuItem> programs_menu() {
  return {item(40002, "Programs", 1),
          item(Cmd_Editor, "Editor", 2, "Run Editor Program"),
          item(40011, "Open a terminal", 2),
          item(40122, "Explorer/File Manager", 2),
          separator(2),
          item(40006, "Corrinta", 2, "Run Corrinta"),
          item(40007, "Sgpick", 2, "Run Sgpick"),
          item(40008, "Celfind", 2, "Run Celfind"),
          item(40109, "Treor-90", 2, "Run TREOR-90"),
          item(40118, "Propscan", 2),
          item(40067, "Tabulon", 2),
          item(40069, "Tabulonk", 2),
          item(40120, "Thermex", 2),
          item(40123, "Spinport", 2),
          item(40124, "Bodyfix", 2),
          item(40125, "Momlist", 2),
          item(40115, "Open 3DView", 2),
          separator(2),
          item(40103, "Parmora", 2, "Run Parmora"),
          item(Cmd_Run_Quarvel, "Quarvel", 2, "Run Quarvel"),
          item(40053, "Dedade", 2),
          item(40108, "Lumeo", 2, "Run Lumeo Program"),
          item(40107, "Tridraw", 2, "Run Tridraw Program"),
          separator(2),
          item(40105, "Densivue", 2, "Run Densivue"),
          item(40101, "Nexdist", 2, "Run Nexdist"),
          item(40110, "Modevec", 2, "Run Modevec"),
          item(40113, "Tabulo", 2, "Run Tabulo"),
          separator(2),
          item(Cmd_External_Programs, "External Programs", 2),
          item(Cmd_Tool_1, Undefined_Tool, 3),
          item(Cmd_Tool_2, Undefined_Tool, 3),
          item(Cmd_Tool_3, Undefined_Tool, 3)};
}

// Manuals is a level 2 item whose level 3 entries are document kinds, with the programs at level
// 4. The same caption recurs under several kinds, so only the id tells the entries apart: Corrinta
// is 40047 under Help Files, 40075 under PDF Files and 40082 under Text Files. separator(3)
// divides entries inside Manuals, while separator(2) closes that submenu and returns to the Help
// menu itself.
std::vector<MenuItem> help_menu() {
  return {item(40004, "&Help", 1, "Help"),
          item(40012, "Manuals", 2, "User's Guides"),
          item(40045, "Help Files", 3),
          item(40074, "Modevec", 4), item(40046, "Nexdist", 4), item(40047, "Corrinta", 4),
          item(40083, "Sgpick", 4), item(40086, "Celfind06", 4), item(40092, "Parmora", 4),
          item(40062, "Fourier", 4), item(40090, "Tridraw", 4),
          item(40076, "PDF Files", 3),
          item(40077, "Modevec", 4), item(40080, "Nexdist", 4), item(40075, "Corrinta", 4),
          item(40084, "Sgpick", 4), item(40087, "Celfind06", 4), item(40093, "Parmora", 4),
          item(40064, "Dedade", 4), item(40089, "Fourier", 4), item(40098, "Quarvel", 4),
          item(40049, "Quarvel Flipping Ratios", 4), item(40099, "Quarvel TOF", 4), item(40121, "Thermex", 4),
          item(40091, "Tridraw", 4), item(40095, "Lumeo", 4),
          item(40078, "Text Files", 3),
          item(40079, "Modevec", 4), item(40081, "Nexdist", 4), item(40082, "Corrinta", 4),
          item(40085, "Sgpick", 4), item(40088, "Celfind06", 4), item(40054, "Ito15", 4),
          item(40094, "Propscan", 4), item(40058, "Orbiscope", 4), item(40015, "Overlatt", 4),
          item(40073, "Treor90", 4), item(40096, "Lumeo", 4),
          separator(3),
          item(40063, "News...", 3),
          item(40061, "Quarvel", 4), item(40097, "Lumeo", 4), item(40100, "Tabulon", 4),
          separator(3),
          item(40050, "Parmora Manual (HTML)", 3), item(40072, "Tabulon (HTML)", 3),
          item(40106, "Tabulon (HTML, Web)", 3), item(40060, "Local Quarvel News (HTML)", 3),
          item(40068, "Local Lumeo News (HTML)", 3),
          separator(2),
          item(40016, "Quarvel News (Web)", 2, "Last news from Quarvel Suite"),
          item(40013, "Check for Updates", 2, "Connect to the Web Page of Quarvel Suite"),
          separator(2),
          item(Cmd_About, "About", 2, "About")};
}

// The 24 buttons in groups; the tools' buttons take their labels from the menu.
std::vector<ToolbarItem> buttons() {
  // An empty entry is the gap between two groups. Each real button has either an image or a short
  // label, not both. Where a button repeats a menu item's id, as 40103 does for Parmora, both
  // stand for the same command. Some ids differ from the menu's: the Celfind button is 40102, its
  // menu item 40008.
  return {{.id = Cmd_Search_Input_Files, .tooltip = "Search Input Files", .image = "open"},
          {.id = Cmd_Editor, .tooltip = "Run Editor", .image = "edit"},
          {},
          {.id = 40006, .tooltip = "Run Corrinta", .label = "Cor"},
          {.id = 40007, .tooltip = "Run Sgpick", .image = "sgpick"},
          {.id = 40102, .tooltip = "Run CELFIND", .image = "celfind"},
          {.id = 40109, .tooltip = "Run TREOR-90", .label = "Tr"},
          {.id = 40118, .tooltip = "Run  propscan", .label = "Pk"},
          {},
          {.id = 40103, .tooltip = "Run Parmora", .image = "parmora"},
          {.id = 40119, .tooltip = "Parmora 2.0", .image = "edit_pcr"},
          {.id = Cmd_Run_Quarvel, .tooltip = "Run Quarvel", .image = "quarvel"},
          {.id = 40053, .tooltip = "Run FAULTS", .label = "Fl"},
          {.id = 40120, .tooltip = "Run Thermex", .label = "Th"},
          {.id = 40108, .tooltip = "Run  Lumeo", .image = "open_prf"},
          {.id = 40111, .tooltip = "Run Lumeo-2006", .image = "plot"},
          {.id = 40107, .tooltip = "Run Tridraw", .image = "tridraw"},
          {},
          {.id = 40105, .tooltip = "Run Densivue", .image = "densivue"},
          {.id = 40101, .tooltip = "Run Nexdist", .image = "gnexdist"},
          {.id = 40110, .tooltip = "Run Modevec", .label = "Mv"},
          {.id = 40113, .tooltip = "Run Crystallographic Calculator", .label = "Tb"},
          {},
          {.id = 40116, .tooltip = "Run VESTA", .image = "view_3d"},
          {.id = Cmd_Tool_1, .image = "link_exe_1"},
          {.id = Cmd_Tool_2, .image = "link_exe_2"},
          {.id = Cmd_Tool_3, .image = "link_exe_3"},
          {},
          {.id = 40013, .tooltip = "Connect to the Quarvel Web", .image = "qv_toolbar"}};
}

}  // namespace

// The row order is part of the contract, since file_menu picks its submenus by index. The pattern
// is what update_file_menu searches for in the current directory, and the command is the item it
// then enables or greys, so a row's three values belong together.
const std::vector<File_Type>& file_types() {
  // Built once, at the first call, and kept until the program ends. The returned reference
  // therefore stays valid, and add_types can call the function for each row without building the
  // table again.
  static const std::vector<File_Type> table = {
      {"*.cfl", 40035, "CFL (General Input Files)"},
      {"*.cfd", 40126, "CFD (Celfind Input Files)"},
      {"*.flts", 40048, "FLTS (Dedade files)"},
      {"*.tdw", 40051, "TDW (Tridraw Files)"},
      {"*.inp", 40031, "INP (Fourier Input Files)"},
      {"*.pcr", 40018, "PCR (Quarvel Input Control Files)"},
      {"*.red", 40037, "RED ( Input Corrinta Files)"},
      {"*.sat", 40065, "SAT (Input file for Propscan)"},
      {"*.smb", 40033, "SMB (Input Modevec Files)"},
      {"*.dat", 40019, "DAT (Input Data Files)"},
      {"*.int", 40027, "INT (Integrated Intensity Files)"},
      {"*.shp", 40021, "SHP (Numerical Profile Files)"},
      {"*.xys", 40059, "XY, XYS (XY or XYS files, Instr=10)"},
      {"*.atm", 40029, "ATM (Atom List Files)"},
      {"*.bac", 40017, "BAC (Background Files)"},
      {"*.mvb", 40032, "MVB (Output Modevec Information)"},
      {"*.bvs", 40036, "BVS ( Bond Valence Information Files)"},
      {"*.dis", 40030, "DIS (Geometric Calculations Files)"},
      {"*.mic", 40023, "MIC (Microstructural Information Files)"},
      {"*.out", 40024, "OUT (General Output Information)"},
      {"*.pks", 40056, "PKS (Peaks from Fourier Maps)"},
      {"*.prf", 40052, "PRF (Profile Refinement Files)"},
      {"*.sup", 40066, "SUP (Output File of Propscan)"},
      {"*.sub", 40026, "SUB (Profile Output Files)"},
      {"*.sym", 40028, "SYM (Symmetry Output Files)"},
      {"*.cif", 40034, "CIF (Crystallographic Information Files)"},
      {"*.cor", 40022, "COR (Intensity Correction Files)"},
      {"*.irf", 40020, "IRF  (Instrumental Resolution Files)"},
      {"*.sum", 40025, "SUM (Summary Information Files)"},
      {"*.tpcr", 40131, "TPCR (Info to be pasted in PCR files)"},
      {"*.col", 40039, "COL (Reflections Files)"},
      {"*.fou", 40042, "FOU ( Structure Factors Files)"},
      {"*.fsq", 40041, "FSQ ( Reflections Data Files)"},
      {"*.hkl", 40038, "HKL ( General Reflections Files)"},
      {"*.mrg", 40057, "MRG (Merged reflection Files)"},
      {"*.rej", 40040, "REJ (Rejected Reflections Files )"},
  };
  return table;
}

void register_frame_tables() {
  std::vector<MenuItem> menu = file_menu();
  // The order here is the order on the bar: File, Programs, Settings, QV Dimensions, Run a Script,
  // Help. Settings, QV Dimensions and Run a Script are level 1 items with nothing below them, so
  // they act as commands themselves. Every part starts at level 1, which ends the menu before it.
  // The elements of a braced list are const, so the items are copied into the menu.
  for (const std::vector<MenuItem>& part : {programs_menu(),
                                            std::vector<MenuItem>{item(Cmd_Settings, "Settings", 1,
                                                                       "Settings of Toolbar Program"),
                                                                  item(Cmd_Dimensions, "QV Dimensions", 1),
                                                                  item(Cmd_Run_Script, "Run a Script", 1)},
                                            help_menu()})
    menu.insert(menu.end(), part.begin(), part.end());
  // The finished list is moved to the kit, so menu must not be used after this call.
  gui::WMenuRegister(Main_Menu, std::move(menu));
  gui::WToolbarRegister(Button_Bar, buttons(), 32);
}

}  // namespace toolbar::detail
