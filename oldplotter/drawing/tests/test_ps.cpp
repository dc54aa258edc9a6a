// The PostScript export: the writer's fixed lines, the page layout, and the page itself rendered
// by Ghostscript with the curve where the layout puts it and every mark inside the bounding box.
#include "plot_fixture.h"

#include "lmo_box0.h"
#include "lmo_file.h"
#include "lmo_ps.h"

#include <cstdio>
#include <filesystem>
#include <sstream>

namespace {

using namespace lumeo_plot_testing;
namespace fs = std::filesystem;

// The lines a writer step appends.
template <class F>
std::vector<std::string> lines_of(F&& step) {
  // The writer steps take no stream argument; they print to whatever set_output last installed.
  // The stream is local, so it is detached with nullptr before this function returns, or the
  // writer would keep a dangling pointer.
  std::ostringstream out;
  lmo_ps::set_output(&out);
  step();
  lmo_ps::set_output(nullptr);
  std::vector<std::string> lines;
  std::istringstream in(out.str());
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// For a step meant to write exactly one line. Any other count comes back as text such as "(3
// lines)", which matches no expected line and shows the count in the failure.
std::string one_line(const std::function<void()>& step) {
  const auto lines = lines_of(step);
  return lines.size() == 1 ? lines[0] : "(" + std::to_string(lines.size()) + " lines)";
}

TEST(LumeoPostScriptWriter, WritesItsLinesInTheirFixedFormats) {
  struct Case {
    std::function<void()> step;
    std::string line;
  };
  // Coordinates take nine columns with two decimals. A colour holds red in its low byte, so 255 is
  // pure red, 128 gives 128/255 = 0.50, and bits above the 24th are ignored. A font's size is the
  // product of its two numbers, 10 x 1.25 = 12.50. In a shown string leading blanks become \040,
  // trailing ones are dropped and parentheses are escaped so that they cannot end the string. The
  // literal after \xb0 is split because C would otherwise be read as another hex digit.
  const std::vector<Case> cases = {
      {[] { lmo_ps::positionnement_ps(72.0f, 396.5f); }, "    72.00   396.50 moveto"},
      {[] { lmo_ps::ligne_ps(-5.0f, 1000.0f); }, "    -5.00  1000.00 lineto"},
      {[] { lmo_ps::couleur_ps(0); }, " 0.00 0.00 0.00  setrgbcolor"},
      {[] { lmo_ps::couleur_ps(255); }, " 1.00 0.00 0.00  setrgbcolor"},
      {[] { lmo_ps::couleur_ps(128); }, " 0.50 0.00 0.00  setrgbcolor"},
      {[] { lmo_ps::couleur_ps(0xFFFFFF + 0x1000000); }, " 1.00 1.00 1.00  setrgbcolor"},
      {[] { lmo_ps::def_font_ps("  Times-Roman-Symbol  ", 10.0f, 1.25f); },
       "/Times-Roman-Symbol findfont 12.50 scalefont setfont"},
      {[] { lmo_ps::def_font_ps("Arial", 10.0f, 0.75f); }, "/Arial findfont  7.50 scalefont setfont"},
      {[] { lmo_ps::ecrire_ps("   ", ""); }, "( )  show"},
      {[] { lmo_ps::ecrire_ps("a(b)  ", ""); }, "( a\\050b\\051)  show"},
      {[] { lmo_ps::ecrire_ps("  x", ""); }, "( \\040\\040x)  show"},
      {[] { lmo_ps::ecrire_ps("10\xb0" "C", ""); }, "( 10\\353C)  show"},
      {[] { lmo_ps::ecrire_ps("\xc5t\xe9", ""); }, "( \\301t\\302)  show"},
  };
  for (const auto& c : cases) EXPECT_EQ(one_line(c.step), c.line);

  // Centring is left to the interpreter, which alone knows the font's widths: the string is
  // measured, and the current point moves left by half that width before show.
  const auto centred = lines_of([] { lmo_ps::ecrire_ps("PbSO4", "center"); });
  EXPECT_EQ(centred, (std::vector<std::string>{"( PbSO4)  ", "dup stringwidth pop", "2 div", "0 exch sub",
                                               "0 rmoveto", "show"}));

  // The name is rewritten in place, so each case works on a copy. Quotes, outer blanks and
  // whatever follows a comma go; a style suffix survives on Arial but not on Times or Courier, and
  // Calibri falls back to Arial.
  for (const auto& [given, kept] : std::vector<std::pair<std::string, std::string>>{
           {"Times New Roman-Bold", "Times"}, {"Arial-Bold", "Arial-Bold"}, {"Calibri-Bold", "Arial"},
           {"  Courier New-Italic", "Courier"}, {"'Lucida Sans'", "Lucida Sans"}, {"Symbol,x", "Symbol"}}) {
    std::string name = given;
    lmo_ps::verif_ps_font(name);
    EXPECT_EQ(name, kept) << given;
  }

  const auto header = lines_of([] { lmo_ps::debut_fichier_ps("0  0  612  792"); });
  ASSERT_EQ(header.size(), 9u);
  EXPECT_EQ(header[0], "%!PS-Adobe-1.0");
  // The box text is 14 characters long and is padded with 18 blanks to a field of 32.
  EXPECT_EQ(header[5], "%%BoundingBox: 0  0  612  792" + std::string(18, ' '));
  EXPECT_EQ(header[2].substr(0, 16), "%%CreationDate: ");
  // The date changes with each run, so only its prefix and its length of 23 characters are
  // compared.
  EXPECT_EQ(header[2].size(), 16u + 23u) << header[2];
  const auto prolog = lines_of([] { lmo_ps::definition_new_font(); });
  ASSERT_EQ(prolog.size(), 41u);
  // Code 8#301 is octal 301, the same code the string test above expects for the byte \xc5.
  EXPECT_EQ(prolog[28], "  8#301 /Aring");
  EXPECT_EQ(prolog[40], "  ReEncodeSmall");
}

TEST(LumeoPostScriptWriter, MarkersAreSymmetricAroundTheirPoint) {
  // The marker's centre is not an argument: trace_symbole_ps reads it from these two globals. At
  // size 3 the square starts at 100 - 3, 200 - 3 and has sides of 6, so the point stays in its
  // middle.
  lmo_plot::xpix = 100.0f, lmo_plot::ypix = 200.0f;
  EXPECT_EQ(lines_of([] { lmo_ps::trace_symbole_ps(6, 3.0f, 0); }),
            (std::vector<std::string>{"    97.00   197.00 moveto", "     0.00     6.00 rlineto",
                                      "     6.00     0.00 rlineto", "     0.00    -6.00 rlineto",
                                      "    -6.00     0.00 rlineto", "stroke"}));
  EXPECT_EQ(lines_of([] { lmo_ps::trace_symbole_ps(4, 2.5f, 1); }),
            (std::vector<std::string>{"   100.00   200.00     2.50 0.00 360.00  arc stroke"}));
  // A marker number without a shape writes nothing at all, not even a stroke.
  EXPECT_TRUE(lines_of([] { lmo_ps::trace_symbole_ps(9, 2.5f, 1); }).empty());
  EXPECT_EQ(lines_of([] { lmo_ps::trace_symbole_ps(8, 1.0f, 1); }).back(), "stroke");
  EXPECT_EQ(lines_of([] { lmo_ps::trace_symbole_ps(8, 1.0f, 1); }).size(), 5u);
}

// Runs Ghostscript on a file; its output, and the status.
int ghostscript(const std::string& arguments, std::string& output) {
  // The bbox device reports on standard error, so that stream is merged into the one the pipe
  // reads.
  const std::string command = "gs -q -dSAFER -dBATCH -dNOPAUSE " + arguments + " 2>&1";
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return -1;
  char buffer[512];
  while (std::fgets(buffer, sizeof buffer, pipe)) output += buffer;
  // The result is 0 only if the command ran and exited with 0; a pipe that could not be opened
  // gives -1, so callers need only compare with 0.
  return pclose(pipe);
}

using LumeoPostScript = LumeoPlotTest;

TEST_F(LumeoPostScript, ThePageShowsTheCurveWhereTheLayoutPutsIt) {
  OpenWindow(600, 400);
  lmo_grad::write_y_graduations = true;
  lp::frame_width = 0.7f;
  // A red line rising across the data range, thick enough to be found on the rendered page.
  AddCurve({10, 20, 30}, {0, 50, 100}, {255, 0, 0.0f, 1, 6});
  lp::data_file_features(1).title = "run 1";
  lp::x_legend_text = "2 Theta (deg.)";
  lmo_box0::main_legend = "PbSO4 (a)";
  lmo_file::y_legend_text = "Counts";
  lmo_plot::show_file_names = true;
  lmo_plot::dessin();
  const fs::path dir = suite_testing::scratch_path();
  // The export takes its folder and base name from the current data file: run.dat leads to run.EPS
  // beside it.
  lp::current_file = (dir / "run.dat").string();
  for (const int landscape : {0, 1}) {
    lmo_ps::landscape_on = landscape;
    lmo_ps::create_postscript_file("CMD");
    ASSERT_TRUE(fs::exists(dir / "run.EPS")) << lp::message;
    // No partial file may remain beside the finished one.
    EXPECT_FALSE(fs::exists(dir / "run.EPS.part"));
    if (landscape == 0) {
      EXPECT_EQ(lmo_ps::ps_frame_left, 130.0f);
      EXPECT_EQ(lmo_ps::ps_frame_right, 557.0f);
      EXPECT_EQ(lmo_ps::ps_frame_bottom, 456.0f);
      EXPECT_EQ(lmo_ps::ps_frame_top, 732.0f);
    } else {
      // These are coordinates of the turned page, which is why the right side at 710 can exceed
      // the sheet's width of 612.
      EXPECT_EQ(lmo_ps::ps_frame_left, 157.0f);
      EXPECT_EQ(lmo_ps::ps_frame_right, 710.0f);
      EXPECT_EQ(lmo_ps::ps_frame_bottom, 92.0f);
      EXPECT_EQ(lmo_ps::ps_frame_top, 520.0f);
    }
    const std::string text = suite_testing::read_file(dir / "run.EPS");
    EXPECT_EQ(text.substr(0, 15), "%!PS-Adobe-1.0\n");
    EXPECT_NE(text.find("\n%%BoundingBox: 0  0  612  792" + std::string(18, ' ') + "\n"), std::string::npos);
    EXPECT_NE(text.find(landscape ? "\n%%landscape orientation\n90 rotate\n" : "\n%%portrait orientation\n"),
              std::string::npos);
    EXPECT_EQ(text.substr(text.size() - 15), "showpage\n%%EOF\n");
    // The texts: the 2theta legend in its Symbol letter, the Y legend turned, the centred title and
    // the curve's name.
    for (const char* line : {"\n( 2)  show\n/Symbol findfont 15.00 scalefont setfont\n( q)  show\n",
                             "( \\040\\050\\353\\051)  show\n", "90 rotate\n( Counts)  show\n-90 rotate\n",
                             "( PbSO4\\040\\050a\\051)  \ndup stringwidth pop\n", "( run\\0401)  show\n"})
      EXPECT_NE(text.find(line), std::string::npos) << line;

    // Every mark lies inside the declared box.
    std::string marks;
    // This device draws no picture; it prints the extent of everything painted on the page.
    ASSERT_EQ(ghostscript("-sDEVICE=bbox " + (dir / "run.EPS").string(), marks), 0) << marks;
    double x0 = -1, y0 = -1, x1 = -1, y1 = -1;
    const auto at = marks.find("%%HiResBoundingBox:");
    ASSERT_NE(at, std::string::npos) << marks;
    // Each %% in the format matches one percent sign, so four are needed for the two in the
    // report.
    ASSERT_EQ(std::sscanf(marks.c_str() + at, "%%%%HiResBoundingBox: %lf %lf %lf %lf", &x0, &y0, &x1, &y1), 4);
    EXPECT_GE(x0, -0.5);
    EXPECT_GE(y0, -0.5);
    EXPECT_LE(x1, 612.5);
    EXPECT_LE(y1, 792.5);
    // An almost empty page would also fit the box, so a minimum width is required.
    EXPECT_GT(x1 - x0, 100.0) << marks;

    // Rendered at one pixel per point, the red curve crosses each height where the scales put it.
    const fs::path png = dir / "run.png";
    std::string render;
    ASSERT_EQ(ghostscript("-sDEVICE=png16m -r72 -g612x792 -sOutputFile=" + png.string() + " " +
                              (dir / "run.EPS").string(),
                          render),
              0)
        << render;
    const QImage page = QImage(QString::fromStdString(png.string())).convertToFormat(QImage::Format_RGB32);
    ASSERT_EQ(page.size(), QSize(612, 792));
    for (const float x : {15.0f, 20.0f, 25.0f}) {
      // The data rise by 5 in Y per unit of X from the point at 10: x = 15 gives y = 25.
      const float y = (x - 10.0f) * 5.0f;
      const float px = (x - lmo_grad::x_axis_min) * lmo_ps::ps_x_scale + lmo_ps::ps_frame_left;
      const float py = (y - lmo_grad::y_axis_min) * lmo_ps::ps_y_scale + lmo_ps::ps_frame_bottom;
      // The landscape page is turned by 90 degrees onto the sheet.
      const int column = landscape ? static_cast<int>(612.0f - py) : static_cast<int>(px);
      // PostScript counts Y upwards and image rows count downwards, hence 792 minus the height.
      // Under the quarter turn the page's X runs up the sheet and its Y runs from the right edge
      // to the left, so the column comes from py and the row from px.
      const int row = landscape ? static_cast<int>(792.0f - px) : static_cast<int>(792.0f - py);
      bool red = false;
      // Two pixels of slack each way absorb the truncation to whole pixels; the line is 6 wide.
      for (int dy = -2; dy <= 2; ++dy)
        for (int dx = -2; dx <= 2; ++dx)
          if (page.valid(column + dx, row + dy) && page.pixel(column + dx, row + dy) == qRgb(255, 0, 0)) red = true;
      EXPECT_TRUE(red) << "landscape " << landscape << " x " << x << " at " << column << "," << row;
    }
    // The page around the frame takes the screen colour (to the two decimals of the file), and a
    // portrait export leaves the lower half of the sheet blank.
    const auto near_colour = [](QRgb a, QRgb b) {
      // Two decimals can shift a channel by 0.005 x 255, about 1.3 levels, so a difference of 2 is
      // accepted.
      return std::abs(qRed(a) - qRed(b)) <= 2 && std::abs(qGreen(a) - qGreen(b)) <= 2 &&
             std::abs(qBlue(a) - qBlue(b)) <= 2;
    };
    EXPECT_TRUE(near_colour(page.pixel(5, 20), pixel_of(lp::background_screen_color)));
    if (!landscape) {
      // Row 600 is 192 points above the bottom edge, well below the middle at 396.
      EXPECT_EQ(page.pixel(5, 600), qRgb(255, 255, 255));
    }
  }

  // A folder that cannot hold the file is reported and leaves nothing.
  lp::current_file = (dir / "missing" / "run.dat").string();
  lmo_ps::create_postscript_file("CMD");
  EXPECT_NE(lp::message.find("cannot be written: No such file or directory !"), std::string::npos) << lp::message;
  // The export does not create the absent folder itself.
  EXPECT_FALSE(fs::exists(dir / "missing"));
}

}  // namespace
