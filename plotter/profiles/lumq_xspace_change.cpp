// The change of every loaded profile into another X space, and the tables of
// the conversion constants.
#include <functional>
#include <string>
#include <vector>

#include "gui_kit.h"
#include "latx_string_utilities.h"
#include "lumq_main_state.h"
#include "lumq_xspace.h"

namespace lumq_xspace {

namespace lsu = latx_string_utilities;
namespace lpr = lumq_profiles;

namespace {

using Conversion = void (*)(Diffraction_Pattern&, Profile_Refl_Type&);

// The table dialog of one kind of constants.
struct Constants_Table {
  int dialog;
  const char* title;
  // Number of the grid field, under which run_table fills the cells and reads them back.
  int grid;
  const char* column2;
  const char* column3;
  // Decides two things in run_table: whether the user can type in column 3 and whether "Set all"
  // fills it. It is false for lambda2 and true for dtt2.
  bool column3_editable;
  // First line of the message that ask_constants builds, followed by the names of the files still
  // invalid.
  const char* invalid_heading;
};

const Constants_Table wavelengths{Wavelength_Table, "Convert Xspace", 1305, "Lambda 1", "Lambda 2", false,
                                  "Invalid value of wavelength found in:"};
const Constants_Table dtts{Dtt_Table, "Convert Xspace from TOF", 1318, "dtt1", "dtt2", true,
                           "Invalid values of ddt1/dtt2 found for:"};

constexpr int set_all_button = 1328;

void register_table(const Constants_Table& t) {
  gui::DialogField grid{.id = t.grid, .kind = gui::FieldGrid, .height = 12};
  grid.columns = {{.kind = gui::FieldText, .heading = "Filename", .width = 40},
                  {.kind = gui::FieldReal, .heading = t.column2, .width = 12, .format = "(F10.4)"},
                  {.kind = gui::FieldReal, .heading = t.column3, .width = 12, .format = "(F10.4)"}};
  // As large as the profile table, so the nprof rows that run_table asks for always fit.
  grid.max_rows = lpr::Max_Profiles;
  gui::DialogTable table{t.dialog, t.title, {grid}};
  table.close_box_does_nothing = true;  // only OK and Cancel end the table
  // The entry fields for "Set all": one wavelength, or a dtt1 and dtt2 pair. run_table picks 1327
  // or 1306 by the same comparison of the dialog number, so the two places must change together.
  if (t.dialog == Wavelength_Table) {
    table.fields.push_back({.id = 1327, .kind = gui::FieldReal, .caption = "Set wavelength", .format = "(F12.4)",
                            .width = 12});
  } else {
    table.fields.push_back({.id = 1306, .kind = gui::FieldReal, .caption = "dtt1", .format = "(F8.2)", .width = 10});
    table.fields.push_back({.id = 1307, .kind = gui::FieldReal, .caption = "dtt2", .beside = true,
                            .format = "(F8.4)", .width = 10});
  }
  table.fields.push_back({.id = set_all_button, .kind = gui::FieldPushButton, .caption = "Set all", .beside = true});
  table.fields.push_back({.id = 1, .kind = gui::FieldPushButton, .caption = "OK", .default_button = true});
  table.fields.push_back({.id = 2, .kind = gui::FieldPushButton, .caption = "Cancel", .beside = true});
  gui::WDialogRegister(table);
}

// The fallback is the starting value of the read, so a cell that yields nothing leaves the
// profile's constant as it was.
double cell_real(int grid, int column, int row, float fallback) {
  double value = fallback;
  gui::WGridGetCellReal(grid, column, row, value);
  return value;
}

// Shows the table of every loaded profile's constants and waits for OK or Cancel, "Set all"
// filling the columns meanwhile; on OK the values are stored. True after OK.
bool run_table(const Constants_Table& t) {
  register_table(t);
  gui::WDialogLoad(t.dialog);
  gui::WGridRows(t.grid, lpr::nprof);
  gui::WGridStateColumn(t.grid, 1, gui::FieldReadOnly);
  if (!t.column3_editable) gui::WGridStateColumn(t.grid, 3, gui::FieldReadOnly);
  // Row i of the grid is slot i of the store. The same pairing is used to write the values back,
  // so nprof and the order of the slots must not change while the table is open.
  for (int i = 1; i <= lpr::nprof; ++i) {
    gui::WGridLabelRow(t.grid, i, std::to_string(i));
    gui::WGridPutCellString(t.grid, 1, i, lsu::trim(lpr::profile_refl(i).source_name));
    gui::WGridPutCellReal(t.grid, 2, i, lpr::profiles(i).conv(1));
    gui::WGridPutCellReal(t.grid, 3, i, lpr::profiles(i).conv(2));
  }
  gui::WDialogShow(gui::DialogSemiModeless, gui::PlaceDefault, gui::PlaceDefault);
  bool confirmed = false;
  for (;;) {
    // Only push buttons of this dialog act in the loop; other messages are passed over here, and
    // the loop ends with OK or Cancel alone.
    if (lumq_main_state::Take_Next_Message() != gui::MsgPushButton) continue;
    const gui::MessageRecord& m = lumq_main_state::Current_Message;
    if (m.win != t.dialog) continue;
    // "Set all" changes the cells of the grid and not the profiles, so Cancel still discards it
    // and single rows can be corrected before OK.
    if (m.value1 == set_all_button) {
      double first = 0.0, second = 0.0;
      gui::WDialogSelect(t.dialog);
      gui::WDialogGetReal(t.dialog == Wavelength_Table ? 1327 : 1306, first);
      if (t.column3_editable) gui::WDialogGetReal(1307, second);
      for (int i = 1; i <= lpr::nprof; ++i) {
        gui::WGridPutCellReal(t.grid, 2, i, first);
        if (t.column3_editable) gui::WGridPutCellReal(t.grid, 3, i, second);
      }
    } else if (m.value1 == 1) {
      gui::WDialogSelect(t.dialog);
      // The only place where the table writes to the profiles. Nothing is tested here:
      // ask_constants checks the result afterwards, while the Edit functions take it as it is.
      for (int i = 1; i <= lpr::nprof; ++i) {
        Diffraction_Pattern& p = lpr::profiles(i);
        p.conv(1) = static_cast<float>(cell_real(t.grid, 2, i, p.conv(1)));
        p.conv(2) = static_cast<float>(cell_real(t.grid, 3, i, p.conv(2)));
      }
      confirmed = true;
      break;
    } else if (m.value1 == 2) {
      break;
    }
  }
  gui::WDialogUnload(t.dialog);
  return confirmed;
}

// Asks for the constants when a profile's lambda1 (dtt1) is not above 0; checks them again.
void ask_constants(const Constants_Table& t, bool& failed, std::string& message) {
  failed = false;
  bool all_valid = true;
  // A single constant that is not above 0 brings up the table for all profiles; with none loaded
  // the flag stays true and no dialog appears.
  for (int i = 1; i <= lpr::nprof; ++i) all_valid = all_valid && lpr::profiles(i).conv(1) > 0.0f;
  if (all_valid) return;
  if (!run_table(t)) {
    failed = true;
    message = "Conversion of xspace cancelled";
    return;
  }
  message = std::string(t.invalid_heading) + "\r";
  // Goes through every profile instead of stopping at the first bad one, so the message names them
  // all. The values typed stay stored after a failure, and the next table starts from them.
  for (int i = 1; i <= lpr::nprof; ++i) {
    if (lpr::profiles(i).conv(1) > 0.0f) continue;
    failed = true;
    message = lsu::trim(message) + lsu::trim(lpr::profile_refl(i).source_name) + "\r";
  }
}

// Runs the conversions on every loaded profile, both on profile i before profile i + 1.
void convert_all(std::initializer_list<Conversion> steps) {
  // The steps run in the order listed, and each must start in the space the one before it ended
  // in: Convert_Q_To_D, then Convert_D_To_2theta.
  for (int i = 1; i <= lpr::nprof; ++i)
    for (const Conversion step : steps) step(lpr::profiles(i), lpr::profile_refl(i));
}

// The work of one cell of the table of targets and present X spaces; false with the message
// when the cell stops the change.
bool change_work(const std::string& target, const std::string& present, std::string& message) {
  const auto unknown = [&](const char* text) {
    message = text + present;
    return false;
  };
  const auto stop = [&](const char* text) {
    message = text;
    return false;
  };
  // The dialog step, then the conversions of the cell.
  const auto asked = [&](void (*ask)(bool&, std::string&), std::initializer_list<Conversion> steps) {
    // The question comes before the first conversion, so a cancelled or still invalid table leaves
    // the points of all profiles in the present space.
    bool failed = false;
    ask(failed, message);
    if (failed) return false;
    convert_all(steps);
    return true;
  };
  const auto converted = [](std::initializer_list<Conversion> steps) {
    convert_all(steps);
    return true;
  };
  // No dialog on the way back to 2theta or TOF: constants are asked for only when leaving those
  // two spaces. Q and s go through d, since the conversions to 2theta and TOF start from d.
  if (target == "2theta") {
    if (present == "TOF") return stop("Fault in Lumeo: Impossible to convert TOF -> 2theta");
    if (present == "mono") return stop("Conversion not possible");
    if (present == "d-space") return converted({Convert_D_To_2theta});
    if (present == "q-space") return converted({Convert_Q_To_D, Convert_D_To_2theta});
    if (present == "s-space") return converted({Convert_S_To_D, Convert_D_To_2theta});
    return unknown("Lumeo in unknown xspace : ");
  }
  if (target == "TOF") {
    if (present == "2theta") return stop("Fault in Lumeo: Impossible to convert 2theta -> TOF");
    if (present == "mono") return stop("Conversion not possible");
    if (present == "d-space") return converted({Convert_D_To_TOF});
    if (present == "q-space") return converted({Convert_Q_To_D, Convert_D_To_TOF});
    if (present == "s-space") return converted({Convert_S_To_D, Convert_D_To_TOF});
    return unknown("Lumeo in unknown xspace : ");
  }
  // Targets d, Q and s: from 2theta and TOF through d; between d, Q and s directly.
  const Conversion from_d = target == "q-space" ? Convert_D_To_Q : target == "s-space" ? Convert_D_To_S : nullptr;
  if (present == "2theta")
    return from_d ? asked(Ask_Wavelengths, {Convert_2theta_To_D, from_d}) : asked(Ask_Wavelengths, {Convert_2theta_To_D});
  if (present == "TOF")
    return from_d ? asked(Ask_Dtt1_Dtt2, {Convert_TOF_To_D, from_d}) : asked(Ask_Dtt1_Dtt2, {Convert_TOF_To_D});
  // from_d cannot be null here: that would need d-space as both target and present space, which
  // Change_Xspace has already turned away.
  if (present == "d-space") return converted({from_d});
  // Q and s differ by a factor of 2 pi, so they convert directly without reversing the points
  // twice through d. The other choice can only mean d, as an equal target was turned away earlier.
  if (present == "q-space") return converted({target == "s-space" ? Convert_Q_To_S : Convert_Q_To_D});
  if (present == "s-space") return converted({target == "q-space" ? Convert_S_To_Q : Convert_S_To_D});
  if (present == "mono") return stop(target == "s-space" ? "Conversion not posible" : "Conversion not possible");
  return unknown(target == "q-space" ? "Lumeo in unknown xspace  : " : "Lumeo in unknown xspace : ");
}

}  // namespace

void Change_Xspace(const std::string& target_text, bool& failed, std::string& message) {
  failed = true;
  const std::string target = lsu::trim(target_text);
  const std::string present = lsu::trim(Present_Xspace);
  // More than a shortcut: change_work relies on target and present being different when it chooses
  // its steps.
  if (target == present) {
    message = "Same xspace...";
    return;
  }
  if (target != "2theta" && target != "TOF" && target != "d-space" && target != "q-space" && target != "s-space") {
    message = "Unknown Xspace target";
    return;
  }
  // With both variables loaded there is no common origin to return to: a TOF profile cannot become
  // 2theta, nor the reverse. Targets d, Q and s are not affected by the flag.
  if ((target == "2theta" || target == "TOF") && Diff_Scatvar_Loaded) {
    message = "Profiles with diferent scat_var were loaded.\rUnable to converter xspace to scar_var of origin.";
    return;
  }
  // The titles and Present_Xspace change only after the conversions have run, so a stopped change
  // leaves them in step with the points. No caption is passed, so the X title comes from the
  // table.
  if (!change_work(target, present, message)) return;
  Set_Axis_Titles(target);
  failed = false;
}

// This function and Ask_Dtt1_Dtt2 share one signature, so that change_work can pass either as its
// dialog step.
void Ask_Wavelengths(bool& failed, std::string& message) { ask_constants(wavelengths, failed, message); }

void Ask_Dtt1_Dtt2(bool& failed, std::string& message) { ask_constants(dtts, failed, message); }

// Only lambda1 and lambda2 change here, not the points. A value not above 0 can be stored, and
// Ask_Wavelengths will ask again before the next conversion out of 2theta.
void Edit_Wavelengths(bool& failed) { failed = !run_table(wavelengths); }

void Edit_Dtt1_Dtt2(bool& failed) { failed = !run_table(dtts); }

}  // namespace lumq_xspace
