// The 2-D detector viewer opened from the root window's File menu and driven as a user drives it:
// the instrument chosen, a numor of one spot read from the data store, the picture in the five
// contour styles, the h, k, l readout under the spot, the reciprocal-space cut through it, the
// cross section, the omega scan, the zoom; and the main window's geometry given back however the
// viewer ends.
#include <QImage>
#include <QTimer>

#include <cmath>
#include <cstdlib>
#include <functional>
#include <sstream>
#include <stdexcept>
#include <tuple>

#include "det2d_test_numor.h"
#include "lumq_det2d.h"
#include "lumq_graph_modes.h"
#include "lumq_preferences.h"
#include "lumq_preferences_dialog.h"
#include "plotter_fixture.h"
#include "runtime_format.h"

namespace {

namespace d2 = lumq_det2d;
namespace lgr = lumq_graphics;
namespace gt = gui::testing;
using namespace plotter_testing;
using Responses = std::vector<gui::testing::Response>;

// Runs each step once the one before has taken effect (its condition holds), 5 s at most each.
class Script {
 public:
  // A step with no condition of its own counts as done at once, so the step after it starts on the
  // following tick, not in the same call.
  struct Step {
    std::function<void()> act;
    std::function<bool()> done = [] { return true; };
  };
  // Starting the timer here is enough: the ticks arrive once an event loop runs, which happens
  // inside command(40169). A script must therefore be built before that command is issued, and
  // must outlive it.
  explicit Script(std::vector<Step> steps) : steps_(std::move(steps)) {
    QObject::connect(&timer_, &QTimer::timeout, [this] { tick(); });
    timer_.start(5);
  }
  // 0 when every step ran and took effect, else the number (from 1) of the step that did not.
  // The last step may end the viewer before the timer comes round again: its effect holding is
  // enough.
  std::size_t failed_step() const {
    // The last step's condition may be evaluated here after the viewer has gone, so it must not
    // need an open window. An empty script is not counted as done by this clause; it needs one
    // tick to set ran_all_.
    if (ran_all_ || (!failed_ && next_ == steps_.size() && !steps_.empty() && steps_.back().done())) return 0;
    // A step that timed out has its number in failed_. Otherwise the viewer ended early: if two of
    // four steps had been started by then, next_ is 2 and the result is 3, the first step that
    // never began.
    return failed_ ? failed_ : next_ + 1;
  }

 private:
  // One tick starts at most one step. next_ counts the steps started so far, so steps_[next_ - 1]
  // is the one whose effect is awaited and steps_[next_] is the one to start.
  void tick() {
    if (ran_all_ || failed_) return;
    if (next_ > 0 && !steps_[next_ - 1].done()) {
      // At one tick every 5 ms, 1000 ticks without the effect make the 5 s limit. The count starts
      // again at zero whenever a condition holds, so a slow step takes nothing from the time of
      // the next.
      if (++waited_ < 1000) return;
      // A step whose effect never comes ends the viewer, so that the test reports it.
      failed_ = next_;
      // Closing the viewer is what lets the pending command return. Without it a missed step would
      // leave the test waiting in the event loop for good.
      if (d2::Det2D_Win != 0) gt::RequestClose(d2::Det2D_Win);
      return;
    }
    waited_ = 0;
    if (next_ == steps_.size()) {
      ran_all_ = true;
      return;
    }
    // next_ is advanced before the action runs. An action may open a message box or dialog with an
    // event loop of its own, in which the timer keeps ticking; the nested tick then sees this step
    // as started and does not run it twice.
    steps_[next_++].act();
  }
  std::vector<Step> steps_;
  std::size_t next_ = 0, failed_ = 0;
  bool ran_all_ = false;
  int waited_ = 0;
  QTimer timer_;
};

// The pictures go to SCREENSHOT_DIR when that variable is set, so that they can be looked at after
// the run, else into the scratch folder of the tests. The folder itself is not created here.
std::string shots_dir() {
  const char* keep = std::getenv("SCREENSHOT_DIR");
  return keep ? std::string(keep) + "/" : suite_testing::scratch_path().string() + "/";
}

// Gives every test a small data store on disk with one numor, 123456, and puts the global state of
// the viewer back afterwards. The tests share one pattern: build the steps, start a Script, queue
// the answers to the boxes in a Responder, then issue command 40169, which returns once the viewer
// has ended.
class Detector2D : public Plotter {
 protected:
  // The store and both environment variables are in place before start(), so the program finds
  // them from its first look. The preferences and the plot area are saved after start(), because
  // the values to restore are those of a started program.
  void SetUp() override {
    Plotter::SetUp();
    const fs::path store = suite_testing::scratch_path() / "store";
    fs::create_directories(store / "data" / "J1");
    std::ofstream(store / "data" / "J1" / "123456") << det2d_testing::spot_numor_text();
    // A name that is not a number, next to the numor: the listing of the folder has to pass over
    // it, and a test below expects a numor count of 1.
    std::ofstream(store / "data" / "J1" / "notes.txt") << "not a numor\n";
    // The search of the data store looks in the instrument's folder by its name in lower case, in
    // the sub-folder of the numor's second digit.
    fs::create_directories(store / "data" / "j1" / "j1_2");
    // The same numor lies in two places: data/J1 is the folder that is listed, and j1/j1_2 is
    // where the search by number looks, 2 being the second digit of 123456.
    fs::copy_file(store / "data" / "J1" / "123456", store / "data" / "j1" / "j1_2" / "123456");
    setenv("VESTRANDDATA", (store.string() + "/").c_str(), 1);
    setenv("TMP", suite_testing::scratch_path().c_str(), 1);
    start();
    saved_prefs_ = lumq_preferences::Prefs;
    saved_area_ = {lgr::Area_X1, lgr::Area_Y1, lgr::Area_X2, lgr::Area_Y2};
  }
  void TearDown() override {
    // These are globals of the process, so a contour style or a preferences hook set by one test
    // would otherwise reach the next one.
    lumq_preferences::Prefs = saved_prefs_;
    // The plot area as the program started: a test may set its own before a viewer opens.
    std::tie(lgr::Area_X1, lgr::Area_Y1, lgr::Area_X2, lgr::Area_Y2) = saved_area_;
    d2::Det2D_Preferences = nullptr;
    unsetenv("VESTRANDDATA");
    unsetenv("TMP");
    Plotter::TearDown();
  }

  // WDialogGetString names no dialog, so the panel is selected first. A step that has just worked
  // on another dialog must select that one again after a call of this function.
  static std::string field(int id) {
    std::string text;
    gui::WDialogSelect(d2::Panel_Dialog);
    gui::WDialogGetString(id, text);
    return text;
  }
  // The pane's pixel of a point of the picture shown.
  static QPointF pixel_of(double x, double y) {
    // Goes from picture coordinates to graph units, then to a fraction of the pane. The vertical
    // fraction is turned round because graph units grow upwards and widget pixels downwards: gy =
    // 0 gives the bottom edge, gy = Units_Height gives 0. The result depends on the present zoom
    // and mode, so the steps call it when they run, not when they are built.
    double gx = 0, gy = 0;
    gui::IPgUnitsToGrUnits(x, y, gx, gy);
    QWidget* pane = gt::WindowWidget(d2::Det2D_Pane[1]);
    return {gx / lgr::Units_Width * pane->width(), (1.0 - gy / lgr::Units_Height) * pane->height()};
  }
  static void grab(const std::string& name) {
    gt::WindowWidget(d2::Det2D_Win)->grab().save(QString::fromStdString(shots_dir() + name));
  }
  // The steps that choose J1 and read the numor of the data store.
  static std::vector<Script::Step> read_numor() {
    // Option 3 of the instrument menu is J1. The data folder appearing in field 1579 shows that
    // the choice was taken; only then is the read button pressed, and the drawn picture ends the
    // second step.
    return {{[] { gt::ChooseOption(d2::Panel_Dialog, 1577, 3); }, [] { return !field(1579).empty(); }},
            {[] { gt::PressButton(d2::Panel_Dialog, 1584); }, [] { return d2::Det2D_Drawn; }}};
  }

  lumq_preferences::Graph_Preferences saved_prefs_;
  std::tuple<double, double, double, double> saved_area_;
};

// Collects everything through references while the viewer runs and checks it after the viewer has
// closed. The locals captured by the steps are declared before the script and so outlive it.
TEST_F(Detector2D, ReadsANumorDrawsItAndReadsTheSpotsMillerIndices) {
  lgr::Area_X1 = 0.1;  // the viewer makes its left margin equal to the lower one
  std::vector<Script::Step> steps = read_numor();
  std::vector<std::string> seen;
  std::array<float, 3> readout{};
  int max_frame = 0;
  // Indexed by the contour style, 1 to 5; element 0 stays unused.
  std::array<int, 6> coloured{};
  // The picture in each contour style.
  for (int type = 1; type <= 5; ++type) {
    // The style is captured by value, because the loop variable is long gone when the step runs.
    // The style is written straight into the preferences and the menu command then makes the pane
    // draw again.
    steps.push_back({[type] {
      lumq_preferences::Prefs.C2D_Type = type;
      gt::TriggerCommand(d2::Det2D_Pane[1], 40183);
    }});
    // Once redrawn: the pixels that are neither fore- nor background, black nor white.
    steps.push_back({[type, &coloured] {
      // Grabbing is a step of its own, so the event loop turns at least once between the redraw
      // command and the picture taken.
      grab("detector2d_style" + std::to_string(type) + ".png");
      const QImage im = gt::WindowWidget(d2::Det2D_Pane[1])->grab().toImage();
      int n = 0;
      // Every second pixel in both directions is looked at, a quarter of the picture. The
      // comparison adds 1 for each pixel that has a colour of the contours.
      for (int y = 0; y < im.height(); y += 2)
        for (int x = 0; x < im.width(); x += 2) {
          const int c = colour_at(im, {x, y});
          n += c != lumq_preferences::Prefs.C2D_Fore_Colour && c != lumq_preferences::Prefs.C2D_Back_Colour &&
               c != 0xffffff && c != 0;
        }
      coloured[static_cast<std::size_t>(type)] = n;
    }});
  }
  std::string not_whole;
  steps.push_back({[&] {
                     // Read before any frame button is pressed, so it shows which frame the viewer
                     // picks by itself after a read: 11, the one with the spot.
                     max_frame = d2::Current_Frame;
                     seen.push_back(d2::Det2D_Title);
                     // The numor's header (32 characters), title and reflection show whole.
                     for (const int id : {1587, 1588, 1641})
                       if (!gt::FieldShownWhole(165, id)) not_whole += " " + std::to_string(id) + " \"" + gt::FieldText(165, id) + "\"";
                     gt::SendMouse(d2::Det2D_Pane[1], QEvent::MouseMove, Qt::NoButton, pixel_of(16.0, 16.0));
                   },
                   [] { return gt::StatusText(d2::Det2D_Win, 1).find("Last (h,k,l)") != std::string::npos; }});
  steps.push_back({[&] {
    // The first 20 characters are the label; h, k and l follow it. The step before waits for the
    // label to appear, so the text is not cut while it is still empty.
    std::istringstream in(gt::StatusText(d2::Det2D_Win, 1).substr(20));
    in >> readout[0] >> readout[1] >> readout[2];
    seen.push_back(gt::StatusText(d2::Det2D_Win, 2));
    gt::RequestClose(d2::Det2D_Win);
  }});
  Script script(steps);
  // One answer is queued, for the box shown on leaving the viewer.
  gui::testing::Responder responder(Responses{{.kind = gui::testing::RespondBox}});
  ASSERT_TRUE(command(40169));
  // This has to stop the test: after a missed step the values below would still be the initial
  // ones, and their failures would hide the real cause.
  ASSERT_EQ(script.failed_step(), 0u);
  EXPECT_EQ(max_frame, 11);
  EXPECT_EQ(not_whole, "");
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(latx_string_utilities::trim(seen[0]), "2D contour plot, Numor:  123456  Frame:  11");
  EXPECT_EQ(seen[1], " Int=     895.00");
  EXPECT_NEAR(readout[0], 1.0f, 0.05f);
  EXPECT_NEAR(readout[1], 2.0f, 0.05f);
  EXPECT_NEAR(readout[2], 3.0f, 0.05f);
  for (int type = 1; type <= 5; ++type) EXPECT_GT(coloured[static_cast<std::size_t>(type)], 20) << type;
  // The viewer is gone and the main window has its own margins again.
  EXPECT_EQ(d2::Det2D_Win, 0);
  EXPECT_DOUBLE_EQ(lgr::Area_X1, 0.1);
  ASSERT_FALSE(responder.seen().empty());
  EXPECT_EQ(responder.seen()[0].text, " Leaving 2D mode");
}

// Looks for the spot in reciprocal space from two sides: first the cut at constant l that holds
// the largest value, then a cut at constant h, in which l runs along the rows. Both must give l =
// 3.
TEST_F(Detector2D, ACutOfTheReciprocalGridPeaksAtTheSpot) {
  std::vector<Script::Step> steps = read_numor();
  float l_at_max = 0, h_row = 0;
  std::string title;
  steps.push_back({[] { gt::ChooseOption(d2::Panel_Dialog, 1648, 2); }, [] { return d2::Det2D_HklMap; }});
  // Button 2024 goes to the frame of the largest value, which here is a cut. The title is awaited
  // because it names the l of the cut once the picture is made.
  steps.push_back({[] { gt::PressButton(d2::Panel_Dialog, 2024); },
                   [] { return latx_string_utilities::trim(d2::Det2D_Title).find("cut at qL:") != std::string::npos; }});
  steps.push_back({[&] {
    // In this mode the frame number is an index of cuts, and Det2D_AxisL turns it into the l value
    // of the cut.
    l_at_max = d2::Det2D_AxisL(d2::Current_Frame);
    title = d2::Det2D_Title;
    grab("detector2d_reciprocal.png");
    // Along H the cut's rows are l: the largest value of the picture lies at l = 3.
    gt::ClickCheck(d2::Panel_Dialog, 1649);
    // The condition asks for both the flag and a title with qH, so the next step starts from a
    // picture that was made for the new direction, not from the old one.
    gt::PressButton(d2::Panel_Dialog, 1652);
  }, [] { return d2::Det2D_AlongH && latx_string_utilities::trim(d2::Det2D_Title).find("qH:") != std::string::npos; }});
  steps.push_back({[&] { gt::PressButton(d2::Panel_Dialog, 2024); }});
  steps.push_back({[&] {
    // The map counts from 1. The comparison is strict, so of several equal maxima the first one
    // met, row by row, is kept.
    int bi = 1, bj = 1;
    for (int j = 1; j <= d2::Det2D_Map.extent(2); ++j)
      for (int i = 1; i <= d2::Det2D_Map.extent(1); ++i)
        if (d2::Det2D_Map(i, j) > d2::Det2D_Map(bi, bj)) bi = i, bj = j;
    // The coordinate of the brightest row, which in this cut is an l value and is therefore
    // compared with 3.
    h_row = d2::Det2D_MapY(bj);
    gt::RequestClose(d2::Det2D_Win);
  }});
  Script script(steps);
  gui::testing::Responder responder(Responses{{.kind = gui::testing::RespondBox}});
  ASSERT_TRUE(command(40169));
  ASSERT_EQ(script.failed_step(), 0u);
  EXPECT_NEAR(l_at_max, 3.0f, 0.05f) << title;
  EXPECT_NEAR(h_row, 3.0f, 0.05f);

  // A second visit comes up in detector space, as its panel shows.
  std::vector<Script::Step> again = read_numor();
  // Nothing in this visit chooses a space, so the title shows what the viewer starts with,
  // although the visit before ended in a reciprocal cut.
  again.push_back({[&] {
    title = latx_string_utilities::trim(d2::Det2D_Title);
    gt::RequestClose(d2::Det2D_Win);
  }});
  // The first script is still alive and its timer goes on ticking during this visit. All its steps
  // have been started, so it does no more than mark itself as finished and does not press anything
  // in the second viewer.
  Script second(again);
  gui::testing::Responder leaving(Responses{{.kind = gui::testing::RespondBox}});
  ASSERT_TRUE(command(40169));
  ASSERT_EQ(second.failed_step(), 0u);
  EXPECT_EQ(title, "2D contour plot, Numor:  123456  Frame:  11");
}

// Drives the three tools one after the other in one visit, each starting from the state left by
// the one before: the zoom is undone before the section line is drawn, and the omega scan follows
// while the section window is there.
TEST_F(Detector2D, SectionsOmegaScanAndZoom) {
  std::vector<Script::Step> steps = read_numor();
  float section_peak_x = 0, omega_peak = 0;
  std::array<float, 4> zoomed{};
  // Zoom: a drag from pixel (8, 8) to (24, 20).
  steps.push_back({[] { gt::SendMouse(d2::Det2D_Pane[1], QEvent::MouseButtonPress, Qt::LeftButton, pixel_of(8, 8)); },
                   [] { return d2::Det2D_RubberBand == 1; }});
  // The move between press and release drags the band as a mouse would. It has no condition; the
  // release waits for the band to be gone.
  steps.push_back({[] { gt::SendMouse(d2::Det2D_Pane[1], QEvent::MouseMove, Qt::LeftButton, pixel_of(24, 20)); }});
  steps.push_back({[] { gt::SendMouse(d2::Det2D_Pane[1], QEvent::MouseButtonRelease, Qt::LeftButton, pixel_of(24, 20)); },
                   [] { return d2::Det2D_RubberBand == 0; }});
  steps.push_back({[&] {
    // The limits are in the order left, right, lower, upper, as the checks below read them: 8, 24,
    // 8, 20. They are copied before the right click, which resets them.
    zoomed = d2::Det2D_Limits;
    // The right button shows the whole picture again; then a section line across the spot.
    gt::SendMouse(d2::Det2D_Pane[1], QEvent::MouseButtonPress, Qt::RightButton, pixel_of(12, 12));
  }, [] { return d2::Det2D_Limits[1] == 32.0f; }});
  steps.push_back({[] { gt::TriggerCommand(d2::Det2D_Pane[1], 40181); }, [] { return d2::Det2D_Tool == 1; }});
  // A level line at y = 15.5 from x = 5.2 to 25.8, so the position of its maximum can be read from
  // the x coordinate alone.
  steps.push_back({[] { gt::SendMouse(d2::Det2D_Pane[1], QEvent::MouseButtonPress, Qt::LeftButton, pixel_of(5.2, 15.5)); },
                   [] { return d2::Det2D_RubberBand == 1; }});
  steps.push_back({[] { gt::SendMouse(d2::Det2D_Pane[1], QEvent::MouseButtonRelease, Qt::LeftButton, pixel_of(25.8, 15.5)); },
                   [] { return d2::Det2D_SectionWin > 0; }});
  steps.push_back({[&] {
    int best = 1;
    // The search stops at Section_Points, the number of points of this section, and does not rely
    // on the size of the array.
    for (int i = 1; i <= d2::Section_Points; ++i)
      if (d2::Det2D_SectionVals(i) > d2::Det2D_SectionVals(best)) best = i;
    // The first index of Det2D_SectionPts picks the coordinate, 1 being x; the second is the
    // point.
    section_peak_x = d2::Det2D_SectionPts(1, best);
    grab("detector2d_section.png");
    gt::WindowWidget(d2::Det2D_SectionWin)->grab().save(QString::fromStdString(shots_dir() + "detector2d_section_window.png"));
    gt::TriggerCommand(d2::Det2D_Pane[1], 40190);
  }, [] { return d2::Det2D_Mode == 1; }});
  steps.push_back({[&] {
    int best = 1;
    // The values of the scan are numbered by frame from 1, so the index of the largest is itself
    // the frame number, 11 for this numor.
    for (int f = 1; f <= static_cast<int>(d2::Det2D_OmegaVals.size()); ++f)
      if (d2::Det2D_OmegaVals(f) > d2::Det2D_OmegaVals(best)) best = f;
    omega_peak = static_cast<float>(best);
    grab("detector2d_omega.png");
    gt::RequestClose(d2::Det2D_Win);
  }});
  Script script(steps);
  gui::testing::Responder responder(Responses{{.kind = gui::testing::RespondBox}});
  ASSERT_TRUE(command(40169));
  ASSERT_EQ(script.failed_step(), 0u);
  // The corners pass through whole screen pixels on their way back to picture coordinates, hence a
  // tolerance of 0.3 instead of equality.
  EXPECT_NEAR(zoomed[0], 8.0f, 0.3f);
  EXPECT_NEAR(zoomed[1], 24.0f, 0.3f);
  EXPECT_NEAR(zoomed[2], 8.0f, 0.3f);
  EXPECT_NEAR(zoomed[3], 20.0f, 0.3f);
  EXPECT_NEAR(section_peak_x, 15.5f, 0.5f);
  EXPECT_EQ(omega_peak, 11.0f);
  // No step closes the section window, so the viewer must have taken it down by the time it has
  // ended.
  EXPECT_EQ(d2::Det2D_SectionWin, -1);
}

// An exception thrown in the middle of a visit has to pass through the command to the caller and
// still leave the main window's plot area as it was. Both margins get values of their own first,
// so that a viewer that merely wrote its defaults would be noticed.
TEST_F(Detector2D, AViewerLeftByAFailureGivesTheMainWindowItsGeometryBack) {
  lgr::Area_X1 = 0.1;
  lgr::Area_X2 = 0.95;
  d2::Det2D_Preferences = [] { throw std::runtime_error("preferences failed"); };
  std::vector<Script::Step> steps = read_numor();
  steps.push_back({[] { gt::PressButton(d2::Panel_Dialog, 1597); }});
  Script script(steps);
  // The script's result needs no check of its own: a step that missed its effect would close the
  // viewer without the exception, and this line would fail.
  EXPECT_THROW(command(40169), std::runtime_error);
  EXPECT_EQ(d2::Det2D_Win, 0);
  EXPECT_DOUBLE_EQ(lgr::Area_X1, 0.1);
  EXPECT_DOUBLE_EQ(lgr::Area_X2, 0.95);
}

}  // namespace

namespace {

// One visit goes through the parts of the panel that take input: the list of years, the search of
// a numor by number, the matrix dialog with a good and a singular matrix, and a folder that holds
// no numor. The order of the steps is also the order of the queued answers.
TEST_F(Detector2D, ThePanelSearchesNumorsListsYearsAndTakesATypedUBMatrix) {
  std::vector<std::string> years;
  std::string typed_before, empty_dir_range;
  latx_math_3d::mat3<float> ub{};
  // Starts as true, so that the false expected at the end can only come from the step that reads
  // the flag.
  bool ub_read_after_singular = true;
  const fs::path empty = suite_testing::scratch_path() / "empty";
  fs::create_directories(empty);
  std::ofstream(empty / "readme") << "no numors here\n";
  std::vector<Script::Step> steps = {
      {[&] {
        gui::WDialogSelect(d2::Panel_Dialog);
        for (int k = 1; k <= 60; ++k) {
          // The menu's length is found by trying: an entry is put and read back, and the first
          // number that does not come back as it was put lies past the end.
          gui::WDialogPutOption(1626, k);
          int option = 0;
          std::string text;
          gui::WDialogGetMenu(1626, option, &text);
          if (option != k) break;
          years.push_back(text);
        }
        // The loop leaves the menu on its last year, so the entry without a year is chosen again
        // before the instrument is.
        gui::WDialogPutOption(1626, 1);
        gt::ChooseOption(d2::Panel_Dialog, 1577, 3);
      }, [] { return !field(1579).empty(); }},
      // A numor that the data store does not hold, then one that it holds.
      {[] {
        // The search of an unknown number shows a box and puts 1 into the field; that change of
        // the field is what the step waits for.
        gt::TypeText(d2::Panel_Dialog, 1620, "999");
        gt::PressButton(d2::Panel_Dialog, 1628);
      }, [] { return field(1620) == "1"; }},
      {[] {
        gt::TypeText(d2::Panel_Dialog, 1620, "123456");
        gt::PressButton(d2::Panel_Dialog, 1628);
      }},
      {[] { gt::PressButton(d2::Panel_Dialog, 1584); }, [] { return d2::Det2D_Drawn; }},
      // The UB dialog starts with the numor's matrix; a typed matrix replaces it.
      {[] { gt::PressButton(d2::Panel_Dialog, 1654); }, [] { return gt::DialogShown(d2::UB_Dialog); }},
      {[&] {
        gui::WDialogSelect(d2::UB_Dialog);
        gui::WDialogGetString(1655, typed_before);
        // The three rows mix blanks and commas as separators, so both ways of typing a matrix are
        // covered.
        gt::TypeText(d2::UB_Dialog, 1655, "0.2 0 0\n0, 0.1, 0\n0 0 0.125");
        gt::PressButton(d2::UB_Dialog, 1);
      }, [] { return !gt::DialogShown(d2::UB_Dialog); }},
      {[&] {
        ub = d2::Det2D_UB;
        // The matrix typed before may have set this flag. It is cleared here so that its value
        // after the next dialog tells about the singular matrix alone.
        d2::Det2D_UB_Read = false;
        gt::PressButton(d2::Panel_Dialog, 1654);
      }, [] { return gt::DialogShown(d2::UB_Dialog); }},
      {[] {
        // The second row is twice the first, so the determinant is 0 and the matrix has no
        // inverse.
        gt::TypeText(d2::UB_Dialog, 1655, "1 2 3\n2 4 6\n0 0 1");
        gt::PressButton(d2::UB_Dialog, 1);
      }, [] { return !gt::DialogShown(d2::UB_Dialog); }},
      {[&] {
        ub_read_after_singular = d2::Det2D_UB_Read;
        // A directory without numbered names enables no reading, and says nothing.
        gui::WDialogSelect(d2::Panel_Dialog);
        gui::WDialogPutString(1579, empty.string());
        gt::PressButton(d2::Panel_Dialog, 1578);
      }, [] { return field(1581) == "-1"; }},
      {[&] {
        empty_dir_range = field(1580) + " " + field(1581);
        gt::RequestClose(d2::Det2D_Win);
      }}};
  Script script(steps);
  // The answers are used up in this order: the numor not found, the singular matrix, the choice of
  // the folder, the box on leaving. A step that opens one more box has to get its answer at the
  // matching place.
  gui::testing::Responder responder(Responses{{.kind = gui::testing::RespondBox},
                                              {.kind = gui::testing::RespondBox},
                                              {.kind = gui::testing::RespondDirectory, .paths = {empty.string()}},
                                              {.kind = gui::testing::RespondBox}});
  ASSERT_TRUE(command(40169));
  ASSERT_EQ(script.failed_step(), 0u);
  int year = 0, month = 0, day = 0;
  gui::IOsDate(year, month, day);
  // One entry per year from 1973 to the present one, and the entry without a year: for 2000 that
  // would be 28 + 1 = 29, which is 2000 - 1973 + 2.
  ASSERT_EQ(years.size(), static_cast<std::size_t>(year - 1973 + 2));
  EXPECT_EQ(years.front(), "----");
  EXPECT_EQ(years[1], "1973");
  EXPECT_EQ(years.back(), std::to_string(year));
  std::vector<std::string> boxes;
  for (const gui::testing::Seen& s : responder.seen()) boxes.push_back(s.text);
  // The folder choice is among the entries seen, as the third, which is why the leaving box is at
  // index 3.
  ASSERT_EQ(boxes.size(), 4u) << testing::PrintToString(boxes);
  EXPECT_EQ(boxes[0], "Given Numor not found! Please check it!");
  EXPECT_EQ(boxes[1], " The UB-Matrix is singular: it is not used");
  EXPECT_EQ(boxes[3], " Leaving 2D mode");
  // The lowest number starts at the largest int and the highest at -1. With no numbered name in
  // the folder neither is changed, and a first number above the last means an empty range.
  EXPECT_EQ(empty_dir_range, "2147483647 -1");
  // The numor's own matrix, three rows of three numbers.
  EXPECT_EQ(std::count(typed_before.begin(), typed_before.end(), '\n'), 2);
  // Three numbers of ten characters each. The rows end in a carriage return and a line feed;
  // cutting at the line feed leaves the carriage return in the text.
  EXPECT_EQ(typed_before.substr(0, typed_before.find('\n')), "  0.162760  0.078308  0.048860\r");
  EXPECT_FLOAT_EQ(ub(1, 1), 0.2f);
  EXPECT_FLOAT_EQ(ub(2, 2), 0.1f);
  EXPECT_FLOAT_EQ(ub(3, 3), 0.125f);
  EXPECT_FLOAT_EQ(ub(1, 2), 0.0f);
  EXPECT_FALSE(ub_read_after_singular);
  EXPECT_FLOAT_EQ(d2::Det2D_UB(3, 3), 0.125f);  // the refused matrix is not stored
  // The numor read earlier stays the current one, even though an empty folder was chosen after it.
  EXPECT_EQ(d2::Numor_Count, 1);
  EXPECT_EQ(d2::Numor_Current, 123456);
}

}  // namespace

namespace {

// Draws a zone as a surface, measures its mesh, turns it with a drag, brings the eye nearer with
// the wheel and closes its window before the viewer's own.
TEST_F(Detector2D, TheSurfaceOfAZoneTurnsAndZoomsInItsOwnWindow) {
  std::vector<Script::Step> steps = read_numor();
  int blue = 0, vertices = 0, facets = 0;
  float distance = 0, after_wheel = 0;
  steps.push_back({[] { gt::TriggerCommand(d2::Det2D_Pane[1], 40182); }, [] { return d2::Det2D_Tool == 2; }});
  steps.push_back({[] { gt::SendMouse(d2::Det2D_Pane[1], QEvent::MouseButtonPress, Qt::LeftButton, pixel_of(10, 10)); },
                   [] { return d2::Det2D_RubberBand == 1; }});
  // A window alone is not enough: the distance of the eye is awaited too, since the next step
  // records it as the starting value.
  steps.push_back({[] { gt::SendMouse(d2::Det2D_Pane[1], QEvent::MouseButtonRelease, Qt::LeftButton, pixel_of(21, 21)); },
                   [] { return d2::Det2D_SurfaceWin > 0 && d2::Surface_Distance > 0.0f; }});
  steps.push_back({[&] {
    vertices = gui::W3dInfo(gui::W3dVertexCount);
    facets = gui::W3dInfo(gui::W3dFacetCount);
    distance = d2::Surface_Distance;
    const QImage im = gt::WindowWidget(d2::Det2D_SurfaceWin)->grab().toImage();
    im.save(QString::fromStdString(shots_dir() + "detector2d_surface.png"));
    for (int y = 0; y < im.height(); ++y)
      for (int x = 0; x < im.width(); ++x) {
        // Counts clearly blue pixels, strong in blue and weak in the other two, as a sign that the
        // surface itself was painted and not just an empty window.
        const QColor c = im.pixelColor(x, y);
        blue += c.blue() > 100 && c.red() < 80 && c.green() < 80;
      }
    // One wheel step brings the eye 5 units nearer.
    gt::SendMouse(d2::Det2D_SurfaceWin, QEvent::MouseButtonPress, Qt::LeftButton, {50, 50});
  }});
  steps.push_back({[] { gt::SendMouse(d2::Det2D_SurfaceWin, QEvent::MouseMove, Qt::LeftButton, {80, 60}); }});
  steps.push_back({[] { gt::SendMouse(d2::Det2D_SurfaceWin, QEvent::MouseButtonRelease, Qt::LeftButton, {80, 60}); }});
  steps.push_back({[&] {
    // The wheel is given as a mouse-down message whose button value is 4.
    gui::WMessagePost(gui::MsgMouseDown, {.win = d2::Det2D_SurfaceWin, .value1 = 4});
  }, [&] { return d2::Surface_Distance != distance; }});
  steps.push_back({[&] {
    after_wheel = d2::Surface_Distance;
    // The surface window is closed by itself first, and the step waits for its handle to be -1, so
    // this is seen to work while the viewer stays open.
    gt::RequestClose(d2::Det2D_SurfaceWin);
  }, [] { return d2::Det2D_SurfaceWin == -1; }});
  steps.push_back({[] { gt::RequestClose(d2::Det2D_Win); }});
  Script script(steps);
  gui::testing::Responder responder(Responses{{.kind = gui::testing::RespondBox}});
  ASSERT_TRUE(command(40169));
  ASSERT_EQ(script.failed_step(), 0u);
  // Pixels 10 to 21 both ways: 12 x 12 vertices, 11 x 11 facets, the eye eight zone widths away.
  EXPECT_EQ(vertices, 144);
  EXPECT_EQ(facets, 121);
  EXPECT_NEAR(distance, 88.0f, 0.5f);
  // The distance was taken before the drag, so this also shows that turning the surface does not
  // move the eye nearer or farther.
  EXPECT_FLOAT_EQ(after_wheel, distance - 5.0f);
  EXPECT_GT(blue, 100);
}

}  // namespace

namespace {

// The numor of one spot under another number.
std::string renumbered(int numor) {
  std::string text = det2d_testing::spot_numor_text();
  const std::string from = runtime_format::format_line("(i8)", det2d_testing::Numor);
  // Both numbers are written eight characters wide, so the text keeps its length and its columns.
  // Only the first place where the number stands is changed. If it were not found, replace would
  // throw std::out_of_range, so a changed numor text cannot go unnoticed.
  text.replace(text.find(from), from.size(), runtime_format::format_line("(i8)", numor));
  return text;
}

// Reads three numors with a gap in their numbers and walks through them with the browse buttons,
// then switches the projection on and off and takes the logarithmic scale.
TEST_F(Detector2D, BrowsesNumorsAndFramesProjectsAndScales) {
  const fs::path dir = suite_testing::scratch_path() / "store" / "data" / "J1";
  std::ofstream(dir / "123457") << renumbered(123457);
  std::ofstream(dir / "123459") << renumbered(123459);
  std::vector<std::pair<int, int>> visited;  // numor and frame after each button
  std::vector<std::string> titles;
  float log_peak = 0;
  // Each of these steps first records the state and then presses its button, so an entry shows the
  // effect of the button before it. The first entry is the state after the read, and note(0)
  // records the effect of the last button without pressing another.
  const auto note = [&](int button) {
    return Script::Step{[&, button] {
      visited.emplace_back(d2::Numor_Current, d2::Current_Frame);
      titles.push_back(latx_string_utilities::trim(d2::Det2D_Title));
      if (button) gt::PressButton(d2::Panel_Dialog, button);
    }};
  };
  std::vector<Script::Step> steps = {
      {[] { gt::ChooseOption(d2::Panel_Dialog, 1577, 3); }, [] { return !field(1579).empty(); }},
      {[] {
        // Field 1583 is raised to the last numor, so that the read covers 123456 to 123459 and
        // finds the three that exist.
        gt::SetValue(d2::Panel_Dialog, 1583, 123459);
      }, [] { return field(1583) == "123459"; }},
      {[] { gt::PressButton(d2::Panel_Dialog, 1584); }, [] { return d2::Det2D_Drawn; }},
      note(2019), note(2019), note(2017), note(2023), note(2021), note(2020), note(2016), note(2022), note(2024),
      note(1653), note(1653), note(0)};
  // Switching the projection off leaves the viewer on frame 1, so the frame of the spot is chosen
  // again before a value is taken from the map.
  steps.push_back({[] { gt::PressButton(d2::Panel_Dialog, 2024); }});
  steps.push_back({[] { gt::TriggerCommand(d2::Det2D_Pane[1], 40185); }, [] { return d2::Det2D_Scale == 1; }});
  steps.push_back({[&] {
    log_peak = d2::Det2D_Map(16, 16);
    gt::RequestClose(d2::Det2D_Win);
  }});
  Script script(steps);
  gui::testing::Responder responder(Responses{{.kind = gui::testing::RespondBox}});
  ASSERT_TRUE(command(40169));
  ASSERT_EQ(script.failed_step(), 0u);
  EXPECT_EQ(d2::Numor_Count, 3);
  // Pairs of numor and frame, one for each recorded step: nine browse buttons, two presses for the
  // projection and the closing record make twelve.
  const std::vector<std::pair<int, int>> expected = {
      {123456, 11},  // after the read: the frame of the largest count
      {123457, 11}, {123459, 11},  // next twice: the missing 123458 is stepped over
      {123457, 11}, {123456, 11}, {123459, 11},  // previous, first, last
      {123459, 21}, {123459, 20}, {123459, 1}, {123459, 11},  // >>, <, <<, ^
      {123459, 1}, {123459, 1}};  // projection on, and off again: frame 1
  ASSERT_EQ(visited.size(), expected.size() + 0u);
  EXPECT_EQ(visited, expected);
  // Entry 10 was recorded by the second projection step, before its own press, and so shows the
  // projection on; entry 11 shows it off again.
  EXPECT_EQ(titles[10], "2D contour plot of projection for all frames");
  EXPECT_EQ(titles[11], "2D contour plot, Numor:  123459  Frame:   1");
  // On this scale the map holds the natural logarithm of the counts: ln(895) is about 6.797.
  EXPECT_NEAR(log_peak, std::log(895.0f), 1e-4f);
}

}  // namespace

namespace {

// Takes the detector from a file instead of the built-in table: a file with an error is tried
// first, then a good one, and the spot must give the same indices as before. A second visit shows
// that the file is not used again unasked.
TEST_F(Detector2D, AnInstrumentFileGivesTheDetectorAndItsGeometry) {
  const fs::path here = suite_testing::scratch_path();
  // The word among the numbers makes the line of the dimensions unreadable, and the message has to
  // name what was being read.
  std::ofstream(here / "bad.geom") << "DIM_XY 1 2 three 4\n";
  std::ofstream(here / "j1new.geom") << "NAME J1new\nDET_TYPE flat ipsd 2\nDIST_DET 488.0\nDIM_XY 64.0 64.0 32 32\n"
                                        "GAPS_DET 2.0 2.0\n";
  std::string shown;
  std::array<float, 3> readout{};
  std::vector<Script::Step> steps = {
      {[] { gt::ClickCheck(d2::Panel_Dialog, 1656); }, [] { return d2::Det2D_Load_Settings; }},
      {[] { gt::PressButton(d2::Panel_Dialog, 1658); }},
      {[] { gt::PressButton(d2::Panel_Dialog, 1658); }, [] { return !field(1657).empty(); }},
      // The instrument's name comes from the file, whose data folder does not exist.
      {[&] {
        // Copied before the instrument menu is used, so it is the path as the file choice left it.
        shown = field(1657);
        gt::ChooseOption(d2::Panel_Dialog, 1577, 3);
      }, [] { return d2::Det2D_Nx == 32 && latx_string_utilities::trim(d2::Det2D_Instrument) == "J1new"; }},
      {[&] {
        gui::WDialogSelect(d2::Panel_Dialog);
        // The instrument of the file has no data folder in the store, so the folder of J1 is given
        // by hand; the button then asks for a folder, which the queued answer confirms. The number
        // in field 1583 shows that the folder was listed.
        gui::WDialogPutString(1579, (suite_testing::scratch_path() / "store" / "data" / "J1").string());
        gt::PressButton(d2::Panel_Dialog, 1578);
      }, [] { return field(1583) == "123456"; }},
      {[] { gt::PressButton(d2::Panel_Dialog, 1584); }, [] { return d2::Det2D_Drawn; }},
      {[] { gt::SendMouse(d2::Det2D_Pane[1], QEvent::MouseMove, Qt::NoButton, pixel_of(16.0, 16.0)); },
       [] { return gt::StatusText(d2::Det2D_Win, 1).find("Last (h,k,l)") != std::string::npos; }},
      {[&] {
        std::istringstream in(gt::StatusText(d2::Det2D_Win, 1).substr(20));
        in >> readout[0] >> readout[1] >> readout[2];
        gt::RequestClose(d2::Det2D_Win);
      }}};
  Script script(steps);
  namespace gt_ = gui::testing;
  // File, box, file, box, folder, box: the texts below are checked by their place in this order,
  // the first box at index 1 and the second at index 3.
  gt_::Responder responder(Responses{{.kind = gt_::RespondFile, .paths = {(here / "bad.geom").string()}},
                                     {.kind = gt_::RespondBox},
                                     {.kind = gt_::RespondFile, .paths = {(here / "j1new.geom").string()}},
                                     {.kind = gt_::RespondBox},
                                     {.kind = gt_::RespondDirectory,
                                      .paths = {(here / "store" / "data" / "J1").string()}},
                                     {.kind = gt_::RespondBox}});
  ASSERT_TRUE(command(40169));
  ASSERT_EQ(script.failed_step(), 0u);
  ASSERT_EQ(responder.seen().size(), 6u);
  EXPECT_NE(responder.seen()[1].text.find("reading the dimensions of the detector"), std::string::npos)
      << responder.seen()[1].text;
  EXPECT_NE(responder.seen()[3].text.find("An instrument file should be given!"), std::string::npos);
  EXPECT_EQ(shown, (here / "j1new.geom").string());
  // The geometry of the file is the one of the built-in table: the spot reads its indices again.
  EXPECT_EQ(latx_sxtal_geometry::Detector_Geometry.np_h, 32);
  // The 488.0 of the DIST_DET line, as the 32 above comes from DIM_XY.
  EXPECT_FLOAT_EQ(latx_sxtal_geometry::Detector_Geometry.distance, 488.0f);
  EXPECT_NEAR(readout[0], 1.0f, 0.05f);
  EXPECT_NEAR(readout[1], 2.0f, 0.05f);
  EXPECT_NEAR(readout[2], 3.0f, 0.05f);

  // The next visit's panel has the box clear: the combo's instrument is taken as it stands.
  std::string instrument;
  // The box 1656 is not clicked in this visit, so the menu's third entry must give J1 and not the
  // name from the file.
  Script second({{[] { gt::ChooseOption(d2::Panel_Dialog, 1577, 3); }, [] { return !field(1579).empty(); }},
                 {[&] {
                   instrument = latx_string_utilities::trim(d2::Det2D_Instrument);
                   gt::RequestClose(d2::Det2D_Win);
                 }}});
  gt_::Responder leaving(Responses{{.kind = gt_::RespondBox}});
  ASSERT_TRUE(command(40169));
  ASSERT_EQ(second.failed_step(), 0u);
  EXPECT_EQ(instrument, "J1");
}

}  // namespace

namespace {

// Opens the preferences from within the viewer, changes the contour style while they are shown,
// closes them, and then uses a control of the panel to see that it still answers.
TEST_F(Detector2D, PreferencesRedrawThePictureAndLeaveThePanelWorking) {
  std::string mode;
  int drawn_type = 0;
  std::vector<Script::Step> steps = read_numor();
  steps.push_back({[] { gt::PressButton(d2::Panel_Dialog, 1597); },
                   [] { return gt::DialogShown(lumq_preferences_dialog::Dialog); }});
  steps.push_back({[&] {
    // Taken while the dialog is open, because it is the mode during the dialog that is checked.
    mode = lumq_graph_modes::Graph_Mode;
    lumq_preferences::Prefs.C2D_Type = 5;
    d2::Det2D_Drawn = true;
    gt::RequestDialogClose(lumq_preferences_dialog::Dialog);
  }, [] { return !gt::DialogShown(lumq_preferences_dialog::Dialog); }});
  steps.push_back({[&] {
    // Closing the dialog by its window must not put the old style back, so 5 is expected to be
    // still there.
    drawn_type = lumq_preferences::Prefs.C2D_Type;
    gt::ChooseOption(d2::Panel_Dialog, 1648, 2);
  }, [] { return d2::Det2D_HklMap; }});
  steps.push_back({[] { gt::RequestClose(d2::Det2D_Win); }});
  Script script(steps);
  gui::testing::Responder responder(Responses{{.kind = gui::testing::RespondBox}});
  ASSERT_TRUE(command(40169));
  ASSERT_EQ(script.failed_step(), 0u);
  EXPECT_EQ(latx_string_utilities::trim(mode), "graph_2dcontour");
  EXPECT_EQ(drawn_type, 5);
}

}  // namespace

namespace {

// Covers the edge cases of the band, released outside the picture or where it began, and then
// compares the four parts of the status line in the picture and in the omega scan.
TEST_F(Detector2D, TheReadoutOfTheOmegaScanAndTheEdgesOfTheRubberBand) {
  std::vector<Script::Step> steps = read_numor();
  std::array<float, 4> after_outside{};
  std::vector<std::string> parts;
  // A negative start cannot be mistaken for the expected 0 if the step that adds up the points did
  // not run.
  float section_sum = -1;
  // A band released outside the picture changes nothing.
  steps.push_back({[] { gt::SendMouse(d2::Det2D_Pane[1], QEvent::MouseButtonPress, Qt::LeftButton, pixel_of(10, 10)); },
                   [] { return d2::Det2D_RubberBand == 1; }});
  // The picture ends at x = 32, so x = 40 lies outside it. The band has to go away all the same,
  // and the limits have to stay at 1 to 32 both ways.
  steps.push_back({[] { gt::SendMouse(d2::Det2D_Pane[1], QEvent::MouseButtonRelease, Qt::LeftButton, pixel_of(40, 10)); },
                   [] { return d2::Det2D_RubberBand == 0; }});
  // A section line released where it was pressed leaves every point at zero; a right click in the
  // section window closes it.
  steps.push_back({[&] {
    after_outside = d2::Det2D_Limits;
    // Filled with ones beforehand, so that a sum of 0 shows that the section wrote the points and
    // did not merely find them empty.
    d2::Det2D_SectionPts.fill(1.0f);
    gt::TriggerCommand(d2::Det2D_Pane[1], 40181);
  }, [] { return d2::Det2D_Tool == 1; }});
  steps.push_back({[] { gt::SendMouse(d2::Det2D_Pane[1], QEvent::MouseButtonPress, Qt::LeftButton, pixel_of(12, 12)); },
                   [] { return d2::Det2D_RubberBand == 1; }});
  steps.push_back({[] { gt::SendMouse(d2::Det2D_Pane[1], QEvent::MouseButtonRelease, Qt::LeftButton, pixel_of(12, 12)); },
                   [] { return d2::Det2D_SectionWin > 0; }});
  steps.push_back({[&] {
    section_sum = 0;
    // Absolute values are added, so coordinates of opposite sign cannot cancel to 0.
    for (const float v : d2::Det2D_SectionPts) section_sum += std::fabs(v);
    gt::SendMouse(d2::Det2D_SectionWin, QEvent::MouseButtonPress, Qt::RightButton, {50, 50});
  }, [] { return d2::Det2D_SectionWin == -1; }});
  // The readout of the picture, then of the omega scan, whose fourth part keeps the picture's.
  steps.push_back({[] { gt::SendMouse(d2::Det2D_Pane[1], QEvent::MouseMove, Qt::NoButton, pixel_of(20.0, 7.25)); },
                   [] { return gt::StatusText(d2::Det2D_Win, 4).find("7.2") != std::string::npos; }});
  steps.push_back({[] { gt::TriggerCommand(d2::Det2D_Pane[1], 40190); }, [] { return d2::Det2D_Mode == 1; }});
  // In the omega scan the coordinates are frame and intensity, so this points at frame 11 and a
  // height of 5000, far beyond the rows of the picture.
  steps.push_back({[] { gt::SendMouse(d2::Det2D_Pane[1], QEvent::MouseMove, Qt::NoButton, pixel_of(11.0, 5000.0)); },
                   [] { return gt::StatusText(d2::Det2D_Win, 1).find("Numor=") != std::string::npos; }});
  steps.push_back({[&] {
    for (int part = 1; part <= 4; ++part) parts.push_back(gt::StatusText(d2::Det2D_Win, part));
    gt::RequestClose(d2::Det2D_Win);
  }});
  Script script(steps);
  gui::testing::Responder responder(Responses{{.kind = gui::testing::RespondBox}});
  ASSERT_TRUE(command(40169));
  ASSERT_EQ(script.failed_step(), 0u);
  EXPECT_EQ(after_outside, (std::array<float, 4>{1.0f, 32.0f, 1.0f, 32.0f}));
  EXPECT_EQ(section_sum, 0.0f);
  ASSERT_EQ(parts.size(), 4u);
  EXPECT_EQ(parts[0], " Numor=   123456");
  EXPECT_EQ(parts[1], " Frame=   11");
  EXPECT_NE(parts[2].find(" Int=  "), std::string::npos);
  // The six characters cut off are the label. One screen pixel covers a range of intensities, so
  // the height comes back as 5000 within 50.
  EXPECT_NEAR(std::stod(parts[2].substr(6)), 5000.0, 50.0);
  // The y of 7.25 from the pointer's last place over the picture: the scan writes the other three
  // parts and leaves this one.
  EXPECT_EQ(parts[3], " Y=     7.2500");
}

}  // namespace
