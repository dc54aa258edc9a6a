// The progressive shift, the monitor normalisation and the focus dialogs.
#include "lumq_profile_shifts.h"

#include <algorithm>
#include <limits>

#include "gui_kit.h"
#include "lumq_calc_state.h"
#include "lumq_graph_limits.h"
#include "lumq_io_files.h"
#include "lumq_profiles.h"

namespace lumq_profile_shifts {

namespace lpr = lumq_profiles;
namespace lcs = lumq_calc_state;
namespace lgl = lumq_graph_limits;

namespace {

const char* const prf_refusal = "Profile PRF in memory. Operation not permitted";

gui::DialogField real_field(int id, const char* caption, bool beside = false, int state = gui::FieldEnabled) {
  return {.id = id, .kind = gui::FieldReal, .caption = caption, .beside = beside, .format = "(F14.5)", .width = 14,
          .state = state};
}

void register_dialogs() {
  const gui::DialogField ok{.id = 1, .kind = gui::FieldPushButton, .caption = "OK", .default_button = true};
  const gui::DialogField cancel{.id = 2, .kind = gui::FieldPushButton, .caption = "Cancel", .beside = true};
  gui::WDialogRegister({Shift_Dialog,
                        "Shift profiles",
                        {{.id = 1001, .kind = gui::FieldStatic, .caption = "New value", .width = 24},
                         {.id = 1002, .kind = gui::FieldStatic, .caption = "Last value", .beside = true},
                         real_field(1334, "Shift X :"),
                         real_field(1336, "", true, gui::FieldReadOnly),
                         real_field(1335, "Shift Y :"),
                         real_field(1337, "", true, gui::FieldReadOnly),
                         ok,
                         cancel}});
  gui::WDialogRegister({Normalize_Dialog,
                        "Normalize Profiles (Same Monitor)",
                        {real_field(1345, "Average Monitor:"), real_field(1346, "Normalization Monitor:"), ok, cancel}});
  gui::WDialogRegister({Focus_Dialog,
                        "Focus",
                        {{.id = 1001, .kind = gui::FieldStatic, .caption = "Focus 2D-plot between exact values of (x,y)"},
                         real_field(1716, "Xmin ="),
                         real_field(1717, "Xmax =", true),
                         real_field(1714, "Ymin"),
                         real_field(1715, "Ymax", true),
                         ok,
                         cancel}});
}

// Shows a dialog modally after filling its fields; false on Cancel.
bool accepted(int dialog, std::initializer_list<std::pair<int, double>> values) {
  register_dialogs();
  gui::WDialogLoad(dialog);
  for (const auto& [field, value] : values) gui::WDialogPutReal(field, value);
  gui::WDialogShow(gui::DialogModal);
  if (gui::WDialogExitButton() == 1) return true;
  gui::WDialogUnload(dialog);
  return false;
}

double field(int id, double fallback) {
  double value = fallback;
  gui::WDialogGetReal(id, value);
  return value;
}

// The extremes of a profile's X and Y after its points changed.
void set_limits(lpr::Diffraction_Pattern& p, bool x_too) {
  const float big = std::numeric_limits<float>::max();
  if (x_too) p.xmin = big, p.xmax = -big;
  p.ymin = big, p.ymax = -big;
  for (int j = 1; j <= p.npts && j <= static_cast<int>(p.y.size()); ++j) {
    if (x_too) p.xmin = std::min(p.xmin, p.x(j)), p.xmax = std::max(p.xmax, p.x(j));
    p.ymin = std::min(p.ymin, p.y(j)), p.ymax = std::max(p.ymax, p.y(j));
  }
}

}  // namespace

void Shift_Profiles(int& status, std::string& message) {
  status = -1;
  if (lpr::prf_loaded) {
    message = prf_refusal;
    return;
  }
  if (!accepted(Shift_Dialog, {{1334, lcs::Last_Shift_X}, {1336, lcs::Last_Shift_X}, {1335, lcs::Last_Shift_Y},
                               {1337, lcs::Last_Shift_Y}})) {
    message = "Cancelled";
    return;
  }
  const float sx = static_cast<float>(field(1334, lcs::Last_Shift_X));
  const float sy = static_cast<float>(field(1335, lcs::Last_Shift_Y));
  gui::WDialogUnload(Shift_Dialog);
  const float dx = sx - lcs::Last_Shift_X, dy = sy - lcs::Last_Shift_Y;
  for (int i = 1; i <= lpr::nprof; ++i) {
    const float k = static_cast<float>(i - 1);
    lpr::Diffraction_Pattern& p = lpr::profiles(i);
    for (int j = 1; j <= p.npts && j <= static_cast<int>(p.y.size()); ++j) {
      p.x(j) += k * dx;
      p.y(j) += k * dy;
    }
    lpr::Profile_Refl_Type& r = lpr::profile_refl(i);
    for (int j = 1; j <= r.nexcl; ++j) {
      r.excl_low(j) += k * dx;
      r.excl_high(j) += k * dx;
    }
    set_limits(p, true);
  }
  lcs::Last_Shift_X = sx;
  lcs::Last_Shift_Y = sy;
  status = 0;
}

void Normalize_Profiles_Monitor(int& status, std::string& message) {
  status = -1;
  if (lpr::prf_loaded) {
    message = prf_refusal;
    return;
  }
  if (!lumq_io_files::Uniform_Profiles) {
    message = "Normalization impossible: non-uniform profiles";
    return;
  }
  double sum = 0.0;
  for (int i = 1; i <= lpr::nprof; ++i) {
    if (lpr::profiles(i).monitor < 1.0f) {
      message = "Normalization impossible: some profile has no valid monitor";
      return;
    }
    sum += lpr::profiles(i).monitor;
  }
  const double mean = lpr::nprof > 0 ? sum / lpr::nprof : 0.0;
  const double proposed = mean < 1.0 ? 1.0 : mean;
  if (!accepted(Normalize_Dialog, {{1345, proposed}, {1346, proposed}})) {
    message = "Cancelled";
    return;
  }
  double target = field(1346, proposed);
  gui::WDialogUnload(Normalize_Dialog);
  if (target < 1.0) target = proposed;
  for (int i = 1; i <= lpr::nprof; ++i) {
    lpr::Diffraction_Pattern& p = lpr::profiles(i);
    const float factor = static_cast<float>(target / p.monitor);
    for (int j = 1; j <= p.npts && j <= static_cast<int>(p.y.size()); ++j) p.y(j) *= factor;
    set_limits(p, false);
  }
  status = 0;
}

void Focus_Profile_Limits(int& status, std::string& message) {
  status = -1;
  if (!accepted(Focus_Dialog, {{1716, lgl::Graph_XMin}, {1717, lgl::Graph_XMax}, {1714, lgl::Graph_YMin},
                               {1715, lgl::Graph_YMax}})) {
    message = "Cancelled";
    return;
  }
  lgl::Graph_XMin = static_cast<float>(field(1716, lgl::Graph_XMin));
  lgl::Graph_XMax = static_cast<float>(field(1717, lgl::Graph_XMax));
  lgl::Graph_YMin = static_cast<float>(field(1714, lgl::Graph_YMin));
  lgl::Graph_YMax = static_cast<float>(field(1715, lgl::Graph_YMax));
  gui::WDialogUnload(Focus_Dialog);
  status = 0;
}

}  // namespace lumq_profile_shifts
