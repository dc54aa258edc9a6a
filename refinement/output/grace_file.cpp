// The Grace project file of a pattern: a finished plot of the observed and
// calculated profiles, the difference curve and a row of tick marks per phase.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "control_model.h"
#include "final_output.h"
#include "final_output_internal.h"
#include "latx_string_utilities.h"
#include "reflection_lists.h"
#include "run_messages.h"
#include "runtime_format.h"
#include "runtime_units.h"
#include "work_arrays.h"

namespace final_output {

namespace {

using namespace control_model;

// The fixed lines of the project, in file order, trailing blanks included.
constexpr const char* Head_Lines[] = {
    "# Grace project file",
    "#",
    "@version 50110",
    "@page size 792, 612",
    "@page scroll 5%",
    "@page inout 5% ",
    "@link page off ",
    "@map font 0 to \"Times-Roman\", \"Times-Roman\"  ",
    "@map font 1 to \"Times-Italic\", \"Times-Italic\"",
    "@map font 2 to \"Times-Bold\", \"Times-Bold\"    ",
    "@map font 3 to \"Times-BoldItalic\", \"Times-BoldItalic\" ",
    "@map font 4 to \"Helvetica\", \"Helvetica\"  ",
    "@map font 5 to \"Helvetica-Oblique\", \"Helvetica-Oblique\" ",
    "@map font 6 to \"Helvetica-Bold\", \"Helvetica-Bold\" ",
    "@map font 7 to \"Helvetica-BoldOblique\", \"Helvetica-BoldOblique\"",
    "@map font 8 to \"Courier\", \"Courier\"  ",
    "@map font 9 to \"Courier-Oblique\", \"Courier-Oblique\" ",
    "@map font 10 to \"Courier-Bold\", \"Courier-Bold\"  ",
    "@map font 11 to \"Courier-BoldOblique\", \"Courier-BoldOblique\" ",
    "@map font 12 to \"Symbol\", \"Symbol\" ",
    "@map font 13 to \"ZapfDingbats\", \"ZapfDingbats\"  ",
    "@map color 0 to (255, 255, 255), \"white\"  ",
    "@map color 1 to (0, 0, 0), \"black\"   ",
    "@map color 2 to (255, 0, 0), \"red\"   ",
    "@map color 3 to (0, 255, 0), \"green\" ",
    "@map color 4 to (0, 0, 255), \"blue\"  ",
    "@map color 5 to (255, 255, 0), \"yellow\" ",
    "@map color 6 to (188, 143, 143), \"brown\"",
    "@map color 7 to (220, 220, 220), \"grey\" ",
    "@map color 8 to (148, 0, 211), \"violet\" ",
    "@map color 9 to (0, 255, 255), \"cyan\"   ",
    "@map color 10 to (255, 0, 255), \"magenta\"",
    "@map color 11 to (255, 165, 0), \"orange\" ",
    "@map color 12 to (114, 33, 188), \"indigo\"",
    "@map color 13 to (103, 7, 72), \"maroon\"  ",
    "@map color 14 to (64, 224, 208), \"turquoise\"",
    "@map color 15 to (0, 139, 0), \"green4\"",
    "@reference date 0      ",
    "@date wrap off         ",
    "@date wrap year 1950   ",
    "@default linewidth 1.0 ",
    "@default linestyle 1   ",
    "@default color 1       ",
    "@default pattern 1     ",
    "@default font 0        ",
    "@default char size 1.00",
    "@default symbol size 1.00",
    "@default sformat \"%.8g\" ",
    "@background color 0     ",
    "@page background fill on",
    "@timestamp off          ",
    "@timestamp 0.03, 0.03   ",
    "@timestamp color 1      ",
    "@timestamp rot 0        ",
    "@timestamp font 0       ",
    "@timestamp char size 1.0",
};

// These lines follow the timestamp text. Regions r0 to r4 are declared but left off, then graph g0
// is switched on. The closing "@with g0" has to stay last, because Grace applies the lines that
// come after it in the project, from the world limits to the data set styles, to the graph
// selected here.
constexpr const char* Region_Graph_Lines[] = {
    "@r0 off    ",
    "@link r0 to g0 ",
    "@r0 type above ",
    "@r0 linestyle 1",
    "@r0 linewidth 1.0",
    "@r0 color 1",
    "@r0 line 0, 0, 0, 0",
    "@r1 off",
    "@link r1 to g0",
    "@r1 type above",
    "@r1 linestyle 1",
    "@r1 linewidth 1.0",
    "@r1 color 1 ",
    "@r1 line 0, 0, 0, 0",
    "@r2 off",
    "@link r2 to g0",
    "@r2 type above",
    "@r2 linestyle 1",
    "@r2 linewidth 1.0",
    "@r2 color 1",
    "@r2 line 0, 0, 0, 0",
    "@r3 off",
    "@link r3 to g0",
    "@r3 type above",
    "@r3 linestyle 1",
    "@r3 linewidth 1.0",
    "@r3 color 1",
    "@r3 line 0, 0, 0, 0",
    "@r4 off",
    "@link r4 to g0",
    "@r4 type above",
    "@r4 linestyle 1",
    "@r4 linewidth 1.0",
    "@r4 color 1 ",
    "@r4 line 0, 0, 0, 0",
    "@g0 on             ",
    "@g0 hidden false   ",
    "@g0 type XY        ",
    "@g0 stacked false  ",
    "@g0 bar hgap 0.000000",
    "@g0 fixedpoint off   ",
    "@g0 fixedpoint type 0",
    "@g0 fixedpoint xy 0.000000, 0.000000 ",
    "@g0 fixedpoint format general general",
    "@g0 fixedpoint prec 6, 6             ",
    "@with g0",
};

// The box on the page that g0 is drawn in, 1.0 wide and 0.7 high in view units. The world limits
// written just before these lines are the data range that Grace maps onto this box.
constexpr const char* View_Lines[] = {
    "@    stack world 0, 0, 0, 0",
    "@    znorm 1 ",
    "@    view xmin 0.1500",
    "@    view xmax 1.1500",
    "@    view ymin 0.1500",
    "@    view ymax 0.8500",
};

// Written straight after the title line that Write_Grace_File composes from Title_Text. The
// subtitle stays empty, and both axes are linear and not inverted.
constexpr const char* Title_Lines[] = {
    "@    title font 0",
    "@    title size 1.50000",
    "@    title color 1",
    "@    subtitle \"\"",
    "@    subtitle font 0",
    "@    subtitle size 1.00",
    "@    subtitle color 1",
    "@    xaxes scale Normal",
    "@    yaxes scale Normal",
    "@    xaxes invert off",
    "@    yaxes invert off",
};

// One text per axis line, without the "@    xaxis  " start that the writer puts in front. The
// empty texts at positions 8 and 16, counted from 1, are placeholders for the axis label and the
// major tick spacing, which depend on the pattern. Write_Grace_File finds them by position and
// loops over exactly 51 lines, so adding or removing a text here means changing those numbers and
// Y_Axis too.
constexpr const char* X_Axis[] = {
    "on",
    "type zero false ",
    "offset 0.000000 , 0.000000",
    "bar on ",
    "bar color 1",
    "bar linestyle 1",
    "bar linewidth 1.0",
    "",
    "label layout para",
    "label place auto",
    "label char size 1.0",
    "label font 0",
    "label color 1",
    "label place normal",
    "tick on",
    "",
    "tick minor ticks 1",
    "tick default 6",
    "tick place rounded true ",
    "tick in",
    "tick major size 1.000000",
    "tick major color 1",
    "tick major linewidth 1.0",
    "tick major linestyle 1",
    "tick major grid off",
    "tick minor color 1 ",
    "tick minor linewidth 1.0",
    "tick minor linestyle 1",
    "tick minor grid off",
    "tick minor size 0.500",
    "ticklabel on",
    "ticklabel format general",
    "ticklabel prec 5",
    "ticklabel formula \"\"",
    "ticklabel append \"\" ",
    "ticklabel prepend \"\"",
    "ticklabel angle 0",
    "ticklabel skip 0 ",
    "ticklabel stagger 0 ",
    "ticklabel place normal",
    "ticklabel offset auto ",
    "ticklabel offset 0.000000 , 0.010000",
    "ticklabel start type auto ",
    "ticklabel start 0.000000  ",
    "ticklabel stop type auto  ",
    "ticklabel stop 0.000000",
    "ticklabel char size 1.000000",
    "ticklabel font 0",
    "ticklabel color 1",
    "tick place both",
    "tick spec type none",
};

// Runs parallel to X_Axis, with the same 51 positions. Only position 16, the major tick spacing,
// is a placeholder here; position 8 already holds the fixed intensity label, so the writer takes
// it from the table.
constexpr const char* Y_Axis[] = {
    "on",
    "type zero false ",
    "offset 0.0 , 0.0",
    "bar on",
    "bar color 1",
    "bar linestyle 1",
    "bar linewidth 1.0",
    "label \"Intensity (a. u.)\"",
    "label layout para",
    "label place auto",
    "label char size 1.000000 ",
    "label font 0 ",
    "label color 1",
    "label place normal ",
    "tick on",
    "",
    "tick minor ticks 1",
    "tick default 6",
    "tick place rounded true",
    "tick in ",
    "tick major size 1.00",
    "tick major color 1",
    "tick major linewidth 1.0",
    "tick major linestyle 1",
    "tick major grid off",
    "tick minor color 1",
    "tick minor linewidth 1.0 ",
    "tick minor linestyle 1",
    "tick minor grid off",
    "tick minor size 0.500000",
    "ticklabel on",
    "ticklabel format general",
    "ticklabel prec 5",
    "ticklabel formula \"\"",
    "ticklabel append \"\"",
    "ticklabel prepend \"\"",
    "ticklabel angle 0",
    "ticklabel skip 0",
    "ticklabel stagger 0",
    "ticklabel place normal",
    "ticklabel offset auto",
    "ticklabel offset 0.000000 , 0.010",
    "ticklabel start type auto",
    "ticklabel start 0.000000",
    "ticklabel stop type auto",
    "ticklabel stop 0.000000",
    "ticklabel char size 1.000",
    "ticklabel font 0",
    "ticklabel color 1",
    "tick place both",
    "tick spec type none",
};

// The legend is placed in view units ("loctype view"), so its corner at 0.85, 0.8 stays inside the
// box of View_Lines whatever the data range is.
constexpr const char* Legend_Frame_Lines[] = {
    "@    altxaxis  off",
    "@    altyaxis  off",
    "@    legend on",
    "@    legend loctype view",
    "@    legend 0.85, 0.8",
    "@    legend box color 1",
    "@    legend box pattern 1",
    "@    legend box linewidth 1.0",
    "@    legend box linestyle 1",
    "@    legend box fill color 0",
    "@    legend box fill pattern 1",
    "@    legend font 0",
    "@    legend char size 1.000000",
    "@    legend color 1",
    "@    legend length 4",
    "@    legend vgap 1",
    "@    legend hgap 1",
    "@    legend invert false",
    "@    frame type 0 ",
    "@    frame linestyle 1",
    "@    frame linewidth 1.0",
    "@    frame color 1",
    "@    frame pattern 1",
    "@    frame background color 0  ",
    "@    frame background pattern 0",
};

// Each row is one property and each column one data set: s0 the observed points (symbols, no
// line), s1 the calculated profile (a line in color 2), s2 the difference curve (a line in color
// 4) and s3 the Bragg positions (character symbols, no line). The columns must keep the order in
// which Write_Grace_File sends the data to G0.S0 up to G0.S3, or the styles and legends end up on
// the wrong curves. The row count 49 is repeated in the writing loop.
constexpr const char* Set_Lines[49][4] = {
    {"hidden false", "hidden false", "hidden false", "hidden false"},
    {"type xy", "type xy ", "type xy ", "type xy  "},
    {"symbol 1", "symbol 0", "symbol 0", "symbol 11"},
    {"symbol size 0.250000", "symbol size 1.0000", "symbol size 1.0", "symbol size 1.000000"},
    {"symbol color 1", "symbol color 2", "symbol color 4 ", "symbol color 15 "},
    {"symbol pattern 1", "symbol pattern 1", "symbol pattern 1", "symbol pattern 1"},
    {"symbol fill color 1", "symbol fill color 2", "symbol fill color 4", "symbol fill color 15"},
    {"symbol fill pattern 0", "symbol fill pattern 0", "symbol fill pattern 0", "symbol fill pattern 0"},
    {"symbol linewidth 1.0", "symbol linewidth 1.0 ", "symbol linewidth 1.0 ", "symbol linewidth 1.0 "},
    {"symbol linestyle 1", "symbol linestyle 1", "symbol linestyle 1", "symbol linestyle 1"},
    {"symbol char 65", "symbol char 65 ", "symbol char 65", "symbol char 124"},
    {"symbol char font 0", "symbol char font 0", "symbol char font 0", "symbol char font 0"},
    {"symbol skip 0", "symbol skip 0 ", "symbol skip 0 ", "symbol skip 0"},
    {"line type 0", "line type 1", "line type 1", "line type 0"},
    {"line linestyle 1", "line linestyle 1", "line linestyle 1", "line linestyle 1"},
    {"line linewidth 1.0", "line linewidth 1.0", "line linewidth 1.0", "line linewidth 1.0"},
    {"line color 1", "line color 2   ", "line color 4", "line color 4"},
    {"line pattern 1", "line pattern 1 ", "line pattern 1", "line pattern 1"},
    {"baseline type 0", "baseline type 0", "baseline type 0", "baseline type 0"},
    {"baseline off", "baseline off", "baseline off", "baseline off"},
    {"dropline off", "dropline off", "dropline off", "dropline off"},
    {"fill type 0", "fill type 0 ", "fill type 0 ", "fill type 0"},
    {"fill rule 0", "fill rule 0 ", "fill rule 0 ", "fill rule 0"},
    {"fill color 1", "fill color 1", "fill color 1", "fill color 1"},
    {"fill pattern 1", "fill pattern 1 ", "fill pattern 1", "fill pattern 1"},
    {"avalue off", "avalue off", "avalue off", "avalue off"},
    {"avalue type 2", "avalue type 2", "avalue type 2", "avalue type 2"},
    {"avalue char size 1.00", "avalue char size 1.00", "avalue char size 1.00", "avalue char size 1.00"},
    {"avalue font 0", "avalue font 0", "avalue font 0", "avalue font 0"},
    {"avalue color 1", "avalue color 1", "avalue color 1", "avalue color 1"},
    {"avalue rot 0", "avalue rot 0", "avalue rot 0", "avalue rot 0"},
    {"avalue format general", "avalue format general", "avalue format general", "avalue format general"},
    {"avalue prec 3", "avalue prec 3", "avalue prec 3", "avalue prec 3"},
    {"avalue prepend \"\"", "avalue prepend \"\"", "avalue prepend \"\"", "avalue prepend \"\""},
    {"avalue append \"\" ", "avalue append \"\"", "avalue append \"\"", "avalue append \"\""},
    {"avalue offset 0.00 , 0.00", "avalue offset 0.00 , 0.00", "avalue offset 0.00 , 0.00", "avalue offset 0.00 , 0.00"},
    {"errorbar on ", "errorbar on", "errorbar on ", "errorbar on "},
    {"errorbar place both", "errorbar place both", "errorbar place both ", "errorbar place both"},
    {"errorbar color 1 ", "errorbar color 2", "errorbar color 4", "errorbar color 15"},
    {"errorbar pattern 1", "errorbar pattern 1", "errorbar pattern 1", "errorbar pattern 1"},
    {"errorbar size 1.000", "errorbar size 1.000", "errorbar size 1.0000", "errorbar size 1.000"},
    {"errorbar linewidth 1.0", "errorbar linewidth 1.0", "errorbar linewidth 1.0 ", "errorbar linewidth 1.0"},
    {"errorbar linestyle 1", "errorbar linestyle 1  ", "errorbar linestyle 1   ", "errorbar linestyle 1"},
    {"errorbar riser linewidth 1.0", "errorbar riser linewidth 1.0", "errorbar riser linewidth 1.0", "errorbar riser linewidth 1.0"},
    {"errorbar riser linestyle 1", "errorbar riser linestyle 1", "errorbar riser linestyle 1", "errorbar riser linestyle 1"},
    {"errorbar riser clip off", "errorbar riser clip off", "errorbar riser clip off", "errorbar riser clip off"},
    {"errorbar riser clip length 0.10", "errorbar riser clip length 0.10", "errorbar riser clip length 0.10", "errorbar riser clip length 0.10"},
    {"comment \"Cols 1:2\"", "comment \"Cols 1:3\"", "comment \"Cols 1:4\"  ", "comment \"Cols 1:2\""},
    {"legend  \"Yobs\"", "legend  \"Ycalc\"", "legend  \"Yobs-Ycalc\"", "legend  \"Bragg Pos.\""},
};

// "    Date: dd/mm/yyyy  Time: hh:mm:ss.sss" of the current time.
std::string date_text() {
  // The stamp holds year, month and day in elements 0 to 2 and the time in elements 4 to 7;
  // element 3 is not printed. The I2.2, I4.4 and I3.3 edits fill with leading zeros, so 5 March is
  // written as 05/03.
  const run_messages::Date_Time_Stamp t = run_messages::Read_Date_Time();
  return runtime_format::format_line("(A,I2.2,A,I2.2,A,I4.4,A,I2.2,A,I2.2,A,I2.2,A,I3.3)", "    Date: ", t[2], "/", t[1],
                                     "/", t[0], "  Time: ", t[4], ":", t[5], ":", t[6], ".", t[7]);
}

}  // namespace

// Works in two stages. It first derives the numbers that the header needs, such as the lowest
// value of the difference curve, the tick spacings and the decimals, because in the project they
// stand before the data. It then opens the file and writes header, axes, set styles and the four
// data sets in that order. If no unit is free or the file cannot be opened, it returns without
// writing the plot.
void Write_Grace_File(int p, int nref, float ymax, int npts) {
  const Pattern_Type& pat = Patterns(p);
  const std::string date = date_text();
  // The distance between the tick mark rows of two phases, a sixteenth of ymax cut to a whole
  // number: ymax = 10000 gives 625. The clamp comes before the cast because converting a floating
  // value outside the range of long long is undefined.
  const long long h = static_cast<long long>(std::clamp(double{ymax} * 0.0625, -1.0e18, 1.0e18));  // kept whole beyond 2^31
  // A negative npts would turn into a huge size in the cast, so it is raised to 0 first.
  std::vector<float> D(static_cast<std::size_t>(std::max(npts, 0)));
  float ymin = 0.0f;
  for (int i = 1; i <= npts; ++i) {
    const float x = work_arrays::TXV(i, p);
    // The difference curve is moved down by a quarter of ymax to clear the profiles. With ymax =
    // 1000, an observed 400 and a calculated 380 are plotted at 20 - 250 = -230. A point in an
    // excluded region counts as zero difference, -250 here, so its intensities cannot stretch the
    // axis; the point itself is left out when the sets are written.
    D[i - 1] = (In_Excluded(p, x) ? 0.0f : work_arrays::Y(i, p) - work_arrays::YC(i, p)) - 0.25f * ymax;
    // The first point replaces the starting value instead of being compared with it, so ymin is
    // the true minimum of the curve. Without points it stays 0.
    ymin = i == 1 ? D[0] : std::min(ymin, D[i - 1]);
  }
  // d is the number of decimals of the intensities and yspacing the first guess of the major tick
  // spacing. Each further decade of ymax from 1000 up costs one decimal, which keeps large values
  // inside the 12 columns of the format: ymax = 50000 gives d = 2 and a spacing of 10000. The
  // starting values here are those for ymax of a million or more.
  int d = 0, yspacing = 1000000;
  if (ymax < 1000.0f) {
    d = 4;
    yspacing = 100;
  } else if (ymax < 10000.0f) {
    d = 3;
    yspacing = 1000;
  } else if (ymax < 100000.0f) {
    d = 2;
    yspacing = 10000;
  } else if (ymax < 1000000.0f) {
    d = 1;
    yspacing = 100000;
  }
  // With no points the limits are 0, and TXV is not read at index 1 or npts.
  const float x1 = npts >= 1 ? work_arrays::TXV(1, p) : 0.0f, xn = npts >= 1 ? work_arrays::TXV(npts, p) : 0.0f;
  // Outside time of flight the x spacing is fixed at 10. The y spacing is doubled below until
  // fewer than ten steps cover the range: ymax = 9000 with ymin = -2500 gives 11.5 steps of 1000,
  // rounded to 12, so the spacing becomes 2000.
  int xspacing = 10;
  if (pat.Uni == 1) {
    // Time-of-flight ranges vary widely, so the spacing starts at 500 and doubles until fewer than
    // ten steps remain: a range of 20000 goes through 40, 20 and 10 steps and stops at 5 steps of
    // 4000. The bound of 2^29 keeps the last doubling inside an int.
    xspacing = 500;
    while (nint((xn - x1) / xspacing) >= 10 && xspacing < (1 << 29)) xspacing *= 2;
  }
  while (nint((ymax - ymin) / yspacing) >= 10 && yspacing < (1 << 29)) yspacing *= 2;

  // The pattern number goes into the name only when there are several patterns, which keeps their
  // files from replacing one another: pattern 2 gets the ending "_2.agr".
  const std::string name = Code_Name() + (run_dimensions::NUM_PATT == 1 ? std::string() : "_" + std::to_string(p)) + ".agr";
  int u = -1;
  latx_string_utilities::get_logunit(u);
  if (u < 1 || !Open_Replace(u, name)) return;
  const auto w = [&](std::string_view text) { runtime_units::write_line(u, text); };
  for (const char* line : Head_Lines) w(line);
  // Trailing blanks are cut from the date. If the text were all blanks, find_last_not_of would
  // return npos, and adding 1 wraps it to 0, which gives an empty string.
  w("@timestamp def  \"" + date.substr(0, date.find_last_not_of(' ') + 1) + "\" ");
  for (const char* line : Region_Graph_Lines) w(line);
  // These four limits must come after "@with g0" in Region_Graph_Lines to apply to that graph.
  // ymin is the bottom of the shifted difference curve, ymax the value handed in by the caller.
  put(u, "(A,F14.5)", "@    world xmin ", x1);
  put(u, "(A,F14.5)", "@    world xmax ", xn);
  put(u, "(A,F14.2)", "@    world ymin ", ymin);
  put(u, "(A,F14.2)", "@    world ymax ", ymax);
  for (const char* line : View_Lines) w(line);
  w("@    title \" " + Title_Text() + " \" ");
  for (const char* line : Title_Lines) w(line);
  // Uni picks the scattering variable: 0 is the angle 2theta, 1 is time of flight, and other
  // values are labelled as energy.
  const char* x_label = pat.Uni == 0 ? "label \"2Theta (degrees)\"" : pat.Uni == 1 ? "label \"T.O.F.(micro-seconds)\""
                                                                                  : "label \"Energy(KeV)\"  ";
  // Both axes go through the same loop. Position 16 is replaced by the computed spacing for either
  // axis, position 8 by the label for x alone; the rest comes from the table, where line counts
  // from 1 and the array from 0.
  for (int axis = 0; axis < 2; ++axis) {
    const std::string start = axis == 0 ? "@    xaxis  " : "@    yaxis  ";
    const char* const* texts = axis == 0 ? X_Axis : Y_Axis;
    for (int line = 1; line <= 51; ++line) {
      if (line == 16)
        w(start + Readable_Line("(A,I8)", "tick major", axis == 0 ? xspacing : yspacing));
      else if (line == 8 && axis == 0)
        w(start + x_label);
      else
        w(start + texts[line - 1]);
    }
  }
  for (const char* line : Legend_Frame_Lines) w(line);
  // The set is the outer loop, so all 49 properties of s0 are written before those of s1, although
  // the table is stored property by property.
  for (int s = 0; s < 4; ++s)
    for (int line = 0; line < 49; ++line) w("@    s" + std::to_string(s) + " " + Set_Lines[line][s]);

  // The format is put together at run time from the decimals chosen above. An angle pattern with
  // ymax = 50000 gets "(F12.5,F12.2)"; time of flight needs fewer decimals in x and gets F12.3.
  const std::string point = pat.Uni == 1 ? "(F12.3,F12." + std::to_string(d) + ")" : "(F12.5,F12." + std::to_string(d) + ")";
  // Observed, calculated and difference values are written as three separate x y sets. Excluded
  // points are skipped in the same way in each, so the three sets have the same x values.
  for (int s = 0; s < 3; ++s) {
    w("@target G0.S" + std::to_string(s));
    w("@type xy");
    for (int i = 1; i <= npts; ++i) {
      const float x = work_arrays::TXV(i, p);
      if (In_Excluded(p, x)) continue;
      const float y = s == 0 ? work_arrays::Y(i, p) : s == 1 ? work_arrays::YC(i, p) : D[i - 1];
      Put_Readable(u, point, x, y);
    }
  }
  w("@target G0.S3");
  w("@type xy");
  const std::string mark = pat.Uni == 1 ? "(F12.3,I10)" : "(F12.5,I10)";
  for (int k = 1; k <= nref; ++k) {
    // The packed reflection code tells which phase the reflection belongs to, and that decides the
    // row of its mark.
    const int phase = reflection_lists::Reflection_Phase(work_arrays::IREFS(k, p));
    const float x = Shifted_Position(p, k, false);
    if (In_Excluded(p, x)) continue;
    // The first phase lies at y = 0 and each later one h lower: with h = 625, phase 3 is drawn at
    // -1250. The factor is widened to 64 bits before the multiplication, since h may exceed the
    // range of an int.
    Put_Readable(u, mark, x, -static_cast<long long>(phase - 1) * h);
  }
  runtime_units::close(u);
}

}  // namespace final_output
