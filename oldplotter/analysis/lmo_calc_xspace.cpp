// The change of X space of lumeo's loaded data: the chain of conversion steps from one space to
// another, and the commands that replot the data in another space.
#include "lmo_calc.h"

#include "lmo_box_export.h"
#include "lmo_plot.h"
#include "lmo_prf_cif.h"
#include "lumeo_params.h"
#include "macros.h"
#include "menu_module.h"

#include <functional>
#include <vector>

namespace lmo_calc {

namespace lp = lumeo_params;

namespace {

// A step of a chain: what it does, what it needs confirmed, and what undoes it when a later step
// is cancelled (parameter-free steps only; a step that asks is never undone).
enum class needs { nothing, wavelength, coefficient };
struct step {
  std::function<void()> run;
  needs check = needs::nothing;
  std::function<void()> undo = {};
};

step q_stl() { return {passage_q_stl, needs::nothing, passage_stl_q}; }
step stl_q() { return {passage_stl_q, needs::nothing, passage_q_stl}; }
step d_q() { return {passage_d_q_q_d, needs::nothing, passage_d_q_q_d}; }
step stl_d() { return {passage_stl_d_d_stl, needs::nothing, passage_stl_d_d_stl}; }
// A powder CIF result in time of flight carries the d spacings of its points: they replace the
// time-of-flight formula both ways, no coefficient asked.
step tof_d() {
  if (lmo_file::cif_profile_loaded)
    return {[] { lmo_file::passage_tof_d_cif(), p1_ok = true; }, needs::nothing, lmo_file::passage_d_tof_cif};
  return {passage_tof_d, needs::coefficient};
}
step d_tof() {
  if (lmo_file::cif_profile_loaded)
    return {[] { lmo_file::passage_d_tof_cif(), p1_ok = true; }, needs::nothing, lmo_file::passage_tof_d_cif};
  return {passage_d_tof, needs::coefficient};
}
step times(float f) {
  return {[f] { multiplication_x(f); }, needs::nothing, [f] { multiplication_x(1.0f / f); }};
}

enum class native { cw, tof, energy, none };
native native_space() {
  return lp::cw_data ? native::cw : lp::tof_data ? native::tof : lp::ed_data ? native::energy : native::none;
}

int native_legend() {
  switch (native_space()) {
    case native::tof:
      return 2;
    case native::energy:
      return 3;
    default:
      return 1;
  }
}

// The space code of a keyword: 1 native, 2 Q, 3 d, 4 sin(theta)/lambda, 5 1/d; 0 unknown.
int space_of(const std::string& keyword) {
  const std::string k = macros::trimmed(keyword);
  if (k == "2theta" || k == "tof" || k == "energy") return 1;
  if (k == "q") return 2;
  if (k == "d") return 3;
  if (k == "stl") return 4;
  if (k == "1sd") return 5;
  return 0;
}

// The steps from the native space to d or Q, and from them back.
std::vector<step> native_to(int target) {
  switch (native_space()) {
    case native::cw:
      return {target == 2 ? step{passage_2theta_q, needs::wavelength} : step{passage_2theta_d, needs::wavelength}};
    case native::tof:
      if (target == 2) return {tof_d(), d_q()};
      return {tof_d()};
    case native::energy:
      return {target == 2 ? step{passage_energy_q, needs::coefficient}
                          : step{passage_energy_d_d_energy, needs::coefficient}};
    default:
      return {};
  }
}

std::vector<step> to_native_from(int source) {
  switch (native_space()) {
    case native::cw:
      return {source == 2 ? step{passage_q_2theta, needs::wavelength} : step{passage_d_2theta, needs::wavelength}};
    case native::tof:
      if (source == 2) return {d_q(), d_tof()};
      return {d_tof()};
    case native::energy:
      return {source == 2 ? step{passage_q_energy, needs::coefficient}
                          : step{passage_energy_d_d_energy, needs::coefficient}};
    default:
      return {};
  }
}

// The single-crystal profile file in sin(theta)/lambda shares one wavelength over its curves.
bool single_crystal_wavelength() {
  if (!(lp::current_format == 101 && lmo_plot::single_crystal_prf) || native_space() != native::cw) return true;
  if (lp::longueur_d_onde(1) < 0.1f) {
    select_longueurdonde(1);
    if (wave_ok)
      for (int j = 2; j <= 3 && j <= lp::Max_Patterns; ++j) lp::longueur_d_onde(j) = lp::longueur_d_onde(1);
  }
  return wave_ok;
}

std::vector<step> chain(int from, int to) {
  const auto join = [](std::vector<step> a, const std::vector<step>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
  };
  switch (from * 10 + to) {
    case 12: return native_to(2);
    case 14: return join(native_to(2), {q_stl()});
    case 15: return join(native_to(2), {q_stl(), times(2.0f)});
    case 13: return native_to(3);
    case 21: return to_native_from(2);
    case 23: return {d_q()};
    case 24: return {q_stl()};
    case 25: return {q_stl(), times(2.0f)};
    case 31: return to_native_from(3);
    case 32: return {d_q()};
    case 34: return {stl_d()};
    case 35: return {stl_d(), times(2.0f)};
    case 41: return join({stl_q()}, to_native_from(2));
    case 42: return {stl_q()};
    case 43: return {stl_d()};
    case 45: return {times(2.0f)};
    default: return {};
  }
}

bool confirmed(needs check) {
  return check == needs::nothing || (check == needs::wavelength ? wave_ok : p1_ok);
}

// The export range last asked lies in the space the data left: the range dialogs offer the data's
// range in the new one.
void forget_export_range() { lmo_box::export_x_min = lmo_box::export_x_max = lmo_box::export_x_step = 0.0f; }

}  // namespace

bool transf_x_space(const std::string& from_keyword, const std::string& to_keyword) {
  int from = space_of(from_keyword);
  const int to = space_of(to_keyword);
  // 1/d goes through sin(theta)/lambda: halved first, doubled back when a later step is cancelled.
  const bool from_1sd = from == 5;
  if (from_1sd) {
    if (to == 4) {
      multiplication_x(0.5f);
      x_legend = lp::axis_titles[5];
      forget_export_range();
      return true;
    }
    from = 4;
  }
  if (from == 0 || to == 0 || from == to) return false;
  if (from == 4 && to == 1 && !from_1sd && !single_crystal_wavelength()) return false;
  std::vector<step> steps = chain(from, to);
  const bool reaches_native = from == 1 || to == 1;
  if (steps.empty() || (reaches_native && native_space() == native::none)) return false;
  if (from_1sd) steps.insert(steps.begin(), times(0.5f));
  std::vector<const step*> done;
  for (const step& s : steps) {
    s.run();
    if (!confirmed(s.check)) {
      // A cancelled parameter leaves the data in the source space, as the legend says.
      for (auto it = done.rbegin(); it != done.rend(); ++it)
        if ((*it)->undo) (*it)->undo();
      return false;
    }
    done.push_back(&s);
  }
  static constexpr int legends[6] = {0, 0, 4, 5, 6, 7};
  x_legend = lp::axis_titles[(to == 1 ? native_legend() : legends[to]) - 1];
  forget_export_range();
  return true;
}

void x_space_command(int command) {
  static const char* const keywords[6] = {"", "2theta", "q", "d", "stl", "1sd"};
  if (lp::nb_patterns == 0) {
    macros::show_message("! No data on screen!", "Lumeo message: ");
    return;
  }
  const int target = command - 501;
  static const char* const logs[6] = {"",
                                      "> Plot in 2Theta/tof/energy space",
                                      "> Plot in Q space",
                                      "> Plot in d space",
                                      "> Plot in sin(Theta)/l space",
                                      "> Plot in 1/d space"};
  if (target >= 1 && target <= 5 && lp::write_log_file) menu_module::write_log_file(logs[target]);
  if (target < 1 || target > 5 || target == lp::X_space) return;
  if (!lp::cw_data && !lp::tof_data && !lp::ed_data) lp::cw_data = true;
  const bool converted =
      transf_x_space(keywords[lp::X_space >= 1 && lp::X_space <= 5 ? lp::X_space : 1], keywords[target]);
  if (converted || lmo_plot::single_crystal_prf) {
    lp::X_space = target;
    lp::x_legend_text = x_legend;
    menu_module::modification_menus();
    lmo_plot::dessin();
  }
}

}  // namespace lmo_calc
