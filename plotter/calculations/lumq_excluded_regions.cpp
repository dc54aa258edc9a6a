// The administration and the insertion dialogs of the excluded regions.
#include "lumq_excluded_regions.h"

#include <algorithm>
#include <vector>

#include "gui_kit.h"
#include "latx_gui_messages.h"
#include "latx_string_utilities.h"
#include "lumq_graphics.h"
#include "lumq_profiles.h"
#include "runtime_format.h"

namespace lumq_excluded_regions {

namespace lpr = lumq_profiles;
namespace lsu = latx_string_utilities;
namespace rf = runtime_format;
using latx_gui_messages::Error_Message;

namespace {

// next_button hands these ids back unchanged and the loop of Admin_Excluded_Regions tells the
// actions apart by them. The value 1 of return_button is also the OK button of the insertion
// dialog; the two do not clash because each loop waits on its own dialog.
constexpr int return_button = 1, insert_button = 1324, delete_button = 1322, delete_all_button = 1323;
constexpr int from_field = 1225, to_field = 1224, profiles_grid = 1228, select_all = 1332, deselect_all = 1333;

// Both public dialog routines call this before WDialogLoad, because the insertion can also be
// started without the administration. The tables are then registered a second time when the
// insertion is opened from the administration.
void register_dialogs() {
  gui::WDialogRegister({Admin_Dialog,
                        "Admin. Excluded Regions",
                        {{.id = Regions_Tree, .kind = gui::FieldTree, .width = 48, .height = 16},
                         {.id = return_button, .kind = gui::FieldPushButton, .caption = "Return", .default_button = true},
                         {.id = insert_button, .kind = gui::FieldPushButton, .caption = "Insert", .beside = true},
                         {.id = delete_button, .kind = gui::FieldPushButton, .caption = "Delete", .beside = true},
                         {.id = delete_all_button, .kind = gui::FieldPushButton, .caption = "Delete all",
                          .beside = true}}});
  // The order of the columns fixes the numbers 1, 2 and 3 by which the WGrid calls of
  // Insert_Excluded_Region address file name, kind and tick.
  gui::DialogField grid{.id = profiles_grid, .kind = gui::FieldGrid, .parent = 1001, .height = 10};
  grid.columns = {{.kind = gui::FieldText, .heading = "File name", .width = 36},
                  {.kind = gui::FieldText, .heading = "Kind", .width = 8},
                  {.kind = gui::FieldCheckBox, .heading = "Add", .width = 5}};
  grid.max_rows = 300;
  gui::WDialogRegister(
      {Insert_Dialog,
       "Add exclude region",
       {{.id = from_field, .kind = gui::FieldReal, .caption = "New excluded region:  from", .format = "(F10.2)",
         .width = 10},
        {.id = to_field, .kind = gui::FieldReal, .caption = "to", .beside = true, .format = "(F10.2)", .width = 10},
        {.id = 1001, .kind = gui::FieldGroup, .caption = "Profiles"},
        grid,
        {.id = select_all, .kind = gui::FieldPushButton, .caption = "Selec all"},
        {.id = deselect_all, .kind = gui::FieldPushButton, .caption = "Deselect all", .beside = true},
        {.id = 1, .kind = gui::FieldPushButton, .caption = "OK", .default_button = true},
        {.id = 2, .kind = gui::FieldPushButton, .caption = "Cancel", .beside = true}}});
}

std::string file_name(int k) { return lsu::trim(lpr::profile_refl(k).source_name); }

// The push button (or close box: -1) that ends the wait of a dialog; the main window's picture
// is put back on a repaint meanwhile. 0 when the kit has stopped.
int next_button(int dialog) {
  // Messages of other windows are dropped, but the repaint is served before that filter, since the
  // exposed window need not be the dialog. The dialog is selected again before returning so that
  // the field calls of the caller act on it.
  for (;;) {
    gui::MessageRecord m;
    const int kind = gui::WMessageWait(m);
    // The callers treat 0 and -1 alike as leaving the dialog; without this exit the loop would
    // spin once no more messages come.
    if (kind == gui::MsgNone) return 0;
    if (kind == gui::MsgExpose) lumq_graphics::Plot_Refresh_Overlay();
    if (m.win != dialog) continue;
    gui::WDialogSelect(dialog);
    if (kind == gui::MsgCloseRequest) return -1;
    if (kind == gui::MsgPushButton) return m.value1;
  }
}

bool confirmed(const std::string& question) {
  gui::WMessageBox(gui::BoxOkCancel, gui::IconQuestion, 1, question, "Confirmation....");
  // An exit by anything but button 1 counts as a refusal, so the callers delete nothing.
  return gui::WDialogExitButton() == 1;
}

void clear_regions(int k) {
  lpr::Profile_Refl_Type& r = lpr::profile_refl(k);
  r.nexcl = 0;
  r.excl_low.fill(0.0f);
  r.excl_high.fill(0.0f);
}

// Closes the gap by moving the later regions down one place. With nexcl = 4 and j = 2, region 3
// goes to 2 and 4 to 3, then nexcl becomes 3. The old slot 4 keeps its values but lies beyond the
// count. The caller must ensure 1 <= j <= nexcl.
void delete_region(int k, int j) {
  lpr::Profile_Refl_Type& r = lpr::profile_refl(k);
  for (int m = j; m < r.nexcl; ++m) {
    r.excl_low(m) = r.excl_low(m + 1);
    r.excl_high(m) = r.excl_high(m + 1);
  }
  --r.nexcl;
}

// The dialog's tree rebuilt and the plot redrawn after a change.
void show_change() {
  Fill_Excluded_Regions_Tree();
  lumq_graphics::Plot_Draw_Mode();
}

// "Delete" on the selected tree item.
void delete_selected() {
  // Stays negative if the tree reports no selection, which the test below rejects.
  int id = -1;
  gui::WDialogTreeSelected(Regions_Tree, id);
  // Undoes the numbering of the tree: item 2003 gives profile 2 and region 3, item 2000 gives j =
  // 0, the profile itself.
  const int k = id / Item_Base, j = id % Item_Base;
  // The range of k is tested before profile_refl(k) is reached. A profile without regions ends
  // here too, so its No_Region child never leads to a question.
  if (id < 0 || k < 1 || k > lpr::nprof || lpr::profile_refl(k).nexcl == 0) return;
  if (j >= 1 && j <= lpr::profile_refl(k).nexcl) {
    if (!confirmed("Do you want to delete the excluded region\rNo " + lsu::trim(rf::format_line("(I3)", j)) +
                   " of profile: " + file_name(k) + " ?"))
      return;
    delete_region(k, j);
  } else if (j == 0) {
    if (!confirmed("Do you want to delete ALL excluded regions\rof profile: " + file_name(k) + " ?")) return;
    clear_regions(k);
  } else {
    return;
  }
  show_change();
}

}  // namespace

void Fill_Excluded_Regions_Tree() {
  gui::WDialogSelect(Admin_Dialog);
  gui::WDialogTreeClear(Regions_Tree);
  for (int k = 1; k <= lpr::nprof; ++k) {
    const int item = k * Item_Base;
    // Each profile is placed after the item of the one before it; for k = 1 that reference is 0,
    // which belongs to no profile. The profile item must exist before its children are attached
    // below.
    gui::WDialogTreeInsert(Regions_Tree, item, file_name(k), (k - 1) * Item_Base, gui::TreeAfter);
    const lpr::Profile_Refl_Type& r = lpr::profile_refl(k);
    if (r.nexcl == 0) gui::WDialogTreeInsert(Regions_Tree, item + No_Region, "No excluded regions", item, gui::TreeChild);
    for (int j = 1; j <= r.nexcl; ++j) {
      // The label is joined piece by piece, with trailing blanks trimmed and the spacing left to
      // the padding of F12.4: region 1 from 10 to 12.5 reads "( 1)     10.0000 /     12.5000".
      const std::string a = "(" + rf::format_line("(I2)", j) + ") ";
      const std::string b = lsu::trim(a) + rf::format_line("(F12.4)", r.excl_low(j)) + " /";
      const std::string c = lsu::trim(b) + rf::format_line("(F12.4)", r.excl_high(j));
      gui::WDialogTreeInsert(Regions_Tree, item + j, lsu::trim(c), item, gui::TreeChild);
    }
  }
}

void Admin_Excluded_Regions() {
  register_dialogs();
  gui::WDialogLoad(Admin_Dialog);
  Fill_Excluded_Regions_Tree();
  gui::WDialogShow(gui::DialogSemiModeless, gui::PlaceDefault, gui::PlaceDefault);
  for (;;) {
    const int button = next_button(Admin_Dialog);
    if (button == return_button || button <= 0) break;
    if (button == delete_button) {
      delete_selected();
    } else if (button == delete_all_button) {
      if (!confirmed("Do you want to delete ALL excluded regions\rof ALL profiles?")) continue;
      for (int k = 1; k <= lpr::nprof; ++k) clear_regions(k);
      show_change();
    } else if (button == insert_button) {
      // Starts as a failure; only a completed insertion turns it to 0. The proposed range 0 to 0
      // is refused as it stands, so the user has to type one.
      int status = -1;
      std::string message;
      Insert_Excluded_Region(0.0f, 0.0f, status, message);
      // The insertion loaded and unloaded a dialog of its own, so this one is made current again.
      gui::WDialogSelect(Admin_Dialog);
      if (status == 0)
        show_change();
      else if (lsu::trim(message) != "Cancelled")
        Error_Message(lsu::trim(message));
    }
  }
  gui::WDialogSelect(Admin_Dialog);
  gui::WDialogUnload(Admin_Dialog);
}

void Insert_Excluded_Region(float x1, float x2, int& status, std::string& message) {
  register_dialogs();
  gui::WDialogLoad(Insert_Dialog);
  gui::WGridRows(profiles_grid, lpr::nprof);
  // A range given from right to left is turned round here, so that the fields open in ascending
  // order.
  gui::WDialogPutReal(from_field, std::min(x1, x2));
  gui::WDialogPutReal(to_field, std::max(x1, x2));
  gui::WGridStateColumn(profiles_grid, 1, gui::FieldReadOnly);
  gui::WGridStateColumn(profiles_grid, 2, gui::FieldReadOnly);
  for (int i = 1; i <= lpr::nprof; ++i) {
    gui::WGridLabelRow(profiles_grid, i, lsu::trim(rf::format_line("(I4)", i)));
    gui::WGridPutCellString(profiles_grid, 1, i, file_name(i));
    gui::WGridPutCellString(profiles_grid, 2, i, lsu::trim(lpr::profile_refl(i).kind.substr(0, 10)));
    gui::WGridPutCellCheckBox(profiles_grid, 3, i, 0);
  }
  gui::WDialogShow(gui::DialogSemiModeless, gui::PlaceDefault, gui::PlaceDefault);
  // Set before the waiting loop, so that each early return below reports a failure and only has to
  // supply the message.
  status = -1;
  for (;;) {
    const int button = next_button(Insert_Dialog);
    if (button == select_all || button == deselect_all) {
      for (int i = 1; i <= lpr::nprof; ++i) gui::WGridPutCellCheckBox(profiles_grid, 3, i, button == select_all ? 1 : 0);
      continue;
    }
    if (button == 1) break;
    if (button == 2 || button <= 0) {
      message = "Cancelled";
      gui::WDialogUnload(Insert_Dialog);
      return;
    }
  }
  double from = 0.0, to = 0.0;
  // The fields and the ticks must be read while the dialog is still loaded; the checks come after
  // the unload and work on the copies.
  gui::WDialogGetReal(from_field, from);
  gui::WDialogGetReal(to_field, to);
  std::vector<int> ticks(static_cast<std::size_t>(lpr::nprof), 0);
  int rows = 0;
  gui::WGridGetCheckBox(profiles_grid, 3, ticks, rows);
  gui::WDialogUnload(Insert_Dialog);
  // A range of zero width is refused as well as a reversed one.
  if (from >= to) {
    message = "ERROR: minimal X value >= maximal X value";
    return;
  }
  // The search stops at the smaller of the rows reported by the grid and the size of ticks, so it
  // cannot run past the vector.
  if (std::none_of(ticks.begin(), ticks.begin() + std::min<int>(rows, static_cast<int>(ticks.size())),
                   [](int t) { return t == 1; })) {
    message = "ERROR: No profile selected to add excluded region";
    return;
  }
  status = 0;
  for (int i = 1; i <= rows && i <= lpr::nprof; ++i) {
    if (ticks[static_cast<std::size_t>(i - 1)] != 1) continue;
    lpr::Profile_Refl_Type& r = lpr::profile_refl(i);
    // A full profile is reported and passed over, while the remaining ticked profiles still
    // receive the range.
    if (r.nexcl >= lpr::Max_Excluded) {
      Error_Message("Profile No " + rf::format_line("(I5)", i) + " has too many Excluded Regions");
      continue;
    }
    // The count is raised first because the slots are numbered from 1: with nexcl = 0 the range
    // goes to slot 1. It is appended as given, without sorting or merging it with the regions
    // already there.
    ++r.nexcl;
    r.excl_low(r.nexcl) = static_cast<float>(from);
    r.excl_high(r.nexcl) = static_cast<float>(to);
  }
}

}  // namespace lumq_excluded_regions
