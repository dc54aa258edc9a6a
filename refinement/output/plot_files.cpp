// Pattern files for other plotting programs and the profile table of the
// listing: the calculated pattern (.calc), the IGOR text waves, the column
// pairs .pl1/.pl2 and the page-by-page profile listing.
#include <algorithm>
#include <cmath>
#include <span>
#include <string>
#include <vector>

#include "control_model.h"
#include "final_output.h"
#include "final_output_internal.h"
#include "latx_math_general.h"
#include "latx_string_utilities.h"
#include "lsq_state.h"
#include "reflection_lists.h"
#include "run_files.h"
#include "run_messages.h"
#include "runtime_format.h"
#include "runtime_units.h"
#include "work_arrays.h"

namespace final_output {

namespace {

using namespace control_model;
using latx_string_utilities::trim;
using work_arrays::REFS;
using work_arrays::TXV;
using work_arrays::Y;
using work_arrays::YC;

// The span starts at point 1 and relies on the points of one pattern lying next to each other in
// TXV. A negative NPTS is taken as 0, so the cast to an unsigned size cannot turn it into a huge
// length.
std::span<const float> abscissae(int p) {
  return {&TXV(1, p), static_cast<std::size_t>(std::max(Patterns(p).NPTS, 0))};
}

// The result is used as a point number counted from 1, directly as an index of TXV, YC and Y.
int locate(int p, float x) { return latx_math_general::locate_r(abscissae(p), Patterns(p).NPTS, x); }

// The phase of a packed reflection code.
int phase_of(int code) { return reflection_lists::Reflection_Phase(code); }

// Opens name for writing on a free unit; 0 (with a message) when none can be had.
int open_free_unit(const std::string& name) {
  // The unit starts at -1, so a search that sets nothing falls into the test for values below 1.
  int unit = -1;
  latx_string_utilities::get_logunit(unit);
  if (unit < 1) {
    run_messages::Put_Message(" => No free unit to write the file: " + name);
    return 0;
  }
  // A failed open gives 0 as well, but without a message from here, so callers need to test only
  // for 0.
  return Open_Replace(unit, name) ? unit : 0;
}

// The shifted position of reflection r of pattern p (no phase shifts): of a
// time-of-flight or energy pattern by its own shifts, else taken as 2theta.
float plot_position(int p, int r) {
  // For 2theta the shift is a constant plus a cosine and a sine term in the unshifted angle. With
  // p0 = 60, shifts 0.02, 0.1 and 0 and Shift_Form_Flag off, the cosine is that of 30 degrees and
  // the result is 60 + 0.02 + 0.0866 = 60.1066. With the flag on, the cosine is taken of the full
  // 60 degrees.
  const Pattern_Type& pat = Patterns(p);
  if (pat.Uni == 1 || pat.Uni == 2) return Shifted_Position(p, r, false);
  const float p0 = REFS(r, 2, p);
  const float tt = p0 / Deg_Per_Rad;
  const float c = pat.Shift_Form_Flag ? std::cos(tt) : std::cos(0.5f * tt);
  return p0 + pat.Glb_Par(1) + pat.Glb_Par(2) * c + pat.Glb_Par(3) * std::sin(tt);
}

// Opens CODE[_n].pl1 and .pl2 on two free units; false when either fails.
bool open_plot_pair(int p, int& u1, int& u2) {
  const std::string base = Code_Name() + Pattern_Suffix(p);
  u1 = open_free_unit(base + ".pl1");
  if (u1 == 0) return false;
  // The second unit is looked for only after the first is open. If it fails, the first is closed
  // here, so a caller that gets false has nothing left to close.
  u2 = open_free_unit(base + ".pl2");
  if (u2 == 0) {
    runtime_units::close(u1);
    return false;
  }
  return true;
}

// The free form of a real with seven significant digits at least.
std::string free_real(float x) { return runtime_format::free_form(x); }

// The .pl2 lines of Prf 5 and 6 with the tick value of phase q.
// (F14.4,I8,...), the columns wider where a value would not fit after a blank.
template <class Tick>
void indexed_ticks(int u2, int p, int nref, Tick tick) {
  // Two passes are needed: every position and tick value is collected first, because the column
  // widths must fit the largest of them before the first line is written. The tick function maps a
  // phase number to the height at which the marks of that phase are drawn.
  std::vector<float> x;
  std::vector<long long> t;
  for (int r = 1; r <= nref; ++r) x.push_back(plot_position(p, r)), t.push_back(tick(phase_of(work_arrays::IREFS(r, p))));
  const std::string line = "(F" + std::to_string(Fitted_Width(14, 4, x)) + ".4,I" +
                           std::to_string(Fitted_Integer_Width(8, t)) + ",A,3I3,A,I3)";
  for (int r = 1; r <= nref; ++r) {
    const auto hkl = reflection_lists::Reflection_Indices(work_arrays::IREFS(r, p));
    put(u2, line, x[r - 1], t[r - 1], " (", hkl[0], hkl[1], hkl[2], ") ", work_arrays::IHKL(r, p));
  }
}

// The value cut to an integer as a conversion to int cuts it, kept whole beyond the int range.
long long whole(double x) {
  // Values that are not finite give 0. The limit of 1.0e18 lies inside the range of long long, so
  // the cast is always defined. The cut is towards zero: 2.9 gives 2 and -2.9 gives -2.
  return std::isfinite(x) ? static_cast<long long>(std::clamp(std::trunc(x), -1.0e18, 1.0e18)) : 0LL;
}

// The chi2 of a fit in (F7.2), wider where it would not fit.
std::string chi2_text(float chi2) {
  const float value[] = {chi2};
  return runtime_format::format_line("(F" + std::to_string(Fitted_Width(7, 2, value, 0)) + ".2)", chi2);
}

// The date dd/mm/yyyy and the time hh:mm:ss.s of now.
void date_and_time(std::string& date, std::string& time) {
  const run_messages::Date_Time_Stamp t = run_messages::Read_Date_Time();
  date = runtime_format::format_line("(I2.2,A,I2.2,A,I4.4)", t[2], "/", t[1], "/", t[0]);
  // The last element is in milliseconds and the integer division keeps its tenths: 987 gives 9.
  // One digit is therefore enough for the field.
  time = runtime_format::format_line("(I2.2,A,I2.2,A,I2.2,A,I1)", t[4], ":", t[5], ":", t[6], ".", t[7] / 100);
}

}  // namespace

// ---------------------------------------------------------------- calculated pattern

void Write_Calc_File(int i, float ymax) {
  const Pattern_Type& pat = Patterns(i);
  const std::string data = trim(run_files::Data_File_Name(i));
  const int u = open_free_unit(data + ".calc");
  if (u == 0) return;
  const std::string title = trim(Head.Title);
  if (pat.ConstStep == 1) {
    runtime_units::write_line(u, "! Calculated Pattern for " + data);
    runtime_units::write_line(u, "! TITLE: " + title);
    put(u, "(3F15.6,A,F10.3)", pat.Plot_Window_Min, pat.Step, pat.Plot_Window_Max, "   TSAMP ", pat.Temp);
    // The 1 turns a number of steps into a point number counted from 1, and the 0.05 keeps
    // rounding errors from losing a point when the value is cut. With Thmin 10, step 0.02 and a
    // window from 10.5, 25 + 1.05 is cut to point 26. A limit between two points takes the lower
    // one unless it is within 0.05 step of the upper.
    const int i1 = static_cast<int>((pat.Plot_Window_Min - pat.Thmin) / pat.Step + 1.05f);
    const int i2 = static_cast<int>((pat.Plot_Window_Max - pat.Thmin) / pat.Step + 1.05f);
    if (i2 >= i1) {
      std::vector<float> v;
      // The plot window may reach past the measured range, so the loop is held to points 1 to
      // NPTS. If nothing is left, v stays empty and only the heading is written.
      for (int k = std::max(i1, 1); k <= std::min(i2, pat.NPTS); ++k) v.push_back(YC(k, i));
      // The decimals fall as ymax grows so that the value keeps within seven characters: 850 is
      // written as 850.000 and 50000 as 50000.0. From 100000 on there are no decimals and the
      // field starts from nine columns.
      const int d = ymax < 100.0f ? 4 : ymax < 1000.0f ? 3 : ymax < 10000.0f ? 2 : ymax < 100000.0f ? 1 : 0;
      // (8(F7.d,1X)), or (F9.0,1X), wider where a value would not fit (the blank follows each field)
      const std::string field = "F" + std::to_string(Fitted_Width(d > 0 ? 7 : 9, d, v, 0)) + "." + std::to_string(d);
      if (!v.empty()) put(u, "(8(" + field + ",1X))", v);
    }
  } else {
    runtime_units::write_line(u, "XYDATA");
    runtime_units::write_line(u, "! Calculated pattern for data  file: " + data);
    runtime_units::write_line(u, "! Calculated pattern using PCR file: " + Code_Name());
    runtime_units::write_line(u, "! Step size is not constant");
    runtime_units::write_line(u, "! TITLE: " + title);
    put(u, "(A,F10.3)", "TEMP  ", pat.Temp);
    if (pat.NPTS > 0) {
      // Both ends are included and serve directly as point numbers. The test on NPTS keeps the
      // search away from an empty pattern.
      const int p1 = locate(i, pat.Plot_Window_Min), p2 = locate(i, pat.Plot_Window_Max);
      std::vector<float> x, y;
      for (int k = p1; k <= p2; ++k) x.push_back(TXV(k, i)), y.push_back(YC(k, i));
      const std::string point = "(F" + std::to_string(Fitted_Width(14, 4, x)) + ".4,F" +
                                std::to_string(Fitted_Width(14, 4, y)) + ".4)";
      for (std::size_t k = 0; k < x.size(); ++k) put(u, point, x[k], y[k]);
    }
  }
  runtime_units::close(u);
}

// ---------------------------------------------------------------- IGOR waves

void Write_Igor_File(int i, int nref, int nph, int npts) {
  // The text goes to Prf_Unit, which is not opened here but is closed at the end, so it must be
  // open before the call. Data waves come first, then the tick and excluded-region waves, and last
  // the commands that display them, since a command can only refer to waves already defined.
  const Pattern_Type& pat = Patterns(i);
  const int u = Prf_Unit;
  const bool observed = std::abs(pat.Job) < 2;
  const bool tof = pat.Job < 0;
  std::string date, time;
  date_and_time(date, time);
  // Wave labels of the phases: "Phase" and the number, in full from phase 10
  // so that the waves of phases 10 to 16 keep names of their own.
  const auto digit = [](int j) { return std::to_string(j); };
  std::string names;
  for (int j = 1; j <= nph; ++j) {
    std::string n = trim(Phases(j).Phase_Name);
    // Each name is held to 30 characters and the joined list to 240, which bounds the text box
    // written near the end.
    if (n.size() > 30) n.resize(30);
    names += (j > 1 ? ", " : "") + n;
  }
  if (names.size() > 240) names.resize(240);
  float M = 0.0f, dmax = -99999.0f;
  for (int p = 1; p <= npts; ++p) {
    const float x = TXV(p, i);
    // Points outside Thmin to Thmax do not count towards the maxima, so they cannot stretch the
    // layout below the pattern.
    if (x < pat.Thmin || x > pat.Thmax) continue;
    if (observed) {
      dmax = std::max(dmax, Y(p, i) - YC(p, i));
      M = std::max(M, Y(p, i));
    }
    M = std::max(M, YC(p, i));
  }
  // heights and offsets of a thousand million counts and more kept whole
  const long long h = static_cast<long long>(M / 30.0f), q = h / 4;
  // The layout below zero is one row of height h per phase with gaps of q between rows, then the
  // difference curve. With M = 30000, dmax = 500 and two phases, h is 1000 and q is 250. The
  // offset is -(500 + 2500) = -3000, which puts the highest point of the difference curve at
  // -2500, one gap below the last row.
  const long long offset = -static_cast<long long>(static_cast<double>(dmax) + static_cast<double>((h + q) * nph));
  // The blocks of the excluded regions reach down to the foot of the last tick row: -(2 x 1000 +
  // 250) = -2250 in the same example.
  const long long excl_height = -(nph * h + (nph - 1) * q);
  std::vector<std::vector<float>> ticks(static_cast<std::size_t>(std::max(nph, 0)));
  for (int k = 1; k <= nref; ++k) {
    const int j = phase_of(work_arrays::IREFS(k, i));
    // Reflections are sorted into one list per phase because each phase becomes a wave of its own.
    // A phase number outside 1 to nph is skipped, which keeps the index inside the list.
    if (j >= 1 && j <= nph) ticks[j - 1].push_back(REFS(k, 2, i) + pat.Glb_Par(1));
  }
  const auto w = [u](const std::string& line) { runtime_units::write_line(u, line); };
  // The columns (F12.3,3F12.2), each wider where a value would not fit after a blank.
  std::vector<float> xs, ys;
  for (int p = 1; p <= npts; ++p) {
    xs.push_back(TXV(p, i)), ys.push_back(YC(p, i));
    if (observed) ys.push_back(Y(p, i)), ys.push_back(Y(p, i) - YC(p, i));
  }
  // The tick positions share the x field with the points, so they must count in its width too.
  for (const auto& t : ticks) xs.insert(xs.end(), t.begin(), t.end());
  const std::string x_field = "F" + std::to_string(Fitted_Width(12, 3, xs)) + ".3";
  const std::string y_field = "F" + std::to_string(Fitted_Width(12, 2, ys)) + ".2";
  const std::string tick_field = "I" + std::to_string(Fitted_Integer_Width(10, std::vector<long long>{-h, excl_height}, 0));
  w("IGOR");
  if (observed) {
    w(tof ? "WAVES     TOF,       Iobs,   Icalc,  Diff" : "WAVES     TwoTheta,       Iobs,   Icalc,  Diff");
    w("BEGIN");
    const std::string point = "(" + x_field + ",3" + y_field + ")";
    for (int p = 1; p <= npts; ++p) put(u, point, TXV(p, i), Y(p, i), YC(p, i), Y(p, i) - YC(p, i));
  } else {
    w(tof ? "WAVES     TOF,       Icalc" : "WAVES     TwoTheta,       Icalc");
    w("BEGIN");
    const std::string point = "(" + x_field + "," + y_field + ")";
    for (int p = 1; p <= npts; ++p) put(u, point, TXV(p, i), YC(p, i));
  }
  w("END");
  for (int j = 1; j <= nph; ++j) {
    w("WAVES     Phase" + digit(j) + ", tik" + digit(j));
    w("BEGIN");
    // Each mark has the value -h and is drawn as a stick from zero by mode 1 below. Every phase
    // gets the same height here; the offset commands separate the rows.
    for (float x : ticks[j - 1]) put(u, "(" + x_field + ",1X," + tick_field + ")", x, -h);
    w("END");
  }
  for (int r = 1; r <= pat.Nex; ++r) {
    const std::string n = std::to_string(r);
    // The limits are cut to the range of the pattern so that the filled block does not widen the
    // plotted axis.
    const float region[] = {std::max(pat.Thmin, pat.Excl_Low(r)), std::min(pat.Thmax, pat.Excl_High(r))};
    const std::string limit = "(F" + std::to_string(Fitted_Width(12, 2, region)) + ".2,1X," + tick_field + ")";
    w("WAVES Excrg" + n + ", excl" + n);
    w("BEGIN");
    put(u, limit, region[0], excl_height);
    put(u, limit, region[1], excl_height);
    w("END");
  }
  // Lines that begin with X are commands, which IGOR runs when it loads the file.
  w("X Silent 1");
  w("X DefaultFont Times");
  if (observed) {
    w(tof ? "X Display Iobs, Icalc, Diff vs TOF" : "X Display Iobs, Icalc, Diff vs TwoTheta");
    w("X Modify mode(Iobs)=2, rgb(Iobs)=(0,0,0), rgb(Diff)=(3800,44400,4000)");
    const float axis[] = {pat.Thmin, pat.Thmax};
    const std::string limit = "F" + std::to_string(Fitted_Width(8, 2, axis, 0)) + ".2";
    put(u, "(A," + limit + ",A," + limit + ")", "X SetAxis bottom ", pat.Thmin, ", ", pat.Thmax);
    w("X Modify lsize(Iobs)=2");
    put(u, "(A,I" + std::to_string(Fitted_Integer_Width(7, std::vector<long long>{offset}, 0)) + ",A)",
        "X Modify offset(Diff)={0,", offset, "}");
  } else {
    w("X Display Icalc vs TwoTheta");
  }
  w("X Modify wbRGB=(48483,64909,65535), gbRGB=(64612,65535,49415)");
  w("X Modify mirror(left)=2, mirror(bottom)=2");
  w("X Modify gfSize=12");
  for (int r = 1; r <= pat.Nex; ++r) {
    const std::string n = std::to_string(r);
    w("X Append excl" + n + " vs Excrg" + n);
    w("X Modify mode(excl" + n + ")=7, hbFill(excl" + n + ")=4");
    w("X Modify rgb(excl" + n + ")=(6421,62320,64794)");
  }
  for (int j = 1; j <= nph; ++j) {
    w("X Append tik" + digit(j) + " vs Phase" + digit(j));
    w("X Modify mode(tik" + digit(j) + ")=1");
  }
  for (int j = 2; j <= nph; ++j) {
    // Phase 1 stays at zero, and each later phase moves down by one row and one gap. With h = 1000
    // and q = 250, phase 3 is moved by -2500.
    const long long tick_offset = -(j - 1) * (h + q);
    put(u, "(A,A,A,I" + std::to_string(Fitted_Integer_Width(6, std::vector<long long>{tick_offset}, 0)) + ",A)",
        "X Modify offset(tik", digit(j), ")={0,", tick_offset, "}");
  }
  const std::string code = Code_Name();
  if (observed) {
    // The doubled backslashes leave \r and \Z09 in the file as text. IGOR itself reads them as a
    // line break and a font size.
    w("X TextBox /F=2/S=3/A=RT \"Files: " + code + "\\rDate of fit: \\Z09 " + date + "/ " + time + "\\Z12\\r" +
      names + "\\rChi2 = " + chi2_text(lsq_state::Stats_All(i).Pattern_Chi2) + "\"");
  } else if (Job_Options.Dum == 0) {
    w("X TextBox /F=2/S=3/A=RT \"File:" + code + "   \\rPattern calculation: \\Z09 " + date + "/ " + time +
      "\\Z12\\r" + names + "\"");
  } else {
    w("X TextBox /F=2/S=3/A=RT \"File:" + code + "\\rPattern calculation: \\Z09 " + date + "/ " + time +
      "\\Z12\\rRandomized with Poisson noise\\r" + names + "\"");
  }
  w("X Label left \"\\Z14Intensity\"");
  w(tof ? "X Label bottom \"\\Z14 TOF(in micro-seconds)\"" : "X Label bottom \"\\Z142-Theta (in degrees)\"");
  w("X TileWindows/O=1/C");
  w("X ShowInfo");
  w("X | Title of data set: " + Title_Text());
  w("X | Date of run: " + date + " / " + time);
  w("X Beep");
  w("X Beep");
  runtime_units::close(u);
}

// ---------------------------------------------------------------- plot-file pairs

void Write_Plot_Files_Free(int i, int nref, float bmin, float ymax) {
  // Written as a negation so that a NaN in either limit also returns. A flat pattern leaves before
  // the files are opened.
  if (!(ymax - bmin > 0.0f)) return;
  const Pattern_Type& pat = Patterns(i);
  const int npts = pat.NPTS;
  int u1 = 0, u2 = 0;
  if (!open_plot_pair(i, u1, u2)) return;
  const auto index = [&](float x) {
    // The 1.5 rounds to the nearest point: with Thmin 10 and step 0.1, x = 10.27 gives 2.7 + 1.5,
    // cut to point 4 at 10.3. Without a constant step the point is searched for.
    const int j = pat.ConstStep == 1 ? static_cast<int>((x - pat.Thmin) / pat.Step + 1.5f) : locate(i, x);
    // The upper limit is at least 1, because clamp needs limits in order even for an empty
    // pattern.
    return std::clamp(j, 1, std::max(npts, 1));
  };
  for (int m = 1; m <= pat.Nex; ++m) {
    const int j1 = index(pat.Excl_Low(m)), j2 = index(pat.Excl_High(m));
    // The zeros go into the shared arrays themselves, not a copy, so whatever reads Y or YC of
    // this pattern after this call finds them there. The integer and real versions below leave the
    // arrays unchanged.
    for (int p = j1; p <= std::min(j2, npts); ++p) Y(p, i) = YC(p, i) = 0.0f;
  }
  const auto line = [](std::initializer_list<float> v) {
    std::string s;
    for (float x : v) s += "  " + free_real(x);
    return s;
  };
  for (int p = 1; p <= npts; ++p) {
    runtime_units::write_line(u1, line({TXV(p, i), Y(p, i), YC(p, i), Y(p, i) - YC(p, i)}));
    // Positions are compared in whole tenths of the x unit. With a lower limit of 30.0 and a step
    // of 0.05, 29.95 becomes 299, so a point at 29.92 is followed by an extra line of zeros at
    // 29.95. The upper limit is handled likewise, with the zeros one step above it.
    const int X = static_cast<int>(TXV(p, i) * 10.0f);
    for (int m = 1; m <= pat.Nex; ++m) {
      const float lo = pat.Excl_Low(m), hi = pat.Excl_High(m);
      if (static_cast<int>((lo - pat.Step) * 10.0f) == X)
        runtime_units::write_line(u1, line({lo - pat.Step, 0.0f, 0.0f, 0.0f}));
      else if (static_cast<int>(hi * 10.0f) == X)
        runtime_units::write_line(u1, line({hi + pat.Step, 0.0f, 0.0f, 0.0f}));
    }
  }
  for (int r = 1; r <= nref; ++r) {
    // The test uses the unshifted position, again in whole tenths. Both comparisons are strict, so
    // a reflection in the same tenth as a limit is kept. The line that is written holds the
    // shifted position.
    const int x0 = static_cast<int>(REFS(r, 2, i) * 10.0f);
    bool inside = false;
    for (int m = 1; m <= pat.Nex && !inside; ++m)
      inside = static_cast<int>(pat.Excl_Low(m) * 10.0f) < x0 && x0 < static_cast<int>(pat.Excl_High(m) * 10.0f);
    if (inside) continue;
    // Integer division makes the height fall from 10 in whole steps: a code of 280000005 gives 10
    // - 2 = 8.
    const float height = static_cast<float>(10 - work_arrays::IREFS(r, i) / 140000000);
    runtime_units::write_line(u2, line({plot_position(i, r), height, 0.8f}));
  }
  runtime_units::close(u1);
  runtime_units::close(u2);
}

void Write_Plot_Files_Integer(int i, int nref, float bmin, float ymax) {
  const Pattern_Type& pat = Patterns(i);
  int u1 = 0, u2 = 0;
  if (!open_plot_pair(i, u1, u2)) return;
  // These set the layout of the plot: the difference is lowered by a quarter of ymax, the
  // background by a quarter of bmin, and the tick rows lie a sixteenth of ymax apart. With ymax =
  // 16000, Bq is 4000 and t is 1000.
  const long long A = whole(bmin / 4.0f), Bq = whole(ymax / 4.0f), t = whole(ymax / 16.0f);
  // (F14.4,4(1X,I8)), the columns wider where a value would not fit
  std::vector<float> x;
  // Four values per point are stored one after another: observed, calculated, lowered difference,
  // lowered background. The writing loop below picks them up by 4 * p, so this order and the
  // columns must change together.
  std::vector<long long> counts;
  for (int p = 1; p <= pat.NPTS; ++p) {
    x.push_back(TXV(p, i));
    // An excluded point gets a difference of 0, which keeps the curve on its base line at -Bq. The
    // difference is cut after the subtraction, so it need not equal that of the two printed
    // columns: 10.6 and 9.8 print as 10 and 9, with a difference of 0.
    const long long D = In_Excluded(i, x.back()) ? 0 : whole(Y(p, i) - YC(p, i));
    for (const long long c : {whole(Y(p, i)), whole(YC(p, i)), D - Bq, whole(work_arrays::BK(p, i)) - A})
      counts.push_back(c);
  }
  const std::string line = "(F" + std::to_string(Fitted_Width(14, 4, x)) + ".4,4(1X,I" +
                           std::to_string(Fitted_Integer_Width(8, counts, 0)) + "))";
  for (std::size_t p = 0; p < x.size(); ++p)
    put(u1, line, x[p], counts[4 * p], counts[4 * p + 1], counts[4 * p + 2], counts[4 * p + 3]);
  // Phase 1 has its marks at 0, phase 2 at -t and phase 3 at -2t.
  indexed_ticks(u2, i, nref, [t](int q) { return t - q * t; });
  runtime_units::close(u1);
  runtime_units::close(u2);
}

// The layout is that of the integer version, but the values keep their fractions and the quarters
// of ymax and bmin are not cut first.
void Write_Plot_Files_Real(int i, int nref, float bmin, float ymax) {
  const Pattern_Type& pat = Patterns(i);
  int u1 = 0, u2 = 0;
  if (!open_plot_pair(i, u1, u2)) return;
  // (5F14.4), the columns wider where a value would not fit after a blank
  std::vector<float> x, v;
  for (int p = 1; p <= pat.NPTS; ++p) {
    x.push_back(TXV(p, i));
    const float D = In_Excluded(i, x.back()) ? 0.0f : Y(p, i) - YC(p, i);
    for (const float c : {Y(p, i), YC(p, i), D - ymax / 4.0f, work_arrays::BK(p, i) - bmin / 4.0f}) v.push_back(c);
  }
  // The four value columns share one width, set by the widest value among them, while x has its
  // own.
  const std::string line =
      "(F" + std::to_string(Fitted_Width(14, 4, x)) + ".4,4F" + std::to_string(Fitted_Width(14, 4, v)) + ".4)";
  for (std::size_t p = 0; p < x.size(); ++p) put(u1, line, x[p], v[4 * p], v[4 * p + 1], v[4 * p + 2], v[4 * p + 3]);
  // The product is cut only at the end, so ticks can differ slightly from the integer version:
  // with ymax = 1000, phase 3 lies at -125 here and at -124 there, where 62.5 is cut to 62 first.
  indexed_ticks(u2, i, nref, [ymax](int q) { return whole(static_cast<float>(q - 1) * (-ymax / 16.0f)); });
  runtime_units::close(u1);
  runtime_units::close(u2);
}

// ---------------------------------------------------------------- profile listing

void Write_Profile_Listing(int i) {
  const Pattern_Type& pat = Patterns(i);
  const int npts = pat.NPTS, u = Listing_Unit;
  const std::string H = pat.Uni == 1   ? "T.O.F.   YOBS    YCALC VARIANCE "
                        : pat.Uni == 2 ? "Energy   YOBS    YCALC VARIANCE "
                                       : "2THETA   YOBS    YCALC VARIANCE ";
  const std::string x_field = pat.Uni == 1 || pat.Uni == 2 ? "F7.0" : "F7.3";
  const std::string group_format = "(1X," + x_field + ",3F8.0)";
  // a field wider where a value would not fit after a blank (a million microseconds, ten million counts)
  const auto group = [&](int p) {
    // Each point gives one group of x, observed, calculated and variance. A page line is up to
    // four such groups side by side.
    return Readable_Line(group_format, TXV(p, i), Y(p, i), YC(p, i), work_arrays::VAR(p, i));
  };
  // The 1 in the first column is the Fortran carriage control for a new page.
  const auto heading = [&] { runtime_units::write_line(u, "1 " + H + H + H + H); };
  // A full page holds 240 points in four columns of 60, read down each column. On the first page,
  // row 1 shows points 1, 61, 121 and 181.
  const int pages = npts / 240;
  for (int b = 0; b < pages; ++b) {
    runtime_units::write_line(u, "");
    heading();
    for (int r = 1; r <= 60; ++r) {
      std::string line;
      for (int c = 0; c < 4; ++c) line += group(240 * b + 60 * c + r);
      runtime_units::write_line(u, line);
    }
  }
  // The remainder is 0 when the points fill whole pages, or when there are none, and no further
  // heading is written.
  const int R = npts - 240 * pages;
  if (R <= 0) return;
  // C counts the full columns and R2 the rows of the part-filled one. With 130 points left, C is 2
  // and R2 is 10, so rows 1 to 10 show three groups and the others two.
  const int C = R / 60, R2 = R - 60 * C;
  runtime_units::write_line(u, "");
  heading();
  // All 60 rows are written even on a short page: with 30 points left, rows 31 to 60 are empty
  // lines.
  for (int r = 1; r <= 60; ++r) {
    std::string line;
    for (int c = 1; c <= C + (r <= R2 ? 1 : 0); ++c) line += group(240 * pages + 60 * (c - 1) + r);
    runtime_units::write_line(u, line);
  }
}

}  // namespace final_output
