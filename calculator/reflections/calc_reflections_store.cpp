// The reflection and plot arrays, the store of one reflection and the angles
// of every reflection held; the listing helpers of the module.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <type_traits>

#include "calc_reflections.h"
#include "calc_reflections_internal.h"
#include "calc_shell.h"
#include "latx_string_utilities.h"
#include "runtime_format.h"
#include "runtime_units.h"

namespace calc_reflections {

namespace cs = calc_state;
namespace lsu = latx_string_utilities;
namespace rf = runtime_format;
namespace ru = runtime_units;
using calc_shell::write_screen_and_log;

namespace {
// Single precision like the rest of the angle arithmetic, so degrees and radians convert with the
// same rounding in both directions.
constexpr float pi_sp = 3.1415927f;
}

// ------------------------------------------------------------ helpers

void line(const std::string& text) { write_screen_and_log(lsu::trim(text)); }
void empty_line() { write_screen_and_log(""); }
void message(std::string_view text) {
  empty_line();
  write_screen_and_log(text);
  empty_line();
}
void input_error(std::string_view text) { calc_shell::refuse_request(text); }
// Levels 2 and 3 each have their own debug switch; a call with some other level prints nothing.
void trace(int level, std::string_view text) {
  if ((level == 2 && cs::debug_state.level_2) || (level == 3 && cs::debug_state.level_3))
    calc_shell::write_debug_trace(level, text);
}
bool keyword_CELL() { return calc_shell::flag("CELL"); }
bool keyword_WAVE() { return calc_shell::flag("WAVE"); }
// Returns a reference, so a caller can set or clear the read flag through this call as well as
// test it.
bool& hkl_file_read() { return cs::hkl_file.read_done; }

// The unit is closed first, so one still attached to an earlier file can be opened again, and
// status "replace" discards an existing file of that name.
bool create_output(int unit, const std::string& name) {
  ru::close(unit);
  return calc_shell::open_output(unit, lsu::trim(name), {.status = "replace"});
}

bool finish_output(int unit, const std::string& name) { return calc_shell::close_output(unit, lsu::trim(name)); }

// Cuts the name at the position name_dot reports, so "data.hkl" gives "data"; when no dot is
// reported the whole trimmed name is the stem.
std::string file_stem(const std::string& name) {
  const std::string t = lsu::trim(name);
  const std::size_t dot = calc_shell::name_dot(t);
  return dot == std::string::npos ? t : t.substr(0, dot);
}

// Tells where the data rows of a CIF loop stop: at the next item name, text block or reserved
// word. Indentation and case are removed first, so "  LOOP_" ends the rows too. An empty line
// matches no prefix and returns false.
bool ends_the_rows(const std::string& text) {
  const std::string w = lsu::l_case(lsu::adjustl(text));
  return w.starts_with('_') || w.starts_with(';') || w.starts_with("loop_") || w.starts_with("data_") ||
         w.starts_with("save_") || w.starts_with("global_") || w.starts_with("stop_");
}

void write_plot(const std::string& file, int n, std::string_view kind) {
  // The calculator's .pgf writer, then the plotter on the file.
  const int count = std::max(0, std::min(n, PGF_data_X.allocated() ? PGF_data_X.extent(1) : 0));
  // The plot arrays count from 1 and the vectors handed to the writer from 0, hence the i - 1
  // below. The count was cut to the extent of PGF_data_X, and is 0 when that array is not
  // allocated, so a large n cannot read past it.
  std::vector<float> x(static_cast<std::size_t>(count)), y(static_cast<std::size_t>(count));
  std::vector<std::string> comments(static_cast<std::size_t>(count));
  for (int i = 1; i <= count; ++i) {
    x[std::size_t(i - 1)] = PGF_data_X(i);
    y[std::size_t(i - 1)] = PGF_data_Y(i);
    comments[std::size_t(i - 1)] = lsu::fit_width(PGF_data_string(i), 64);
  }
  // The writer is a hook set elsewhere; with none installed the call does nothing. An empty plot
  // is still passed on, with count 0.
  if (Plot_File_Writer) Plot_File_Writer(file, x, y, comments, count, kind);
}

// Looks for the marks a formatted record carries when a number overflowed its column (asterisks)
// or was not finite. The search is case-sensitive, and an empty record passes.
bool record_holds_values(std::string_view record) {
  return record.find('*') == std::string_view::npos && record.find("Inf") == std::string_view::npos &&
         record.find("NaN") == std::string_view::npos;
}

// Only builds the message; the caller has to print it and give up the file. Both values are shown
// with two decimals, as in the F8.2 columns they are meant for.
std::string unfit_reflection(const std::string& file, int hi, int ki, int li, float f2, float sigma) {
  const std::string name = lsu::trim(file);
  const auto value = [](float v) { return lsu::trim(lsu::adjustl(rf::format_line_apart("(F8.2)", v))); };
  return "  >> Reflection " + std::to_string(hi) + " " + std::to_string(ki) + " " + std::to_string(li) + " (F2 = " +
         value(f2) + ", sig = " + value(sigma) + ") does not fit the columns of " + name + ": " + name +
         " is not written.";
}

// ------------------------------------------------------------- the arrays

void allocate_HKL_arrays() {
  // A negative capacity is treated as 0, which gives empty arrays.
  const int n = std::max(hkl_reflections, 0);
  auto one = [n](auto& array, const char* name) {
    // The old storage goes before the new is requested, so the two are not in memory together. The
    // contents are lost either way: this call is for starting a list, not for enlarging one.
    array.deallocate();
    try {
      array = std::decay_t<decltype(array)>(n);
    } catch (const std::bad_alloc&) {
      calc_shell::write_alloc_error(name);
    }
  };
  auto two = [n](auto& array, int columns, const char* name) {
    array.deallocate();
    try {
      array = std::decay_t<decltype(array)>(n, columns);
    } catch (const std::bad_alloc&) {
      calc_shell::write_alloc_error(name);
    }
  };
  // All arrays share the row count n, as one index addresses the same reflection in each of them.
  // The column counts, 3 for HKL_flag and 6 for cos_dir, must agree with those copied in held_list
  // and put_back.
  one(h, "h"), one(k, "k"), one(l, "l"), one(code, "code"), one(F2, "F2"), one(F2c, "F2c"), one(sig_F2, "sig_F2");
  one(sinTheta_lambda, "sinTheta_lambda"), one(d_hkl, "d_hkl"), one(Theta_hkl, "Theta_hkl");
  one(HKL_string, "HKL_string"), one(HKL_line, "HKL_line"), two(HKL_flag, 3, "HKL_flag"), one(HKL_good, "HKL_good");
  two(cos_dir, 6, "cos_dir"), one(I_sigma, "I_sigma"), one(I_, "I_"), one(HKL_search_ok, "HKL_search_ok");
}

void deallocate_HKL_arrays() {
  h.deallocate(), k.deallocate(), l.deallocate(), code.deallocate(), F2.deallocate(), F2c.deallocate();
  sig_F2.deallocate(), sinTheta_lambda.deallocate(), d_hkl.deallocate(), Theta_hkl.deallocate();
  HKL_string.deallocate(), HKL_line.deallocate(), HKL_flag.deallocate(), HKL_good.deallocate();
  cos_dir.deallocate(), I_sigma.deallocate(), I_.deallocate(), HKL_search_ok.deallocate();
}

void allocate_PGF_arrays(int n) {
  const int m = std::max(n, 0);
  PGF_data_X.deallocate(), PGF_data_Y.deallocate(), PGF_data_h.deallocate(), PGF_data_k.deallocate();
  PGF_data_l.deallocate(), PGF_data_string.deallocate();
  try {
    // The six arrays get the same length; write_plot relies on this, taking its limit from
    // PGF_data_X alone.
    PGF_data_X = latx::barray1<float>(m), PGF_data_Y = latx::barray1<float>(m);
    PGF_data_h = latx::barray1<int>(m), PGF_data_k = latx::barray1<int>(m), PGF_data_l = latx::barray1<int>(m);
    PGF_data_string = latx::barray1<std::string>(m);
  } catch (const std::bad_alloc&) {
    calc_shell::write_alloc_error("PGF_data");
  }
}

void deallocate_PGF_arrays() {
  PGF_data_X.deallocate(), PGF_data_Y.deallocate(), PGF_data_h.deallocate(), PGF_data_k.deallocate();
  PGF_data_l.deallocate(), PGF_data_string.deallocate();
}

// ------------------------------------------------- the list held, kept

namespace {

// The first n elements of an array, and back.
template <class T>
latx::barray1<T> first_of(const latx::barray1<T>& a, int n) {
  // The copy is sized to the n reflections in use, not to the capacity of the array. The caller
  // must make sure that n does not exceed the extent of a.
  latx::barray1<T> kept(n);
  for (int i = 1; i <= n; ++i) kept(i) = a(i);
  return kept;
}
template <class T>
latx::barray2<T> first_of(const latx::barray2<T>& a, int n, int columns) {
  latx::barray2<T> kept(n, columns);
  for (int i = 1; i <= n; ++i)
    for (int j = 1; j <= columns; ++j) kept(i, j) = a(i, j);
  return kept;
}
template <class T>
void back_into(latx::barray1<T>& a, const latx::barray1<T>& kept, int n) {
  // Copies element by element instead of assigning the whole array: kept has just n elements, and
  // assigning it would shrink the array and leave CHECK_HKL no room for further reflections.
  for (int i = 1; i <= n; ++i) a(i) = kept(i);
}
template <class T>
void back_into(latx::barray2<T>& a, const latx::barray2<T>& kept, int n, int columns) {
  for (int i = 1; i <= n; ++i)
    for (int j = 1; j <= columns; ++j) a(i, j) = kept(i, j);
}

}  // namespace

// Takes a snapshot that put_back can restore. Cell, wavelength, orientation and symmetry texts are
// saved in every case, the reflections and their counters only when a usable list is present.
Held_List held_list() {
  Held_List list;
  list.cell = cs::current_cell;
  list.cell_flag = keyword_CELL(), list.wave_flag = keyword_WAVE(), list.cell_esd_known = cs::cell_esd_known;
  list.wavelength = cs::current_wavelength;
  list.ub_matrix = cs::ub_matrix, list.ub_matrix_known = cs::ub_matrix_known;
  list.crystal_system_text = cs::crystal_system_text, list.data_SG_symbol = cs::data_SG_symbol;
  // The bounds on n_ref are what makes the first_of copies below valid. When the test fails, the
  // snapshot returns with held false, and put_back then clears the list instead of restoring one.
  list.held = held_file.read_done && h.allocated() && n_ref > 0 && n_ref <= h.extent(1);
  if (!list.held) return list;
  const int n = list.n = n_ref;
  list.file = held_file;
  list.n_2sig = n_ref_2sig, list.n_3sig = n_ref_3sig, list.n_neg = n_ref_neg;
  list.n_selected = n_ref_selected, list.n_excluded = n_ref_excluded;
  list.h = first_of(h, n), list.k = first_of(k, n), list.l = first_of(l, n), list.code = first_of(code, n);
  list.HKL_good = first_of(HKL_good, n), list.F2 = first_of(F2, n), list.F2c = first_of(F2c, n);
  list.sig_F2 = first_of(sig_F2, n), list.sinTheta_lambda = first_of(sinTheta_lambda, n);
  list.d_hkl = first_of(d_hkl, n), list.Theta_hkl = first_of(Theta_hkl, n), list.I_sigma = first_of(I_sigma, n);
  list.I_ = first_of(I_, n), list.HKL_string = first_of(HKL_string, n), list.HKL_line = first_of(HKL_line, n);
  list.HKL_flag = first_of(HKL_flag, n, 3), list.cos_dir = first_of(cos_dir, n, 6);
  list.HKL_search_ok = first_of(HKL_search_ok, n);
  list.SHELX_file = HKL_SHELX_file;
  list.cos_dir_available = cos_dir_available, list.theta_computed = theta_computed;
  list.sorted_by_theta = hkl_sorted_by_theta;
  list.import_report = import_report, list.import_report_count = import_report_count;
  list.int_header = int_header;
  return list;
}

void put_back(const Held_List& list) {
  // These settings are restored before the list is looked at, so they come back even when there
  // are no reflections to return.
  cs::current_cell = list.cell;
  calc_shell::flag("CELL") = list.cell_flag, calc_shell::flag("WAVE") = list.wave_flag;
  cs::cell_esd_known = list.cell_esd_known;
  cs::current_wavelength = list.wavelength;
  cs::ub_matrix = list.ub_matrix, cs::ub_matrix_known = list.ub_matrix_known;
  cs::crystal_system_text = list.crystal_system_text, cs::data_SG_symbol = list.data_SG_symbol;
  if (!list.held || !h.allocated() || h.extent(1) < list.n) {
    // No list to give back: none is held, and a request on the file reads it again.
    deallocate_HKL_arrays();
    // The counters and flags must fall together with the arrays: loops running to n_ref would
    // otherwise index freed storage.
    n_ref = n_ref_2sig = n_ref_3sig = n_ref_neg = 0;
    held_file = {};
    theta_computed = hkl_sorted_by_theta = false;
    return;
  }
  const int n = n_ref = list.n;
  // The file description goes to both the current file and the held one, so that they name the
  // same, already read, file again.
  cs::hkl_file = held_file = list.file;
  calc_shell::flag("FILE") = true;
  file_read_ok = true;
  n_ref_2sig = list.n_2sig, n_ref_3sig = list.n_3sig, n_ref_neg = list.n_neg;
  n_ref_selected = list.n_selected, n_ref_excluded = list.n_excluded;
  back_into(h, list.h, n), back_into(k, list.k, n), back_into(l, list.l, n), back_into(code, list.code, n);
  back_into(HKL_good, list.HKL_good, n), back_into(F2, list.F2, n), back_into(F2c, list.F2c, n);
  back_into(sig_F2, list.sig_F2, n), back_into(sinTheta_lambda, list.sinTheta_lambda, n);
  back_into(d_hkl, list.d_hkl, n), back_into(Theta_hkl, list.Theta_hkl, n), back_into(I_sigma, list.I_sigma, n);
  back_into(I_, list.I_, n), back_into(HKL_string, list.HKL_string, n), back_into(HKL_line, list.HKL_line, n);
  back_into(HKL_flag, list.HKL_flag, n, 3), back_into(cos_dir, list.cos_dir, n, 6);
  back_into(HKL_search_ok, list.HKL_search_ok, n);
  HKL_SHELX_file = list.SHELX_file;
  cos_dir_available = list.cos_dir_available, theta_computed = list.theta_computed;
  hkl_sorted_by_theta = list.sorted_by_theta;
  import_report = list.import_report, import_report_count = list.import_report_count;
  int_header = list.int_header;
}

// -------------------------------------------------------------- the store

float calcul_stl_from_cell(float hr, float kr, float lr, const std::array<float, 6>& cell) {
  // Returns 1/d², not sin(theta)/lambda: callers take the square root and halve it. For a cube of
  // 10 Å and 2 0 0, the reciprocal length is 0.1, the result 0.04, and sqrt(0.04)/2 = 0.1, that is
  // d = 5 Å.
  const float a = cell[0], b = cell[1], c = cell[2];
  const float al = cell[3] * pi_sp / 180.0f, be = cell[4] * pi_sp / 180.0f, ga = cell[5] * pi_sp / 180.0f;
  const float ca = std::cos(al), cb = std::cos(be), cg = std::cos(ga);
  const float sa = std::sin(al), sb = std::sin(be), sg = std::sin(ga);
  // Cell volume. Three angles that cannot close a cell make the root's argument negative, and the
  // resulting NaN runs through to the returned value.
  const float v = a * b * c * std::sqrt(1.0f - ca * ca - cb * cb - cg * cg + 2.0f * ca * cb * cg);
  const float as = b * c * sa / v, bs = c * a * sb / v, cs_ = a * b * sg / v;
  // Cosines of the reciprocal angles, needed for the cross terms hk, kl and lh; they vanish when
  // all cell angles are 90 degrees.
  const float cas = (cb * cg - ca) / (sb * sg), cbs = (cg * ca - cb) / (sg * sa), cgs = (ca * cb - cg) / (sa * sb);
  return hr * hr * as * as + kr * kr * bs * bs + lr * lr * cs_ * cs_ +
         2.0f * (hr * kr * as * bs * cgs + kr * lr * bs * cs_ * cas + lr * hr * cs_ * as * cbs);
}

namespace {

// d, sin(theta)/lambda and theta of reflection n from the current cell.
void reflection_angles(int n, bool wave) {
  // Reads the indices from the arrays, so h, k and l of reflection n must be stored before the
  // call.
  const float Q = calcul_stl_from_cell(float(h(n)), float(k(n)), float(l(n)), cs::current_cell.par);
  sinTheta_lambda(n) = std::sqrt(Q) / 2.0f;
  d_hkl(n) = 1.0f / (2.0f * sinTheta_lambda(n));
  // A degenerate cell gives no d: the angle is left as it was.
  if (!wave || !(d_hkl(n) > 0.000001f)) return;
  // Bragg's law: with lambda = 0.71073 and d = 5, x is 0.071073 and theta about 4.08 degrees. A
  // reflection out of reach of the wavelength (x of 1 or more) is given 90 degrees instead of the
  // NaN of asin.
  const float x = cs::current_wavelength / (2.0f * d_hkl(n));
  Theta_hkl(n) = x * x < 1.0f ? std::asin(x) * 180.0f / pi_sp : 90.0f;
  theta_computed = true;
}

}  // namespace

namespace {

// The label "(" h k l ")   F2= " F2 of (A,3I4,A,F15.5), built directly for the
// usual values: a float times 1e5 is exact in double precision, so rounding
// it to an integer rounds the decimal value as the formatter does. Values
// outside that range go through the formatter.
std::string hkl_label(int hi, int ki, int li, float f2) {
  const double scaled = double(f2) * 100000.0;
  // Below 1e13 the value needs at most eight digits, the point, five decimals and a sign, just the
  // 15 columns of the field. The negated comparison also sends a NaN to the formatter.
  if (std::abs(hi) > 999 || std::abs(ki) > 999 || std::abs(li) > 999 || !(std::fabs(scaled) < 1.0e13))
    return lsu::fit_width(rf::format_line("(A,3I4,A,F15.5)", "(", hi, ki, li, ")   F2= ", f2), 42);
  char text[64];
  const long long n = std::llrint(scaled);
  const long long whole = std::llabs(n) / 100000, fraction = std::llabs(n) % 100000;
  // The sign comes from f2 and not from the rounded integer: -0.000001 rounds to 0 but is still
  // written -0.00000.
  const char* sign = f2 < 0.0f ? "-" : "";
  char number[32];
  // The fraction is padded with zeros to five digits: 12.00345 becomes 1200345, split into 12 and
  // 345, and is written 12.00345.
  std::snprintf(number, sizeof number, "%s%lld.%05lld", sign, whole, fraction);
  std::snprintf(text, sizeof text, "(%4d%4d%4d)   F2= %15s", hi, ki, li, number);
  return lsu::fit_width(text, 42);
}

}  // namespace

void CHECK_HKL(int hi, int ki, int li, float& f2, float& sigma, int code_i, const std::array<float, 6>& cosines) {
  // An intensity beyond every real (1E+39 read as infinity) is no measurement.
  if (!std::isfinite(f2) || !std::isfinite(sigma)) {
    empty_line();
    write_screen_and_log(rf::format_line("(A,I8,A,3I4,A)", "  >> Reflection", n_ref + 1, " (", hi, ki, li, ") of ") +
                         lsu::trim(cs::hkl_file.name) + ": its F2 or sigma is no finite number.");
    throw Unreadable_File{};
  }
  // Counted only after the finite check, so a refused reflection leaves n_ref as it was. The
  // arrays start at 1, so the new count is also the index of the new reflection.
  const int n = ++n_ref;
  if (n > hkl_reflections || n > h.extent(1)) {
    // Takes the count back to the number of reflections really stored before the program is
    // stopped.
    n_ref = n - 1;
    empty_line();
    write_screen_and_log("  >> Number of reflections larger than arrays dimensions.");
    write_screen_and_log("     Change the hkl array in the tabulon.ini setting file");
    write_screen_and_log("     if lower than 500000 or contact the author of TABULON");
    write_screen_and_log("     (the developers of the suite, through its issue tracker)");
    write_screen_and_log("     giving the size of the reflection file.");
    write_screen_and_log("     Program will be stopped.");
    write_screen_and_log(" ");
    calc_shell::stop_program(1);
  }
  // Counted before the adjustment below, which would hide the negative values. An F2 of 0 is
  // included.
  if (f2 < 0.00001f) ++n_ref_neg;
  // f2 and sigma are references, so the caller sees the adjusted values. F2 = -3 with sigma 0
  // becomes 0.0001 with sigma sqrt(0.0001) = 0.01.
  if (!cs::hkl_file.keep_negative) {
    f2 = std::max(f2, 0.0001f);
    if (sigma < 0.00001f) sigma = std::sqrt(std::fabs(f2));
  }
  // Both counts use sigma before the 0.01 floor is applied: F2 = 5 with sigma 0.005 counts in
  // each. For a positive sigma, what passes 3 sigma also passes 2 sigma.
  if (f2 >= 3.0f * sigma) ++n_ref_3sig;
  if (f2 >= 2.0f * sigma) ++n_ref_2sig;
  h(n) = hi, k(n) = ki, l(n) = li;
  // Without a cell the angles are not set here; angles_from_cell can fill them once a cell is
  // known.
  if (keyword_CELL()) reflection_angles(n, keyword_WAVE());
  F2(n) = f2;
  // The floor touches only the stored sig_F2. The ratio below still uses a positive sigma as it
  // stands: 5 / 0.005 gives 1000, not 500.
  if (sigma < 0.01f) {
    sig_F2(n) = 0.01f;
    line(rf::format_line("(5X,A,3I4,A)", "!! (", hi, ki, li, ") : strange sigma (fixed to 0.01) !!"));
  } else {
    sig_F2(n) = sigma;
  }
  // A sigma of 0 would give an infinite ratio (a NaN for F2 = 0, which no
  // ordering can place): the floored sigma stands in for it.
  I_sigma(n) = f2 / (sigma > 0.0f ? sigma : sig_F2(n));
  code(n) = code_i;
  I_(n) = f2;
  for (int j = 1; j <= 6; ++j) cos_dir(n, j) = cosines[std::size_t(j - 1)];
  HKL_string(n) = hkl_label(hi, ki, li, F2(n));
  // The positive test on the interval comes before is_multiple, so an interval of 0 lists nothing.
  if (cs::list_every_n_on && cs::list_every_n > 0 && calc_shell::is_multiple(n, cs::list_every_n)) {
    line(cs::hkl_file.free_format ? rf::format_line("(I8,2X,3I4,2F15.2)", n, hi, ki, li, f2, sigma)
                                  : rf::format_line("(I8,2X,3I4,2F15.5,I4)", n, hi, ki, li, f2, sigma, code_i));
  }
}

void angles_from_cell() {
  // Recomputes the whole list from the stored indices and the current cell, as is needed after
  // either the cell or the wavelength changes. Without a wavelength, d and sin(theta)/lambda are
  // renewed while Theta_hkl keeps its former values.
  for (int i = 1; i <= n_ref; ++i) reflection_angles(i, keyword_WAVE());
}

void calcul_theta() {
  // Both keywords are checked before any array is touched, so a refused request leaves the earlier
  // angles in place.
  if (!keyword_CELL()) return input_error("  !! CELL keyword mandatory for the Rint calculation procedure !!");
  if (!keyword_WAVE()) return input_error("  !! WAVE keyword mandatory for the Rint calculation procedure !!");
  trace(2, "calcul_theta");
  trace(3, "CALCUL_Q for all reflections");
  angles_from_cell();
  // Set here as well as in reflection_angles, so the flag is true even for an empty list.
  theta_computed = true;
}

}  // namespace calc_reflections
