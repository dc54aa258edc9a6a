// Speed of drawing on a window: milliseconds (processor time of the thread, best of the
// repetitions) for a curve of 100,000 points drawn by one IGrPolyLine, by 100,000 IGrLineTo
// calls and by 100,000 IGrJoin calls of separate lines, each drawn normally (antialiased) and by
// exclusive-or, and for 10,000 IGrMarker circles; each time includes showing the picture on the
// screen. Run on the offscreen platform unless QT_QPA_PLATFORM says otherwise.
//
// Usage: bench_gui_lines [repetitions]
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <functional>
#include <vector>

#include "gui_kit.h"

namespace {

using namespace gui;

double cpu_seconds() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + 1e-9 * static_cast<double>(t.tv_nsec);
}

// Best time in ms of draw(), each followed by a return to the event loop that puts it on the screen.
double best_ms(int repetitions, const std::function<void()>& draw) {
  double best = 1e30;
  for (int r = 0; r < repetitions; ++r) {
    IGrAreaClear();
    MessageRecord msg;
    while (WMessagePoll(msg) != MsgNone) {}
    const double start = cpu_seconds();
    draw();
    WMessagePoll(msg);
    best = std::min(best, 1e3 * (cpu_seconds() - start));
  }
  return best;
}

}  // namespace

int main(int argc, char** argv) {
  if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
  const int repetitions = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
  WKitStart(argc, argv);
  WindowOpen(WinSysMenu + WinResizable, {.width = 640, .height = 480}, 0, "Lines");
  IGrSelect(DrawWin, 0);
  IGrArea(0, 0, 1, 1);
  const int n = 100000;
  std::vector<double> x(n), y(n);
  for (int i = 0; i < n; ++i) {
    x[i] = static_cast<double>(i) / n;
    y[i] = 0.5 + 0.4 * std::sin(60.0 * x[i]) * std::exp(-2.0 * x[i]);
  }
  IGrUnits(0, 0, 1, 1);
  IGrColour("Black");
  std::printf("a window of %d x %d pixels, a curve of %d points; ms, best of %d\n", InfoGraphicsTarget(1),
              InfoGraphicsTarget(2), n, repetitions);
  for (const int mode : {PlotNormal, PlotXor}) {
    IGrPlotMode(mode);
    const double polyline = best_ms(repetitions, [&] { IGrPolyLine(x, y); });
    const double line_to = best_ms(repetitions, [&] {
      IGrMoveTo(x[0], y[0]);
      for (int i = 1; i < n; ++i) IGrLineTo(x[i], y[i]);
    });
    const double joins = best_ms(repetitions, [&] {
      for (int i = 1; i < n; i += 2) IGrJoin(x[i - 1], y[i - 1], x[i], y[i]);
    });
    std::printf("%-10s IGrPolyLine %8.2f   IGrLineTo %8.2f (%.2f times)   IGrJoin of %d lines %8.2f\n",
                mode == PlotXor ? "xor" : "normal", polyline, line_to, line_to / polyline, n / 2, joins);
  }
  IGrPlotMode(PlotNormal);
  IGrCharSize(0.01, 0.01);
  const double markers = best_ms(repetitions, [&] {
    for (int i = 0; i < n; i += 10) IGrMarker(x[i], y[i], MarkerCircle);
  });
  std::printf("IGrMarker of %d circles %8.2f\n", n / 10, markers);
  WKitShutdown();
  return 0;
}
