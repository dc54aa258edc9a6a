// The kit on a real X server (Xvfb) with Qt's xcb platform: a window and a
// small dialog shown, driven and drawn as on a desktop, and drawing and
// editor text that reach the server while the program keeps the event loop
// from running.

#include "gui_kit.h"
#include "gui_testing.h"

#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QScreen>
#include <QPlainTextEdit>
#include <QWidget>
#include <QWindow>

#include <xcb/xcb.h>

#include <array>
#include <chrono>
#include <cstring>
#include <cstdlib>
#include <memory>
#include <set>
#include <thread>

namespace {

using namespace gui;
namespace kt = gui::testing;

class GuiOnX : public ::testing::Test {
 protected:
  void SetUp() override {
    WKitStart();
    WDialogRegister({.id = 103, .title = "General Information",
                     .fields = {{.id = 1017, .kind = FieldGroup, .caption = "Title"},
                                {.id = 1023, .kind = FieldText, .parent = 1017, .max_length = 80},
                                {.id = 1079, .kind = FieldGroup, .caption = "Calculations"},
                                {.id = 1001, .kind = FieldRadio, .caption = "Refinement/Calculation of a Powder Diffraction Profile",
                                 .parent = 1079, .checked = true},
                                {.id = 1003, .kind = FieldRadio, .caption = "Simulated Annealing Optimization",
                                 .parent = 1079},
                                {.id = 1038, .kind = FieldCheckBox, .caption = "Optimize calculations"},
                                {.id = 1, .kind = FieldPushButton, .caption = "OK", .default_button = true},
                                {.id = 2, .kind = FieldPushButton, .caption = "Cancel"}}});
    WMenuRegister(30001, {{.id = 40001, .text = "&Load"}, {.id = 40004, .text = "E&xit"}});
    WindowOpen(WinSysMenu + WinMinMax + WinResizable + WinStatusBar, {.width = 500, .height = 300}, 30001,
               "Editor of PCR Files");
  }
  void TearDown() override { WKitShutdown(); }

  // The next message of a type, skipping others. The wait is generous: under
  // a loaded machine the server and a sanitised build can take seconds.
  static int Next(int type, MessageRecord& msg) {
    for (int got = kt::WaitMessageFor(msg, 10000); got != MsgNone; got = kt::WaitMessageFor(msg, 10000))
      if (got == type) return got;
    return MsgNone;
  }
};

TEST_F(GuiOnX, DialogRunsOnTheXServer) {
  ASSERT_EQ(QGuiApplication::platformName().toStdString(), "xcb");
  MessageRecord msg;
  ASSERT_EQ(Next(MsgExpose, msg), MsgExpose) << "the server exposes the main window";
  EXPECT_EQ(msg.win, 0);

  WDialogLoad(103);
  WDialogPutString(1023, "Nickel oxide");
  WDialogShow(DialogSemiModeless, PlaceCentred);
  QWidget* dialog = kt::DialogWidget(103);
  ASSERT_NE(dialog, nullptr);
  for (int i = 0; i < 1000 && !dialog->windowHandle()->isExposed(); ++i) kt::WaitMessageFor(msg, 10);
  ASSERT_TRUE(dialog->windowHandle()->isExposed());

  WMessageAccept(MsgFieldChanged, true);
  ASSERT_TRUE(kt::ClickCheck(103, 1003));
  ASSERT_EQ(Next(MsgFieldChanged, msg), MsgFieldChanged);
  EXPECT_EQ(msg.win, 103);
  ASSERT_TRUE(kt::PressButton(103, 1));
  ASSERT_EQ(Next(MsgPushButton, msg), MsgPushButton);
  EXPECT_EQ(msg.value1, 1);
  int position = 0;
  WDialogGetRadioButton(1001, position);
  EXPECT_EQ(position, 2);

  // What the X server shows of the dialog is the dialog, drawn. Exposure comes
  // before the first paint reaches the server, so the grab is repeated while
  // the window is still blank, for up to ten seconds.
  QImage shown;
  std::set<QRgb> colours;
  for (int attempt = 0; attempt < 200 && colours.size() <= 8u; ++attempt) {
    if (attempt > 0) kt::WaitMessageFor(msg, 50);
    shown = dialog->screen()->grabWindow(dialog->winId()).toImage();
    colours.clear();
    for (int y = 0; y < shown.height(); y += 3)
      for (int x = 0; x < shown.width(); x += 3) colours.insert(shown.pixel(x, y));
  }
  ASSERT_FALSE(shown.isNull());
  EXPECT_EQ(shown.size(), dialog->size() * dialog->devicePixelRatio());
  EXPECT_GT(colours.size(), 8u) << "texts, frames and buttons, not a blank window";
  WDialogUnload(103);
}

// What the X server holds of a widget, read through a connection of its own: what the kit's
// connection has not yet sent is not there.
QImage ServerPicture(const QWidget* widget) {
  const std::unique_ptr<xcb_connection_t, void (*)(xcb_connection_t*)> connection(xcb_connect(nullptr, nullptr),
                                                                                   xcb_disconnect);
  if (xcb_connection_has_error(connection.get())) return {};
  const QWidget* window = widget->window();
  const double ratio = widget->devicePixelRatioF();
  const QPoint at = widget->mapTo(window, QPoint(0, 0)) * ratio;
  const QSize size = widget->size() * ratio;
  const xcb_get_image_cookie_t cookie =
      xcb_get_image(connection.get(), XCB_IMAGE_FORMAT_Z_PIXMAP, static_cast<xcb_drawable_t>(window->winId()),
                    static_cast<int16_t>(at.x()), static_cast<int16_t>(at.y()), static_cast<uint16_t>(size.width()),
                    static_cast<uint16_t>(size.height()), ~0u);
  const std::unique_ptr<xcb_get_image_reply_t, void (*)(void*)> reply(
      xcb_get_image_reply(connection.get(), cookie, nullptr), std::free);
  if (!reply || reply->depth != 24) return {};
  const int stride = xcb_get_image_data_length(reply.get()) / size.height();
  return QImage(xcb_get_image_data(reply.get()), size.width(), size.height(), stride, QImage::Format_RGB32).copy();
}

// Waits, without running the event loop, for the server to show what shows holds: up to ten
// seconds, for a loaded machine.
template <class Shows>
bool ServerShows(const QWidget* widget, Shows shows) {
  for (int attempt = 0; attempt < 1000; ++attempt) {
    if (shows(ServerPicture(widget))) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return false;
}

// A window shown and drawn by the server, with its content laid out.
QWidget* ShownWindow(int handle) {
  QWidget* window = kt::WindowWidget(handle);
  MessageRecord msg;
  for (int i = 0; i < 1000 && !window->windowHandle()->isExposed(); ++i) kt::WaitMessageFor(msg, 10);
  kt::WaitMessageFor(msg, 100);
  return window;
}

// The refinement window runs a whole job inside one command handler, and shows its plot and its
// message lines after each cycle: what a program puts onto a window, and the lines it appends to
// an editor, reach the server at once, with no return to the event loop.
TEST_F(GuiOnX, DrawingAndEditorTextReachTheServerWithoutTheEventLoop) {
  const int plot = WindowOpenChild("Plot", {.width = 240, .height = 160});
  IGrSelect(DrawWin, plot);
  IGrAreaClear();
  QWidget* canvas = ShownWindow(plot)->findChild<QWidget*>("kitCanvas");
  ASSERT_NE(canvas, nullptr);
  const auto centre = [](QColor colour) {
    return [colour](const QImage& shown) {
      return !shown.isNull() && shown.pixelColor(shown.width() / 2, shown.height() / 2) == colour;
    };
  };
  ASSERT_TRUE(ServerShows(canvas, centre(Qt::white)));

  int bitmap = 0;
  WBitmapCreate(bitmap, canvas->width(), canvas->height());
  IGrSelect(DrawBitmap, bitmap);
  IGrArea(0, 0, 1, 1);
  IGrUnits(0, 0, 1, 1);
  IGrColour("Red");
  IGrFillPattern(FillSolid);
  IGrRectangle(0, 0, 1, 1);
  IGrSelect(DrawWin, plot);
  WBitmapPut(bitmap, 0, 0);
  EXPECT_TRUE(ServerShows(canvas, centre(Qt::red))) << "the bitmap put onto the window";

  IGrColour("Blue");
  IGrRectangle(0.25, 0.25, 0.75, 0.75);
  IGrSelect(DrawBitmap, bitmap);
  EXPECT_TRUE(ServerShows(canvas, centre(Qt::blue))) << "drawing on the window, once the target changes";

  const int messages = WindowOpenChild("Messages", {.width = 300, .height = 160});
  WindowSelect(messages);
  WEditFile("", 0, EditFontFixed);
  const QWidget* lines = ShownWindow(messages)->findChild<QPlainTextEdit*>()->viewport();
  const auto dark_pixels = [](const QImage& shown) {
    int n = 0;
    for (int y = 0; y < shown.height(); ++y)
      for (int x = 0; x < shown.width(); ++x) n += qGray(shown.pixel(x, y)) < 100;
    return n;
  };
  ASSERT_TRUE(ServerShows(lines, [&](const QImage& shown) { return !shown.isNull() && dark_pixels(shown) == 0; }));
  for (int cycle = 1; cycle <= 3; ++cycle)
    WEditPutTextPart(" =>  CYCLE: " + std::to_string(cycle) + "  MMMMMMMM\r\n", WEditQuery(EditTextLength) + 1);
  EXPECT_TRUE(ServerShows(lines, [&](const QImage& shown) { return dark_pixels(shown) > 100; }))
      << "the message lines appended";
}

// Sends a press of the left button at a point of a widget, a move with it held and its release
// to the widget's window through a connection of the test's own, as events sent to the window,
// and returns once the server has passed all three on: the program reads them in one batch.
bool SendDrag(const QWidget* widget, QPoint from, QPoint to) {
  const std::unique_ptr<xcb_connection_t, void (*)(xcb_connection_t*)> connection(xcb_connect(nullptr, nullptr),
                                                                                   xcb_disconnect);
  if (xcb_connection_has_error(connection.get())) return false;
  const QWidget* window = widget->window();
  const auto target = static_cast<xcb_window_t>(window->winId());
  const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection.get())).data;
  const auto send = [&](uint8_t type, uint8_t button, uint16_t state, QPoint at) {
    const QPoint local = widget->mapTo(window, at) * widget->devicePixelRatioF();
    const QPoint global = widget->mapToGlobal(at) * widget->devicePixelRatioF();
    xcb_button_press_event_t event{};  // a motion event has the same layout
    event.response_type = type;
    event.detail = button;
    event.root = screen->root;
    event.event = target;
    event.root_x = static_cast<int16_t>(global.x());
    event.root_y = static_cast<int16_t>(global.y());
    event.event_x = static_cast<int16_t>(local.x());
    event.event_y = static_cast<int16_t>(local.y());
    event.state = state;
    event.same_screen = 1;
    std::array<char, 32> bytes{};
    std::memcpy(bytes.data(), &event, sizeof event);
    xcb_send_event(connection.get(), 0, target, XCB_EVENT_MASK_NO_EVENT, bytes.data());
  };
  send(XCB_BUTTON_PRESS, 1, 0, from);
  send(XCB_MOTION_NOTIFY, 0, XCB_BUTTON_MASK_1, (from + to) / 2);
  send(XCB_BUTTON_RELEASE, 1, XCB_BUTTON_MASK_1, to);
  const std::unique_ptr<xcb_get_input_focus_reply_t, void (*)(void*)> reply(
      xcb_get_input_focus_reply(connection.get(), xcb_get_input_focus(connection.get()), nullptr), std::free);
  return reply != nullptr;
}

// A program asks for the releases of the left button when it takes its press (the plotter's
// rubber band): a drag whose press and release the kit reads in one batch, before the program has
// taken the press (a quick drag, or one made while the program was busy drawing), reaches it
// whole once it comes to its messages. A program that does not ask for releases gets none, and
// its wait for the next message goes on past the release it does not want.
TEST_F(GuiOnX, ADragReadInOneBatchReachesAProgramThatAsksForReleasesAtThePress) {
  const int plot = WindowOpenChild("Plot", {.width = 240, .height = 160});
  IGrSelect(DrawWin, plot);
  IGrAreaClear();
  QWidget* canvas = ShownWindow(plot)->findChild<QWidget*>("kitCanvas");
  ASSERT_NE(canvas, nullptr);
  const auto drag_seen = [&](bool ask_for_releases) {
    WMessageAccept(MsgMouseUp, false);
    EXPECT_TRUE(SendDrag(canvas, {40, 30}, {200, 120}));
    WMessageIdle(0.3);  // busy: the kit reads the events, the program takes none of them
    WMessagePost(MsgCommand, {.win = plot, .value1 = 1});  // after them, as the program's last
    std::vector<int> seen;
    MessageRecord msg;
    for (int got = WMessageWait(msg); got != MsgCommand; got = WMessageWait(msg)) {
      if (got == MsgNone || (msg.win == plot && (got == MsgMouseDown || got == MsgMouseUp))) seen.push_back(got);
      if (got == MsgMouseDown && ask_for_releases) WMessageAccept(MsgMouseUp, true);
      if (got == MsgMouseUp) {
        EXPECT_EQ(msg.value1, 1);
        EXPECT_EQ(msg.value3, 200);
        EXPECT_EQ(msg.value4, 120);
        WMessageAccept(MsgMouseUp, false);
      }
    }
    return seen;
  };
  EXPECT_EQ(drag_seen(true), (std::vector<int>{MsgMouseDown, MsgMouseUp}));
  EXPECT_EQ(drag_seen(false), (std::vector<int>{MsgMouseDown}));
}

TEST_F(GuiOnX, ModalDialogAndMessageBoxAreAnswered) {
  const kt::Responder responder({{.kind = kt::RespondDialog, .button = 2, .fields = {{1023, "changed"}}},
                                 {.kind = kt::RespondBox, .button = 1}});
  WDialogLoad(103);
  WDialogShow(DialogModal);
  EXPECT_EQ(WDialogExitButton(), 2);
  WMessageBox(BoxYesNo, IconQuestion, 1, "Re-load PCR File?", "Editor of PCR Files");
  EXPECT_EQ(WDialogExitButton(), 1);
  EXPECT_EQ(responder.pending(), 0);
}

}  // namespace
