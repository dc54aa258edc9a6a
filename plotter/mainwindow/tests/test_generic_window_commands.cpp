// Every command of the generic graphs window's menu and tool bar, chosen in the window that the
// root window's File menu opens: none says that it is not available, and Preferences opens the
// preferences dialog of the main window's graph mode.
#include <QApplication>
#include <QTimer>

#include <string>
#include <vector>

#include "gui_testing.h"
#include "lumq_generic_graphs.h"
#include "lumq_preferences_dialog.h"
#include "plotter_fixture.h"

namespace {

using plotter_testing::Plotter;

// The commands of menu 30004 and tool bar 30108: Open, Reload, Close, Print, the PostScript, PDF
// and SVG exports, Preferences, and last Exit, which leaves the window.
const int commands[] = {40200, 40198, 40203, 40201, 40195, 40196, 40197, 40206, 40205};

TEST_F(Plotter, EveryCommandOfTheGenericGraphsWindowIsCarriedOut) {
  start();
  // File dialogs, boxes and the hard-copy options are dismissed; the preferences dialog is left
  // by its Exit button.
  gui::testing::Responder dismiss(plotter_testing::Responses{});
  int preferences_shown = 0;
  bool shown_before = false;
  QTimer preferences;
  QObject::connect(&preferences, &QTimer::timeout, [&] {
    const bool shown = gui::testing::DialogShown(lumq_preferences_dialog::Dialog);
    if (shown && !shown_before) {
      ++preferences_shown;
      gui::testing::PressButton(lumq_preferences_dialog::Dialog, 2);
    }
    shown_before = shown;
  });
  preferences.start(20);
  // Each command of the table once the window's loop waits, the next once the last was carried out.
  std::size_t next = 0;
  QTimer chooser;
  QObject::connect(&chooser, &QTimer::timeout, [&] {
    const int win = lumq_generic_graphs::GenericGraphs_Win;
    if (win <= 0 || next >= std::size(commands) || QApplication::activeModalWidget() ||
        gui::testing::DialogShown(lumq_preferences_dialog::Dialog))
      return;
    gui::WMessagePost(gui::MsgCommand, {.win = win, .value1 = commands[next++]});
  });
  chooser.start(40);
  ASSERT_TRUE(command(40179));
  EXPECT_EQ(next, std::size(commands)) << "the window was left by its Exit";
  EXPECT_EQ(lumq_generic_graphs::GenericGraphs_Win, 0);
  EXPECT_EQ(preferences_shown, 1);
  for (const auto& seen : dismiss.seen())
    EXPECT_EQ(seen.text.find("not available"), std::string::npos) << seen.title << ": " << seen.text;
}

}  // namespace
