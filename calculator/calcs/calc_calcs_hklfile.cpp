// The current matrix applied to the reflection file and to the crystal faces,
// and the obverse/reverse twin analysis of a rhombohedral reflection file
// written as an HKLF 5 file.
#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "calc_calcs.h"
#include "calc_reflections.h"
#include "calc_shell.h"
#include "calc_state.h"
#include "latx_string_utilities.h"
#include "runtime_format.h"
#include "runtime_units.h"

namespace calc_calcs {

namespace cs = calc_state;
namespace sh = calc_shell;
namespace cr = calc_reflections;
namespace lsu = latx_string_utilities;
namespace rf = runtime_format;
namespace ru = runtime_units;

namespace {

// Carries reflection and face indices through the current matrix, and sorts a rhombohedral
// reflection list into its two twin components. The matrix routines take cs::current_matrix as
// already set and only multiply by it. The reflection file is read again from disk for the
// transformation, while the twin analysis works on the reflections held in calc_reflections, so
// these must have been read first. Each routine opens its outputs, writes its records and
// announces a file only once its close has succeeded. The unit numbers differ so that the input
// and its outputs can be open together.
constexpr int hkl_in_unit = 43, hkl_trans_unit = 44, hkl_ini1_unit = 45, hkl_new2_unit = 46, hkl_ini2_unit = 47;
constexpr int faces_unit = 48, hklf5_unit = 49;

void out(std::string_view line) { sh::write_screen_and_log(lsu::trim(line)); }

void open_failure(const std::string& name) { sh::refuse_request("   >>> Error opening the " + lsu::trim(name) + " file <<<"); }

std::string before_last_dot(const std::string& name) {
  const std::size_t dot = name.rfind('.');
  return dot == std::string::npos ? name : name.substr(0, dot);
}

// Indices fill columns 1-12, intensity and sigma 13-28, batch 29-32. transf_HKl_file reads with
// the same format, so a file written here can be transformed again.
std::string integer_record(int h, int k, int l, float f2, float sigma, int batch) {
  return rf::format_line("(3I4,2F8.2,I4)", h, k, l, f2, sigma, batch);
}

}  // namespace

void transf_HKl_file() {
  if (cs::debug_state.level_2) sh::write_debug_trace(2, "transf_HKl_file");
  const std::string path = lsu::trim(cr::HKL_SHELX_file.empty() ? cs::hkl_file.name : cr::HKL_SHELX_file);
  if (ru::open(hkl_in_unit, path, {.status = "old", .action = "read"}) != 0) return open_failure(path);
  const std::string base = before_last_dot(lsu::trim(cs::hkl_file.name));
  const std::string trans = base + "_trans.HKL";
  // A matrix with fractions also sorts the reflections by whether their new
  // indices are whole numbers.
  const bool split = !cs::matrix_integral;
  std::vector<std::pair<int, std::string>> outputs = {{hkl_trans_unit, trans}};
  if (split)
    for (auto [unit, suffix] : {std::pair{hkl_ini1_unit, "_ini_1.HKL"}, {hkl_new2_unit, "_new_2.HKL"}, {hkl_ini2_unit, "_ini_2.HKL"}})
      outputs.emplace_back(unit, base + suffix);
  // Each output that cannot be created is said; then none is written.
  bool opened = true;
  // The open stands before the && so that it is tried for each file even after one has failed; the
  // other way round, later failures would go unreported.
  for (const auto& [unit, name] : outputs) opened = sh::open_output(unit, name, {.status = "replace"}) && opened;
  if (!opened) {
    ru::close(hkl_in_unit);
    for (const auto& o : outputs) ru::abandon_unit(o.first);
    return;
  }
  int unreadable = 0;
  std::string record;
  while (ru::read_line(hkl_in_unit, record) == 0) {
    // A record may stop short of the batch column: blanks up to 80 columns give the fixed format
    // all its fields to read.
    record.resize(std::max<std::size_t>(record.size(), 80), ' ');
    int h = 0, k = 0, l = 0, batch = 0;
    float f2 = 0.0f, sigma = 0.0f;
    if (rf::read_formatted(record, "(3I4,2F8.2,I4)", h, k, l, f2, sigma, batch) != 0) {
      ++unreadable;
      continue;
    }
    const vec3<float> h2 = matrix_times_vector_3x3(cs::current_matrix, {float(h), float(k), float(l)});
    bool integral = true;
    vec3<int> n{};
    for (int c = 0; c < 3; ++c) {
      // floor(x + 0.5) gives the nearest whole number for negative values too: -1.9996 gives -2
      // and misses it by 0.0004, so it passes; 0.3333 gives 0, misses by 0.3333 and makes the
      // reflection fractional.
      n[std::size_t(c)] = int(std::floor(h2[std::size_t(c)] + 0.5f));
      if (std::fabs(h2[std::size_t(c)] - float(n[std::size_t(c)])) >= 0.001f) integral = false;
    }
    if (integral) {
      ru::write_line(hkl_trans_unit, integer_record(n[0], n[1], n[2], f2, sigma, batch));
      // The old indices go out in step with the new ones: line n of _ini_1 is the source of line n
      // of _trans, as _ini_2 is of _new_2. A write added to one file of a pair must be added to
      // the other.
      if (split) ru::write_line(hkl_ini1_unit, integer_record(h, k, l, f2, sigma, batch));
    } else if (split) {
      // Real indices take 8 columns each instead of 4, so this file does not have the layout of
      // the integer files.
      ru::write_line(hkl_new2_unit,
                     rf::format_line("(3(1X,F7.3),1X,2F8.2,I4)", h2[0], h2[1], h2[2], f2, sigma, batch));
      ru::write_line(hkl_ini2_unit, integer_record(h, k, l, f2, sigma, batch));
    } else {
      // An integral matrix whose element misses a whole number: the
      // reflection cannot be written with integer indices and is counted.
      ++unreadable;
    }
  }
  ru::close(hkl_in_unit);
  bool kept = true;
  // As with the opening, the close comes first so that no unit is left open when an earlier one
  // fails.
  for (const auto& [unit, name] : outputs) kept = sh::close_output(unit, name) && kept;
  if (!kept) return;
  // Set only after all the outputs have closed well, so a failed run leaves the previous name in
  // place.
  calc_state::last_transformed_hkl_file = trans;
  sh::write_screen_and_log(" ");
  out("  >> HKL file after matrix transformation: " + trans);
  sh::write_screen_and_log(" ");
  if (split) {
    out("  >> HKL file after matrix transformation (reals indices): " + base + "_new_2.HKL");
    sh::write_screen_and_log(" ");
    out("  >> Initial HKL file with \"even\" indices: " + base + "_ini_1.HKL");
    sh::write_screen_and_log(" ");
    out("  >> Initial HKL file with \"odd\" indices : " + base + "_ini_2.HKL");
    sh::write_screen_and_log(" ");
  }
  // The count joins records that could not be read with those an integral matrix took to
  // fractional indices. The files are kept, yet the request counts as refused.
  if (unreadable > 0) {
    out("  !! " + std::to_string(unreadable) + " record(s) of " + path + " could not be transformed and were skipped !!");
    sh::write_screen_and_log(" ");
    sh::count_refused_request();
  }
}

void transf_faces() {
  if (cs::debug_state.level_2) sh::write_debug_trace(2, "transf_faces");
  const std::string name = lsu::trim(cs::faces_file_name);
  const std::size_t dot = name.rfind('.');
  // The suffix goes before the extension: crystal.ins gives crystal_new.ins. A name without a dot
  // is not used at all and the fixed name stands in.
  const std::string out_name = dot == std::string::npos ? "absorb_new.ins" : name.substr(0, dot) + "_new" + name.substr(dot);
  if (!sh::open_output(faces_unit, out_name, {.status = "replace"})) return;
  if (sh::flag("CELL")) {
    ru::write_line(faces_unit, "# The unit cell upon which faces are based:");
    std::string cell = "# CELL ";
    // new_cell is written as it stands; nothing here derives it from the matrix, so it must be up
    // to date before the call.
    for (float v : new_cell) cell += rf::format_line("(F10.4)", v);
    ru::write_line(faces_unit, cell);
  }
  for (int n = 0; n < calc_state::nb_faces && n < int(calc_state::face_hkl.size()); ++n) {
    const auto& f = calc_state::face_hkl[std::size_t(n)];
    const vec3<float> h{float(f[0]), float(f[1]), float(f[2])};
    const vec3<float> h2 = matrix_times_vector_3x3(cs::current_matrix, h);
    out("  h1 k1 l1 : " + rf::format_line("(3F6.2)", h[0], h[1], h[2]) + "          " + "  h2 k2 l2 : " +
        rf::format_line("(3F6.2)", h2[0], h2[1], h2[2]));
    // The new indices are truncated toward zero, as the faces file holds integers.
    ru::write_line(faces_unit, "FACE " + rf::format_line("(3(1X,I5),1X,F9.4)", int(h2[0]), int(h2[1]), int(h2[2]),
                                                        calc_state::face_dist[std::size_t(n)]));
  }
  if (!sh::close_output(faces_unit, out_name)) return;
  out("");
  out(out_name + " has been created.");
  out("");
}

void twin_obverse_reverse() {
  if (cs::debug_state.level_2) sh::write_debug_trace(2, "twin_obverse_reverse");
  if (!cr::file_read_ok && !cs::hkl_file.read_done) {
    return sh::refuse_request(" Please input hkl file !");
  }
  const std::string file = lsu::trim(cs::hkl_file.name);
  const std::size_t dot = sh::name_dot(file);
  const std::string name = (dot == std::string::npos || dot == 0 ? "" : file.substr(0, dot)) + "_hklf5.hkl";
  // A failed open does not end the analysis: the records are dropped in the lambda below and the
  // statistics are still printed.
  bool written = sh::open_output(hklf5_unit, name, {.status = "replace"});
  struct Sums {
    int n = 0;
    float i = 0.0f, i_sig = 0.0f;
    // A reflection without a positive sigma adds its intensity but no I/sigma.
    void add(float intensity, float sigma) {
      ++n, i += intensity;
      if (sigma > 0.0f) i_sig += intensity / sigma;
    }
    // An empty class returns its zero sum instead of dividing 0 by 0.
    float mean_i() const { return n ? i / float(n) : i; }
    float mean_i_sig() const { return n ? i_sig / float(n) : i_sig; }
  } obv, rev, both, none, obv_only, rev_only;
  // In C++ the remainder takes the sign of v, but it is 0 for negative multiples as well, so -3
  // passes and -1 does not.
  auto multiple_of_3 = [](int v) { return v % 3 == 0; };
  auto record = [&](int h, int k, int l, int i, int batch) {
    std::string line = rf::format_line("(3I4,2F8.2,I4)", h, k, l, cr::F2(i), cr::sig_F2(i), batch);
    // Six cosines of 8 columns bring the record to 80; zeros hold the columns when the file gave
    // none.
    for (int c = 1; c <= 6; ++c) line += rf::format_line("(F8.5)", cr::cos_dir_available ? cr::cos_dir(i, c) : 0.0f);
    if (written) ru::write_line(hklf5_unit, line);
  };
  // Each record of an HKLF 5 file gives the indices of its own component:
  // those of the reverse component are the reflection's under the twin law,
  // which makes them obverse indices of that component's lattice.
  auto reverse_record = [&](int h, int k, int l, int i, int batch) {
    // Both laws turn the reverse condition into the obverse one. For 1 0 2, h - k + l = 3; law 2
    // gives 0 -1 -2 and the other -1 0 2, whose -h + k + l are -3 and 3.
    if (obverse_reverse_twin_law == 2) record(-k, -h, -l, i, batch);
    else record(-h, -k, l, i, batch);
  };
  for (int i = 1; i <= cr::n_ref; ++i) {
    const int h = cr::h(i), k = cr::k(i), l = cr::l(i);
    const float f2 = cr::F2(i), sigma = cr::sig_F2(i);
    // 1 0 1 is obverse only (0 and 2), 1 0 2 reverse only (1 and 3), 1 1 0 both (0 and 0) and 1 0
    // 0 neither (-1 and 1).
    const bool o = multiple_of_3(-h + k + l), r = multiple_of_3(h - k + l);
    if (o) obv.add(f2, sigma);
    if (r) rev.add(f2, sigma);
    if (o && r) {
      both.add(f2, sigma);
      // In HKLF 5 a negative batch number says that the next record belongs to the same measured
      // intensity, and the positive one closes the group. The -2 record must therefore come
      // directly before the 1.
      reverse_record(h, k, l, i, -2);
      record(h, k, l, i, 1);
    } else if (o) {
      obv_only.add(f2, sigma);
      record(h, k, l, i, 1);
    } else if (r) {
      rev_only.add(f2, sigma);
      reverse_record(h, k, l, i, 2);
    } else {
      // These reflections fit neither lattice: they enter the statistics but not the HKLF 5 file.
      none.add(f2, sigma);
    }
  }
  if (written) written = sh::close_output(hklf5_unit, name);
  out("");
  out("   ANALYSIS OF THE " + rf::format_line("(I8)", cr::n_ref) + " reflections:");
  // The first two classes include the overlapped reflections, so the counts do not add up to
  // n_ref: obverse + reverse - both + neither does.
  const std::pair<const char*, const Sums*> classes[] = {
      {"  >> Obverse reflections (-h +k +l = 3n) :  ", &obv},
      {"  >> Reverse reflections (+h -k +l = 3n) :  ", &rev},
      {"  >> Obverse and reverse reflections :  ", &both},
      {"  >> Neither obverse nor reverse reflections :  ", &none},
  };
  for (const auto& [heading, s] : classes) {
    out("");
    out("");
    out(heading);
    out("       . number of reflections : " + rf::format_line("(I8)", s->n));
    out("       . mean intensity       : " + rf::format_line("(F8.2)", s->mean_i()));
    out("       . mean intensity/sigma : " + rf::format_line("(F8.2)", s->mean_i_sig()));
  }
  out("");
  out("");
  out("  >> Estimated fractionnal contribution of reverse component: ");
  // The fraction is estimated from the reflections of one component alone:
  // an overlapped reflection holds both and would pull it towards 0.5. With
  // neither class present there is no reverse fraction to estimate: 0.
  auto fraction = [](float part, float total) { return total != 0.0f ? part / total : 0.0f; };
  // With means of 75 for obverse only and 25 for reverse only, the fraction is 25 / 100 = 0.250.
  out("       . from mean intensities:            " +
      rf::format_line("(F6.3)", fraction(rev_only.mean_i(), obv_only.mean_i() + rev_only.mean_i())));
  out("       . from mean intensity/sigma values: " +
      rf::format_line("(F6.3)", fraction(rev_only.mean_i_sig(), obv_only.mean_i_sig() + rev_only.mean_i_sig())));
  out("");
  out("");
  if (written) out("   >>>>> " + name + " file has been created (HKLF5 format)");
}

}  // namespace calc_calcs
