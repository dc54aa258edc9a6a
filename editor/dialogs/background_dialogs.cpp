/*
 * Lets the user choose how the background of a pattern is modelled and which regions of the
 * pattern are excluded. Each dialog is registered, loaded and filled from Patterns(p), then
 * Run_Dialog passes its messages one by one to a lambda. A field change only enables, disables or
 * relabels fields; the model is written when OK (button 1) arrives, and Cancel (button 2) ends the
 * loop without writing. The background mode is held in the one number Nba, which is decoded to a
 * radio button on opening and encoded again on OK.
 */
#include "background_dialogs.h"

#include <string>

#include "control_file_commands.h"
#include "control_model.h"
#include "dialog_fields.h"
#include "editor_state.h"
#include "gui_kit.h"
#include "latx_gui_messages.h"

namespace background_dialogs {

namespace {

using namespace gui;
using namespace control_model;
namespace df = dialog_fields;
namespace es = editor_state;


// The radio ids also serve as the mode values: register_mode, mode_fields and the switch on OK all
// compare with them, and 0 stands for no button chosen.
enum Mode_Field : int {
  Poly6 = 1171, Poly12 = 1176, Debye = 1177, Fourier_Cosine = 1181, Fourier_Filter = 1174, From_File = 1172,
  Linear = 1173, Splines = 1175, Origin = 1180, Filter_Points = 1112, File_Name = 1178, Browse = 1105,
};

// Region_Count has the same number as Fourier_Cosine above. That does no harm because the field
// calls act on the current dialog, so an id has to be unique only within its own dialog.
enum Region_Field : int { Region_Count = 1181, Region_Grid = 1182 };

// The dialog with the mode `chosen` (a radio button's id) selected; none for 0.
void register_mode(int chosen) {
  // Ticks the button whose id equals chosen, so at most one is ticked, and none when chosen is 0.
  const auto radio = [chosen](int id, const char* caption) {
    return DialogField{.id = id, .kind = FieldRadio, .caption = caption, .parent = 1100, .checked = id == chosen};
  };
  WDialogRegister(
      {.id = Background_Mode_Id, .title = "Background Information",
       .fields = {{.id = 1100, .kind = FieldGroup, .caption = "Background Mode"},
                  radio(Poly6, " 6-Coefficients polynomial function"),
                  radio(Poly12, "12-Coefficients polynomial function"),
                  radio(Debye, "Debye-like (12-coeff.)+ polynomial functions (6-coeff)"),
                  radio(Fourier_Cosine, "12-Coefficients Fourier-cosine series"),
                  radio(Fourier_Filter, "Fourier Filtering"),
                  radio(From_File, "Background File transformed by 4-coefficients expression"),
                  radio(Linear, "Linear Interpolation between a set background points with refinable heights"),
                  radio(Splines, "Interpolation by cubic splines"),
                  {.id = Origin, .kind = FieldReal, .caption = "Origin of the polynomial:", .format = "(f10.3)", .width = 11},
                  {.id = Filter_Points, .kind = FieldRealSpin, .caption = "Number of points taken for Fourier Filter:",
                   .text = "0", .low = 0, .high = 100000, .format = "(f10.2)", .step = 0.5,
                   .typed_decimals = true, .width = 11},
                  {.id = File_Name, .kind = FieldText, .caption = "Background file:", .max_length = 255},
                  {.id = Browse, .kind = FieldPushButton, .caption = "Browse...", .beside = true},
                  {.id = 9, .kind = FieldPushButton, .caption = "Help"},
                  {.id = 1, .kind = FieldPushButton, .caption = "OK", .default_button = true},
                  {.id = 2, .kind = FieldPushButton, .caption = "Cancel"}}});
}

// The grid starts with no rows; label_regions gives it its rows once the dialog is loaded. The
// spin and the grid share the limit Max_Dialog_Regions, so a count the spin allows fits the grid.
void register_regions() {
  std::vector<std::string> labels;
  WDialogRegister({.id = Exclude_Regions_Id, .title = "Pattern_Exclude Regions",
                   .fields = {{.id = Region_Count, .kind = FieldIntegerSpin, .caption = "Number of excluded regions:",
                               .text = "0", .low = 0, .high = Max_Dialog_Regions, .width = 6, .background = df::Yellow},
                              {.id = Region_Grid, .kind = FieldGrid, .height = 8,
                               .columns = {{.kind = FieldReal, .heading = "Lower limit", .width = 12, .format = "(f12.2)"},
                                           {.kind = FieldReal, .heading = "Upper limit", .width = 12, .format = "(f12.2)"}},
                               .rows = 0, .max_rows = Max_Dialog_Regions, .row_label_width = 10},
                              {.id = 9, .kind = FieldPushButton, .caption = "Help"},
                              {.id = 1, .kind = FieldPushButton, .caption = "OK", .default_button = true},
                              {.id = 2, .kind = FieldPushButton, .caption = "Cancel"}}});
}

// The file and filter fields by the mode chosen.
void mode_fields(int chosen) {
  // Called on opening and after each field change, so every field is set both ways: leaving a mode
  // disables what entering it enabled.
  WDialogFieldState(Filter_Points, chosen == Fourier_Filter ? FieldEnabled : FieldDisabled);
  WDialogFieldState(File_Name, chosen == From_File ? FieldEnabled : FieldDisabled);
  WDialogFieldState(Browse, chosen == From_File ? FieldEnabled : FieldDisabled);
}

// The position in the group is not used; the id of the button comes back through the last argument
// and stays 0 when none is chosen.
int chosen_mode() {
  int position = 0, chosen = 0;
  WDialogGetRadioButton(Poly6, position, &chosen);
  return chosen;
}

// Sets the row count before labelling, since the labels go to rows 1..n; with n = 0 the grid is
// emptied and the loop does not run.
void label_regions(int n) {
  WGridRows(Region_Grid, n);
  for (int i = 1; i <= n; ++i) WGridLabelRow(Region_Grid, i, "Region " + std::to_string(i));
}

}  // namespace

void Background_Mode_Dialog(int& p) {
  Pattern_Type& pat = Patterns(p);
  // The fixed codes are tested before the spline test, which sees only what they leave over. For
  // example 12 gives Linear, 1 gives From_File and -3 gives Poly12.
  const int nba = pat.Nba;
  // Chebychev polynomials (Nba -5) are none of the modes offered: no button is
  // chosen, and OK keeps them unless the user chooses one.
  const int mode = nba == 0 ? Poly6 : nba == 1 ? From_File : nba >= 2 ? Linear : nba == -1 ? Debye
                   : nba == -2 ? Fourier_Filter : nba == -3 ? Poly12 : nba == -4 ? Fourier_Cosine
                   : control_file_commands::Point_Background(nba) ? Splines : 0;
  register_mode(mode);
  WDialogLoad(Background_Mode_Id);
  WDialogSetRange(Filter_Points, 0, 100000);
  WDialogSetSteps(Filter_Points, 0.5, 10);
  dialog_fields::Show_Real(Origin, pat.Bkpos, "(f10.3)");
  mode_fields(mode);
  // The window is put only when the filter is the mode in force; otherwise the spin keeps its
  // registered text.
  if (mode == Fourier_Filter) dialog_fields::Show_Real(Filter_Points, pat.Window_Fourier, "(f10.2)");
  const es::Accepting changes({MsgFieldChanged});
  df::Run_Dialog(Background_Mode_Id, "dialog_patbackground.htm", [&](int type) {
    // Equal values mark a change of the field itself, the same test as in Clicked but for
    // whichever field it was.
    if (type == MsgFieldChanged && es::Event.value1 == es::Event.value2) {
      mode_fields(chosen_mode());
    } else if (df::Pressed(type, Background_Mode_Id, Browse)) {
      std::string name;
      WSelectFile("Name of Background Data File|*.bac|", SelectMustExist, name, "Quarvel Input Files");
      // The search for a dot starts after the last separator, so a dot in a folder name does not
      // count: "data.v2/run" becomes "data.v2/run.bac", while "run.bac" stays. With no separator,
      // npos + 1 wraps to 0 and the whole name is searched.
      if (WCommonDialogResult() == 1 && name.find('.', name.find_last_of("/\\") + 1) == std::string::npos) name += ".bac";
      // A selection that was cancelled empties the field.
      WDialogPutString(File_Name, WCommonDialogResult() == 1 ? name : "");
    } else if (df::Pressed(type, Background_Mode_Id, 1)) {
      // Kept because the switch below overwrites Nba, and Drop_Background_Codes is given the
      // earlier value.
      const int before = pat.Nba;
      df::Get_Real(Origin, pat.Bkpos);
      switch (chosen_mode()) {
        case Poly6: pat.Nba = 0; break;
        case Poly12: pat.Nba = -3; break;
        case Debye: pat.Nba = -1; break;
        case Fourier_Cosine: pat.Nba = -4; break;
        case Fourier_Filter:
          pat.Nba = -2;
          df::Get_Real(Filter_Points, pat.Window_Fourier);
          break;
        case From_File: pat.Nba = 1; break;
        case Linear:
          // A count of points already in the model is kept: 25 stays 25, while 0 or a negative
          // code starts with 10 points.
          if (pat.Nba < 2) pat.Nba = 10;
          break;
        case Splines:
          // Spline counts are stored negative, so "greater than" here means too few points or
          // another mode: 3 becomes -10, and a count at or beyond the minimum is kept.
          if (pat.Nba > -control_file_commands::Min_Spline_Points) pat.Nba = -10;
          break;
        default: break;
      }
      control_file_commands::Drop_Background_Codes(p, before);
      return true;
    }
    // True on Cancel ends the loop; any other message gives false and the dialog goes on.
    return df::Pressed(type, Background_Mode_Id, 2);
  });
}

void Exclude_Regions_Dialog(int& p) {
  register_regions();
  WDialogLoad(Exclude_Regions_Id);
  WDialogSetColour(Region_Count, -1, df::Yellow);
  WDialogSetRange(Region_Count, 0, Max_Dialog_Regions);
  WDialogSetTitle("Exclude Regions: " + df::Pattern_Text(p));
  Pattern_Type& pat = Patterns(p);
  // Keeps the rows within what the grid can hold: 28 regions in the model would show as 25.
  const int n = std::clamp(pat.Nex, 0, Max_Dialog_Regions);
  WDialogPutInteger(Region_Count, n);
  if (n == 0) WDialogFieldState(Region_Grid, FieldDisabled);
  label_regions(n);
  for (int i = 1; i <= n; ++i) {
    // The limits are rounded only on the screen: 12.3456 shows as 12.35, and an untouched cell
    // reads back as 12.3456.
    dialog_fields::Show_Cell_Real(Region_Grid, 1, i, pat.Excl_Low(i), "(f12.2)");
    dialog_fields::Show_Cell_Real(Region_Grid, 2, i, pat.Excl_High(i), "(f12.2)");
  }
  const es::Accepting changes({MsgFieldChanged});
  df::Run_Dialog(Exclude_Regions_Id, "dialog_patexcludereg.htm", [&](int type) {
    if (df::Clicked(type, Region_Count)) {
      const int count = df::Integer_Value(Region_Count);
      WDialogFieldState(Region_Grid, count == 0 ? FieldDisabled : FieldEnabled);
      label_regions(count);
    } else if (df::Pressed(type, Exclude_Regions_Id, 1)) {
      const Pattern_Type kept = pat;  // which a refused OK gives back
      // Set before the cells are read, because it is the bound of the loop below.
      pat.Nex = df::Integer_Value(Region_Count);
      // Get_Cell_Real writes straight into the model, so a bad cell can be met after others have
      // been stored; that is why the whole pattern is put back from kept.
      for (int column = 1; column <= 2; ++column)
        for (int i = 1; i <= pat.Nex; ++i)
          if (!df::Get_Cell_Real(Region_Grid, column, i, column == 1 ? pat.Excl_Low(i) : pat.Excl_High(i))) {
            latx_gui_messages::Error_Message("Cells are undefined. Please check it!");
            pat = kept;
            // False keeps the dialog open with the user's cells, so they can be corrected.
            return false;
          }
      return true;
    }
    return df::Pressed(type, Exclude_Regions_Id, 2);
  });
}

}  // namespace background_dialogs
