// Agreement factors R1 and wR2 of a refinement's .fcf reflection list, and
// the intensity differences of two reflection files of one crystal.
#include <cmath>
#include <sstream>
#include <vector>

#include "calc_geometry.h"
#include "calc_reflections.h"
#include "calc_reflections_internal.h"
#include "calc_shell.h"
#include "latx_string_utilities.h"
#include "runtime_format.h"
#include "runtime_iostat.h"
#include "runtime_units.h"

namespace calc_reflections {

namespace cs = calc_state;
namespace lsu = latx_string_utilities;
namespace rf = runtime_format;
namespace ru = runtime_units;
using calc_shell::write_screen_and_log;

void READ_FCF_FILE() {
  trace(2, "READ_FCF_FILE");
  const std::string name = lsu::trim(cs::fcf_file_name);
  empty_line();
  write_screen_and_log("  >> FCF file name: " + name);
  empty_line();
  // The sinTheta/lambda of the reflections come from the cell the file holds;
  // a file without one leaves the cell in use as it was.
  if (cs::fcf_plot_stl) {
    bool cell_in_file = false;
    if (ru::open(hkl_input_unit, name, {.status = "old", .action = "read"}) == 0) {
      for (std::string text; !cell_in_file && ru::read_line(hkl_input_unit, text) == 0;)
        cell_in_file = lsu::adjustl(text).starts_with("_cell_length_a");
      ru::close(hkl_input_unit);
    }
    if (cell_in_file && Cif_Structure_Reader) Cif_Structure_Reader(name);
    else message("  >> No cell in " + name + ": the cell in use is taken.");
  }
  if (cs::fcf_plot_stl && !calc_shell::flag("CELL")) {
    input_error("  >> No cell is known: no plot against sinTheta/lambda.");
    cs::fcf_plot = cs::fcf_plot_stl = false;
  }
  ru::close(hkl_input_unit);
  if (ru::open(hkl_input_unit, name, {.status = "old", .action = "read"}) != 0)
    return input_error("   >>> Error opening the " + name + " file <<<");
  std::string text;
  bool marker = false;
  int line_number = 0;
  while (!marker && ru::read_line(hkl_input_unit, text) == 0) {
    ++line_number;
    marker = lsu::adjustl(text).compare(0, 22, "_refln_observed_status") == 0;
  }
  file_read_ok = marker;
  if (!marker) {
    ru::close(hkl_input_unit);
    return input_error("  >> No reflection loop (_refln_observed_status) in " + name + " !");
  }
  n_ref = n_ref_selected = 0;
  double S1 = 0.0, S2 = 0.0, S3 = 0.0, S4 = 0.0;
  const bool out_n = cs::list_every_n_on && cs::list_every_n > 0;
  int zero_sigma = 0;
  while (ru::read_line(hkl_input_unit, text) == 0 && !lsu::is_blank(text) && !ends_the_rows(text)) {
    ++line_number;
    int hi = 0, ki = 0, li = 0;
    float fc2 = 0.0f, fo2 = 0.0f, s = 0.0f;
    std::string status, iomsg;
    // A line whose values cannot all be read is named; the factors of the
    // lines that read would not be those of the file.
    if (const int read = rf::read_list(text, &iomsg, hi, ki, li, fc2, fo2, s); read != 0) {
      ru::close(hkl_input_unit);
      file_read_ok = false;
      return input_error("  >> Line " + std::to_string(line_number) + " of " + name + " cannot be read: " +
                         (read == runtime_iostat::iostat_end ? std::string("it holds fewer than h, k, l, Fc2, Fo2 and sigma")
                                                             : lsu::trim(iomsg)) +
                         ": no R1 and wR2 are given.");
    }
    if (n_ref + 1 > h.extent(1)) {
      message("  >> Number of reflections larger than arrays dimensions: the list is read up to there.");
      break;
    }
    const int n = ++n_ref;
    h(n) = hi, k(n) = ki, l(n) = li, F2c(n) = fc2, F2(n) = fo2, sig_F2(n) = s;
    if (out_n && calc_shell::is_multiple(n, cs::list_every_n))
      line(rf::format_line("(2X,I8,2X,3I4,3F15.2)", n, hi, ki, li, fc2, fo2, s));
    const double fo = fo2 > 0.0f ? std::sqrt(double(fo2)) : 0.0, fc = std::sqrt(std::max(0.0, double(fc2)));
    S1 += std::fabs(fo - fc);
    S2 += fo;
    // A reflection without sigma carries no weight rather than an infinite one.
    if (!(s > 0.0f)) ++zero_sigma;
    const double w = s > 0.0f ? 1.0 / (double(s) * s) : 0.0;
    S3 += w * (double(fo2) - fc2) * (double(fo2) - fc2);
    S4 += w * double(fo2) * fo2;
    if (cs::fcf_plot_stl) {
      if (n == 1) calc_geometry::calcul_reciprocal_cell();
      float Q = 0.0f, d = 0.0f, stl = 0.0f;
      calc_geometry::calcul_dstar_hkl({float(hi), float(ki), float(li)}, Q, d, stl);
      sinTheta_lambda(n) = stl;
    }
  }
  ru::close(hkl_input_unit);
  if (n_ref == 0) {
    file_read_ok = false;
    return input_error("  >> No reflection could be read from " + name + " !");
  }
  if (out_n) empty_line();
  line(rf::format_line("(5X,A,F10.4)", " R1 = ", S2 > 0.0 ? float(S1 / S2) : 0.0f));
  line(rf::format_line("(5X,A,F10.4)", "wR2 = ", S4 > 0.0 ? float(std::sqrt(S3 / S4)) : 0.0f));
  if (zero_sigma > 0)
    message("  >> " + std::to_string(zero_sigma) + (zero_sigma == 1 ? " reflection" : " reflections") + " of " + name +
            " with a sigma of 0 or below " + (zero_sigma == 1 ? "has" : "have") + " no weight in wR2.");
  if (!cs::fcf_plot) return;
  const std::string stem = file_stem(name);
  allocate_PGF_arrays(n_ref);
  for (int i = 1; i <= n_ref; ++i) {
    PGF_data_X(i) = cs::fcf_plot_stl ? sinTheta_lambda(i) : F2(i);
    PGF_data_Y(i) = cs::fcf_plot_stl ? F2c(i) - F2(i) : F2c(i);
    PGF_data_string(i) = rf::format_line("(A,3I4,A)", "(", h(i), k(i), l(i), ")");
  }
  write_plot(stem + (cs::fcf_plot_stl ? "_FCF_stl.pgf" : "_FCF.pgf"), n_ref, cs::fcf_plot_stl ? "fcf_stl" : "fcf");
  deallocate_PGF_arrays();
}

namespace {

// A file compared, held in its lines: both files may be one and the same.
struct Diff_Input {
  std::string name, format;
  std::vector<std::string> lines;
  bool integrated = false;
  int line = 0;  // the number of the line last read
};

// Reads the lines of a file; false when it cannot be opened.
bool read_lines(Diff_Input& f) {
  ru::close(hkl_input_unit);
  if (ru::open(hkl_input_unit, f.name, {.status = "old", .action = "read"}) != 0) return false;
  for (std::string text; ru::read_line(hkl_input_unit, text) == 0;) {
    if (text.ends_with('\r')) text.pop_back();
    f.lines.push_back(std::move(text));
  }
  ru::close(hkl_input_unit);
  return true;
}

// The next line of a file; false at its end.
bool next_line(Diff_Input& f, std::string& text) {
  if (f.line >= int(f.lines.size())) return false;
  text = f.lines[std::size_t(f.line++)];
  return true;
}

// Stops the comparison on a line of a file, said with the file and the line:
// the run fails and HKL_diff.hkl is not written.
void refuse(const Diff_Input& f, const std::string& why) {
  input_error("  >> Line " + std::to_string(f.line) + " of " + f.name + " " + why + ": HKL_diff.hkl is not written.");
}

// The header of an integrated-intensity file holds the format of its data lines.
bool prepare(Diff_Input& f) {
  f.format = lsu::trim(cs::hkl_file.format_text);
  f.integrated = lsu::l_case(f.name).find(".int") != std::string::npos;
  if (!f.integrated) return true;
  std::string text[3];
  for (std::string& t : text)
    if (!next_line(f, t)) {
      input_error("  >> " + f.name + " ends within the three header lines of an integrated-intensity file: HKL_diff.hkl is not written.");
      return false;
    }
  if (lsu::is_blank(text[1])) {
    input_error("  >> No format of data lines on the second line of " + f.name + " !");
    return false;
  }
  f.format = lsu::trim(lsu::adjustl(text[1]).substr(0, 32));
  if (const rf::parsed_format& format = rf::cached_format(f.format); format.iostat != runtime_iostat::iostat_ok) {
    f.line = 2;
    refuse(f, "holds no format of data lines (" + lsu::trim(format.message) + ")");
    return false;
  }
  return true;
}

enum class Next { reflection, end, unreadable };

// The next reflection of a file: its end, an empty line or 0 0 0 end the list;
// a line that does not read by the file's format, or that holds an intensity
// or sigma that is no number, is refused.
Next next_reflection(Diff_Input& f, int& hi, int& ki, int& li, float& f2, float& s) {
  std::string text;
  if (!next_line(f, text) || lsu::is_blank(text)) return Next::end;
  hi = ki = li = 0;
  f2 = s = 0.0f;
  std::string iomsg;
  if (rf::read_formatted(text, f.format, &iomsg, hi, ki, li, f2, s) != 0) {
    refuse(f, "cannot be read: " + (lsu::is_blank(iomsg) ? std::string("no reflection by the format ") + f.format : lsu::trim(iomsg)));
    return Next::unreadable;
  }
  if (hi == 0 && ki == 0 && li == 0) return Next::end;
  if (!std::isfinite(f2) || !std::isfinite(s)) {
    refuse(f, "holds an intensity or a sigma that is no number");
    return Next::unreadable;
  }
  return Next::reflection;
}

}  // namespace

void calcul_HKL_diff() {
  Diff_Input first, second;
  first.name = lsu::trim(cs::hkl_diff_files[0]);
  second.name = lsu::trim(cs::hkl_diff_files[1]);
  for (Diff_Input* f : {&first, &second})
    if (!read_lines(*f)) return input_error("   >>> Error opening the " + f->name + " file <<<");
  // The differences are gathered and written only once both files have been read through.
  std::ostringstream differences;
  bool read = prepare(first) && prepare(second);
  int h1 = 0, k1 = 0, l1 = 0, h2 = 0, k2 = 0, l2 = 0;
  float f1 = 0.0f, s1 = 0.0f, f2 = 0.0f, s2 = 0.0f;
  while (read) {
    const Next reflection = next_reflection(first, h1, k1, l1, f1, s1);
    if (reflection != Next::reflection) {
      read = reflection == Next::end;
      break;
    }
    second.line = 0;
    if (second.integrated) {
      std::string skip;
      for (int i = 0; i < 3 && next_line(second, skip) && !lsu::is_blank(skip); ++i) {
      }
    }
    Next partner;
    bool held = true;
    while ((partner = next_reflection(second, h2, k2, l2, f2, s2)) == Next::reflection) {
      if (h1 == h2 && k1 == k2 && l1 == l2) {
        const float difference = f1 - f2, sigma = std::sqrt(s1 * s1 + s2 * s2);
        // A difference or a sigma that its column cannot hold is refused, not written as asterisks.
        const std::string record = reflection_record("(3I4,2F8.2)", h1, k1, l1, difference, sigma);
        if (record.empty()) {
          input_error(unfit_reflection("HKL_diff.hkl", h1, k1, l1, difference, sigma));
          held = false;
        }
        differences << record << '\n';
        break;
      }
    }
    read = held && partner != Next::unreadable;
  }
  if (read && calc_shell::commit_output("HKL_diff.hkl", differences))
    message("  >> HKL_diff.hkl file has been created.");
}

}  // namespace calc_reflections
