/*
 * Edits the geometry, resolution function and corrections of one pattern in a main dialog with two
 * tab pages. Pattern_Geometry_Dialog registers the field tables, has fill copy the pattern into
 * them, then runs a message handler that keeps dependent fields in step and calls store when OK is
 * pressed. Field calls name a field but no dialog, so they act on the dialog or page selected
 * last, and the helpers select theirs first. Tables turn list entries and radio buttons into model
 * codes.
 */
#include "pattern_geometry_dialog.h"

#include <array>
#include <string>

#include "control_model.h"
#include "dialog_fields.h"
#include "editor_state.h"
#include "gui_kit.h"
#include "latx_gui_messages.h"
#include "latx_string_utilities.h"
#include "resolution_file.h"
#include "run_dimensions.h"
#include "run_files.h"

namespace pattern_geometry_dialog {

namespace {

using namespace gui;
using namespace control_model;
namespace df = dialog_fields;
namespace es = editor_state;
namespace lsu = latx_string_utilities;

// Cor_None starts a run of consecutive buttons, 1291 to 1293, which fill relies on when it adds
// Cor to it: Cor 2 ticks 1293.
enum Field : int {
  Geometry = 1114, Tabs = 1487, Irf_None = 1108, Irf_File = 1185, Browse = 1105, Tof_First = 1298, Tof_Second = 1299,
  Cor_None = 1291, Po_First = 1110, Sent0 = 1183, Rpolarz_Label = 1184, Rpolarz = 1095, Cthm = 1096, Mur = 1036,
  Asylim = 1037, Absorption = 1109,
};

// Entry n of the list is element n - 1 here, so the order must match the options of the Geometry
// field. Entry 3 gives Ilo -1 and entry 4 gives Ilo 2.
constexpr std::array<int, 5> Geometries = {0, 1, -1, 2, 3};  // Ilo of each item of the geometry list
// The resolution buttons and their Res codes, in the group's order.
constexpr std::array<std::pair<int, int>, 8> Resolutions = {
    {{Irf_None, 0}, {1295, 1}, {20001, 2}, {1296, 3}, {20002, 4}, {1297, -1}, {Tof_First, 5}, {Tof_Second, 6}}};

constexpr const char* Mosaic_Label = "Fraction of mosaic-crystal (transmission):";
constexpr const char* Synchrotron_Label = "Polarisation factor (Synchroton):";

void register_dialog() {
  // Paired by index with Resolutions: forms[5] is the caption of button 1297, Res -1. A form added
  // to one needs its partner at the same index in the other.
  const char* forms[] = {"None",
                         "Res = 1: widths U, V, W, X, Y, Z of the file (first analytical form)",
                         "Res = 2: widths U, V, W, X, Y, Z of the file (second analytical form)",
                         "Res = 3: widths U, V, W, X, Y, Z of the file (third analytical form)",
                         "Res = 4: widths HG, HL tabulated against 2theta",
                         "Res = -1: widths U, V, W, X, Y, Z of the file (fifth form)",
                         "T.O.F. p-Voigt * B-to-b exponentials (or * Ikeda-Carpenter)",
                         "T.O.F. p-Voigt * B-to-b exponentials, TOF as a function of d-spacing"};
  DialogTable irf{.id = Irf_Page, .title = "IRF",
                  .fields = {{.id = 1200, .kind = FieldGroup, .caption = "Instrumental Resolution Function"}}};
  for (std::size_t i = 0; i < Resolutions.size(); ++i)
    irf.fields.push_back({.id = Resolutions[i].first, .kind = FieldRadio, .caption = forms[i], .parent = 1200,
                          .checked = i == 0});
  irf.fields.push_back({.id = Irf_File, .kind = FieldText, .caption = "Name of IRF file:", .max_length = 255, .width = 40});
  irf.fields.push_back({.id = Browse, .kind = FieldPushButton, .caption = "Browse...", .beside = true});
  WDialogRegister(irf);

  WDialogRegister(
      {.id = Corrections_Page, .title = "Corrections",
       .fields = {
           {.id = 1201, .kind = FieldGroup, .caption = "Intensity Corrections"},
           {.id = Cor_None, .kind = FieldRadio, .caption = "None", .parent = 1201, .checked = true},
           {.id = 1292, .kind = FieldRadio, .caption = "Linear Interpolation", .parent = 1201, .beside = true},
           {.id = 1293, .kind = FieldRadio, .caption = "Empirical Function", .parent = 1201, .beside = true},
           {.id = 1202, .kind = FieldGroup, .caption = "Preferred Orientation"},
           {.id = Po_First, .kind = FieldRadio, .caption = "Rietveld-Toraya (Exponential Function)", .parent = 1202,
            .checked = true},
           {.id = 1187, .kind = FieldRadio, .caption = "Modified March's Function", .parent = 1202, .beside = true},
           {.id = 1188, .kind = FieldRadio, .caption = "March-Dollase Multiaxial Function", .parent = 1202},
           {.id = 1189, .kind = FieldRadio, .caption = "March-Dollase Numeric Multiaxial Function", .parent = 1202,
            .beside = true},
           {.id = 1203, .kind = FieldGroup, .caption = "Other corrections"},
           {.id = 1186, .kind = FieldStatic, .caption = "Illuminated area exceeding the sample surface (Sent0):", .parent = 1203},
           {.id = Sent0, .kind = FieldReal, .parent = 1203, .beside = true, .low = 0, .high = 360, .format = "(f8.3)", .width = 9},
           {.id = Rpolarz_Label, .kind = FieldStatic, .caption = Mosaic_Label, .parent = 1203},
           {.id = Rpolarz, .kind = FieldReal, .parent = 1203, .beside = true, .text = "0.0000", .format = "(f9.4)", .width = 9},
           {.id = 1190, .kind = FieldStatic, .caption = "Monochromator polarisation correction (Cthm):", .parent = 1203},
           {.id = Cthm, .kind = FieldReal, .parent = 1203, .beside = true, .format = "(f8.4)", .width = 9},
           {.id = 1191, .kind = FieldStatic, .caption = "Absorption correction coefficient (muR):", .parent = 1203},
           {.id = Mur, .kind = FieldReal, .parent = 1203, .beside = true, .format = "(f8.4)", .width = 9},
           {.id = 1192, .kind = FieldStatic, .caption = "Peaks below this 2theta corrected for asymmetry:", .parent = 1203},
           {.id = Asylim, .kind = FieldReal, .parent = 1203, .beside = true, .low = 0, .high = 360, .format = "(f8.2)", .width = 9},
           {.id = 1204, .kind = FieldGroup, .caption = "Absorption correction (T.O.F.)"},
           {.id = Absorption, .kind = FieldCombo, .parent = 1204,
            .options = {"None", "Flat plate perpendicular to the incident beam", "Cylindrical sample (Hewat)",
                        "Exponential correction", "Cylindrical  sample (Lobanov)"},
            .option = 1}}});

  WDialogRegister({.id = Geometry_Id, .title = "Pattern Diffraction Geometry",
                   .fields = {{.id = 1205, .kind = FieldGroup, .caption = "Diffraction Geometry"},
                              {.id = Geometry, .kind = FieldCombo, .parent = 1205,
                               .options = {"Bragg-Brentano or Debye-Scherrer  Geometry", "Flat Plate PSD Geometry",
                                           "Lorent Polarization NOT perfomed", "Transmission Geometry (Stoe Geometry)",
                                           "Special Polarization Correction (Synchrotron)"},
                               .option = 1},
                              {.id = Tabs, .kind = FieldTab, .pages = {Irf_Page, Corrections_Page}},
                              {.id = 9, .kind = FieldPushButton, .caption = "Help"},
                              {.id = 1, .kind = FieldPushButton, .caption = "OK", .default_button = true},
                              {.id = 2, .kind = FieldPushButton, .caption = "Cancel"}}});
}

// Looks the ticked button up in Resolutions, since the button numbers are not consecutive: 20002
// gives 4. A button that is not in the table counts as 0, no resolution function. Irf_Page is
// still selected on return, so a caller that goes on with another page must select it.
int chosen_resolution() {
  WDialogSelect(Irf_Page);
  int position = 0, chosen = 0;
  WDialogGetRadioButton(Irf_None, position, &chosen);
  for (const auto& [button, res] : Resolutions)
    if (button == chosen) return res;
  return 0;
}

void irf_file_state(bool on) {
  WDialogSelect(Irf_Page);
  WDialogFieldState(Irf_File, on ? FieldEnabled : FieldDisabled);
  WDialogFieldState(Browse, on ? FieldEnabled : FieldDisabled);
}

// The instrumental parameters that the resolution file of pattern p gives, zeroed in every phase.
void clear_instrumental_parameters(int p) {
  // Both ends of each range are included, so 3 + 3 + 5 + 7 + 4 = 22 slots are cleared in each
  // phase; the slots between the ranges keep their values.
  constexpr std::array<std::pair<int, int>, 5> slots = {{{3, 5}, {14, 16}, {33, 37}, {43, 49}, {60, 63}}};
  for (int k = 1; k <= run_dimensions::NPHT; ++k)
    for (const auto& [first, last] : slots)
      for (int s = first; s <= last; ++s) Phase_Patterns(k, p).Prof_Par(s) = 0.0f;
}

// Shows pattern p and disables what does not apply to it. Uni, Npr and Cry decide most of that and
// are not edited in this dialog, so those states are set once. The file name fields also follow
// the resolution buttons later, through the message handler.
void fill(int p) {
  const Pattern_Type& pat = Patterns(p);
  WDialogSelect(Geometry_Id);
  if (pat.Ins == 10) WDialogPutOption(Geometry, 5);
  if (const int item = df::Entry_Of(Geometries, pat.Ilo)) WDialogPutOption(Geometry, item);
  WDialogSelect(Irf_Page);
  for (const auto& [button, res] : Resolutions)
    if (res == pat.Res) WDialogPutRadioButton(button);
  if (pat.Res == 0)
    irf_file_state(false);
  else if (pat.Res >= -1 && pat.Res <= 6)
    WDialogPutString(Irf_File, lsu::trim(run_files::Resolution_File_Name(p)));
  WDialogSelect(Irf_Page);
  // Both T.O.F. forms are closed for Uni 0. For other values Npr 9 closes the second form, Npr 10
  // closes the first, and any other Npr leaves both open.
  if (pat.Uni == 0) {
    WDialogFieldState(Tof_First, FieldDisabled);
    WDialogFieldState(Tof_Second, FieldDisabled);
  } else if (pat.Npr == 9) {
    WDialogFieldState(Tof_Second, FieldDisabled);
  } else if (pat.Npr == 10) {
    WDialogFieldState(Tof_First, FieldDisabled);
  }
  WDialogSelect(Corrections_Page);
  WDialogSetRange(Sent0, 0, 360);
  WDialogSetRange(Asylim, 0, 360);
  if (pat.Cor >= 0 && pat.Cor <= 2) WDialogPutRadioButton(Cor_None + pat.Cor);
  // The first button is 1110 but the other three are 1187 to 1189, so Nor 0 needs its own case;
  // Nor 2 gives 1186 + 2 = 1188.
  if (pat.Nor >= 0 && pat.Nor <= 3) WDialogPutRadioButton(pat.Nor == 0 ? Po_First : 1186 + pat.Nor);
  // Sent0 is open for Uni 0 and Absorption for the other values, so a pattern has one of the two.
  // store makes the same test and leaves the closed one alone in the model.
  if (pat.Uni == 0)
    WDialogPutReal(Sent0, pat.Sent0, "(f8.3)");
  else
    WDialogFieldState(Sent0, FieldDisabled);
  // With Cry other than 0 these four fields are disabled and store skips them. With Cry 0, Rpolarz
  // is opened for Ilo 2 and 3 only, and Ilo 3 also changes its caption.
  if (Job_Options.Cry == 0) {
    if (pat.Ilo == 2) {
      WDialogPutReal(Rpolarz, pat.Rpolarz, "(f9.4)");
    } else if (pat.Ilo == 3) {
      WDialogPutString(Rpolarz_Label, Synchrotron_Label);
      WDialogPutReal(Rpolarz, pat.Rpolarz);
    } else {
      WDialogFieldState(Rpolarz, FieldDisabled);
    }
    WDialogPutReal(Cthm, pat.Cthm, "(f8.4)");
    WDialogPutReal(Mur, pat.muR(1), "(f8.4)");
    WDialogPutReal(Asylim, pat.AsyLim, "(f8.2)");
  } else {
    for (const int field : {Rpolarz, Cthm, Mur, Asylim}) WDialogFieldState(field, FieldDisabled);
  }
  if (pat.Uni != 0) {
    // Iabscor counts from 0 and the list from 1: Iabscor 2 shows entry 3, and store takes the 1
    // off again.
    if (pat.Iabscor >= 0 && pat.Iabscor <= 3) WDialogPutOption(Absorption, pat.Iabscor + 1);
  } else {
    WDialogFieldState(Absorption, FieldDisabled);
  }
}

// Stores the dialog into pattern p; false, with the message shown, when a
// resolution function has no file.
bool store(int p) {
  Pattern_Type& pat = Patterns(p);
  WDialogSelect(Geometry_Id);
  if (const int item = df::Menu_Option(Geometry); item >= 1) pat.Ilo = Geometries[static_cast<std::size_t>(item - 1)];
  pat.Res = chosen_resolution();
  if (pat.Res != 0) {
    WDialogSelect(Irf_Page);
    std::string name;
    WDialogGetString(Irf_File, name);
    lsu::assign_text(run_files::Resolution_File_Name(p), lsu::trim(name));
    // A resolution function needs a file, so a blank name refuses OK: the handler returns this
    // false and the dialog stays open.
    if (lsu::is_blank(name)) {
      latx_gui_messages::Error_Message("Filename for IRF is neccessary");
      WDialogSelect(Geometry_Id);
      return false;
    }
    // The file is read here only for a model begun in the editor. The flag is zeroed first, so
    // that a nonzero value afterwards comes from this read, and again after the message, so that
    // it is not taken for a later error. A failed read is reported but does not keep the dialog
    // open.
    if (es::New_File_Flag) {
      run_files::Run_Error_Flag = 0;
      resolution_file::Read_Resolution_File(p, pat.Res);
      if (run_files::Run_Error_Flag != 0) {
        latx_gui_messages::Error_Message(lsu::trim(run_files::Run_Error_Text));
        run_files::Run_Error_Flag = 0;
      }
      clear_instrumental_parameters(p);
    }
  }
  WDialogSelect(Corrections_Page);
  // Radio_Position counts the buttons of a group from 1, while Cor and Nor count from 0. Because
  // it gives a position and not a button number, the gap after 1110 does not matter here.
  pat.Cor = df::Radio_Position(Cor_None) - 1;
  pat.Nor = df::Radio_Position(Po_First) - 1;
  if (pat.Uni == 0) df::Get_Real(Sent0, pat.Sent0);
  if (Job_Options.Cry == 0) {
    df::Get_Real(Rpolarz, pat.Rpolarz);
    df::Get_Real(Cthm, pat.Cthm);
    df::Get_Real(Mur, pat.muR(1));
    df::Get_Real(Asylim, pat.AsyLim);
  }
  if (pat.Uni != 0)
    if (const int item = df::Menu_Option(Absorption); item >= 1 && item <= 4) pat.Iabscor = item - 1;
  WDialogSelect(Geometry_Id);
  return true;
}

}  // namespace

void Pattern_Geometry_Dialog(int& p) {
  register_dialog();
  WDialogLoad(Geometry_Id);
  WDialogSetTitle("Pattern Diffraction Geometry Information: Pattern " + std::to_string(p));
  fill(p);
  WDialogSelect(Geometry_Id);
  // Lives until the function returns, so that it covers the whole message loop; two branches of
  // the handler depend on field-changed messages.
  const es::Accepting changes({MsgFieldChanged});
  df::Run_Dialog(Geometry_Id, "dialog_patgeometry.htm", [&](int type) {
    const MessageRecord& e = es::Event;
    if (type == MsgFieldChanged && e.value1 == e.value2 && e.win == Irf_Page) {
      irf_file_state(chosen_resolution() != 0);
    } else if (type == MsgFieldChanged && e.value1 == Geometry && e.value2 == Geometry && Job_Options.Cry == 0) {
      WDialogSelect(Geometry_Id);
      const int item = df::Menu_Option(Geometry);
      // Written to the model at once, so Cancel does not take it back. Entry 5 is Ilo 3, the one
      // geometry with the synchrotron caption.
      if (item >= 1) Patterns(p).Ilo = Geometries[static_cast<std::size_t>(item - 1)];
      WDialogSelect(Corrections_Page);
      WDialogPutString(Rpolarz_Label, item == 5 ? Synchrotron_Label : Mosaic_Label);
    } else if (type == MsgPushButton && e.win == Irf_Page && e.value1 == Browse) {
      std::string name;
      WSelectFile("Instrumental Resolution File|*.irf|", SelectMustExist, name, "Quarvel Input Files");
      // The dot is looked for after the last slash or backslash, so one in a folder name does not
      // count: data.1/lab becomes data.1/lab.irf, while lab.dat stays as it is. Without a slash
      // find_last_of gives npos, and adding 1 wraps round to 0, the start of the name.
      if (WCommonDialogResult() == 1 && name.find('.', name.find_last_of("/\\") + 1) == std::string::npos) name += ".irf";
      WDialogSelect(Irf_Page);
      WDialogPutString(Irf_File, WCommonDialogResult() == 1 ? name : "");
    } else if (df::Pressed(type, Geometry_Id, 1)) {
      return store(p);
    }
    return df::Pressed(type, Geometry_Id, 2);
  });
}

}  // namespace pattern_geometry_dialog
