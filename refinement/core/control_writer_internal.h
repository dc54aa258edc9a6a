// Helpers shared by the sources of the control-file writer: the output unit
// and its records, laid out by edit descriptors through the run time.
#ifndef CONTROL_WRITER_INTERNAL_H
#define CONTROL_WRITER_INTERNAL_H

#include <cmath>
#include <concepts>
#include <cstdint>
#include <optional>
#include <array>
#include <ranges>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "control_model.h"
#include "control_reader.h"
#include "run_dimensions.h"
#include "core_numbers.h"
#include "latx_string_utilities.h"
#include "runtime_format.h"
#include "runtime_iostat.h"
#include "runtime_units.h"

namespace control_writer::detail {

namespace lsu = latx_string_utilities;
using core_numbers::iabs;
using core_numbers::nint;

inline int Output_Unit = 0;     // 1 or 19
inline bool Write_Failed = false;
inline bool For_Editor = false;  // the model written as an editor holds it (Write_Control_File)

// The standard deviations the run noted, by the address of the model's value.
inline std::unordered_map<const float*, float> Standard_Deviations;

// The deviation noted for the value at x; 0 when none.
inline float noted_deviation(const float& x) {
  if (Standard_Deviations.empty()) return 0.0f;
  const auto it = Standard_Deviations.find(&x);
  return it == Standard_Deviations.end() ? 0.0f : it->second;
}

// The decimals that keep the rounding of x within a tenth of esd, within the
// nine significant digits that a single-precision value holds.
inline int decimals_for(double x, float esd) {
  if (!(esd > 0.0f) || !std::isfinite(esd) || !std::isfinite(x)) return 0;
  const int needed = static_cast<int>(std::ceil(-std::log10(0.2 * esd) - 1e-9));
  const int integer_digits = std::abs(x) >= 1.0 ? static_cast<int>(std::floor(std::log10(std::abs(x)))) + 1 : 0;
  return std::min(needed, 9 - integer_digits);
}

// The value written for one that the file gave and the rules of the reading
// may have replaced: for the editor, the file's own while the rules make of it
// what the model holds (the user left it), so that a file opened and saved
// unchanged keeps its values and the next run reads the same; else the model's.
// (A reference: the model's value keeps the deviation noted at its address.)
template <class T, class Rule>
const T& as_in_file(const control_model::In_File<T>& in_file, const T& held, Rule rule) {
  return For_Editor && in_file.value && rule(*in_file.value) == held ? *in_file.value : held;
}

// The same for a value that the reading replaced by what a rule made of more
// than the value: the file's while the model holds what the reading made.
template <class T>
const T& as_given(const control_model::In_File<control_model::Given_And_Made<T>>& in_file, const T& held) {
  return For_Editor && in_file.value && in_file.value->made == held ? in_file.value->given : held;
}

// The values then codes written for count slots from first of a line that a
// later line of the block may give again (control_model::Line_Slots), where
// the model would have `held`: for the editor, the line's own while the phase
// keeps the models it was read with and the slots hold what the reading left
// in them, so that the reading of the file written takes the later line's
// again; else `held`.
inline std::vector<float> written_line_slots(int k, int p, const control_model::In_File<control_model::Line_Slots>& in_file,
                                             int first, std::vector<float> held) {
  const control_model::Phase_Type& ph = control_model::Phases(k);
  if (!For_Editor || !in_file.value || in_file.value->models != std::array<int, 3>{ph.Str, ph.Strain_Model, ph.Size_Model})
    return held;
  const int count = static_cast<int>(in_file.value->given.size()) / 2;
  return control_reader::Slots_Of(k, p, first, count) == in_file.value->made ? in_file.value->given : held;
}

inline std::vector<float> written_w_pat() {
  const std::vector<float> held(&control_model::Head.W_PAT(1), &control_model::Head.W_PAT(1) + run_dimensions::NUM_PATT);
  return as_in_file(control_model::Head.W_PAT_In_File, held, control_reader::W_PAT_As_Read);
}

inline const float& written_wdt(int p) {
  const control_model::Pattern_Type& pat = control_model::Patterns(p);
  return as_in_file(pat.Wdt_In_File, pat.Wdt, control_reader::Wdt_As_Read);
}

inline const float& written_mur2(int p) {
  const control_model::Pattern_Type& pat = control_model::Patterns(p);
  return as_in_file(pat.muR2_In_File, pat.muR(2), [p](float v) { return control_reader::muR2_As_Read(p, v); });
}

inline int written_dum() {
  const control_model::Job_Options_Type& job = control_model::Job_Options;
  return as_in_file(job.Dum_In_File, job.Dum, control_reader::Dum_As_Read);
}

inline int written_ias() {
  const control_model::Job_Options_Type& job = control_model::Job_Options;
  return as_in_file(job.Ias_In_File, job.Ias, control_reader::Ias_As_Read);
}

inline int written_npr(int p) {
  const control_model::Pattern_Type& pat = control_model::Patterns(p);
  return as_in_file(pat.Npr_In_File, pat.Npr, control_reader::Pattern_Switch_As_Read);
}

inline bool written_int(int p) {
  const control_model::Pattern_Type& pat = control_model::Patterns(p);
  return as_in_file(pat.Int_In_File, pat.Int, [p](bool v) { return control_reader::Int_As_Read(p, v); });
}

inline const float& written_rmua(int k, int p) {
  const control_model::Phase_Pattern_Type& kp = control_model::Phase_Patterns(k, p);
  return as_in_file(kp.RMua_In_File, kp.RMua, [k, p](float v) { return control_reader::RMua_As_Read(k, p, v); });
}

inline int written_ste(int p) {
  const control_model::Pattern_Type& pat = control_model::Patterns(p);
  return as_in_file(pat.Ste_In_File, pat.Ste, control_reader::Pattern_Switch_As_Read);
}

// Pattern p as the reading of the file written takes it: integrated
// intensities when its job line says so, and the first pattern of a job that
// is no powder profile (Cry above 0), whose range line is not read.
inline bool integrated_as_read(int p) {
  return control_model::Patterns(p).Int || (p == 1 && control_model::Job_Options.Cry > 0);
}

// The wavelength line of pattern p is written and read: a constant-wavelength
// pattern of a powder-profile job (Cry 0) without integrated intensities.
inline bool wavelength_line_read(int p) {
  const control_model::Pattern_Type& pat = control_model::Patterns(p);
  return control_model::Job_Options.Cry == 0 && !pat.Int && pat.Uni != 1 && pat.Uni != 2 && pat.Uni != 10;
}

inline int written_ls2(int p) {
  const control_model::Pattern_Type& pat = control_model::Patterns(p);
  return as_in_file(pat.Ls2_In_File, pat.Ls2, [p](int v) { return control_reader::Ls2_As_Read(p, v); });
}

inline int written_irf(int k, int p) {
  const control_model::Phase_Pattern_Type& kp = control_model::Phase_Patterns(k, p);
  return as_in_file(kp.Irf_In_File, kp.Irf, [k, p](int v) { return control_reader::Irf_As_Read(k, p, v); });
}

inline int written_jtyp(int k, int p) {
  const control_model::Phase_Pattern_Type& kp = control_model::Phase_Patterns(k, p);
  return as_in_file(kp.Jtyp_In_File, kp.Jtyp, [k, p](int v) { return control_reader::Jtyp_As_Read(k, p, v); });
}

inline std::array<float, 3> written_pr(int k, int p) {
  const control_model::Phase_Pattern_Type& kp = control_model::Phase_Patterns(k, p);
  const std::array<float, 3> held{kp.PO_Axis(1, 1), kp.PO_Axis(2, 1), kp.PO_Axis(3, 1)};
  return as_in_file(kp.Pr_In_File, held, control_reader::Pr_As_Read);
}

inline const float& written_brind(int k, int p) {
  const control_model::Phase_Pattern_Type& kp = control_model::Phase_Patterns(k, p);
  return as_in_file(kp.Brind_In_File, kp.Brind, control_reader::Brind_As_Read);
}

inline const float& written_shape1(int k, int p) {
  const control_model::Phase_Pattern_Type& kp = control_model::Phase_Patterns(k, p);
  return as_in_file(kp.Shape1_In_File, kp.Prof_Par(17),
                    [k, p](float v) { return control_reader::Shape1_As_Read(k, p, v); });
}

// One record, as it is.
inline void line(std::string_view text) {
  if (runtime_units::write_line(Output_Unit, text) != runtime_iostat::iostat_ok) Write_Failed = true;
}

// Lays out items by a format so that the reader, which takes the numbers of
// a line as words between blanks, reads every number back: a numeric field
// that overflows (a row of asterisks) or that fills its width right after
// another character of the record is widened by the columns it needs. A
// record whose numbers all fit is the format's record as it stands.
class Fitting_Writer {
 public:
  explicit Fitting_Writer(std::string_view format) : fmt_(runtime_format::cached_format(format)), w_(fmt_) {}
  Fitting_Writer(const Fitting_Writer&) = delete;
  Fitting_Writer& operator=(const Fitting_Writer&) = delete;

  void put_integer(bool negative, std::uint64_t magnitude) {
    fit([&] { w_.put_integer(negative, magnitude); });
  }
  void put_real(double x, bool single) {
    const float esd = next_deviation_;
    next_deviation_ = 0.0f;
    fit([&] { w_.put_real(x, single); }, decimals_for(x, esd));
  }
  // The deviation of the next real, which the field's decimals must show.
  void deviation_of_next(float esd) { next_deviation_ = esd; }
  void put_complex(double re, double im, bool single) {
    put_real(re, single);
    put_real(im, single);
  }
  void put_logical(bool b) { w_.put_logical(b); }
  void put_text(std::string_view s) { w_.put_text(s); }

  // The records; none when the format is malformed.
  std::vector<std::string> records() {
    if (fmt_.iostat != runtime_iostat::iostat_ok) return {};
    w_.finish();
    return std::move(w_.records);
  }

 private:
  static constexpr int Widest_Field = 64;

  static bool numeric(runtime_format::edit kind) {
    using runtime_format::edit;
    return kind == edit::I || kind == edit::F || kind == edit::E || kind == edit::D || kind == edit::ES ||
           kind == edit::EN || kind == edit::G;
  }

  // Whether the field just laid out by edit ed reads back as a word of its own.
  bool readable(const runtime_format::edit_descriptor& ed) const {
    const std::string& r = w_.record;
    const int start = w_.pos - ed.w;
    if (start < 0 || static_cast<std::size_t>(w_.pos) > r.size()) return true;
    const std::string_view field(r.data() + start, static_cast<std::size_t>(ed.w));
    if (field.find('*') != std::string_view::npos) return false;
    return field.front() == ' ' || start == 0 || r[static_cast<std::size_t>(start - 1)] == ' ';
  }

  // Lays out an item, widening its field until it reads back; a fixed-point
  // field of fewer than decimals digits after the point takes them for this
  // item, its width grown by as many.
  template <class Put>
  void fit(Put put_item, int decimals = 0) {
    if (fmt_.iostat != runtime_iostat::iostat_ok) return;
    int added = 0;
    for (;;) {
      const runtime_format::record_writer before = w_;
      put_item();
      const int at = w_.cursor.pc - 1;
      if (w_.failed || at < 0) return;
      runtime_format::edit_descriptor& ed = fmt_.edits[static_cast<std::size_t>(at)];
      if (added == 0 && ed.kind == runtime_format::edit::F && ed.w > 0 && ed.d >= 0 && decimals > ed.d) {
        added = decimals - ed.d;
        ed.d += added;
        ed.w += added;
        w_ = before;
        continue;
      }
      if (!numeric(ed.kind) || ed.w <= 0 || readable(ed) || ed.w >= Widest_Field) {
        ed.d -= added;
        ed.w -= added;
        return;
      }
      w_ = before;
      ++ed.w;
    }
  }

  runtime_format::parsed_format fmt_;  // a copy whose fields may widen
  runtime_format::record_writer w_;
  float next_deviation_ = 0.0f;
};

template <class T>
concept float_range = std::ranges::contiguous_range<T> && std::same_as<std::ranges::range_value_t<T>, float>;

// Hands an item to the writer as the run time does, each single-precision
// value of the model with its noted deviation.
template <class T>
void put_fitted(Fitting_Writer& w, const T& x) {
  if constexpr (std::same_as<T, float>) {
    w.deviation_of_next(noted_deviation(x));
    runtime_format::put_item(w, x);
  } else if constexpr (float_range<T>) {
    for (const float& element : x) put_fitted(w, element);
  } else {
    runtime_format::put_item(w, x);
  }
}

// The records of the items laid out by the format, each number readable (Fitting_Writer).
template <class... Items>
std::vector<std::string> fitted_records(std::string_view format, const Items&... items) {
  Fitting_Writer w(format);
  (put_fitted(w, items), ...);
  return w.records();
}

// The same joined by "\n" into one text (normally a single record).
template <class... Items>
std::string fitted_line(std::string_view format, const Items&... items) {
  const std::vector<std::string> records = fitted_records(format, items...);
  std::string text;
  for (std::size_t i = 0; i < records.size(); ++i) text += (i > 0 ? "\n" : "") + records[i];
  return text;
}

// Writes the records of the items laid out by the format, each number readable.
template <class... Items>
void put(std::string_view format, const Items&... items) {
  if (runtime_format::cached_format(format).iostat != runtime_iostat::iostat_ok) {
    Write_Failed = true;
    return;
  }
  for (const std::string& r : fitted_records(format, items...)) line(r);
}

// count consecutive slots of a parameter table from first.
inline std::span<const float> slots(const latx::barray1<float>& table, int first, int count) {
  return std::span<const float>(&table(first), static_cast<std::size_t>(count));
}

bool one_pattern_layout();

// The parts of the file, in the order they are written.
void write_background_and_globals();
void write_phase_block(int k, int& sash_counter, int& orbital_counter);
void write_atom_block(int k, int offset, int& sash_counter, int& orbital_counter);
void write_profile_blocks(int k);
void write_phase_tail(int k);
void write_file_tail();

}  // namespace control_writer::detail

#endif
