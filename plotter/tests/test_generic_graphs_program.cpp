// The generic graphs window of lumeo-2006, opened from the File menu of the running program and
// driven by the kit's event script: its intro screen, a generic data file drawn as a polyline
// through the pixels its points give, and the export of the graph as PostScript, PDF and SVG.
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QSvgRenderer>
#include <QString>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "suite_scripted.h"

namespace {

namespace fs = std::filesystem;

// The folder of the pictures: SCREENSHOT_DIR keeps them for a look, else the scratch folder.
std::string shots_dir() {
  const char* keep = std::getenv("SCREENSHOT_DIR");
  return (keep ? std::string(keep) : suite_testing::scratch_path().string()) + "/";
}

// Runs lumeo-2006 through the script's steps between its start and its close.
suite_testing::scripted_run run_lumeo(const std::string& steps) {
  const fs::path here = suite_testing::scratch_path();
  return suite_testing::run_scripted(LUMEO_PROGRAM,
                                     "timeout 60\nwait window 0\nbutton \"Loading preferences file\" 1\n" + steps +
                                         "close window 0\nwait exit\n",
                                     {}, {"HOME=" + here.string(), "QUARVEL=" + (here / "suite").string()});
}

const std::string win = "\"Generic Graphics on Lumeo\"";

int count_colour(const QImage& picture, QRgb colour) {
  int n = 0;
  for (int y = 0; y < picture.height(); ++y)
    for (int x = 0; x < picture.width(); ++x) n += (picture.pixel(x, y) & 0xffffff) == (colour & 0xffffff);
  return n;
}

// Whether a red pixel (of a smoothed red line) lies within `reach` pixels of (px, py).
bool red_near(const QImage& picture, double px, double py, int reach) {
  for (int dy = -reach; dy <= reach; ++dy)
    for (int dx = -reach; dx <= reach; ++dx) {
      const int x = static_cast<int>(std::lround(px)) + dx, y = static_cast<int>(std::lround(py)) + dy;
      if (!picture.valid(x, y)) continue;
      const QRgb c = picture.pixel(x, y);
      if (qRed(c) > 200 && qGreen(c) < 128 && qBlue(c) < 128) return true;
    }
  return false;
}

// The rows and columns that hold the long black lines of the plot frame.
struct Frame {
  int left = -1, right = -1, top = -1, bottom = -1;
};
Frame black_frame(const QImage& picture) {
  Frame f;
  const auto black = [&](int x, int y) { return (picture.pixel(x, y) & 0xffffff) == 0; };
  for (int y = 0; y < picture.height(); ++y) {
    int n = 0;
    for (int x = 0; x < picture.width(); ++x) n += black(x, y);
    if (n > picture.width() / 2) {
      if (f.top < 0) f.top = y;
      f.bottom = y;
    }
  }
  for (int x = 0; x < picture.width(); ++x) {
    int n = 0;
    for (int y = 0; y < picture.height(); ++y) n += black(x, y);
    if (n > picture.height() / 3) {
      if (f.left < 0) f.left = x;
      f.right = x;
    }
  }
  return f;
}

TEST(GenericGraphsProgram, DrawsAGdfFileAsAPolylineAndExportsIt) {
  const fs::path here = suite_testing::scratch_path();
  const std::vector<float> x = {0, 1, 2, 3}, y = {0, 3, 1, 2};
  {
    std::ofstream gdf(here / "line.gdf");
    gdf << "TITLE A zigzag\nN_PLOTS 1\nLEGEND_X x\nLEGEND_Y y\n{/ zigzag\nN_POINTS 4\n";
    for (std::size_t i = 0; i < x.size(); ++i) gdf << x[i] << ' ' << y[i] << '\n';
    gdf << "/}\n";
  }
  const std::string shots = shots_dir();
  const suite_testing::scripted_run run = run_lumeo(
      "command 0 40179\n"
      "wait window " + win + "\n"
      "grab window " + win + " " + shots + "intro.png\n"
      "command " + win + " 40200\n"
      "file line.gdf\n"
      "grab window " + win + " " + shots + "graph.png\n"
      "command " + win + " 40195\n"
      "file graph.dat\n"
      "command " + win + " 40196\n"
      "file graph\n"
      "command " + win + " 40197\n"
      "file graph.emf\n"
      "command " + win + " 40201\n"
      "text \"Hard Copy Options\" 1001 printed.ps\n"
      "button \"Hard Copy Options\" 1\n"
      "command " + win + " 40205\n");
  ASSERT_EQ(run.status, 0) << run.output;

  const QImage intro(QString::fromStdString(shots + "intro.png"));
  const QImage graph(QString::fromStdString(shots + "graph.png"));
  ASSERT_FALSE(intro.isNull());
  ASSERT_FALSE(graph.isNull());
  const QRgb red = qRgb(255, 0, 0);
  EXPECT_GT(count_colour(intro, qRgb(0, 0, 255)), 100);  // the blue texts of the intro
  EXPECT_EQ(count_colour(intro, red), 0);

  // The curve of the first curve style (red) runs through the pixels of its points, the data
  // range filling the black frame of the plot area.
  const Frame f = black_frame(graph);
  ASSERT_GT(f.right - f.left, graph.width() / 2);
  ASSERT_GT(f.bottom - f.top, graph.height() / 3);
  const auto px = [&](double v) { return f.left + (f.right - f.left) * v / 3.0; };
  const auto py = [&](double v) { return f.bottom - (f.bottom - f.top) * v / 3.0; };
  for (std::size_t i = 0; i + 1 < x.size(); ++i)
    for (int s = 0; s <= 10; ++s) {
      const double t = s / 10.0;
      const double vx = x[i] + t * (x[i + 1] - x[i]), vy = y[i] + t * (y[i + 1] - y[i]);
      EXPECT_TRUE(red_near(graph, px(vx), py(vy), 2))
          << "segment " << i << " at " << t << " frame " << f.left << " " << f.right << " " << f.top << " " << f.bottom;
    }
  // Nothing red far from the curve.
  EXPECT_FALSE(red_near(graph, px(0.3), py(2.7), 10));
  EXPECT_FALSE(red_near(graph, px(2.5), py(0.2), 10));

  // Each export writes its own format under the extension of that format.
  const auto head = [&](const std::string& name) {
    std::ifstream in(here / name, std::ios::binary);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return text;
  };
  EXPECT_TRUE(head("graph.ps").starts_with("%!PS"));
  EXPECT_TRUE(head("printed.ps").starts_with("%!PS"));
  EXPECT_TRUE(head("graph.pdf").starts_with("%PDF"));
  EXPECT_NE(head("graph.svg").find("<svg"), std::string::npos);
  EXPECT_FALSE(fs::exists(here / "graph.dat"));
  EXPECT_FALSE(fs::exists(here / "graph.emf"));

  // What the PostScript file shows, rendered by Ghostscript, and the SVG file, rendered by Qt's SVG
  // renderer: the same curve through the points where the frame of the page puts them.
  std::vector<std::pair<std::string, QImage>> pages;
  if (std::system("command -v gs > /dev/null 2>&1") == 0) {
    const std::string png = (here / "graph_ps.png").string();
    EXPECT_EQ(std::system(("gs -q -dSAFER -dBATCH -dNOPAUSE -sDEVICE=png16m -r96 -sOutputFile='" + png + "' '" +
                           (here / "graph.ps").string() + "'").c_str()),
              0);
    pages.emplace_back("PostScript", QImage(QString::fromStdString(png)).convertToFormat(QImage::Format_RGB32));
  }
  {
    int argc = 1;
    char name[] = "lumeo_2006_program_tests";
    char* argv[] = {name, nullptr};
    const QGuiApplication application(argc, argv);  // the renderer's fonts
    QSvgRenderer renderer(QString::fromStdString((here / "graph.svg").string()));
    EXPECT_TRUE(renderer.isValid());
    QImage page(renderer.defaultSize().expandedTo(QSize(800, 600)), QImage::Format_RGB32);
    page.fill(Qt::white);
    QPainter painter(&page);
    renderer.render(&painter);
    painter.end();
    pages.emplace_back("SVG", page);
  }
  for (const auto& [format, page] : pages) {
    SCOPED_TRACE(format);
    ASSERT_FALSE(page.isNull());
    const Frame pf = black_frame(page);
    ASSERT_GT(pf.right - pf.left, page.width() / 2);
    ASSERT_GT(pf.bottom - pf.top, page.height() / 3);
    const auto qx = [&](double v) { return pf.left + (pf.right - pf.left) * v / 3.0; };
    const auto qy = [&](double v) { return pf.bottom - (pf.bottom - pf.top) * v / 3.0; };
    int missed = 0;
    for (std::size_t i = 0; i + 1 < x.size(); ++i)
      for (int s = 0; s <= 10; ++s) {
        const double t = s / 10.0;
        missed += !red_near(page, qx(x[i] + t * (x[i + 1] - x[i])), qy(y[i] + t * (y[i + 1] - y[i])), 3);
      }
    EXPECT_EQ(missed, 0) << "points of the curve without ink near them";
    EXPECT_FALSE(red_near(page, qx(0.3), qy(2.7), 10));
    EXPECT_FALSE(red_near(page, qx(2.5), qy(0.2), 10));
  }
}


// Preferences opens the preferences dialog of the main window's graph mode over the window, which
// keeps its intro screen and its commands after the dialog's Exit.
TEST(GenericGraphsProgram, PreferencesOpensThePreferencesDialog) {
  const std::string shots = shots_dir();
  const suite_testing::scripted_run run = run_lumeo(
      "command 0 40179\n"
      "wait window " + win + "\n"
      "command " + win + " 40206\n"
      "wait dialog 115\n"
      "grab dialog 115 " + shots + "generic_preferences.png\n"
      "button 115 2\n"
      "grab window " + win + " " + shots + "generic_after_preferences.png\n"
      "command " + win + " 40205\n");
  ASSERT_EQ(run.status, 0) << run.output;
  const QImage dialog(QString::fromStdString(shots + "generic_preferences.png"));
  ASSERT_FALSE(dialog.isNull());
  EXPECT_GT(dialog.width(), 300);
  const QImage after(QString::fromStdString(shots + "generic_after_preferences.png"));
  ASSERT_FALSE(after.isNull());
  EXPECT_GT(count_colour(after, qRgb(0, 0, 255)), 100) << "the blue texts of the intro";
}

int count_if_colour(const QImage& picture, QRgb colour, int& lowest_row) {
  int n = 0;
  lowest_row = -1;
  for (int y = 0; y < picture.height(); ++y)
    for (int x = 0; x < picture.width(); ++x)
      if ((picture.pixel(x, y) & 0xffffff) == (colour & 0xffffff)) {
        ++n;
        lowest_row = y;
      }
  return n;
}

TEST(GenericGraphsProgram, ToolbarOpensAtOnceClosesReloadsAndRefusesOtherFiles) {
  const fs::path here = suite_testing::scratch_path();
  {
    std::ofstream bars(here / "bars.gdf");
    bars << "TITLE Bars\nN_PLOTS 2\nPLOT_TYPE histogram\n{/ five\nN_POINTS 5\n1 2\n2 3\n3 4\n4 5\n5 6\n/}\n"
            "{/ three\nN_POINTS 3\n1 6\n2 5\n3 4\nlegend\n/}\n";
    std::ofstream pie(here / "pie.gdf");
    pie << "N_PLOTS 1\nPLOT_TYPE PieChart\n{/ slices\nN_POINTS 3\n1 1 a\n2 1 b\n3 2 c\n/}\n";
    std::ofstream(here / "notes.txt") << "N_PLOTS 1\n";
    std::ofstream polar(here / "polar.gdf");
    polar << "N_PLOTS 1\nPLOT_TYPE polar\n{/ ring\nN_POINTS 4\n1 0\n2 90\n3 180\n2 270\n/}\n";
  }
  const std::string shots = shots_dir();
  const suite_testing::scripted_run run = run_lumeo(
      "command 0 40155\n"
      "file bars.gdf\n"
      "grab window " + win + " " + shots + "bars.png\n"
      "command " + win + " 40203\n"
      "grab window " + win + " " + shots + "closed.png\n"
      "command " + win + " 40198\n"
      "file pie.gdf\n"
      "grab window " + win + " " + shots + "pie.png\n"
      "command " + win + " 40200\n"
      "file notes.txt\n"
      "button \"Error Message\" 1\n"
      "command " + win + " 40200\n"
      "file polar.gdf\n"
      "grab window " + win + " " + shots + "polar.png\n"
      "command " + win + " 40205\n");
  ASSERT_EQ(run.status, 0) << run.output;
  const QImage bars(QString::fromStdString(shots + "bars.png"));
  const QImage closed(QString::fromStdString(shots + "closed.png"));
  const QImage pie(QString::fromStdString(shots + "pie.png"));
  ASSERT_FALSE(bars.isNull());
  ASSERT_FALSE(closed.isNull());
  ASSERT_FALSE(pie.isNull());

  // Two sets of bars in the colours of curve styles 1 and 2, standing on 0 at the frame's foot
  // although every value is positive.
  int red_low = 0, blue_low = 0;
  EXPECT_GT(count_if_colour(bars, qRgb(255, 0, 0), red_low), 2000);
  EXPECT_GT(count_if_colour(bars, qRgb(0, 0, 255), blue_low), 2000);
  const Frame f = black_frame(bars);
  EXPECT_NEAR(red_low, f.bottom, 3);
  EXPECT_NEAR(blue_low, f.bottom, 3);

  // Close brings back the intro screen.
  int low = 0;
  EXPECT_GT(count_if_colour(closed, qRgb(0, 0, 255), low), 100);
  EXPECT_EQ(count_if_colour(closed, qRgb(255, 0, 0), low), 0);

  // The slice of 2 among 1, 1 and 2 takes half the disc.
  int lr = 0, lb = 0, ly = 0;
  const int r = count_if_colour(pie, qRgb(255, 0, 0), lr), b = count_if_colour(pie, qRgb(0, 0, 255), lb),
            y = count_if_colour(pie, qRgb(255, 255, 0), ly);
  ASSERT_GT(r, 1000);
  EXPECT_NEAR(static_cast<double>(r) / b, 1.0, 0.05);
  EXPECT_NEAR(static_cast<double>(y) / (r + b), 1.0, 0.05);

  // The four markers of the polar graph, at radii 1 to 3 of a frame of radius 3: the left one on
  // the frame's left edge, the right one a third of the way out on the right.
  const QImage polar(QString::fromStdString(shots + "polar.png"));
  ASSERT_FALSE(polar.isNull());
  std::vector<int> columns;
  for (int x = 0; x < polar.width(); ++x)
    for (int row = 0; row < polar.height(); ++row)
      if ((polar.pixel(x, row) & 0xffffff) == 0xff0000) {
        columns.push_back(x);
        break;
      }
  ASSERT_FALSE(columns.empty());
  const int left = columns.front();
  int right = left;
  for (const int x : columns) if (x < polar.width() * 3 / 4) right = x;
  // From the marker at radius 3 on the left to the one at radius 1 on the right: four thirds of the
  // frame's radius, in the left part of the window.
  EXPECT_GT(right - left, polar.height() / 4);
  EXPECT_LT(right - left, polar.width() / 2);
}


TEST(GenericGraphsProgram, SeqSummaryShowsItsDialogOnOpenAndAgainOnReload) {
  const fs::path here = suite_testing::scratch_path();
  {
    std::ofstream seq(here / "runs.seq");
    for (int b = 1; b <= 2; ++b)
      seq << "NEW_REFINEMENT run " << b << "\nNUMPAR 1\nN_PATT 1\nNPHASE 1\n! Temperature: " << 10 * b
          << "\nGLOBAL_CHI_2 1.2\n1 R_Bragg(%): 4.0 0.0\n1 Unit_Cell_Volume: 316.1 0.02\n1 Weight_Fraction: 100.0 0.0\n"
             "1 Scale_ph1 1.5 0.1\n";
  }
  const std::string shots = shots_dir();
  const suite_testing::scripted_run run = run_lumeo(
      "command 0 40155\n"
      "file runs.seq\n"
      "wait dialog \"Generic Graphics Plots\"\n"
      "check 175 1639\n"
      "text 175 1636 \"Kelvin\"\n"
      "button 175 1\n"
      "command " + win + " 40198\n"
      "wait dialog \"Generic Graphics Plots\"\n"
      "grab dialog \"Generic Graphics Plots\" " + shots + "again.png\n"
      "button 175 2\n"
      "grab window " + win + " " + shots + "empty.png\n"
      "command " + win + " 40205\n");
  ASSERT_EQ(run.status, 0) << run.output;
  ASSERT_FALSE(QImage(QString::fromStdString(shots + "again.png")).isNull());
  // No quantity was ticked for Y: nothing to draw, the intro screen stays.
  const QImage empty(QString::fromStdString(shots + "empty.png"));
  ASSERT_FALSE(empty.isNull());
  EXPECT_GT(count_colour(empty, qRgb(0, 0, 255)), 100);
}

}  // namespace
