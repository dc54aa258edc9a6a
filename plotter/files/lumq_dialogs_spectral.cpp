// The dialog of the spectral-line wavelengths.
#include "lumq_dialogs_spectral.h"

#include <cmath>
#include <limits>
#include <string>

#include "gui_kit.h"
#include "latx_gui_messages.h"
#include "latx_string_utilities.h"
#include "lumq_main_state.h"
#include "lumq_profiles.h"

namespace lumq_dialogs {

namespace {

constexpr int anode_list = 1712, grid = 1713;
// Shared by the column and by each value put into it, so all cells show five decimals, as in
// 1.54059.
const char* const cell_format = "(f8.5)";

// The options must stay in the order of Anode_Lines with "User define" before them, because
// show_entry and SpectralLines_Settings convert between the two by an offset of 2.
void register_dialog() {
  gui::DialogTable t{Spectral_Dialog, "Wavelengths for Spectral Lines", {}};
  t.fields = {{.id = anode_list, .kind = gui::FieldCombo, .caption = "Wavelength:",
               .options = {"User define", "Cr", "Fe", "Cu", "Mo", "Ag", "Co", "Ni"}, .option = 1},
              {.id = grid, .kind = gui::FieldGrid, .height = 4,
               .columns = {{.kind = gui::FieldReal, .heading = "Lambda", .width = 10, .format = cell_format}},
               .rows = 4, .max_rows = 4, .row_labels = {"K-alpha1", "K-alpha2", "K-beta", "L-alpha1 (W)"}},
              {.id = 1, .kind = gui::FieldPushButton, .caption = "OK", .default_button = true},
              {.id = 2, .kind = gui::FieldPushButton, .caption = "Cancel", .beside = true}};
  gui::WDialogRegister(t);
}

// Entry 1 clears the grid, an anode's entry shows its lines; the tungsten line always.
void show_entry(int entry) {
  // List entries count from 1 and the first is "User define", so entry 4 (Cu) reads Anode_Lines[2]
  // and shows 1.54059, 1.54431 and 1.39220. The bounds also keep an entry outside the list from
  // indexing the table.
  if (entry >= 2 && entry <= 8) {
    const Anode& a = Anode_Lines[entry - 2];
    gui::WGridPutCellReal(grid, 1, 1, a.kalpha1, cell_format);
    gui::WGridPutCellReal(grid, 1, 2, a.kalpha2, cell_format);
    gui::WGridPutCellReal(grid, 1, 3, a.kbeta, cell_format);
  } else {
    // Clearing empties the tungsten row as well, which is why that row is written after both
    // branches and not before them.
    gui::WDialogClearField(grid);
  }
  gui::WGridPutCellReal(grid, 1, 4, Tungsten_Lalpha1, cell_format);
  gui::WGridStateCell(grid, 1, 4, gui::FieldReadOnly);
}

// Reads rows 1 to 3 into profile 1; false, with the message shown, when they cannot be kept.
bool store() {
  auto& p = lumq_profiles::profiles(1);
  // K-beta, the third row, goes to conv(4). conv(3) is not touched by this dialog.
  float* const into[] = {&p.conv(1), &p.conv(2), &p.conv(4)};
  // The result is dropped on purpose: an error left by an earlier call should not be taken for an
  // unreadable cell in the loop below.
  gui::WKitLastError();
  bool unreadable = false;
  for (int row = 1; row <= 3; ++row) {
    std::string text;
    gui::WGridGetCellString(grid, 1, row, text);
    double value = 0.0;
    if (latx_string_utilities::trim(text).empty()) continue;  // an empty cell keeps the stored value
    gui::WGridGetCellReal(grid, 1, row, value);
    if (gui::WKitLastError() != gui::ErrNone || !std::isfinite(value)) {
      unreadable = true;
      continue;
    }
    *into[row - 1] = static_cast<float>(value);
  }
  // Reported after the loop, so several bad cells give one message.
  if (unreadable) {
    latx_gui_messages::Error_Message("Some values were undefined");
    return false;
  }
  // The stored values are tested, not the cells, so an empty cell that keeps a stored zero is
  // refused too. The negated comparison also catches NaN, which a plain "less than or equal" test
  // would let through.
  for (const float* v : into)
    if (!(*v > std::numeric_limits<float>::min())) {
      latx_gui_messages::Error_Message("One or more values were zeros!");
      return false;
    }
  return true;
}

}  // namespace

void SpectralLines_Settings() {
  namespace lms = lumq_main_state;
  register_dialog();
  gui::WDialogLoad(Spectral_Dialog);
  const float lambda = lumq_profiles::profiles(1).conv(1);
  int entry = 1;
  // The list opens on the first anode whose K-alpha1 is within 0.01 of the stored wavelength:
  // 1.5406 matches Cu at k = 2 and gives entry 4. With no match it stays at 1, so the three cells
  // open empty, and pressing OK on them keeps the stored wavelengths.
  if (lambda > 0.05f)
    for (std::size_t k = 0; k < Anode_Lines.size() && entry == 1; ++k)
      if (std::abs(Anode_Lines[k].kalpha1 - lambda) <= 0.01f) entry = static_cast<int>(k) + 2;
  gui::WDialogPutOption(anode_list, entry);
  show_entry(entry);
  gui::WDialogShow(gui::DialogSemiModeless);
  // Field changes are accepted only while this dialog is open, and they are switched off again
  // after the loop, whichever button ended it.
  gui::WMessageAccept(gui::MsgFieldChanged, true);
  for (;;) {
    lms::Take_Next_Message();
    if (lms::Current_Window != Spectral_Dialog) continue;
    gui::WDialogSelect(Spectral_Dialog);
    const int kind = lms::Current_Message_Kind, v1 = lms::Current_Message.value1;
    if (kind == gui::MsgCloseRequest || (kind == gui::MsgPushButton && v1 == 2)) break;
    if (kind == gui::MsgPushButton && v1 == 1) {
      // A refused store leaves the dialog open so that the cells can be corrected.
      if (store()) break;
      continue;
    }
    // Both values of the message must name the anode list. Changes that involve another field are
    // ignored, so they do not overwrite typed wavelengths.
    if (kind == gui::MsgFieldChanged && v1 == anode_list && lms::Current_Message.value2 == anode_list) {
      int chosen = 1;
      gui::WDialogGetMenu(anode_list, chosen);
      show_entry(chosen);
    }
  }
  gui::WMessageAccept(gui::MsgFieldChanged, false);
  gui::WDialogUnload(Spectral_Dialog);
}

}  // namespace lumq_dialogs
