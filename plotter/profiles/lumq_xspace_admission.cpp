// The present X space, its axis titles, and the admission of a new profile.
#include <array>
#include <string>

#include "gui_kit.h"
#include "latx_string_utilities.h"
#include "lumq_xspace.h"

namespace lumq_xspace {

namespace lsu = latx_string_utilities;

namespace {

// Entries of the "X space" menu.
enum Xspace_Command : int {
  Cmd_2theta = 40042,
  Cmd_Tof = 40043,
  Cmd_Dspace = 40017,
  Cmd_Qspace = 40089,
  Cmd_Sspace = 40081,
  Cmd_Wavelength = 40087,
  Cmd_Dtt = 40088,
};

// Built from the byte codes, so the axis titles do not depend on the encoding this source is saved
// in.
const std::string micro(1, static_cast<char>(181));
const std::string angstrom(1, static_cast<char>(197));

// One X space: the entry checked, the titles and the entries enabled.
struct Xspace_Row {
  // Compared exactly with the trimmed Present_Xspace, so case and spelling must match the names
  // tested elsewhere in this namespace.
  const char* name;
  int checked;  // 0: none
  std::string x_title;
  std::string y_title;
  // Rows that list fewer than four entries leave the rest at 0, and Set_Axis_Titles skips those
  // zeros.
  std::array<int, 4> enabled;  // 0: none
};

// Builds the table once, on the first call, and hands out the same object afterwards. The
// wavelength entry is enabled only in 2theta and the dtt entry only in TOF, the two spaces where
// Change_Xspace asks for those constants before converting. Mono and the general abscissas enable
// nothing, because no conversion leads out of them.
const std::array<Xspace_Row, 12>& xspace_rows() {
  static const std::array<Xspace_Row, 12> rows = {{
      {"2theta", Cmd_2theta, "2theta (deg)", "Intensity (arb. units)", {Cmd_Wavelength, Cmd_Dspace, Cmd_Qspace, Cmd_Sspace}},
      {"TOF", Cmd_Tof, "TOF (" + micro + "sec)", "Intensity (arb. units)", {Cmd_Dtt, Cmd_Dspace, Cmd_Qspace, Cmd_Sspace}},
      {"mono", 0, "sin(theta)/lambda", "Fcalc. - Fobs.", {}},
      {"d-space", Cmd_Dspace, "d-spacing (" + angstrom + ")", "Intensity (arb. units)", {Cmd_Dspace, Cmd_Qspace, Cmd_Sspace}},
      {"q-space", Cmd_Qspace, "Q (" + angstrom + "-1)", "Intensity (arb. units)", {Cmd_Dspace, Cmd_Qspace, Cmd_Sspace}},
      {"s-space", Cmd_Sspace, "s (" + angstrom + "-1)", "Intensity (arb. units)", {Cmd_Dspace, Cmd_Qspace, Cmd_Sspace}},
      {"Lambda", 0, "Lambda", "F(Lambda)", {}},
      {"Energy", 0, "Energy", "F(Energy).", {}},
      {"Frequency", 0, "Frequency", "F(Frequency)", {}},
      {"Temperature", 0, "Temperature", "F(Temperature)", {}},
      {"Time", 0, "Time", "F(time)", {}},
      {"Distance", 0, "Distance(R) (Angstroms)", "G(R)", {}},
  }};
  return rows;
}

// These six names must agree with the general rows of xspace_rows: a name known only here could
// become the present X space, but Set_Axis_Titles would find no row for it and keep the old
// titles.
bool is_general(const std::string& name) {
  for (const char* g : {"Lambda", "Energy", "Temperature", "Frequency", "Time", "Distance"})
    if (name == g) return true;
  return false;
}

std::string two_lines(const std::string& first, const std::string& second) { return first + "\r" + second; }

const char* const merge_spaces = "It is not possible to merge different x-spaces";
const char* const no_conversion = "conversion of xspace is not permitted";

std::string unknown_variable(const std::string& scat_var) { return "Unknown scattering variable: " + scat_var; }

// The refusal of a profile of scattering variable sv in the X space 2theta, TOF or mono; blank
// when it is accepted.
std::string angle_space_refusal(const std::string& present, const std::string& sv) {
  // A further profile of the same variable is accepted in 2theta and TOF without a conversion.
  // Mono is kept out of this shortcut so that it reaches the last branch, where a second
  // integrated-intensity profile gets its own refusal.
  if (sv == present && present != "mono") return "";
  if (present == "2theta") {
    if (sv == "TOF")
      return two_lines("Present space: 2theta, file in TOF,", "It is not possible to merge different scattering variables ");
    if (sv == "mono") return two_lines("Present Space: 2theta, file type Integrated Intensity,", no_conversion);
    if (is_general(sv)) return two_lines("Present Space: 2theta, file type: General Abcisa,", merge_spaces);
  } else if (present == "TOF") {
    if (sv == "2theta")
      return two_lines("Present space: TOF, file in 2theta,", "It is not possible to merge different scattering variables");
    if (sv == "mono") return two_lines("Present space: TOF, file type Integrated Intensity,", no_conversion);
    if (is_general(sv)) return two_lines("Present Space: TOF, file type: General Abcisa,", merge_spaces);
  } else {
    if (sv == "2theta") return two_lines("Present space: Integrated Intensity, file in 2theta,", no_conversion);
    if (sv == "TOF") return two_lines("Present space: Integrated Intensity, file in TOF,", no_conversion);
    if (sv == "mono")
      return two_lines("Present space: Integrated Intensity, file type Integrated Intensity,",
                       "only one profile of type Integrated Intensity can be plotted at same time");
    if (is_general(sv)) return two_lines("Present Space: Integrated Intensity, file type: General Abcisa,", merge_spaces);
  }
  // Reached by a variable that fits no case above, for instance "d-space", which is an X space but
  // not a scattering variable. The text is not empty, so the caller refuses the profile.
  return unknown_variable(sv);
}

// The refusal of a profile in the general X space P; blank when it is accepted.
std::string general_space_refusal(const std::string& present, const std::string& sv) {
  // Only the identical abscissa can be merged: with "Energy" present another "Energy" profile
  // passes, while a "Time" profile falls to the is_general test below and is refused.
  if (sv == present) return "";
  if (sv == "2theta") return two_lines("Present space: " + present + ", file in 2Theta,", merge_spaces);
  if (sv == "TOF") return two_lines("Present space: " + present + ", file in TOF,", merge_spaces);
  if (sv == "mono") return two_lines("Present Space: " + present + ", file type Integrated Intensity ", merge_spaces);
  if (is_general(sv)) return two_lines("Present Space: " + present + ", file type General Abcisa ", merge_spaces);
  return unknown_variable(sv);
}

// The refusal of a profile in d, Q or s that cannot be converted (integrated intensities, a
// general abscissa, an unknown variable).
std::string reciprocal_space_refusal(const std::string& present, const std::string& sv) {
  // The caller has already dealt with 2theta and TOF, so this function has no accepting case and
  // does not return a blank text. The last return of this branch stands for s-space, the one
  // present space left after d and Q.
  if (sv == "mono") {
    if (present == "d-space")
      return two_lines("Present space: d-spacing, file type Integrated Intensity,",
                       "only a single Integrated Intensity type is allowed at the same time");
    if (present == "q-space")
      return two_lines("Present Space: q-space, file type Integrated Intensity ,",
                       "only one profile of type Integrated Intensity is allowed at same time");
    return two_lines("Present Space: s-space, file type Integrated Intensity,",
                     "only one Integrated Intensity pattern is allowed at the same time");
  }
  if (is_general(sv)) {
    const std::string name = present == "d-space" ? "d-spacing" : present;
    return two_lines("Present Space: " + name + ", file type: General Abcisa,", merge_spaces);
  }
  return unknown_variable(sv);
}

// The dialog that asks for a missing constant of one profile.
void register_constant_dialog(int dialog, bool time_of_flight) {
  // The field numbers are the link to ask_constant, which fills and reads 1314, or 1316 and 1317,
  // and puts the file name in 1315; a number changed here must change there too. Button 1 is the
  // only exit taken as a confirmation.
  gui::DialogTable table{dialog, time_of_flight ? "Set dtt1/dtt2 to..." : "Set lambda to...", {}};
  table.fields.push_back({.id = 1315, .kind = gui::FieldText, .caption = "Filename :", .width = 40,
                          .state = gui::FieldReadOnly});
  if (time_of_flight) {
    table.fields.push_back({.id = 1316, .kind = gui::FieldReal, .caption = "dtt1 :", .format = "(F12.4)", .width = 12});
    table.fields.push_back({.id = 1317, .kind = gui::FieldReal, .caption = "dtt2 :", .format = "(F12.4)", .width = 12});
  } else {
    table.fields.push_back({.id = 1314, .kind = gui::FieldReal, .caption = "Lambda :", .low = 0.0, .high = 50.0,
                            .format = "(F10.4)", .width = 12});
  }
  table.fields.push_back({.id = 1320, .kind = gui::FieldStatic,
                          .caption = "The value stays with this file only: a file that is not loaded takes it away."});
  table.fields.push_back({.id = 1, .kind = gui::FieldPushButton, .caption = "OK", .default_button = true});
  table.fields.push_back({.id = 2, .kind = gui::FieldPushButton, .caption = "Cancel", .beside = true});
  gui::WDialogRegister(table);
}

// Asks for the missing lambda1 (dtt1 and dtt2) of the profile; false with the message when the
// load is cancelled or the value stays invalid.
bool ask_constant(Diffraction_Pattern& p, const Profile_Refl_Type& r, bool time_of_flight, std::string& message) {
  const std::string file = lsu::trim(r.source_name);
  // One test serves before and after the dialog. It captures the profile by reference, so the
  // second call sees the typed value, and it writes message only when the constant is invalid.
  const auto check = [&](bool& invalid) {
    if (time_of_flight)
      Check_Profile_Dtt1(p, file, invalid, message);
    else
      Check_Profile_Lambda(p, file, invalid, message);
  };
  bool invalid = false;
  check(invalid);
  // A constant already above 0 skips the dialog, so a file that brings its own wavelength or dtt1
  // is loaded without a question.
  if (!invalid) return true;
  const int dialog = time_of_flight ? Dtt_Dialog : Lambda_Dialog;
  register_constant_dialog(dialog, time_of_flight);
  gui::WDialogLoad(dialog);
  gui::WDialogPutString(1315, file);
  if (time_of_flight) {
    gui::WDialogPutReal(1316, p.conv(1));
    gui::WDialogPutReal(1317, p.conv(2));
  } else {
    gui::WDialogPutReal(1314, p.conv(1));
  }
  gui::WDialogShow(gui::DialogModal);
  // Seeded with the current constant, which is therefore kept if the read leaves the variable
  // untouched.
  double value = p.conv(1);
  gui::WDialogGetReal(time_of_flight ? 1316 : 1314, value);
  p.conv(1) = static_cast<float>(value);
  if (time_of_flight) {
    value = p.conv(2);
    gui::WDialogGetReal(1317, value);
    p.conv(2) = static_cast<float>(value);
  }
  // The typed values are in the profile by now even if the user cancelled; returning false leaves
  // the caller's refused at true, so such a profile must not stay in the store. Any exit other
  // than button 1 counts as a cancel.
  const bool cancelled = gui::WDialogExitButton() != 1;
  gui::WDialogUnload(dialog);
  if (cancelled) {
    message = "Load profile cancelled";
    return false;
  }
  // OK alone is not enough: if 0 was typed, this second test sets the message and the load is
  // refused.
  check(invalid);
  return !invalid;
}

// Converts a 2theta or TOF profile into the present d, Q or s space.
void convert_into_present(Diffraction_Pattern& p, Profile_Refl_Type& r, const std::string& present, bool tof) {
  // d is the common stage of both variables, so this step must come first: a TOF profile entering
  // q-space runs Convert_TOF_To_D and then Convert_D_To_Q, which expects points in d. With d-space
  // present neither later test matches and the points stay in d.
  if (tof)
    Convert_TOF_To_D(p, r);
  else
    Convert_2theta_To_D(p, r);
  if (present == "q-space") Convert_D_To_Q(p, r);
  if (present == "s-space") Convert_D_To_S(p, r);
}

}  // namespace

void Set_Axis_Titles(const std::string& xspace, const std::optional<std::string>& kind,
                     const std::optional<std::string>& caption) {
  lsu::assign_text(Present_Xspace, lsu::trim(xspace));
  // The row found below only switches things on, so marks and entries are reset first; otherwise
  // the mark of the previous space would remain beside the new one. The 2theta and TOF entries
  // lose their marks here but their enabled state is not touched.
  for (const int id : {Cmd_2theta, Cmd_Tof, Cmd_Dspace, Cmd_Qspace, Cmd_Sspace})
    gui::WMenuSetState(id, gui::MenuChecked, 0);
  for (const int id : {Cmd_Dspace, Cmd_Qspace, Cmd_Sspace, Cmd_Wavelength, Cmd_Dtt})
    gui::WMenuSetState(id, gui::MenuEnabled, 0);
  const std::string present = lsu::trim(Present_Xspace);
  for (const Xspace_Row& row : xspace_rows()) {
    if (present != row.name) continue;
    if (row.checked) gui::WMenuSetState(row.checked, gui::MenuChecked, 1);
    lsu::assign_text(X_Axis_Title, row.x_title);
    // A blank caption would blank the title, which is why Check_Profile_Xspace passes one only
    // when legend_x holds text.
    if (caption) lsu::assign_text(X_Axis_Title, lsu::trim(*caption));
    // Only the presence of kind counts; its text is not examined.
    lsu::assign_text(Y_Axis_Title, present == "Distance" && kind ? std::string("G(R) x 1000") : row.y_title);
    for (const int id : row.enabled)
      if (id) gui::WMenuSetState(id, gui::MenuEnabled, 1);
    return;
  }
}

void Check_Profile_Lambda(const Diffraction_Pattern& p, const std::string& file_name, bool& invalid,
                          std::string& message) {
  // The negated comparison also catches a NaN, which a test for conv(1) <= 0 would let through. A
  // valid value leaves message as it was.
  invalid = !(p.conv(1) > 0.0f);
  if (invalid) message = two_lines("lambda<=0 - Value incorrect for " + lsu::trim(file_name), "Operation cancelled.");
}

void Check_Profile_Dtt1(const Diffraction_Pattern& p, const std::string& file_name, bool& invalid,
                        std::string& message) {
  // conv(1) holds dtt1 for a time-of-flight profile. dtt2 is not tested, so a zero or negative
  // dtt2 passes.
  invalid = !(p.conv(1) > 0.0f);
  if (invalid) message = two_lines("vtt1 <= 0 - Value incorrect for " + lsu::trim(file_name), "Operation cancelled.");
}

void Check_Profile_Xspace(Diffraction_Pattern& p, Profile_Refl_Type& r, bool& refused, std::string& message) {
  // Starts as refused, so the early returns below need only see to the message; an accepting path
  // has to clear the flag itself.
  refused = true;
  const std::string sv = lsu::trim(p.scat_var);
  const std::string present = lsu::trim(Present_Xspace);
  // The first profile decides the X space by its own variable, and none of its points are
  // converted.
  if (present == "----") {
    if (sv == "2theta" || sv == "TOF" || sv == "mono") {
      Set_Axis_Titles(sv);
    } else if (is_general(sv)) {
      // A general abscissa with its own caption keeps it: a "Temperature" profile whose legend_x
      // is "T (K)" shows that instead of the table's title.
      if (lsu::is_blank(p.legend_x))
        Set_Axis_Titles(sv);
      else
        Set_Axis_Titles(sv, std::nullopt, lsu::trim(p.legend_x));
    } else {
      // Present_Xspace still holds "----" after this return, so the next profile can set the X
      // space.
      message = unknown_variable(sv);
      return;
    }
    refused = false;
    message = "noerror";
    return;
  }
  if (present == "2theta" || present == "TOF" || present == "mono") {
    message = angle_space_refusal(present, sv);
  } else if (present == "d-space" || present == "q-space" || present == "s-space") {
    // Both variables can be brought to d, so they are admitted side by side here, although in
    // 2theta or TOF each refuses the other.
    if (sv == "2theta" || sv == "TOF") {
      const bool tof = sv == "TOF";
      // Must precede the conversion, which works from lambda1 or dtt1. On failure the message is
      // already set and refused is still true.
      if (!ask_constant(p, r, tof, message)) return;
      convert_into_present(p, r, present, tof);
      refused = false;
      return;
    }
    message = reciprocal_space_refusal(present, sv);
    return;
  } else if (is_general(present)) {
    message = general_space_refusal(present, sv);
  } else {
    message = "Lumeo in unknown X-space ";
    return;
  }
  // A blank text from the two refusal functions means acceptance. The branch for d, Q and s does
  // not get here, as it returns by itself.
  if (!message.empty()) return;
  refused = false;
  message = "noerror";
}

}  // namespace lumq_xspace
