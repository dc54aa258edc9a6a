// Pattern preparation: the numerical-profile and intensity-correction files,
// the global parameters and points of every pattern, weights, point limits,
// the variance-correction table, the fixed background and the tube of the
// anomalous-dispersion terms.
#include <algorithm>
#include <array>
#include <cmath>
#include <fstream>
#include <sstream>
#include <utility>
#include <vector>

#include "latx_math_general.h"
#include "listing_fields.h"
#include "observed_data.h"
#include "profile_arrays.h"
#include "resolution_file.h"
#include "run_control.h"
#include "run_dimensions.h"
#include "run_files.h"
#include "runtime_iostat.h"
#include "setup_internal.h"
#include "work_arrays.h"

namespace run_setup {

using namespace detail;
namespace rd = run_dimensions;
namespace rf = run_files;
namespace wa = work_arrays;

namespace {

// The numbers of a free-format stream read from an open unit: each read starts
// on a new line and takes as many lines as it needs.
class Free_Reader {
 public:
  // The reader neither opens nor closes the unit: the caller must have opened it and closes it
  // after the last read.
  explicit Free_Reader(int unit) : unit_(unit) {}
  // Fills values; false at the end of the file or at a field that is not a number.
  bool read(std::vector<float>& values, bool new_line = true) {
    // Words left from the line before are dropped, so the rest of a line that held more numbers
    // than asked for is skipped. With new_line false they are kept, and the read goes on in the
    // middle of that line.
    if (new_line) pending_.clear();
    for (float& v : values) {
      // A blank line leaves no words, so the loop simply takes the next line. One set of numbers
      // may therefore be spread over several lines.
      while (pending_.empty()) {
        std::string line;
        if (runtime_units::read_line(unit_, line) != runtime_iostat::iostat_ok) return false;
        // Commas count as blanks, so an empty field between two commas vanishes: "1,,3" gives the
        // two words 1 and 3, not a gap in the second place.
        std::replace(line.begin(), line.end(), ',', ' ');
        std::istringstream words(line);
        for (std::string w; words >> w;) pending_.push_back(w);
        // The words are turned round so that the next one stands at the back, where it is cheap to
        // remove: "1 2 3" is held as 3 2 1 and handed out as 1, 2, 3.
        std::reverse(pending_.begin(), pending_.end());
      }
      // On a bad field the values before it are already overwritten and the bad word stays
      // pending, so after a false return the contents of values must not be used.
      if (runtime_format::read_list(pending_.back(), v) != runtime_iostat::iostat_ok) return false;
      pending_.pop_back();
    }
    return true;
  }
  // Passes over one line of the unit, such as a title. Pending words of an earlier read are not
  // touched.
  bool skip_line() {
    std::string line;
    return runtime_units::read_line(unit_, line) == runtime_iostat::iostat_ok;
  }

 private:
  int unit_;
  // Words of the last line read that no value has taken yet, in reverse order: the back is the
  // next one.
  std::vector<std::string> pending_;
};

// Opens the auxiliary file of the given code for pattern ip. The outcome comes back through the
// shared error state of run_files, so the flag must be tested before another file is opened. The
// callers here use code 20 for unit 24, 21 for unit 25 and 12 for unit 12.
void open_or_stop(int code, int ip) {
  rf::Open_File_By_Code(code, ip, 1);
  if (rf::Run_Error_Flag != 0) stop(lsu::trim(rf::Run_Error_Text));
}

// The unit is closed first, because stop does not return. The name in the message is the one last
// recorded by run_files, so the failing file must be the last one opened through it.
[[noreturn]] void file_stop(std::string_view what, int unit) {
  runtime_units::close(unit);
  stop(" => " + std::string(what) + " in file: " + lsu::trim(rf::Opened_File_Name));
}

// Slots count from 1, and their meaning depends on the kind of pattern. For profile patterns slot
// 1 is the zero, 9 the wavelength, 10 to 12 microabsorption, 14 + n the background coefficient
// B(n) and 290 + k the factor of additional background k. For Laue patterns slots 1 to 12 are
// detector efficiency, 13 to 40 absorption and 41 onwards the incident spectrum.
float glb(int ip, int slot) { return cm::Patterns(ip).Glb_Par(slot); }
float code(int ip, int slot) { return cm::Patterns(ip).Glb_Code(slot); }

// Six background parameters B(first..first+5) and their codes, two lines.
void background_group(int ip, int first, std::string_view value_format = "(6e12.5)") {
  // B(n) stands in slot 14 + n, so first = 6 prints slots 20 to 25. The numbers are formatted one
  // at a time and joined into one line.
  const auto row = [&](bool codes, std::string_view f) {
    std::string line;
    for (int n = first; n < first + 6; ++n)
      line += format_line(f, codes ? code(ip, 14 + n) : glb(ip, 14 + n));
    out(line);
  };
  // The format argument serves as a switch: the default text gives fields of 12 columns, another
  // text fields of 15.
  row(false, value_format == "(6e12.5)" ? "(e12.5)" : "(e15.6)");
  row(true, "(f12.2)");
}

// Lists the global parameters, but also settles the wavelength of a pattern whose wavelength is
// refined. It must therefore run before the variances, the fixed background and the tube index are
// worked out, since these read Lambda(1).
void global_parameters(int ip) {
  cm::Pattern_Type& pp = cm::Patterns(ip);
  out(" => Global parameters and codes ==>");
  // the zero that the peaks take: a time-of-flight or energy pattern's includes the resolution file's
  const resolution_file::Resolution_Type& irf = resolution_file::Irf_Values(ip);
  const float zero_i = pp.Uni == 1 || pp.Uni == 2 ? irf.Irf_Zero : 0.0f;
  out(format_line("(a,2f10.4)", " => Zero-point: ", glb(ip, 1) + zero_i, code(ip, 1)));
  // A code above 0.5 marks the wavelength as refined, and the value must be a real one (above
  // 0.01). Both wavelengths are then set to it, so a doublet given in the control file becomes a
  // single line.
  if (code(ip, 9) > 0.5f && glb(ip, 9) > 0.01f && pp.Uni == 0) {
    pp.Lambda(1) = pp.Lambda(2) = glb(ip, 9);
    sum(" => Wavelength is refined");
    out(format_line("(a,f9.6,f8.2)", " => Refined Wavelength: ", glb(ip, 9), code(ip, 9)));
  }
  if ((pp.Patt_More == 1 || pp.Patt_More == 3) && (pp.Ilo == 0 || pp.Ilo == 3 || pp.Ilo == -1)) {
    sum(" => Microabsorption is refined");
    out(format_line("(a,6f10.4)", " => Microabsorption parameters P0,Cp,Tau: ", glb(ip, 10), code(ip, 10), glb(ip, 11),
                    code(ip, 11), glb(ip, 12), code(ip, 12)));
  }
  // Nba holds the size of the model number and Nba_Sign its sign; the signed number selects the
  // model. Nba 3 with a negative sign is model -3.
  const int nba = pp.Nba * (pp.Nba_Sign < 0 ? -1 : 1);
  if (nba == -2) both(format_line("(a,f8.2)", " => Window for Fourier filtering :", pp.Window_Fourier));
  // Both models are a polynomial about Bkpos. Model -3 also lists B(6) to B(11), of which the last
  // three are the coefficients of 1/x, 1/x^2 and 1/x^3 in Fixed_Background.
  if (nba == 0 || nba == -3) {
    out(" => Background parameters and codes ==>");
    out(" => Origin of polynomial at 2theta/TOF/E(KeV): " + listing_fields::Fitted_Field(pp.Bkpos, 8, 3, 0));
    background_group(ip, 0);
    if (nba == -3) background_group(ip, 6, "(6e15.6)");
  } else if (nba == -4 || nba == -5) {
    out(nba == -4 ? " => Background parameters and codes for cosine Fourier series ==>"
                  : " => Background parameters and codes for Chebychev polynomials ==>");
    // Three groups are the 18 coefficients B(0) to B(17) of the cosine series, four groups the 24
    // coefficients B(0) to B(23) of the Chebychev series. These counts must agree with the sums in
    // Fixed_Background.
    for (int g = 0; g < (nba == -4 ? 3 : 4); ++g) background_group(ip, 6 * g);
  } else if (nba == -1) {
    // The three groups match the terms of model -1 in Fixed_Background: B(0..5) the polynomial,
    // B(12..17) the amplitudes and B(18..23) the distances of the sin(Qr)/(Qr) terms.
    for (const auto& [head, first] : {std::pair{" => Background Polynomial parameters and codes ==>", 0},
                                      std::pair{" => Background Bc(i) parameters and codes ==>", 12},
                                      std::pair{" => Background D(i) parameters and codes ==>", 18}}) {
      out(head);
      out("");
      background_group(ip, first);
    }
  } else if (nba == 1) {
    out("");
    out(" => Background read from file and transformed according to:");
    out("    Back(2q) = a * BackRead[ (1+c)*2q+d ] + b");
    out("");
    out(" => Background coefficients a,b,c,d and codes ==>");
    out("");
    out(format_line("(10x,4f12.6)", glb(ip, 14), glb(ip, 15), glb(ip, 16), glb(ip, 17)));
    out(format_line("(10x,4f12.2)", code(ip, 14), code(ip, 15), code(ip, 16), code(ip, 17)));
  }
  // The printed value is the sum of the control file's part and the instrumental part, while the
  // code belongs to the control file's part.
  const auto pair = [&](std::string_view text, int slot, std::string_view f, float instrumental = 0.0f) {
    out(format_line(f, text, glb(ip, slot) + instrumental, code(ip, slot)));
  };
  // the d-spacing constants that the peaks take: the resolution file's plus the control file's
  const cm::Lsq_Pattern_Type& base = cm::Lsq_Patterns(ip);
  if (pp.Uni == 1) {
    pair(" => D-spacing to T.O.F. coefficient dtt1 and code: ", 2, "(a,2f10.3)", base.Dtt1_i);
    pair(" => D-spacing to T.O.F. coefficient dtt2 and code: ", 3, "(a,2f10.3)", base.Dtt2_i);
    if (pp.Npr == 10 && glb(ip, 3) != 0.0f)
      out(" => Dtt2 is not used by profile 10: its epithermal time of flight is Zero + Dtt1 d");
    out(format_line("(a,f10.3)", " => T.O.F. 2theta average detector angle      : ", pp.Bank_2Theta));
    if (pp.Npr == 10) {
      pair(" => T.O.F. Zero for Thermal spectrum and code : ", 4, "(a,2f10.3)", irf.Irf_Zerot);
      pair(" => D-spacing to T.O.F. coefficient 1 and code: ", 5, "(a,2f10.3)", base.Dtt1t_i);
      pair(" => D-spacing to T.O.F. coefficient 2 and code: ", 6, "(a,2f10.3)", base.Dtt2t_i);
      pair(" => Cross-over position in s=1/d      and code: ", 7, "(a,2f10.3)", irf.Irf_Xcross);
      pair(" => Width of the cross-over region    and code: ", 8, "(a,2f10.3)", irf.Irf_Wcross);
    }
    if (pp.Res != 0)
      out(pp.Npr == 10 ? " => Zero, Dtt1, Dtt2, Zerot, Dtt1t, Dtt2t, x-cross and Width above include the resolution"
                         " file's values; the codes refine the control file's part"
                       : " => Zero, Dtt1 and Dtt2 above include the resolution file's values; the codes refine the"
                         " control file's part");
  } else if (pp.Uni == 2) {
    pair(" =>    s=1/d to Energy(Kev) coefficient dtt1 and code: ", 2, "(a,2f10.3)", base.Dtt1_i);
    pair(" =>    s=1/d to Energy(Kev) coefficient dtt2 and code: ", 3, "(a,2f10.3)", base.Dtt2_i);
    if (Edx_Bank_Gives_Ste1(ip))
      out(format_line("(a,f10.3)", " => X-rays Energy Dispersive 2theta detector angle: ", pp.Bank_2Theta));
    else
      out(" => Energies of the peaks: Zero + StE1/d + StE2/d^2 of the values above; no detector angle is used");
    if (pp.Res != 0)
      out(" => Zero, StE1 and StE2 above include the resolution file's values; the codes refine the control file's"
          " part");
  } else if (pp.Shift_Form_Flag) {
    pair(" => Perpendicular Displacement parameter and code: ", 2, "(a,2f8.2)");
    pair(" => Parallel      Displacement parameter and code: ", 3, "(a,2f8.2)");
  } else {
    pair(" => Displacement peak-shift parameter and code: ", 2, "(a,2f8.2)");
    pair(" => Transparency peak-shift parameter and code: ", 3, "(a,2f8.2)");
  }
}

// The intensity correction by a function of kind 2 (coefficients with deviations).
void correct_intensities(int ip) {
  // Divides the intensities by a fitted function T(x) and carries the deviations of its
  // coefficients into the variances through S. Files of another kind or selector leave the pattern
  // as read.
  const cm::Pattern_Type& pp = cm::Patterns(ip);
  if (pp.Cor != 2 || pp.Cor_Kind != 2 || (pp.Cor_Selector != 1 && pp.Cor_Selector != 2)) return;
  const int n = std::min(pp.Ncor, rd::Cor_Points);
  const auto b = [&](int k) { return double(pp.Cor_C(k)); };
  const auto a = [&](int k) { return double(pp.Cor_S(k)); };
  for (int i = 1; i <= pp.NPTS; ++i) {
    const double x = wa::TXV(i, ip);
    double T = 0.0, S = 0.0;
    if (pp.Cor_Selector == 1) {
      // Horner's scheme, from the highest coefficient down. With b = 1, 0.5, 0.25 and x = 2, T
      // runs 0.25, 1, 3, which is 1 + 0.5*2 + 0.25*4.
      for (int k = n; k >= 1; --k) T = T * x + b(k);
      // The variance of the polynomial for independent coefficients: each deviation squared times
      // the square of its power of x, hence the exponent 2k.
      for (int k = 0; k < n; ++k) S += a(k + 1) * a(k + 1) * std::pow(x, 2 * k);
    } else {
      // Selector 2 takes a constant b(1) plus b(2) times exp(-b(3)/x^2)/x^5. The exponential part
      // is held in e0 because both T and S need it.
      const double e0 = std::exp(-b(3) / (x * x)) / std::pow(x, 5);
      T = b(1) + b(2) * e0;
      S = a(1) * a(1) + e0 * e0 * (a(2) * a(2) - a(3) * a(3) * b(2) * b(2) / (x * x));
      // Coefficients from the fourth on come in pairs, an amplitude and the factor in its
      // exponent: n = 5 adds the pair b(4), b(5), and n = 7 also b(6), b(7).
      if (n >= 4)
        for (int k = 0; k < (n - 2) / 2; ++k) {
          const double ek = std::exp(-b(5 + 2 * k) * x * x);
          T += b(4 + 2 * k) * ek;
          S += ek * ek * (a(4 + 2 * k) * a(4 + 2 * k) - std::pow(b(4 + 2 * k) * x, 2));
        }
    }
    // Where the function is zero there is nothing to divide by, so the point keeps its intensity
    // and its variance.
    if (T == 0.0) continue;
    const double y = wa::Y(i, ip);
    // the deviation term needs an intensity: a point without counts keeps its scaled variance
    wa::VAR(i, ip) = float(wa::VAR(i, ip) / (T * T) + (y != 0.0 ? S / y : 0.0));
    // The intensity goes as 1/T and its variance as 1/T^2: 100 counts with variance 100, T = 2 and
    // S = 0 become 50 with variance 25.
    wa::Y(i, ip) = float(y / T);
  }
}

// The lines are built once and written to both files, so that the summary and the listing cannot
// differ. The range and the point count must stand as the data file left them, so this follows the
// reading of the data.
void range_listing(int ip) {
  const cm::Pattern_Type& pp = cm::Patterns(ip);
  std::vector<std::string> lines;
  if (pp.Uni == 1 || pp.Uni == 2) {
    lines.push_back(pp.Uni == 1 ? " ==> T.O.F. range, and number of points:" : " ==> Energy range, and number of points:");
    lines.push_back(format_line("(a,f14.6,a,f14.6)", pp.Uni == 1 ? "    TOFmin: " : "   Emin: ", pp.Thmin,
                                pp.Uni == 1 ? "  TOFmax: " : "  Emax: ", pp.Thmax));
    lines.push_back(format_line("(a,i6)", "    No. of points: ", pp.NPTS));
  } else {
    lines.push_back(" ==> Angular range, step and number of points:");
    lines.push_back(format_line("(a,f14.6,a,f14.6,a,f14.6,a,i6)", "     2Thmin: ", pp.Thmin, "  2Thmax: ", pp.Thmax,
                                "  Step: ", pp.Step, "  No. of points: ", pp.NPTS));
  }
  for (const std::string& l : lines) sum(l);
  for (const std::string& l : lines) out(l);
  detail::List_Unused_Range_Values(ip);
}

// Stops the run when the points do not fit the arrays. For a calculated pattern this must come
// before the positions are stored, because its point count follows from the range and the step
// alone.
void point_limits(int ip) {
  const cm::Pattern_Type& pp = cm::Patterns(ip);
  if (pp.NPTS > rd::MaxPOINT) {
    out(format_line("(a,i5,a)", " => Program can handle only", rd::MaxPOINT, " points"));
    out(format_line("(5x,i5,a)", pp.NPTS, " points were input"));
    run_messages::Put_Message(" Too many data points NPTS>MaxPOINT!");
    stop(" Too many data points ");
  }
  if (pp.Nba == 2 && pp.Nba_Sign < 0) {
    // The Fourier filter works on twice the points plus twice the window.
    const int w = 2 * pp.NPTS + 2 * int(std::lround(pp.Window_Fourier));
    // The length is raised to the next power of two: 1000 points with a window of 20 need 2040 and
    // take 2048. That length, not the number of points, is what must fit in MaxPOINT.
    int m = 2;
    while (w > 2 && m < w) m *= 2;
    if (m > rd::MaxPOINT) {
      run_messages::Put_Message_Values(" Too many data points for Fourier filtering, NPTS= ", pp.NPTS, 0.0f, 1);
      run_messages::Put_Message_Values("                                          FWINDOW= ", 0, pp.Window_Fourier, 2);
      run_messages::Put_Message_Values(" Power of 2 higher than 2*(NPTS+FWINDOW)-> M(2^k)= ", m, 0.0f, 1);
      run_messages::Put_Message_Values(" M(2^k) should be less than ", rd::MaxPOINT, 0.0f, 1);
      stop(" You should diminish your maximum 2Theta/TOF/En ! ");
    }
  }
}

// The sample temperature of pattern ip in a sequential run: from the line of
// the temperature file that names the pattern's data file and holds "TSAMP".
void sample_temperature(int ip) {
  cm::Pattern_Type& pp = cm::Patterns(ip);
  const std::string file = lsu::trim(run_control::Temperature_File);
  out(" => Trying to read temperature in the external file: " + file);
  // The data file's name with its extension is what a line must contain. An empty name would be
  // found in every line, so it is refused in the loop below.
  const std::string key = lsu::trim(rf::Data_File_Name(ip)) + lsu::trim(rf::Data_File_Ext(ip));
  constexpr int unit = 53;
  runtime_units::open_options options;
  options.status = "old";
  options.action = "read";
  bool found = false;
  if (runtime_units::open(unit, file, options) == runtime_iostat::iostat_ok) {
    for (std::string line; !found && runtime_units::read_line(unit, line) == runtime_iostat::iostat_ok;) {
      // The search sees the first 132 characters of a line; the file name and "TSAMP" must both
      // stand within them.
      line = line.substr(0, 132);
      const std::size_t t = line.find("TSAMP");
      if (key.empty() || line.find(key) == std::string::npos || t == std::string::npos) continue;
      float temp = 0.0f;
      // The number is read from just behind the five letters of "TSAMP". If it cannot be read, the
      // pattern keeps the temperature it had.
      if (runtime_format::read_list(line.substr(t + 5), temp) == runtime_iostat::iostat_ok) {
        pp.Temp = temp;
        found = true;
      }
      // The first line with both the name and "TSAMP" decides, readable or not; later lines for
      // the same file are not tried.
      break;
    }
    runtime_units::close(unit);
  }
  if (found)
    out(format_line("(a,i3,a,f8.2)", " => The temperature of pattern ", ip, " is ", pp.Temp));
  else
    out(format_line("(a,i3,a)", " => Unable to read the temperature of pattern ", ip, ":  ") + file);
}

// Gives the pattern its points: read from the data file for the jobs that compare with
// observations, laid out from the range and step for the others.
void pattern_points(int ip) {
  cm::Pattern_Type& pp = cm::Patterns(ip);
  const bool observed = pp.Job == -1 || pp.Job == 0 || pp.Job == 1 || pp.Job == 4;
  if (observed) {
    std::string message = format_line("(a,i2)", " => Reading intensity file of pattern ", ip) + "  " +
                          lsu::trim(rf::Data_File_Name(ip)) + lsu::trim(rf::Data_File_Ext(ip));
    run_messages::Put_Message(message);
    observed_data::Read_Pattern_Data(ip);
    correct_intensities(ip);
    if (pp.ConstStep == 0 && pp.Prf == 1) pp.Prf = -3;
    // The weighting options come after the intensity correction, which itself changes the
    // variances. Unit variances set earlier would be scaled by it, and the table of option 3 is
    // meant to act on the corrected ones.
    if (pp.Iwg == 2)
      for (int i = 1; i <= pp.NPTS; ++i) wa::VAR(i, ip) = 1.0f;
    if (pp.Iwg == 3) Modify_Variances(ip, pp.NPTS);
    if (pp.Ste >= 2) out(format_line("(a,i2)", " => The number of data points has been reduced by a factor of ", pp.Ste));
    range_listing(ip);
  } else {
    // One is added for the end point and a half for rounding before the cut to an integer: 10 to
    // 120 in steps of 0.02 gives 5500 + 1.5, cut to 5501 points. Step must not be 0 here.
    pp.NPTS = int((pp.Thmax - pp.Thmin) / pp.Step + 1.5f);
    // The calculated grid is uniform. Fixed_Background relies on this flag when it chooses the
    // layout of a background file and when it finds a point number from the step.
    pp.ConstStep = 1;
  }
  if (run_control::Temperature_File_Given) sample_temperature(ip);
  point_limits(ip);
  // The position comes from the point number, not from adding the step again and again, so
  // rounding errors do not pile up along the pattern.
  if (!observed)
    for (int j = 1; j <= pp.NPTS; ++j) wa::TXV(j, ip) = float(j - 1) * pp.Step + pp.Thmin;
}

// Reads the additional background profiles of one pattern into BKPROF and lists their
// coefficients. Fixed_Background later adds them to BK, each times its coefficient.
void additional_backgrounds(int ip) {
  cm::Pattern_Type& pp = cm::Patterns(ip);
  latx::barray3<float>& BKPROF = profile_arrays::BKPROF;
  // The first call makes the array for the whole run, sized by the largest point count and the
  // largest number of profiles among the patterns. The point counts of the other patterns must
  // therefore be known already.
  if (!BKPROF.allocated()) {
    int points = 1, profiles = 1;
    for (int q = 1; q <= rd::Max_Patterns; ++q) {
      points = std::max(points, std::as_const(cm::Patterns)(q).NPTS);
      profiles = std::max(profiles, std::as_const(cm::Patterns)(q).N_Add_Back);
    }
    BKPROF.allocate(latx::bounds{1, points}, latx::bounds{1, profiles}, latx::bounds{1, rd::NUM_PATT});
    BKPROF.fill(0.0f);
    work_arrays::Memory_Estimate += std::int64_t(points) * profiles * rd::NUM_PATT * 4;
  }
  std::vector<std::string> names;
  // At most ten profiles are read, whatever N_Add_Back says.
  for (int k = 1; k <= std::min(pp.N_Add_Back, 10); ++k) {
    const std::string id = lsu::trim(pp.Add_Back_Id(k));
    // Without an identifier the name is built from the data file: profile 3 of "abc" is
    // "abc_3.bac". The number is a single digit, so the tenth profile is "abc_0.bac".
    const std::string name = id.empty() ? lsu::trim(rf::Data_File_Name(ip)) + "_" + std::to_string(k % 10) + ".bac"
                                        : id + ".bac";
    names.push_back(name);
    runtime_units::open_options options;
    options.status = "old";
    options.action = "read";
    if (runtime_units::open(Profile_Bac_Unit, name, options) != runtime_iostat::iostat_ok) {
      run_messages::Put_Message(" Error opening the file: " + name);
      stop(" Error opening additional background file: " + name);
    }
    Free_Reader reader(Profile_Bac_Unit);
    const int npts = std::min(pp.NPTS, BKPROF.extent(1));
    // With Ins 10 the file has six heading lines and then one point per line, position and value.
    // Otherwise there is one heading line followed by values alone, as many per line as wanted.
    if (pp.Ins == 10) {
      for (int h = 0; h < 6; ++h) reader.skip_line();
      for (int j = 1; j <= npts; ++j) {
        std::string line;
        // A file that ends early is accepted: the remaining points keep the zero with which the
        // array was filled.
        if (runtime_units::read_line(Profile_Bac_Unit, line) != runtime_iostat::iostat_ok) break;
        float x = 0.0f, v = 0.0f;
        // An unreadable line still uses up its point, which stays at zero, so the lines behind it
        // keep their places. Values are matched to points by order; the position x is read but not
        // compared.
        if (runtime_format::read_list(line, x, v) != runtime_iostat::iostat_ok) {
          run_messages::Put_Message_Values(" Read background has been nullified at point: ", j, 0.0f, 1);
          continue;
        }
        BKPROF(j, k, ip) = v;
      }
    } else {
      reader.skip_line();
      std::vector<float> values(static_cast<std::size_t>(npts));
      // This layout has no positions, so a missing value could not be placed: fewer than npts
      // numbers, or a bad one, stop the run.
      if (!reader.read(values)) {
        runtime_units::close(Profile_Bac_Unit);
        run_messages::Put_Message(" Error reading background profile in the file: " + name);
        stop(" Error reading background profile in the file: " + name);
      }
      for (int j = 1; j <= npts; ++j) BKPROF(j, k, ip) = values[static_cast<std::size_t>(j - 1)];
    }
    runtime_units::close(Profile_Bac_Unit);
  }
  out("");
  out(format_line("(a,i2)", " => Additional background profiles read : ", pp.N_Add_Back));
  out("    Coefficients of the linear combination and codes : ");
  std::string values, codes;
  for (int k = 1; k <= std::min(pp.N_Add_Back, 10); ++k) {
    // Slots 291 to 300 hold the coefficients of profiles 1 to 10, the same slots that
    // Fixed_Background multiplies by.
    values += format_line("(f12.4)", glb(ip, 290 + k));
    codes += format_line("(f12.4)", code(ip, 290 + k));
  }
  out(values);
  out(codes);
  out("");
  for (std::size_t k = 0; k < names.size(); ++k)
    out(format_line("(a,i1,a)", "    Background profile #", int(k + 1) % 10, " read from file: ") + names[k]);
  out(" ");
}

// Global parameters first..first+count-1 of a pattern on one line, and their codes on the next.
void parameter_rows(int ip, int first, int count) {
  std::string values, codes;
  for (int s = first; s < first + count; ++s) {
    values += format_line("(f12.5)", glb(ip, s));
    codes += format_line("(f12.2)", code(ip, s));
  }
  out(values);
  out(codes);
}

// The fixed histogram of the incident spectrum (Inc_Spect 2): wavelengths to
// SpectrumLambda and fluxes to BK of pattern ip, read from the spectrum file.
void read_spectrum_histogram(int ip) {
  cm::Pattern_Input_Type& in = cm::Pattern_Inputs(ip);
  const std::string name = lsu::trim(in.Histogram_File);
  runtime_units::open_options options;
  options.status = "old";
  options.action = "read";
  if (runtime_units::open(Bac_Unit, name, options) != runtime_iostat::iostat_ok)
    stop(" => Error opening the incident-spectrum histogram file: " + name);
  // A first pass counts the lines to size the array. Comment and title lines are counted too, so
  // the number is an upper bound for the points.
  int lines = 0;
  for (std::string line; runtime_units::read_line(Bac_Unit, line) == runtime_iostat::iostat_ok;) ++lines;
  // The counting left the unit at its end; without the rewind the second pass would find no line.
  runtime_units::rewind(Bac_Unit);
  if (!SpectrumLambda.allocated()) {
    SpectrumLambda.allocate(latx::bounds{1, std::max(lines, 1)}, latx::bounds{1, rd::NUM_PATT});
    SpectrumLambda.fill(0.0f);
  }
  // a later file longer than the array was made for gives its first points only
  const int capacity = std::min(SpectrumLambda.extent(1), wa::BK.allocated() ? wa::BK.ubound(1) : 0);
  int n = 0;
  for (std::string line; runtime_units::read_line(Bac_Unit, line) == runtime_iostat::iostat_ok && n < capacity;) {
    const std::string head = lsu::adjustl(line);
    if (head.rfind("!", 0) == 0 || head.rfind("XY", 0) == 0 || head.rfind("TIT", 0) == 0) continue;
    ++n;
    float lambda = 0.0f, flux = 0.0f;
    if (runtime_format::read_list(line, lambda) != runtime_iostat::iostat_ok) continue;
    SpectrumLambda(n, ip) = lambda;
    // The line is read a second time for both numbers, so a line with a wavelength alone still
    // gives its point and leaves the flux in BK as it was.
    if (runtime_format::read_list(line, lambda, flux) == runtime_iostat::iostat_ok) wa::BK(n, ip) = flux;
  }
  runtime_units::close(Bac_Unit);
  Spectrum_Points(ip) = n;
  // The limits are the first and the last point in file order, without sorting, so the file must
  // run from low to high wavelength. With no points the limits given before are kept.
  if (n >= 1) {
    in.Lambda_min = SpectrumLambda(1, ip);
    in.Lambda_max = SpectrumLambda(n, ip);
    in.Lambda_norm = 0.5f * (in.Lambda_min + in.Lambda_max);
  }
  out(" => Modelling of incident spectrum with FIXED Histogram");
  out("    The histogram is stored in file: " + name);
  out(format_line("(a,i5,a,f10.5,a,f10.5,a)", "    It contains ", n, " points between Lambda_min =", in.Lambda_min,
                  " and lambda_max =", in.Lambda_max, " angstroms"));
}

// The listing and set-up of a Laue or single-crystal set (Uni 10): files,
// range, incident spectrum, absorption and detector efficiency.
void laue_pattern(int ip) {
  // Lists the settings of a Laue set and completes the wavelength limits where the spectrum comes
  // as points. The slots of the global parameters have other meanings here than in a profile
  // pattern, which is why global_parameters is not called for it.
  cm::Pattern_Type& pp = cm::Patterns(ip);
  cm::Pattern_Input_Type& in = cm::Pattern_Inputs(ip);
  out("");
  out(format_line("(a,i3)", " => Number of Integrated intensity files to be read: ", in.Laue_Sets));
  for (int k = 1; k <= in.Laue_Sets && k <= in.Int_File.extent(1); ++k)
    out(format_line("(a,i4,a)", "      -> File #", k, ":") + lsu::trim(in.Int_File(k)));
  out(format_line("(a,2f9.5,a)", " => Calculated intensities to be generated in the sinTheta/Lambda range: ", pp.Thmin,
                  pp.Thmax, " reciprocal angstroms"));
  out(format_line("(a,f9.5,a)", " => The width for indexing is Delta(sinTheta/Lambda): ", in.Delta_SinT_L,
                  " reciprocal angstroms"));
  // incident spectrum; the coefficients and fluxes stand from global parameter 41 on
  if (in.Inc_Spect == 0) {
    out(" => Incident spectrum assumed to be constant and equal to 1.0 for all wavelegths");
  } else if (in.Inc_Spect == 1) {
    out(" => Modelling of incident spectrum with exponential of Chebychev polynomials");
    out("           Lambda_min          Lambda_max         Lambda_norm  (in angstroms)");
    out(format_line("(3f20.5)", in.Lambda_min, in.Lambda_max, in.Lambda_norm));
    out(" -> Chebychev coefficients and refinement codes:  ");
    // Ten rows of six cover slots 41 to 100, the 60 Chebychev coefficients.
    for (int r = 0; r < 10; ++r) parameter_rows(ip, 41 + 6 * r, 6);
  } else if (in.Inc_Spect == 2) {
    read_spectrum_histogram(ip);
  } else if (in.Inc_Spect >= 3) {
    // From 3 upwards the option is itself the number of points: Inc_Spect 12 means 12 wavelengths
    // in Bck_Pos with their fluxes in slots 41 to 52. The cap keeps the loop inside Bck_Pos.
    const int n = std::min(in.Inc_Spect, rd::Max_Bck_Points);
    out("=> Histogram coefficients for interpolating the incident spectrum ");
    out("    Wavelength       Flux             Code ");
    for (int k = 1; k <= n; ++k) out(format_line("(2f15.5,f15.2)", pp.Bck_Pos(k), glb(ip, 40 + k), code(ip, 40 + k)));
    // As for the histogram file, the end points of the table give the limits, so its wavelengths
    // must be in rising order.
    in.Lambda_min = pp.Bck_Pos(1);
    in.Lambda_max = pp.Bck_Pos(n);
    in.Lambda_norm = 0.5f * (in.Lambda_min + in.Lambda_max);
  }
  if (in.Abs_Model == 0) {
    out(" => No absorption correction (Transmission factor A=1)");
  } else if (in.Abs_Model == 1) {
    out("!");
    out(" => Coefficients for modelling the absorption correction");
    out(" -> A, B, C, D coefficients (exponential) and codes");
    // The absorption coefficients fill slots 13 to 40 without a gap: four exponential ones, twelve
    // horizontal (17 to 28) and twelve vertical (29 to 40). The spectrum follows at 41.
    parameter_rows(ip, 13, 4);
    out(" -> Absorption Chebychev coefficients for horizontal variable ");
    parameter_rows(ip, 17, 6);
    parameter_rows(ip, 23, 6);
    out(" -> Absorption Chebychev coefficients for vertical variable ");
    parameter_rows(ip, 29, 6);
    parameter_rows(ip, 35, 6);
    out(" ");
  } else if (in.Abs_Model == 2) {
    out(" =>  Absorption Coefficients for pseudo-spherical correction ");
    parameter_rows(ip, 13, 6);
  }
  // the Laue corrections compute no absorption factor: the coefficients are listed and kept
  if (in.Abs_Model == 1 || in.Abs_Model == 2)
    out(" => Not used: the absorption coefficients (no absorption factor is applied to Laue data)");
  if (in.Det_Eff == 0) {
    out(" => No Efficiency correction (just use 1/cos(Nu))");
  } else if (in.Det_Eff == 1) {
    out(" => Detector Efficiency correction coefficients and codes");
    if (pp.Job == 0 || pp.Job == 2) out(" -> The First coefficient is the synchrotron polarisation: rho ");
    parameter_rows(ip, 1, 6);
    parameter_rows(ip, 7, 6);
    // the Chebychev variable of the efficiency runs over the wavelengths of the incident spectrum
    if (in.Inc_Spect == 0)
      out(" => Not used: the detector-efficiency coefficients (no incident spectrum gives their wavelength range)");
  }
}

// The tube of the K-alpha1 line at or below the wavelength: 1 Cr, 2 Fe, 3 Cu, 4 Mo, 5 Ag.
int tube_of(float lambda) {
  // The margin of 0.1 lets a wavelength slightly below a line still count as that line. The tests
  // run from the longest line down: 1.50 gives 1.60, which is not above 1.93597 but above 1.54051,
  // so the answer is 3; 1.0 gives 1.1 and the answer 4.
  const float e = lambda + 0.1f;
  if (e > 2.28962f) return 1;
  if (e > 1.93597f) return 2;
  if (e > 1.54051f) return 3;
  if (e > 0.70926f) return 4;
  return 5;
}

}  // namespace

namespace detail {

// Prepares the patterns in separate passes, because later steps need results of the whole earlier
// pass: first the parameters and points, then the additional backgrounds, then the fixed
// background, and last the tube.
void Prepare_Patterns() {
  for (int ip = 1; ip <= rd::NUM_PATT; ++ip) {
    cm::Pattern_Type& pp = cm::Patterns(ip);
    // Integrated-intensity patterns have no profile points to prepare; Laue sets are let through
    // because they have settings of their own to list.
    if (pp.Int && pp.Uni != 10) continue;
    out("");
    out(" =>--------------------------->");
    out(format_line("(a,i3)", " =>------->  PATTERN number:", ip));
    out(" =>--------------------------->");
    if (pp.Uni == 10) {
      laue_pattern(ip);
      continue;
    }
    global_parameters(ip);
    pattern_points(ip);
  }
  // This cannot be merged into the loop above: the first call sizes BKPROF from the point counts
  // of the patterns, which are complete only now.
  for (int ip = 1; ip <= rd::NUM_PATT; ++ip) {
    const cm::Pattern_Type& pp = cm::Patterns(ip);
    if (!pp.Int && (pp.Patt_More == 2 || pp.Patt_More == 3) && pp.N_Add_Back > 0) additional_backgrounds(ip);
  }
  // The additional profiles must be in BKPROF by now, since Fixed_Background adds them to BK.
  for (int ip = 1; ip <= rd::NUM_PATT; ++ip)
    if (!cm::Patterns(ip).Int) Fixed_Background(ip);
  for (int ip = 1; ip <= rd::NUM_PATT; ++ip) {
    const cm::Pattern_Type& pp = cm::Patterns(ip);
    // Other jobs get the index 0, no tube. The wavelength read here may have been replaced by the
    // refined one in global_parameters.
    const bool tube = pp.Job == 0 || pp.Job == 2 || std::abs(pp.Job) == 4;
    Tube_Index(ip) = tube ? tube_of(pp.Lambda(1)) : 0;
  }
}

}  // namespace detail

// Reads a title line, the counts NP and NS, the NS positions, and then for every point its x
// followed by NS pairs of y and z. A short file or a bad number ends the run, so a return means a
// complete table.
void Read_Numerical_Profile(int ip) {
  open_or_stop(20, ip);
  Free_Reader reader(Shp_Unit);
  Numerical_Profile_Type& t = Numerical_Profile;
  std::vector<float> counts(2);
  if (!reader.skip_line() || !reader.read(counts)) file_stop("Error reading the numerical profile", Shp_Unit);
  t.NP = int(counts[0]);
  t.NS = int(counts[1]);
  if (t.NP > Max_Shp_Points) {
    runtime_units::close(Shp_Unit);
    stop(" => Too many points in numerical profile!");
  }
  // The counts are checked before they size the vectors and index the tables; a negative count
  // would otherwise turn into a huge size.
  if (t.NS < 1 || t.NS > Max_Shp_Profiles || t.NP < 1) file_stop("Invalid number of profiles or points", Shp_Unit);
  std::vector<float> pos(static_cast<std::size_t>(t.NS));
  // No new line is forced, so the positions may follow NP and NS on the same line or begin on the
  // next one.
  if (!reader.read(pos, false)) file_stop("Error reading the numerical profile", Shp_Unit);
  for (int i = 1; i <= t.NS; ++i) t.Shp_Pos(i) = pos[static_cast<std::size_t>(i - 1)];
  std::vector<float> row(static_cast<std::size_t>(1 + 2 * t.NS));
  for (int j = 1; j <= t.NP; ++j) {
    // Each point starts on a new line but may run over several; surplus numbers at the end of its
    // last line are ignored.
    if (!reader.read(row)) file_stop("Error reading the numerical profile", Shp_Unit);
    t.x(j) = row[0];
    for (int i = 1; i <= t.NS; ++i) {
      // Element 0 is x and the pairs follow: with two profiles the row is x, y1, z1, y2, z2, so
      // profile 2 takes elements 3 and 4.
      t.y(j, i) = row[static_cast<std::size_t>(2 * i - 1)];
      t.z(j, i) = row[static_cast<std::size_t>(2 * i)];
    }
  }
  runtime_units::close(Shp_Unit);
}

void Read_Intensity_Corrections(int ip) {
  cm::Pattern_Type& pp = cm::Patterns(ip);
  open_or_stop(21, ip);
  Free_Reader reader(Cor_Unit);
  reader.skip_line();
  // A plain table of position and correction. Its length is not given in the file: the end of the
  // file, the first line without two readable numbers, or Cor_Points pairs close it, and Ncor
  // counts the pairs kept. None of these is an error.
  if (pp.Cor == 1) {
    pp.Ncor = 0;
    for (int i = 1; i <= rd::Cor_Points; ++i) {
      std::string line;
      if (runtime_units::read_line(Cor_Unit, line) != runtime_iostat::iostat_ok) break;
      float x = 0.0f, c = 0.0f;
      std::istringstream words(line);
      std::string w1, w2;
      if (!(words >> w1 >> w2) || runtime_format::read_list(w1, x) != runtime_iostat::iostat_ok ||
          runtime_format::read_list(w2, c) != runtime_iostat::iostat_ok)
        break;
      pp.Cor_X(i) = x;
      pp.Cor_C(i) = c;
      ++pp.Ncor;
    }
  } else if (pp.Cor == 2) {
    // A function given by its coefficients; the first line holds the kind, the selector of the
    // function and the number of coefficients.
    std::vector<float> head(3);
    if (!reader.read(head)) file_stop("Error reading the intensity corrections", Cor_Unit);
    pp.Cor_Kind = int(head[0]);
    pp.Cor_Selector = int(head[1]);
    pp.Ncor = int(head[2]);
    if (pp.Cor_Kind == 1 || pp.Cor_Kind == 2) {
      if (pp.Ncor < 0 || pp.Ncor > rd::Cor_Points) file_stop("Too many correction coefficients", Cor_Unit);
      // The kind is also the count of numbers per coefficient: kind 1 gives the value, kind 2 the
      // value and its deviation.
      std::vector<float> v(static_cast<std::size_t>(pp.Ncor * pp.Cor_Kind));
      if (!reader.read(v)) file_stop("Error reading the intensity corrections", Cor_Unit);
      for (int i = 1; i <= pp.Ncor; ++i) {
        // For kind 2 the numbers alternate as c1, s1, c2, s2, so the second coefficient is element
        // 2 and its deviation element 3.
        pp.Cor_C(i) = v[static_cast<std::size_t>((i - 1) * pp.Cor_Kind)];
        if (pp.Cor_Kind == 2) pp.Cor_S(i) = v[static_cast<std::size_t>(2 * i - 1)];
      }
    }
  }
  runtime_units::close(Cor_Unit);
}

// Lowers the variances by an interpolated correction. A missing, unreadable or too short table is
// not fatal: the routine warns in the listing and returns with the variances unchanged.
void Modify_Variances(int ip, int npts) {
  const cm::Pattern_Type& pp = cm::Patterns(ip);
  // the table beside the data file, named as the data file with ".wgt" after its extension
  const std::string beside = lsu::trim(rf::Data_File_Name(ip)) + lsu::trim(rf::Data_File_Ext(ip)) + ".wgt";
  std::string name = beside;
  // A table beside the data file goes before the common corr_var.wgt of the working directory.
  if (!std::ifstream(name)) name = "corr_var.wgt";
  std::ifstream in(name);
  if (!in) {
    out("");
    out(" => WARNING: File corr_var.wgt, for correcting variances, not found!");
    out(" => WARNING: the files looked for: " + beside + " (the data file's name with .wgt), then corr_var.wgt");
    out(" => WARNING: corrected variances are not used!");
    return;
  }
  std::string header, line;
  std::getline(in, header);
  // getline leaves the carriage return of a file with CR LF line ends in the text; it would spoil
  // the listing line.
  if (!header.empty() && header.back() == '\r') header.pop_back();
  header = header.substr(0, 120);
  int type = 0;
  float fact = 0.0f;
  if (!std::getline(in, line) || runtime_format::read_list(line, type, fact) != runtime_iostat::iostat_ok) {
    out(" => WARNING: error reading file => " + name);
    out(" => WARNING: corrected variances are not used!");
    return;
  }
  out("");
  out(" => File for modifying variances => " + name);
  out(" => Variances are modified according to Var= Var(statistics) - fact * corr ");
  out("    Where corr is interpolated between the SQUARES of the given values ");
  out(" => Header: " + lsu::trim(header));
  out(format_line("(a,f10.4)", "    Multiplier factor: ", fact));
  // l and h turn the point position into the scale of the table: l = 0 keeps the position itself,
  // l = 1 changes to 1/d times h. An unknown type leaves both at 0 and so uses the position.
  float l = 0.0f, h = 0.0f;
  switch (type) {
    case 0: out("    Scattering variable: 2Theta "); break;
    case 1: out("    Scattering variable: T.O.F. "); break;
    case 2:
      out("    Scattering variable: s=1/d ");
      l = h = 1.0f;
      break;
    case 3:
      out("    Scattering variable: Q= 2pi/d ");
      l = 1.0f;
      h = 6.2831855f;
      break;
    default: break;
  }
  std::vector<float> tx, tc;
  int n = 0;
  while (n < npts && std::getline(in, line)) {
    ++n;
    float x = 0.0f, c = 0.0f;
    // The line that cannot be read ends the table but has already been counted, so n may be one
    // more than the entries kept. The limits below allow for both numbers.
    if (runtime_format::read_list(line, x, c) != runtime_iostat::iostat_ok) break;
    tx.push_back(x);
    // The squares are kept, since variances are corrected and the interpolation runs between
    // squares.
    tc.push_back(c * c);
  }
  if (n < 6) {
    out("");
    out(" => WARNING: too small number of points in file => " + name);
    out(" => WARNING: corrected variances are not used!");
    return;
  }
  // Counted from 1 like the points; element 0 is unused. A zero stands for a point without
  // correction.
  std::vector<float> corr(static_cast<std::size_t>(npts) + 1, 0.0f);
  const int good = static_cast<int>(tx.size());
  int s = 1;
  const float zero = pp.Glb_Par(1), dtt1 = pp.Glb_Par(2);
  for (int i = 1; i <= npts && (pp.Uni == 0 || pp.Uni == 1); ++i) {
    const float t = wa::TXV(i, ip);
    // 114.59156 is 360/pi, so the sine is that of theta for a 2theta in degrees. With t - zero =
    // 60 and a wavelength of 1.5, 2 sin(30)/1.5 gives s = 0.6667; type 3 multiplies this by 2 pi.
    // For time of flight 1/d is taken as dtt1/t.
    const float X = pp.Uni == 0 ? (1 - l) * t + l * h * 2.0f * std::sin((t - zero) / 114.59156f) / pp.Lambda(1)
                                : (1 - l) * t + l * h * dtt1 / t;
    // the last counted entry never bounds an interval
    const int last = std::min(n - 1, good);
    // Points outside the table are not extrapolated: their correction stays 0.
    if (last < 1 || X < tx[0] || X > tx[static_cast<std::size_t>(last - 1)]) continue;
    bool found = false;
    for (int k = s; k <= std::min(n - 2, good - 1); ++k) {
      const float x0 = tx[static_cast<std::size_t>(k - 1)], x1 = tx[static_cast<std::size_t>(k)];
      if (x0 <= X && X <= x1) {
        const float c0 = tc[static_cast<std::size_t>(k - 1)], c1 = tc[static_cast<std::size_t>(k)];
        // Linear between the squares: table values 2 and 4 are held as 4 and 16, and halfway
        // between them the correction is 10, not 9. Two entries at the same position give the
        // first one, which avoids a division by zero.
        corr[static_cast<std::size_t>(i)] = x1 > x0 ? c0 + (X - x0) * (c1 - c0) / (x1 - x0) : c0;
        s = k;
        found = true;
        break;
      }
    }
    if (!found) s = n - 1;
  }
  std::ofstream test_var("test_var.xy"), test_var2("test_var2.xy");
  // Lists the corrected points with the ratio of the old variance to the correction. It must come
  // before the next loop, which overwrites the variances.
  for (int i = 1; i <= npts; ++i) {
    const float c = corr[static_cast<std::size_t>(i)];
    if (c > 0.0f)
      test_var2 << format_line("(3f20.5)", wa::VAR(i, ip) - fact * c, wa::TXV(i, ip), wa::VAR(i, ip) / (fact * c)) << "\n";
  }
  // Replaces the variances and records position, old variance, correction and new variance of the
  // points; those without correction come out unchanged.
  for (int i = 1; i <= npts; ++i) {
    const float c = corr[static_cast<std::size_t>(i)];
    const float v = wa::VAR(i, ip) - fact * c;
    test_var << format_line("(4f20.5)", wa::TXV(i, ip), wa::VAR(i, ip), c, v) << "\n";
    wa::VAR(i, ip) = v;
  }
}

// Fills BK by the model that the signed Nba selects: a polynomial, a cosine or Chebychev series, a
// file, or interpolation between given points. The additional profiles are added at the end, on
// top of whichever model was used.
void Fixed_Background(int ip) {
  cm::Pattern_Type& pp = cm::Patterns(ip);
  const int nba = pp.Nba * (pp.Nba_Sign < 0 ? -1 : 1);
  const auto B = [&](int n) { return pp.Glb_Par(14 + n); };
  const int npts = pp.NPTS;
  if (nba == 0 || nba == -1 || nba == -3) {
    // the coefficients (as the doubles the sums take) and the pattern's
    // columns held apart from the stores into BK
    std::array<double, 12> b{};
    for (int n = 0; n <= 11; ++n) b[static_cast<std::size_t>(n)] = B(n);
    // Without inverse terms their sum is a zero that leaves v as it is, but
    // where x is zero or not finite or v is a zero (whose sign it may set).
    const bool inverse = b[9] != 0.0 || b[10] != 0.0 || b[11] != 0.0;
    const double bkpos = pp.Bkpos;
    // Plain pointers to the first point of the pattern's columns; they rely on the points of one
    // pattern lying next to each other in memory. Without points no element exists to point to,
    // and the loop does not run.
    const float* const txv = npts > 0 ? &wa::TXV(1, ip) : nullptr;
    float* const bk = npts > 0 ? &wa::BK(1, ip) : nullptr;
    for (int j = 1; j <= npts; ++j) {
      const double x = txv[j - 1];
      // The polynomial variable is the relative distance from the origin: with Bkpos 40 the point
      // at 60 has u = 0.5. Bkpos must not be 0.
      const double u = x / bkpos - 1.0;
      double v = 0.0;
#pragma GCC unroll 9
      // Horner's scheme for B(0) to B(8): with B(0) = 100, B(1) = 20, the rest 0 and u = 0.5 the
      // sum is 110.
      for (int n = 8; n >= 0; --n) v = v * u + b[static_cast<std::size_t>(n)];
      if (inverse || v == 0.0 || x == 0.0 || !std::isfinite(x)) v += b[9] / x + b[10] / (x * x) + b[11] / (x * x * x);
      if (nba == -1) {
        // 12.566371 is 4 pi and x/2 is theta, so Q = 4 pi sin(theta)/lambda.
        const double Q = 12.566371 * latx_math_general::sind(float(x / 2.0)) / pp.Lambda(1);
        for (int m = 1; m <= 6; ++m) {
          const double qr = Q * B(17 + m);
          // sin(qr)/qr tends to 1 as qr goes to 0, so near zero the amplitude itself is taken.
          // This also covers a distance of 0, which would otherwise divide zero by zero.
          v += std::abs(qr) < 1.0e-4 ? B(11 + m) : B(11 + m) * std::sin(qr) / qr;
        }
      }
      bk[j - 1] = float(v);
    }
  } else if (nba == -4) {
    // The cosine takes degrees. Times of flight are scaled so that Thmax falls at 180 degrees;
    // other patterns use the position as it is.
    const float hh = pp.Uni == 1 ? 180.0f / pp.Thmax : 1.0f;
    for (int j = 1; j <= npts; ++j) {
      double v = B(0);
      for (int n = 1; n <= 17; ++n) v += B(n) * latx_math_general::cosd(float(n) * hh * wa::TXV(j, ip));
      wa::BK(j, ip) = float(v);
    }
  } else if (nba == -5) {
    for (int j = 1; j <= npts; ++j) {
      // Maps the range on -1 to 1: from 10 to 110 the point at 85 gives 0.5. The clamp holds
      // points just outside the range, or pushed out by rounding, inside the domain of the arc
      // cosine.
      const double u = std::clamp((wa::TXV(j, ip) - (pp.Thmax + pp.Thmin) / 2.0) * 2.0 / (pp.Thmax - pp.Thmin), -1.0, 1.0);
      const double phi = std::acos(u);
      double v = B(0);
      // The Chebychev polynomial of order n at u is cos(n acos(u)), so no recursion is needed.
      for (int n = 1; n <= 23; ++n) v += B(n) * std::cos(n * phi);
      wa::BK(j, ip) = float(v);
    }
  } else if (Background_File_Flag(ip) && nba != -3) {
    open_or_stop(12, ip);
    Free_Reader reader(Bac_Unit);
    if (!reader.skip_line()) {
      runtime_units::close(Bac_Unit);
      stop(" End of file *.BAC ");
    }
    // With a constant step the file holds values alone and must supply all npts of them. Otherwise
    // it has one position and value per line, and a file that ends early leaves the later points
    // as they were.
    if (pp.ConstStep != 0) {
      std::vector<float> v(static_cast<std::size_t>(npts));
      if (!reader.read(v)) {
        runtime_units::close(Bac_Unit);
        stop(" End of file *.BAC ");
      }
      for (int j = 1; j <= npts; ++j) wa::BK(j, ip) = v[static_cast<std::size_t>(j - 1)];
    } else {
      std::string line;
      for (int j = 1; j <= npts && runtime_units::read_line(Bac_Unit, line) == runtime_iostat::iostat_ok;) {
        if (lsu::adjustl(line).rfind('!', 0) == 0) continue;
        float x = 0.0f, v = 0.0f;
        if (runtime_format::read_list(line, x, v) != runtime_iostat::iostat_ok) break;
        // The point number moves on only after a good line, so comment lines use up no point.
        // Values go to the points in file order; the position is not compared.
        wa::BK(j++, ip) = v;
      }
    }
    runtime_units::close(Bac_Unit);
  } else if (pp.Nba >= 2 && npts >= 2) {
    const bool spline = nba <= -6;
    // One place is kept free, because a closing point at Thmax may be appended below.
    int n = std::min(pp.Nba, rd::Max_Bck_Points - 1);
    // Counted from 1 to match the pattern's tables: element 0 is unused and the last one is room
    // for the appended point.
    std::vector<float> p(static_cast<std::size_t>(n) + 2), hgt(static_cast<std::size_t>(n) + 2);
    for (int i = 1; i <= n; ++i) {
      p[static_cast<std::size_t>(i)] = pp.Bck_Pos(i);
      hgt[static_cast<std::size_t>(i)] = B(i - 1);
    }
    int g = 1;
    if (spline ? p[1] > pp.Thmin : p[1] >= pp.Thmin) {
      // The last point at or before the first background position. With a constant step, 15 in a
      // pattern from 10 in steps of 0.02 gives 250 + 1.5, cut to 251; otherwise upper_bound counts
      // the positions not above it.
      g = pp.ConstStep != 0 ? int((p[1] - pp.Thmin) / pp.Step + 1.5f)
                            : std::max(1, int(std::upper_bound(&wa::TXV(1, ip), &wa::TXV(1, ip) + npts, p[1]) -
                                              &wa::TXV(1, ip)));
      g = std::clamp(g, 1, npts);
      // In front of the first background position the background is held flat at its height;
      // interpolation starts at point g.
      for (int j = 1; j <= g; ++j) wa::BK(j, ip) = B(0);
    }
    // When the last position does not pass the end of the pattern, a point at Thmax with the same
    // height is appended, so the background runs on flat. It is also stored in the pattern, though
    // Nba is not raised: with 10 points, B(10) in slot 24 becomes a copy of B(9).
    if (spline ? pp.Thmax > p[static_cast<std::size_t>(n)] : p[static_cast<std::size_t>(n)] <= pp.Thmax) {
      ++n;
      p[static_cast<std::size_t>(n)] = pp.Bck_Pos(n) = pp.Thmax;
      pp.Glb_Par(14 + n - 1) = B(n - 2);
      hgt[static_cast<std::size_t>(n)] = B(n - 1);
    }
    if (spline) {
      std::vector<float> xs(p.begin() + 1, p.begin() + n + 1), ys(hgt.begin() + 1, hgt.begin() + n + 1), y2(xs.size());
      latx_math_general::spline(xs, ys, n, 0.99e33f, 0.99e33f, y2);
      for (int j = g; j <= npts; ++j) latx_math_general::splint(xs, ys, y2, n, wa::TXV(j, ip), wa::BK(j, ip));
    } else {
      int i = 2;
      for (int j = g; j <= npts; ++j) {
        const float x = wa::TXV(j, ip);
        // i is the upper end of the interval around x. It steps back by one and then forward to
        // the first position above x, so the search does not restart from the beginning for each
        // point.
        i = std::max(2, i - 1);
        while (i <= n && !(p[static_cast<std::size_t>(i)] > x)) ++i;
        // At or beyond the last position there is no upper end, and the loop stops there.
        if (i > n) break;
        const float dp = p[static_cast<std::size_t>(i)] - p[static_cast<std::size_t>(i - 1)];
        // Positions closer than 0.0001 count as one: the slope is set to 0, so that the division
        // cannot blow up.
        const float slope = std::abs(dp) > 1.0e-4f ? (hgt[static_cast<std::size_t>(i)] - hgt[static_cast<std::size_t>(i - 1)]) / dp : 0.0f;
        // With heights 100 at 10 and 150 at 20 the slope is 5, and the point at 14 gets 120.
        wa::BK(j, ip) = hgt[static_cast<std::size_t>(i - 1)] + (x - p[static_cast<std::size_t>(i - 1)]) * slope;
      }
      // The last point lies at Thmax, where no position is above it, so the loop leaves it unset
      // and it takes its neighbour's value. This needs the two points that the branch asks for.
      wa::BK(npts, ip) = wa::BK(npts - 1, ip);
    }
  }
  const latx::barray3<float>& BKPROF = profile_arrays::BKPROF;
  // The loops are held to the sizes of BKPROF, which was made once for the whole run. The
  // coefficients are the global parameters from slot 291 on, taken at their values at the time of
  // the call.
  if ((pp.Patt_More == 2 || pp.Patt_More == 3) && BKPROF.allocated())
    for (int j = 1; j <= std::min(npts, BKPROF.extent(1)); ++j)
      for (int k = 1; k <= std::min(pp.N_Add_Back, BKPROF.extent(2)); ++k)
        wa::BK(j, ip) += pp.Glb_Par(290 + k) * BKPROF(j, k, ip);
}

}  // namespace run_setup
