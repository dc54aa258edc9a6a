// The menu and tool bars of the root window.
#include "lumq_resources.h"

#include <vector>

#include "gui_kit.h"
#include "lumq_graph_modes.h"

namespace lumq_resources {

namespace {

using gui::MenuItem;
using gui::ToolbarItem;

// Describes one menu line. The level places it in the tree: 1 is a heading of the menu bar, 2 a
// line below it, and 3 or 4 a line of the submenu opened by the nearest earlier line of the level
// above.
MenuItem entry(int id, const char* text, int level = 2, bool greyed = false) {
  return {.id = id, .text = text, .level = level, .greyed = greyed};
}
// Carries no id or text, so it stands for no command; its level says which menu it divides.
MenuItem separator(int level = 2) { return {.level = level, .separator = true}; }

// The menu is one flat list whose order and levels make the tree. Moving a line without the deeper
// ones that follow it would hang those under another parent.
std::vector<MenuItem> main_menu() {
  // Commands are told apart by id, not by text: "Enable" occurs four times, as 40095, 40096, 40138
  // and 40220. Many ids are used again by the tool bar buttons, so a changed id must be changed
  // there too. The spectral line entries are written out in full because entry has no parameter
  // for a hint.
  return {
      entry(40001, "&File", 1),
      entry(40014, "Open Pattern file (*.dat)"),
      entry(40016, "Open Rietveld/Profile file (*.prf)"),
      entry(40015, "Open Buffer file (*.buf)"),
      entry(40157, "Open Raw Data file (Kelmark: 7m5, q88)"),
      entry(40212, "Open Numor File (Vestrand)"),
      entry(40211, "Open Vestrand Instrument + Numors"),
      entry(40210, "View Header Numor..."),
      separator(),
      entry(40214, "Save Data as..."),
      entry(40208, "Free Format File (.dat)", 3),
      entry(40209, "XY / XYS Data File (.xys)", 3),
      entry(40009, "Save Buffer file..."),
      entry(40044, "Save Graphic into file..."),
      separator(),
      entry(40030, "Quick View PRF"),
      entry(40169, "Lumeo 2D"),
      entry(40179, "Lumeo Generic Graphs"),
      separator(),
      entry(40122, "Print..."),
      entry(40019, "Reset"),
      separator(),
      entry(40038, "1. <Empty>", 2, true),
      entry(40067, "2. <Empty>", 2, true),
      entry(40068, "3. <Empty>", 2, true),
      entry(40069, "4. <Empty>", 2, true),
      entry(40070, "5. <Empty>", 2, true),
      separator(),
      entry(40005, "E&xit"),

      entry(40004, "&Plot", 1),
      entry(40021, "Focus"),
      entry(40111, "View target at centre"),
      separator(),
      entry(40027, "Graph 2D"),
      entry(40028, "Graph 3D"),
      entry(40031, "Graph 2D Contour"),
      entry(40125, "Graph 3D Surface"),
      entry(40022, "OpenGL 3D model"),

      entry(40152, "Profiles", 1),
      entry(40141, "Shift"),
      entry(40149, "Offset/Align"),
      entry(40124, "Scaling X"),
      entry(40115, "Scaling Y"),
      entry(40036, "Focus Profile"),
      entry(40026, "Normalize(Monitor)"),
      separator(),
      entry(40102, "Copy profile"),
      entry(40023, "Show"),
      entry(40025, "Sorting"),
      entry(40037, "Delete"),

      entry(40003, "&Options", 1),
      entry(40110, "Select excluded regions"),
      entry(40151, "Insert excluded regions"),
      entry(40034, "Admin excluded regions"),
      separator(),
      entry(40158, "Playing"),
      separator(),
      entry(40033, "Preferences..."),

      entry(40006, "&X space", 1),
      entry(40042, "2theta"),
      entry(40043, "Time (TOF)"),
      entry(40017, "d-space"),
      entry(40089, "Q-space"),
      entry(40081, "s-space"),
      separator(),
      entry(40087, "Change wavelength"),
      entry(40088, "Change ddt1/dtt2"),

      entry(40007, "&Calculations", 1),
      entry(40100, "Summation"),
      entry(40101, "Difference"),
      entry(40162, "Multiply Y / Shift X / Normalize"),
      entry(40123, "Average"),
      entry(40163, "Apply Eff. Corr."),
      separator(),
      entry(40035, "Smoothing"),
      entry(40020, "Fourier filtering", 3),
      entry(40090, "Polynomial filtering", 3),
      entry(40024, "Profile fitting"),
      entry(40095, "Enable", 3),
      entry(40099, "Disabled", 3),
      entry(40194, "Auto detection", 3),
      entry(40225, "Edit PIK-file", 3),
      entry(40224, "Load PIK/NEW file", 3),
      entry(40146, "Clear all", 3),
      entry(40150, "Start/Repeat Refinement", 3),
      entry(40091, "Peak detection"),
      entry(40096, "Enable", 3),
      entry(40097, "Disabled", 3),
      entry(40092, "Auto detection", 3),
      entry(40180, "Satellites detection", 3),
      entry(40093, "Insert peak", 3),
      entry(40094, "Delete peak", 3),
      entry(40147, "Clear all", 3),
      entry(40008, "Save peaks", 3),
      entry(40010, "Free Format", 4),
      entry(40098, "Celfind Format", 4),
      entry(40160, "Ito Format", 4),
      entry(40177, "Propscan Format", 4),
      entry(40191, "Treor Format", 4),
      entry(40120, "Background"),
      entry(40138, "Enable", 3),
      entry(40139, "Disabled", 3),
      entry(40159, "Auto detection", 3),
      entry(40144, "Insert point", 3),
      entry(40145, "Delete point", 3),
      entry(40148, "Clear all", 3),
      entry(40002, "Save background", 3),

      entry(40011, "&Ext. Applications", 1),
      entry(40135, "Run Quarvel"),
      entry(40117, "Run Parmora"),
      entry(40129, "Run GNexdist"),
      entry(40142, "Run Modevec"),
      entry(40134, "Run Densivue"),
      entry(40108, "Run Tridraw"),
      separator(),
      entry(40188, "Run Celfind"),
      entry(40192, "Run Ito"),
      entry(40178, "Run Propscan"),
      entry(40193, "Run Treor"),
      entry(40197, "Run Numfetch"),
      separator(),
      entry(40207, "Run Radiog"),
      entry(40213, "Prepare a CFL file for Radiog"),
      separator(),
      entry(40128, "Open Cmd window"),
      entry(40132, "Explorer"),
      entry(40107, "Text editor"),

      entry(40012, "&Tools", 1),
      entry(40140, "Crystalographic Calc", 2, true),
      entry(40154, "HKL Gen"),
      entry(40215, "Spectral Lines"),
      {.id = 40220, .text = "Enable", .level = 3, .hint = "Enable Spectral lines"},
      {.id = 40221, .text = "Disabled", .level = 3, .greyed = true, .hint = "Disabled spectral lines"},
      {.id = 40216, .text = "K-alpha1", .level = 3, .greyed = true, .hint = "K-alpha1"},
      {.id = 40217, .text = "K-alpha2", .level = 3, .greyed = true, .hint = "K-alpha2"},
      {.id = 40218, .text = "K-beta", .level = 3, .greyed = true, .hint = "K-beta"},
      {.id = 40219, .text = "L-alpha1 (W)", .level = 3, .greyed = true, .hint = "L-alpha1 (W)"},
      {.id = 40222, .text = "Settings", .level = 3, .hint = "Settings for Spectral lines"},

      entry(40013, "&Help", 1),
      entry(40082, "Quarvel user's guide (ASCII)"),
      entry(40075, "Quarvel Manual"),
      entry(40085, "PDF file", 3),
      entry(40084, "HTML format", 3),
      entry(40086, "Tridraw user's guide"),
      entry(40077, "Lumeo-2006"),
      entry(40076, "Lumeo-2006 news?", 3),
      entry(40130, "Lumeo-2006/Quarvel Web Site", 3),
      entry(40079, "Download Quarvel Suite", 3),
      entry(40080, "Download Lumeo-2006", 3),
      entry(40083, "QVnews"),
      entry(40121, "QVnews Text Editor", 3),
      entry(40156, "QVnews HTML", 3),
      separator(),
      entry(40018, "About"),
  };
}

// The argument order differs from the fields of ToolbarItem: the image comes second because every
// button has one, while the tooltip and the label may be left out.
ToolbarItem button(int id, const char* image, const char* tooltip = "", const char* label = "") {
  return {.id = id, .tooltip = tooltip, .label = label, .image = image};
}
// An item with no id, image or text serves as the space between groups of buttons.
ToolbarItem gap() { return {}; }

// The buttons from "Edit a PCR file" to "E&xit" that the tool bars 30101 and 30102 end with.
std::vector<ToolbarItem> programs_tail(bool several) {
  // Most of these ids also occur in the menu, for example 40117 and 40135 under "Ext.
  // Applications". Others, such as 40104 for the PCR file, have no menu line and are reached in
  // this window's resources only through the button.
  std::vector<ToolbarItem> b = {button(40104, "edit_pcr", "Edit a PCR file"),
                                button(40117, "parmora"),
                                button(40129, "gnexdist"),
                                button(40134, "densivue"),
                                button(40142, "link_exe_1"),
                                button(40135, "quarvel"),
                                button(40016, "open_prf"),
                                button(40108, "tridraw")};
  // The ninth button depends on the bar: 40153 with several profiles, 40112 otherwise. Both show
  // the label "Lk", so only the id and the image tell them apart.
  b.push_back(several ? button(40153, "link_exe_5", "", "Lk") : button(40112, "link_exe_2", "", "Lk"));
  // The second difference between the bars is in this group, where 40143 replaces the "cell"
  // button 40140 when several is true. The remaining items are the same for both.
  const std::vector<ToolbarItem> rest = {button(40161, "qv_seq", "Run Quarvel sequential refinement"),
                                         button(40155, "qv_plot_seq", "View result of sequential refinements"),
                                         gap(),
                                         button(40188, "celfind"),
                                         gap(),
                                         several ? button(40143, "link_exe_3", "", "Lk") : button(40140, "cell"),
                                         button(40128, "dos"),
                                         button(40132, "run_explorer"),
                                         button(40107, "edit"),
                                         gap(),
                                         button(40130, "help"),
                                         gap(),
                                         button(40019, "reset"),
                                         gap(),
                                         button(40005, "exit")};
  // Appended after the chosen ninth button, giving 9 + 15 = 24 items, gaps included, whichever way
  // several is set.
  b.insert(b.end(), rest.begin(), rest.end());
  return b;
}

// Puts the common tail after the buttons special to a bar. The head is taken by value, so the
// caller's list is not extended and can start the next bar as well.
std::vector<ToolbarItem> toolbar(std::vector<ToolbarItem> head, bool several) {
  const std::vector<ToolbarItem> tail = programs_tail(several);
  head.insert(head.end(), tail.begin(), tail.end());
  return head;
}

}  // namespace

// Builds each bar from shared parts: the file buttons, the buttons special to the bar, then the
// programs tail. A change to the file group or the tail therefore reaches three bars at once,
// while the navigation bar stands apart.
void Register_Resources() {
  // The resource ids come from lumq_graph_modes, so code that uses those constants refers to the
  // same menu and bars as registered here.
  gui::WMenuRegister(lumq_graph_modes::Main_Menu, main_menu());
  // The common head of three bars. It ends with a gap, so whatever follows starts a new group.
  const std::vector<ToolbarItem> files = {button(40014, "open"), button(40044, "export"), gap(), button(40122, "print"),
                                          gap()};
  // Without a profile nothing goes between head and tail: 5 + 24 = 29 items.
  gui::WToolbarRegister(lumq_graph_modes::Toolbar_None, toolbar(files, false));
  std::vector<ToolbarItem> single = files;
  // The first three groups are pairs that repeat the "Enable" and "Disabled" commands of the
  // Calculations menu: 40095 and 40099 for profile fitting, 40096 and 40097 for peak detection,
  // 40138 and 40139 for the background. The closing gap keeps 40110 apart from the programs tail.
  for (const ToolbarItem& b : {button(40095, "profile_fit"), button(40099, "prf_moins"), gap(), button(40096, "hkl_plus"),
                               button(40097, "hkl_moins"), gap(), button(40138, "bas_haut"), button(40139, "haut_bas"),
                               gap(), button(40110, "xmin_xmax"), gap()})
    single.push_back(b);
  gui::WToolbarRegister(lumq_graph_modes::Toolbar_Single, toolbar(single, false));
  // Starts again from the file buttons rather than from single, so the fitting, peak and
  // background pairs do not appear on this bar.
  std::vector<ToolbarItem> several = files;
  // The first five buttons carry the ids of the five graph commands at the end of the Plot menu,
  // in a different order: the contour 40031 comes before the 3D graph 40028.
  for (const ToolbarItem& b : {button(40027, "view_2d"), button(40031, "contour"), button(40028, "view_3d"),
                               button(40125, "rotate"), button(40022, "link_exe_4"), gap(), button(40110, "xmin_xmax"),
                               gap()})
    several.push_back(b);
  // Passing true selects the variants 40153 and 40143 in the tail. The bar has 13 + 24 = 37 items.
  gui::WToolbarRegister(lumq_graph_modes::Toolbar_Multi, toolbar(several, true));
  // This bar has neither the file buttons nor the programs tail. Of its commands only 40021, the
  // focus, is also in the menu; the moves, the contracting and expanding of the graph and the
  // graphical shift are offered by these buttons alone among the resources registered here.
  gui::WToolbarRegister(lumq_graph_modes::Toolbar_Navigation,
                        {button(40133, "left_stop", "All left"), button(40106, "left_arrow", "Left"),
                         button(40109, "right_arrow", "Right"), button(40116, "right_stop", "Right"), gap(),
                         button(40118, "up_arrow", "Go Up"), button(40119, "down_arrow", "Go Down"), gap(),
                         button(40136, "frame_decrease", "Contract graph"),
                         button(40137, "frame_increase", "Expand graph"), gap(),
                         button(40113, "left_right", "Stop shifting profiles"),
                         button(40105, "translate", "Shift all profiles graphically"), gap(),
                         button(40021, "ymin_ymax", "Focus option")});
}

}  // namespace lumq_resources
