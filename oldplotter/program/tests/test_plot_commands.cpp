// lumeo's commands of the plot's look, window and files carried out by the program in the test's
// process: the plot-window buttons, the options turned over and their log lines and check marks,
// colours and fonts, printing, the text viewer, the About box, the XYY and buffer files, the series
// of result files, their reload and the reload of a data file, the cancelled peak list, the tick
// positions placed anew and the steps through single-reflection scans.
#include "program_fixture.h"

#include "lmo_box.h"
#include "lmo_grad.h"
#include "lmo_info.h"
#include "lmo_mous.h"
#include "lmo_peak.h"
#include "lmo_plot.h"
#include "lmo_prf_cif.h"
#include "lmo_zoom.h"
#include "macros.h"
#include "read_pcr.h"
#include "runtime_format.h"

#include <QImage>
#include <QPlainTextEdit>
#include <QWidget>

#include <algorithm>
#include <array>
#include <thread>
#include <chrono>
#include <functional>
#include <sstream>

namespace {

using namespace lumeo_program_testing;
namespace lz = lmo_zoom;
namespace pl = lmo_plot;
namespace ls = lumeo_settings;
namespace lf = lmo_file;
namespace kt = gui::testing;

// The lines of a text, without their line ends.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// The abscissa of the largest ordinate of pattern k.
float PeakOf(int k) {
  int top = 1;
  for (int i = 2; i <= lp::nombre_de_points(k); ++i)
    if (lp::Y(i, k) > lp::Y(top, k)) top = i;
  return lp::X(top, k);
}

// ---------------------------------------------------------------- the plot window

TEST_F(LumeoProgramTest, ThePlotWindowButtonsMoveAndZoomByATenthOfTheSpan) {
  Start();
  struct Case {
    int command;
    float x_min, x_max, y_min, y_max;  // the window after the button, from 21-23 by 200-800
  };
  // The pattern spans 20 to 25; its largest ordinate strictly inside 21-23 is the peak's 1000 at 22.5.
  const Case cases[] = {
      {2001, 20.0f, 22.0f, 200.0f, 800.0f}, {2002, 20.8f, 22.8f, 200.0f, 800.0f},
      {2003, 21.2f, 23.2f, 200.0f, 800.0f}, {2004, 23.0f, 25.0f, 200.0f, 800.0f},
      {2005, 21.2f, 22.8f, 200.0f, 800.0f}, {2006, 20.8f, 23.2f, 200.0f, 800.0f},
      {2007, 20.0f, 25.0f, 200.0f, 800.0f}, {2008, 21.0f, 23.0f, 200.0f, 740.0f},
      {2009, 21.0f, 23.0f, 200.0f, 860.0f}, {2011, 21.0f, 23.0f, 260.0f, 860.0f},
      {2012, 21.0f, 23.0f, 140.0f, 740.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.command);
    Plot();
    lz::plot_x_min = 21.0f, lz::plot_x_max = 23.0f, lz::plot_y_min = 200.0f, lz::plot_y_max = 800.0f;
    lz::xmin_auto = lz::xmax_auto = lz::ymin_auto = lz::ymax_auto = true;
    Run(c.command);
    EXPECT_NEAR(lz::plot_x_min, c.x_min, 1e-4);
    EXPECT_NEAR(lz::plot_x_max, c.x_max, 1e-4);
    EXPECT_NEAR(lz::plot_y_min, c.y_min, 1e-3);
    EXPECT_NEAR(lz::plot_y_max, c.y_max, 1e-3);
    EXPECT_TRUE(lz::zoom_on) << "a redraw keeps the window";
    EXPECT_EQ(lz::xmin_auto, c.command > 2007) << "the limits moved are the user's";
    EXPECT_EQ(lz::ymin_auto, c.command <= 2007);
    // The plot is drawn in the window: its axes hold it.
    EXPECT_LE(lmo_grad::x_axis_min, lz::plot_x_min + 1e-4);
    EXPECT_GE(lmo_grad::x_axis_max, lz::plot_x_max - 1e-4);
  }
  // All the Y data inside the X window: the peak's top and the lowest point strictly inside 21-23.
  Plot();
  lz::plot_x_min = 21.0f, lz::plot_x_max = 23.0f, lz::plot_y_min = 0.0f, lz::plot_y_max = 5000.0f;
  Run(2010);
  float low = 1.0e9f, high = -1.0e9f;
  for (int i = 1; i <= lp::nombre_de_points(1); ++i)
    if (lp::X(i, 1) > 21.0f && lp::X(i, 1) < 23.0f) low = std::min(low, static_cast<float>(lp::Y(i, 1))), high = std::max(high, static_cast<float>(lp::Y(i, 1)));
  EXPECT_EQ(lz::plot_y_min, low);
  EXPECT_EQ(lz::plot_y_max, high);
  EXPECT_NEAR(high, 1000.0f, 1e-3);

  // A span that cannot be narrowed keeps its limits; repeated narrowing in Y never inverts them.
  Plot();
  lz::plot_x_min = 21.0f, lz::plot_x_max = 21.0f;
  Run(2005);
  EXPECT_EQ(lz::plot_x_min, 21.0f);
  EXPECT_EQ(lz::plot_x_max, 21.0f);
  EXPECT_FALSE(lz::xmin_auto);
  for (int k = 0; k < 30; ++k) Run(2008);
  EXPECT_LE(lz::plot_y_min, lz::plot_y_max);

  // The add-peaks mode's status text ends with a button, but not with the one that moves the plot up.
  for (const auto& [command, kept] : {std::pair{2011, true}, {2002, false}}) {
    Plot();
    lmo_mous::mode_add_peaks = true;
    mm::new_status();
    Run(command);
    EXPECT_EQ(mm::status_bar_items.fields[0].text.rfind("Mouse:", 0) == 0, kept) << command;
    lmo_mous::mode_add_peaks = false;
  }
}

// ---------------------------------------------------------------- options turned over

TEST_F(LumeoProgramTest, OptionsTurnOverWithTheirLogLinesAndCheckMarks) {
  Start();
  struct Case {
    int command;
    std::function<bool()> option;
    const char* on;   // logged when the option becomes set
    const char* off;  // when it becomes clear
    bool checked;     // its menu item carries the check mark
  };
  const Case cases[] = {
      {209, [] { return pl::hidden_part_off; }, "> Plot hidden parts", "> Don't plot hidden parts", false},
      {211, [] { return pl::first_to_last == 1; }, "> Change plot order: => positive order",
       "> Change plot order: => negative order", false},
      {213, [] { return pl::error_bars_on; }, "> Plot error barrs", "> Don't plot error barrs", true},
      {702, [] { return pl::zero_diff_line_on; }, "> Plot an horizontal line as Yobs-Ycalc = 0",
       "> Plot an horizontal line as Yobs-Ycalc = 0", false},
      {704, [] { return pl::show_excluded; }, "> Plot in excluded regions", "> Don't plot in excluded regions", false},
      {706, [] { return ls::colored_tics; }, nullptr, nullptr, false},
      {707, [] { return pl::draw_diagonal; }, "> Don't plot the y = x line", "> Plot the y = x line", false},
      {803, [] { return pl::show_file_names; }, "> Write files names on screen", "> Don't write files names on screen",
       true},
      {807, [] { return ls::write_Y_negative_graduations; }, "> Write Y negative graduations",
       "> Don't write Y negative graduations", false},
  };
  Plot();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.command);
    const bool first = c.option();
    for (int turn = 1; turn <= 2; ++turn) {
      const std::size_t logged = LogSize();
      Run(c.command);
      const bool now = c.option();
      EXPECT_EQ(now, turn == 1 ? !first : first) << "twice: back to the first state";
      const std::vector<std::string> lines = Lines(Log().substr(logged));
      if (c.on) {
        ASSERT_FALSE(lines.empty());
        EXPECT_EQ(macros::trimmed(macros::left_adjusted(lines.back())), now ? c.on : c.off);
      } else {
        EXPECT_TRUE(lines.empty()) << lines.front();
      }
      if (c.checked) {
        EXPECT_EQ(kt::MenuState(0, c.command).checked, now);
      }
    }
  }
  // The names of a result file's curves follow the option too.
  Run(803);
  EXPECT_EQ(ls::write_PRF_filename, pl::show_file_names);
}

// ---------------------------------------------------------------- colours and fonts

TEST_F(LumeoProgramTest, ColoursAndFontsChosenAreTheirTextsAndTheScreens) {
  Start();
  Plot();
  const int green = 0 + 256 * 160 + 65536 * 0, brown = 120 + 256 * 60 + 65536 * 20;
  const std::string value = runtime_format::format_line("(I9)", brown);
  const struct {
    int command;
    int* colour;
    std::string log;  // the last line logged
  } colours[] = {
      {217, &ls::excluded_region_color, "> Select color for the excluded regions:"},
      {314, &ls::background_plot_color, "> Change color of the background plot area:"},
      {315, &ls::plot_frame_color, "> Change color of plot frame:"},
      {808, &lp::title_color, "> Select main legend color: " + value},
      {812, &lp::y_graduations_color, "> Select Y graduations color: " + value},
      {813, &lp::hkl_indices_color, "> Select (hkl) indices color: " + value},
  };
  for (const auto& c : colours) {
    SCOPED_TRACE(c.command);
    const int before = *c.colour;
    Run(c.command, {{.kind = kt::RespondColour, .confirm = false}});
    EXPECT_EQ(*c.colour, before) << "cancelled";
    const std::size_t logged = LogSize();
    Run(c.command, {{.kind = kt::RespondColour, .colour = brown}});
    EXPECT_EQ(*c.colour, brown);
    const std::vector<std::string> lines = Lines(Log().substr(logged));
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(macros::trimmed(macros::left_adjusted(lines.back())), c.log);
  }
  // The plot area and the screen around it take their colours.
  Run(314, {{.kind = kt::RespondColour, .colour = green}});
  Run(312, {{.kind = kt::RespondColour, .colour = brown}});
  EXPECT_EQ(lp::background_screen_color, brown);
  const QImage picture = skt::GrabCanvas(mm::main_window);
  ASSERT_FALSE(picture.isNull());
  EXPECT_EQ(picture.pixelColor(2, 2), QColor(120, 60, 20)) << "the screen";
  EXPECT_EQ(picture.pixelColor(static_cast<int>((lmo_grad::frame_left + 0.02) * picture.width()),
                               static_cast<int>((lmo_grad::frame_top + 0.02) * picture.height())),
            QColor(0, 160, 0))
      << "the plot area";

  gui::FontChoice font{.family = "DejaVu Serif", .size = 14, .bold = true};
  const std::size_t logged = LogSize();
  Run(814, {{.kind = kt::RespondFont, .font = font}});
  ASSERT_NE(lp::title_font, 0);
  EXPECT_EQ(second_kit::get_font_data(lp::title_font).face, "DejaVu Serif");
  EXPECT_EQ(macros::trimmed(macros::left_adjusted(Lines(Log().substr(logged)).back())),
            runtime_format::format_line("(A,I9)", "> Select main legend font: ", lp::title_font));
  const int kept = lp::x_graduations_font;
  Run(817, {{.kind = kt::RespondFont, .confirm = false}});
  EXPECT_EQ(lp::x_graduations_font, kept) << "cancelled";
}

// ---------------------------------------------------------------- texts on the screen

// A text as it reaches the screen and back: the same bytes only when they are UTF-8.
std::string Shown(const std::string& text) { return QString::fromStdString(text).toStdString(); }

TEST_F(LumeoProgramTest, TheTextsOnTheScreenAreUtf8) {
  Start();
  for (const int id : mm::menu_command_numbers()) {
    const second_kit::MenuItemRecord* record = mm::menu_item(id);
    ASSERT_NE(record, nullptr) << id;
    std::string text = macros::trimmed(record->text);
    std::erase(text, '&');
    EXPECT_EQ(Shown(text), text) << id;
    EXPECT_EQ(kt::MenuState(0, id).text, text) << id;
  }
  EXPECT_EQ(kt::MenuState(0, 501).text, "Enter wavelength (\u00c5)");
  for (const std::string& title : lp::axis_titles) EXPECT_EQ(Shown(title), title);
  // The read-out of a point under the mouse, with its degree sign, as the status bar shows it.
  Plot();
  mm::general_status_bar();
  const int layer = skt::LayerHandle(mm::main_window);
  const QWidget* canvas = skt::WindowWidget(mm::main_window);
  ASSERT_NE(canvas, nullptr);
  kt::SendMouse(layer, QEvent::MouseMove, Qt::NoButton, {0.5 * canvas->width(), 0.5 * canvas->height()});
  skt::DispatchPending();
  const std::string read_out = mm::status_bar_items.fields[4].text;
  EXPECT_EQ(read_out.rfind("2Th = ", 0), 0u) << read_out;
  EXPECT_NE(read_out.find(" (\u00b0)  [d="), std::string::npos) << read_out;
  EXPECT_EQ(kt::StatusText(0, 5), macros::trimmed(read_out));
}

// ---------------------------------------------------------------- printing, viewing, About

TEST_F(LumeoProgramTest, PrintingWritesThePlotAndTheViewerShowsAFile) {
  Start();
  const std::vector<std::string> warned = Run(130);
  ASSERT_EQ(warned.size(), 1u);
  EXPECT_NE(warned[0].find("! No data on screen!"), std::string::npos) << warned[0];
  Plot();
  Run(130, {{.kind = kt::RespondFile, .paths = {(dir_ / "plot.pdf").string()}}});
  EXPECT_EQ(suite_testing::read_file(dir_ / "plot.pdf").substr(0, 5), "%PDF-");

  std::ofstream(dir_ / "notes.txt") << "first line\nsecond line\n";
  Run(115, {{.kind = kt::RespondFile, .paths = {(dir_ / "notes.txt").string()}}});
  const QWidget* shown = nullptr;
  for (const QWidget* top : QApplication::topLevelWidgets())
    if (top->isVisible() && top->windowTitle().toStdString() == (dir_ / "notes.txt").string()) shown = top;
  ASSERT_NE(shown, nullptr) << "a window titled by the file";
  const auto* text = shown->findChild<QPlainTextEdit*>();
  ASSERT_NE(text, nullptr);
  EXPECT_EQ(text->toPlainText().toStdString(), "first line\nsecond line");
}

TEST_F(LumeoProgramTest, TheAboutBoxAndItsLogLines) {
  Start();
  const std::size_t logged = LogSize();
  const std::vector<std::string> shown = Run(1139, {{.kind = kt::RespondBox}});
  ASSERT_EQ(shown.size(), 1u);
  const std::string& box = shown[0];
  EXPECT_EQ(box.substr(0, box.find('|')), "About Lumeo:");
  const std::string text = box.substr(box.find('|') + 1);
  for (const char* part : {"Lumeo", "Version", "Authors", "Contact", "https://"})
    EXPECT_NE(text.find(part), std::string::npos) << part << " in " << text;
  // The same lines between two blank ones.
  std::vector<std::string> lines = Lines(Log().substr(logged));
  ASSERT_GE(lines.size(), 3u);
  EXPECT_EQ(lines.front(), " ");
  EXPECT_EQ(lines.back(), " ");
  std::string logged_text;
  for (std::size_t k = 1; k + 1 < lines.size(); ++k)
    logged_text += (k > 1 ? "\n" : "") + macros::trimmed(lines[k].substr(1));
  EXPECT_EQ(logged_text, text);
}

// ---------------------------------------------------------------- files of the File menu

TEST_F(LumeoProgramTest, AnXyyFileAndABufferFileAreNewPlots) {
  Start();
  Plot();
  std::ofstream(dir_ / "table.xyy") << "2theta\tfirst\tsecond\n10\t1\t4\n11\t2\t5\n12\t3\t6\n";
  Run(109, {{.kind = kt::RespondFile, .paths = {(dir_ / "table.xyy").string()}}});
  ASSERT_EQ(lp::nb_patterns, 2) << "one pattern per Y column";
  EXPECT_EQ(lp::current_format, -2);
  EXPECT_EQ(lp::nombre_de_points(2), 3);
  EXPECT_EQ(lp::Y(3, 2), 6.0f);
  // The legends the table gave are not kept for the plot of a file read after a reset.
  const std::string table_legend = macros::trimmed(lp::x_legend_text);
  Plot();
  EXPECT_NE(macros::trimmed(lp::x_legend_text), table_legend);
  EXPECT_EQ(macros::trimmed(lp::x_legend_text), "2 Theta (deg.)");

  WritePattern("a.dat", 10.0, 0.5, 11, 12.0);
  WritePattern("b.dat", 10.0, 0.5, 11, 13.0);
  std::ofstream(dir_ / "list.buf") << "TITLE two scans\na.dat\nb.dat\n";
  const std::size_t logged = LogSize();
  // The buffer file, then format 1 for both of its files (its radio button is item 3, OK item 19).
  Run(110, {{.kind = kt::RespondFile, .paths = {(dir_ / "list.buf").string()}}}, {{.clicks = {3, 19}}});
  ASSERT_EQ(lp::nb_patterns, 2);
  EXPECT_FLOAT_EQ(PeakOf(1), 12.0f);
  EXPECT_FLOAT_EQ(PeakOf(2), 13.0f);
  const std::string log = Log().substr(logged);
  for (const std::string& line : {"buffer file name: " + (dir_ / "list.buf").string(),
                                  "file name: " + (dir_ / "a.dat").string(), "file name: " + (dir_ / "b.dat").string()})
    EXPECT_NE(log.find(line), std::string::npos) << line << " in\n" << log;
  // A listed file that cannot be read leaves no plot.
  std::ofstream(dir_ / "broken.buf") << "a.dat\nmissing.dat\n";
  Run(110, {{.kind = kt::RespondFile, .paths = {(dir_ / "broken.buf").string()}}}, {{.clicks = {3, 19}}});
  EXPECT_EQ(lp::nb_patterns, 0);
}

// ---------------------------------------------------------------- result files

TEST_F(LumeoProgramTest, TheResultFilesOfAFolderAreSteppedThroughAndReloaded) {
  Start();
  fs::create_directories(dir_ / "series");
  const double peaks[] = {15.0, 20.0, 25.0};
  for (int k = 0; k < 3; ++k) WriteProfile("series/run" + std::to_string(k + 1) + ".prf", peaks[k]);
  // The result file of the settings' format, opened by its toolbar button.
  Run(2017, {{.kind = kt::RespondFile, .paths = {(dir_ / "series" / "run1.prf").string()}}});
  ASSERT_EQ(lp::nb_patterns, 4);
  EXPECT_NEAR(PeakOf(1), 15.0f, 1e-4);
  EXPECT_TRUE(lf::prf_dir_listed);
  EXPECT_EQ(lf::prf_dir_count, 3);
  EXPECT_EQ(lf::series_index, 1);
  const std::vector<int> buttons = kt::ToolbarButtons(0);
  EXPECT_NE(std::find(buttons.begin(), buttons.end(), 2016), buttons.end()) << "the series' buttons are shown";

  std::size_t logged = LogSize();
  Run(2015);
  EXPECT_EQ(LogSize(), logged) << "no file before the first: nothing, not even a log line";
  for (const int k : {2, 3}) {
    logged = LogSize();
    Run(2016);
    EXPECT_EQ(lf::series_index, k);
    EXPECT_NEAR(PeakOf(1), peaks[k - 1], 1e-4);
    const std::string log = Log().substr(logged);
    EXPECT_NE(log.find("> Load next PRF file"), std::string::npos) << log;
    EXPECT_NE(log.find("          format   : 101"), std::string::npos) << log;
    EXPECT_NE(log.find("          file name: " + (dir_ / "series" / ("run" + std::to_string(k) + ".prf")).string()),
              std::string::npos)
        << log;
  }
  logged = LogSize();
  Run(2016);
  EXPECT_EQ(LogSize(), logged) << "no file after the last";
  Run(2015);
  EXPECT_NEAR(PeakOf(1), 20.0f, 1e-4);

  // The file shown changes on disk: its reload draws it in the window it had.
  lz::zoom_on = true, lz::plot_x_min = 18.0f, lz::plot_x_max = 24.0f;
  WriteProfile("series/run2.prf", 22.0);
  Run(703);
  ASSERT_EQ(lp::nb_patterns, 4);
  EXPECT_NEAR(PeakOf(1), 22.0f, 1e-4);
  EXPECT_EQ(lz::plot_x_min, 18.0f);
  EXPECT_EQ(lz::plot_x_max, 24.0f);

  // A file of the folder gone: the plot is reset and the series moved on.
  fs::remove(dir_ / "series" / "run3.prf");
  const std::vector<std::string> shown = Run(2016, {{.kind = kt::RespondBox}});
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_NE(shown[0].find("doesn't exist"), std::string::npos) << shown[0];
  EXPECT_EQ(lp::nb_patterns, 0);
  EXPECT_EQ(lf::series_index, 3);
}

TEST_F(LumeoProgramTest, TheBlocksOfAPowderCifFileAreSteppedThrough) {
  Start();
  std::string text = "data_global\n_pd_block_diffractogram_id\n first\n second\n third\n\n";
  const char* titles[] = {"first", "second", "third"};
  for (int b = 0; b < 3; ++b) {
    text += "data_" + std::string(titles[b]) + "\n_pd_block_id " + titles[b] +
            "\n_diffrn_radiation_wavelength 1.5406\nloop_\n_pd_proc_2theta_corrected\n_pd_proc_intensity_total\n"
            "_pd_calc_intensity_total\n";
    for (int i = 0; i < 5; ++i) text += std::to_string(10 + i) + " " + std::to_string(i == b + 1 ? 500 : 100) + " 90\n";
    text += "\nloop_\n _refln_index_h\n _refln_index_k\n _refln_index_l\n _pd_refln_phase_id\n _refln_F_squared_meas\n"
            " _refln_F_squared_calc\n _refln_phase_calc\n _refln_d_spacing\n 1 0 0 1 10.0 11.0 0.0 5.0\n\n";
  }
  std::ofstream(dir_ / "blocks.cif") << text;
  Plot("blocks.cif", 105);
  ASSERT_TRUE(lf::multi_pattern_series);
  ASSERT_EQ(lf::series_count, 3);
  EXPECT_EQ(lf::plot_title, "first");
  Run(2016);
  EXPECT_EQ(lf::series_index, 2);
  EXPECT_EQ(lf::plot_title, "second");
  EXPECT_EQ(PeakOf(1), 12.0f);
  Run(2016);
  EXPECT_EQ(lf::plot_title, "third");
  Run(2015);
  EXPECT_EQ(lf::series_index, 2);
  EXPECT_EQ(lf::plot_title, "second");
}

// The window of the file names lists each pattern read by its number and its file name; a second
// 804 closes it.
TEST_F(LumeoProgramTest, TheFileNamesWindowListsThePatternsByTheirFiles) {
  Start();
  Plot();
  WritePattern("b.dat", 20.0, 0.05, 101, 23.0);
  lf::open_chosen_file(101, (dir_ / "b.dat").string(), 1);
  ASSERT_EQ(lp::nb_patterns, 2);
  Run(804);
  ASSERT_NE(skt::WindowWidget(lmo_info::filenames_window), nullptr);
  EXPECT_EQ(skt::TextLines(lmo_info::filenames_window),
            (std::vector<std::string>{"", "> List of data filenames :", "", "     1. pattern.dat", "     2. b.dat"}));
  Run(804);
  EXPECT_EQ(lmo_info::filenames_window, 0);
}

// ---------------------------------------------------------------- peaks, reloads, ticks, scans

TEST_F(LumeoProgramTest, TheCancelledPeakListTakesOnlyItsOwnCurve) {
  Start();
  Plot();
  Run(401, {}, {{.clicks = {16}}});  // the thresholds as they are
  ASSERT_TRUE(lmo_peak::peak_list_on);
  ASSERT_EQ(lp::nb_patterns, 2) << "the peaks as a curve of their own";
  Run(419);
  EXPECT_EQ(lp::nb_patterns, 1);
  EXPECT_FALSE(lmo_peak::peak_list_on);
  for (const int id : {113, 417, 418, 419}) EXPECT_FALSE(kt::MenuState(0, id).enabled) << id;
  // Two patterns of data and no peaks: both stay.
  WritePattern("b.dat", 20.0, 0.05, 101, 23.0);
  lf::open_chosen_file(101, (dir_ / "b.dat").string(), 1);
  ASSERT_EQ(lp::nb_patterns, 2);
  Run(419);
  EXPECT_EQ(lp::nb_patterns, 2);
}

// The two list windows of the automatic peak search: each with its title, a blank line, its heading and one line per point in its columns (the point's number, then each value in 14
// columns), as the lists of the mouse modes write them.
TEST_F(LumeoProgramTest, TheListsOfTheAutomaticPeakSearchHaveTheirHeadingsAndColumns) {
  Start();
  Plot();
  Run(401, {}, {{.clicks = {16}}});  // the thresholds as they are
  ASSERT_TRUE(lmo_peak::peak_list_on);
  const struct {
    int window;
    const char *title, *heading, *layout;
    int values;
  } lists[] = {
      {lmo_info::background_window, "Background points:", "!         background_position   background_value",
       "(2X,I3,2(2X,F12.5))", 2},
      {lmo_info::points_window, "Automatic peaks search results:",
       "! peak    peak_position   peak_intensity   background", "(2X,I3,3(2X,F12.5))", 3},
  };
  for (const auto& list : lists) {
    SCOPED_TRACE(list.title);
    const QWidget* window = skt::WindowWidget(list.window);
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->windowTitle().toStdString(), list.title);
    const std::vector<std::string> lines = skt::TextLines(list.window);
    ASSERT_GE(lines.size(), 3u);
    EXPECT_EQ(lines[0].find_first_not_of(' '), std::string::npos) << lines[0];
    EXPECT_EQ(lines[1], list.heading);
    for (std::size_t k = 2; k < lines.size(); ++k) {
      std::istringstream words(lines[k]);
      int n = 0;
      double v[3] = {};
      words >> n;
      for (int c = 0; c < list.values; ++c) words >> v[c];
      const std::string again = list.values == 2
                                    ? runtime_format::format_line(list.layout, n, v[0], v[1])
                                    : runtime_format::format_line(list.layout, n, v[0], v[1], v[2]);
      EXPECT_EQ(lines[k], again);
      EXPECT_EQ(n, static_cast<int>(k) - 1);
    }
  }
}

TEST_F(LumeoProgramTest, TheDataFileIsReloadedWithItsExcludedRegions) {
  Start();
  Plot();
  lmo_box::nb_excluded_regions = 1;
  lp::angle_min_zone_exclue(1) = 21.0f, lp::angle_max_zone_exclue(1) = 21.5f;
  WritePattern("pattern.dat", 20.0, 0.05, 101, 24.0);  // the file changed meanwhile
  Run(613);
  ASSERT_EQ(lp::nb_patterns, 1);
  EXPECT_NEAR(PeakOf(1), 24.0f, 1e-4);
  ASSERT_EQ(lmo_box::nb_excluded_regions, 1);
  EXPECT_EQ(lp::angle_min_zone_exclue(1), 21.0f);
  EXPECT_EQ(lp::angle_max_zone_exclue(1), 21.5f);
}

TEST_F(LumeoProgramTest, TheTickPositionsPlaceTheDifferenceCurveAnew) {
  Start();
  WriteProfile("one.prf", 20.0);
  Plot("one.prf", 101);
  ASSERT_EQ(lp::nb_patterns, 4);
  const QImage before = skt::GrabCanvas(mm::main_window);
  // Shift 20, interval 1, difference shift 0.5 (edit items 2, 4, 6; OK item 7).
  Run(705, {}, {{.texts = {{2, "20"}, {4, "1"}, {6, "0.5"}}, .clicks = {7}}});
  EXPECT_EQ(lp::prf_diff_shift, 0.5f);
  // The difference curve lies below the curves by a fifth of their range, widened by the shift.
  float low = 1.0e9f, high = -1.0e9f;
  for (const int k : {1, 2})
    for (int i = 1; i <= lp::nombre_de_points(1); ++i)
      if (lp::X(i, k) > lz::plot_x_min && lp::X(i, k) < lz::plot_x_max)
        low = std::min(low, static_cast<float>(lp::Y(i, k))), high = std::max(high, static_cast<float>(lp::Y(i, k)));
  const float offset = std::fabs(low - 0.2f * (high - low) * (1.0f + 0.5f * 1));
  EXPECT_NEAR(lp::Y(1, 3), lp::Y(1, 1) - lp::Y(1, 2) - offset, 1e-2);
  EXPECT_NE(skt::GrabCanvas(mm::main_window), before) << "drawn anew";

  // A profile of two phases: the difference lies lower by the shift once more, and the ticks of the
  // second phase one interval below those of the first.
  std::string two = "IGOR\nWAVES     TwoTheta,       Iobs,   Icalc,  Diff\nBEGIN\n";
  for (int i = 0; i < 4; ++i)
    two += std::to_string(30.0 + i) + " " + std::to_string(10.0 + 10 * i) + " 9.0 1.0\n";
  two += "END\n";
  for (int phase : {1, 2}) {
    two += "WAVES     Phase" + std::to_string(phase) + ", tik" + std::to_string(phase) + "\nBEGIN\n";
    for (int k = 0; k < 3; ++k) two += std::to_string(30.5 + k) + " -20\n";
    two += "END\n";
  }
  std::ofstream(dir_ / "two.prf") << two;
  Plot("two.prf", 101);
  ASSERT_EQ(lp::nb_patterns, 4);
  Run(705, {}, {{.texts = {{2, "20"}, {4, "1"}, {6, "0.5"}}, .clicks = {7}}});
  low = 1.0e9f, high = -1.0e9f;
  for (const int k : {1, 2})
    for (int i = 1; i <= lp::nombre_de_points(1); ++i)
      if (lp::X(i, k) > lz::plot_x_min && lp::X(i, k) < lz::plot_x_max)
        low = std::min(low, static_cast<float>(lp::Y(i, k))), high = std::max(high, static_cast<float>(lp::Y(i, k)));
  const float range = high - low;
  EXPECT_NEAR(lp::Y(2, 3), lp::Y(2, 1) - lp::Y(2, 2) - std::fabs(low - 0.2f * range * (1.0f + 0.5f * 2)), 1e-2);
  ASSERT_EQ(lp::nombre_de_points(4), 6);
  EXPECT_NEAR(lp::Y(1, 4), low - range / 20.0f, 1e-3) << "phase 1";
  EXPECT_NEAR(lp::Y(6, 4), low - 2.0f * range / 20.0f, 1e-3) << "phase 2";
}

TEST_F(LumeoProgramTest, TheReflectionButtonsStepThroughTheScansOfAFile) {
  Start();
  std::string file = "a comment line\n";
  for (int s = 1; s <= 3; ++s) {
    file += "FILE scan" + std::to_string(s) + "\ncomment\n10 points\nline 3\nscan type: 1\nline 5\nline 6\n0 0 0 0 " +
            std::to_string(s) + " 0 0\n";
    for (int i = 0; i < 10; ++i) file += std::to_string(1000 + 10 * i) + " 0 0 0 " + std::to_string(s) + "\n";
  }
  std::ofstream(dir_ / "scans.2m5") << file;
  Plot("scans.2m5", 57);
  ASSERT_EQ(lp::nb_patterns, 3);
  ASSERT_EQ(lf::num_file_on_screen, 1);
  Run(2014);
  EXPECT_EQ(lf::num_file_on_screen, 2);
  EXPECT_EQ(lp::trace_pattern(2), 1);
  EXPECT_EQ(lp::trace_pattern(1), 0);
  Run(2013);
  EXPECT_EQ(lf::num_file_on_screen, 1);
}

// The Edit a file commands: with the help files on, the guide of the program that reads the kind
// edited is shown beside the editor (the refinement program's from the working folder when QUARVEL
// is not set, the others from the docs folder of the LUMEO folder); a control file edited gives its
// cell, wavelength and space group to the crystallographic tools.
TEST_F(LumeoProgramTest, AFileEditedShowsTheGuideOfItsKind) {
  Start();
  setenv("PATH", "", 1);  // the editor is not started
  lp::help_files = true;
  fs::create_directories(dir_ / "docs");
  for (const fs::path& guide : {dir_ / "quarvel.ins", dir_ / "docs" / "treor.ins", dir_ / "docs" / "overlatt.ins"})
    std::ofstream(guide) << "the guide\n";
  std::ofstream(dir_ / "job.pcr") << "COMM job\n"
                                     "!     a          b         c        alpha      beta       gamma\n"
                                     "     8.480000   5.398000   6.958000  90.000000  90.000000  90.000000\n"
                                     "! Lambda1\n 1.909000\n"
                                     "P n m a                  <--Space group symbol\n";
  for (const char* file : {"job.inp", "job.sat"}) std::ofstream(dir_ / file) << "x\n";
  const struct {
    int command;
    const char* file;
    std::string title;
  } cases[] = {{904, "job.pcr", "Quarvel user's guide: quarvel.ins"},
               {907, "job.inp", "WinTREOR90 user's guide: " + (dir_ / "docs" / "treor.ins").string()},
               {909, "job.sat", "Overlatt user's guide: " + (dir_ / "docs" / "overlatt.ins").string()}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.command);
    const auto before = QApplication::topLevelWidgets();
    Run(c.command, {{.kind = kt::RespondFile, .paths = {(dir_ / c.file).string()}}});
    bool shown = false;
    for (QWidget* widget : QApplication::topLevelWidgets())
      shown |= widget->isVisible() && widget->windowTitle().toStdString() == c.title;
    EXPECT_TRUE(shown) << c.title;
  }
  EXPECT_FLOAT_EQ(read_pcr::hkl_gen_module.cell[1], 5.398f);
  EXPECT_FLOAT_EQ(read_pcr::hkl_gen_module.wavelength, 1.909f);
  EXPECT_EQ(read_pcr::hkl_gen_module.space_group_symbol, "P n m a");
  lp::help_files = false;
  setenv("PATH", "/usr/bin:/bin", 1);
}

// The graphic exports of the menu write their file, say so and offer its viewer, which opens the
// file just written: the bitmap, the HPGL and the PostScript files.
TEST_F(LumeoProgramTest, AGraphicExportOffersItsViewerOnTheFileWritten) {
  Start();
  const std::string recorder = (dir_ / "viewer").string();
  std::ofstream(recorder) << "#!/bin/sh\nprintf '%s\\n' \"$@\" > \"$0.args\"\n";
  fs::permissions(recorder, fs::perms::owner_all);
  const struct {
    int command;
    const char* file;
    const char* key;
    const char* question;
  } exports[] = {{134, "plot.BMP", "BMPVIEWER", "Launch the BMP viewer ?"},
                 {133, "plot.HGL", "HGLVIEWER", "Launch the HGL viewer ?"},
                 {132, "plot.EPS", "POSTSCRIPTVIEWER", "Launch the PostScript viewer ?"}};
  for (const auto& e : exports) {
    SCOPED_TRACE(e.file);
    Plot();
    ls::system_applications[e.key] = recorder;
    fs::remove(recorder + ".args");
    // The PostScript and HPGL exports ask the page's orientation first (kept: OK).
    std::vector<skt::ItemAnswer> answers;
    if (e.command != 134) answers.push_back({.clicks = {3}});
    answers.push_back({.clicks = {2}});  // Yes
    const std::vector<std::string> boxes =
        Run(e.command, {{.kind = kt::RespondFile, .paths = {(dir_ / e.file).string()}}}, answers);
    ASSERT_TRUE(fs::exists(dir_ / e.file));
    ASSERT_FALSE(dialogs_.empty());
    if (e.command != 134) { EXPECT_EQ(dialogs_.front().title, "      Orientation"); }
    EXPECT_EQ(dialogs_.back().title, "Lumeo");
    EXPECT_EQ(dialogs_.back().texts[0], e.question);
    std::string args;
    for (int i = 0; i < 250 && args.empty(); ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
      args = suite_testing::read_file(recorder + ".args");
    }
    EXPECT_EQ(args, (dir_ / e.file).string() + "\n");
  }
  // The upper half of a portrait page unless the orientation dialog turns it.
  EXPECT_NE(suite_testing::read_file(dir_ / "plot.EPS").find("%%portrait orientation"), std::string::npos);
  Run(132, {{.kind = kt::RespondFile, .paths = {(dir_ / "turned.EPS").string()}}}, {{.clicks = {1, 3}}, {.clicks = {3}}});
  EXPECT_NE(suite_testing::read_file(dir_ / "turned.EPS").find("%%landscape orientation"), std::string::npos);
}

// With the error bars on, the PostScript export draws them after the curves at the curve's pen
// width: one bar per point, as tall as twice its deviation on the page's Y scale, capped by ticks
// 4 points wide at both ends. On the square-root scale the deviation is the one of that scale,
// half the width that Y +- sigma takes on it: the bars stand in the proportions of these, as
// the points stand in those of the square roots.
TEST_F(LumeoProgramTest, ThePostScriptExportDrawsTheErrorBarsShown) {
  Start();
  std::ofstream(dir_ / "EB.XY") << "1 0 5\n2 50 3\n3 100 4\n";
  Plot("EB.XY", 1);
  Run(213);
  ASSERT_TRUE(lmo_plot::error_bars_on);
  const double ys[] = {0.0, 50.0, 100.0}, sigmas[] = {5.0, 3.0, 4.0};
  const auto root = [](double y) { return y > 0.0 ? std::sqrt(y) : -std::sqrt(-y); };
  for (const bool square_root : {false, true}) {
    SCOPED_TRACE(square_root ? "square root" : "linear");
    if (square_root) Run(304);
    const fs::path file = dir_ / (square_root ? "EB_sqrt.EPS" : "EB.EPS");
    Run(132, {{.kind = kt::RespondFile, .paths = {file.string()}}}, {{.clicks = {3}}});
    const std::string page = suite_testing::read_file(file);
    const std::string pen = "\n 0.5 setlinewidth\n";
    const auto width = page.rfind(pen);
    ASSERT_NE(width, std::string::npos) << page;
    std::istringstream bars(page.substr(width + pen.size()));
    std::vector<std::array<double, 4>> segments;  // x1 y1 x2 y2
    for (std::string move, draw; std::getline(bars, move) && move != "stroke" && std::getline(bars, draw);) {
      std::array<double, 4> v{};
      std::string m, l;
      ASSERT_TRUE(std::istringstream(move) >> v[0] >> v[1] >> m && m == "moveto") << move;
      ASSERT_TRUE(std::istringstream(draw) >> v[2] >> v[3] >> l && l == "lineto") << draw;
      segments.push_back(v);
    }
    ASSERT_EQ(segments.size(), 9u) << page.substr(width);
    // The page's height of one unit of the scale, from the middles of the first and last bars.
    const auto middle = [&](int p) { return 0.5 * (segments[3 * p][1] + segments[3 * p][3]); };
    const auto scaled = [&](double y) { return square_root ? root(y) : y; };
    const double scale = (middle(2) - middle(0)) / (scaled(ys[2]) - scaled(ys[0]));
    EXPECT_GT(scale, 0.0);
    for (int p = 0; p < 3; ++p) {
      const auto& bar = segments[3 * p];
      const double deviation = 0.5 * (scaled(ys[p] + sigmas[p]) - scaled(ys[p] - sigmas[p]));
      EXPECT_NEAR(bar[0], bar[2], 0.01) << p;
      EXPECT_NEAR(middle(p) - middle(0), (scaled(ys[p]) - scaled(ys[0])) * scale, 0.03) << p;
      EXPECT_NEAR(bar[3] - bar[1], 2.0 * deviation * scale, 0.03) << p;
      for (const auto& cap : {segments[3 * p + 1], segments[3 * p + 2]}) {
        EXPECT_NEAR(cap[2] - cap[0], 4.0, 0.01) << p;
        EXPECT_NEAR(cap[0] + 2.0, bar[0], 0.01) << p;
      }
      EXPECT_NEAR(segments[3 * p + 1][1], bar[3], 0.01) << p;
      EXPECT_NEAR(segments[3 * p + 2][1], bar[1], 0.01) << p;
    }
  }
}

// The frame's look chosen in its dialogs is what the plot shows: the grid lines across the frame,
// the graduation labels of an axis left out, a side of the frame left out.
TEST_F(LumeoProgramTest, TheGridTheLabelsAndTheFrameSidesChosenAreDrawn) {
  Start();
  Plot();
  const auto dark = [](const QImage& image, QRectF area) {
    int n = 0;
    for (int y = static_cast<int>(area.top()); y < static_cast<int>(area.bottom()); ++y)
      for (int x = static_cast<int>(area.left()); x < static_cast<int>(area.right()); ++x)
        n += qGray(image.pixel(x, y)) < 100;
    return n;
  };
  const QImage plain = skt::GrabCanvas(mm::main_window).convertToFormat(QImage::Format_RGB32);
  const double w = plain.width(), h = plain.height();
  const QRectF inside(lmo_grad::frame_left * w + 4, lmo_grad::frame_top * h + 4,
                      (lmo_grad::frame_right - lmo_grad::frame_left) * w - 8,
                      (lmo_grad::frame_bottom - lmo_grad::frame_top) * h - 8);
  const QRectF below(lmo_grad::frame_left * w, lmo_grad::frame_bottom * h + 3, inside.width(), 0.05 * h);
  const QRectF bottom_side(inside.left(), lmo_grad::frame_bottom * h - 1, inside.width(), 3);
  Run(307, {}, {{.clicks = {1, 2, 3}}});  // X and Y grids
  EXPECT_GT(dark(skt::GrabCanvas(mm::main_window).convertToFormat(QImage::Format_RGB32), inside),
            dark(plain, inside) + inside.width()) << "grid lines across the frame";
  Run(307, {}, {{.clicks = {1, 2, 3}}});
  Run(806, {}, {{.clicks = {1, 3}}});  // no X labels
  EXPECT_LT(dark(skt::GrabCanvas(mm::main_window).convertToFormat(QImage::Format_RGB32), below),
            dark(plain, below) / 4) << "the X labels left out";
  Run(806, {}, {{.clicks = {1, 3}}});
  Run(316, {}, {{.clicks = {28, 32}}});  // no bottom side
  EXPECT_LT(dark(skt::GrabCanvas(mm::main_window).convertToFormat(QImage::Format_RGB32), bottom_side),
            dark(plain, bottom_side) / 4) << "the bottom side left out";
  Run(316, {}, {{.clicks = {28, 32}}});
}

// A single-crystal result file plotted as F2calc against F2obs is drawn in a square frame with the
// diagonal F2calc = F2obs in red; a reset brings back the frame of the settings.
TEST_F(LumeoProgramTest, AnF2PlotOfASingleCrystalResultIsSquareWithItsDiagonal) {
  Start();
  std::string text = "title\n Sinthet/lamb       Gobs        Gcal      Sigma     DIF/Sigma  h   k   l   iv\n";
  char line[128];
  for (int i = 1; i <= 50; ++i) {
    // F2calc well below F2obs, so that the points keep off the diagonal.
    std::snprintf(line, sizeof line, "%12.5f%12.2f%12.2f%12.2f%12.2f%4d%4d%4d\n", 0.01f * i, 100.0f + 20 * i,
                  0.6f * (100.0f + 20 * i), 2.0f, 0.5f, 1, 0, i);
    text += line;
  }
  std::ofstream(dir_ / "sx.prf") << text;
  {
    skt::ItemResponder plot_type({{.clicks = {4, 10}}, {.clicks = {5}}});  // format 101, then F2calc = F2obs
    kt::Responder file({{.kind = kt::RespondFile, .paths = {(dir_ / "sx.prf").string()}}});
    lumeo_commands::rw_control(103, mm::main_window, 0, 0);
    skt::DispatchPending();
  }
  ASSERT_EQ(lp::nb_patterns, 1) << lp::message;
  EXPECT_FLOAT_EQ(lmo_grad::frame_right - lmo_grad::frame_left, 0.5f);
  const QImage plot = skt::GrabCanvas(mm::main_window).convertToFormat(QImage::Format_RGB32);
  // The red diagonal: red pixels near the frame's lower left and upper right corners.
  const auto red_near = [](const QImage& plot, double fx, double fy) {
    const int cx = static_cast<int>(fx * plot.width()), cy = static_cast<int>(fy * plot.height());
    for (int y = cy - 6; y <= cy + 6; ++y)
      for (int x = cx - 6; x <= cx + 6; ++x)
        if (plot.valid(x, y) && plot.pixel(x, y) == qRgb(255, 0, 0)) return true;
    return false;
  };
  const double middle_x = (lmo_grad::frame_left + lmo_grad::frame_right) / 2;
  const double middle_y = (lmo_grad::frame_top + lmo_grad::frame_bottom) / 2;
  EXPECT_TRUE(red_near(plot, middle_x, middle_y)) << "the diagonal through the frame's middle";
  // The line can be left out from its menu entry.
  ASSERT_EQ(mm::menu_item(707)->state, second_kit::MenuItemEnabled);
  Run(707);
  EXPECT_FALSE(red_near(skt::GrabCanvas(mm::main_window).convertToFormat(QImage::Format_RGB32), middle_x, middle_y))
      << "the diagonal left out";
  Run(127);
  Plot();
  EXPECT_FLOAT_EQ(lmo_grad::frame_right - lmo_grad::frame_left, lp::frame_width);
}

// A reset clears the line fit's parameters: after a peak search, whose peaks are the start of a
// profile fit, and a fit from a parameter file given up, the single-peak fit of a new plot starts
// from its own model and converges.
TEST_F(LumeoProgramTest, AResetClearsTheLineFitsParameters) {
  Start();
  Plot();
  Run(401, {}, {{.clicks = {16}}});
  Plot();
  Run(614);  // the parameter file's dialog cancelled
  Plot();
  const std::vector<std::string> boxes = Run(616);
  ASSERT_FALSE(boxes.empty());
  EXPECT_EQ(boxes.back(), "Lumeo message: profile fitting|Convergence Reached!");
  // The background points of the last plot are forgotten with it: data - background on a new
  // plot searches its own.
  Run(621, {}, {{.clicks = {3}}, {.clicks = {6}}});  // automatic, the thresholds as they are
  ASSERT_GT(lmo_mous::nb_background_points, 0);
  Plot();
  EXPECT_EQ(lmo_mous::nb_background_points, 0);
  EXPECT_TRUE(Run(622, {}, {{.clicks = {3}}}).empty());  // linear
  EXPECT_EQ(lp::extra_pattern, 1) << "the data - background curve";
}

}  // namespace
