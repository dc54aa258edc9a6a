/*
 * Edits the data file, radiation and peak shape of one pattern on three tab pages.
 * Profile_Data_Dialog calls fill to copy Patterns(p) into the fields, keeps dependent fields in
 * step while the user works, and calls store on OK alone, so Cancel leaves the pattern as it was.
 * Field calls act on the page selected last, which is why the helpers select a page first and may
 * leave a different one selected for their caller. Between fill and store, shown_data_file
 * remembers the name first displayed, so that an unchanged name is not written back.
 */
#include "profile_data_dialog.h"

#include <array>
#include <cmath>
#include <string>

#include "control_model.h"
#include "dialog_fields.h"
#include "editor_state.h"
#include "gui_kit.h"
#include "latx_atomic_tables.h"
#include "latx_string_utilities.h"
#include "run_files.h"

namespace profile_data_dialog {

namespace {

using namespace gui;
using namespace control_model;
namespace df = dialog_fields;
namespace es = editor_state;
namespace lsu = latx_string_utilities;

// Two_Theta, Time_Of_Flight and Energy must stay consecutive: their distance from Two_Theta is the
// Uni code, so Energy, 1164 - 1162, is 2.
enum Field : int {
  Tabs = 1441, Data_File = 1099, Browse = 1105, Tube = 1207, Lambda1 = 1159, Lambda2 = 1160, Ratio = 1161,
  Two_Theta = 1162, Time_Of_Flight = 1163, Energy = 1164, Low_Label = 1098, High_Label = 1130, Low = 1165,
  High = 1166, Step = 1167, Range_Fwhm = 1168, Psd = 1169, Shape = 1107, Own_Shape_File = 1286, Global_Shape_File = 1288,
};

// The format buttons and their Ins codes, in the group's order.
constexpr std::array<std::pair<int, int>, 16> Formats = {{{1100, 1}, {1101, 6}, {1102, 2}, {1142, 3}, {1143, 7},
                                                          {1144, 8}, {1145, 0}, {1146, 5}, {1147, 12}, {1148, 9},
                                                          {1149, 4}, {1150, -4}, {1151, 11}, {1152, 10}, {1170, 13},
                                                          {1171, 14}}};
// The radiation buttons and their Job codes.
constexpr std::array<std::pair<int, int>, 6> Radiations = {{{1153, 0}, {1154, 1}, {1155, -1}, {1156, 2}, {1157, 3}, {1158, -3}}};
// The Npr of each entry of the peak-shape list.
constexpr std::array<int, 14> Shapes = {1, 0, 2, 3, 8, 6, 5, 12, 11, 7, 4, 9, 10, 13};
// The tube of each entry 2..8 of the wavelength list, as rows of the library's table.
constexpr std::array<int, 7> Tubes = {0, 1, 2, 3, 4, 5, 6};

// Captions and list texts pair by position with the tables above, so both must change together.
// Formats[6], for instance, is button 1145 with code 0 and takes the seventh caption, the free
// format.
void register_dialog() {
  const char* format_captions[] = {"J4P/J5Q (Old Format)", "J4P/J5Q/7M5/Q85", "J4Q (Old Format)", "J4Q/J53",
                                   "J8/J53L", "DMC/HRPD (P.S.I.)", "Free Format (2thetaI, step, 2ThetaF)",
                                   "Two Axis Instrument, Q84", "GSAS Format", "Socabim Software",
                                   "Synchroton (Brookhaven)", "Synchroton (DBWS Software)", "Variable Time X-ray Data",
                                   "X,Y,SIGMA (XYDATA)", "X'Celerator (PANalytical)", "ISIS multi-bank normalized"};
  DialogTable file{.id = File_Page, .title = "Data File / Format",
                   .fields = {{.id = Data_File, .kind = FieldText, .caption = "Data File:", .max_length = 255, .width = 40},
                              {.id = Browse, .kind = FieldPushButton, .caption = "Browse...", .beside = true},
                              {.id = 1200, .kind = FieldGroup, .caption = "Format"}}};
  // Odd indexes go beside the button before them, which lays the sixteen formats out in two
  // columns. Button 1145 starts checked and stays so when fill finds no button for the pattern's
  // Ins.
  for (std::size_t i = 0; i < Formats.size(); ++i)
    file.fields.push_back({.id = Formats[i].first, .kind = FieldRadio, .caption = format_captions[i], .parent = 1200,
                           .beside = i % 2 == 1, .checked = Formats[i].first == 1145});
  WDialogRegister(file);

  const char* radiation_captions[] = {"X-Ray", "Neutron - CW (Nuclear and Magnetic)", "Neutron - T.O.F (Nuclear and Magnetic)",
                                      "Pattern Calculation (X-Ray)", "Pattern Calculation (Neutron - CW)",
                                      "Pattern Calculation (Neutron - T.O.F.)"};
  DialogTable radiation{.id = Radiation_Page, .title = "Refinement / Simulation",
                        .fields = {{.id = 1201, .kind = FieldGroup, .caption = "Simulation / Refinement Data"}}};
  for (std::size_t i = 0; i < Radiations.size(); ++i)
    radiation.fields.push_back({.id = Radiations[i].first, .kind = FieldRadio, .caption = radiation_captions[i],
                                .parent = 1201, .checked = i == 0});
  radiation.fields.insert(
      radiation.fields.end(),
      {{.id = 1202, .kind = FieldGroup, .caption = "Wavelength"},
       {.id = Tube, .kind = FieldCombo, .caption = "Tube:", .parent = 1202,
        .options = {"User Defined", "Cr", "Fe", "Cu", "Mo", "Ag", "Co", "Ni"}, .option = 1},
       {.id = Lambda1, .kind = FieldReal, .caption = "Lambda1:", .parent = 1202, .low = 0, .high = 50, .format = "(f9.6)", .width = 10},
       {.id = Lambda2, .kind = FieldReal, .caption = "Lambda2:", .parent = 1202, .beside = true, .low = 0, .high = 50,
        .format = "(f9.6)", .width = 10},
       {.id = Ratio, .kind = FieldReal, .caption = "Ratio:", .parent = 1202, .beside = true, .low = 0, .high = 10,
        .format = "(f8.4)", .width = 9}});
  WDialogRegister(radiation);

  // The order of the peak shapes is that of Shapes: the fifth text, the numerical profile, reads
  // index 4 and gives Npr 8. The Range fields carry no limits here because put_range_limits sets
  // them once the scattering variable is known.
  WDialogRegister(
      {.id = Shape_Page, .title = "Pattern Calculation/Peak Shape",
       .fields = {{.id = 1203, .kind = FieldGroup, .caption = "Peak Shape"},
                  {.id = Shape, .kind = FieldCombo, .parent = 1203,
                   .options = {"Cauchy (Lorentzian)", "Gaussian", "Modified 1 Lorentzian", "Modified 2 Lorentzian",
                               "Numerical profile", "Pearson VII", "Pseudo-Voigt",
                               "Pseudo-Voigt * Axial divergence asymmetry", "Split pseudo-Voigt",
                               "Thompson-Cox-Hastings pseudo-Voigt * Axial divergence asymmetry", "Tripled pseudo-Voigt",
                               "T.O.F. p-Voigt * B-t-B exponential",
                               "T.O.F. p-Voigt * B-t-B exponential (TOF as a function of d-spacing)",
                               "T.O.F. Ikeda-Carpenter * pVoigt"},
                   .option = 1},
                  {.id = Own_Shape_File, .kind = FieldRadio, .caption = "Codefil.SHP", .parent = 1203, .beside = true,
                   .checked = true},
                  {.id = Global_Shape_File, .kind = FieldRadio, .caption = "Global.SHP", .parent = 1203, .beside = true},
                  {.id = 1204, .kind = FieldGroup, .caption = "Scattering Variable"},
                  {.id = Two_Theta, .kind = FieldRadio, .caption = "2Theta", .parent = 1204, .checked = true},
                  {.id = Time_Of_Flight, .kind = FieldRadio, .caption = "T.O.F. (microseconds)", .parent = 1204, .beside = true},
                  {.id = Energy, .kind = FieldRadio, .caption = "Energy (keV)", .parent = 1204, .beside = true},
                  {.id = 1205, .kind = FieldGroup, .caption = "Range"},
                  {.id = Low_Label, .kind = FieldStatic, .caption = "Theta_min:", .parent = 1205},
                  {.id = Low, .kind = FieldReal, .parent = 1205, .beside = true, .format = "(f11.4)", .width = 12},
                  {.id = High_Label, .kind = FieldStatic, .caption = "Theta_max:", .parent = 1205, .beside = true},
                  {.id = High, .kind = FieldReal, .parent = 1205, .beside = true, .format = "(f11.4)", .width = 12},
                  {.id = 1024, .kind = FieldStatic, .caption = "Step:", .parent = 1205, .beside = true},
                  {.id = Step, .kind = FieldReal, .parent = 1205, .beside = true, .format = "(f11.4)", .width = 12},
                  {.id = 1033, .kind = FieldStatic, .caption = "Range of calculation of a single reflection in units of FWHM:",
                   .parent = 1205},
                  {.id = Range_Fwhm, .kind = FieldReal, .parent = 1205, .beside = true, .text = "0.0000", .format = "(f8.4)",
                   .width = 9},
                  {.id = 1044, .kind = FieldStatic, .caption = "Incident beam angle at sample surface (\u00ba):", .parent = 1205},
                  {.id = Psd, .kind = FieldReal, .parent = 1205, .beside = true, .format = "(f8.3)", .width = 9}}});

  WDialogRegister({.id = Profile_Data_Id, .title = "Profile Data Information",
                   .fields = {{.id = Tabs, .kind = FieldTab, .pages = {File_Page, Radiation_Page, Shape_Page}},
                              {.id = 9, .kind = FieldPushButton, .caption = "Help"},
                              {.id = 1, .kind = FieldPushButton, .caption = "OK", .default_button = true},
                              {.id = 2, .kind = FieldPushButton, .caption = "Cancel"}}});
}

// Finds the button for a model code, for example Job -1 gives 1155. The result 0 means that no
// button has this code, and callers then leave the group as it is.
template <std::size_t N>
int button_of(const std::array<std::pair<int, int>, N>& table, int code) {
  for (const auto& [button, value] : table)
    if (value == code) return button;
  return 0;
}

// The reverse of button_of: first_button names the radio group, the chosen button's id comes back
// through the third argument, and the table turns it into a code. Button 1158 gives -3; a button
// that is not in the table gives the fallback.
template <std::size_t N>
int code_of(const std::array<std::pair<int, int>, N>& table, int first_button, int fallback) {
  int position = 0, chosen = 0;
  WDialogGetRadioButton(first_button, position, &chosen);
  for (const auto& [button, value] : table)
    if (button == chosen) return value;
  return fallback;
}

// The extension of the first of <File_Code>.dat, .csv and .xrdml that exists.
std::string found_extension() {
  for (const char* ext : {".dat", ".csv", ".xrdml"})
    if (es::File_Exists(es::Code() + ext)) return ext;
  // Appending this empty result changes nothing, so callers need no test of their own.
  return "";
}

// One upper limit serves all five fields, the step and Psd included; the lower limit is 0
// throughout.
void put_range_limits(double high) {
  WDialogSelect(Shape_Page);
  for (const int field : {Low, High, Step, Range_Fwhm, Psd}) WDialogSetRange(field, 0, high);
}

// The fields of a scattering variable: 0 2theta, 1 time of flight, 2 energy.
void scattering_variable(int uni) {
  // uni indexes the label arrays and must be 0, 1 or 2, so fill passes 0 for any other Uni. The
  // Radiation page is the one selected on return, and a caller going on with the Shape page has to
  // select it again.
  WDialogSelect(Shape_Page);
  const char* low[] = {"Theta_min:", "TOF_min:", "E_min:"};
  const char* high[] = {"Theta_max:", "TOF_max:", "E_max:"};
  WDialogPutString(Low_Label, low[uni]);
  WDialogPutString(High_Label, high[uni]);
  WDialogFieldState(Psd, uni == 0 ? FieldEnabled : FieldDisabled);
  // Angles stop at 360, while times of flight and energies need far more room. fill calls this
  // before it shows Low and High, so the limits already suit the values put in.
  put_range_limits(uni == 0 ? 360.0 : 1.0e16);
  WDialogSelect(Radiation_Page);
  // Wavelengths can be edited for 2theta data with Cry at 0 and are greyed in the other cases.
  const int wavelengths = uni == 0 && Job_Options.Cry == 0 ? FieldEnabled : FieldDisabled;
  for (const int field : {Lambda1, Lambda2, Ratio, Tube}) WDialogFieldState(field, wavelengths);
}

// Takes the position in the peak-shape list, not the Npr: entry 5 is the numerical profile, whose
// Npr is 8. Any other number, such as the 0 that fill passes, greys both buttons.
void shape_files(int shape_entry) {
  WDialogSelect(Shape_Page);
  const int state = shape_entry == 5 ? FieldEnabled : FieldDisabled;
  WDialogFieldState(Own_Shape_File, state);
  WDialogFieldState(Global_Shape_File, state);
}

// Changes the fields alone; the pattern gets these numbers when store reads them back.
void put_wavelengths(double l1, double l2, double ratio) {
  WDialogSelect(Radiation_Page);
  dialog_fields::Show_Real(Lambda1, l1, "(f9.6)");
  dialog_fields::Show_Real(Lambda2, l2, "(f9.6)");
  dialog_fields::Show_Real(Ratio, ratio, "(f8.4)");
}

// The data file of pattern p named `name`: its extension apart.
void put_data_file(int p, const std::string& name) {
  // The last dot divides the name: "scan.v2.dat" becomes "scan.v2" and ".dat", the dot staying
  // with the extension. A dot in first place does not count as a divider.
  const std::size_t dot = name.rfind('.');
  if (dot != std::string::npos && dot > 0) {
    lsu::assign_text(run_files::Data_File_Name(p), name.substr(0, dot));
    lsu::assign_text(run_files::Data_File_Ext(p), lsu::trim(name.substr(dot)));
  } else {
    // A name that is not divided goes in whole, and the pattern's extension keeps its earlier
    // value.
    lsu::assign_text(run_files::Data_File_Name(p), name);
  }
}

// The data-file name that the dialog showed when it opened.
std::string shown_data_file;

// The order matters: scattering_variable sets labels, limits and greyed fields first, and the
// numbers follow.
void fill(int p, const std::string& extension) {
  const Pattern_Type& pat = Patterns(p);
  WDialogSelect(File_Page);
  // In the single layout the name is built from the file code and the extension found on disk, not
  // from the pattern's own name. Either way the result is kept for the comparison in store.
  shown_data_file = Head.Single_Layout ? es::Code() + extension
                                       : lsu::trim(run_files::Data_File_Name(p)) + lsu::trim(run_files::Data_File_Ext(p));
  WDialogPutString(Data_File, shown_data_file);
  if (const int button = button_of(Formats, pat.Ins); button != 0 && pat.Ins >= -4 && pat.Ins <= 14)
    WDialogPutRadioButton(button);
  WDialogSelect(Radiation_Page);
  if (const int button = button_of(Radiations, pat.Job)) WDialogPutRadioButton(button);
  if (Job_Options.Cry == 0 && pat.Uni == 0) {
    put_wavelengths(pat.Lambda(1), pat.Lambda(2), std::fabs(pat.Lambda_Ratio(2)));
    int entry = 1;
    // Recognises a tube by its first wavelength, to within 0.0001. Row t is entry t + 2 because
    // entry 1 is "User Defined": row 2 selects entry 4, "Cu". Without a match entry 1 stays.
    for (int t = 0; t < latx_atomic_tables::num_tube_rows; ++t)
      if (std::fabs(latx_atomic_tables::Tube_Wavelength_Table[t].K_Alpha1 - pat.Lambda(1)) <= 0.0001f) entry = t + 2;
    WDialogSelect(Radiation_Page);
    WDialogPutOption(Tube, entry);
  }
  // A Uni that the dialog does not offer is displayed as 2theta; store recognises that case and
  // keeps the code.
  scattering_variable(pat.Uni >= 0 && pat.Uni <= 2 ? pat.Uni : 0);
  WDialogSelect(Shape_Page);
  // For a Uni outside 0 to 2 no button is set, so the 2Theta button stays checked as registered.
  if (pat.Uni >= 0 && pat.Uni <= 2) WDialogPutRadioButton(Two_Theta + pat.Uni);
  if (pat.Uni == 0) dialog_fields::Show_Real(Psd, pat.PSD, "(f8.3)");
  dialog_fields::Show_Real(Low, pat.Thmin, "(f11.4)");
  dialog_fields::Show_Real(High, pat.Thmax, "(f11.4)");
  dialog_fields::Show_Real(Step, pat.Step, "(f11.4)");
  if (Job_Options.Cry == 0)
    dialog_fields::Show_Real(Range_Fwhm, pat.Wdt, "(f8.4)");
  else
    WDialogFieldState(Range_Fwhm, FieldDisabled);
  // Looks up the list entry for the Npr, the reverse of the step in store: Npr 7 stands at index 9
  // and selects entry 10.
  for (std::size_t e = 0; e < Shapes.size(); ++e)
    if (Shapes[e] == pat.Npr && pat.Npr >= 0 && pat.Npr <= 13) WDialogPutOption(Shape, static_cast<int>(e) + 1);
  shape_files(pat.Npr == 8 ? 5 : 0);
  // A .shp file named after the file code takes precedence; without one the global file is shown
  // as the choice.
  if (pat.Npr == 8) WDialogPutRadioButton(es::File_Exists(es::Code() + ".shp") ? Own_Shape_File : Global_Shape_File);
}

void store(int p) {
  Pattern_Type& pat = Patterns(p);
  WDialogSelect(File_Page);
  std::string name;
  WDialogGetString(Data_File, name);
  name = lsu::trim(name.substr(0, 255));
  // The name as shown is the model's (in the one-pattern layout the code's, which the model leaves blank).
  if (name != lsu::trim(shown_data_file)) put_data_file(p, name);
  pat.Ins = code_of(Formats, Formats[0].first, 0);
  WDialogSelect(Radiation_Page);
  pat.Job = code_of(Radiations, Radiations[0].first, pat.Job);
  WDialogSelect(Shape_Page);
  // Positions 1 to 3 become Uni 0 to 2, and no chosen button gives -1, which the tests below leave
  // out.
  const int uni = df::Radio_Position(Two_Theta) - 1;
  // A scattering variable that the dialog does not offer (the refinement
  // program's Laue data, 10) stays unless a button other than the 2theta one
  // shown for it is chosen.
  const bool kept = (pat.Uni < 0 || pat.Uni > 2) && uni <= 0;
  // With Uni 10 and the 2Theta button untouched, uni is 0 and kept is true, so wavelengths, Uni
  // and PSD all stay. Choosing Time_Of_Flight instead gives uni 1, kept is false and Uni becomes
  // 1.
  if (Job_Options.Cry == 0 && uni == 0 && !kept) {
    WDialogSelect(Radiation_Page);
    df::Get_Real(Lambda1, pat.Lambda(1));
    df::Get_Real(Lambda2, pat.Lambda(2));
    df::Get_Real(Ratio, pat.Lambda_Ratio(2));
    // The remaining fields are on the Shape page, so it has to be selected again after the
    // wavelengths.
    WDialogSelect(Shape_Page);
  }
  if (uni >= 0 && !kept) pat.Uni = uni;
  if (uni == 0 && !kept) df::Get_Real(Psd, pat.PSD);
  df::Get_Real(Low, pat.Thmin);
  df::Get_Real(High, pat.Thmax);
  df::Get_Real(Step, pat.Step);
  df::Get_Real(Range_Fwhm, pat.Wdt);
  // Entries count from 1: entry 5 reads index 4 and stores Npr 8. With no entry chosen the pattern
  // keeps its Npr.
  if (const int entry = df::Menu_Option(Shape); entry >= 1) pat.Npr = Shapes[static_cast<std::size_t>(entry - 1)];
}

}  // namespace

// The extension is looked up once and serves both the name that fill shows and a name picked with
// Browse.
void Profile_Data_Dialog(int& p) {
  register_dialog();
  WDialogLoad(Profile_Data_Id);
  WDialogSetTitle("Profile Data Information: Pattern " + std::to_string(p));
  const std::string extension = found_extension();
  fill(p, extension);
  WDialogSelect(Profile_Data_Id);
  const es::Accepting changes({MsgFieldChanged});
  df::Run_Dialog(Profile_Data_Id, "dialog_patdatafile.htm", [&](int type) {
    const MessageRecord& e = es::Event;
    if (type == MsgFieldChanged && e.value1 == e.value2) {
      // The distance from the first button is the scattering variable, so Time_Of_Flight gives 1.
      // Labels, limits and greyed fields follow at once, before anything is stored.
      if (e.value1 >= Two_Theta && e.value1 <= Energy) scattering_variable(e.value1 - Two_Theta);
      if (e.value1 == Shape) {
        WDialogSelect(Shape_Page);
        shape_files(df::Menu_Option(Shape));
      }
      if (e.value1 == Tube) {
        WDialogSelect(Radiation_Page);
        const int entry = df::Menu_Option(Tube);
        // Entry 4, "Cu", reads Tubes[2] and so row 2 of the table. The ratio 0.5 is the usual
        // intensity of K-alpha2 relative to K-alpha1.
        if (entry >= 2) {
          const auto& tube = latx_atomic_tables::Tube_Wavelength_Table[Tubes[static_cast<std::size_t>(entry - 2)]];
          put_wavelengths(tube.K_Alpha1, tube.K_Alpha2, 0.5);
        } else if (entry == 1) {
          // Going back to "User Defined" restores the pattern's stored wavelengths, not numbers
          // typed since the dialog opened.
          put_wavelengths(Patterns(p).Lambda(1), Patterns(p).Lambda(2), std::fabs(Patterns(p).Lambda_Ratio(2)));
        }
      }
    } else if (type == MsgPushButton && e.win == File_Page && e.value1 == Browse) {
      WDialogSelect(File_Page);
      std::string name;
      WDialogGetString(Data_File, name);
      WSelectFile("Name of Profile Data|*.dat;*.csv;*.xrdml|", SelectMustExist, name, "Quarvel Input Files");
      // Any other result leaves the name in the field as it was.
      if (WCommonDialogResult() == 1) {
        // The dot is looked for after the last slash or backslash, so one in a folder name does
        // not count: "/runs.v1/scan" still gets the extension. Without a slash the search result
        // plus 1 wraps to 0, and the whole name is searched.
        if (name.find('.', name.find_last_of("/\\") + 1) == std::string::npos) name += extension;
        WDialogPutString(Data_File, name);
      }
    } else if (df::Pressed(type, Profile_Data_Id, 1)) {
      store(p);
      return true;
    }
    // Cancel ends the dialog here without calling store; other messages give false and the dialog
    // goes on.
    return df::Pressed(type, Profile_Data_Id, 2);
  });
}

}  // namespace profile_data_dialog
