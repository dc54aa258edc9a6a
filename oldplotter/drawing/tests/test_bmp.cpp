// The bitmap export: the BMP file, read back by Qt, holds the plot the window shows.
#include "plot_fixture.h"

#include "lmo_bmp.h"
#include "lmo_file.h"

#include <filesystem>

namespace {

using namespace lumeo_plot_testing;
namespace fs = std::filesystem;

using LumeoBitmap = LumeoPlotTest;

TEST_F(LumeoBitmap, TheBitmapFileHoldsThePlotPixelForPixel) {
  lumeo_settings::screen_width = 600.0f, lumeo_settings::screen_height = 400.0f;
  lp::main_window_frame = {0.1f, 0.1f, 0.8f, 0.8f};
  OpenWindow(600, 400);
  // With red in the low byte, 255 * 65536 sets only the third byte, so the curve is pure blue.
  AddCurve({10, 15, 20}, {0, 100, 30}, {255 * 65536, 4, 2.0f, 1, 2});
  lmo_plot::dessin();
  const fs::path dir = suite_testing::scratch_path();
  // The bitmap takes this path with its extension replaced, run.dat giving run.BMP; no run.dat is
  // written here, only its name counts.
  lmo_file::data_file_name = (dir / "run.dat").string();
  lmo_bmp::create_bmp_file("CMD");
  ASSERT_TRUE(fs::exists(dir / "run.BMP")) << lp::message;
  EXPECT_FALSE(fs::exists(dir / "run.BMP.part"));
  const QImage file = QImage(QString::fromStdString((dir / "run.BMP").string())).convertToFormat(QImage::Format_RGB32);
  ASSERT_EQ(file.width(), 600);
  ASSERT_EQ(file.height(), 400);
  // Both images are in RGB32, so equal colours compare as equal pixel values whatever format each
  // came in.
  const QImage canvas = Grab().convertToFormat(QImage::Format_RGB32);
  ASSERT_EQ(canvas.size(), file.size());
  // Counting first gives one failure with the total, not up to 240000 separate ones.
  int differing = 0;
  for (int y = 0; y < 400; ++y)
    for (int x = 0; x < 600; ++x) differing += canvas.pixel(x, y) != file.pixel(x, y);
  EXPECT_EQ(differing, 0);

  // A folder that cannot hold the file is reported and leaves nothing.
  lmo_file::data_file_name = (dir / "missing" / "run.dat").string();
  lmo_bmp::create_bmp_file("CMD");
  EXPECT_NE(lp::message.find("cannot be written: No such file or directory !"), std::string::npos) << lp::message;
  // The export must not create the absent folder itself.
  EXPECT_FALSE(fs::exists(dir / "missing"));
}

}  // namespace
