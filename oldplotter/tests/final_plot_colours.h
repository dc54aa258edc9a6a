#pragma once
// The pixels of a line fit's final plot, as lumeo shows it, in the colours its curves are given.
#include <QImage>

#include <string>

namespace lumeo_final_plot {

struct colour_counts {
  int red = 0, blue = 0, green = 0;
};

// Counts the red (observed points), blue (difference) and green (peak marks) pixels of the
// curves, left of the legend (from 0.65 of the width on) and inside the frame's height.
inline colour_counts final_plot_colours(const std::string& png) {
  const QImage image = QImage(QString::fromStdString(png)).convertToFormat(QImage::Format_RGB32);
  colour_counts counts;
  for (int y = image.height() / 5; y < image.height() * 17 / 20; ++y)
    for (int x = image.width() / 7; x < image.width() * 13 / 20; ++x) {
      const QRgb p = image.pixel(x, y);
      const int r = qRed(p), g = qGreen(p), b = qBlue(p);
      counts.red += r > 180 && g < 100 && b < 100;
      counts.blue += b > 180 && r < 100 && g < 100;
      counts.green += g > 90 && r < 60 && b < 60;
    }
  return counts;
}

}  // namespace lumeo_final_plot
