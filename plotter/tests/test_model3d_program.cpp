// The 3-D model window of lumeo-2006, opened from the Plot menu of the running program on five
// loaded profiles and driven by the kit's event script: the lit model drawn, a scale factor out
// of range refused, the model saved as a .w3d file under the name typed with its extension
// replaced, the view, light and info dialogs, the PostScript print, and the main window's graph
// mode kept on leaving.
#include <gtest/gtest.h>

#include <QImage>
#include <QString>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "suite_scripted.h"

namespace {

namespace fs = std::filesystem;

std::string shots_dir() {
  const char* keep = std::getenv("SCREENSHOT_DIR");
  return (keep ? std::string(keep) : suite_testing::scratch_path().string()) + "/";
}

// Five free-format profiles of 12 points, a Gaussian peak growing from one to the next, and the
// buffer file that lists them.
void write_profiles() {
  const fs::path here = suite_testing::scratch_path();
  std::ofstream buffer(here / "series.buf");
  for (int k = 1; k <= 5; ++k) {
    const std::string name = "p" + std::to_string(k) + ".dat";
    std::ofstream out(here / name);
    out << "10.0 1.0 21.0 profile " << k << "\n";
    for (int i = 0; i < 12; ++i) {
      const double x = 10.0 + i;
      out << " " << 100.0 + 50.0 * k * std::exp(-(x - 15.5) * (x - 15.5) / 4.0);
    }
    out << "\n";
    buffer << name << "\n";
  }
}

std::vector<std::vector<double>> vertices_of(const fs::path& file) {
  std::ifstream in(file);
  std::vector<std::vector<double>> vertices;
  std::string line;
  std::getline(in, line);
  int n = 0;
  in >> line >> n;
  for (int k = 0; k < n; ++k) {
    std::vector<double> v(3);
    in >> v[0] >> v[1] >> v[2];
    vertices.push_back(v);
  }
  return vertices;
}

TEST(Model3DProgram, TheModelWindowDrawsSavesAndShowsItsDialogs) {
  write_profiles();
  const fs::path here = suite_testing::scratch_path();
  const std::string shots = shots_dir();
  const std::string win = "\"Lumeo-2006 1.0\"";
  const suite_testing::scripted_run run = suite_testing::run_scripted(
      LUMEO_PROGRAM,
      "timeout 30\nwait window 0\nbutton \"Loading preferences file\" 1\n"
      "command 0 40015\n"
      "file series.buf\n"
      "button 104 1\n"
      "command 0 40022\n"
      "wait window 1\n"
      "grab window 1 " + shots + "model3d.png\n"
      // A factor above 5 is refused; 5 and 0.2 are taken.
      "command 1 40062\n"
      "text 131 1308 5.01\n"
      "button 131 1\n"
      "button \"Error Message\" 1\n"
      "command 1 40062\n"
      "grab dialog 131 " + shots + "scale.png\n"
      "text 131 1308 5.0\n"
      "text 131 1309 0.2\n"
      "button 131 1\n"
      "command 1 40223\n"
      "button \"Information\" 1\n"
      "file model.dat\n"
      "command 1 40047\n"
      "wait dialog 123\n"
      "grab dialog 123 " + shots + "view.png\n"
      "button 123 1257\n"
      "command 1 40046\n"
      "wait dialog 130\n"
      "grab dialog 130 " + shots + "light.png\n"
      "button 130 1257\n"
      "command 1 40078\n"
      "grab dialog 132 " + shots + "info.png\n"
      "button 132 1\n"
      "command 1 40039\n"
      "text \"Hard Copy Options\" 1001 model.ps\n"
      "button \"Hard Copy Options\" 1\n"
      "command 1 40050\n"
      "grab window 1 " + shots + "wireframe.png\n"
      "command 1 40041\n"
      "grab window 0 " + shots + "after.png\n"
      "close window 0\nwait exit\n",
      {}, {"HOME=" + here.string(), "QUARVEL=" + (here / "suite").string()});
  ASSERT_EQ(run.status, 0) << run.output;

  // The model of the grid's 10 points (the graph's X window) by 5 profiles, 15 wide after the X
  // factor 5, 0.5 high after 0.2.
  const std::vector<std::vector<double>> v = vertices_of(here / "model.w3d");
  ASSERT_EQ(v.size(), 50u);
  EXPECT_NEAR(v.front()[0], -7.5, 1e-4);
  EXPECT_NEAR(v[9][0], 7.5, 1e-4);
  EXPECT_NEAR(v.back()[2], 1.0, 1e-4);
  double low = 1e9, high = -1e9;
  for (const auto& p : v) low = std::min(low, p[1]), high = std::max(high, p[1]);
  EXPECT_NEAR(low, -0.5 / 3, 1e-4);
  EXPECT_NEAR(high, 1.0 / 3, 1e-4);
  EXPECT_FALSE(fs::exists(here / "model.dat"));

  // The print: a PostScript file of the name typed in the hard-copy options.
  std::ifstream printed(here / "model.ps");
  std::string first;
  std::getline(printed, first);
  EXPECT_EQ(first.rfind("%!PS", 0), 0u) << first;

  // The lit surface in the window: mostly its grey background, with the purple material shaded.
  const QImage model(QString::fromStdString(shots + "model3d.png"));
  ASSERT_FALSE(model.isNull());
  int grey = 0, shaded = 0;
  for (int y = 0; y < model.height(); ++y)
    for (int x = 0; x < model.width(); ++x) {
      const QColor c = model.pixelColor(x, y);
      if (c.red() == 192 && c.green() == 192 && c.blue() == 192) ++grey;
      else if (c.blue() > c.green() + 30 && c.red() > c.green() + 20) ++shaded;
    }
  EXPECT_GT(grey, model.width() * model.height() / 3);
  EXPECT_GT(shaded, 2000);
  for (const char* shot : {"view.png", "light.png", "info.png", "scale.png", "wireframe.png", "after.png"})
    EXPECT_FALSE(QImage(QString::fromStdString(shots + shot)).isNull()) << shot;
}

}  // namespace
