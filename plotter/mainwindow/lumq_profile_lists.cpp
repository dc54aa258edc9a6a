// The delete, sort and show dialogs of the loaded profiles.
#include "lumq_profile_lists.h"

#include <string>
#include <vector>

#include "gui_kit.h"
#include "latx_string_utilities.h"
#include "lumq_calc_state.h"
#include "lumq_graph_modes.h"
#include "lumq_graphics.h"
#include "lumq_initialize.h"
#include "lumq_io_files.h"
#include "lumq_profiles.h"
#include "lumq_win_root.h"
#include "runtime_format.h"

namespace lumq_profile_lists {

namespace lpr = lumq_profiles;
namespace lcs = lumq_calc_state;
namespace lsu = latx_string_utilities;

namespace {

constexpr int delete_grid = 1220, delete_select_all = 1409, delete_deselect_all = 1410;
constexpr int sort_grid = 1290, ascending = 1229, apply_sort = 1320;
constexpr int prf_group = 1032, show_ycalc = 1040, show_diff = 1042, show_refl = 1044, show_bckg = 1739,
              show_grid = 1033, show_select_all = 1043, show_deselect_all = 1408;

gui::GridColumn text_column(const char* heading, int width) {
  return {.kind = gui::FieldText, .heading = heading, .width = width};
}

void register_dialogs() {
  gui::DialogField deleting{.id = delete_grid, .kind = gui::FieldGrid, .parent = 1001, .height = 12};
  deleting.columns = {text_column("File name", 30), {.kind = gui::FieldCheckBox, .heading = "Delete", .width = 6},
                      text_column("Kind", 8), text_column("X", 10), text_column("Title", 40)};
  deleting.max_rows = 3000;
  gui::WDialogRegister({Delete_Dialog,
                        "Delete profiles",
                        {{.id = 1001, .kind = gui::FieldGroup, .caption = "Select profiles to delete"},
                         deleting,
                         {.id = delete_select_all, .kind = gui::FieldPushButton, .caption = "Select all"},
                         {.id = delete_deselect_all, .kind = gui::FieldPushButton, .caption = "Deselect all", .beside = true},
                         {.id = 1, .kind = gui::FieldPushButton, .caption = "OK", .default_button = true},
                         {.id = 2, .kind = gui::FieldPushButton, .caption = "Cancel", .beside = true}}});

  gui::DialogField sorting{.id = sort_grid, .kind = gui::FieldGrid, .height = 12};
  sorting.columns = {text_column("File name", 30), text_column("Title", 30),
                     {.kind = gui::FieldReal, .heading = "Temperature", .width = 12, .format = "(F10.3)"},
                     {.kind = gui::FieldReal, .heading = "Custom", .width = 10, .format = "(F10.3)"}};
  sorting.max_rows = 3000;
  gui::WDialogRegister(
      {Sort_Dialog,
       "Sorting profiles",
       {sorting,
        {.id = 1002, .kind = gui::FieldGroup, .caption = "Sorting by"},
        {.id = 1020, .kind = gui::FieldRadio, .caption = "Filename", .parent = 1002, .state = gui::FieldDisabled},
        {.id = 1021, .kind = gui::FieldRadio, .caption = "Title", .parent = 1002, .state = gui::FieldDisabled},
        {.id = 1022, .kind = gui::FieldRadio, .caption = "Temperature", .parent = 1002, .checked = true},
        {.id = 1023, .kind = gui::FieldRadio, .caption = "Custom field", .parent = 1002},
        {.id = 1003, .kind = gui::FieldGroup, .caption = "Order", .beside = true},
        {.id = ascending, .kind = gui::FieldRadio, .caption = "Ascending", .parent = 1003, .checked = true},
        {.id = 1291, .kind = gui::FieldRadio, .caption = "Descending", .parent = 1003},
        {.id = apply_sort, .kind = gui::FieldPushButton, .caption = "Apply", .default_button = true},
        {.id = 1, .kind = gui::FieldPushButton, .caption = "Return", .beside = true}}});

  gui::DialogField showing{.id = show_grid, .kind = gui::FieldGrid, .parent = 1004, .height = 12};
  showing.columns = {text_column("File name", 30), text_column("Kind", 8),
                     {.kind = gui::FieldCheckBox, .heading = "Show", .width = 5}, text_column("Title", 40)};
  showing.max_rows = 3000;
  const auto disabled_box = [](int id, const char* caption, bool beside) {
    return gui::DialogField{.id = id, .kind = gui::FieldCheckBox, .caption = caption, .parent = prf_group,
                            .beside = beside, .state = gui::FieldDisabled};
  };
  gui::WDialogRegister({Show_Dialog,
                        "GRAPH SHOW",
                        {{.id = prf_group, .kind = gui::FieldGroup, .caption = "File PRF loaded : <<< none >>> ",
                          .state = gui::FieldDisabled},
                         disabled_box(show_ycalc, "Y calc.", false),
                         disabled_box(show_diff, "Y obs. - Y calc.", true),
                         disabled_box(show_refl, "Reflexions", true),
                         disabled_box(show_bckg, "Background", true),
                         {.id = 1004, .kind = gui::FieldGroup, .caption = "Files Loaded"},
                         showing,
                         {.id = show_select_all, .kind = gui::FieldPushButton, .caption = "Select all"},
                         {.id = show_deselect_all, .kind = gui::FieldPushButton, .caption = "Deselect all", .beside = true},
                         {.id = 1, .kind = gui::FieldPushButton, .caption = "Apply", .default_button = true},
                         {.id = 2, .kind = gui::FieldPushButton, .caption = "Return", .beside = true}}});
}

std::string trimmed(const std::string& text) { return lsu::trim(text); }
std::string kind_of(int i) { return lsu::trim(lpr::profile_refl(i).kind.substr(0, 10)); }

void label_rows(int grid) {
  gui::WGridRows(grid, lpr::nprof);
  for (int i = 1; i <= lpr::nprof; ++i)
    gui::WGridLabelRow(grid, i, lsu::trim(runtime_format::format_line("(I4)", i)));
}

void tick_rows(int grid, int column, int state) {
  for (int i = 1; i <= lpr::nprof; ++i) gui::WGridPutCellCheckBox(grid, column, i, state);
}

std::vector<int> ticks_of(int grid, int column) {
  std::vector<int> ticks(static_cast<std::size_t>(lpr::nprof), 0);
  int rows = 0;
  gui::WGridGetCheckBox(grid, column, ticks, rows);
  ticks.resize(static_cast<std::size_t>(std::max(rows, 0)));
  ticks.resize(static_cast<std::size_t>(lpr::nprof), 0);
  return ticks;
}

// The next message of the dialog: a push button (its number), a close request (-1), or for the
// main window's command 40009 -2; the main window's picture is put back on a repaint. 0 when the
// kit has stopped.
int next_event(int dialog) {
  for (;;) {
    gui::MessageRecord m;
    const int kind = gui::WMessageWait(m);
    if (kind == gui::MsgNone) return 0;
    if (kind == gui::MsgExpose) lumq_graphics::Plot_Refresh_Overlay();
    if (kind == gui::MsgCommand && m.value1 == 40009) return -2;
    if (m.win != dialog) continue;
    gui::WDialogSelect(dialog);
    if (kind == gui::MsgCloseRequest) return -1;
    if (kind == gui::MsgPushButton) return m.value1;
  }
}

// Moves the ticked profiles to the end, the others keeping their order, and drops them.
void drop_ticked(std::vector<int> ticks, int count) {
  const int n = lpr::nprof;
  for (int pass = 1; pass <= n; ++pass)
    for (int j = 1; j <= n - 1; ++j)
      if (ticks[static_cast<std::size_t>(j - 1)] == 1 && ticks[static_cast<std::size_t>(j)] != 1) {
        lpr::Swap_Profiles(lpr::profiles(j), lpr::profiles(j + 1));
        lpr::Swap_Profile_Refl(lpr::profile_refl(j), lpr::profile_refl(j + 1));
        std::swap(ticks[static_cast<std::size_t>(j - 1)], ticks[static_cast<std::size_t>(j)]);
      }
  lpr::nprof = n - count;
  for (int i = lpr::nprof + 1; i <= n; ++i) {
    lpr::Clear_Profile(lpr::profiles(i));
    lpr::Clear_Profile_Refl(lpr::profile_refl(i));
  }
}

void fill_sort_grid() {
  label_rows(sort_grid);
  for (int i = 1; i <= lpr::nprof; ++i) {
    gui::WGridPutCellString(sort_grid, 1, i, trimmed(lpr::profile_refl(i).source_name));
    gui::WGridPutCellString(sort_grid, 2, i, trimmed(lpr::profiles(i).title));
    gui::WGridPutCellReal(sort_grid, 3, i, lpr::profiles(i).t_sample);
    gui::WGridPutCellReal(sort_grid, 4, i, i);
  }
}

}  // namespace

void Delete_Profiles() {
  if (lpr::nprof < 1) return;
  register_dialogs();
  gui::WDialogLoad(Delete_Dialog);
  label_rows(delete_grid);
  gui::WGridStateColumn(delete_grid, 1, gui::FieldReadOnly);
  for (int i = 1; i <= lpr::nprof; ++i) {
    gui::WGridPutCellString(delete_grid, 1, i, trimmed(lpr::profile_refl(i).source_name));
    gui::WGridPutCellCheckBox(delete_grid, 2, i, 0);
    gui::WGridPutCellString(delete_grid, 3, i, kind_of(i));
    gui::WGridPutCellString(delete_grid, 4, i, trimmed(lpr::profiles(i).scat_var));
    gui::WGridPutCellString(delete_grid, 5, i, trimmed(lpr::profiles(i).title));
  }
  gui::WDialogShow(gui::DialogSemiModeless, gui::PlaceDefault, gui::PlaceDefault);
  for (;;) {
    const int button = next_event(Delete_Dialog);
    if (button == delete_select_all || button == delete_deselect_all) {
      tick_rows(delete_grid, 2, button == delete_select_all ? 1 : 0);
      continue;
    }
    if (button == 2 || button == -1 || button == 0) break;
    if (button != 1) continue;
    const std::vector<int> ticks = ticks_of(delete_grid, 2);
    int count = 0;
    std::string list;
    for (int i = 1; i <= lpr::nprof; ++i)
      if (ticks[static_cast<std::size_t>(i - 1)] == 1) {
        ++count;
        list += trimmed(lpr::profile_refl(i).source_name) + "\r";
      }
    if (count == 0) break;
    std::string question = "The following profiles will be delete:\r\r" + list + "\rAre you sure?";
    if (question.size() > 500) question.resize(500);
    gui::WMessageBox(gui::BoxYesNo, gui::IconExclamation, 2, question, "Warning");
    if (gui::WDialogExitButton() != 1) continue;
    gui::WDialogSelect(Delete_Dialog);
    gui::WDialogUnload(Delete_Dialog);
    if (count == lpr::nprof) {
      lumq_win_root::Reset_All_Profiles();
      lumq_graph_modes::Set_Mode_None();
    } else {
      drop_ticked(ticks, count);
    }
    Deleted_Count = count;
    return;
  }
  gui::WDialogSelect(Delete_Dialog);
  gui::WDialogUnload(Delete_Dialog);
}

void Sort_Profiles_Dialog() {
  register_dialogs();
  gui::WDialogLoad(Sort_Dialog);
  fill_sort_grid();
  gui::WDialogShow(gui::DialogSemiModeless, gui::PlaceDefault, gui::PlaceDefault);
  for (;;) {
    const int button = next_event(Sort_Dialog);
    if (button == 1 || button == -1 || button == 0) break;
    if (button != apply_sort) continue;
    latx::barray1<float> key(lpr::nprof);
    int by = 3, order = 1;  // positions in the groups "Sorting by" and "Order"
    gui::WDialogGetRadioButton(1020, by);
    gui::WDialogGetRadioButton(ascending, order);
    const int column = by == 4 ? 4 : 3;  // "Custom field", else the temperatures
    for (int i = 1; i <= lpr::nprof; ++i) {
      double value = column == 4 ? i : lpr::profiles(i).t_sample;
      gui::WGridGetCellReal(sort_grid, column, i, value);
      key(i) = static_cast<float>(value);
    }
    lpr::Sort_Profiles(order == 1 ? 1 : 2, key);
    fill_sort_grid();
    lumq_graphics::Plot_Draw_Mode();
  }
  gui::WDialogSelect(Sort_Dialog);
  gui::WDialogUnload(Sort_Dialog);
}

void ShowProfile_Config() {
  if (lpr::nprof < 1) lumq_initialize::Program_Fault("Fault /lumq_dialogs/ShowProfile_Config/017");
  register_dialogs();
  gui::WDialogLoad(Show_Dialog);
  const std::vector<std::pair<int, bool*>> switches = {
      {show_ycalc, &lcs::Show_Ycalc}, {show_diff, &lcs::Show_Diff}, {show_refl, &lcs::Show_Refl}, {show_bckg, &lcs::Show_Bckg}};
  if (lpr::prf_loaded) {
    gui::WDialogPutString(prf_group, "File PRF loaded : " + trimmed(lpr::profile_refl(lpr::prf_index).source_name) + " ");
    gui::WDialogFieldState(prf_group, gui::FieldEnabled);
    for (const auto& [field, on] : switches) {
      gui::WDialogFieldState(field, gui::FieldEnabled);
      gui::WDialogPutCheckBox(field, *on ? 1 : 0);
    }
  }
  label_rows(show_grid);
  gui::WGridStateColumn(show_grid, 1, gui::FieldReadOnly);
  for (int i = 1; i <= lpr::nprof; ++i) {
    gui::WGridPutCellString(show_grid, 1, i, trimmed(lpr::profile_refl(i).source_name));
    gui::WGridPutCellString(show_grid, 2, i, kind_of(i));
    gui::WGridPutCellCheckBox(show_grid, 3, i, lpr::shown(i) ? 1 : 0);
    gui::WGridPutCellString(show_grid, 4, i, trimmed(lpr::profiles(i).title));
  }
  gui::WDialogShow(gui::DialogSemiModeless, gui::PlaceDefault, gui::PlaceDefault);
  for (;;) {
    const int button = next_event(Show_Dialog);
    if (button == 2 || button == -1 || button == 0) break;
    if (button == -2) {
      lumq_io_files::Save_Buffer_File();
    } else if (button == show_select_all || button == show_deselect_all) {
      for (int i = 1; i <= lpr::nprof; ++i) lpr::shown(i) = button == show_select_all;
      tick_rows(show_grid, 3, button == show_select_all ? 1 : 0);
    } else if (button == 1) {
      if (lpr::prf_loaded)
        for (const auto& [field, on] : switches) {
          int state = 0;
          gui::WDialogGetCheckBox(field, state);
          *on = state == 1;
        }
      const std::vector<int> ticks = ticks_of(show_grid, 3);
      for (int i = 1; i <= lpr::nprof; ++i) lpr::shown(i) = ticks[static_cast<std::size_t>(i - 1)] == 1;
      lumq_graphics::Plot_Draw_Mode();
    }
    gui::WDialogSelect(Show_Dialog);
  }
  gui::WDialogSelect(Show_Dialog);
  gui::WDialogUnload(Show_Dialog);
}

}  // namespace lumq_profile_lists
