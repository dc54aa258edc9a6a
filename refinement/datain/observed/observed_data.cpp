// The reader of the observed data of a pattern.
#include "observed_data.h"

#include <algorithm>
#include <cmath>
#include <span>
#include <string>
#include <vector>

#include "control_model.h"
#include "latx_diffraction_patterns.h"
#include "latx_string_utilities.h"
#include "run_dimensions.h"
#include "run_files.h"
#include "run_messages.h"
#include "runtime_format.h"
#include "runtime_io.h"
#include "runtime_iostat.h"
#include "runtime_system.h"
#include "runtime_units.h"
#include "work_arrays.h"

namespace observed_data {

namespace {

namespace cm = control_model;
namespace ldp = latx_diffraction_patterns;
namespace lsu = latx_string_utilities;
namespace rf = run_files;
namespace wa = work_arrays;

constexpr int Listing_Unit = 7;            // the run listing (.out)
constexpr int Max_Banks = 32;              // banks of a GSAS or ISIS file
constexpr float Step_Tolerance = 1.0e-3f;  // relative spread of the steps of equally spaced points

// Stops the run after the line that names the file.
[[noreturn]] void stop(const std::string& message) {
  runtime_units::close(Data_Unit);
  run_messages::Stop_With_Reasons({" => Error reading the data file: " + lsu::trim(rf::Opened_File_Name)}, message);
}

// The bank that pattern p reads of its multi-bank file: 1 + the earlier
// patterns of the same file and format.
int bank_of(int p) {
  int bank = 1;
  for (int q = 1; q < p; ++q)
    if (cm::Patterns(q).Ins == cm::Patterns(p).Ins &&
        lsu::trim(rf::Data_File_Name(q)) == lsu::trim(rf::Data_File_Name(p)) &&
        lsu::trim(rf::Data_File_Ext(q)) == lsu::trim(rf::Data_File_Ext(p)))
      ++bank;
  return bank;
}

// True when another pattern of the job reads the data file of pattern p in its format.
bool file_shared(int p) {
  for (int q = 1; q <= run_dimensions::NUM_PATT; ++q)
    if (q != p && cm::Patterns(q).Ins == cm::Patterns(p).Ins &&
        lsu::trim(rf::Data_File_Name(q)) == lsu::trim(rf::Data_File_Name(p)) &&
        lsu::trim(rf::Data_File_Ext(q)) == lsu::trim(rf::Data_File_Ext(p)))
      return true;
  return false;
}

// Why the data file of a pattern, named and extended as before the opener
// tried its names, cannot be opened, as the run time says: without an
// extension, of the name with ".dat" (the first name tried) and of the bare
// name when something stands under it (a folder, say).
std::string open_failure(const std::string& name, const std::string& ext) {
  const auto reason = [](const std::string& file) {
    std::string why;
    runtime_units::open_options options{.status = "old", .action = "read"};
    if (runtime_units::open(Data_Unit, file, options, &why) == runtime_iostat::iostat_ok) {
      runtime_units::close(Data_Unit);
      return std::string();
    }
    return why;
  };
  std::string why = reason(name + (ext.empty() ? ".dat" : ext));
  if (ext.empty() && (runtime_system::file_exists(name) || runtime_system::directory_exists(name))) {
    const std::string bare = reason(name);
    if (!bare.empty()) why += (why.empty() ? "" : "; ") + bare;
  }
  return why;
}

void clear_reader_error() {
  ldp::Err_Pattern = false;
  lsu::assign_text(ldp::Err_Pattern_Mess, "");
  ldp::Pattern_Note.clear();
}

// BNBL: the range line, then blocks of ten intensities and their ten
// deviations, (10f8.0) and (10f8.1), the last block the points left over.
// A field that is not a number, a line that ends before its last field and
// a file that ends before the points that the range line announces stop the
// run with the line (a cut file once left its missing points at zero).
void read_bnbl(int unit, ldp::Diffraction_Pattern& pat) {
  std::string line;
  int line_number = 1;
  float first = 0.0f, step = 0.0f, last = 0.0f;
  if (runtime_units::read_line(unit, line) != runtime_iostat::iostat_ok) stop(" End of file *.DAT ");
  if (runtime_format::read_list(line, first, step, last) != runtime_iostat::iostat_ok || !(step > 0.0f) || last < first)
    stop(" Error in Intensity file, Problems reading 2Theta_ini, Step, 2Theta_end !");
  const double count = std::floor((static_cast<double>(last) - first) / step + 1.5);
  if (count > run_dimensions::MaxPOINT) {
    run_messages::Put_Message_Values(" => Number of points:", static_cast<int>(std::min(count, 2.0e9)), 0.0f, 1);
    stop(" Too many points ");
  }
  const int n = static_cast<int>(count);
  ldp::Allocate_Diffraction_Pattern(pat, n);
  const auto block = [&](float* values, int m, int decimals) {
    if (runtime_units::read_line(unit, line) != runtime_iostat::iostat_ok)
      stop(runtime_format::format_line("(a,i0,a,i0,a)", " End of file *.DAT at line ", line_number, ", before the ", n,
                                       " points that line 1 announces"));
    ++line_number;
    for (int k = 0; k < m; ++k) {
      const std::size_t column = 8 * static_cast<std::size_t>(k);
      const std::string field = lsu::fit_width(column < line.size() ? line.substr(column) : "", 8);
      // a lone sign or point holds no number, though a fixed-field read takes it for 0
      const bool mark = !lsu::is_blank(field) && field.find_first_of("0123456789") == std::string::npos;
      if (mark || !runtime_format::read_fixed_real(field, decimals, values[k]))
        stop(runtime_format::format_line("(a,i0,a,i0,a,i0,3a)", " Error in Intensity file, line ", line_number,
                                         ", columns ", column + 1, "-", column + 8, ": \"",
                                         lsu::trim(lsu::adjustl(field)), "\" is not a number"));
    }
    if (lsu::len_trim(line) < 8 * m)
      stop(runtime_format::format_line("(a,i0,a,i0)", " Error in Intensity file, line ", line_number,
                                       " ends before column ", 8 * m));
  };
  for (int i = 1; i <= n; i += 10) {
    const int m = std::min(10, n - i + 1);
    block(&pat.y(i), m, 0);
    block(&pat.sigma(i), m, 1);
  }
  for (int i = 1; i <= n; ++i) {
    pat.x(i) = first + static_cast<float>(i - 1) * step;
    pat.sigma(i) *= pat.sigma(i);
  }
  pat.xmin = first;
  pat.xmax = pat.x(n);
  pat.step = step;
  pat.constant_step = true;
}

// Runs the library's reader of the format; false for an unknown format.
bool read_format(int p, ldp::Diffraction_Pattern& pat) {
  const int unit = Data_Unit;
  const cm::Pattern_Type& pp = cm::Patterns(p);
  switch (pp.Ins) {
    case 0:
    case -2:
    case 20:
    case -4:
      ldp::Read_Pattern_Free(unit, pat);
      break;
    case 1:
      ldp::Read_Pattern_J4P_Old(unit, pat);
      break;
    case 2:
    case 3:
    case 7:
      ldp::Read_Pattern_J4Q(unit, pat);
      break;
    case 4:
      read_bnbl(unit, pat);
      break;
    case 5:
      ldp::Read_Pattern_Q84(unit, pat);
      break;
    case 6:
      ldp::Read_Pattern_J4P(unit, pat);
      break;
    case 8:
      ldp::Read_Pattern_Hrpt(unit, pat);
      break;
    case 9:
      ldp::Read_Pattern_Socabim(unit, pat);
      break;
    case 10:
      ldp::Read_Pattern_XYSigma(unit, pat);
      break;
    case 11:
    case -11:
      ldp::Read_Pattern_Time_Variable(unit, pat);
      break;
    case 12: {
      clear_reader_error();  // the GSAS reader leaves this to its caller
      // The patterns that share a file read its banks in turn, each by its
      // number; a pattern alone on its file reads bank 1, or the one bank
      // the file holds, whatever its number, as the constant-wavelength path does.
      const std::string spec = pp.Uni != 1      ? std::string()
                               : file_shared(p) ? "TOF" + std::to_string(bank_of(p))
                                                : std::string("TOF");
      ldp::Read_Pattern_Gsas(unit, pat, pp.Uni == 1 ? std::optional<std::string_view>(spec) : std::nullopt);
      break;
    }
    case 13: {
      const std::string ext = lsu::u_case(lsu::trim(rf::Data_File_Ext(p)));
      if (ext == ".CSV")
        ldp::Read_Pattern_Csv(unit, pat);
      else if (ext == ".UDF")
        ldp::Read_Pattern_Udf(unit, pat);
      else if (ext == ".JCP")
        ldp::Read_Pattern_Jcp(unit, pat);
      else
        ldp::Read_Pattern_Xrdml(unit, pat);
      break;
    }
    case 14: {
      std::vector<ldp::Diffraction_Pattern> banks(Max_Banks);
      int n = Max_Banks;
      ldp::Read_Isis_Banks(unit, banks, n);
      const int bank = bank_of(p);
      if (!ldp::Err_Pattern && bank > n) stop(" The ISIS file has fewer banks than the patterns that read it ");
      if (!ldp::Err_Pattern) pat = std::move(banks[static_cast<std::size_t>(bank - 1)]);
      break;
    }
    default:
      return false;
  }
  return true;
}

// A failure of the format reader stops the run with the reader's message
// (the line and the field it could not read) as the stop's text.
void stop_on_reader_error() {
  if (!ldp::Err_Pattern) return;
  const std::string message = lsu::trim(lsu::adjustl(ldp::Err_Pattern_Mess));
  stop(message.empty() ? " End of file *.DAT " : message);
}

}  // namespace

void Read_Pattern_Data(int Ipat) {
  cm::Pattern_Type& pp = cm::Patterns(Ipat);
  pp.ConstStep = 1;
  pp.NPTS = 0;
  const int before = rf::Run_Error_Flag;
  rf::Run_Error_Flag = 0;
  const std::string name = lsu::trim(rf::Data_File_Name(Ipat)), ext = lsu::trim(rf::Data_File_Ext(Ipat));
  rf::Open_File_By_Code(5, Ipat, 0);
  if (rf::Run_Error_Flag != 0) {
    // The opener's line names the code of the names it tried; the next one the file and why.
    const std::string why = open_failure(name, ext);
    run_messages::Stop_With_Reasons({lsu::trim(rf::Run_Error_Text)}, " The data file of pattern " + std::to_string(Ipat) +
                                                                          " cannot be opened" +
                                                                          (why.empty() ? std::string() : ": " + why));
  }
  rf::Run_Error_Flag = before;

  ldp::Diffraction_Pattern pat;
  clear_reader_error();
  if (!read_format(Ipat, pat)) {
    run_messages::Put_Message(runtime_format::format_line("(a,i3)", " => Invalid instr parameter for pattern:", Ipat));
    stop(runtime_format::format_line("(a,i0)", " Unknown format of the data file, Ins = ", pp.Ins));
  }
  stop_on_reader_error();
  runtime_units::close(Data_Unit);
  // What the reader says of the file goes to the screen and the listing.
  if (!ldp::Pattern_Note.empty()) {
    const std::string note = " => " + lsu::trim(rf::Opened_File_Name) + ": " + ldp::Pattern_Note;
    run_messages::Put_Message(note);
    if (runtime_units::unit_opened(Listing_Unit)) runtime_units::write_line(Listing_Unit, note);
  }

  const int n = pat.npts;
  if (n < 1 || static_cast<std::size_t>(n) > pat.x.size()) stop(" No points in the data file ");
  if (n > run_dimensions::MaxPOINT) {
    run_messages::Put_Message_Values(" => Number of points:", n, 0.0f, 1);
    run_messages::Put_Message_Values(" => Maximum number of points (MaxPOINT):", run_dimensions::MaxPOINT, 0.0f, 1);
    stop(" Too many points ");
  }
  const bool variances = pat.sigma_is_variance;
  float ymax = pat.y(1);
  // the pattern's columns of the work arrays, points 1..n (n within MaxPOINT)
  float* const txv = &wa::TXV(1, Ipat);
  float* const y = &wa::Y(1, Ipat);
  float* const var = &wa::VAR(1, Ipat);
  int* const iww = &wa::IWW(1, Ipat);
  const float* const px = &pat.x(1);
  const float* const py = &pat.y(1);
  const float* const ps = &pat.sigma(1);
  // one pass over the points for each kind of deviation
  const auto copy = [&](auto variance) {
    for (int k = 0; k < n; ++k) {
      txv[k] = px[k];
      y[k] = py[k];
      const float v = variance(ps[k]);
      var[k] = v > 0.0f && std::isfinite(v) ? v : 1.0f;
      iww[k] = 1;
      ymax = std::max(ymax, py[k]);
    }
  };
  if (variances)
    copy([](float s) { return s; });
  else
    copy([](float s) { return s * s; });
  pp.NPTS = n;
  pp.Thmin = px[0];
  pp.Thmax = px[n - 1];
  const float step = n > 1 ? (px[n - 1] - px[0]) / static_cast<float>(n - 1) : pat.step;
  pp.Step = step;
  const float spread = Step_Tolerance * std::abs(step);
  for (int i = 1; i < n; ++i)
    if (std::abs((px[i] - px[i - 1]) - step) > spread) {
      pp.ConstStep = 0;
      break;
    }
  pp.Yobs_Max = ymax;
  if (pat.t_sample != 0.0f) {
    pp.Temp = pat.t_sample;
    pp.Temp_Flag = 1;
  }
}

}  // namespace observed_data
