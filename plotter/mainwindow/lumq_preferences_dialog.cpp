// The preferences dialog: its pages, the working copy they edit and the
// buttons that apply, save and load the preferences.
#include "lumq_preferences_dialog.h"

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "gui_kit.h"
#include "latx_gui_messages.h"
#include "latx_string_utilities.h"
#include "lumq_graph_limits.h"
#include "lumq_graph_modes.h"
#include "lumq_graphics.h"
#include "lumq_initialize.h"
#include "lumq_main_state.h"
#include "lumq_preferences.h"
#include "lumq_profiles.h"
#include "lumq_win_qvprf.h"
#include "runtime_format.h"

namespace lumq_preferences_dialog {

namespace lp = lumq_preferences;
namespace lpr = lumq_profiles;
namespace lsu = latx_string_utilities;
namespace lin = lumq_initialize;

namespace {

using Field = gui::DialogField;
using Options = std::vector<std::string>;

// ---------------------------------------------------------------- option lists

const Options fonts = {"Courier", "Helvetica/Arial", "Times Roman", "Symbol"};
// The number of the entry, counted from 1, is what the Position preference stores, so "Left" is 2.
// Reordering this list, or the font and text style lists, would change the meaning of preferences
// already saved.
const Options positions = {"-none-", "Left", "Centre", "Right"};
const Options y_positions = {" -none-",  "Top/Vert",  "Top/Rot-",  "Top/Rot+",  "Cent/Vert",
                             "Cent/Rot-", "Cent/Rot+", "Bott/Vert", "Bott/Rot-", "Bott/Rot+"};
const Options legends = {"No leyend", "In left", "In right", "Out right"};
const Options text_styles = {"Normal", "Bold", "Italic", "Underline", "Opaque", "B+I", "B+I+U", "I+U", "B+U", ""};
// The curves store the entry number less 1, so "Solid" is 0.
const Options prf_line_styles = {"Solid", "Dotted", "Dashed", "DotDash"};
// Here the stored style is the entry number less 2: "-None-" gives -1 and "Solid" gives 0, which
// keeps "Solid" at the same value as in the list for the curves.
const Options row_line_styles = {"-None-", "Solid", "Dotted", "Dashed", "DotDash"};
// The first entry means no change and pushes the others down by one, so this list is read as the
// entry number less 3: "-None-" is entry 2 and gives -1.
const Options all_line_styles = {"------", "-None-", "Solid", "Dotted", "Dashed", "DotDash", "DotDotDash"};
const Options widths = {"1", "2", "3", "4", "5"};
// Entry n stands for 4 times n levels. fill_graphs divides by 4 to choose the entry and
// field_changed multiplies by 4 to read it, so the steps must stay even.
const Options granularities = {"4", "8", "12", "16", "20"};
// The entry "---" changes nothing; width 1 is entry 2, so the width is the entry number less 1.
const Options all_widths = {"---", "1", "2", "3", "4", "5"};
const Options markers = {"-none-", "circle", "custom1", "custom2", "custom3", "custom4", "custom5", "custom6"};
const Options all_markers = {"--------", "-none-", "circle", "custom1", "custom2",
                             "custom3",  "custom4", "custom5", "custom6"};
const Options contour_types = {"Line base - fine", "Line base - gross", "Fill base - granulated",
                               "Fill base - smooth", "Fill custom - granulated"};
const Options surface_types = {"Graduated contouring, smooth shading", "Uniform colour", "Graduated colour", "Variable"};

// ---------------------------------------------------------------- field numbers

constexpr int apply = 1, exit_button = 2, save_global = 1076, save_local = 1321, load_local = 1393;

// Page 118.
constexpr int dir_field = 1232, dir_search = 1237, exe_field = 1563, exe_select = 1564, save_context = 1235,
              editor_field = 1233, editor_select = 1238, internal_editor = 1236, console_field = 1576;
// Ties a text field and its Select button to a program path. The pointer leads to the preference
// itself, not to the working copy, so a path chosen with the button counts at once, without Apply.
struct Program_Field {
  int field, button;
  std::string* text;
  const char* caption;
  const char* title;
};
std::vector<Program_Field> program_fields() {
  return {{editor_field, editor_select, &lp::Editor_Program, "Text editor", "Select text editor program"},
          {1234, 1239, &lp::Browser_Program, "Web browser", "Select web navigator program"},
          {1387, 1388, &lp::Pdf_Reader_Program, "PDF reader", "Select PDF reader program"},
          {1389, 1390, &lp::Cif_Viewer_Program, "CIF viewer", "Select CIF viewer program"},
          {1391, 1392, &lp::Ps_Viewer_Program, "PostScript viewer", "Select PostScript viewer program"},
          {1645, 1646, &lp::Compression_Program, "Compression", "Select Compression program"}};
}

// Page 111: a text style's swatch, button, position, font, style and size.
struct Text_Row {
  const char* name;
  // A swatch of 0 marks a row without a colour. In the two scale rows, position is the number of
  // the Format spin instead of a list, and the code that builds and fills the rows tells them
  // apart by that number.
  int swatch, button, position, font, style, size;
};
constexpr Text_Row title_row{"Title", 1077, 1078, 1080, 1079, 1081, 1088};
constexpr Text_Row label_x_row{"Label X", 1083, 1084, 1085, 1086, 1087, 1296};
constexpr Text_Row label_y_row{"Label Y", 1292, 1090, 1091, 1092, 1093, 1298};
// The legend has no colour of its own, hence the two zeros: register_dialogs leaves out its swatch
// and button.
constexpr Text_Row legend_row{"Legend", 0, 0, 1302, 1303, 1295, 1297};
constexpr Text_Row scale_x_row{"Scale X", 1095, 1096, 1098, 1294, 1099, 1100};
constexpr Text_Row scale_y_row{"Scale Y", 1101, 1102, 1103, 1104, 1105, 1304};
constexpr int title_single = 1301, title_multi = 1283;

// Page 116: the twelve rows and the row "All".
struct Style_Row {
  int line_button, line_swatch, line_style, width, marker_button, marker_swatch, marker, size, match;
};
// The field numbers follow no regular step, so they are looked up here and not computed. Row i
// belongs to work.Profile_Styles[i]; the two must keep the same order and the same length of
// twelve.
constexpr Style_Row style_rows[12] = {
    {1187, 1107, 1108, 1109, 1199, 1110, 1213, 1082, 1114}, {1191, 1115, 1205, 1209, 1200, 1116, 1214, 1089, 1117},
    {1195, 1118, 1206, 1210, 1201, 1119, 1215, 1094, 1120}, {1196, 1121, 1122, 1123, 1202, 1124, 1216, 1097, 1125},
    {1197, 1126, 1207, 1211, 1203, 1127, 1217, 1106, 1128}, {1198, 1129, 1208, 1212, 1204, 1130, 1131, 1132, 1133},
    {1139, 1134, 1135, 1136, 1140, 1137, 1218, 1138, 1141}, {1143, 1142, 1144, 1145, 1147, 1182, 1148, 1149, 1150},
    {1152, 1151, 1153, 1154, 1156, 1146, 1157, 1158, 1159}, {1161, 1160, 1162, 1163, 1165, 1155, 1166, 1167, 1168},
    {1170, 1169, 1171, 1172, 1174, 1164, 1175, 1176, 1177}, {1179, 1178, 1180, 1181, 1183, 1173, 1184, 1185, 1186}};
constexpr int all_line_colour = 1188, all_line_style = 1189, all_width = 1190, all_marker_colour = 1192,
              all_marker = 1193;

// Page 117.
struct Curve_Row {
  int button, swatch, line_style, width, marker, size;
};
constexpr Curve_Row ycalc_row{1255, 1251, 1243, 1242, 1244, 1194};
constexpr Curve_Row ydif_row{1254, 1250, 1249, 1248, 1247, 1245};
constexpr int prf_file_label = 1241, prf_row_label = 1240, refl_button = 1256, refl_swatch = 1252,
              refl_width = 1253, live_refl = 1260, excl_show = 1394, excl_swatch = 1399, excl_button = 1398,
              excl_match = 1396, excl_sides = 1395, hide_negative = 1397;

// Page 125.
constexpr int c2d_title = 1286, c2d_type = 1281, c2d_levels = 1484, c2d_granularity = 1442, palette_a = 1506;
// The twenty swatches and the twenty buttons are each numbered without gaps, and colour i of the
// palette is reached by adding i to these. No other field may take a number within either run.
constexpr int palette_swatch = 1444, palette_button = 1464;  // first of twenty each

// Pages 112, 114.
constexpr int g3d_title = 1284, s3d_title = 1287, s3d_type = 1222;

// ---------------------------------------------------------------- the working copy

lp::Graph_Preferences work;

// A colour of the working copy with its swatch, its button and its page.
struct Colour_Field {
  int page, swatch, button;
  int* colour;
};
// Joins each colour button to its swatch, its page and the colour it edits; both the painting and
// the button handling go through this table, so a new colour needs one entry here and its fields
// in register_dialogs. The pointers lead into work, which is a single object overwritten in place,
// so they stay good when fill_dialog copies new preferences into it.
std::vector<Colour_Field> colour_fields() {
  lp::Graph_Preferences& w = work;
  std::vector<Colour_Field> c = {
      {Page_Graph2D, 1057, 1059, &w.G2D_Back_Colour},       {Page_Graph2D, 1058, 1060, &w.G2D_Fore_Colour},
      {Page_Graph2D, 1077, 1078, &w.G2D_Title.Colour},      {Page_Graph2D, 1083, 1084, &w.G2D_Label_X.Colour},
      {Page_Graph2D, 1292, 1090, &w.G2D_Label_Y.Colour},    {Page_Graph2D, 1095, 1096, &w.G2D_Scale_X.Colour},
      {Page_Graph2D, 1101, 1102, &w.G2D_Scale_Y.Colour},    {Page_Prf, 1251, 1255, &w.Prf_Ycalc.Colour},
      {Page_Prf, 1250, 1254, &w.Prf_Ydif.Colour},           {Page_Prf, 1252, 1256, &w.Prf_Refl_Colour},
      {Page_Prf, 1399, 1398, &w.Excl_Colour},               {Page_Contour, 1273, 1277, &w.C2D_Back_Colour},
      {Page_Contour, 1274, 1278, &w.C2D_Fore_Colour},       {Page_Contour, 1275, 1279, &w.C2D_Zmin_Colour},
      {Page_Contour, 1276, 1280, &w.C2D_Zmax_Colour},       {Page_3D, 1073, 1074, &w.G3D_Back_Colour},
      {Page_Surface, 1061, 1065, &w.S3D_Back_Colour},       {Page_Surface, 1062, 1066, &w.S3D_Lattice_Colour},
      {Page_Surface, 1063, 1067, &w.S3D_Zmin_Colour},       {Page_Surface, 1064, 1068, &w.S3D_Zmax_Colour},
      {Page_QuickView, 1069, 1071, &w.Qvprf_Back_Colour},   {Page_QuickView, 1070, 1072, &w.Qvprf_Plot_Colour}};
  for (int i = 0; i < 12; ++i) {
    c.push_back({Page_Profiles, style_rows[i].line_swatch, style_rows[i].line_button, &w.Profile_Styles[i].Line_Colour});
    c.push_back(
        {Page_Profiles, style_rows[i].marker_swatch, style_rows[i].marker_button, &w.Profile_Styles[i].Marker_Colour});
  }
  for (int i = 0; i < 20; ++i) c.push_back({Page_Contour, palette_swatch + i, palette_button + i, &w.C2D_Palette[i]});
  return c;
}

// ---------------------------------------------------------------- the tables

Field swatch(int id, bool beside = true) {
  // The caption is blank because the field just shows its background; paint_swatches later
  // replaces the 0 by the colour of the working copy.
  return {.id = id, .kind = gui::FieldStatic, .caption = "      ", .beside = beside, .background = 0};
}
Field button(int id, const char* caption, bool beside = true) {
  return {.id = id, .kind = gui::FieldPushButton, .caption = caption, .beside = beside};
}
// Entries are numbered from 1, and the first is preset until the fill functions choose the stored
// one.
Field combo(int id, const Options& options, const char* caption = "", bool beside = true) {
  return {.id = id, .kind = gui::FieldCombo, .caption = caption, .beside = beside, .options = options, .option = 1};
}
// The range of 1 to 200 suits the sizes. Fields with other limits change low and high after the
// call, as the Format and Granularity spins do.
Field spin(int id, const char* caption = "", bool beside = true) {
  return {.id = id, .kind = gui::FieldIntegerSpin, .caption = caption, .beside = beside, .low = 1, .high = 200, .width = 4};
}
Field text(int id, const char* caption, int length, int width = 40) {
  return {.id = id, .kind = gui::FieldText, .caption = caption, .max_length = length, .width = width};
}
Field check(int id, const char* caption, bool beside = false) {
  return {.id = id, .kind = gui::FieldCheckBox, .caption = caption, .beside = beside};
}
// Texts without a number of their own are given ones beyond those of the fields.
int next_label = 1900;
// Takes the next number at each call, so the numbers depend on the order of the calls. The code
// never looks such a field up again.
Field label(const char* caption, bool beside = false) {
  return {.id = next_label++, .kind = gui::FieldStatic, .caption = caption, .beside = beside};
}

// Builds the field tables of the eight pages and then the frame whose tab field lists them. It
// runs at each opening of the dialog, before WDialogLoad, and writes no preference values: those
// come from fill_dialog.
void register_dialogs() {
  // Starts the label numbers afresh, so a second opening gives the labels the same numbers as the
  // first and the counter does not climb from one opening to the next.
  next_label = 1900;
  std::vector<Field> env = {text(dir_field, "Path Quarvel", 512), button(dir_search, "Search..."),
                            text(exe_field, "Quarvel exe", 30), button(exe_select, "Select..."),
                            check(save_context, "Always save context"), check(internal_editor, "Use internal text editor")};
  for (const Program_Field& p : program_fields()) {
    env.push_back(text(p.field, p.caption, 200));
    env.push_back(button(p.button, "Select..."));
  }
  env.push_back(text(console_field, "Console prefix", 30));
  gui::WDialogRegister({Page_Environment, "Environment", env});

  std::vector<Field> g2d = {text(title_single, "Single", 50), text(title_multi, "Multi", 50),
                            label("Frame background"), swatch(1057), button(1059, "Color"),
                            label("foreground", true), swatch(1058), button(1060, "Color")};
  for (const Text_Row& r : {title_row, label_x_row, label_y_row, legend_row, scale_x_row, scale_y_row}) {
    g2d.push_back(label(r.name));
    if (r.swatch != 0) {
      g2d.push_back(swatch(r.swatch));
      g2d.push_back(button(r.button, "Color"));
    }
    // The scale rows have a number format where the others have a position. The spin may go down
    // to 0 and is disabled: it shows the stored format, and apply_dialog does not read it back.
    if (r.position == scale_x_row.position || r.position == scale_y_row.position) {
      Field format = spin(r.position, "Format");
      format.low = 0;
      format.state = gui::FieldDisabled;
      g2d.push_back(format);
    } else {
      // The lists differ by row: label Y adds orientations to its positions, the legend has places
      // inside and outside the plot, and the other rows share the short list.
      g2d.push_back(combo(r.position, r.position == label_y_row.position ? y_positions
                                      : r.position == legend_row.position ? legends
                                                                         : positions,
                          "Position"));
    }
    g2d.push_back(combo(r.font, fonts, "Font"));
    g2d.push_back(combo(r.style, text_styles, "Style"));
    g2d.push_back(spin(r.size, "Size"));
  }
  gui::WDialogRegister({Page_Graph2D, "Graph 2D", g2d});

  std::vector<Field> rows;
  for (int i = 0; i < 12; ++i) {
    const Style_Row& r = style_rows[i];
    rows.push_back(label(("Profile " + std::to_string(i + 1)).c_str()));
    rows.push_back(button(r.line_button, "Color"));
    rows.push_back(swatch(r.line_swatch));
    rows.push_back(combo(r.line_style, row_line_styles));
    rows.push_back(combo(r.width, widths));
    rows.push_back(button(r.marker_button, "Color"));
    rows.push_back(swatch(r.marker_swatch));
    rows.push_back(combo(r.marker, i == 6 ? markers : Options(markers.begin(), markers.begin() + 6)));
    rows.push_back(spin(r.size));
    rows.push_back(check(r.match, "Match", true));
  }
  rows.push_back(label("All"));
  rows.push_back(button(all_line_colour, "Same color"));
  rows.push_back(combo(all_line_style, all_line_styles));
  rows.push_back(combo(all_width, all_widths));
  rows.push_back(button(all_marker_colour, "Same color"));
  rows.push_back(combo(all_marker, all_markers));
  gui::WDialogRegister({Page_Profiles, "Profiles", rows});

  std::vector<Field> prf = {label("File"), {.id = prf_file_label, .kind = gui::FieldStatic, .caption = "", .beside = true},
                            label("Profile", true), {.id = prf_row_label, .kind = gui::FieldStatic, .caption = "", .beside = true}};
  // Both curves have the same set of fields, so one loop builds them from their rows of numbers.
  // fill_prf and apply_dialog pair the same two rows with the curves of the working copy.
  for (const auto& [name, r] : {std::pair{"Ycalc", ycalc_row}, std::pair{"Ydif", ydif_row}}) {
    prf.push_back(label(name));
    prf.push_back(button(r.button, "Change"));
    prf.push_back(swatch(r.swatch));
    prf.push_back(combo(r.line_style, prf_line_styles, "Line"));
    prf.push_back(combo(r.width, widths, "Width"));
    prf.push_back(combo(r.marker, markers, "Marker"));
    prf.push_back(spin(r.size, "Size"));
  }
  prf.insert(prf.end(), {label("Reflexions"), button(refl_button, "Change"), swatch(refl_swatch),
                         combo(refl_width, widths, "Width"), check(live_refl, "Enable Live mode  Reflexions", true),
                         check(excl_show, "Show exclude regions"), swatch(excl_swatch), button(excl_button, "Change"),
                         check(excl_match, "Match color with foreground", true),
                         check(excl_sides, "Ignore exclude region at sides"), check(hide_negative, "Hide negative values")});
  gui::WDialogRegister({Page_Prf, "PRF", prf});

  std::vector<Field> c2d = {text(c2d_title, "Title", 120), combo(c2d_type, contour_types, "Type", false)};
  const char* names[4] = {"Background", "Foreground", "Lowest level", "Highest level"};
  for (int i = 0; i < 4; ++i) {
    // An odd i sets the label beside the previous field, so the four colours stand two to a line.
    c2d.push_back(label(names[i], i % 2 == 1));
    // Relies on the swatches being numbered 1273 to 1276 and the buttons 1277 to 1280, in the
    // order of the names. colour_fields lists the same numbers.
    c2d.push_back(swatch(1273 + i));
    c2d.push_back(button(1277 + i, "Color"));
  }
  // The spin holds C2D_Levels, the granularity of the fills in the range the contour plot takes
  // it; the list holds the number of levels of the custom fill, the bands the plot draws (4, 8,
  // 12, 16 or 20, each with its colour): each is labelled by what it sets in the plot.
  Field levels = spin(c2d_levels, "Granularity", false);
  // The same limits are applied again by the clamp in apply_dialog; change both together.
  levels.low = 3, levels.high = 50;
  c2d.push_back(levels);
  c2d.push_back(combo(c2d_granularity, granularities, "# Levels"));
  c2d.push_back(button(palette_a, "Palette A"));
  for (int i = 0; i < 20; ++i) {
    // A new line begins at 0, 5, 10 and 15, which lays the palette out as four lines of five.
    c2d.push_back(swatch(palette_swatch + i, i % 5 != 0));
    c2d.push_back(button(palette_button + i, "C"));
  }
  gui::WDialogRegister({Page_Contour, "2D Contour", c2d});

  gui::WDialogRegister({Page_3D, "3D", {text(g3d_title, "Title", 50), label("Background"), swatch(1073), button(1074, "Color")}});
  std::vector<Field> s3d = {text(s3d_title, "Title", 50), combo(s3d_type, surface_types, "Type", false)};
  const char* surface_names[4] = {"Background", "Lattice", "Lowest values", "Highest values"};
  for (int i = 0; i < 4; ++i) {
    s3d.push_back(label(surface_names[i], i % 2 == 1));
    s3d.push_back(swatch(1061 + i));
    s3d.push_back(button(1065 + i, "Color"));
  }
  gui::WDialogRegister({Page_Surface, "3D Surface", s3d});
  gui::WDialogRegister({Page_QuickView, "Quick view",
                        {label("Background"), swatch(1069), button(1071, "Color"), label("Foreground", true),
                         swatch(1070), button(1072, "Color")}});

  gui::WDialogRegister({Dialog,
                        "Preferences",
                        {{.id = Tabs,
                          .kind = gui::FieldTab,
                          .pages = {Page_Environment, Page_Graph2D, Page_Profiles, Page_Prf, Page_Contour, Page_3D,
                                    Page_Surface, Page_QuickView}},
                         button(save_global, "Save global preferences", false), button(save_local, "Save local pref."),
                         button(load_local, "Load local pref."),
                         {.id = apply, .kind = gui::FieldPushButton, .caption = "Apply", .default_button = true},
                         {.id = exit_button, .kind = gui::FieldPushButton, .caption = "Exit", .beside = true}}});
}

// ---------------------------------------------------------------- filling and reading

std::string trimmed(const std::string& t) { return lsu::trim(t); }
// Reads from the page selected last, as do the helpers below, so a caller selects the page first.
// The result is the entry number from 1, and each caller takes off the offset of its own list.
int option_of(int field) {
  int option = 0;
  gui::WDialogGetMenu(field, option);
  return option;
}
// The present value goes in and comes back as the kit leaves it, so callers pass the preference
// they are about to overwrite.
int integer_of(int field, int value) {
  gui::WDialogGetInteger(field, value);
  return value;
}
bool ticked(int field) {
  int state = 0;
  gui::WDialogGetCheckBox(field, state);
  return state == 1;
}
// Gives the text back filled with blanks to the stored length: a name of 8 characters from a field
// of 30 returns 30 characters. The texts are trimmed again before they are shown or used in a
// path.
std::string text_of(int field, std::size_t length) {
  std::string t;
  gui::WDialogGetString(field, t);
  t.resize(std::max(length, t.size()), ' ');  // a program in a deep folder is kept whole
  return t;
}
void enable(int field, bool on) { gui::WDialogFieldState(field, on ? gui::FieldEnabled : gui::FieldDisabled); }

// Selects the page and colours its swatches from the working copy, so colours that have not been
// applied yet are shown as well. The page stays selected afterwards.
void paint_swatches(int page) {
  gui::WDialogSelect(page);
  for (const Colour_Field& c : colour_fields())
    if (c.page == page) {
      int colour = *c.colour;
      // Palette colours beyond the number of levels are shown grey. With 8 levels, swatches 8 to
      // 19 turn grey, while their stored colours stay and come back when the number is raised.
      if (page == Page_Contour && c.swatch >= palette_swatch && c.swatch - palette_swatch >= work.C2D_Fill_Count)
        colour = lp::Graph_Preferences::rgb(192, 192, 192);
      gui::WDialogSetColour(c.swatch, -1, colour);
    }
}
// The environment page is left out since it has no colours. The quick view page is the one
// selected at the end, so a caller that goes on to other fields has to select its own page again.
void paint_all() {
  for (int page : {Page_Graph2D, Page_Profiles, Page_Prf, Page_Contour, Page_3D, Page_Surface, Page_QuickView})
    paint_swatches(page);
}

// Shows styles and widths from the working copy. A style of -1, no line, becomes entry 1, and its
// width list is disabled because there is no line to give a width to.
void show_row_styles() {
  gui::WDialogSelect(Page_Profiles);
  for (int i = 0; i < 12; ++i) {
    const lp::Profile_Style& s = work.Profile_Styles[i];
    gui::WDialogPutOption(style_rows[i].line_style, s.Line_Style + 2);
    gui::WDialogPutOption(style_rows[i].width, s.Line_Width);
    enable(style_rows[i].width, s.Line_Style != -1);
  }
}
void show_row_markers() {
  gui::WDialogSelect(Page_Profiles);
  for (int i = 0; i < 12; ++i) gui::WDialogPutOption(style_rows[i].marker, work.Profile_Styles[i].Marker_Type);
}

// The colours of the custom fill as the contour plot draws them: 4 to 20, a multiple of 4.
int fill_count(int levels) { return std::clamp(levels, 4, 20) / 4 * 4; }

// Begins at 4 because the smallest fill has four levels, so the first four buttons are never
// disabled. It must run again whenever C2D_Fill_Count changes.
void enable_palette_buttons() {
  gui::WDialogSelect(Page_Contour);
  for (int i = 4; i < 20; ++i) enable(palette_button + i, i < work.C2D_Fill_Count);
}

// Shows the preferences themselves, not the working copy, for paths and switches alike. The path
// of the text editor is open to change only while the internal editor is off.
void fill_environment() {
  gui::WDialogSelect(Page_Environment);
  gui::WDialogPutString(dir_field, trimmed(lp::Refinement_Dir));
  gui::WDialogPutString(exe_field, trimmed(lp::Refinement_Program));
  gui::WDialogPutCheckBox(save_context, lp::Prefs.Always_Save_Context ? 1 : 0);
  gui::WDialogPutCheckBox(internal_editor, lp::Prefs.Use_Internal_Editor ? 1 : 0);
  for (const Program_Field& p : program_fields()) gui::WDialogPutString(p.field, trimmed(*p.text));
  gui::WDialogPutString(console_field, trimmed(lp::Console_Prefix));
  enable(editor_field, !lp::Prefs.Use_Internal_Editor);
  enable(editor_select, !lp::Prefs.Use_Internal_Editor);
}

void fill_profiles() {
  show_row_styles();
  show_row_markers();
  for (int i = 0; i < 12; ++i) {
    lp::Profile_Style& s = work.Profile_Styles[i];
    gui::WDialogPutInteger(style_rows[i].size, s.Marker_Size);
    gui::WDialogPutCheckBox(style_rows[i].match, s.Marker_Match ? 1 : 0);
    enable(style_rows[i].marker_button, !s.Marker_Match);
    // Keeps the rule that a matched marker has the colour of its line, even if the preferences
    // arrive with two different colours. This changes the working copy, so it has to come before
    // fill_dialog paints the swatches.
    if (s.Marker_Match) s.Marker_Colour = s.Line_Colour;
  }
  // Puts the fields of the row "All" on their entry for no change, since the twelve rows may
  // differ and there is no common value to show.
  for (int field : {all_line_style, all_width, all_marker}) gui::WDialogPutOption(field, 1);
}

void fill_prf() {
  gui::WDialogSelect(Page_Prf);
  if (lpr::prf_loaded) {
    const int k = lpr::prf_index;
    // The index counts from 1 and must not exceed the number of profiles. Both checks come before
    // profile_refl(k) is used, so that a wrong index is reported and not followed.
    if (k < 1) lin::Program_Fault("Fault: /lumq_preferences/PutFieldSubD_Pref_PRF/020 ProfilePRFactive=0");
    if (k > lpr::nprof) lin::Program_Fault("Fault: /lumq_preferences/PutFieldSubD_Pref_PRF/020 ProfilePRFactive>nperfiles");
    gui::WDialogPutString(prf_file_label, trimmed(lpr::profile_refl(k).source_name));
    // Twelve styles serve all the profiles in turn, so profile 12 shows row 12 and profile 13
    // shows row 1 again.
    gui::WDialogPutString(prf_row_label, runtime_format::format_line("(I5)", (k - 1) % 12 + 1));
    // For a file whose kind begins with MONO, the line style and width of both curves are
    // disabled; markers and sizes stay open.
    const bool mono = lpr::profile_refl(k).kind.substr(0, 10).starts_with("MONO");
    for (int field : {ycalc_row.line_style, ycalc_row.width, ydif_row.line_style, ydif_row.width}) enable(field, !mono);
  } else {
    gui::WDialogPutString(prf_file_label, "--- No file PRF loaded --");
    gui::WDialogPutString(prf_row_label, "---");
  }
  for (const auto& [r, c] : {std::pair{ycalc_row, &work.Prf_Ycalc}, std::pair{ydif_row, &work.Prf_Ydif}}) {
    gui::WDialogPutOption(r.line_style, c->Line_Style + 1);
    gui::WDialogPutOption(r.width, c->Line_Width);
    gui::WDialogPutOption(r.marker, c->Marker_Type);
    gui::WDialogPutInteger(r.size, c->Marker_Size);
  }
  gui::WDialogPutOption(refl_width, work.Prf_Refl_Width);
  gui::WDialogPutCheckBox(live_refl, work.Prf_Live_Reflections ? 1 : 0);
  gui::WDialogPutCheckBox(excl_show, work.Excl_Show ? 1 : 0);
  gui::WDialogPutCheckBox(excl_match, work.Excl_Match_Fore ? 1 : 0);
  gui::WDialogPutCheckBox(excl_sides, work.Excl_Ignore_Sides ? 1 : 0);
  gui::WDialogPutCheckBox(hide_negative, work.Hide_Negative ? 1 : 0);
  enable(excl_button, !work.Excl_Match_Fore);
}

// Fills one row on the page already selected. The second argument is a list entry for most rows
// and the number format for the two scales, which therefore goes into a spin.
void fill_text_row(const Text_Row& r, int position, int font, int style, int size) {
  if (r.position != scale_x_row.position && r.position != scale_y_row.position) gui::WDialogPutOption(r.position, position);
  else gui::WDialogPutInteger(r.position, position);
  gui::WDialogPutOption(r.font, font);
  gui::WDialogPutOption(r.style, style);
  gui::WDialogPutInteger(r.size, size);
}

void fill_graphs() {
  gui::WDialogSelect(Page_Contour);
  gui::WDialogPutString(c2d_title, trimmed(work.C2D_Title_Multi));
  gui::WDialogPutOption(c2d_type, work.C2D_Type);
  gui::WDialogPutInteger(c2d_levels, work.C2D_Levels);
  // The stored count is first brought to a value the list has: 10 becomes 8, which is entry 2, and
  // 30 becomes 20, which is entry 5.
  gui::WDialogPutOption(c2d_granularity, fill_count(work.C2D_Fill_Count) / 4);
  enable_palette_buttons();

  gui::WDialogSelect(Page_Graph2D);
  gui::WDialogPutString(title_single, trimmed(work.G2D_Title_Single));
  gui::WDialogPutString(title_multi, trimmed(work.G2D_Title_Multi));
  for (const auto& [r, s] : {std::pair{title_row, &work.G2D_Title}, std::pair{label_x_row, &work.G2D_Label_X},
                             std::pair{label_y_row, &work.G2D_Label_Y}})
    fill_text_row(r, s->Position, s->Font, s->Style, s->Size);
  const lp::Legend_Style& l = work.G2D_Legend;
  fill_text_row(legend_row, l.Position, l.Font, l.Style, l.Size);
  for (const auto& [r, s] : {std::pair{scale_x_row, &work.G2D_Scale_X}, std::pair{scale_y_row, &work.G2D_Scale_Y}}) {
    fill_text_row(r, s->Format, s->Font, s->Style, s->Size);
    // Disables the Format spin once more after the fill, in keeping with the state it was
    // registered with.
    enable(r.position, false);
  }
  gui::WDialogSelect(Page_3D);
  gui::WDialogPutString(g3d_title, trimmed(work.G3D_Title_Multi));
  gui::WDialogSelect(Page_Surface);
  gui::WDialogPutString(s3d_title, trimmed(work.S3D_Title_Multi));
  gui::WDialogPutOption(s3d_type, work.S3D_Type);
}

// Starts a new working copy from the preferences in force, so edits that were not applied are
// lost. The copy must come first because the page functions read from it, and the painting last
// because fill_profiles may still change marker colours.
void fill_dialog() {
  work = lp::Prefs;
  fill_environment();
  fill_profiles();
  fill_prf();
  fill_graphs();
  paint_all();
}

// Reads the fields that go straight into the preferences, then puts the working copy there.
void apply_dialog() {
  // The fields read here are those that field_changed does not follow. Line styles, widths,
  // matches and colours are already in the working copy, so they are not read again.
  gui::WDialogSelect(Page_Profiles);
  for (int i = 0; i < 12; ++i) {
    lp::Profile_Style& s = work.Profile_Styles[i];
    s.Marker_Type = option_of(style_rows[i].marker);
    s.Marker_Size = integer_of(style_rows[i].size, s.Marker_Size);
  }
  gui::WDialogSelect(Page_Graph2D);
  // The lengths agree with the limits given to these text fields in register_dialogs.
  work.G2D_Title_Single = text_of(title_single, 50);
  work.G2D_Title_Multi = text_of(title_multi, 50);
  for (const auto& [r, s] : {std::pair{title_row, &work.G2D_Title}, std::pair{label_x_row, &work.G2D_Label_X},
                             std::pair{label_y_row, &work.G2D_Label_Y}}) {
    s->Position = option_of(r.position);
    s->Font = option_of(r.font);
    s->Style = option_of(r.style);
    s->Size = integer_of(r.size, s->Size);
  }
  lp::Legend_Style& l = work.G2D_Legend;
  l.Position = option_of(legend_row.position);
  l.Font = option_of(legend_row.font);
  l.Style = option_of(legend_row.style);
  l.Size = integer_of(legend_row.size, l.Size);
  // The format is not read, as its spin is disabled; the working copy still holds the value it
  // took from the preferences.
  for (const auto& [r, s] : {std::pair{scale_x_row, &work.G2D_Scale_X}, std::pair{scale_y_row, &work.G2D_Scale_Y}}) {
    s->Font = option_of(r.font);
    s->Style = option_of(r.style);
    s->Size = integer_of(r.size, s->Size);
  }
  gui::WDialogSelect(Page_Prf);
  for (const auto& [r, c] : {std::pair{ycalc_row, &work.Prf_Ycalc}, std::pair{ydif_row, &work.Prf_Ydif}}) {
    c->Marker_Type = option_of(r.marker);
    c->Marker_Size = integer_of(r.size, c->Marker_Size);
  }
  work.Excl_Show = ticked(excl_show);
  work.Excl_Match_Fore = ticked(excl_match);
  work.Excl_Ignore_Sides = ticked(excl_sides);
  work.Hide_Negative = ticked(hide_negative);
  gui::WDialogSelect(Page_3D);
  work.G3D_Title_Multi = text_of(g3d_title, 50);
  gui::WDialogSelect(Page_Contour);
  work.C2D_Title_Multi = text_of(c2d_title, 120);
  // Holds the number to the limits of the spin whatever the field returns.
  work.C2D_Levels = std::clamp(integer_of(c2d_levels, work.C2D_Levels), 3, 50);
  gui::WDialogSelect(Page_Surface);
  work.S3D_Title_Multi = text_of(s3d_title, 50);
  // The check boxes of the environment changed the preferences at once.
  work.Always_Save_Context = lp::Prefs.Always_Save_Context;
  work.Use_Internal_Editor = lp::Prefs.Use_Internal_Editor;
  // The quick view's own switches are not on the pages: they keep what the preview last set.
  work.Qvprf_Mask_Excluded = lp::Prefs.Qvprf_Mask_Excluded;
  work.Qvprf_Excl_Colour = lp::Prefs.Qvprf_Excl_Colour;
  // From here on the plot works with the new values. The assignment replaces the whole structure,
  // so anything changed directly in lp::Prefs while the dialog is open has to be copied into work
  // above this line.
  lp::Prefs = work;

  gui::WDialogSelect(Page_Environment);
  // The paths are separate strings outside the structure, so they are stored one by one,
  // blank-filled to their lengths.
  lp::Refinement_Dir = text_of(dir_field, 512);
  lp::Refinement_Program = text_of(exe_field, 30);
  for (const Program_Field& p : program_fields()) *p.text = text_of(p.field, 200);
  lp::Console_Prefix = text_of(console_field, 30);

  namespace qv = lumq_win_qvprf;
  // The preview is redrawn just when its window is open and holds data. Passing the limits of its
  // last drawing keeps the range the user was looking at.
  if (lumq_main_state::Qvprf_Window_Open && qv::Qvprf_Count > 0) {
    gui::WindowSelect(lumq_main_state::Qvprf_Window);
    qv::Draw_Prf_Preview(qv::Drawn_Limits.xmin, qv::Drawn_Limits.xmax, qv::Drawn_Limits.ymin, qv::Drawn_Limits.ymax);
    // Returns the drawing to window 0 before the main plot is redrawn below.
    gui::WindowSelect(0);
  }
  // The limits are computed before the plot is drawn, so that it is drawn with limits that fit the
  // new preferences. In the mode named here Apply leaves the plot as it is.
  if (!lumq_graph_modes::Mode_Is("graph_2dcontour")) {
    lumq_graph_limits::Compute_Graph_Limits();
    lumq_graphics::Plot_Draw_Mode();
  }
}

// ---------------------------------------------------------------- buttons and fields

void save(const char* scope) {
  bool failed = false;
  std::string message;
  // The working copy is not handed over, so edits have to be applied first to be part of what is
  // saved.
  lp::Write_Preferences_File(failed, message, scope);
  if (failed) latx_gui_messages::Error_Message("Trouble saving preferences! Check file!");
}

// Looks for the preferences file in the current directory and reads it over the preferences in
// force. In each outcome the dialog is filled again and the plot redrawn, so edits not yet applied
// are dropped, even when the file is not there.
void load_local_copy() {
  const std::string path =
      std::filesystem::current_path().string() + lin::Dir_Separator + trimmed(lin::Pref_File_Name);
  if (!std::filesystem::exists(path)) {
    gui::WMessageBox(gui::BoxOk, gui::IconExclamation, 1, "ERROR: Local preferences file not found",
                     "Loading preferences file");
  } else {
    bool failed = false;
    std::string message;
    lp::Read_Preferences_File(path, failed, message);
    if (failed) {
      gui::WMessageBox(gui::BoxOk, gui::IconExclamation, 1,
                       "ERROR: Reading local preferences file.\r" + trimmed(message) +
                           "\rThe preferences default will be restore",
                       "Loading preferences file");
      // A failed read may have changed some of the preferences already, so they are set to the
      // defaults and not left half read.
      lp::Default_Graph_Preferences();
    }
  }
  fill_dialog();
  lumq_graphics::Plot_Draw_Mode();
}

// Gives the ready-made colours for 4, 8, 12, 16 or 20 levels. The short palettes have their own
// choice of colours, 16 takes the start of the long one, and any other count gives all twenty.
const std::vector<int> palette_a_colours(int count) {
  auto c = [](int r, int g, int b) { return lp::Graph_Preferences::rgb(r, g, b); };
  const std::vector<int> twenty = {c(255, 255, 255), c(255, 255, 162), c(255, 255, 0), c(212, 255, 0), c(150, 255, 0),
                                   c(0, 255, 0),     c(0, 192, 64),    c(0, 128, 128), c(200, 193, 255), c(0, 169, 255),
                                   c(0, 0, 255),     c(100, 0, 115),   c(170, 0, 153), c(255, 0, 137),  c(100, 0, 115),
                                   c(255, 0, 0),     c(170, 0, 153),   c(255, 0, 137), c(100, 0, 115),  c(255, 0, 0)};
  switch (count) {
    case 4: return {c(255, 255, 0), c(0, 255, 0), c(0, 0, 255), c(255, 0, 0)};
    case 8:
      return {c(255, 255, 192), c(255, 255, 0), c(192, 255, 0), c(0, 255, 0),
              c(0, 128, 128),   c(0, 0, 255),   c(128, 0, 128), c(255, 0, 0)};
    case 12:
      return {c(255, 255, 255), c(255, 255, 162), c(255, 255, 0), c(212, 255, 0), c(150, 255, 0), c(0, 255, 0),
              c(0, 192, 64),    c(0, 128, 128),   c(0, 0, 255),   c(64, 0, 192),  c(128, 0, 128), c(255, 0, 0)};
    case 16: return {twenty.begin(), twenty.begin() + 16};
    default: return twenty;
  }
}

// A file chosen for a program field; the state changes at once.
void choose_program(int field, std::string& state, const std::string& filter, const std::string& title) {
  // The dialog works on a trimmed copy, so the stored path stays as it was if the user cancels.
  std::string name = trimmed(state);
  gui::WSelectFile(filter, 0, name, title);
  // Comes before the result is tested, so the environment page is selected for the text put into
  // the field below.
  gui::WDialogSelect(Page_Environment);
  if (gui::WCommonDialogResult() != 1) return;
  name.resize(std::max(state.size(), name.size()), ' ');  // whole, however deep its folder
  state = name;
  gui::WDialogPutString(field, trimmed(state));
}

// Returns true when the button belongs to a colour, even if the user cancels, because
// preferences_button then has nothing more to look for. False means that the number is not a
// colour button.
bool colour_button(int id) {
  for (const Colour_Field& c : colour_fields()) {
    if (c.button != id) continue;
    // The chooser changes a local copy; the working copy takes the colour after the result has
    // been checked.
    int colour = *c.colour;
    gui::WChooseColour(colour);
    if (gui::WCommonDialogResult() != 1) return true;
    *c.colour = colour;
    // 1060 is the button of the 2D foreground. Excluded regions set to match the foreground take
    // the new colour too. The tick box is on another page, which has to be selected before it is
    // read.
    if (id == 1060) {
      gui::WDialogSelect(Page_Prf);
      if (ticked(excl_match)) work.Excl_Colour = colour;
    }
    // Changing the colour of a line takes a matched marker along, which keeps the two equal as the
    // Match box promises.
    for (int i = 0; i < 12; ++i)
      if (id == style_rows[i].line_button && work.Profile_Styles[i].Marker_Match)
        work.Profile_Styles[i].Marker_Colour = colour;
    // One choice can alter several swatches, on this page and on another, so all of them are
    // painted again.
    paint_all();
    return true;
  }
  return false;
}

// Gives the twelve profiles one line colour or one marker colour, with the first profile's colour
// as the starting point of the chooser. Cancelling changes none of them.
void same_colour(bool lines) {
  int colour = lines ? work.Profile_Styles[0].Line_Colour : work.Profile_Styles[0].Marker_Colour;
  gui::WChooseColour(colour);
  if (gui::WCommonDialogResult() != 1) return;
  for (int i = 0; i < 12; ++i) {
    lp::Profile_Style& s = work.Profile_Styles[i];
    if (lines) {
      s.Line_Colour = colour;
      // Matched markers follow the line here as well, so the rule holds for the whole table after
      // one choice.
      if (s.Marker_Match) s.Marker_Colour = colour;
    } else if (i == 0 || !s.Marker_Match) {
      s.Marker_Colour = colour;
    }
  }
  paint_swatches(Page_Profiles);
}

// Tries the tables first, colours and then programs, and leaves the single buttons to the switch.
// A new colour or program button therefore works through its table entry, provided its number is
// used nowhere else.
void preferences_button(int id) {
  if (colour_button(id)) return;
  if (id == all_line_colour || id == all_marker_colour) return same_colour(id == all_line_colour);
  for (const Program_Field& p : program_fields())
    if (id == p.button) return choose_program(p.field, *p.text, "Programs files|*.exe;*|", p.title);
  switch (id) {
    case dir_search: {
      std::string dir = trimmed(lp::Refinement_Dir);
      gui::WSelectDir(0, dir, "Select Quarvel Directory");
      gui::WDialogSelect(Page_Environment);
      // Cancelled: the stored directory and the field stay as they were.
      if (gui::WCommonDialogResult() != 1) return;
      dir.resize(lp::Refinement_Dir.size(), ' ');
      lp::Refinement_Dir = dir;
      gui::WDialogPutString(dir_field, trimmed(dir));
      return;
    }
    case exe_select:
      return choose_program(exe_field, lp::Refinement_Program, "Input executable Quarvel File |*.exe|",
                            "Select Quarvel Executable file");
    case save_global: return save("global");
    case save_local: return save("local");
    case load_local: return load_local_copy();
    case palette_a: {
      const std::vector<int> colours = palette_a_colours(work.C2D_Fill_Count);
      // Replaces just the colours in use: with 8 levels, entries 0 to 7 change and entries 8 to 19
      // keep what the user gave them.
      for (std::size_t i = 0; i < colours.size(); ++i) work.C2D_Palette[i] = colours[i];
      return paint_swatches(Page_Contour);
    }
    case apply: return apply_dialog();
    default: return;
  }
}

// Takes over a changed field at once where other fields or swatches depend on it. Most changes go
// into the working copy and wait for Apply; the two switches of the environment page go straight
// into the preferences. Fields without a case here are read by apply_dialog.
void field_changed(int page, int id) {
  gui::WDialogSelect(page);
  if (page == Page_Profiles) {
    for (int i = 0; i < 12; ++i) {
      lp::Profile_Style& s = work.Profile_Styles[i];
      const Style_Row& r = style_rows[i];
      if (id == r.line_style) {
        // Entry 1, "-None-", is stored as -1 and entry 2, "Solid", as 0, the reverse of what
        // show_row_styles does.
        s.Line_Style = option_of(id) - 2;
        enable(r.width, s.Line_Style != -1);
      } else if (id == r.width) {
        s.Line_Width = option_of(id);
      } else if (id == r.match) {
        // Ticking the box copies the line colour to the marker and locks the marker's own button.
        // Clearing it unlocks the button and leaves the marker with the colour it has.
        s.Marker_Match = ticked(id);
        enable(r.marker_button, !s.Marker_Match);
        if (s.Marker_Match) s.Marker_Colour = s.Line_Colour;
        paint_swatches(Page_Profiles);
      }
    }
    const int e = option_of(id);
    // Entry 1 changes nothing. That matters because the list is put back on entry 1 after each use
    // and must not be taken for a choice.
    if (id == all_line_style && e >= 2) {
      // Entry 2 gives -1 for no line and entry 3 gives 0 for a solid one. The rows are then shown
      // again from the working copy, so that they agree with it.
      for (lp::Profile_Style& s : work.Profile_Styles) s.Line_Style = e - 3;
      show_row_styles();
      for (const Style_Row& r : style_rows) enable(r.width, e != 2);
      // With no lines at all a common width has no meaning, so that list is disabled until a line
      // style is chosen for all.
      enable(all_width, e != 2);
      gui::WDialogPutOption(all_line_style, 1);
    } else if (id == all_width && e >= 2) {
      // Entry 2 is width 1 and entry 6 is width 5.
      for (lp::Profile_Style& s : work.Profile_Styles) s.Line_Width = e - 1;
      show_row_styles();
      gui::WDialogPutOption(all_width, 1);
    } else if (id == all_marker && e >= 2) {
      for (lp::Profile_Style& s : work.Profile_Styles) s.Marker_Type = e - 1;
      show_row_markers();
      gui::WDialogPutOption(all_marker, 1);
    }
    return;
  }
  switch (id) {
    case save_context: lp::Prefs.Always_Save_Context = ticked(id); return;
    case internal_editor:
      lp::Prefs.Use_Internal_Editor = ticked(id);
      // The editor's path and its button follow the switch at once, as in fill_environment.
      enable(editor_field, !lp::Prefs.Use_Internal_Editor);
      enable(editor_select, !lp::Prefs.Use_Internal_Editor);
      return;
    // The curves have no entry for no line, so one is taken off here and not two as in the profile
    // rows.
    case ycalc_row.line_style: work.Prf_Ycalc.Line_Style = option_of(id) - 1; return;
    case ydif_row.line_style: work.Prf_Ydif.Line_Style = option_of(id) - 1; return;
    case ycalc_row.width: work.Prf_Ycalc.Line_Width = option_of(id); return;
    case ydif_row.width: work.Prf_Ydif.Line_Width = option_of(id); return;
    case refl_width: work.Prf_Refl_Width = option_of(id); return;
    case live_refl: work.Prf_Live_Reflections = ticked(id); return;
    // Matching takes the 2D foreground colour from the working copy, so a foreground chosen but
    // not yet applied is used too. Clearing the box unlocks the button and keeps the present
    // colour.
    case excl_match:
      enable(excl_button, !ticked(id));
      if (ticked(id)) {
        work.Excl_Colour = work.G2D_Fore_Colour;
        paint_swatches(Page_Prf);
      }
      return;
    case c2d_type: work.C2D_Type = option_of(id); return;
    case s3d_type:
      work.S3D_Type = option_of(id);
      paint_swatches(Page_Surface);
      return;
    case c2d_granularity:
      // Entry 3 gives 12 levels. The clamp holds the result between 4 and 20, so it stays within
      // the twenty palette entries.
      work.C2D_Fill_Count = 4 * std::clamp(option_of(id), 1, 5);
      enable_palette_buttons();
      // The swatches are painted again because the change moves the border between coloured and
      // grey ones.
      paint_swatches(Page_Contour);
      return;
    default: return;
  }
}

// Opens the dialog on the page that fits the present plot. Later choices override earlier ones: a
// loaded PRF file replaces the 2D page, and an open quick view window replaces whatever was chosen
// before it. In a mode not named here, and without a quick view, no tab is chosen.
void select_first_tab() {
  namespace lgm = lumq_graph_modes;
  gui::WDialogSelect(Dialog);
  if (lgm::Mode_Is("none")) {
    gui::WDialogPutTab(Tabs, Page_Environment);
  } else if (lgm::Mode_Is("single") || lgm::Mode_Is("multi")) {
    gui::WDialogPutTab(Tabs, Page_Graph2D);
    if (lpr::prf_loaded) gui::WDialogPutTab(Tabs, Page_Prf);
  } else if (lgm::Mode_Is("graph2dcontour") || lgm::Mode_Is("graph_2dcontour")) {
    gui::WDialogPutTab(Tabs, Page_Contour);
  } else if (lgm::Mode_Is("graph3d") || lgm::Mode_Is("graph3dsurf")) {
    gui::WDialogPutTab(Tabs, lgm::Mode_Is("graph3d") ? Page_3D : Page_Surface);
    // Profile and PRF settings have no use in the 3D modes, so their tabs are locked.
    gui::WDialogTabState(Tabs, Page_Profiles, gui::FieldDisabled);
    gui::WDialogTabState(Tabs, Page_Prf, gui::FieldDisabled);
  }
  if (lumq_main_state::Qvprf_Window_Open) gui::WDialogPutTab(Tabs, Page_QuickView);
}

// Recognises the frame and its eight pages. Messages from other windows can arrive while the
// dialog is open, and the loop must not treat their numbers as fields of this dialog.
bool is_page(int win) {
  for (int page : {Dialog, Page_Environment, Page_Graph2D, Page_Profiles, Page_Prf, Page_Contour, Page_3D, Page_Surface,
                   Page_QuickView})
    if (win == page) return true;
  return false;
}

}  // namespace

// Registers, loads and fills the dialog, then handles its messages until it is closed. Edits
// collect in the working copy, and Apply moves them into the preferences while the dialog stays
// open. Exit drops what was not applied, but program paths chosen with their buttons and the
// environment switches have already taken effect.
void Preferences_Dialog() {
  register_dialogs();
  gui::WDialogLoad(Dialog);
  fill_dialog();
  select_first_tab();
  gui::WDialogSelect(Dialog);
  gui::WDialogShow(gui::DialogSemiModeless, gui::PlaceCentred, gui::PlaceCentred);
  // Field messages are asked for after the dialog has been filled and are turned off again before
  // it is unloaded, so they are wanted just while the loop can handle them.
  gui::WMessageAccept(gui::MsgFieldChanged, true);
  for (;;) {
    gui::MessageRecord m;
    const int kind = gui::WMessageWait(m);
    if (kind == gui::MsgNone) break;
    // Stands before the page test, so an expose message is served whichever window it names: the
    // swatches are painted again and the overlay of the plot is refreshed.
    if (kind == gui::MsgExpose) {
      paint_all();
      lumq_graphics::Plot_Refresh_Overlay();
    }
    if (!is_page(m.win)) continue;
    if (kind == gui::MsgCloseRequest || (kind == gui::MsgPushButton && m.value1 == exit_button)) break;
    if (kind == gui::MsgPushButton) preferences_button(m.value1);
    if (kind == gui::MsgFieldChanged) field_changed(m.win, m.value1);
    // The handlers leave one of the pages selected, so the frame is selected again before the next
    // message is awaited.
    gui::WDialogSelect(Dialog);
  }
  gui::WMessageAccept(gui::MsgFieldChanged, false);
  gui::WDialogSelect(Dialog);
  gui::WDialogUnload(Dialog);
}

}  // namespace lumq_preferences_dialog
