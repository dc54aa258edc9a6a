// The control-file reader: the profile block of a phase, pattern by pattern:
// scale factors, extinction or peak widths, cell, preferred orientation and
// asymmetry, second-wavelength widths, shape, peak shifts, size and strain,
// further parameters and special reflections; then the cell constraints and
// the reciprocal metric of each pattern.
#include <algorithm>
#include <cmath>
#include <string>

#include "cell_constraints.h"
#include "control_model.h"
#include "control_reader.h"
#include "control_reader_internal.h"
#include "latx_crystal_metrics.h"
#include "run_dimensions.h"
#include "runtime_format.h"
#include "runtime_units.h"

namespace control_reader {

namespace {

using namespace control_model;
using namespace detail;
namespace rd = run_dimensions;

// A value line of slots and the codeword line of the same slots.
template <std::size_t N>
bool read_pair(latx::barray1<float>& par, latx::barray1<float>& code, const std::array<int, N>& slots) {
  std::array<float, N> v{};
  const std::string types(N, 'f');
  if (!read_line(types, std::span<float>(v))) return false;
  for (std::size_t i = 0; i < N; ++i) {
    par(slots[i]) = v[i];
    same_origin(&par(slots[i]), &v[i]);
  }
  if (!read_line(types, std::span<float>(v))) return false;
  for (std::size_t i = 0; i < N; ++i) code(slots[i]) = v[i];
  return true;
}

// A value line of consecutive slots first.. and its codeword line.
bool read_run(Phase_Pattern_Type& kp, int first, int count) {
  const std::string types(static_cast<std::size_t>(count), 'f');
  return read_line(types, std::span<float>(&kp.Prof_Par(first), static_cast<std::size_t>(count))) &&
         read_line(types, std::span<float>(&kp.Prof_Code(first), static_cast<std::size_t>(count)));
}

bool integrated(int i, int n) { return iabs(Phase_Patterns(i, n).Irf) == 4 || Job_Options.Cry == 4; }

// ------------------------------------------------------------ scale group

bool read_scale_group(int i, int n) {
  Phase_Type& ph = Phases(i);
  Phase_Pattern_Type& kp = Phase_Patterns(i, n);
  latx::barray1<float>& v = kp.Prof_Par;
  latx::barray1<float>& c = kp.Prof_Code;
  if (!integrated(i, n)) {
    if (!read_line("ffffffi", v(1), v(17), v(2), v(18), v(19), v(20), ph.Strain_Model) ||
        !read_line("ffffff", c(1), c(17), c(2), c(18), c(19), c(20)))
      return false;
    kp.Shape1_In_File = v(17);
    kp.Str_In_File = Line_Slots{Slots_Of(i, n, 18, 3), {}, {}};
    if (kp.Npr < 4) {
      v(17) = 0.0f;
      for (int s = 17; s <= 20; ++s) c(s) = 0.0f;
    } else if (kp.Npr == 7) {
      // The mixing of profile 7 follows from its widths: Shape1 is no
      // parameter of it (a codeword there gave a parameter without a name
      // or a derivative, and a singular matrix). On a time-of-flight pattern
      // the slot holds the extinction, which keeps its codeword.
      v(17) = 0.0f;
      if (Patterns(n).Uni != 1) c(17) = 0.0f;
    } else if (kp.Npr == 5 && v(17) < 1.0e-5f) {
      v(17) = 1.0e-5f;
    }
  } else {
    ph.Strain_Model = 0;
    const bool ok = ph.N_Domains != 0 ? read_line("ffffff", v(1), v(2), v(3), v(4), v(5), v(12))
                                      : read_line("ffffffi", v(1), v(2), v(3), v(4), v(5), v(12), kp.Num_ScaleFact);
    if (!ok || !read_line("ffffff", c(1), c(2), c(3), c(4), c(5), c(12))) return false;
  }
  const int nsf = kp.Num_ScaleFact, nd = ph.N_Domains;
  if (nsf >= 7 || (nd >= 7 && iabs(kp.Irf) == 4)) {
    if (!read_pair(v, c, std::array<int, 6>{20, 21, 22, 23, 24, 25})) return false;
    if (nsf >= 13 || nd >= 13) {
      if (!read_pair(v, c, std::array<int, 6>{26, 27, 28, 29, 30, 31})) return false;
      if ((nsf >= 19 || nd >= 19) && !read_pair(v, c, std::array<int, 6>{32, 33, 34, 36, 37, 38})) return false;
    }
  }
  return true;
}

// -------------------------------------------------- extinction or widths

bool read_width_group(int i, int n) {
  Phase_Type& ph = Phases(i);
  Phase_Pattern_Type& kp = Phase_Patterns(i, n);
  latx::barray1<float>& v = kp.Prof_Par;
  latx::barray1<float>& c = kp.Prof_Code;
  if (integrated(i, n)) {
    ph.Size_Model = 0;
    if (!read_line("fffffffi", std::span<float>(&v(13), 7), ph.Ext_Model) ||
        !read_line("fffffff", std::span<float>(&c(13), 7)))
      return false;
    if (std::abs(c(13)) > 0.001f && ph.Ext_Model == 0) ph.Ext_Model = 1;
    return true;
  }
  if (!read_line("fffffffi", v(3), v(4), v(5), v(15), v(16), v(34), v(51), ph.Size_Model)) return false;
  const float widths = std::abs(v(3)) + std::abs(v(4)) + std::abs(v(5)) + std::abs(v(15)) + std::abs(v(16)) +
                       std::abs(v(34)) + std::abs(v(51));
  if (widths < 1.0e-6f && Patterns(n).Res == 0) {
    set_error({runtime_format::format_line("(a,i2,a)", " Zero half-width parameters for phase", i,
                                           " and NO resolution-file provided! "),
               " Please provide a resolution file (Res/=0) or give appropriate values for U,V,W,X,Y .."});
    return false;
  }
  if (!read_line("fffffff", c(3), c(4), c(5), c(15), c(16), c(34), c(51))) return false;
  kp.LorSiz_In_File = Line_Slots{Slots_Of(i, n, 51, 1), {}, {}};
  return true;
}

// ------------------------------------------------------------ cell group

// |Jbt| = 3: the cell that the hkl file of the pattern gives after "CELL:",
// when it differs much from the cell read.
bool check_hkl_cell(int i, int n) {
  Phase_Pattern_Type& kp = Phase_Patterns(i, n);
  const std::string name = lsu::trim(kp.File_Hkl);
  runtime_units::open_options options;
  options.status = "old";
  options.action = "read";
  if (runtime_units::open(Cell_Check_Unit, name, options) != runtime_iostat::iostat_ok) {
    set_error({" => Error opening the file " + name + " when checking cell parameters"});
    return false;
  }
  std::string first, second;
  const bool two = runtime_units::read_line(Cell_Check_Unit, first) == runtime_iostat::iostat_ok &&
                   runtime_units::read_line(Cell_Check_Unit, second) == runtime_iostat::iostat_ok;
  runtime_units::close(Cell_Check_Unit);
  const std::size_t at = second.find("CELL:");
  if (!two || at == std::string::npos) return true;
  std::array<float, 6> cell{};
  if (runtime_format::read_list(second.substr(at + 5), std::span<float>(cell)) != runtime_iostat::iostat_ok) return true;
  float difference = 0.0f;
  for (int s = 0; s < 6; ++s) difference += std::abs(cell[s] - kp.Prof_Par(6 + s));
  if (difference > 4.0f)
    for (int s = 0; s < 6; ++s) kp.Prof_Par(6 + s) = cell[s];
  return true;
}

// What makes the six parameters no cell: lengths above 0 and angles that
// close a cell (cell_fault), whose metric and reciprocal cell are finite
// reals (a length of 1e-30 gives a reciprocal metric beyond them); empty
// for a cell.
std::string cell_trouble(const Phase_Pattern_Type& kp) {
  const latx_crystal_metrics::vec3<float> lengths{kp.Prof_Par(6), kp.Prof_Par(7), kp.Prof_Par(8)};
  const latx_crystal_metrics::vec3<float> angles{kp.Prof_Par(9), kp.Prof_Par(10), kp.Prof_Par(11)};
  if (std::string fault = latx_crystal_metrics::cell_fault(lengths, angles); !fault.empty()) return fault;
  latx_crystal_metrics::Cell_Type cell;
  latx_crystal_metrics::set_crystal_cell(lengths, angles, cell, "A");
  bool finite = !latx_crystal_metrics::crys_error_flag && std::isfinite(cell.volume) && cell.volume > 0.0f &&
                std::isfinite(cell.rec_volume) && cell.rec_volume > 0.0f;
  for (int r = 1; r <= 3; ++r) {
    finite = finite && std::isfinite(cell.rec_lengths[r - 1]) && std::isfinite(cell.rec_angles[r - 1]);
    for (int c = 1; c <= 3; ++c) finite = finite && std::isfinite(cell.GD(r, c)) && std::isfinite(cell.GR(r, c));
  }
  latx_crystal_metrics::init_err_crys();
  return finite ? std::string() : "its metric or its reciprocal cell is beyond the range of a real";
}

bool read_cell_group(int i, int n) {
  Phase_Pattern_Type& kp = Phase_Patterns(i, n);
  if (!read_line("ffffff", std::span<float>(&kp.Prof_Par(6), 6))) return false;
  if (const std::size_t hash = Current_Line.find('#'); hash != std::string::npos && n == 1)
    lsu::assign_text(Phases(i).Cell_Info, Current_Line.substr(hash));
  if (iabs(Phases(i).Jbt) == 3 && !lsu::is_blank(kp.File_Hkl) && !check_hkl_cell(i, n)) return false;
  if (const std::string trouble = cell_trouble(kp); !trouble.empty()) {
    lsu::findfmt_error = 100;
    report_value(" => The cell parameters of this line make no cell: " + trouble, Current_Line, lsu::findfmt_line);
    return false;
  }
  return read_line("ffffff", std::span<float>(&kp.Prof_Code(6), 6));
}

// ---------------------------------------- orientation, asymmetry, zero shift

bool read_orientation_lines(int i, int n) {
  Phase_Pattern_Type& kp = Phase_Patterns(i, n);
  latx::barray1<float>& v = kp.Prof_Par;
  latx::barray1<float>& c = kp.Prof_Code;
  const Pattern_Type& pat = Patterns(n);
  if (kp.Npr == 7) {
    if (!read_pair(v, c, std::array<int, 8>{12, 13, 14, 35, 36, 37, 41, 42})) return false;
    if (pat.Uni == 1)
      for (const int s : {14, 35, 36, 37, 41, 42}) v(s) = c(s) = 0.0f;
  } else if (!read_pair(v, c, std::array<int, 6>{12, 13, 14, 35, 36, 37})) {
    return false;
  }
  if (pat.Uni == 1 && kp.Npr == 10) {
    std::array<float, 6> line{};
    if (!read_line("ffffff", std::span<float>(line))) return false;
    for (int s = 0; s < 4; ++s) v(60 + s) = line[s];
    if (!read_line("ffffff", std::span<float>(line))) return false;
    for (int s = 0; s < 4; ++s) c(60 + s) = line[s];
  }
  if (kp.Ph_Shift != 0 && !read_run(kp, 95, 3)) return false;
  if (pat.Nor == 1) {
    if (v(12) < 1.0e-5f) {
      Replaced_Reals.push_back({[i, n]() -> float& { return Phase_Patterns(i, n).Prof_Par(12); }, v(12), 1.0f,
                                [n] { return Patterns(n).Nor == 1; }});
      v(12) = 1.0f;
    }
  } else if (pat.Nor == 2 || pat.Nor == 3) {
    if (!read_line("ii", kp.naxes, kp.N_Int_steps)) return false;
    if (pat.Nor == 3 && kp.N_Int_steps == 0) {
      Replaced_Integers.push_back({[i, n]() -> int& { return Phase_Patterns(i, n).N_Int_steps; }, 0, 20,
                                   [n] { return Patterns(n).Nor == 3; }});
      kp.N_Int_steps = 20;
    }
    if (kp.naxes >= 6 || kp.naxes < 0) {
      lsu::findfmt_error = -2;
      lsu::findfmt_messages = lsu::Message_Lines_Type{};
      add_error_line("  Maximum 5 preferred orientation directions");
      return false;
    }
    for (int k = 1; k <= kp.naxes; ++k) {
      const int md = 85 + 2 * (k - 1), fraction = md + 1;
      if (!read_line("fffffff", kp.PO_Axis(1, k), kp.PO_Axis(2, k), kp.PO_Axis(3, k), v(md), c(md), v(fraction),
                     c(fraction)))
        return false;
      if (v(md) < 1.0e-5f) {
        Replaced_Reals.push_back({[i, n, md]() -> float& { return Phase_Patterns(i, n).Prof_Par(md); }, v(md), 1.0f,
                                  [i, n, k] { return (Patterns(n).Nor == 2 || Patterns(n).Nor == 3) && Phase_Patterns(i, n).naxes >= k; }});
        v(md) = 1.0f;
      }
    }
    // the reading fixes the fraction of the last axis
    if (const int last = 86 + 2 * (kp.naxes - 1); kp.naxes >= 1 && c(last) != 0.0f) {
      const int axes = kp.naxes;
      Replaced_Reals.push_back({[i, n, last]() -> float& { return Phase_Patterns(i, n).Prof_Code(last); }, c(last), 0.0f,
                                [i, n, axes] { return (Patterns(n).Nor == 2 || Patterns(n).Nor == 3) && Phase_Patterns(i, n).naxes == axes; }});
      c(last) = 0.0f;
    }
  }
  return true;
}

// ------------------------------------------------------------ peak shifts

// The runs of consecutive slots of the anisotropic shift coefficients of a Laue class.
std::vector<std::pair<int, int>> shift_runs(int mods) {
  switch (mods) {
    case 101: return {{64, 6}, {70, 5}, {75, 5}, {80, 5}};
    case 102:
    case -102: return {{64, 4}, {70, 5}, {75, 4}};
    case 103: return {{64, 3}, {70, 6}};
    case 104: case 105: case 106: case 107: return {{64, 2}, {70, 4}};
    case 108: case 109: case 110: case 111: case 112: return {{64, 2}, {70, 3}};
    case 113: case 114: return {{64, 1}, {70, 2}};
    default: return {};
  }
}

bool read_shift_lines(int i, int n) {
  Phase_Type& ph = Phases(i);
  Phase_Pattern_Type& kp = Phase_Patterns(i, n);
  if (!read_line("fffi", kp.Prof_Par(38), kp.Prof_Par(39), kp.Prof_Par(40), ph.ModS) ||
      !read_line("fff", kp.Prof_Code(38), kp.Prof_Code(39), kp.Prof_Code(40)))
    return false;
  const int mods = ph.ModS;
  if (iabs(mods) == 1) return read_line("fff", ph.Shift_Axis(1), ph.Shift_Axis(2), ph.Shift_Axis(3));
  if ((mods >= 101 && mods <= 114) || mods == -102) {
    for (const auto& [first, count] : shift_runs(mods))
      if (!read_run(kp, first, count)) return false;
    return true;
  }
  if (mods <= -2 && mods >= -10) {
    for (int k = 1; k <= -mods; ++k)
      if (!read_line("iiiiiff", std::span<int>(&ph.Shift_Cond(1, k), 5), kp.Prof_Par(63 + k), kp.Prof_Code(63 + k)))
        return false;
    return true;
  }
  if (mods <= -11) {
    set_error({" Too many shift conditions! "});
    return false;
  }
  return true;
}

// ------------------------------------------------------- size and strain

// The strain coefficients of a Laue class: the runs (first slot, count).
std::vector<std::pair<int, int>> strain_runs(int model, int str) {
  const bool harmonics = str == 4;
  switch (model) {
    case 1: return harmonics ? std::vector<std::pair<int, int>>{{18, 5}, {23, 5}} : std::vector<std::pair<int, int>>{{18, 5}, {23, 5}, {28, 5}};
    case 2:
    case -2: return {{18, 5}, {23, 4}};
    case 3: return {{18, 6}};
    case 4: case 5: case 6: case 7: return harmonics ? std::vector<std::pair<int, int>>{{18, 4}, {22, 4}} : std::vector<std::pair<int, int>>{{18, 4}};
    case 8: case 9: case 10: case 11: case 12: return harmonics ? std::vector<std::pair<int, int>>{{18, 4}, {22, 4}} : std::vector<std::pair<int, int>>{{18, 3}};
    case 13: case 14: return {{18, 5}};
    default: return {};
  }
}

// What the reading left in the slots of the lines that later lines may give
// again, and the models that chose those lines.
void settle_line_slots(int i, int n) {
  const Phase_Type& ph = Phases(i);
  Phase_Pattern_Type& kp = Phase_Patterns(i, n);
  for (auto [note, first] : {std::pair{&kp.Str_In_File, 18}, {&kp.LorSiz_In_File, 51}, {&kp.Size_Form_In_File, 51}})
    if (note->value) {
      note->value->made = Slots_Of(i, n, first, static_cast<int>(note->value->given.size()) / 2);
      note->value->models = {ph.Str, ph.Strain_Model, ph.Size_Model};
    }
}

bool read_size_strain_lines(int i, int n) {
  Phase_Type& ph = Phases(i);
  Phase_Pattern_Type& kp = Phase_Patterns(i, n);
  const int str = ph.Str, size = ph.Size_Model, strain = ph.Strain_Model;
  if (str < 2 || str == 4) {
    if (iabs(size) == 1) {
      if (!read_line("fff", ph.Size_Axis(1), ph.Size_Axis(2), ph.Size_Axis(3))) return false;
    } else if (size >= -9 && size <= -2) {
      ph.Size_Cond_Zero = 0;
      for (int k = 1; k <= -size; ++k) {
        if (!read_line("iiifffffff", std::span<int>(&ph.Size_Cond_Hkl(1, k), 3),
                       std::span<float>(&ph.Size_Cond_N(1, k), 5), kp.Prof_Par(50 + k), kp.Prof_Code(50 + k)))
          return false;
        if (ph.Size_Cond_N(1, k) == 0.0f && ph.Size_Cond_N(2, k) == 0.0f && ph.Size_Cond_N(3, k) == 0.0f)
          ++ph.Size_Cond_Zero;
      }
    } else if (iabs(size) >= 15 && size != 30) {
      if (!read_run(kp, 51, 6)) return false;
      if ((iabs(size) == 15 || iabs(size) == 16 || iabs(size) == 21) && !read_run(kp, 57, 3)) return false;
    }
    if (str == 0) {
      if (strain == 7 && !read_line("fff", ph.Strain_Axis(1), ph.Strain_Axis(2), ph.Strain_Axis(3))) return false;
      if (strain >= 9 && !read_run(kp, 21, 5)) return false;
    }
  }
  if (str == 2 || size == 30) {
    if (!read_run(kp, 51, 6)) return false;
    kp.Size_Form_In_File = Line_Slots{Slots_Of(i, n, 51, 6), {}, {}};
  }
  if (iabs(str) == 1 || str == 4) {
    if (strain == 0) {
      if (!read_run(kp, 21, 6) || !read_run(kp, 27, 6)) return false;
    } else {
      if (str == -1 && !read_run(kp, 51, 6)) return false;
      for (const auto& [first, count] : strain_runs(strain, str))
        if (!read_run(kp, first, count)) return false;
    }
  }
  if (str == 3 && (!read_run(kp, 51, 6) || !read_run(kp, 21, 6) || !read_run(kp, 27, 6))) return false;
  if (strain != 0 && kp.Npr >= 7 && !read_line("ff", kp.Prof_Par(33), kp.Prof_Code(33))) return false;
  settle_line_slots(i, n);
  return true;
}

// ------------------------------------------------------ further parameters

bool read_further_parameters(int i, int n) {
  Phase_Type& ph = Phases(i);
  Phase_Pattern_Type& kp = Phase_Patterns(i, n);
  for (int k = 1; k <= ph.Furth; ++k) {
    std::string name(9, ' ');
    if (!read_line("9ff", name, kp.Prof_Par(97 + k), kp.Prof_Code(97 + k))) return false;
    lsu::assign_text(ph.Furth_Name(k), name);
  }
  ph.Last_Prof_Slot = 97 + ph.Furth;
  return true;
}

// ----------------------------------------------------- the pattern's work

// h G* h of a direction by the coefficients of the reciprocal metric.
float inverse_d2(const mat3<float>& m, float h, float k, float l) {
  return m(1, 1) * h * h + m(2, 2) * k * k + m(3, 3) * l * l + m(2, 3) * k * l + m(1, 3) * h * l + m(1, 2) * h * k;
}

void pattern_work(int i, int n) {
  Phase_Type& ph = Phases(i);
  Phase_Pattern_Type& kp = Phase_Patterns(i, n);
  for (int e = 1; e <= 6; ++e) Calc.Cell_Work(e) = kp.Prof_Par(5 + e);
  cell_constraints::Apply_Cell_Constraints(i, n);
  for (int e = 1; e <= 6; ++e) kp.Cell_Par(e) = Calc.Cell_Work(e);
  const int jbt = iabs(ph.Jbt);
  const float al = kp.Cell_Par(4), be = kp.Cell_Par(5), ga = kp.Cell_Par(6);
  if ((jbt == 1 || jbt == 5 || jbt == 10 || jbt == 15) && (ph.Laue < 8 || ph.Laue > 12) &&
      std::abs(al - 90.0f) + std::abs(be - 90.0f) + std::abs(ga - 120.0f) < 0.001f &&
      std::abs(kp.Prof_Code(11)) > 0.5f)
    ph.Laue = 10;
  const mat3<float>& m = Calc.Metric_Coefficients;
  kp.Prof_Par(6) = m(1, 1);
  kp.Prof_Par(7) = m(2, 2);
  kp.Prof_Par(8) = m(3, 3);
  kp.Prof_Par(9) = m(2, 3);
  kp.Prof_Par(10) = m(1, 3);
  kp.Prof_Par(11) = m(1, 2);
  for (latx::barray1<float>* axis : {&ph.Strain_Axis, &ph.Size_Axis, &ph.Shift_Axis})
    (*axis)(4) = inverse_d2(m, (*axis)(1), (*axis)(2), (*axis)(3));
  const auto axis_length = [&](int k) {
    kp.PO_Axis(4, k) = 0.0f;
    kp.PO_Axis(4, k) = inverse_d2(m, kp.PO_Axis(1, k), kp.PO_Axis(2, k), kp.PO_Axis(3, k));
  };
  axis_length(1);
  if (Patterns(n).Nor == 2 || Patterns(n).Nor == 3)
    for (int k = 1; k <= kp.naxes; ++k) axis_length(k);
}

// An integrated-intensity pattern does not refine the cell: the codewords
// that the file gives its cell are taken as 0, and the listing names the
// line that gave them.
void drop_cell_codes(int i, int n) {
  Phase_Pattern_Type& kp = Phase_Patterns(i, n);
  bool given = false;
  for (int s = 6; s <= 11; ++s) given = given || kp.Prof_Code(s) != 0.0f;
  if (given)
    Default_Notes.push_back(runtime_format::format_line("(a,i0,a,i0,a,i0,a)", " => Line ", lsu::findfmt_line,
                                                        " (cell codes of phase ", i, " in pattern ", n,
                                                        "): integrated intensities do not refine the cell, its codes"
                                                        " are taken as 0"));
  for (int s = 6; s <= 11; ++s) kp.Prof_Code(s) = 0.0f;
}

bool read_pattern_group(int i, int n) {
  const Phase_Type& ph = Phases(i);
  Phase_Pattern_Type& kp = Phase_Patterns(i, n);
  const Pattern_Type& pat = Patterns(n);
  if (!read_scale_group(i, n)) return false;
  if (iabs(ph.Jbt) == 2 && pat.Uni == 1) kp.Prof_Par(17) = kp.Prof_Code(17) = 0.0f;
  if (!read_width_group(i, n)) return false;
  if (iabs(kp.Irf) != 4 && (kp.Npr == 11 || pat.Uni == 1) && !read_run(kp, 46, 5)) return false;
  if (!read_cell_group(i, n)) return false;
  if (integrated(i, n)) {
    drop_cell_codes(i, n);
    if (!read_run(kp, 35, 5)) return false;
  } else if (!read_orientation_lines(i, n)) {
    return false;
  }
  if (pat.Ratio_Neg == 1 && !read_run(kp, 43, 3)) return false;
  if ((kp.Npr == 4 || kp.Npr >= 8) &&
      !read_line("ffff", kp.Prof_Par(41), kp.Prof_Code(41), kp.Prof_Par(42), kp.Prof_Code(42)))
    return false;
  if (ph.Sol == 1 && !read_shift_lines(i, n)) return false;
  if (!read_size_strain_lines(i, n)) return false;
  if (ph.Furth != 0 && iabs(ph.Jbt) == 4 && !read_further_parameters(i, n)) return false;
  pattern_work(i, n);
  if (kp.Nsp_Ref != 0 && !read_special_reflections(i, n)) return false;
  return true;
}

}  // namespace

std::vector<float> Slots_Of(int k, int p, int first, int count) {
  const Phase_Pattern_Type& kp = Phase_Patterns(k, p);
  std::vector<float> slots;
  for (int s = first; s < first + count; ++s) slots.push_back(kp.Prof_Par(s));
  for (int s = first; s < first + count; ++s) slots.push_back(kp.Prof_Code(s));
  return slots;
}

void Read_Phase_Profile(int phase) {
  for (int n = 1; n <= rd::NUM_PATT; ++n)
    if (Phase_Patterns(phase, n).Cont != 0 && !read_pattern_group(phase, n)) return;
  read_phase_tail(phase);
}

}  // namespace control_reader
