// The two smoothing commands and their dialog 140.
#include <string>

#include "gui_kit.h"
#include "latx_gui_messages.h"
#include "latx_string_utilities.h"
#include "lumq_arith.h"
#include "lumq_graph_modes.h"
#include "lumq_graphics.h"
#include "lumq_profiles.h"
#include "lumq_smoothing.h"

namespace lumq_smoothing {

namespace lpr = lumq_profiles;
namespace lsu = latx_string_utilities;
using latx_gui_messages::Error_Message;

namespace {

constexpr int prompt = 1329, points = 1282, first_profile = 1020, all_profiles = 1021, new_profile = 1330,
              efficiency = 1647;

void register_dialog() {
  gui::WDialogRegister(
      {Smoothing_Dialog,
       "Smoothing / filtering",
       {{.id = prompt, .kind = gui::FieldStatic, .caption = " ", .width = 32},
        {.id = points, .kind = gui::FieldIntegerSpin, .caption = "Points", .text = "5", .low = 1.0, .high = 250.0},
        {.id = 1001, .kind = gui::FieldGroup, .caption = "Apply over"},
        {.id = first_profile, .kind = gui::FieldRadio, .caption = "First profile", .parent = 1001, .checked = true},
        {.id = all_profiles, .kind = gui::FieldRadio, .caption = "All profiles", .parent = 1001},
        {.id = new_profile, .kind = gui::FieldCheckBox, .caption = "Create a new smoothed profile", .checked = true},
        {.id = efficiency, .kind = gui::FieldCheckBox, .caption = "Efficiency file: Raw/Smoothed"},
        {.id = 1, .kind = gui::FieldPushButton, .caption = "OK", .default_button = true},
        {.id = 2, .kind = gui::FieldPushButton, .caption = "Cancel", .beside = true}}});
}

// Only the first ten characters count, trimmed, so that the kind compares equal to short names
// such as "DATA".
std::string kind_of(int i) { return lsu::trim(lpr::profile_refl(i).kind.substr(0, 10)); }

// A copy of profile 1 after the loaded ones, marked as smoothed; its slot, 0 when the store is full.
int new_smoothed_profile() {
  // Slots are numbered from 1, so the copy goes to the one just after the last loaded profile.
  const int n = lpr::nprof + 1;
  if (n > lpr::Max_Profiles) {
    Error_Message(lumq_arith::Store_Full_Message);
    return 0;
  }
  // The slot is cleared, then filled from profile 1, and only then relabelled; the copy would
  // otherwise overwrite the new kind and source name.
  lpr::Clear_Profile(lpr::profiles(n));
  lpr::Clear_Profile_Refl(lpr::profile_refl(n));
  lpr::Copy_Profile(lpr::profiles(1), lpr::profiles(n));
  lpr::Copy_Profile_Refl(lpr::profile_refl(1), lpr::profile_refl(n));
  lsu::assign_text(lpr::profile_refl(n).kind, "SMOO");
  lsu::assign_text(lpr::profile_refl(n).source_name, "<smoothing>");
  lsu::assign_text(lpr::profiles(n).title, "Smoothing Fourier of " + lsu::trim(lpr::profile_refl(1).source_name));
  // The count is raised last, once the slot is completely filled.
  lpr::nprof = n;
  return n;
}

// A view of the stored intensities of profile i, not a copy, so filtering it changes the profile.
// Its length is npts limited to the size of the array, and a negative count gives an empty view.
std::span<float> intensities(int i) {
  auto& y = lpr::profiles(i).y;
  const int n = std::min<int>(lpr::profiles(i).npts, static_cast<int>(y.size()));
  return {y.data(), static_cast<std::size_t>(std::max(n, 0))};
}

// The choices of the dialog when OK was pressed.
struct Choice {
  bool all = false;
  bool copy = true;
  bool write_efficiency = false;
  int window = 5;
};

// Shows the dialog until OK or Cancel; true with the choices on OK.
bool dialog_accepted(bool fourier, Choice& choice) {
  register_dialog();
  gui::WDialogLoad(Smoothing_Dialog);
  gui::WDialogPutString(prompt, fourier ? "No. points for Fourier window" : "Select order polynomial");
  // In this mode the radio buttons stay at their registered setting, the first profile, so the
  // choice cannot become all profiles.
  if (lumq_graph_modes::Mode_Is("single")) {
    gui::WDialogFieldState(first_profile, gui::FieldDisabled);
    gui::WDialogFieldState(all_profiles, gui::FieldDisabled);
  }
  // The polynomial filter has a fixed width of five points, so the number is of use to the Fourier
  // filter only.
  if (!fourier) {
    gui::WDialogFieldState(points, gui::FieldDisabled);
  }
  gui::WDialogShow(gui::DialogSemiModeless, gui::PlaceDefault, gui::PlaceDefault);
  // Field-changed messages are needed only while the dialog is up, to follow the radio buttons;
  // they are switched off again before it is unloaded.
  gui::WMessageAccept(gui::MsgFieldChanged, true);
  bool accepted = false;
  for (;;) {
    gui::MessageRecord m;
    const int kind = gui::WMessageWait(m);
    if (kind == gui::MsgNone) break;
    // Redraw requests are handled before the test on the window, as they may concern the plot
    // behind the dialog.
    if (kind == gui::MsgExpose) {
      lumq_graphics::Plot_Refresh_Overlay();
      continue;
    }
    if (m.win != Smoothing_Dialog) continue;
    gui::WDialogSelect(Smoothing_Dialog);
    // A new profile can be made from the first profile only, so the check box follows the radio
    // button: position 1 enables it, position 2 disables it.
    if (kind == gui::MsgFieldChanged && (m.value2 == first_profile || m.value2 == all_profiles)) {
      int position = 1;
      gui::WDialogGetRadioButton(first_profile, position);
      gui::WDialogFieldState(new_profile, position == 1 ? gui::FieldEnabled : gui::FieldDisabled);
    } else if (kind == gui::MsgPushButton && (m.value1 == 1 || m.value1 == 2)) {
      accepted = m.value1 == 1;
      break;
    } else if (kind == gui::MsgCloseRequest) {
      break;
    }
  }
  // The fields have to be read before the dialog is unloaded. On Cancel or closing, the caller's
  // choice keeps its defaults.
  if (accepted) {
    int position = 1, ticked = 1, saved = 0;
    gui::WDialogGetRadioButton(first_profile, position);
    gui::WDialogGetCheckBox(new_profile, ticked);
    gui::WDialogGetCheckBox(efficiency, saved);
    gui::WDialogGetInteger(points, choice.window);
    choice.all = position == 2;
    choice.copy = ticked == 1;
    choice.write_efficiency = saved == 1;
  }
  gui::WMessageAccept(gui::MsgFieldChanged, false);
  gui::WDialogUnload(Smoothing_Dialog);
  return accepted;
}

// This test and plain_data are not opposites: a profile of some other kind passes the polynomial
// filter but is refused by the Fourier one.
bool refinement_result(int i) { return kind_of(i) == "PRF" || kind_of(i) == "MONO"; }
bool plain_data(int i) { return kind_of(i) == "DATA" || kind_of(i) == "SMOO"; }

}  // namespace

void Polynomial_Smoothing() {
  Choice choice;
  // The dialog comes first, so it is shown even with no profile loaded; OK then does nothing.
  if (!dialog_accepted(false, choice) || lpr::nprof < 1) return;
  if (choice.all) {
    for (int i = 1; i <= lpr::nprof; ++i) {
      // A refused profile is reported and skipped, and the loop goes on with the rest.
      if (refinement_result(i))
        Error_Message("Profile " + lsu::trim(lpr::profile_refl(i).source_name) + "\ris of PRF type. It will be ignored");
      else
        Smooth_5Points(intensities(i));
    }
    return;
  }
  if (refinement_result(1)) {
    Error_Message("Operation not permitted over this profile type");
    return;
  }
  // A target of 0 means that the store was full; new_smoothed_profile has already shown the
  // message, so nothing more is said.
  const int target = choice.copy ? new_smoothed_profile() : 1;
  if (target > 0) Smooth_5Points(intensities(target));
}

void Fourier_Smoothing() {
  Choice choice;
  if (!dialog_accepted(true, choice) || lpr::nprof < 1) return;
  // The limits repeat those of the spin field, so the filter gets a window from 1 to 250 whatever
  // the field returned.
  if (choice.window < 1 || choice.window > 250) {
    Error_Message("Incorrect value of parameter ");
    return;
  }
  const float w = static_cast<float>(choice.window);
  if (choice.all) {
    for (int i = 1; i <= lpr::nprof; ++i) {
      if (plain_data(i))
        Fourier_Filter(intensities(i), static_cast<int>(intensities(i).size()), w);
      else
        Error_Message("Profile " + lsu::trim(lpr::profile_refl(i).source_name) +
                      "\ris not of DATA type. It will be ignored");
    }
    return;
  }
  if (!plain_data(1)) {
    Error_Message("Operation not permitted over this profile type");
    return;
  }
  // Smoothing in place overwrites the raw intensities, so no ratio of raw to smoothed can be
  // formed and the efficiency box has no effect here.
  if (!choice.copy) {
    Fourier_Filter(intensities(1), static_cast<int>(intensities(1).size()), w);
    return;
  }
  const int target = new_smoothed_profile();
  if (target == 0) return;
  Fourier_Filter(intensities(target), static_cast<int>(intensities(target).size()), w);
  if (!choice.write_efficiency) return;
  // Profile 1 still holds the raw intensities, as only its copy was filtered, so the ratio is
  // taken point by point between the two.
  std::vector<float> ratio(intensities(1).size());
  for (std::size_t j = 0; j < ratio.size(); ++j) {
    const float smoothed = intensities(target)[j];
    // A smoothed value of zero or below would give an infinite or negative ratio, so such a point
    // gets the neutral 1. Otherwise raw 120 over smoothed 100 gives 1.2.
    ratio[j] = smoothed <= 0.0f ? 1.0f : intensities(1)[j] / smoothed;
  }
  std::string message;
  // The first array is all zeros and as long as the ratios. The text in message is shown only when
  // the call reports failure.
  if (!lumq_arith::Write_Efficiency_File(std::vector<float>(ratio.size(), 0.0f), ratio, message))
    Error_Message(message);
}

}  // namespace lumq_smoothing
