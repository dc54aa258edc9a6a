// The driver of the result-file reads and the readers of the refinement
// program's powder profile files.
#include "lmo_prf_cif.h"

#include "latx_igor_waves.h"
#include "lmo_box.h"
#include "lmo_box0.h"
#include "lmo_file.h"
#include "lumeo_commands.h"
#include "lumeo_params.h"
#include "lumeo_settings.h"
#include "macros.h"
#include "menu_module.h"
#include "runtime_format.h"
#include "second_kit_dialogs.h"

#include <algorithm>
#include <cctype>
#include <array>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <numbers>
#include <optional>
#include <vector>

namespace lmo_file {

namespace lp = lumeo_params;
namespace sk = second_kit;
using macros::trimmed;

namespace {

// Reads refinement result files into the shared pattern arrays of lp. lecture_rietveld_file loads
// the lines into data_unit, picks a reader from numero_format and, on success, sets the loaded
// flags, pattern count, curve names and axis legends; on failure it takes back the pattern count.
// lecture_fichier_prf looks at the first two lines to choose a layout reader. Those readers gather
// into read_profile, and store_profile copies it to the arrays once the read has succeeded, before
// position_y3y4 places the difference curve and ticks. Failure travels through lp::ok, not
// exceptions. The limits here bound counts taken from the file.
constexpr int max_phases = 16, max_vectors = 64, max_regions = 100;

void log_message(const std::string& text) {
  if (!lp::write_log_file) return;
  menu_module::write_log_file(" => " + text);
  menu_module::write_log_file(" ");
}

// A read of the file that failed: the standard error box naming the file.
void read_failure(const std::string& message) {
  lp::ier = 1;
  macros::gestion_des_erreurs(data_file_name, message);
  lp::ok = false;
}

std::string line_text(std::size_t number) { return " (line " + std::to_string(number) + ")"; }

// One fixed-column field of a line (columns first .. first + width - 1, from
// 1) read with the edit descriptor; false when it cannot be read.
template <class T>
bool field(const std::string& line, std::size_t first, std::size_t width, const char* descriptor, T& value) {
  // A field that begins past the end of a short line becomes an empty text instead of making
  // substr throw. The descriptor then decides through read_fields whether that text is acceptable.
  const std::string text = first - 1 < line.size() ? line.substr(first - 1, width) : std::string();
  // The number goes into a local first, so value keeps what it held when the field is refused.
  T read{};
  if (macros::read_fields(text, descriptor, read) != 0) return false;
  if constexpr (std::is_floating_point_v<T>)
    if (!lp::real_value(read)) return false;
  value = read;
  return true;
}

// The values of count fields of the given width, per_line to a record, period
// columns apart, from the next lines of the file; false (with the message)
// when a field cannot be read or the file ends before the last.
template <class T>
bool read_blocks(int count, int per_line, std::size_t width, std::size_t period, const char* descriptor,
                 const std::string& message, std::vector<T>& values) {
  values.clear();
  std::string line;
  while (static_cast<int>(values.size()) < count) {
    if (!data_unit.read(line)) {
      read_failure(message + ": the file ends after " + std::to_string(values.size()) + " of " +
                   std::to_string(count) + " values");
      return false;
    }
    for (int j = 0; j < per_line && static_cast<int>(values.size()) < count; ++j) {
      T value{};
      if (!field(line, 1 + j * period, width, descriptor, value)) {
        read_failure(message + line_text(data_unit.number()));
        return false;
      }
      values.push_back(value);
    }
  }
  return true;
}

// Free-form values from the next lines, as many lines as they need.
bool read_free(std::vector<int>& values, int count, const std::string& message) {
  values.clear();
  std::string line;
  while (static_cast<int>(values.size()) < count) {
    if (!data_unit.read(line)) {
      read_failure(message + ": the file ends before the last value");
      return false;
    }
    std::vector<std::string> words;
    macros::read_words(line, words);
    for (const std::string& word : words) {
      if (static_cast<int>(values.size()) == count) break;
      int value = 0;
      if (runtime_format::read_list(word, value) != 0) {
        read_failure(message + line_text(data_unit.number()));
        return false;
      }
      values.push_back(value);
    }
  }
  return true;
}

// What a .prf file holds, gathered before anything goes into the store.
struct profile {
  std::string title;
  int nphase = 0, npts = 0, space = 0;  // space: 0 2theta, 1 time of flight, 2 energy
  float lambda1 = 0.0f, lambda2 = 0.0f, glb1 = 0.0f, glb8 = 0.0f, glb9 = 0.0f;
  // Reflection and propagation-vector counts, one entry per phase; the readers of the fixed
  // layouts size both to nphase before filling them.
  std::vector<int> nref, nkv;
  std::vector<std::vector<std::string>> vectors;  // per phase
  std::vector<std::pair<float, float>> regions;
  std::vector<double> x, yobs, ycalc;
  std::vector<double> bragg, tick;
  std::vector<lp::reflection_record> reflections;
  bool phases_from_ticks = true;
  bool one_pattern = false;  // single-crystal "F2calc = F2obs plot": pattern 1 alone
};

// Shared by the .prf readers and cleared by lecture_fichier_prf before each read. The title is set
// there before a reader is chosen, so a reader that clears the profile again has to read the title
// again too.
profile read_profile;

// Works from the globals GLB1, GLB8 and GLB9, not from the profile, so a reader must copy its
// constants there before the first call. Codes 1 and 2 take the time-of-flight and energy forms;
// every other code is treated as an angle.
double corrected(double x, int space) {
  if (space == 1) return calcul_tof(x);
  if (space == 2) return x - GLB1;
  return x - decalage_angulaire(x);
}

// Fixed widths give labels of equal length: indices 1, 1, 1 become "(  1  1  1)" and an index of
// -2 fills its three columns as " -2".
std::string hkl_label(int h, int k, int l) {
  return runtime_format::format_line("(A1,3I3,A1)", std::string("("), h, k, l, std::string(")"));
}

// The title of the first line, cut before its cell when the settings ask.
std::string title_of(std::string line, const char* cell_mark) {
  if (lumeo_settings::exclude_CELL_from_title)
    if (const auto at = line.find(cell_mark); at != std::string::npos) line = line.substr(0, at);
  return trimmed(line);
}

// Must pass before nphase is used to size the count vectors; the line number is a parameter
// because the callers know it in different ways.
bool count_limits(const profile& f, std::size_t line) {
  if (f.nphase < 1 || f.nphase > max_phases) {
    read_failure("The number of phases must be 1 to " + std::to_string(max_phases) + line_text(line));
    return false;
  }
  return true;
}

// The reflection and vector counts checked against the room for them.
bool check_counts(const profile& f, int regions) {
  for (int n = 0; n < f.nphase; ++n)
    if (f.nref[n] < 0 || f.nkv[n] < 0 || f.nkv[n] > max_vectors) {
      read_failure("Phase " + std::to_string(n + 1) + ": " + std::to_string(f.nkv[n]) +
                   " propagation vectors or a negative count (at most " + std::to_string(max_vectors) + ")" +
                   line_text(data_unit.number()));
      return false;
    }
  if (regions < 0 || regions > max_regions) {
    read_failure("The number of excluded regions must be 0 to " + std::to_string(max_regions) +
                 line_text(data_unit.number()));
    return false;
  }
  return true;
}

// Takes one line for each vector, phase by phase, and keeps its first 30 columns as text within
// brackets; the components are not turned into numbers.
bool read_vectors(profile& f) {
  f.vectors.assign(f.nphase, {});
  std::string line;
  for (int n = 0; n < f.nphase; ++n)
    for (int v = 0; v < f.nkv[n]; ++v) {
      if (!data_unit.read(line)) {
        read_failure("Error reading propagation vectors");
        return false;
      }
      f.vectors[n].push_back("[" + line.substr(0, 30) + "]");
    }
  return true;
}

// Sums in 64 bits and caps the result at 2000000000, so that large counts from several phases
// cannot overflow the int that sizes the reads.
int total(const std::vector<int>& counts) {
  long long sum = 0;
  for (int c : counts) sum += c;
  return static_cast<int>(std::min<long long>(sum, 2000000000));
}

// Phases from the tick ordinates: the distinct levels, highest first, are the
// phases in order; a file with more distinct levels than the list holds is
// refused.
bool phases_from_ticks(profile& f) {
  std::vector<float> levels;
  for (std::size_t k = 0; k < f.tick.size(); ++k) {
    const float y = f.tick[k];
    // A new level is one more than 1e-6 away from those already seen, so repeated ordinates are
    // collected once, in the order in which the file brings them.
    if (std::none_of(levels.begin(), levels.end(), [&](float level) { return std::fabs(level - y) <= 1.0e-6f; })) {
      if (static_cast<int>(levels.size()) == max_phases) {
        read_failure("More than " + std::to_string(max_phases) + " tick levels: the reflection of " +
                     runtime_format::format_line("(F12.4)", f.bragg[k]) + " has no phase");
        return false;
      }
      levels.push_back(y);
    }
  }
  // The smaller of the two counts bounds both loops below, so phase numbers never exceed nphase
  // even when the file has more levels, and a phase without ticks takes up no level.
  const int n = std::min<int>(f.nphase, static_cast<int>(levels.size()));
  std::vector<float> order;
  for (int i = 0; i < n; ++i) {
    // Selection by repeated maximum: the level taken is overwritten with a very low value so that
    // the next pass finds the one below it. This destroys levels, which is why the result is
    // collected in order.
    const auto top = std::max_element(levels.begin(), levels.begin() + n);
    order.push_back(*top);
    *top = -1.0e32f;
  }
  for (std::size_t k = 0; k < f.tick.size(); ++k)
    for (int i = 0; i < n; ++i)
      if (std::fabs(f.tick[k] - order[i]) < 0.1f) f.reflections[k].phase = i + 1;
  return true;
}

// Stores the profile read in patterns 1 to 4 and the reflection list; false
// when the arrays cannot hold it.
bool store_profile(profile& f) {
  const int nref = static_cast<int>(f.bragg.size());
  // The reflections of an "F2calc = F2obs" plot are its points, with no marks of their own.
  const int nlabels = f.one_pattern ? static_cast<int>(f.reflections.size()) : nref;
  // Pattern 4 keeps its Bragg positions in the same X and Y arrays as the points, so the arrays
  // must hold the larger of the two counts.
  verif_allocate_xy(std::max(f.npts, nref));
  if (alloc_ok == 0) return false;
  verif_allocate_reflexions(std::max(nref, nlabels));
  if (alloc_ok == 0) return false;
  nb_phases = f.nphase, NPTS = f.npts;
  GLB1 = f.glb1, GLB8 = f.glb8, GLB9 = f.glb9;
  lp::cw_data = f.space == 0, lp::tof_data = f.space == 1, lp::ed_data = f.space == 2;
  for (int p = 1; p <= 4; ++p) {
    // Angular data store a wavelength for each of the four patterns; time-of-flight and energy
    // data store the two calibration constants instead. The "given" flags below follow the same
    // split.
    if (f.space == 0) {
      lp::longueur_d_onde(p) = f.lambda1;
    } else {
      lp::p1(p) = f.glb8, lp::p2(p) = f.glb9;
    }
  }
  wavelength_given = f.space == 0;
  tof_constants_given = f.space != 0;
  if (f.space == 0) same_wavelength = true, common_wavelength = f.lambda1, wavelength = f.lambda1;
  for (int i = 1; i <= f.npts; ++i) {
    // Observed, calculated and difference curves share their abscissae. The difference is left at
    // zero here because position_y3y4 computes it once the plot limits are known.
    for (int p = 1; p <= 3; ++p) lp::X(i, p) = f.x[i - 1];
    lp::Y(i, 1) = f.yobs[i - 1], lp::Y(i, 2) = f.ycalc[i - 1], lp::Y(i, 3) = 0.0f;
  }
  for (int k = 1; k <= nref; ++k)
    lp::X(k, 4) = f.bragg[k - 1], lp::Y(k, 4) = f.tick.empty() ? 0.0f : f.tick[k - 1];
  // Labels are copied by their own count, since in a one-pattern plot they belong to the points
  // while nref is 0.
  for (int k = 1; k <= nlabels; ++k) lp::H_ref(k) = f.reflections[k - 1];
  for (int p = 1; p <= 3; ++p) lp::nombre_de_points(p) = f.npts;
  lp::nombre_de_points(4) = nref;
  // Comes after the general counts and overrides them: only pattern 1 keeps points, so nothing of
  // patterns 2 to 4 counts as data.
  if (f.one_pattern) lp::nombre_de_points(2) = lp::nombre_de_points(3) = lp::nombre_de_points(4) = 0;
  for (int n = 1; n <= static_cast<int>(f.vectors.size()); ++n)
    for (int v = 1; v <= static_cast<int>(f.vectors[n - 1].size()); ++v) lp::vecteur_k(n, v) = f.vectors[n - 1][v - 1];
  lmo_box::nb_excluded_regions = static_cast<int>(f.regions.size());
  for (int r = 1; r <= static_cast<int>(f.regions.size()); ++r)
    lp::angle_min_zone_exclue(r) = f.regions[r - 1].first, lp::angle_max_zone_exclue(r) = f.regions[r - 1].second;
  plot_title = f.title;
  return true;
}

}  // namespace

// ---------------------------------------------------------------- X corrections

double decalage_angulaire(double x) {
  const double rad = std::numbers::pi / 180.0;
  return GLB1 + GLB8 * std::cos(x * rad / 2.0) + GLB9 * std::sin(x * rad);
}

// Inverts t = GLB1 + GLB8 d + GLB9 d² and returns GLB8 d, the time freed of the offset and the
// quadratic term. With u = GLB8 d this is a u² + u + b = 0, where a = GLB9 / GLB8² and b = GLB1 -
// t. For constants 0, 10, 1 and t = 200: a = 0.01, b = -200, s = 3, the roots are 100 and -200,
// and the result is 100.
double calcul_tof(double t) {
  if (t < 0.1) return 0.0;
  // Without a linear constant the quotient below would divide by nearly zero, so just the offset
  // is removed.
  if (std::fabs(GLB8) < 1.0e-12f) return t - GLB1;
  const double a = static_cast<double>(GLB9) / (static_cast<double>(GLB8) * GLB8), b = GLB1 - t;
  // With a negligible quadratic term the equation is practically linear. Leaving here also avoids
  // dividing by 2a when a is zero.
  if (std::fabs(a) <= 1.0e-4) return t - GLB1;
  // A negative discriminant is raised to zero, so the square root stays real and both roots fall
  // on -1 / (2a).
  const double s = std::sqrt(std::max(0.0, 1.0 - 4.0 * a * b));
  double r1 = (s - 1.0) / (2.0 * a), r2 = (-1.0 - s) / (2.0 * a);
  // The root of smaller magnitude suffers from cancellation when s is close to 1. It is recomputed
  // from the product of the roots, b / a, divided by the larger one, which is accurate.
  if (std::fabs(r1) >= std::fabs(r2)) {
    r2 = b / a / r1;
  } else {
    r1 = b / a / r2;
  }
  return r1 > 0.0 ? r1 : r2;
}

// Places the difference curve and the tick marks below the curves. It relies on the stored
// patterns, nb_phases, the excluded regions and the plot limits, so it has to run after
// store_profile and after plot_xmin and plot_xmax are set.
void position_y3y4() {
  const int n = lp::nombre_de_points(1);
  float ymin = 0.0f, ymax = 0.0f;
  bool any = false;
  for (int p = 1; p <= 2; ++p)
    for (int i = 1; i <= std::min(n, lp::nombre_de_points(p)); ++i) {
      const float x = lp::X(i, p), y = lp::Y(i, p);
      // The limits are strict, so points lying exactly on them do not count, while the bounds of
      // an excluded region belong to the region. If no point remains, ymin and ymax stay 0 and so
      // does the shift.
      if (!(x > plot_xmin && x < plot_xmax)) continue;
      bool excluded = false;
      for (int r = 1; r <= lmo_box::nb_excluded_regions; ++r)
        excluded = excluded || (x >= lp::angle_min_zone_exclue(r) && x <= lp::angle_max_zone_exclue(r));
      if (excluded) continue;
      ymin = any ? std::min(ymin, y) : y, ymax = any ? std::max(ymax, y) : y;
      any = true;
    }
  const float range = ymax - ymin;
  const float shift = lp::prf_diff_shift;
  // With ymin = 0, a range of 1000, one phase and a shift setting of 1, the distance is |0 - 2 *
  // 1000 * 0.2| = 400. More phases push the difference curve further down and leave room for their
  // rows of ticks.
  diff_shift = std::fabs(ymin - (shift * static_cast<float>(nb_phases) + 1.0f) * range * 0.2f);
  for (int i = 1; i <= n; ++i) lp::Y(i, 3) = lp::Y(i, 1) - lp::Y(i, 2) - diff_shift;
  // For these plots pattern 4 does not hold tick rows to be placed here, so its ordinates stay as
  // stored.
  if (sc_plot || debvin_loaded || fourth_curve) return;
  const float t1 = lp::prf_tics[0] > 0.0f ? lp::prf_tics[0] : 20.0f, t2 = lp::prf_tics[1];
  for (int k = 1; k <= lp::nombre_de_points(4); ++k) {
    const int phase = lp::H_ref(k).phase;
    // The first phase sits range / t1 below the minimum: with ymin = 0, range 1000 and the default
    // 20, that is -50. Phase 2 with a spacing setting of 1 lands at -100. In a G(r) plot the phase
    // field numbers the kind of pair, so all marks share the first row.
    lp::Y(k, 4) = phase == 1 || gr_profile ? ymin - range / t1 : ymin - t2 * static_cast<float>(phase) * range / t1;
  }
}

// ---------------------------------------------------------------- services

void verif_allocate_xy(int n) {
  alloc_ok = 1;
  if (n <= lp::Max_Points) return;
  try {
    const auto grow2 = [n](latx::barray2<double>& a) {
      latx::barray2<double> grown(latx::bounds{1, n}, latx::bounds{1, a.extent(2)});
      for (int j = 1; j <= a.extent(2); ++j)
        for (int i = 1; i <= std::min(n, a.extent(1)); ++i) grown(i, j) = a(i, j);
      // The old array is replaced only after the copy is complete, so running out of memory while
      // creating the new one leaves the old one whole.
      a = std::move(grown);
    };
    const auto grow1 = [n](latx::barray1<double>& a) {
      latx::barray1<double> grown(latx::bounds{1, n});
      for (int i = 1; i <= std::min(n, a.extent(1)); ++i) grown(i) = a(i);
      a = std::move(grown);
    };
    grow2(lp::X), grow2(lp::Y), grow2(lp::sigma);
    for (auto* a : {&lp::tmp_X, &lp::tempo_X, &lp::tmp_Y, &lp::tempo_Y, &lp::tmp_sigY, &lp::tmp_int}) grow1(*a);
    // Raised last: if any array fails to grow, Max_Points still states a size that every one of
    // them can hold, even though some may already be larger.
    lp::Max_Points = n;
  } catch (const std::bad_alloc&) {
    macros::show_message(" ! Error allocating X and Y arrays ! ", "Lumeo message: ");
    log_message("! Error allocating X and Y arrays ! ");
    alloc_ok = 0;
  }
}

// Same contract as verif_allocate_xy, for the reflection list alone: records already present are
// kept and alloc_ok tells the result.
void verif_allocate_reflexions(int n) {
  alloc_ok = 1;
  if (n <= lp::Max_Refl) return;
  try {
    latx::barray1<lp::reflection_record> grown(latx::bounds{1, n});
    for (int i = 1; i <= std::min(n, lp::H_ref.extent(1)); ++i) grown(i) = lp::H_ref(i);
    lp::H_ref = std::move(grown);
    lp::Max_Refl = n;
  } catch (const std::bad_alloc&) {
    macros::show_message(" ! Error allocating arrays ! ", "Lumeo message: ");
    log_message("! Error allocating arrays ! ");
    alloc_ok = 0;
  }
}

void info_erroneous_format() {
  macros::show_message("! Erroneous format for the " + trimmed(data_file_name) + " file !", "Lumeo message: ");
  lp::ok = false;
}

void lecture_fichier_binaire_gsas() {
  macros::show_message("! Binary GSAS profile files are not read !", "Lumeo message: ");
  lp::ok = false;
}

// ---------------------------------------------------------------- the .prf readers

void lecture_fichier_prf() {
  if (lp::Max_Patterns < 4) {
    macros::show_message("!! Max_Patterns has to be greater than 4 in Lumeo.set !!", "Lumeo warning!");
    log_message("!! Max_Patterns has to be greater than 4 in Lumeo.set !!");
    lp::ok = false;
    return;
  }
  std::string first, second;
  if (!data_unit.read(first)) return read_failure("Error reading first line !");
  // Clears what an earlier file left; the vectors are appended to by several readers, so old
  // entries would otherwise mix with the new ones.
  read_profile = {};
  read_profile.title = title_of(first, "CELL:");
  std::string tail;
  // The order of the tests matters: the first line settles the IGOR form, then the start of the
  // second line settles the others. Whatever matches none of them goes to lecture_fichier_prf_3,
  // which rewinds and judges the header itself.
  if (first.rfind("IGOR", 0) == 0) {
    lecture_fichier_prf2();
  } else {
    if (!data_unit.read(second)) return read_failure("Error reading second line !");
    // The tail completes the closing warning below. An empty tail, as for IGOR and G(r) files,
    // suppresses that warning.
    tail = "      file (IPL2=+/- 3) ";
    if (second.rfind("3111", 0) == 0) {
      prf_layout = 1;
      tail = "      file (IPL2 = 1)";
      lecture_fichier_prf_1();
    } else if (second.rfind(" Sinthet/lamb", 0) == 0) {
      sc_plot = true;
      tail = "      file (crystal DATA)";
      lecture_fichier_prf_cristal();
    } else if (second.rfind("# R", 0) == 0) {
      gr_profile = true;
      tail.clear();
      lecture_fichier_prf_gr();
    } else {
      lecture_fichier_prf_3();
    }
  }
  if (lp::ok) lp::ok = store_profile(read_profile);
  // Has to come before the plot limits are taken, because those are read from the first and last
  // stored points and so depend on the order of the points.
  if (lp::ok && sc_plot && sort_by_x) sort_single_crystal_data();
  if (!lp::ok) {
    if (!tail.empty() && !plot_type_cancelled)
      macros::show_message(trimmed("Error reading the " + trimmed(data_file_name) + tail), "Lumeo warning!");
    return;
  }
  const bool series_range = multi_pattern_series ? (series_index <= series_count || plot_type != 1)
                                                 : (!prf_dir_listed || series_index <= prf_dir_count);
  // The limits follow the data unless the user keeps a range, the caller does its own counting or
  // the series is past its end. An empty pattern is skipped because there is no X(1, 1) to take.
  if (!keep_x_range && !caller_counts && series_range && lp::nombre_de_points(1) > 0) {
    plot_xmin = lp::X(1, 1);
    plot_xmax = lp::X(lp::nombre_de_points(1), 1);
  }
  position_y3y4();
}

// Layout with a computed abscissa: the file gives the limits and the step, then blocks of observed
// values, calculated values, packed reflection codes and Bragg positions. Two lines have already
// been consumed by lecture_fichier_prf, so reading starts at the third.
void lecture_fichier_prf_1() {
  profile& f = read_profile;
  std::string line;
  double thmax = 0.0, thmin = 0.0, step = 0.0;
  int ivers = 0, more = 0;
  if (!data_unit.read(line) ||
      macros::read_fields(line, "(2F8.3,F8.6,2I8)", thmax, thmin, step, ivers, more) != 0)
    return read_failure("Error reading: THMAX,THMIN,STEP,IVERS" + line_text(data_unit.number()));
  if (!data_unit.read(line) || macros::read_fields(line, "(I3,I7,5F10.5)", f.nphase, f.npts, f.lambda1,
                                                              f.lambda2, f.glb1, f.glb8, f.glb9) != 0)
    return read_failure("Error reading: Nphase, NPTS, Lambda1, ...." + line_text(data_unit.number()));
  if (!count_limits(f, data_unit.number())) return;
  // The abscissae are built from the step, so a zero or negative step, or fewer than two points,
  // cannot describe a pattern.
  if (f.npts < 2 || !(step > 0.0)) return read_failure("! Erroneous format: NPTS = " + std::to_string(f.npts) + " !");
  f.space = 0;
  // Set now, before the excluded regions and the abscissae go through corrected(), which reads
  // these globals.
  GLB1 = f.glb1, GLB8 = f.glb8, GLB9 = f.glb9;
  // The counts: nref and nkv of up to eight phases on a line, the rest on a second line.
  const std::string counts_message = "Error reading reflexions and K numbers for each phase";
  f.nref.assign(f.nphase, 0), f.nkv.assign(f.nphase, 0);
  for (int first = 0; first < f.nphase; first += 8) {
    const int m = std::min(8, f.nphase - first);
    if (!data_unit.read(line)) return read_failure(counts_message);
    // A line holds m reflection counts followed by m vector counts, five columns each. With three
    // phases the reflection counts fill columns 1-15 and the vector counts 16-30, so the vector
    // count of the second phase is in columns 21-25.
    for (int j = 0; j < m; ++j)
      if (!field(line, 1 + 5 * j, 5, "(I5)", f.nref[first + j]) ||
          !field(line, 1 + 5 * (m + j), 5, "(I5)", f.nkv[first + j]))
        return read_failure(counts_message + line_text(data_unit.number()));
  }
  // Checked with 0 regions because their number stands further on in the file; the second call
  // below tests it once it is read.
  if (!check_counts(f, 0)) return;
  const int ntot = total(f.nref);
  std::vector<double> yobs, ycalc, bragg;
  std::vector<int> codes;
  // The blocks follow one another in the file in exactly this order, and || stops at the first
  // that fails, after read_blocks has already shown its message.
  if (!read_blocks(f.npts, 8, 7, 8, "(F7.0)", "Error reading observed pattern: scale factor problem ?", yobs) ||
      !read_blocks(f.npts, 8, 7, 8, "(F7.0)", "Error reading calculated pattern: scale factor problem ?", ycalc) ||
      !read_blocks(ntot, 8, 10, 10, "(I10)", "Error reading the reflection codes", codes) ||
      !read_blocks(ntot, 10, 8, 8, "(F8.3)", "Error reading the Bragg positions", bragg))
    return;
  int regions = 0;
  if (!data_unit.read(line) || !field(line, 1, 8, "(I8)", regions))
    return read_failure("Error reading number of excluded regions" + line_text(data_unit.number()));
  if (!check_counts(f, regions)) return;
  for (int r = 0; r < regions; ++r) {
    float low = 0.0f, high = 0.0f;
    if (!data_unit.read(line) || macros::read_fields(line, "(2F8.2)", low, high) != 0)
      return read_failure("Error reading excluded regions" + line_text(data_unit.number()));
    f.regions.emplace_back(corrected(low, 0), corrected(high, 0));
  }
  if (total(f.nkv) > 0 && !read_vectors(f)) return;
  // Files without propagation vectors have no block of indicators, and then every reflection keeps
  // index 0.
  std::vector<int> kvec(ntot, 0);
  if (total(f.nkv) > 0 &&
      !read_blocks(ntot, 24, 3, 3, "(I3)", "Error reading indicators of propagation vectors", kvec))
    return;
  f.reflections.assign(ntot, {});
  for (int k = 0; k < ntot; ++k) {
    lp::reflection_record& r = f.reflections[k];
    // The code packs l, k and h in three bytes, each offset by 128, then three bits of wavelength
    // index, then the phase. 159482241 = 1 * 2^27 + 1 * 2^24 + 129 * 65536 + 129 * 256 + 129 gives
    // phase 1, wavelength 1 and indices 1, 1, 1.
    const int c = codes[k];
    // The magnitude is taken in 64 bits, because the most negative int has no positive counterpart
    // in 32 bits. The sign matters only for the phase.
    const long long a = std::llabs(static_cast<long long>(c));
    const int l = static_cast<int>(a % 256) - 128, kk = static_cast<int>((a / 256) % 256) - 128;
    const int h = static_cast<int>((a / 65536) % 256) - 128;
    r.hkl_code = c;
    r.lambda_index = static_cast<int>((a / (1 << 24)) % 8);
    r.phase = c / (1 << 27);
    // Negative codes carry the phases after the eighth: a quotient of -1 becomes 9 and -8 becomes
    // 16.
    if (r.phase < 0) r.phase = 8 - r.phase;
    r.label = hkl_label(h, kk, l);
    if (r.lambda_index == 1) r.lambda = f.lambda1;
    if (r.lambda_index == 2) r.lambda = f.lambda2;
    r.kvec_index = kvec[k];
  }
  f.x.resize(f.npts);
  // Each abscissa is computed from its index instead of by adding steps, so rounding errors do not
  // pile up. With a start of 10 and a step of 0.02, point 100 is at 12 before the correction.
  for (int i = 0; i < f.npts; ++i) f.x[i] = corrected(thmin + i * step, 0);
  f.yobs = std::move(yobs), f.ycalc = std::move(ycalc), f.bragg = std::move(bragg);
  f.phases_from_ticks = false;
  THmin = static_cast<float>(thmin), THmax = static_cast<float>(thmax), THstep = static_cast<float>(step);
  lp::ok = true;
}

// Layout with explicit abscissae, one point to a line. It starts again from the first line, so the
// profile is cleared and the unit rewound even though the caller has read two lines.
void lecture_fichier_prf_3() {
  read_profile = {};
  profile& f = read_profile;
  data_unit.next = 0;
  std::string line;
  if (!data_unit.read(line)) return read_failure("Error reading Title");
  f.title = title_of(line.substr(0, 128), "CELL");
  if (!data_unit.read(line)) return read_failure("Error reading second line !");
  line = line.substr(0, 128);
  // The number of columns tells the two header forms apart: eight fields carry a space code, seven
  // do not.
  const int fields = macros::nombre_de_colonnes(line);
  if (fields == 7) {
    if (macros::read_fields(line, "(I3,I7,5F12.5)", f.nphase, f.npts, f.lambda1, f.lambda2, f.glb1, f.glb8,
                                       f.glb9) != 0)
      return read_failure("Error reading NPHASE,NPTS,LAMDA1,LAMDA2, GLB1,GLB8,GLB9" + line_text(2));
    // Without a code the space is inferred from GLB8: above 10 it is taken as a time-of-flight
    // constant, otherwise as an angular correction. Energy data can be recognised only through the
    // eight-field form.
    f.space = f.glb8 > 10.0f ? 1 : 0;
  } else if (fields == 8) {
    if (macros::read_fields(line, "(I3,I7,5F12.5,I5)", f.nphase, f.npts, f.lambda1, f.lambda2, f.glb1,
                                       f.glb8, f.glb9, f.space) != 0 ||
        f.space < 0 || f.space > 2)
      return read_failure("Error reading NPHASE,NPTS,LAMDA1,LAMDA2, GLB1,GLB8,GLB9, space code" + line_text(2));
  } else {
    // No message here; the caller sees lp::ok false and shows its own warning with the tail for
    // this layout.
    lp::ok = false;
    return;
  }
  if (!count_limits(f, 2)) return;
  if (f.npts < 0) return read_failure("! Erroneous format: NPTS = " + std::to_string(f.npts) + " !" + line_text(2));
  // From here on corrected() uses the constants of this file, first for the excluded regions and
  // then for points and reflections.
  GLB1 = f.glb1, GLB8 = f.glb8, GLB9 = f.glb9;
  // The counts in free form: up to eight phases in a first read, the rest with the regions in a second.
  const std::string counts_message = "Error reading num. of reflections & Propagation vectors";
  f.nref.assign(f.nphase, 0), f.nkv.assign(f.nphase, 0);
  int regions = 0;
  for (int first = 0; first < f.nphase; first += 8) {
    const int m = std::min(8, f.nphase - first);
    const bool last = first + m == f.nphase;
    std::vector<int> values;
    // The last group also holds the number of excluded regions. One phase asks for 3 values; ten
    // phases ask for 16 and then 2 * 2 + 1 = 5. Each call begins on a new line.
    if (!read_free(values, 2 * m + (last ? 1 : 0), counts_message)) return;
    for (int j = 0; j < m; ++j) f.nref[first + j] = values[j], f.nkv[first + j] = values[m + j];
    if (last) regions = values.back();
  }
  if (!check_counts(f, regions)) return;
  const int nref = total(f.nref);
  // Vectors come before the excluded regions in this layout, the reverse of lecture_fichier_prf_1,
  // so the two steps cannot be swapped.
  if (total(f.nkv) > 0 && !read_vectors(f)) return;
  for (int r = 0; r < regions; ++r) {
    float low = 0.0f, high = 0.0f;
    if (!data_unit.read(line) || macros::read_fields(line, "(2F14.5)", low, high) != 0)
      return read_failure("Error reading excluded regions" + line_text(data_unit.number()));
    f.regions.emplace_back(corrected(low, f.space), corrected(high, f.space));
  }
  if (!data_unit.read(line)) return read_failure("Error reading comment line !");
  const std::string heading = line.substr(0, 128);
  // The length of the column heading without trailing blanks is what identifies the layout: 46 for
  // reflections on lines of their own after the points, 52 for reflections sharing the lines of
  // the points.
  const std::size_t header = heading.find_last_not_of(' ') == std::string::npos ? 0 : heading.find_last_not_of(' ') + 1;
  if (header == 46) {
    prf_layout = 3;
  } else if (header == 52) {
    prf_layout = -3;
  } else {
    return read_failure("Unknown column-header line: " + std::to_string(header) + " characters, 46 or 52 expected" +
                        line_text(data_unit.number()));
  }
  // With shared lines a reflection can stand only beside a point, so a greater number of
  // reflections could never be read in full.
  if (prf_layout == -3 && nref > f.npts)
    return read_failure("More reflections (" + std::to_string(nref) + ") than points (" + std::to_string(f.npts) +
                        ") on the lines of points and reflections" + line_text(data_unit.number()));
  // Columns 1-12 hold the abscissa, 14-21 the observed value and 23-30 the calculated one. Nothing
  // is appended unless all three can be read, which keeps the vectors equal in length.
  const auto read_point = [&](const std::string& text) {
    double x = 0.0, yo = 0.0, yc = 0.0;
    if (!field(text, 1, 12, "(F12.4)", x) || !field(text, 14, 8, "(F8.0)", yo) || !field(text, 23, 8, "(F8.0)", yc))
      return false;
    f.x.push_back(corrected(x, f.space)), f.yobs.push_back(yo), f.ycalc.push_back(yc);
    return true;
  };
  // A reflection of the line from column `at` (position, tick, indices, vector index, wavelength index).
  const auto read_reflection = [&](const std::string& text, std::size_t at, std::size_t position_width,
                                   bool with_lambda) {
    double position = 0.0, tick = 0.0;
    lp::reflection_record r;
    // Columns follow from the start: at 50 with a position 12 wide, the tick begins at 63, the
    // indices at 73, 76 and 79, and the vector index at 84.
    const std::size_t t = at + position_width + 1, hkl = t + 10;
    const char* const descriptor = position_width == 12 ? "(F12.4)" : "(F8.0)";
    if (!field(text, at, position_width, descriptor, position) || !field(text, t, 8, "(F8.0)", tick) ||
        !field(text, hkl, 3, "(I3)", r.h) || !field(text, hkl + 3, 3, "(I3)", r.k) ||
        !field(text, hkl + 6, 3, "(I3)", r.l) || !field(text, hkl + 11, 3, "(I3)", r.kvec_index))
      return false;
    if (with_lambda) {
      if (!field(text, hkl + 14, 3, "(I3)", r.lambda_index)) return false;
      r.lambda = r.lambda_index < 2 ? f.lambda1 : f.lambda2;
    }
    r.label = hkl_label(r.h, r.k, r.l);
    r.h = r.k = r.l = 0;  // only the powder CIF reader gives the indices themselves
    f.bragg.push_back(corrected(position, f.space)), f.tick.push_back(tick);
    f.reflections.push_back(r);
    return true;
  };
  for (int i = 0; i < f.npts; ++i) {
    if (!data_unit.read(line)) return read_failure("The file ends after " + std::to_string(i) + " of " +
                                                   std::to_string(f.npts) + " points");
    bool read = read_point(line);
    // The first nref lines carry a reflection beside the point; the remaining ones are read for
    // the point alone.
    if (read && prf_layout == -3 && i < nref) read = read_reflection(line, 50, 12, false);
    if (!read) return read_failure("Error reading the point and reflection line" + line_text(data_unit.number()));
  }
  if (prf_layout == 3) {
    for (int k = 0; k < nref; ++k) {
      if (!data_unit.read(line)) return read_failure("The file ends after " + std::to_string(k) + " of " +
                                                     std::to_string(nref) + " reflections");
      // The position in columns 1-12, the tick from column 50, the indices from column 60.
      double position = 0.0;
      if (!field(line, 1, 12, "(F12.4)", position))
        return read_failure("Error reading the reflection line" + line_text(data_unit.number()));
      lp::reflection_record r;
      double tick = 0.0;
      if (!field(line, 50, 8, "(F8.0)", tick) || !field(line, 60, 3, "(I3)", r.h) || !field(line, 63, 3, "(I3)", r.k) ||
          !field(line, 66, 3, "(I3)", r.l) || !field(line, 71, 3, "(I3)", r.kvec_index) ||
          !field(line, 74, 3, "(I3)", r.lambda_index))
        return read_failure("Error reading the reflection line" + line_text(data_unit.number()));
      // An index of 0 or 1 means the first wavelength, anything higher the second.
      r.lambda = r.lambda_index < 2 ? f.lambda1 : f.lambda2;
      r.label = hkl_label(r.h, r.k, r.l);
      r.h = r.k = r.l = 0;
      f.bragg.push_back(corrected(position, f.space)), f.tick.push_back(tick);
      f.reflections.push_back(r);
    }
  }
  // Runs last because it needs the complete list of ticks to rank the levels; it has shown its own
  // message when it fails.
  if (!phases_from_ticks(f)) return;
  lp::ok = true;
}

// ---------------------------------------------------------------- single-crystal, G(r) and IGOR

void select_plot_type() {
  std::array<sk::DialogItem, 6> items;
  sk::set_dialog_item(items[0], sk::ItemRadio, {.caption = "F2calc = F2obs plot", .state = 1, .x = 10, .y = 10,
                                                .width = 170});
  sk::set_dialog_item(items[1], sk::ItemRadio, {.caption = "Intensity = f(sinTheta/lambda) plot", .x = 10, .y = 22,
                                                .width = 170});
  sk::set_dialog_item(items[2], sk::ItemRadio, {.caption = "Flipping ratio: I+/I-", .x = 10, .y = 34, .width = 170});
  sk::set_dialog_item(items[3], sk::ItemCheck, {.caption = "Sort data by increasing X values", .x = 10, .y = 50,
                                                .width = 170});
  sk::set_dialog_item(items[4], sk::ItemOk, {.x = 40, .y = 68});
  sk::set_dialog_item(items[5], sk::ItemCancel, {.x = 110, .y = 68});
  lp::ok = false;
  if (sk::dialog_box(items, "Select your plot type:", {.width = 200, .font = lp::dialog_font}) != sk::ResultOk) return;
  sort_by_x = items[3].state == 1;
  f2_vs_f2_plot = items[0].state == 1;
  stl_axis = items[1].state == 1;
  flipping_ratio_plot = items[2].state == 1;
  lp::ok = true;
}

// Lists the files beside the current one that share its extension, ignoring case, and finds the
// place of the current file, counted from 1. The sorted names give a stable order for stepping
// through them.
void dir_prf_files() {
  std::string file, directory;
  macros::get_name_directory(data_file_name, file, directory);
  const auto lower = [](std::string text) {
    // tolower is defined only for values of unsigned char, so characters with the high bit set
    // need the cast.
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
  };
  const std::string extension = lower(std::filesystem::path(file).extension().string());
  prf_dir_list.clear();
  // With an error code a directory that cannot be opened yields an empty list instead of an
  // exception.
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator(directory.empty() ? "." : directory, error))
    if (entry.is_regular_file(error) && lower(entry.path().extension().string()) == extension)
      prf_dir_list.push_back(entry.path().filename().string());
  std::sort(prf_dir_list.begin(), prf_dir_list.end());
  prf_dir_count = static_cast<int>(prf_dir_list.size());
  // A single file offers nothing to step through, so series_index, the listed flag and the toolbar
  // are left alone.
  if (prf_dir_count <= 1) return;
  series_index = 0;
  for (int k = 1; k <= prf_dir_count && series_index == 0; ++k)
    if (trimmed(prf_dir_list[k - 1]) == trimmed(file)) series_index = k;
  prf_dir_listed = true;
  menu_module::modif_toolbar("prf");
}

// Reads single-crystal lines from the third line to the end of the file; there is no count to rely
// on, so npts is the number of lines kept. The plot type decides which columns become X and Y.
void lecture_fichier_prf_cristal() {
  profile& f = read_profile;
  if (!batch_mode) {
    select_plot_type();
    if (!lp::ok) {
      // Tells the callers that the user stopped the read, so that they end it without an error
      // message.
      plot_type_cancelled = true;
      return;
    }
  }
  // Without a window and without an earlier choice the plot is the one the plot-type dialog
  // proposes first.
  if (!stl_axis && !f2_vs_f2_plot && !flipping_ratio_plot) f2_vs_f2_plot = true;
  f.nphase = 1, f.space = 0;
  f.nref = {0}, f.nkv = {0};
  f.phases_from_ticks = false;
  // Settled before the loop, because it decides whether the records of a line label points or
  // become marks in pattern 4.
  f.one_pattern = f2_vs_f2_plot && !stl_axis && !flipping_ratio_plot;
  std::string line;
  while (data_unit.read(line)) {
    if (trimmed(line).empty()) continue;
    double v[5] = {};
    lp::reflection_record r;
    bool read = true;
    // Five numbers of 12 columns fill columns 1-60, then the three indices take four columns each
    // up to 72. The last two numbers go into no curve, yet they must be readable for the line to
    // be accepted.
    for (int j = 0; j < 5; ++j) read = read && field(line, 1 + 12 * j, 12, j == 0 ? "(F12.5)" : "(F12.2)", v[j]);
    read = read && field(line, 61, 4, "(I4)", r.h) && field(line, 65, 4, "(I4)", r.k) &&
           field(line, 69, 4, "(I4)", r.l);
    if (!read) {
      macros::show_message("! Problem !" + line_text(data_unit.number()), "Lumeo message: " + trimmed(data_file_name));
      log_message("Problem to read      file for single crystal data");
      lp::ok = false;
      return;
    }
    const int i = static_cast<int>(f.x.size()) + 1;
    // Columns 73 to 136 hold free text, which is added to the label; a line that stops at column
    // 72 simply has none.
    const std::string text = line.size() > 72 ? trimmed(line.substr(72, 64)) : std::string();
    r.label = hkl_label(r.h, r.k, r.l) + text;
    r.h = r.k = r.l = 0;
    r.phase = 1;
    if (f.one_pattern) {
      // The first of the two squared factors becomes the abscissa and the second the ordinate, so
      // agreement shows as a diagonal. The calculated column is filled with zeros to keep the
      // vectors equal in length.
      f.x.push_back(v[1]), f.yobs.push_back(v[2]), f.ycalc.push_back(0.0);
    } else {
      // X is either the first column or the running number of the reflection. The position is
      // repeated in bragg, so that each point also has an entry in pattern 4 carrying its label.
      f.x.push_back(stl_axis ? v[0] : static_cast<double>(i)), f.yobs.push_back(v[1]), f.ycalc.push_back(v[2]);
      f.bragg.push_back(f.x.back()), f.tick.push_back(0.0);
    }
    f.reflections.push_back(r);
  }
  f.npts = static_cast<int>(f.x.size());
  if (f.npts == 0) {
    macros::show_message(trimmed(data_file_name) + " file contains no data !!", "Lumeo message: ");
    lp::ok = false;
    return;
  }
  lp::ok = true;
}

namespace {

// The text after the first ":" of the line, left-adjusted; empty without ":".
std::optional<std::string> after_colon(const std::string& line) {
  const auto colon = line.find(':');
  if (colon == std::string::npos) return std::nullopt;
  return trimmed(macros::left_adjusted(line.substr(colon + 1)));
}

// The line of a G(r) file that names the pairs file of a phase, as Radiog writes one for each.
const std::string phase_pairs_line = "Pairs file for phase '";

// The text without the blanks and tabs around it.
std::string without_blanks(const std::string& text) {
  const auto first = text.find_first_not_of(" \t");
  return first == std::string::npos ? std::string() : text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

// The name of the pairs file on the line that gives it: after the quoted name of the phase and
// the colon that follows it, blanks or tabs around the colon or none ("Pairs file for phase
// '<title>' : <name>", the title holding colons and quotes of its own), or after the first colon
// of the line ("Pairs file: <name>").
std::optional<std::string> pairs_file_name(const std::string& line) {
  if (line.rfind(phase_pairs_line, 0) == 0) {
    // The last quote that a colon follows, beyond the one that opens the title.
    for (auto quote = line.rfind('\''); quote != std::string::npos && quote >= phase_pairs_line.size();
         quote = quote == 0 ? std::string::npos : line.rfind('\'', quote - 1)) {
      const auto colon = line.find_first_not_of(" \t", quote + 1);
      if (colon != std::string::npos && line[colon] == ':') return without_blanks(line.substr(colon + 1));
    }
  }
  const auto colon = line.find(':');
  if (colon == std::string::npos) return std::nullopt;
  // Reached for the plain form, and also for a phase line in which no closing quote is followed by
  // a colon.
  return without_blanks(line.substr(colon + 1));
}

// Reads count free-form reals from the next lines of the lines given.
bool free_reals(const std::vector<std::string>& lines, std::size_t& next, int count, std::vector<double>& values) {
  values.clear();
  while (static_cast<int>(values.size()) < count) {
    if (next >= lines.size()) return false;
    std::vector<std::string> words;
    macros::read_words(lines[next++], words);
    for (const std::string& word : words) {
      if (static_cast<int>(values.size()) == count) break;
      double value = 0.0;
      if (runtime_format::read_list(word, value) != 0 || !lp::real_value(value)) return false;
      values.push_back(value);
    }
  }
  return true;
}

// The pairs of the pairs file of a G(r) profile as pattern 4; false (with the message) when it
// cannot be read. A missing file is only a warning.
bool read_pairs(profile& f, const std::string& pairs_name) {
  std::string name, directory;
  macros::get_name_directory(data_file_name, name, directory);
  const std::string path = trimmed(directory) + trimmed(pairs_name);
  // The curves are still usable without their pairs, so a missing file or an empty name gives a
  // warning and true, leaving pattern 4 empty.
  if (trimmed(pairs_name).empty() || !std::ifstream(path)) {
    macros::show_message(" ==> " + path + " does not exist in the current directory !", "Lumeo WARNING:", false);
    return true;
  }
  const std::vector<std::string> lines = file_lines(path).value_or(std::vector<std::string>{});
  // read_failure would name the main data file; this variant names the pairs file. A line number
  // of 0 leaves the number out.
  const auto failure = [&](const std::string& message, std::size_t line) {
    lp::ier = 1;
    macros::gestion_des_erreurs(path, message + (line ? line_text(line) : std::string()));
    lp::ok = false;
    return false;
  };
  if (lines.size() < 1) return failure("Error reading line #1", 0);
  if (lines.size() < 2) return failure("Error reading line #2", 0);
  const auto kinds_text = after_colon(lines[1]);
  int kinds = 0;
  if (!kinds_text || runtime_format::read_list(*kinds_text, kinds) != 0 || kinds < 0)
    return failure("Error reading Pairs file name", 2);
  if (lines.size() < 3) return failure("Error reading line #3", 0);
  // The third line must exist but its content is not used; the counts of the kinds begin on the
  // fourth, which is index 3.
  std::size_t next = 3;
  std::vector<int> pair_n(kinds, 0);
  for (int t = 0; t < kinds; ++t, ++next)
    if (next >= lines.size() || !field(lines[next], 1, 8, "(I8)", pair_n[t]) || pair_n[t] < 0)
      return failure("Error reading the pair counts", next + 1);
  // Each kind opens with three lines, of which the middle one begins with its label. The label is
  // cut at the first blank and held to 12 characters.
  for (int t = 0; t < kinds; ++t) {
    if (next >= lines.size()) return failure("Error reading line \"Label    bi ...\"", 0);
    if (next + 1 >= lines.size()) return failure("Error reading line", 0);
    const std::string label_line = macros::left_adjusted(lines[next + 1]);
    const std::string pair_string = label_line.substr(0, std::min<std::size_t>(label_line.find(' '), 12));
    if (next + 2 >= lines.size()) return failure("Error reading line \"Num   Rij ...\"", 0);
    next += 3;
    for (int n = 0; n < pair_n[t]; ++n) {
      // Four numbers describe a pair: the second is the distance, used as position and in the
      // label, and the fourth is the multiplicity. The first and third are read but not kept.
      std::vector<double> v;
      const std::size_t at = next + 1;
      if (!free_reals(lines, next, 4, v)) return failure("Error reading the pair", at);
      lp::reflection_record r;
      // The kind of pair takes the place of the phase number; it counts from 1 like a phase.
      r.phase = t + 1;
      r.label = " d=" + runtime_format::format_line("(F8.4)", v[1]) + " " + trimmed(pair_string) +
                " mult=" + runtime_format::format_line("(I4)", static_cast<int>(v[3]));
      f.bragg.push_back(v[1]), f.tick.push_back(0.0);
      f.reflections.push_back(r);
    }
  }
  return true;
}

}  // namespace

// Reads from the third line: the name of the pairs file, the number of points, two legend lines,
// then the points. The pairs are read last, when the curves are complete.
void lecture_fichier_prf_gr() {
  profile& f = read_profile;
  f.nphase = 1, f.space = 0, f.nref = {0}, f.nkv = {0};
  f.phases_from_ticks = false;
  std::string line;
  if (!data_unit.read(line)) return read_failure("Error reading \"Pairs file:\" line");
  const auto pairs_name = pairs_file_name(line);
  if (!pairs_name) return read_failure("Error reading Pairs file name" + line_text(3));
  // The pairs are those of the first phase, the one whose G(r) Radiog computes; the lines of the
  // other phases follow it.
  do {
    if (!data_unit.read(line)) return read_failure("Error reading \"NPOINTS\" line");
  } while (line.rfind(phase_pairs_line, 0) == 0);
  const auto count = after_colon(line);
  if (!count || runtime_format::read_list(*count, f.npts) != 0 || f.npts < 0)
    return read_failure("Error reading NPOINTS" + line_text(data_unit.number()));
  if (!data_unit.read(line)) return read_failure("Error reading \"Legend_X\" line");
  if (!data_unit.read(line)) return read_failure("Error reading \"Legend_Y\" line");
  for (int i = 0; i < f.npts; ++i) {
    std::vector<double> v;
    // The unit counts lines from 0, so the line about to be read is next + 1. It is noted before
    // the call, which may move next over several lines.
    const std::size_t at = data_unit.next + 1;
    // The products are tested as well as the numbers, because a value that is itself acceptable
    // may no longer be so after multiplication by 1000. The second and fourth numbers of the line
    // become the two curves.
    if (!free_reals(data_unit.lines, data_unit.next, 4, v) || !lp::real_value(v[1] * 1000.0) ||
        !lp::real_value(v[3] * 1000.0))
      return read_failure("Error reading the r, G(r) line" + line_text(at));
    f.x.push_back(v[0]), f.yobs.push_back(v[1] * 1000.0), f.ycalc.push_back(v[3] * 1000.0);
  }
  lp::ok = true;
  if (!read_pairs(f, *pairs_name)) return;
  lp::ok = true;
}

// Leaves the parsing to Read_Igor_Waves, which pulls its lines through the callback, and then
// moves the result into the profile. The first line is already consumed, so the current line
// number is passed for use in messages.
void lecture_fichier_prf2() {
  profile& f = read_profile;
  f.nphase = 0, f.space = 0;
  f.phases_from_ticks = false;
  latx_igor_waves::Igor_Waves waves;
  std::string message;
  int line = 0;
  const auto next = [](std::string& text) { return data_unit.read(text); };
  const auto unframed = [](int n) {
    macros::show_message("! Erroneous format!" + line_text(n), "Lumeo message: ", false);
  };
  if (!latx_igor_waves::Read_Igor_Waves(next, static_cast<int>(data_unit.number()), waves, message, line,
                                        max_phases, max_regions, unframed))
    return read_failure(message + (line != 0 ? line_text(line) : std::string()));
  f.x.assign(waves.x.begin(), waves.x.end()), f.yobs.assign(waves.yobs.begin(), waves.yobs.end());
  f.ycalc.assign(waves.ycalc.begin(), waves.ycalc.end());
  for (std::size_t k = 0; k < waves.tick_x.size(); ++k) {
    lp::reflection_record r;
    r.phase = waves.tick_phase[k];
    r.label = "(  ?  ?  ?)";
    // The waves give no tick ordinate that is kept; the zero is replaced by position_y3y4, which
    // works from the phase number.
    f.bragg.push_back(waves.tick_x[k]), f.tick.push_back(0.0f);
    f.reflections.push_back(r);
  }
  f.regions = std::move(waves.regions);
  f.nphase = waves.phases;
  f.space = waves.tof ? 1 : 0;
  f.npts = static_cast<int>(f.x.size());
  f.nref.assign(std::max(f.nphase, 1), 0), f.nkv.assign(std::max(f.nphase, 1), 0);
  lp::ok = true;
}

// ---------------------------------------------------------------- line-fit results

void lecture_fichier_pmf() {
  if (lp::Max_Patterns < 5) {
    macros::show_message("!! Max_Patterns has to be greater than 5 in Lumeo.set !!", "Lumeo warning!");
    lp::ok = false;
    return;
  }
  std::string lines[7];
  const char* const messages[] = {"Error reading line 1",
                                  "Error reading line 2: filename",
                                  "Error reading line 3: format",
                                  "Error reading line 4: wavelength",
                                  "Error reading line 5: number of points",
                                  "Error reading line 6: number of peaks",
                                  "Error reading line 7"};
  for (int k = 0; k < 7; ++k)
    if (!data_unit.read(lines[k])) return read_failure(messages[k]);
  const auto colon = lines[4].find(':');
  // The colon is required on the line of the number of points, whereas the line of the number of
  // peaks may also consist of the bare number.
  if (colon == std::string::npos) {
    macros::show_message("! Erroneous format !", "Lumeo message: ");
    lp::ok = false;
    return;
  }
  int n = 0, m = 0;
  if (runtime_format::read_list(lines[4].substr(colon + 1), n) != 0 || n < 1)
    return read_failure(std::string(messages[4]) + line_text(5));
  const auto colon6 = lines[5].find(':');
  if (runtime_format::read_list(colon6 == std::string::npos ? lines[5] : lines[5].substr(colon6 + 1), m) != 0 ||
      m < 0)
    return read_failure(std::string(messages[5]) + line_text(6));
  std::vector<std::array<double, 5>> points;
  std::vector<std::array<double, 5>> peaks;  // position, marker height, intensity, FWHM, eta
  std::string line;
  for (int i = 0; i < n; ++i) {
    if (!data_unit.read(line))
      return read_failure("The file ends after " + std::to_string(i) + " of " + std::to_string(n) + " points");
    std::array<double, 5> point{};
    bool read = true;
    for (int f = 0; f < 5; ++f) read = read && field(line, 1 + 10 * f, 10, f == 0 ? "(F10.4)" : "(F10.2)", point[f]);
    // The first m lines carry a peak to the right of the point, from column 51 on. If m exceeds n,
    // the number of peaks kept is n.
    if (read && i < m) {
      std::array<double, 5> peak{};
      read = field(line, 51, 10, "(F10.4)", peak[0]) && field(line, 61, 10, "(F10.2)", peak[1]) &&
             field(line, 72, 10, "(F10.2)", peak[2]) && field(line, 82, 8, "(F8.4)", peak[3]) &&
             field(line, 90, 8, "(F8.4)", peak[4]);
      peaks.push_back(peak);
    }
    if (!read) return read_failure("Error reading the point line" + line_text(data_unit.number()));
    points.push_back(point);
  }
  // Pattern 5 holds the peaks that have a line of their own.
  verif_allocate_xy(n);
  if (alloc_ok == 0) {
    lp::ok = false;
    return;
  }
  plot_title = trimmed(lines[0]);
  for (int i = 1; i <= n; ++i) {
    for (int p = 1; p <= 4; ++p) lp::X(i, p) = points[i - 1][0], lp::Y(i, p) = points[i - 1][p];
  }
  Profile_parameter.assign(peaks.size(), {});
  for (std::size_t k = 0; k < peaks.size(); ++k) {
    lp::X(static_cast<int>(k) + 1, 5) = peaks[k][0], lp::Y(static_cast<int>(k) + 1, 5) = peaks[k][1];
    // Parallel to pattern 5 but counted from 0: entry k belongs to the point k + 1 of that
    // pattern.
    Profile_parameter[k] = {static_cast<float>(peaks[k][2]), static_cast<float>(peaks[k][3]),
                            static_cast<float>(peaks[k][4])};
  }
  for (int p = 1; p <= 4; ++p) lp::nombre_de_points(p) = n;
  lp::nombre_de_points(5) = static_cast<int>(peaks.size());
  lp::ok = true;
}

// ---------------------------------------------------------------- the driver

void lecture_rietveld_file() {
  data_file_name = trimmed(data_file_name);
  lp::ok = true;
  if (!std::ifstream(data_file_name)) {
    lp::message = "! ERROR OPENING THE " + data_file_name + " FILE !";
    macros::show_message(lp::message, "Lumeo message: ");
    lp::ok = false;
    return;
  }
  int raised = 0;
  // When the caller counts patterns itself the counters stay as they are; raised remembers what
  // was added here, so that a failure takes back exactly that amount.
  if (!caller_counts) {
    room_for_patterns = lp::nb_patterns + 1 + 2 != lp::Max_Patterns;
    ++lp::nb_patterns, ++nb_files_on_screen, raised = 1;
    if (nb_files_on_screen == 1) num_file_on_screen = 1;
  }
  const int p = std::max(lp::nb_patterns, 1);
  // Copied before the record is overwritten, so that fail can restore the description of the
  // pattern that was there.
  const lp::pattern_record kept = lp::data_file_features(p);
  lp::data_file_features(p).format_number = numero_format;
  lp::data_file_features(p).file_name = data_file_name;
  nb_calculated_curves = 0;
  const auto fail = [&](bool message) {
    if (!batch_mode) lmo_box0::close_reading_data_box();
    lp::nb_patterns -= raised, nb_files_on_screen -= raised;
    lp::data_file_features(p) = kept;
    if (numero_format >= 101 && numero_format <= 106 && numero_format != 105) prf_loaded = false;
    if (message)
      macros::show_message("Problem reading the data file: erroneous format ?", "Lumeo message: " + data_file_name);
    lp::ok = false;
  };
  // Formats 100 to 106 have a reader here. The user has already been told by not_available, so
  // fail adds no second message.
  if (numero_format < 100 || numero_format > 106) {
    lumeo_commands::not_available("Reading the file " + data_file_name + " (format " + std::to_string(numero_format) +
                                  ")");
    return fail(false);
  }
  if (!batch_mode) {
    lmo_box0::create_reading_data_box("read");
    if ((numero_format == 101 || numero_format == 102) && !multi_pattern_series) dir_prf_files();
  }
  plot_type_cancelled = false;
  // The file on the data unit, its lines as read.
  data_unit = {};
  // If the lines cannot be obtained the unit stays empty, and the first read of the chosen reader
  // fails with its own message.
  data_unit.lines = file_lines(data_file_name).value_or(std::vector<std::string>{});
  lp::ok = true;
  // Cleared before the dispatch because the readers only ever set these flags; an earlier crystal
  // or G(r) file would otherwise affect the placing and naming of this one.
  sc_plot = gr_profile = false;
  const bool line_fit = numero_format == 100, powder_cif = numero_format == 105, jana = numero_format == 102;
  const bool rietan = numero_format == 103, debvin = numero_format == 104, xnd = numero_format == 106;
  fourth_curve = false;
  if (line_fit) {
    lecture_fichier_pmf();
  } else if (jana) {
    lecture_fichier_jana2000_2006_prf();
  } else if (rietan) {
    lecture_fichier_rietan2000_pat();
  } else if (debvin) {
    lecture_fichier_debvin_gra();
  } else if (xnd) {
    lecture_fichier_xnd();
  } else if (powder_cif) {
    lecture_fichier_cif_profile_nb_pattern();
    // The blocks before the one wanted are read over; a file of fewer blocks fails the read.
    const int wanted = multi_pattern_series ? std::clamp(cif_block_wanted, 1, std::max(series_count, 1)) : 1;
    // The request holds for one read; the next file starts from its first block again.
    cif_block_wanted = 1;
    for (int block = 1; lp::ok && block <= wanted; ++block) lecture_fichier_cif_profile();
    if (lp::ok && multi_pattern_series) series_index = wanted;
  } else {
    lecture_fichier_prf();
  }
  // Releases the lines of the file, which are no longer needed whether or not the read succeeded.
  data_unit = {};
  // A cancelled plot type ends the read without a message.
  if (plot_type_cancelled) sc_plot = false;
  if (!lp::ok) return fail(!plot_type_cancelled);
  fit_data_available = false;
  result_file_loaded = true;
  if (line_fit)
    fit_file_loaded = pmf_loaded = true;
  else if (powder_cif)
    cif_profile_loaded = true;
  else if (jana)
    jana_loaded = true;
  else if (rietan)
    rietan_loaded = true;
  else if (debvin)
    debvin_loaded = true;
  else if (xnd)
    xnd_loaded = true;
  else
    prf_loaded = true;
  // One pattern was counted at the start, unless the caller counts, and the further curves are
  // added here. A line fit adds 4 to make 5.
  if (line_fit) {
    lp::nb_patterns += 4, nb_files_on_screen += 4, raised += 4;
  } else if (jana || rietan || debvin || xnd) {
    lp::nb_patterns += 3, nb_files_on_screen += 3, raised += 3;
  } else if (powder_cif) {
    // A CIF profile without reflections has no pattern 4, so it adds the calculated and difference
    // curves alone.
    const int further = lp::nombre_de_points(4) == 0 ? 2 : 3;
    lp::nb_patterns += further, nb_files_on_screen += further, raised += further;
  } else if (!caller_counts) {
    // Powder and G(r) files end with four patterns, crystal plots against sinTheta/lambda or
    // reflection number with three, and the "F2calc = F2obs" plot with the single one already
    // counted.
    const int further = !sc_plot ? 3 : (stl_axis || flipping_ratio_plot) ? 2 : 0;
    lp::nb_patterns += further, nb_files_on_screen += further, raised += further;
  }
  for (int q = 1; q <= lp::nb_patterns; ++q) lp::sigma_read(q) = 0;
  std::error_code error;
  // The error code keeps a file that has vanished in the meantime from raising an exception.
  if (numero_format == 101) prf_file_time = std::filesystem::last_write_time(data_file_name, error);
  std::string name, directory;
  macros::get_name_directory(lp::data_file_features(1).file_name, name, directory);
  if (!trimmed(directory).empty()) lp::last_dir = trimmed(directory);
  // Names patterns from 1 upwards, so it suits only a file whose curves are the first on the
  // screen. That is why most branches below test the exact number of patterns and otherwise name
  // just the last one after the file.
  const auto name_patterns = [&](std::initializer_list<const char*> legends) {
    int q = 0;
    for (const char* legend : legends) {
      ++q;
      lp::data_file_features(q).short_name = legend;
      lp::data_file_features(q).format_number = numero_format;
      lp::data_file_features(q).file_name = data_file_name;
    }
  };
  // Tested before the general case of four patterns, since the fourth curve here is a background
  // and not the Bragg positions.
  if (fourth_curve && lp::nb_patterns == 4) {
    name_patterns({"Yobs", "Ycalc", "Yobs-Ycalc", "Background_points"});
  } else if (line_fit && lp::nb_patterns == 5) {
    name_patterns({"Yobs", "Ycalc", "Yobs-Ycalc", "Background_points", "Bragg_position"});
  } else if (line_fit) {
    macros::get_name_directory(data_file_name, name, directory);
    lp::data_file_features(lp::nb_patterns).short_name = name;
  } else if (sc_plot) {
    if (stl_axis) {
      name_patterns({"F2obs", "F2calc", "F2obs-F2calc"}), plot_type = 4;
    } else if (flipping_ratio_plot) {
      name_patterns({"R+/-_obs", "R+/-_calc", "R+/-_obs - R+/-_calc"}), plot_type = -2;
    } else {
      name_patterns({"F2calc"}), plot_type = -1;
    }
  } else if (lp::nb_patterns == 3) {
    name_patterns({"Yobs", "Ycalc", "Yobs-Ycalc"});
  } else if (lp::nb_patterns == 4) {
    name_patterns({"Yobs", "Ycalc", "Yobs-Ycalc", gr_profile ? "Distance r (A)" : "Bragg_position"});
    if (gr_profile) plot_type = -10, lumeo_settings::write_Y_negative_graduations = false;
  } else {
    macros::get_name_directory(data_file_name, name, directory);
    lp::data_file_features(lp::nb_patterns).short_name = name;
  }
  // Legends typed by the user win. Otherwise the first matching kind decides, and an angular axis
  // is the default when none applies.
  if (!user_legends) {
    y_legend_text = "Intensity (arb. units)";
    if (lp::tof_data) {
      lp::x_legend_text = "t.o.f. (microsec.)";
    } else if (lp::ed_data) {
      lp::x_legend_text = "Energy (Kev)";
    } else if (sc_plot && stl_axis) {
      lp::x_legend_text = "sinTheta / lambda (\u00c5-1)";
    } else if (sc_plot && flipping_ratio_plot) {
      lp::x_legend_text = "reflection number", y_legend_text = "Flipping ratio I+/I-";
    } else if (sc_plot) {
      lp::x_legend_text = "F2obs", y_legend_text = "F2calc";
    } else if (gr_profile) {
      lp::x_legend_text = "Distance (r) (\u00c5)", y_legend_text = "G(r) * 1000";
    } else {
      lp::x_legend_text = "2 Theta (deg.)";
    }
  }
  lp::current_format = numero_format;
  // The file read is of its format's kind, as if chosen in the format dialog.
  lmo_box0::raise_result_kind(numero_format);
  if (lp::write_log_file)
    menu_module::write_log_file(" > " + data_file_name + " read: " + std::to_string(lp::nombre_de_points(1)) +
                                " points, " + std::to_string(lp::nombre_de_points(4)) + " reflections");
  // The box opened with "read" changes to "process" and is left open on success; only the failure
  // path closes it here.
  if (!batch_mode) lmo_box0::create_reading_data_box("process");
}

}  // namespace lmo_file
