// The set-up dialogs of the two line fits: the model shown in grids, the bulk
// buttons that change only the grids, the resolution file, and at "OK/Start
// Refinement" the grids written back into the model and the state vector.
#include <array>
#include <string>
#include <vector>

#include "gui_kit.h"
#include "latx_gui_messages.h"
#include "latx_powderprofiles_finger.h"
#include "lumq_cw_profile.h"
#include "lumq_line_fits.h"
#include "lumq_linefit_model.h"
#include "lumq_tof_profile.h"

namespace lumq_line_fits {

namespace {

namespace lf = lumq_linefit;
using namespace gui;
using latx_gui_messages::Error_Message;

// Fields of dialog 170 (CW) and 178 (TOF); the buttons they share have the same numbers.
enum CW_Field : int { CW_Cycles = 1612, None_Radio = 1621, Irf_Radio = 1622, CW_Background = 1624, Wave_Grid = 1614,
                      // The numbers tie the code to the registration below: a field's caption,
                      // columns and parent are set there, and later calls reach it by number
                      // alone.
                      CW_Profile = 1615, Asym_Grid = 1619, CW_Peaks = 1625, CW_Irf_Name = 1632 };
enum TOF_Field : int { TOF_Cycles = 1051, D2tof_Field = 1631, TOF_Background = 1052, TOF_Global = 1053,
                       TOF_Peaks = 1630, TOF_Irf_Name = 1035 };
// Buttons found in both dialogs, so each on_button handles them under one name. The other bulk
// buttons appear as plain numbers, from 1720 to 1733, in the registration and again in the switch
// cases, and the two places have to agree.
enum Button : int { Load_Irf = 1050, Vary_Background = 1718, Fix_Background = 1719, Nullify_Shifts = 1726,
                    Plot_Peaks = 1738 };

GridColumn real_column(const std::string& heading, const std::string& format) {
  return {.kind = FieldReal, .heading = heading, .width = 12, .format = format};
}
// Without a heading the box belongs to the value in the column on its left.
GridColumn check_column(const std::string& heading = "") { return {.kind = FieldCheckBox, .heading = heading}; }

// Lays out each heading as a value column followed by its box. Heading i, counted from 1, has its
// value in column 2i - 1 and its box in column 2i: for S_L and D_L the values are in columns 1 and
// 3 and the boxes in 2 and 4. The show and read loops count on this.
std::vector<GridColumn> pairs(std::initializer_list<const char*> headings, const std::string& format) {
  std::vector<GridColumn> columns;
  for (const char* h : headings) {
    columns.push_back(real_column(h, format));
    columns.push_back(check_column());
  }
  return columns;
}

// Numbers 1 and 2 are tested literally in run_dialog as OK and Cancel, so no other button may use
// them.
std::vector<DialogField> common_buttons() {
  return {{.id = Plot_Peaks, .kind = FieldCheckBox, .caption = "Plot Individual Peaks"},
          {.id = 1, .kind = FieldPushButton, .caption = "OK/Start Refinement", .default_button = true},
          {.id = 2, .kind = FieldPushButton, .caption = "Cancel", .beside = true}};
}

// The order of the columns given here is the contract for the rest of the code: filling, bulk
// buttons and reading all address cells by column number. A column added or moved in the peak grid
// shifts the boxes 3, 5, 7 and 9 and the values 2, 4, 6 and 8.
void register_cw_dialog() {
  std::vector<DialogField> f = {
      {.id = CW_Cycles, .kind = FieldIntegerSpin, .caption = "Number of Cycles:", .low = 0, .high = 1000},
      {.id = 1640, .kind = FieldGroup, .caption = "IRF options"},
      {.id = None_Radio, .kind = FieldRadio, .caption = "None", .parent = 1640, .checked = true},
      {.id = Irf_Radio, .kind = FieldRadio, .caption = "Create .IRF File", .parent = 1640, .beside = true},
      {.id = 1641, .kind = FieldGroup, .caption = "Background Information"},
      {.id = CW_Background, .kind = FieldGrid, .parent = 1641, .height = 4,
       .columns = {real_column("Position", "(f14.5)"), real_column("Intensity", "(f14.2)"), check_column()},
       .rows = 2, .max_rows = lf::Max_Fit_Bac},
      {.id = Vary_Background, .kind = FieldPushButton, .caption = "Vary all backg. points", .parent = 1641},
      {.id = Fix_Background, .kind = FieldPushButton, .caption = "Fix all backg. points", .parent = 1641, .beside = true},
      {.id = 1642, .kind = FieldGroup, .caption = "Wavelength"},
      {.id = Wave_Grid, .kind = FieldGrid, .parent = 1642, .height = 1,
       .columns = {real_column("Lambda1", "(f14.6)"), real_column("Lambda2", "(f14.6)"),
                   real_column("I (Ka2/Ka1)", "(f14.6)"), check_column()},
       .rows = 1, .max_rows = 1},
      {.id = 1643, .kind = FieldGroup, .caption = "General Profile Parameters"},
      {.id = CW_Profile, .kind = FieldGrid, .parent = 1643, .height = 1,
       .columns = pairs({"U", "V", "W", "Z", "Eta", "X"}, "(f14.5)"), .rows = 1, .max_rows = 1},
      {.id = 1644, .kind = FieldGroup, .caption = "Asymmetry Parameters"},
      {.id = Asym_Grid, .kind = FieldGrid, .parent = 1644, .height = 1, .columns = pairs({"S_L", "D_L"}, "(f14.5)"),
       .rows = 1, .max_rows = 1},
      {.id = 1645, .kind = FieldGroup, .caption = "Peaks Parameters"},
      {.id = CW_Peaks, .kind = FieldGrid, .parent = 1645, .height = 6,
       .columns = {check_column("Active"), real_column("2Theta-Position", "(f14.4)"), check_column(),
                   real_column("Intensity", "(f14.3)"), check_column(), real_column("Shift FWHM", "(f14.5)"),
                   check_column(), real_column("Shift ETA", "(f14.5)"), check_column()},
       .rows = 5, .max_rows = lf::Max_Fit_Peaks},
      {.id = 1727, .kind = FieldPushButton, .caption = "Vary all 2Theta_Positions", .parent = 1645},
      {.id = 1728, .kind = FieldPushButton, .caption = "Fix all 2Theta_Positions", .parent = 1645, .beside = true},
      {.id = 1729, .kind = FieldPushButton, .caption = "Vary all Shift-FWHM", .parent = 1645, .beside = true},
      {.id = 1730, .kind = FieldPushButton, .caption = "Fix all Shift-FWHM", .parent = 1645},
      {.id = 1731, .kind = FieldPushButton, .caption = "Vary all Shift-ETA", .parent = 1645, .beside = true},
      {.id = 1732, .kind = FieldPushButton, .caption = "Fix all Shift-ETA", .parent = 1645, .beside = true},
      {.id = 1733, .kind = FieldPushButton, .caption = "Fix all Shifts", .parent = 1645},
      {.id = Nullify_Shifts, .kind = FieldPushButton, .caption = "Nullify all Shifts", .parent = 1645, .beside = true},
      {.id = 1646, .kind = FieldGroup, .caption = "IRF  File"},
      {.id = CW_Irf_Name, .kind = FieldText, .parent = 1646, .width = 40},
      {.id = Load_Irf, .kind = FieldPushButton, .caption = "Load IRF file", .parent = 1646, .beside = true}};
  // Appended last so that the plot box and OK and Cancel come after the dialog's own groups.
  for (const DialogField& b : common_buttons()) f.push_back(b);
  WDialogRegister({.id = CW_Dialog, .title = "Starting parameters for CWL data profile fitting procedure", .fields = f});
}

// Peak rows here have 13 columns: the active box, then six value and box pairs. The first five
// columns are written out and the four shifts add eight more, so the shift values fall in columns
// 6, 8, 10 and 12 and their boxes in 7, 9, 11 and 13.
void register_tof_dialog() {
  std::vector<GridColumn> peaks = {check_column("Active"), real_column("TOF_Position", "(f14.5)"), check_column(),
                                   real_column("Intensity", "(f16.3)"), check_column()};
  for (const GridColumn& c : pairs({"Shift Sigma", "Shift Alpha", "Shift Beta", "Shift Eta"}, "(f14.5)")) peaks.push_back(c);
  std::vector<DialogField> f = {
      {.id = TOF_Cycles, .kind = FieldIntegerSpin, .caption = "Number of Cycles:", .low = 0, .high = 1000},
      {.id = D2tof_Field, .kind = FieldReal, .caption = "d to TOF Coeff:", .beside = true, .format = "(f14.3)"},
      {.id = 1641, .kind = FieldGroup, .caption = "Background Information"},
      {.id = TOF_Background, .kind = FieldGrid, .parent = 1641, .height = 4,
       .columns = {real_column("TOF_Position", "(f16.4)"), real_column("Intensity", "(f16.4)"), check_column()},
       .rows = 2, .max_rows = lf::Max_Fit_Bac},
      {.id = Vary_Background, .kind = FieldPushButton, .caption = "Vary all backg. points", .parent = 1641},
      {.id = Fix_Background, .kind = FieldPushButton, .caption = "Fix all backg. points", .parent = 1641, .beside = true},
      {.id = 1643, .kind = FieldGroup, .caption = "Global Profile Parameters"},
      {.id = TOF_Global, .kind = FieldGrid, .parent = 1643, .height = 1,
       .columns = pairs({"Alpha", "Beta", "Sig_2", "Sig_1", "Sig_0", "Eta"}, "(f14.5)"), .rows = 1, .max_rows = 1},
      {.id = 1645, .kind = FieldGroup, .caption = "Peaks Parameters"},
      {.id = TOF_Peaks, .kind = FieldGrid, .parent = 1645, .height = 6, .columns = peaks, .rows = 5,
       .max_rows = lf::Max_Fit_Peaks},
      {.id = 1720, .kind = FieldPushButton, .caption = "Vary all Shift-Sigma", .parent = 1645},
      {.id = 1721, .kind = FieldPushButton, .caption = "Fix all Shift-Sigma", .parent = 1645, .beside = true},
      {.id = 1722, .kind = FieldPushButton, .caption = "Fix all Shifts", .parent = 1645, .beside = true},
      {.id = 1723, .kind = FieldPushButton, .caption = "Vary all TOF_Positions", .parent = 1645},
      {.id = 1724, .kind = FieldPushButton, .caption = "Fix all TOF_Positions", .parent = 1645, .beside = true},
      {.id = 1725, .kind = FieldPushButton, .caption = "Fix All Parameters", .parent = 1645, .beside = true},
      {.id = Nullify_Shifts, .kind = FieldPushButton, .caption = "Nullify all Shifts", .parent = 1645, .beside = true},
      {.id = 1646, .kind = FieldGroup, .caption = "IRF  File"},
      {.id = TOF_Irf_Name, .kind = FieldText, .parent = 1646, .width = 40},
      {.id = Load_Irf, .kind = FieldPushButton, .caption = "Load IRF file", .parent = 1646, .beside = true}};
  for (const DialogField& b : common_buttons()) f.push_back(b);
  WDialogRegister({.id = TOF_Dialog, .title = "Starting parameters for TOF data profile fitting procedure", .fields = f});
}

// The check boxes of a column of rows 1..n set or cleared.
void tick_column(int grid, int column, int n, int state) {
  for (int r = 1; r <= n; ++r) WGridPutCellCheckBox(grid, column, r, state);
}

// True when no kit call failed since the last query (the query clears the state).
bool read_clean() { return WKitLastError() == ErrNone; }

// Gives 0 if the kit leaves v alone, so a result of 0 does not tell a bad cell from a real zero.
// Callers that must know clear the error state before the reads and ask read_clean() after them.
float cell_real(int grid, int column, int row) {
  double v = 0.0;
  WGridGetCellReal(grid, column, row, v);
  return static_cast<float>(v);
}
int cell_tick(int grid, int column, int row) {
  int t = 0;
  WGridGetCellCheckBox(grid, column, row, t);
  return t;
}

void fill_background(int grid) {
  // Keeps at least the two rows the grid was registered with: n_bac = 1 still shows two rows,
  // n_bac = 7 shows seven.
  WGridRows(grid, std::max(lf::n_bac, 2));
  for (int j = 1; j <= lf::n_bac; ++j) {
    WGridPutCellReal(grid, 1, j, lf::bac_x(j));
    WGridPutCellReal(grid, 2, j, lf::bac_y(j));
    WGridPutCellCheckBox(grid, 3, j, lf::bac_flag(j));
  }
}

// The background rows back into the model and the state vector from index first + 1.
void read_background(int grid, int first) {
  auto& vs = lf::state_vector;
  // Only the first n_bac rows are read, and n_bac itself is not changed here. It has to stay fixed
  // through the whole read, since the peaks are packed right behind the background.
  for (int j = 1; j <= lf::n_bac; ++j) {
    (void)read_clean();
    // The error state was cleared just above, so a failure found after these two reads belongs to
    // this row and not to an earlier one.
    const float x = cell_real(grid, 1, j), y = cell_real(grid, 2, j);
    if (!read_clean()) {
      Error_Message(lf::Row_Message(" Error in the Background parameters on line: ", j));
      // A row that cannot be read keeps the position and intensity the model already had and is
      // held fixed. Reading goes on with the next row and the set-up does not fail because of it.
      lf::bac_flag(j) = 0;
    } else {
      lf::bac_x(j) = x;
      lf::bac_y(j) = y;
      lf::bac_flag(j) = cell_tick(grid, 3, j);
    }
    // Done for good and bad rows alike, so the block has no gaps. With first = 9, the CW case,
    // point 1 goes to index 10; with first = 6, the TOF case, to index 7.
    vs.value(first + j) = lf::bac_y(j);
    vs.code(first + j) = static_cast<std::int16_t>(lf::bac_flag(j));
  }
}

// Rows n_peak + 1 .. 5 of a peak grid of the given columns are locked.
void lock_empty_peak_rows(int grid, int columns) {
  WGridRows(grid, std::max(lf::n_peak, 5));
  // With three peaks, rows 4 and 5 are made read-only; with five or more the loop does not run.
  // Nothing reads those rows back, so an entry there would be lost.
  for (int r = lf::n_peak + 1; r <= 5; ++r)
    for (int c = 1; c <= columns; ++c) WGridStateCell(grid, c, r, FieldReadOnly);
}

// A peak row: its active box, then value and box pairs; bad values clear the peak's flags.
void read_peak_row(int grid, int k, const std::vector<float*>& values) {
  lf::Fit_Peak& p = lf::fit_peaks(k);
  (void)read_clean();
  std::vector<float> read;
  // Value i is in column 2 + 2i and its box in 3 + 2i, because column 1 is the active box. For i =
  // 3 these are columns 8 and 9.
  for (std::size_t i = 0; i < values.size(); ++i) read.push_back(cell_real(grid, 2 + 2 * static_cast<int>(i), k));
  if (!read_clean()) {
    Error_Message(lf::Row_Message(" Error in the Peak parameters on line: ", k));
    // The row is all or nothing: the values go to `read` first, so one bad cell leaves the peak's
    // old numbers untouched. Being inactive, the peak is then passed over by pack_peaks.
    p.active = 0;
    p.flag = {0, 0, 0, 0, 0, 0};
    return;
  }
  for (std::size_t i = 0; i < values.size(); ++i) *values[i] = read[i];
  p.active = cell_tick(grid, 1, k);
  for (std::size_t i = 0; i < values.size(); ++i) p.flag[i] = cell_tick(grid, 3 + 2 * static_cast<int>(i), k);
}

// The active peaks into the state vector after `first`, `per_peak` values each.
void pack_peaks(int first, int per_peak) {
  auto& vs = lf::state_vector;
  int packed = 0;
  for (int k = 1; k <= lf::n_peak; ++k) {
    const lf::Fit_Peak& p = lf::fit_peaks(k);
    if (p.active <= 0) continue;
    // packed is raised only here, after the test for an inactive peak, and its old value is the
    // one used in the product.
    const int base = first + per_peak * packed++;
    // The fourth flag means different things in the two fits: with four values it goes with
    // shf_eta, with six it goes with shf_alpha. The flags were stored by read_peak_row in the
    // order of the list it was given.
    const float cw[4] = {p.pos, p.intens, p.shf_width, p.shf_eta};
    const float tof[6] = {p.pos, p.intens, p.shf_width, p.shf_alpha, p.shf_beta, p.shf_eta};
    for (int i = 0; i < per_peak; ++i) {
      vs.value(base + i + 1) = per_peak == 4 ? cw[i] : tof[i];
      vs.code(base + i + 1) = static_cast<std::int16_t>(p.flag[static_cast<std::size_t>(i)]);
    }
  }
}

// The resolution file chosen with "Load IRF file"; false when none was read.
bool load_irf(int name_field, const std::string& title, IRF_Values& values) {
  std::string name;
  WSelectFile("Instrumental Resolution Files|*.irf|", SelectMustExist, name, title);
  if (WCommonDialogResult() != 1) {
    WDialogPutString(name_field, "");
    return false;
  }
  WDialogPutString(name_field, name);
  if (name.find_first_not_of(' ') == std::string::npos) return false;
  // Read_IRF_File can be unset, so it is tested before the call and the user gets a message
  // instead.
  if (!Read_IRF_File) {
    latx_gui_messages::Info_Message("Reading resolution files is not available yet.");
    return false;
  }
  return Read_IRF_File(name, values);
}

// The six-value width row of a resolution file as the refinement program reads it for the type
// that the file's title names. U, V, W are the Caglioti terms of the width in types -1, 1 and 2
// (and are taken as such from a file that names no type); in type 3 they are a polynomial of
// 2theta, which the fit's width law does not hold. The next three values are, in type -1,
// Eta0, X and the term of 2theta squared of the mixing, which the law does not hold either; in
// the other types the Lorentzian width, which the law does not hold. What the law does not
// hold is left as it was.
void take_width_row(const IRF_Values& irf) {
  const auto& w = irf.widths;
  // In the CW order of glob, indices 0 to 2 are U, V and W, 4 is Eta and 5 is X. Index 3, Z, is
  // not touched for any type.
  if (irf.ireso != 3) lf::glob[0] = w[0], lf::glob[1] = w[1], lf::glob[2] = w[2];
  if (irf.ireso == -1) lf::glob[4] = w[3], lf::glob[5] = w[4];
}

// The dialog's loop until OK or Cancel (or its close box); on_button handles every other
// button; on_ok returns false to keep the dialog open. True for OK.
bool run_dialog(int dialog, const std::function<void(int)>& on_button, const std::function<bool()>& on_ok) {
  WDialogSelect(dialog);
  WDialogShow(DialogSemiModeless, PlaceCentred, PlaceCentred);
  bool ok = false;
  for (;;) {
    MessageRecord m;
    const int type = WMessageWait(m);
    if (type == MsgNone) break;  // the kit has stopped
    // Messages of other windows are dropped while the dialog is up, so their buttons cannot be
    // taken for the dialog's own.
    if (m.win != dialog) continue;
    if (type == MsgCloseRequest) break;
    if (type != MsgPushButton) continue;
    WDialogSelect(dialog);
    // Cancel leaves before on_ok is called, so nothing typed in the grids reaches the model.
    if (m.value1 == 2) break;
    if (m.value1 == 1) {
      // If on_ok returns false the dialog stays as the user left it, with the entries still there
      // to correct.
      if (on_ok()) {
        ok = true;
        break;
      }
      continue;
    }
    on_button(m.value1);
  }
  // Reached from every way out of the loop: OK, Cancel, the close box and a stopped kit.
  WDialogUnload(dialog);
  return ok;
}

}  // namespace

// Fills the grids from the model, runs the dialog, and on OK reads the grids back and lays out the
// CW state vector: 1 the Ka2/Ka1 ratio, 2 and 3 the asymmetry, 4 to 9 the six profile values, from
// 10 the background, then the active peaks. `failed` comes back true when the range could not be
// prepared, the dialog was left without OK, or the wavelength, profile or asymmetry grid could not
// be read.
void CW_Fit_Setup(bool& failed) {
  failed = false;
  lf::Prepare_Range_And_Background(failed);
  if (failed) return;
  // The profile tables are filled only if that has not been done yet, so opening the dialog again
  // does not repeat it.
  if (!latx_powderprofiles_finger::Tables_Ready) latx_powderprofiles_finger::init_prof_val();
  register_cw_dialog();
  WDialogLoad(CW_Dialog);
  WDialogPutInteger(CW_Cycles, lf::n_cycles_default);
  // Set back to match the "None" radio button chosen on the next line; on_ok turns it on again
  // only if the other button is picked.
  lf::make_irf = false;
  WDialogPutRadioButton(None_Radio);
  fill_background(CW_Background);
  WGridPutCellReal(Wave_Grid, 1, 1, lf::lambda1);
  WGridPutCellReal(Wave_Grid, 2, 1, lf::lambda2);
  WGridPutCellReal(Wave_Grid, 3, 1, lf::ka_ratio);
  WGridPutCellCheckBox(Wave_Grid, 4, 1, lf::ka_ratio_flag);
  // Used at the opening and again after a resolution file is loaded. glob is counted from 0 and
  // the grid from 1, so glob[4] is shown in column 9 with its box in column 10.
  const auto show_profile = [] {
    for (int i = 1; i <= 6; ++i) {
      WGridPutCellReal(CW_Profile, 2 * i - 1, 1, lf::glob[static_cast<std::size_t>(i - 1)]);
      WGridPutCellCheckBox(CW_Profile, 2 * i, 1, lf::glob_flag[static_cast<std::size_t>(i - 1)]);
    }
  };
  const auto show_asym = [] {
    for (int i = 1; i <= 2; ++i) {
      WGridPutCellReal(Asym_Grid, 2 * i - 1, 1, lf::asym[static_cast<std::size_t>(i - 1)]);
      WGridPutCellCheckBox(Asym_Grid, 2 * i, 1, lf::asym_flag[static_cast<std::size_t>(i - 1)]);
    }
  };
  show_profile();
  show_asym();
  // Nine is the number of columns registered for the CW peak grid.
  lock_empty_peak_rows(CW_Peaks, 9);
  for (int k = 1; k <= lf::n_peak; ++k) {
    const lf::Fit_Peak& p = lf::fit_peaks(k);
    // A picked peak holds its height and FWHM: its area is shown.
    const float intensity = lf::pik_loaded || lf::fit_done ? p.intens : 1.6064467f * p.intens * p.shf_width;
    WGridPutCellCheckBox(CW_Peaks, 1, k, p.active);
    WGridPutCellReal(CW_Peaks, 2, k, p.pos);
    WGridPutCellCheckBox(CW_Peaks, 3, k, p.flag[0]);
    WGridPutCellReal(CW_Peaks, 4, k, intensity);
    WGridPutCellCheckBox(CW_Peaks, 5, k, p.flag[1]);
    WGridPutCellReal(CW_Peaks, 6, k, p.shf_width);
    WGridPutCellCheckBox(CW_Peaks, 7, k, p.flag[2]);
    WGridPutCellReal(CW_Peaks, 8, k, p.shf_eta);
    WGridPutCellCheckBox(CW_Peaks, 9, k, p.flag[3]);
  }
  const auto on_button = [&](int button) {
    switch (button) {
      case Vary_Background:
      // The comparison gives the tick state, 1 for "Vary" and 0 for "Fix", so each pair of buttons
      // shares one line.
      case Fix_Background: tick_column(CW_Background, 3, lf::n_bac, button == Vary_Background); break;
      case 1727:
      case 1728: tick_column(CW_Peaks, 3, lf::n_peak, button == 1727); break;
      case 1729:
      case 1730: tick_column(CW_Peaks, 7, lf::n_peak, button == 1729); break;
      case 1731:
      case 1732: tick_column(CW_Peaks, 9, lf::n_peak, button == 1731); break;
      case 1733:
        tick_column(CW_Peaks, 7, lf::n_peak, 0);
        tick_column(CW_Peaks, 9, lf::n_peak, 0);
        break;
      case Nullify_Shifts:
        for (int k = 1; k <= lf::n_peak; ++k) {
          // Only the values are set to zero; the boxes beside them stay as they are, so a ticked
          // shift is still varied, starting from 0.
          WGridPutCellReal(CW_Peaks, 6, k, 0.0);
          WGridPutCellReal(CW_Peaks, 8, k, 0.0);
        }
        break;
      case Load_Irf: {
        IRF_Values irf;
        if (!load_irf(CW_Irf_Name, "Load Instrumental Resolution File", irf)) break;
        if (irf.has_wave) {
          // Unlike the bulk buttons, loading a file writes into the model at once, and a later
          // Cancel does not undo it. The ratio's box in column 4 is left alone.
          lf::lambda1 = irf.wave[0], lf::lambda2 = irf.wave[1], lf::ka_ratio = irf.wave[2];
          for (int c = 1; c <= 3; ++c) WGridPutCellReal(Wave_Grid, c, 1, irf.wave[static_cast<std::size_t>(c - 1)]);
        }
        if (irf.has_asym) {
          lf::asym = irf.asym;
          show_asym();
        }
        if (irf.has_widths) {
          take_width_row(irf);
          show_profile();
        }
        break;
      }
      default: break;
    }
  };
  // Reads the grids in turn and stops at the first of the wavelength, profile or asymmetry grids
  // that fails. What was read before that point is already in the model.
  const auto on_ok = [&] {
    auto& vs = lf::state_vector;
    int cycles = lf::n_cycles_default;
    WDialogGetInteger(CW_Cycles, cycles);
    lf::n_cycles_default = lf::fit_conditions.ncyc = cycles;
    int position = 0;
    WDialogGetRadioButton(None_Radio, position);
    // The position counts the radio buttons of the group from 1: "None" is 1 and "Create .IRF
    // File" is 2.
    lf::make_irf = position == 2;
    int ticked = 0;
    WDialogGetCheckBox(Plot_Peaks, ticked);
    if (ticked == 1) lf::plot_peaks = true;
    (void)read_clean();
    read_background(CW_Background, 9);
    // Reads neighbouring value columns of row 1 and stores them only if all could be read, so a
    // bad cell never leaves a group half changed.
    const auto group = [&](int grid, std::initializer_list<float*> values, const char* message) {
      (void)read_clean();
      std::vector<float> read;
      int column = 1;
      for (std::size_t i = 0; i < values.size(); ++i) read.push_back(cell_real(grid, column++, 1));
      if (!read_clean()) {
        Error_Message(message);
        // `failed` is the set-up's own argument. The caller below then returns true, which closes
        // the dialog, and as run_dialog reports OK the flag set here is what tells of the failure.
        failed = true;
        return false;
      }
      std::size_t i = 0;
      for (float* v : values) *v = read[i++];
      return true;
    };
    // The wavelength grid: three values then the ratio's box.
    if (!group(Wave_Grid, {&lf::lambda1, &lf::lambda2, &lf::ka_ratio}, " Error in the wavelength fields!")) return true;
    lf::ka_ratio_flag = cell_tick(Wave_Grid, 4, 1);
    vs.value(1) = lf::ka_ratio;
    vs.code(1) = static_cast<std::int16_t>(lf::ka_ratio_flag);
    // Wavelengths closer than 1e-6 count as one: 1.5406 twice gives job type 0 and ratio 1. With
    // 1.54056 and 1.54439 the job type is 1 and the ratio about 1.00249.
    const bool single = std::abs(lf::lambda1 - lf::lambda2) < 1.0e-6f;
    lf::job_type = single ? 0 : 1;
    lf::lambda_ratio = single ? 1.0f : lf::lambda2 / lf::lambda1;
    // Value and box pairs.
    const auto pairs_of = [&](int grid, int count, float* values, int* flags, const char* message) {
      (void)read_clean();
      std::vector<float> read;
      for (int i = 1; i <= count; ++i) read.push_back(cell_real(grid, 2 * i - 1, 1));
      if (!read_clean()) {
        Error_Message(message);
        failed = true;
        return false;
      }
      for (int i = 0; i < count; ++i) {
        values[i] = read[static_cast<std::size_t>(i)];
        // Here i starts at 0, so the box is in column 2i + 2, right after the value read from
        // column 2i + 1.
        flags[i] = cell_tick(grid, 2 * i + 2, 1);
      }
      return true;
    };
    if (!pairs_of(CW_Profile, 6, lf::glob.data(), lf::glob_flag.data(), " Errors in the Profiles parameters!")) return true;
    for (int i = 1; i <= 6; ++i) {
      // Fills indices 4 to 9. The asymmetry values, read after these, go in front of them at 2 and
      // 3.
      vs.value(3 + i) = lf::glob[static_cast<std::size_t>(i - 1)];
      vs.code(3 + i) = static_cast<std::int16_t>(lf::glob_flag[static_cast<std::size_t>(i - 1)]);
    }
    if (!pairs_of(Asym_Grid, 2, lf::asym.data(), lf::asym_flag.data(), " Errors in the Asymmetry parameters!")) return true;
    for (int i = 1; i <= 2; ++i) {
      vs.value(1 + i) = lf::asym[static_cast<std::size_t>(i - 1)];
      vs.code(1 + i) = static_cast<std::int16_t>(lf::asym_flag[static_cast<std::size_t>(i - 1)]);
    }
    for (int k = 1; k <= lf::n_peak; ++k) {
      lf::Fit_Peak& p = lf::fit_peaks(k);
      read_peak_row(CW_Peaks, k, {&p.pos, &p.intens, &p.shf_width, &p.shf_eta});
    }
    // Has to follow the reading of all peak rows, which may have switched some peaks off. With
    // n_bac = 4 the first active peak starts at index 14.
    pack_peaks(9 + lf::n_bac, 4);
    cw_diffraction_pv::set_nampar(lf::n_bac, lf::Active_Peaks(), vs);
    return true;
  };
  if (!run_dialog(CW_Dialog, on_button, on_ok)) failed = true;
}

// Works like the CW set-up but with its own state vector: 1 to 6 the global profile values, from 7
// the background, then six values for each active peak. It uses the same glob array with another
// meaning, in the order Alpha, Beta, Sig_2, Sig_1, Sig_0, Eta.
void TOF_Fit_Setup(bool& failed) {
  failed = false;
  lf::Prepare_Range_And_Background(failed);
  if (failed) return;
  register_tof_dialog();
  WDialogLoad(TOF_Dialog);
  WDialogPutInteger(TOF_Cycles, lf::n_cycles_default);
  WDialogPutReal(D2tof_Field, lf::d2tof, "(f14.3)");
  if (lf::peaks_auto_detected) {
    // The automatic search measured the FWHM of every peak: Sig-1 from their mean.
    lf::d2tof = 5000.0f;
    const float m = 10000.0f / (lf::x_fin - lf::x_init) / 2.35482f;
    float sum = 0.0f;
    for (int k = 1; k <= lf::n_peak; ++k) sum += lf::fit_peaks(k).shf_width;
    lf::glob[3] = m * m * sum / static_cast<float>(lf::n_peak);
    lf::glob_flag[3] = 1;
    for (int k = 1; k <= lf::Max_Points; ++k) {
      // The measured widths have gone into Sig_1 by now. In this dialog shf_width is a shift of
      // sigma, so it starts from zero and is not varied.
      lf::fit_peaks(k).shf_width = 0.0f;
      lf::fit_peaks(k).flag[2] = 0;
    }
    // The widths were just set to zero, so a second pass at the next opening would work out a
    // Sig_1 of 0. Clearing the mark prevents that.
    lf::peaks_auto_detected = false;
  }
  for (int j = 1; j <= lf::Max_Points; ++j) lf::bac_flag(j) = 1;
  // An Alpha below 0.0001, zero and negative ones included, starts from 0.7, and such a Beta from
  // 0.3. A value such as 0.05 is kept.
  if (lf::glob[0] < 1.0e-4f) lf::glob[0] = 0.7f;
  if (lf::glob[1] < 1.0e-4f) lf::glob[1] = 0.3f;
  // Comes after the flags were set to 1, so the background boxes open ticked whatever an earlier
  // set-up had left in them.
  fill_background(TOF_Background);
  const auto show_global = [] {
    for (int i = 1; i <= 6; ++i) {
      WGridPutCellReal(TOF_Global, 2 * i - 1, 1, lf::glob[static_cast<std::size_t>(i - 1)]);
      WGridPutCellCheckBox(TOF_Global, 2 * i, 1, lf::glob_flag[static_cast<std::size_t>(i - 1)]);
    }
  };
  show_global();
  lock_empty_peak_rows(TOF_Peaks, 13);
  for (int k = 1; k <= lf::n_peak; ++k) {
    const lf::Fit_Peak& p = lf::fit_peaks(k);
    WGridPutCellCheckBox(TOF_Peaks, 1, k, p.active);
    // The same order as in the list given to read_peak_row at OK and in the tof array of
    // pack_peaks.
    const float values[6] = {p.pos, p.intens, p.shf_width, p.shf_alpha, p.shf_beta, p.shf_eta};
    for (int i = 0; i < 6; ++i) {
      WGridPutCellReal(TOF_Peaks, 2 + 2 * i, k, values[i]);
      WGridPutCellCheckBox(TOF_Peaks, 3 + 2 * i, k, p.flag[static_cast<std::size_t>(i)]);
    }
  }
  const auto on_button = [&](int button) {
    switch (button) {
      case Vary_Background:
      case Fix_Background: tick_column(TOF_Background, 3, lf::n_bac, button == Vary_Background); break;
      case 1720:
      case 1721: tick_column(TOF_Peaks, 7, lf::n_peak, button == 1720); break;
      case 1722:
        // These are the boxes of the four shifts; those of position and intensity, columns 3 and
        // 5, keep their state.
        for (int c : {7, 9, 11, 13}) tick_column(TOF_Peaks, c, lf::n_peak, 0);
        break;
      case 1723:
      case 1724: tick_column(TOF_Peaks, 3, lf::n_peak, button == 1723); break;
      case 1725:
        tick_column(TOF_Background, 3, lf::n_bac, 0);
        for (int c : {3, 5, 7, 9, 11, 13}) tick_column(TOF_Peaks, c, lf::n_peak, 0);
        break;
      case Nullify_Shifts:
        for (int k = 1; k <= lf::n_peak; ++k)
          for (int c : {6, 8, 10, 12}) WGridPutCellReal(TOF_Peaks, c, k, 0.0);
        break;
      case Load_Irf: {
        IRF_Values irf;
        if (!load_irf(TOF_Irf_Name, "Lumeo: TOF Fitting Procedure", irf)) break;
        if (irf.has_d2tof) {
          // Taken before the rise and decay laws below, which divide by this coefficient to get d.
          lf::d2tof = irf.d2tof;
          WDialogPutReal(D2tof_Field, lf::d2tof, "(f14.3)");
        }
        if (irf.has_sigma) lf::glob[2] = irf.sigma[0], lf::glob[3] = irf.sigma[1], lf::glob[4] = irf.sigma[2];
        // The rise and decay of the peaks of the range: the file's laws
        // alpha0 + alpha1 / d and beta0 + beta1 / d^4 at the d of the middle of the
        // range; ALFBT in place of ALFBE when the file gives it.
        const auto at_middle = [](const std::array<float, 4>& laws) {
          // For a range of 5000 to 15000 and a coefficient of 5000, d is 2, so Alpha becomes
          // laws[0] + laws[2] / 2 and Beta laws[1] + laws[3] / 16. A coefficient below 10 is
          // replaced by 6000, as at OK.
          const float d = 0.5f * (lf::x_init + lf::x_fin) / (lf::d2tof < 10.0f ? 6000.0f : lf::d2tof);
          lf::glob[0] = laws[0] + laws[2] / d;
          lf::glob[1] = laws[1] + laws[3] / (d * d * d * d);
        };
        if (irf.has_alfbe) at_middle(irf.alfbe);
        // Runs second, so its Alpha and Beta replace those from ALFBE when the file has both.
        if (irf.has_alfbt) at_middle(irf.alfbt);
        show_global();
        break;
      }
      default: break;
    }
  };
  const auto on_ok = [&] {
    auto& vs = lf::state_vector;
    (void)read_clean();
    int cycles = lf::n_cycles_default;
    WDialogGetInteger(TOF_Cycles, cycles);
    lf::n_cycles_default = lf::fit_conditions.ncyc = cycles;
    double d2tof = lf::d2tof;
    WDialogGetReal(D2tof_Field, d2tof);
    // A coefficient below 10, such as an empty 0, is replaced by 6000 before it is stored.
    lf::d2tof = d2tof < 10.0 ? 6000.0f : static_cast<float>(d2tof);
    int ticked = 0;
    WDialogGetCheckBox(Plot_Peaks, ticked);
    if (ticked == 1) lf::plot_peaks = true;
    (void)read_clean();
    read_background(TOF_Background, 6);
    std::vector<float> read;
    for (int i = 1; i <= 6; ++i) read.push_back(cell_real(TOF_Global, 2 * i - 1, 1));
    if (!read_clean()) {
      Error_Message("Profiles values were undefined! Please check it!");
      // Keeps the dialog open for a correction, where the CW set-up closes and reports failure.
      // The cycles, the coefficient and the background are already stored by then and are read
      // again at the next OK.
      return false;
    }
    for (int i = 1; i <= 6; ++i) {
      const std::size_t q = static_cast<std::size_t>(i - 1);
      lf::glob[q] = read[q];
      lf::glob_flag[q] = cell_tick(TOF_Global, 2 * i, 1);
      // Indices 1 to 6, so the background read above begins at 7.
      vs.value(i) = lf::glob[q];
      vs.code(i) = static_cast<std::int16_t>(lf::glob_flag[q]);
    }
    for (int k = 1; k <= lf::n_peak; ++k) {
      lf::Fit_Peak& p = lf::fit_peaks(k);
      read_peak_row(TOF_Peaks, k, {&p.pos, &p.intens, &p.shf_width, &p.shf_alpha, &p.shf_beta, &p.shf_eta});
    }
    // With n_bac = 4 the first active peak fills indices 11 to 16 and the second 17 to 22.
    pack_peaks(6 + lf::n_bac, 6);
    tof_diffraction::set_nampar(lf::n_bac, lf::Active_Peaks(), vs);
    return true;
  };
  // Leaving without OK is reported as a failure, so the caller can tell it from a set-up that is
  // ready to refine.
  if (!run_dialog(TOF_Dialog, on_button, on_ok)) failed = true;
}

}  // namespace lumq_line_fits
