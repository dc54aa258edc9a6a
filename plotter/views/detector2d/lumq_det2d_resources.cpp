// The resources of the 2-D detector viewer: the control panel (dialog 165), the progress dialog
// (166), the UB-matrix dialog (181) and the toolbar of the graphics pane.
#include <string>

#include "gui_kit.h"
#include "lumq_det2d.h"
#include "lumq_det2d_internal.h"
#include "lumq_graphics.h"

namespace lumq_det2d::detail {

namespace {

using gui::DialogField;

// A frame with a caption; other fields join it by giving its number as their parent.
DialogField group(int id, const char* caption) { return {.id = id, .kind = gui::FieldGroup, .caption = caption}; }
// With beside set, the field is placed on the same line as the one before it instead of starting a
// new line.
DialogField button(int id, const char* caption, int parent, bool beside = false) {
  return {.id = id, .kind = gui::FieldPushButton, .caption = caption, .parent = parent, .beside = beside};
}
// The upper limit 2147483647 is the largest 32-bit int, so a value within the limits fits the int
// that the panel's code reads it into.
DialogField integer(int id, const char* caption, int parent, bool beside = false) {
  return {.id = id, .kind = gui::FieldInteger, .caption = caption, .parent = parent, .beside = beside,
          .text = "0", .low = 0, .high = 2147483647.0, .width = 8};
}
DialogField text(int id, const char* caption, int parent, int width = 24) {
  return {.id = id, .kind = gui::FieldText, .caption = caption, .parent = parent, .width = width};
}

// The panel pairs its short fields, so that it stands whole beside the graphics on a screen of 768
// lines.
void register_panel() {
  // Numbers for the five frames, used here only as parents. They must differ from the other field
  // numbers of the panel.
  constexpr int instrument = 3001, search = 3002, directory = 3003, reading = 3004, info = 3005;
  // The order of the entries is the order of the layout, because beside refers to the entry just
  // before. Inserting a field between two paired ones would break the pair.
  std::vector<DialogField> f;
  f.push_back(group(instrument, "Instrument Selection"));
  // The positions matter, not the texts: instrument_chosen uses the item number to pick a row of
  // its own table. Item 1 is the prompt and selects no instrument.
  f.push_back({.id = 1577, .kind = gui::FieldCombo, .parent = instrument,
               .options = {"*** Select Instrument ***", "J5Q", "J1", "J1new", "J43", "J41", "TELVINA", "2D_MATRIX"},
               .option = 1});
  f.push_back({.id = 1656, .kind = gui::FieldCheckBox, .caption = "Load instrument settings", .parent = instrument,
               .beside = true});
  // This field and its button start disabled; ticking box 1656 enables both.
  f.push_back({.id = 1657, .kind = gui::FieldText, .parent = instrument, .width = 20, .state = gui::FieldDisabled});
  f.push_back(button(1658, "...", instrument, true));
  f.back().state = gui::FieldDisabled;
  f.push_back(group(search, "Searching by Numor (Vestrand)"));
  f.push_back(integer(1620, "Numor:", search));
  // No options are given here, since Reset_Numor_Panel fills the list with years up to the current
  // one.
  f.push_back({.id = 1626, .kind = gui::FieldCombo, .caption = "Year:", .parent = search, .beside = true});
  // Cycles 1 to 7 equal their positions and are passed on as such. Position 8, "---", means no
  // cycle, and search_numor tests for that number, so a further cycle would need a change there as
  // well.
  f.push_back({.id = 1627, .kind = gui::FieldCombo, .caption = "Cycle:", .parent = search, .beside = true,
               .options = {"1", "2", "3", "4", "5", "6", "7", "---"}, .option = 8});
  f.push_back(button(1628, "Search", search, true));
  f.push_back(group(directory, "Data Directory"));
  f.push_back(text(1579, "", directory, 26));
  f.push_back(button(1578, "...", directory, true));
  f.push_back(group(reading, "Numors"));
  f.push_back(integer(1580, "Numor initial:", reading));
  f.push_back(integer(1581, "Numor final:", reading, true));
  f.back().low = -1;  // -1: the directory lists no numor
  // These wide limits hold only until a directory is listed; List_Numor_Directory then narrows
  // both spins to its smallest and largest numor.
  f.push_back({.id = 1582, .kind = gui::FieldIntegerSpin, .caption = "Read Numors from:", .parent = reading,
               .text = "0", .low = 0, .high = 2147483647.0, .width = 8});
  f.push_back({.id = 1583, .kind = gui::FieldIntegerSpin, .caption = "to:", .parent = reading, .beside = true,
               .text = "0", .low = 0, .high = 2147483647.0, .width = 8});
  f.push_back(button(1584, "Read", reading));
  // The caption is blank because only the colour speaks: 255 is red, the state before a range has
  // been read.
  f.push_back({.id = 1592, .kind = gui::FieldStatic, .caption = "    ", .parent = reading, .beside = true,
               .background = 255});
  f.push_back(button(1597, "Preferences", reading, true));
  f.push_back(group(info, "Numor Information"));
  f.push_back(integer(1585, "Display Numor", info));
  f.push_back(integer(1586, "Display Frames", info, true));
  // This row moves between numors and the next one between frames of the numor shown. The last
  // button, "^", goes to the frame with the highest value.
  f.push_back(button(2023, "|<", info));
  f.push_back(button(2017, "<", info, true));
  f.push_back(button(2019, ">", info, true));
  f.push_back(button(2021, ">|", info, true));
  f.push_back(button(2022, "<<", info));
  f.push_back(button(2016, "<", info, true));
  f.push_back(button(2018, ">", info, true));
  f.push_back(button(2020, ">>", info, true));
  f.push_back(button(2024, "^", info, true));
  // Wide enough for the 32 characters of a numor's header and title in letters of any width, and for a
  // q-scan range.
  f.push_back(text(1587, "Header:", info, 40));
  f.push_back(text(1588, "Title:", info, 40));
  f.push_back(text(1641, "Reflection:", info, 48));
  f.push_back(text(1589, "Angles:", info, 48));
  f.push_back(integer(1596, "N. Frames:", info));
  f.push_back({.id = 1591, .kind = gui::FieldReal, .caption = "Wavelength:", .parent = info, .beside = true,
               .text = "0", .format = "(f8.4)", .width = 8});
  f.push_back(text(1590, "Scan Type:", info, 8));
  f.push_back({.id = 1648, .kind = gui::FieldCombo, .parent = info, .beside = true,
               .options = {"Detector Space", "Reciprocal Space"}, .option = 1});
  // The three radio buttons are read as one group through 1649, giving 1 for H, 2 for K and 3 for
  // L. Their order must therefore stay, and L is the direction at the start.
  f.push_back({.id = 1649, .kind = gui::FieldRadio, .caption = "H-View", .parent = info});
  f.push_back({.id = 1650, .kind = gui::FieldRadio, .caption = "K-View", .parent = info, .beside = true});
  f.push_back({.id = 1651, .kind = gui::FieldRadio, .caption = "L-View", .parent = info, .beside = true,
               .checked = true});
  f.push_back(button(1652, "Accept View", info, true));
  f.push_back(button(1653, "Projection", info, true));
  f.push_back(button(1654, "Read UB-matrix", info, true));
  // Fields start disabled and are enabled as instrument, directory and numors become available.
  // The ones named here keep the state given above: the instrument combo, its check box and the
  // preferences can be used at once, while 1657 and 1658 were already disabled.
  for (DialogField& field : f)
    if (field.kind != gui::FieldGroup && field.kind != gui::FieldStatic && field.id != 1577 && field.id != 1656 &&
        field.id != 1580 && field.id != 1581 && field.id != 1597 && field.id != 1657 && field.id != 1658)
      field.state = gui::FieldDisabled;
  // The vector is moved into the registration, so f must not be used after this.
  gui::WDialogRegister({.id = Panel_Dialog, .title = "", .fields = std::move(f)});
}

void register_dialogs() {
  // The limits 0 and 100 are placeholders: Read_Numor_Range sets them to 1 and the number of
  // numors in the range. The captions below the bar are fixed and only mark its scale.
  gui::WDialogRegister({.id = Progress_Dialog, .title = "Reading Numors...",
                        .fields = {{.id = 1595, .kind = gui::FieldProgress, .low = 0, .high = 100},
                                   {.id = 3010, .kind = gui::FieldStatic, .caption = "0%"},
                                   {.id = 3011, .kind = gui::FieldStatic, .caption = "50%", .beside = true},
                                   {.id = 3012, .kind = gui::FieldStatic, .caption = "100%", .beside = true}}});
  // Buttons 1 and 2 are the numbers Read_UB_Dialog waits for. A matrix written by ub_text takes at
  // most 3 x 30 characters plus two line ends, 94 in all when the numbers fit their width, well
  // under the limit of 256. The fixed pitch helps the columns to line up.
  gui::WDialogRegister(
      {.id = UB_Dialog, .title = "Reading UB-Matrix",
       .fields = {{.id = 1008, .kind = gui::FieldStatic,
                   .caption = "Busing-Levy UB-matrix (you may paste the matrix from an editor)"},
                  {.id = 1655, .kind = gui::FieldText, .max_length = 256, .multi_line = true, .width = 40,
                   .height = 4, .font_size = 12, .bold = true, .fixed_pitch = true},
                  {.id = 1031, .kind = gui::FieldStatic,
                   .caption = "The components of a*, b* and c* with respect to Cartesian axes are the columns of "
                              "the matrix"},
                  {.id = 1, .kind = gui::FieldPushButton, .caption = "OK", .default_button = true},
                  {.id = 2, .kind = gui::FieldPushButton, .caption = "Cancel"}}});
}

void register_toolbar() {
  // The entries with number 0 part the groups: kind of plot, intensity scale and kind of
  // selection. Set_Default_Toolbar_States ticks by these same numbers, so a changed or added
  // button has to be entered there too.
  gui::WToolbarRegister(Det2D_Toolbar, {{40189, "Contour Plot", "Con"},
                                        {40190, "Omega Scan", "Om"},
                                        {0},
                                        {40181, "Cross Section Plot", "CS"},
                                        {40182, "3D Plot", "3D"},
                                        {0},
                                        {40183, "Linear intensity scale", "Lin"},
                                        {40185, "Logarithimic intensity scale", "Log"},
                                        {40184, "Root square intensity scale", "Sqr"},
                                        {0},
                                        {40186, "rectangle select", "[]"},
                                        {40187, "line select", "/"}},
                        24);
}

}  // namespace

// Only registers the definitions under their numbers; the dialogs are loaded by number later, so
// this has to come before the first load.
void register_resources() {
  register_panel();
  register_dialogs();
  register_toolbar();
}

// Gives two opposite corners rather than a corner and a size: an origin of (10, 20) with a size of
// 100 x 50 yields 10, 20, 110, 70.
std::array<float, 4> main_units() {
  namespace lgr = lumq_graphics;
  return {static_cast<float>(lgr::Units_X0), static_cast<float>(lgr::Units_Y0),
          static_cast<float>(lgr::Units_X0 + lgr::Units_Width), static_cast<float>(lgr::Units_Y0 + lgr::Units_Height)};
}

}  // namespace lumq_det2d::detail
