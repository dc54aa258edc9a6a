// The settings file tqv.set, its reader and writer, and the settings dialog 108.
#include <array>
#include <utility>

#include "gui_kit.h"
#include "latx_gui_messages.h"
#include "runtime_iostat.h"
#include "runtime_system.h"
#include "runtime_units.h"
#include "toolbar.h"
#include "toolbar_internal.h"

namespace toolbar {

namespace {

using detail::trimmed;

// Longest part of a line that read_tqv_set looks at. A tool line written at full width needs 18 +
// 80 + 7 + 20 = 125 characters, well inside it, so raise this if the command or label width grows
// much.
constexpr std::size_t Line_Width = 250;
constexpr std::size_t Label_Width = 20;
// Limits a tool's command both in add_tool and browse and, as max_length, in the dialog's edits,
// so typed text is not cut again when it is stored.
constexpr std::size_t Command_Width = 80;
constexpr std::size_t Behaviour_Width = 10;
// Menu item k belongs to tools[k]; label_tool_items relies on the two running in the same order.
constexpr int Tool_Items[3] = {Cmd_Tool_1, Cmd_Tool_2, Cmd_Tool_3};

// The path of tqv.set for writing; its folder is made when missing.
std::string settings_path() {
  // On Windows the file sits in the suite folder, or in the current directory when suite_dir is
  // empty. Elsewhere it is .qvs/tqv.set under HOME. init_toolbar builds the same path for reading,
  // so a change here has to be made there too.
  const Toolbar_State_Type& s = toolbar_state;
  if (s.platform == "WIND") return s.suite_dir.empty() ? "tqv.set" : s.suite_dir + "tqv.set";
  std::string home;
  gui::IOsVariable("HOME", home);
  const std::string folder = trimmed(home) + s.separator + ".qvs";
  // The result is not looked at here; if the folder is missing after this, opening the file in
  // write_lines fails and write_tqv_set reports it.
  gui::IOsDirMake(folder);
  return folder + s.separator + "tqv.set";
}

// Builds the whole file from toolbar_state on each save, so text a user added by hand is not
// carried over. Lines of a single blank and lines starting with "!" are for the human reader;
// read_tqv_set skips them.
std::vector<std::string> settings_lines() {
  const Toolbar_State_Type& s = toolbar_state;
  std::vector<std::string> lines = {"! Behaviour of programs after running Quarvel from the Toolbar"};
  // A switch is stored by the presence of its line: on writes it, off leaves it out. The first
  // five characters, such as "r_lum" and "r_l20", are what read_setting compares, so they must
  // stay distinct and match there.
  const std::pair<bool, const char*> switches[] = {
      {s.r_fourier, "r_fourier     !Run Fourier after Quarvel"},
      {s.r_tdw, "r_tdw         !Run Tridraw after Quarvel"},
      {s.r_lum, "r_lum         !Run Lumeo after Quarvel"},
      {s.r_l2006, "r_l2006       !Run Lumeo -2006 after Quarvel"},
      {s.r_vesta, "r_vesta       !Run VESTA after Quarvel"},
      {s.r_qvrun, "r_qvrun       !Run qvrun (Quarvel console) instead of wqvrun"}};
  for (const auto& [on, line] : switches)
    if (on) lines.push_back(line);
  // The two leading blanks go when the reader trims the line, and its first five characters then
  // pick the setting: "  Editor = vi" is matched as "Edito". Renaming a key therefore means
  // changing read_setting as well.
  const std::pair<const char*, std::string> keys[] = {
      {"! External ASCII Editor for the Toolbar", "  Editor = " + s.editor},
      {"! Executable VESTA program", "  VESTA = " + s.vesta},
      {"! Browser program version", "  Browser = " + s.browser},
      {"! PDF Viewer program", "  PDFViewer = " + s.pdf_viewer},
      {"! PS Viewer program version", "  PSViewer = " + s.ps_viewer},
      {"! Behaviour of the toolbar (Always on Top - onTop, or Expose)", "  Behaviour = " + s.behaviour},
      {"! Prefix for launching console programs", "  Prefix = " + s.prefix}};
  for (const auto& [comment, line] : keys) {
    lines.push_back(" ");
    lines.push_back(comment);
    lines.push_back(line);
  }
  lines.push_back(" ");
  if (s.n_tools >= 1) {
    lines.push_back("! External Programs");
    // Order and spelling matter to read_tool, which takes the command from between the first "="
    // and "Text=" and the label from behind it.
    for (int k = 0; k < s.n_tools; ++k)
      lines.push_back("  Tools Defined = " + s.tools[k].command + " Text= " + s.tools[k].label);
    lines.push_back(" ");
  }
  lines.push_back("! Last Working Directory");
  lines.push_back("  LastDirectory = " + s.last_directory);
  lines.push_back(" ");
  return lines;
}

// The value of a key line: the text after its first "=", or the whole line.
std::string value_of(const std::string& line) {
  // Splitting at the first "=" lets a value contain further ones: "Prefix = env A=1" yields "env
  // A=1".
  const std::size_t equals = line.find('=');
  return trimmed(equals == std::string::npos ? line : line.substr(equals + 1));
}

// The next user tool, its command and label each cut to the width of its field.
void add_tool(const std::string& command, const std::string& label) {
  // Expects n_tools below 3 on entry, since it does no check of its own. read_tool tests the count
  // first, and apply_settings_dialog starts from 0 and adds at most one tool for each of the three
  // rows.
  Toolbar_State_Type& s = toolbar_state;
  Tool_Type& tool = s.tools[static_cast<std::size_t>(s.n_tools++)];
  tool.command = trimmed(command.substr(0, Command_Width));
  tool.label = trimmed(label.substr(0, Label_Width));
}

// Takes one tool line apart: "Tools Defined = calc Text= Sums" gives command "calc" and label
// "Sums". Without "Text=" the command serves as label too, cut by add_tool to 20 characters.
void read_tool(const std::string& line) {
  const std::size_t e = line.find('=');
  // A fourth tool line, or one without "=", is dropped silently, which also keeps add_tool within
  // its three slots.
  if (toolbar_state.n_tools >= 3 || e == std::string::npos) return;
  const std::size_t f = line.find("Text=");
  const std::string command = trimmed(line.substr(e + 1, f == std::string::npos ? std::string::npos : f - e - 1));
  add_tool(command, f == std::string::npos ? command : trimmed(line.substr(f + 5)));
}

// Applies one trimmed, non-comment line to toolbar_state. Keys are case-sensitive, and a line
// whose first five characters match none of them is ignored without a message.
void read_setting(const std::string& line) {
  Toolbar_State_Type& s = toolbar_state;
  const std::string key = line.substr(0, 5);
  const std::string value = value_of(line);
  // Switches are set by their key alone and nothing here turns one off, so the state must hold its
  // defaults beforehand. An empty Prefix, Behaviour or Browser keeps the value already there,
  // while an empty Editor, VESTA, PDFViewer or PSViewer clears it.
  if (key == "r_fou") s.r_fourier = true;
  else if (key == "r_l20") s.r_l2006 = true;
  else if (key == "r_lum") s.r_lum = true;
  else if (key == "r_tdw") s.r_tdw = true;
  else if (key == "r_ves") s.r_vesta = true;
  else if (key == "r_qvr") s.r_qvrun = true, s.refinement_program = "qvrun";
  else if (key == "Prefi") s.prefix = value.empty() ? s.prefix : value;
  else if (key == "Behav") s.behaviour = value.empty() ? s.behaviour : trimmed(value.substr(0, Behaviour_Width));
  else if (key == "Edito") s.editor = value;
  else if (key == "VESTA") s.vesta = value;
  else if (key == "Brows") s.browser = value.empty() ? s.browser : value;
  else if (key == "PDFVi") s.pdf_viewer = value;
  else if (key == "PSVie") s.ps_viewer = value;
  else if (key == "LastD") {
    s.last_directory = value;
    // Without a directory the working directory and the process's current directory stay as they
    // were.
    if (value.empty()) return;
    s.last_directory = detail::with_separator(value);
    s.working_dir = s.last_directory;
    // The process itself moves, not just the state: read_command_line clears working_dir and, when
    // no file is named, gets this folder back through current_directory().
    gui::IOsDirChange(s.working_dir);
  } else if (key == "Tools") {
    read_tool(line);
  }
}

// ---------------------------------------------------------------- the dialog

struct Tool_Row {
  // Control ids of one external program: the edit of its command, its Browse button and the edit
  // of its label.
  int command_edit, browse, label_edit;
};
// Row k shows tools[k]. The ids are the link between registering, filling, reading and browsing,
// so a new id is entered here and not in those functions.
constexpr Tool_Row Tool_Rows[3] = {{1005, 1034, 1019}, {1020, 1035, 1023}, {1024, 1036, 1027}};

// The switch boxes and the settings they show.
std::array<std::pair<int, bool*>, 6> switch_boxes() {
  // Each pointer leads into the global toolbar_state, so fill_settings_dialog reads the switches
  // through this table and apply_settings_dialog writes them through it. A new switch also needs
  // its check box, its line in settings_lines and its key in read_setting.
  Toolbar_State_Type& s = toolbar_state;
  return {{{1011, &s.r_fourier}, {1012, &s.r_l2006}, {1028, &s.r_lum}, {1029, &s.r_tdw}, {1031, &s.r_vesta},
           {1030, &s.r_qvrun}}};
}

// The program edits, their Browse buttons, titles and settings.
struct Program_Edit {
  int edit, browse;
  const char* title;
  std::string* setting;
};
std::array<Program_Edit, 5> program_edits() {
  // The pointers refer to toolbar_state itself, which is why storing through an entry of the
  // returned copy still changes the real setting.
  Toolbar_State_Type& s = toolbar_state;
  return {{{1014, 1040, "Select editor program", &s.editor},
           {1015, 1041, "Select browser program", &s.browser},
           {1001, 1042, "Select PDF viewer program", &s.pdf_viewer},
           {1003, 1043, "Select PostScript viewer program", &s.ps_viewer},
           {1053, 1054, "Select VESTA program", &s.vesta}}};
}

// Describes the controls of the dialog without giving the settings' values; fill_settings_dialog
// does that after loading. Ids must agree with Tool_Rows, switch_boxes and program_edits, and each
// parent names one of the groups 1006, 1002 or 1004.
void register_settings_dialog() {
  using namespace gui;
  std::vector<DialogField> f = {
      {.id = 1006, .kind = FieldGroup,
       .caption = "Quarvel Suite Programs: control the automatic run of a program after running Quarvel"},
      {.id = 1011, .kind = FieldCheckBox, .caption = "Run automatically Fourier", .parent = 1006},
      {.id = 1012, .kind = FieldCheckBox, .caption = "Run automatically Lumeo-2006", .parent = 1006, .beside = true},
      {.id = 1028, .kind = FieldCheckBox, .caption = "Run automatically Lumeo", .parent = 1006, .beside = true},
      {.id = 1029, .kind = FieldCheckBox, .caption = "Run automatically Tridraw", .parent = 1006},
      {.id = 1031, .kind = FieldCheckBox, .caption = "Run automatically VESTA", .parent = 1006, .beside = true},
      {.id = 1030, .kind = FieldCheckBox, .caption = "Run Quarvel Console (qvrun) intead of wqvrun", .parent = 1006,
       .beside = true},
      {.id = 1002, .kind = FieldGroup, .caption = "General Programs"},
      {.id = 1007, .kind = FieldStatic, .caption = "Editor:", .parent = 1002},
      {.id = 1014, .kind = FieldText, .parent = 1002, .beside = true, .width = 48},
      {.id = 1040, .kind = FieldPushButton, .caption = "Browse", .parent = 1002, .beside = true},
      {.id = 1008, .kind = FieldStatic, .caption = "Browser:", .parent = 1002},
      {.id = 1015, .kind = FieldText, .parent = 1002, .beside = true, .width = 48},
      {.id = 1041, .kind = FieldPushButton, .caption = "Browse", .parent = 1002, .beside = true},
      {.id = 1013, .kind = FieldStatic, .caption = "PDF Viewer:", .parent = 1002},
      {.id = 1001, .kind = FieldText, .parent = 1002, .beside = true, .width = 48},
      {.id = 1042, .kind = FieldPushButton, .caption = "Browse", .parent = 1002, .beside = true},
      {.id = 1016, .kind = FieldStatic, .caption = "PS Viewer:", .parent = 1002},
      {.id = 1003, .kind = FieldText, .parent = 1002, .beside = true, .width = 48},
      {.id = 1043, .kind = FieldPushButton, .caption = "Browse", .parent = 1002, .beside = true},
      {.id = 1004, .kind = FieldGroup, .caption = "External Programs"},
      {.id = 1047, .kind = FieldStatic, .caption = "VESTA", .parent = 1004},
      {.id = 1053, .kind = FieldText, .parent = 1004, .beside = true, .width = 48},
      {.id = 1054, .kind = FieldPushButton, .caption = "Browse", .parent = 1004, .beside = true}};
  const int program_labels[3] = {1018, 1021, 1025};
  const int label_labels[3] = {1017, 1022, 1026};
  const char* program_texts[3] = {"Program 1:", "Program 2:", "Program 3:"};
  // Adds five controls per tool, in the order caption, command, Browse, label caption, label.
  // Those marked beside follow the caption of their row, so the order of the calls shapes the
  // layout.
  for (int k = 0; k < 3; ++k) {
    const Tool_Row& row = Tool_Rows[k];
    f.push_back({.id = program_labels[k], .kind = FieldStatic, .caption = program_texts[k], .parent = 1004});
    f.push_back({.id = row.command_edit, .kind = FieldText, .parent = 1004, .beside = true,
                 .max_length = static_cast<int>(Command_Width), .width = 30});
    f.push_back({.id = row.browse, .kind = FieldPushButton, .caption = "Browse", .parent = 1004, .beside = true});
    f.push_back({.id = label_labels[k], .kind = FieldStatic, .caption = "Label Program:", .parent = 1004,
                 .beside = true});
    f.push_back({.id = row.label_edit, .kind = FieldText, .parent = 1004, .beside = true, .text = Undefined_Tool,
                 .max_length = static_cast<int>(Label_Width), .width = 20});
  }
  f.push_back({.id = 1032, .kind = FieldCheckBox, .caption = "Toolbar always on TOP"});
  f.push_back({.id = 1044, .kind = FieldStatic, .caption = "Prefix for console programs"});
  f.push_back({.id = 1045, .kind = FieldText, .beside = true, .width = 30});
  // Ids 1033, 1 and 2 are the ones toolbar_settings tests for save, OK and Cancel; any other
  // button that ends the modal show is passed to browse.
  f.push_back({.id = 1033, .kind = FieldPushButton, .caption = "Save settings", .beside = true});
  f.push_back({.id = 1, .kind = FieldPushButton, .caption = "OK", .default_button = true});
  f.push_back({.id = 2, .kind = FieldPushButton, .caption = "Cancel"});
  WDialogRegister({.id = Settings_Dialog, .title = "Settings for Quarvel Suite Toolbar", .fields = std::move(f)});
}

// Copies toolbar_state into the controls and so has to run after WDialogLoad. It runs once per
// opening: after a save or a Browse the dialog comes back with what its fields hold.
void fill_settings_dialog() {
  const Toolbar_State_Type& s = toolbar_state;
  const bool windows = s.platform == "WIND";
  // Edit 1001, the PDF viewer, is left blank on Windows and then disabled; apply_settings_dialog
  // and browse treat that platform the same way.
  for (const Program_Edit& p : program_edits()) gui::WDialogPutString(p.edit, windows && p.edit == 1001 ? "" : *p.setting);
  if (windows) gui::WDialogFieldState(1001, gui::FieldDisabled);
  gui::WDialogPutString(1045, s.prefix);
  for (int k = 0; k < 3; ++k) {
    // Defined tools fill the rows from the top, and rows from n_tools on are blanked.
    const bool defined = k < s.n_tools;
    gui::WDialogPutString(Tool_Rows[k].command_edit, defined ? s.tools[static_cast<std::size_t>(k)].command : "");
    gui::WDialogPutString(Tool_Rows[k].label_edit, defined ? s.tools[static_cast<std::size_t>(k)].label : "");
  }
  // Any behaviour other than the exact text "onTop" shows as unticked, and is stored as "Expose"
  // when the dialog is applied.
  gui::WDialogPutCheckBox(1032, s.behaviour == "onTop" ? 1 : 0);
  for (const auto& [box, on] : switch_boxes()) gui::WDialogPutCheckBox(box, *on ? 1 : 0);
}

// Trimming makes a field of blanks count as empty, which decides in apply_settings_dialog whether
// a tool row is used.
std::string field_text(int field) {
  std::string text;
  gui::WDialogGetString(field, text);
  return trimmed(text);
}

bool ticked(int field) {
  int state = 0;
  gui::WDialogGetCheckBox(field, state);
  return state == 1;
}

// Carries every field back into toolbar_state, for OK and for saving alike. It does not touch the
// settings file.
void apply_settings_dialog() {
  Toolbar_State_Type& s = toolbar_state;
  for (const Program_Edit& p : program_edits()) *p.setting = field_text(p.edit);
  if (s.platform == "WIND") s.pdf_viewer.clear();
  s.prefix = field_text(1045);
  // The tool list is rebuilt from zero, which closes gaps: with rows 1 and 3 filled, the tools
  // land in slots 0 and 1 and n_tools becomes 2. A row with a label but no command is skipped.
  s.n_tools = 0;
  for (const Tool_Row& row : Tool_Rows) {
    const std::string command = field_text(row.command_edit);
    if (!command.empty()) add_tool(command, field_text(row.label_edit));
  }
  // Slots behind the last tool are emptied so that no command or label of an earlier list lingers
  // there.
  for (int k = s.n_tools; k < 3; ++k) s.tools[static_cast<std::size_t>(k)] = Tool_Type{};
  // Must follow the rebuild, because the menu takes its texts and enabled states from n_tools and
  // tools.
  label_tool_items();
  s.behaviour = ticked(1032) ? "onTop" : "Expose";
  for (const auto& [box, on] : switch_boxes()) *on = ticked(box);
  // Set in both directions here, whereas read_setting switches to "qvrun" when it meets the line
  // and otherwise leaves the name alone.
  s.refinement_program = s.r_qvrun ? "qvrun" : "wqvrun";
}

// The file dialog of a Browse button; true when a program was chosen.
bool choose_program(std::string& name, const std::string& title) {
  // The name goes in as the current choice and comes back as the selected one. The result call
  // refers to the common dialog just closed, so no other may come between the two.
  gui::WSelectFile("Programs files|*.exe;*|", gui::SelectMustExist, name, title);
  return gui::WCommonDialogResult() == 1;
}

// A Browse button: the chosen program goes into its setting and edit at once.
void browse(int button) {
  // Called with whatever button ended the dialog; an id found in neither table changes nothing.
  for (const Program_Edit& p : program_edits()) {
    if (p.browse != button || (p.edit == 1001 && toolbar_state.platform == "WIND")) continue;
    // The file dialog works on a copy, so cancelling it leaves the setting and the edit unchanged.
    std::string name = *p.setting;
    if (!choose_program(name, p.title)) return;
    *p.setting = name;
    gui::WDialogPutString(p.edit, name);
  }
  for (std::size_t k = 0; k < 3; ++k) {
    if (Tool_Rows[k].browse != button) continue;
    // The slot may lie at or beyond n_tools, which is not raised here. The row is counted when
    // apply_settings_dialog reads it back from its edit, so that edit has to be updated along with
    // the slot.
    Tool_Type& tool = toolbar_state.tools[k];
    std::string name = tool.command;
    if (!choose_program(name, "Select external program #" + std::to_string(k + 1))) return;
    tool.command = trimmed(name.substr(0, Command_Width));
    gui::WDialogPutString(Tool_Rows[k].command_edit, tool.command);
  }
}

}  // namespace

void write_tqv_set(const std::string& mode) {
  // Taken before settings_lines runs, so the file records the directory current at the time of
  // saving, which read_setting returns to at the next start.
  toolbar_state.last_directory = trimmed(runtime_system::current_directory());
  const std::string path = settings_path();
  // On failure the user sees the path and the function returns early; toolbar_state keeps its
  // values for the session.
  if (!detail::write_lines(path, settings_lines())) {
    latx_gui_messages::Error_Message(" The settings file " + path + " cannot be written; the settings stay in use");
    return;
  }
  // A mode beginning with "dialog_box", as toolbar_settings passes, asks for a confirmation
  // message. With another mode a successful save is silent, but a failed one is still reported.
  const std::string m = trimmed(mode);
  if (m.size() >= 10 && m.starts_with("dialog_box"))
    latx_gui_messages::Info_Message(" Preferences have been saved in " + path + " setting file");
}

// Lays the file's values over what toolbar_state already holds. Tools are appended and switches
// are only turned on, so init_toolbar resets the state before calling it.
void read_tqv_set() {
  // A file that cannot be opened leaves the state as it is, without a message.
  const int unit = detail::open_to_read(toolbar_state.settings_file);
  if (unit < 0) return;
  std::string line;
  // End of file and a read error both end the loop; lines read up to then remain in force.
  while (runtime_units::read_line(unit, line) == runtime_iostat::iostat_ok) {
    // Cut first, then trimmed: the 250 characters include any leading blanks.
    line = trimmed(line.substr(0, Line_Width));
    if (!line.empty() && line.front() != '!') read_setting(line);
  }
  runtime_units::close(unit);
}

// Brings the three tool entries of the menu in line with the state: slots below n_tools show their
// label and are enabled, the others show Undefined_Tool and are greyed. With no tools the External
// Programs entry is disabled too.
void label_tool_items() {
  gui::WindowSelect(0);
  for (int k = 0; k < 3; ++k) {
    const bool defined = k < toolbar_state.n_tools;
    gui::WMenuSetState(Tool_Items[k], gui::MenuEnabled, defined ? 1 : 0);
    gui::WMenuSetString(Tool_Items[k], defined ? toolbar_state.tools[static_cast<std::size_t>(k)].label : Undefined_Tool);
  }
  gui::WMenuSetState(Cmd_External_Programs, gui::MenuEnabled, toolbar_state.n_tools > 0 ? 1 : 0);
}

void toolbar_settings() {
  register_settings_dialog();
  gui::WDialogLoad(Settings_Dialog);
  fill_settings_dialog();
  // The modal dialog is shown anew after each save or Browse, and is loaded just once, so text
  // typed so far is kept. OK and Cancel leave the loop, and the dialog is unloaded after it.
  for (;;) {
    gui::WDialogShow(gui::DialogModal, gui::PlaceCentred, gui::PlaceCentred);
    const int button = gui::WDialogExitButton();
    if (button == 1 || button == 1033) {
      // Must come before write_tqv_set, which writes toolbar_state and knows nothing of the
      // fields. OK applies the fields without writing the file here.
      apply_settings_dialog();
      if (button == 1) break;
      write_tqv_set("dialog_box");
    } else if (button == 2) {
      break;
    } else {
      browse(button);
    }
  }
  gui::WDialogUnload(Settings_Dialog);
}

}  // namespace toolbar
