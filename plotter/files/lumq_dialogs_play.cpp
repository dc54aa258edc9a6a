// The "Playing control" dialog.
#include "lumq_dialogs_play.h"

#include <string>

#include "gui_kit.h"
#include "latx_string_utilities.h"
#include "lumq_graphics.h"
#include "lumq_main_state.h"
#include "lumq_preferences.h"
#include "lumq_profiles.h"
#include "runtime_format.h"

namespace lumq_dialogs {

namespace lpr = lumq_profiles;
namespace lms = lumq_main_state;
namespace lsu = latx_string_utilities;

namespace {

// Shows the loaded profiles one after another, by a timer or by hand, while its own message loop
// holds control. A Player carries the state of the run; each step changes the lumq_profiles::shown
// flags, updates the dialog's texts and redraws the plot. The flags and the profile styles are
// shared with the rest of the plotter, so they are saved on entry and put back when the dialog
// closes.
constexpr int play = 1348, stop = 1349, first = 1350, step = 1354, close_button = 1351, speed = 1347,
              auto_repeat = 1353, reverse_box = 1355, keep_box = 1734, file_text = 1315, title_text = 1352,
              temperature_text = 1735, progress = 1221;

void register_dialog() {
  gui::DialogTable t{Playing_Dialog, "Playing control", {}};
  t.fields = {{.id = play, .kind = gui::FieldPushButton, .caption = "Play"},
              {.id = stop, .kind = gui::FieldPushButton, .caption = "Stop", .beside = true},
              {.id = first, .kind = gui::FieldPushButton, .caption = "First", .beside = true},
              {.id = step, .kind = gui::FieldPushButton, .caption = "Step", .beside = true},
              {.id = close_button, .kind = gui::FieldPushButton, .caption = "Close", .beside = true},
              {.id = 1601, .kind = gui::FieldStatic, .caption = "Speed"},
              {.id = 1602, .kind = gui::FieldStatic, .caption = "0.2 files/s", .beside = true},
              {.id = speed, .kind = gui::FieldSlider, .beside = true, .text = "10", .low = 2.0, .high = 100.0},
              {.id = 1603, .kind = gui::FieldStatic, .caption = "10 files/s", .beside = true},
              {.id = auto_repeat, .kind = gui::FieldCheckBox, .caption = "Auto repeat"},
              {.id = reverse_box, .kind = gui::FieldCheckBox, .caption = "Reverse", .beside = true},
              {.id = keep_box, .kind = gui::FieldCheckBox, .caption = "Keep", .beside = true},
              {.id = file_text, .kind = gui::FieldText, .caption = "Profile :", .width = 50, .state = gui::FieldReadOnly},
              {.id = title_text, .kind = gui::FieldText, .caption = "Title :", .width = 50, .state = gui::FieldReadOnly},
              {.id = temperature_text, .kind = gui::FieldText, .caption = "Temperature :", .width = 30,
               .state = gui::FieldReadOnly},
              {.id = progress, .kind = gui::FieldProgress, .low = 1.0, .high = 2.0}};
  gui::WDialogRegister(t);
}

// The starting values must agree with the boxes and slider that Playing_Profiles sets, as they are
// not read back until the user changes them. The current profile counts from 1, and the interval
// is in milliseconds.
struct Player {
  int current = 1;
  int interval = 1000;
  bool playing = false;
  bool repeat = true;
  bool reverse = false;
  bool keep = false;
};

// Clears every slot up to Max_Profiles, not just the loaded ones, then sets one. The argument must
// be a valid index from 1.
void show_only(int profile) {
  for (int i = 1; i <= lpr::Max_Profiles; ++i) lpr::shown(i) = false;
  lpr::shown(profile) = true;
}

// The fields of profile c; the kelvin unit one blank shorter at the start.
void display(int c, bool at_start) {
  gui::WDialogSelect(Playing_Dialog);
  gui::WDialogPutInteger(progress, c);
  gui::WDialogPutString(file_text, lsu::trim(lpr::profile_refl(c).source_name));
  gui::WDialogPutString(title_text, lsu::trim(lpr::profiles(c).title));
  const float t = lpr::profiles(c).t_sample;
  // The Celsius value is derived by subtracting 273.16, so 300 K is shown with 26.84 C.
  if (t > 0.0001f)
    gui::WDialogPutString(temperature_text, runtime_format::format_line("(2(F8.2,A))", t, at_start ? " K   " : " K    ",
                                                                       t - 273.16f, " C"));
}

// The dialog calls work on the dialog, so the main window is selected again before drawing.
void redraw() {
  gui::WindowSelect(lms::Root_Window);
  lumq_graphics::Plot_Draw_Mode();
}

// An interval of 0 switches the timer off. Clearing the flag also makes the loop ignore a tick
// that was already waiting. It may be called when nothing is playing, as the First button does.
void stop_playing(Player& p) {
  gui::WDialogSelect(Playing_Dialog);
  gui::WDialogFieldState(play, gui::FieldEnabled);
  gui::WDialogFieldState(step, gui::FieldEnabled);
  gui::WMessageTimer(0, Playing_Timer);
  p.playing = false;
}

// One step forward or backward (a tick of the timer stops at the end of a series without repeat).
void advance(Player& p, bool tick) {
  const int n = lpr::nprof;
  // The last profile of the run depends on the direction. With three profiles and repeat on,
  // forward goes 1, 2, 3, 1 and reverse goes 3, 2, 1, 3.
  const int end = p.reverse ? 1 : n;
  if (p.current != end) {
    p.current += p.reverse ? -1 : 1;
  } else if (p.repeat) {
    // Needed for Keep, where profiles pile up on the plot: a new round starts with an empty plot
    // instead of one that already shows everything.
    for (int i = 1; i <= lpr::Max_Profiles; ++i) lpr::shown(i) = false;
    p.current = p.reverse ? n : 1;
  } else if (tick) {
    // Without repeat, a tick at the end stops the timer, while the Step button just shows the same
    // profile again.
    stop_playing(p);
  }
  if (!p.keep) show_only(p.current);
  lpr::shown(p.current) = true;
  display(p.current, false);
  redraw();
}

}  // namespace

void Playing_Profiles() {
  if (lpr::nprof < 1) return;
  // These are copies, not references, since both originals are changed during playing.
  const latx::barray1<bool> saved_shown = lpr::shown;
  auto& styles = lumq_preferences::Prefs.Profile_Styles;
  const auto saved_styles = styles;
  // Every profile takes the style of the first, so the look of the curve stays the same from one
  // file to the next.
  for (std::size_t i = 1; i < styles.size(); ++i) styles[i] = styles[0];

  register_dialog();
  gui::WDialogLoad(Playing_Dialog);
  // The upper limit is at least 2, because a single profile would otherwise give a range of no
  // length.
  gui::WDialogSetRange(progress, 1, std::max(lpr::nprof, 2));
  gui::WDialogShow(gui::DialogSemiModeless);
  gui::WMessageAccept(gui::MsgFieldChanged, true);
  show_only(1);
  gui::WDialogPutInteger(speed, 10);
  gui::WDialogPutCheckBox(auto_repeat, 1);
  gui::WDialogPutCheckBox(reverse_box, 0);
  gui::WDialogPutCheckBox(keep_box, 0);
  Player p;
  display(1, true);
  redraw();

  for (;;) {
    lms::Take_Next_Message();
    const int kind = lms::Current_Message_Kind, v1 = lms::Current_Message.value1;
    // Ticks and main-window repaints are handled before the window test below, which drops
    // whatever does not belong to this dialog.
    if (kind == gui::MsgTimer && v1 == Playing_Timer) {
      if (p.playing) advance(p, true);
      continue;
    }
    if (kind == gui::MsgExpose && lms::Current_Window == lms::Root_Window) {
      lumq_graphics::Plot_Refresh_Overlay();
      continue;
    }
    if (lms::Current_Window != Playing_Dialog) continue;
    gui::WDialogSelect(Playing_Dialog);
    if (kind == gui::MsgCloseRequest || (kind == gui::MsgPushButton && v1 == close_button)) break;
    if (kind == gui::MsgPushButton) {
      if (v1 == play) {
        // Play and Step stay disabled while the timer runs, so a manual step cannot mix with the
        // ticks; stop_playing enables them again.
        gui::WDialogFieldState(play, gui::FieldDisabled);
        gui::WDialogFieldState(step, gui::FieldDisabled);
        gui::WMessageTimer(p.interval, Playing_Timer);
        p.playing = true;
      } else if (v1 == stop) {
        stop_playing(p);
      } else if (v1 == first) {
        // First also ends playing. With Keep on, the profiles already shown stay and the first is
        // added to them.
        stop_playing(p);
        p.current = 1;
        if (!p.keep) show_only(1);
        lpr::shown(1) = true;
        display(1, false);
        redraw();
      } else if (v1 == step) {
        advance(p, false);
      }
    } else if (kind == gui::MsgFieldChanged && v1 == lms::Current_Message.value2) {
      int state = 0;
      if (v1 == speed) {
        int position = 10;
        gui::WDialogGetInteger(speed, position);
        // The slider runs from 2 to 100 in tenths of a file per second: 2 gives 5000 ms, 10 gives
        // 1000 ms and 100 gives 100 ms. The lower bound of 1 prevents a division by zero.
        p.interval = 10000 / std::max(position, 1);
        // A running timer is set again at once; otherwise the new interval is used at the next
        // Play.
        if (p.playing) gui::WMessageTimer(p.interval, Playing_Timer);
      } else if (v1 == auto_repeat || v1 == reverse_box || v1 == keep_box) {
        // The chosen box sets its own flag, which advance reads at the next step, so a change
        // during playing needs no restart.
        gui::WDialogGetCheckBox(v1, state);
        (v1 == auto_repeat ? p.repeat : v1 == reverse_box ? p.reverse : p.keep) = state == 1;
      }
    }
  }
  gui::WMessageAccept(gui::MsgFieldChanged, false);
  // The dialog can be closed while playing, so the timer is stopped here too; otherwise ticks
  // would go on after this loop has ended.
  gui::WMessageTimer(0, Playing_Timer);
  gui::WDialogUnload(Playing_Dialog);
  lpr::shown = saved_shown;
  styles = saved_styles;
}

}  // namespace lumq_dialogs
