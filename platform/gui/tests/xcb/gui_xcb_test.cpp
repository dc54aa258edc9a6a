// The kit on a real X server (Xvfb) with Qt's xcb platform: a window and a
// small dialog shown, driven and drawn as on a desktop.

#include "gui_kit.h"
#include "gui_testing.h"

#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QScreen>
#include <QWidget>
#include <QWindow>

#include <set>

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
