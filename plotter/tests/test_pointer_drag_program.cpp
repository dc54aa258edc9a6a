// lumeo-2006 started as its own process on the X server the test runs under, and dragged over with
// the left button by pointer events that the test sends to its window through a connection of its
// own, as a user's pointer does: a drag whose press and release the program reads in one batch
// (made while it was busy, here stopped, or quick on an idle plot) zooms onto the dragged band once
// the program comes to it; the right button shows the whole pattern again; the close request of
// the window ends the program.
#include <gtest/gtest.h>

#include <QImage>
#include <QPoint>
#include <QRect>

#include <xcb/xcb.h>
#include <xcb/xproto.h>

#include <signal.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>

#include "suite_scripted.h"

namespace {

namespace fs = std::filesystem;

template <class T>
using Reply = std::unique_ptr<T, void (*)(void*)>;

// The test's own connection to the X server and the program's main window on it.
class PointerUser {
 public:
  PointerUser() : connection_(xcb_connect(nullptr, nullptr), xcb_disconnect) {
    if (xcb_connection_has_error(connection_.get())) return;
    root_ = xcb_setup_roots_iterator(xcb_get_setup(connection_.get())).data->root;
  }

  bool Connected() const { return root_ != 0; }

  // Finds the shown top-level window whose title begins with the text; false after 60 seconds.
  bool FindWindow(const std::string& title) {
    for (int attempt = 0; attempt < 600; ++attempt) {
      if (const std::optional<xcb_window_t> found = Titled(title)) {
        window_ = *found;
        return true;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return false;
  }

  // The process of the window, from the property its kit sets; 0 when it is not set.
  pid_t Process() {
    const Reply<xcb_intern_atom_reply_t> atom(
        xcb_intern_atom_reply(connection_.get(), xcb_intern_atom(connection_.get(), 0, 11, "_NET_WM_PID"), nullptr),
        std::free);
    if (!atom) return 0;
    const Reply<xcb_get_property_reply_t> property(
        xcb_get_property_reply(connection_.get(),
                               xcb_get_property(connection_.get(), 0, window_, atom->atom, XCB_ATOM_CARDINAL, 0, 1),
                               nullptr),
        std::free);
    if (!property || xcb_get_property_value_length(property.get()) != 4) return 0;
    return static_cast<pid_t>(*static_cast<const uint32_t*>(xcb_get_property_value(property.get())));
  }

  // What the server shows of the window.
  QImage Picture() {
    const Reply<xcb_get_geometry_reply_t> geometry(
        xcb_get_geometry_reply(connection_.get(), xcb_get_geometry(connection_.get(), window_), nullptr), std::free);
    if (!geometry) return {};
    const Reply<xcb_get_image_reply_t> image(
        xcb_get_image_reply(connection_.get(),
                            xcb_get_image(connection_.get(), XCB_IMAGE_FORMAT_Z_PIXMAP, window_, 0, 0,
                                          geometry->width, geometry->height, ~0u),
                            nullptr),
        std::free);
    if (!image || image->depth != 24) return {};
    const int stride = xcb_get_image_data_length(image.get()) / geometry->height;
    return QImage(xcb_get_image_data(image.get()), geometry->width, geometry->height, stride, QImage::Format_RGB32)
        .copy();
  }

  // Waits up to thirty seconds for a picture of the window that passes the check, taking it when
  // it is the same in two reads in a row.
  QImage PictureWhen(const std::function<bool(const QImage&)>& shows) {
    QImage last;
    for (int attempt = 0; attempt < 300; ++attempt) {
      const QImage now = Picture();
      if (!now.isNull() && now == last && shows(now)) return now;
      last = now;
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return {};
  }

  // A press of a button at a point of the window, a move with it held and its release at another,
  // sent at once; returns once the server has passed them on.
  bool Drag(int button, QPoint from, QPoint to) {
    const uint16_t held = button == 1 ? XCB_BUTTON_MASK_1 : XCB_BUTTON_MASK_3;
    Send(XCB_BUTTON_PRESS, button, 0, from);
    Send(XCB_MOTION_NOTIFY, 0, held, (from + to) / 2);
    Send(XCB_MOTION_NOTIFY, 0, held, to);
    Send(XCB_BUTTON_RELEASE, button, held, to);
    return Synced();
  }

  // The window manager's close request to the window.
  bool RequestClose() {
    const auto atom = [&](const char* name) {
      const Reply<xcb_intern_atom_reply_t> reply(
          xcb_intern_atom_reply(connection_.get(),
                                xcb_intern_atom(connection_.get(), 0, static_cast<uint16_t>(std::strlen(name)), name),
                                nullptr),
          std::free);
      return reply ? reply->atom : xcb_atom_t{0};
    };
    xcb_client_message_event_t event{};
    event.response_type = XCB_CLIENT_MESSAGE;
    event.format = 32;
    event.window = window_;
    event.type = atom("WM_PROTOCOLS");
    event.data.data32[0] = atom("WM_DELETE_WINDOW");
    event.data.data32[1] = XCB_CURRENT_TIME;
    xcb_send_event(connection_.get(), 0, window_, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&event));
    return Synced();
  }

 private:
  std::optional<xcb_window_t> Titled(const std::string& title) {
    const Reply<xcb_query_tree_reply_t> tree(
        xcb_query_tree_reply(connection_.get(), xcb_query_tree(connection_.get(), root_), nullptr), std::free);
    if (!tree) return std::nullopt;
    const xcb_window_t* children = xcb_query_tree_children(tree.get());
    for (int i = 0; i < xcb_query_tree_children_length(tree.get()); ++i) {
      const Reply<xcb_get_window_attributes_reply_t> attributes(
          xcb_get_window_attributes_reply(connection_.get(), xcb_get_window_attributes(connection_.get(), children[i]),
                                          nullptr),
          std::free);
      if (!attributes || attributes->map_state != XCB_MAP_STATE_VIEWABLE) continue;
      const Reply<xcb_get_property_reply_t> name(
          xcb_get_property_reply(connection_.get(),
                                 xcb_get_property(connection_.get(), 0, children[i], XCB_ATOM_WM_NAME,
                                                  XCB_GET_PROPERTY_TYPE_ANY, 0, 256),
                                 nullptr),
          std::free);
      if (!name) continue;
      const std::string text(static_cast<const char*>(xcb_get_property_value(name.get())),
                             static_cast<std::size_t>(xcb_get_property_value_length(name.get())));
      if (text.rfind(title, 0) == 0) return children[i];
    }
    return std::nullopt;
  }

  void Send(uint8_t type, int button, uint16_t state, QPoint at) {
    const Reply<xcb_translate_coordinates_reply_t> global(
        xcb_translate_coordinates_reply(connection_.get(),
                                        xcb_translate_coordinates(connection_.get(), window_, root_,
                                                                  static_cast<int16_t>(at.x()),
                                                                  static_cast<int16_t>(at.y())),
                                        nullptr),
        std::free);
    xcb_button_press_event_t event{};  // the motion event has the same layout
    event.response_type = type;
    event.detail = static_cast<uint8_t>(button);
    event.root = root_;
    event.event = window_;
    event.root_x = static_cast<int16_t>(global ? global->dst_x : at.x());
    event.root_y = static_cast<int16_t>(global ? global->dst_y : at.y());
    event.event_x = static_cast<int16_t>(at.x());
    event.event_y = static_cast<int16_t>(at.y());
    event.state = state;
    event.same_screen = 1;
    std::array<char, 32> bytes{};
    std::memcpy(bytes.data(), &event, sizeof event);
    xcb_send_event(connection_.get(), 0, window_, XCB_EVENT_MASK_NO_EVENT, bytes.data());
  }

  bool Synced() {
    const Reply<xcb_get_input_focus_reply_t> reply(
        xcb_get_input_focus_reply(connection_.get(), xcb_get_input_focus(connection_.get()), nullptr), std::free);
    return reply != nullptr;
  }

  std::unique_ptr<xcb_connection_t, void (*)(xcb_connection_t*)> connection_;
  xcb_window_t root_ = 0;
  xcb_window_t window_ = 0;
};

// The plot area of a picture: the rows, then the columns of those rows, that are a third or more
// its grey.
QRect PlotArea(const QImage& picture) {
  const auto grey = [&](int x, int y) { return (picture.pixel(x, y) & 0xffffff) == 0xebebeb; };
  int top = -1, bottom = -1, left = -1, right = -1;
  for (int y = 0; y < picture.height(); ++y) {
    int n = 0;
    for (int x = 0; x < picture.width(); ++x) n += grey(x, y);
    if (n > picture.width() / 3) bottom = y, top = top < 0 ? y : top;
  }
  for (int x = 0; top >= 0 && x < picture.width(); ++x) {
    int n = 0;
    for (int y = top; y <= bottom; ++y) n += grey(x, y);
    if (3 * n > bottom - top) right = x, left = left < 0 ? x : left;
  }
  return top < 0 || left < 0 ? QRect() : QRect(QPoint(left, top), QPoint(right, bottom));
}

// The column of the highest ink of the pattern (red, the first profile's colour) in the left
// three quarters of the plot area (the key stands in the rest), or -1.
int PeakColumn(const QImage& picture, const QRect& area) {
  for (int y = area.top(); y <= area.bottom(); ++y)
    for (int x = area.left(); x < area.left() + area.width() * 3 / 4; ++x) {
      const QRgb p = picture.pixel(x, y);
      if (qRed(p) - std::max(qGreen(p), qBlue(p)) > 150) return x;
    }
  return -1;
}

// The number of bluish pixels of the plot area, which holds only its grey, dark axes and the
// pattern's red: the marks of a rubber band left behind (drawn in yellow, exclusive-or).
int StrayPixels(const QImage& picture, const QRect& area) {
  int n = 0;
  for (int y = area.top(); y <= area.bottom(); ++y)
    for (int x = area.left(); x <= area.right(); ++x) {
      const QRgb p = picture.pixel(x, y);
      n += qBlue(p) - qRed(p) > 60;
    }
  return n;
}

TEST(PointerDragProgram, ADragReadInOneBatchZoomsOnceTheProgramComesToIt) {
  // 200,000 points from 10 to 100 degrees: a tall peak at 30, a lower one at 80.
  constexpr int points = 200000;
  {
    std::ofstream pattern(suite_testing::scratch_file("two.xy"));
    pattern << "two peaks\n";
    for (int i = 0; i < points; ++i) {
      const double x = 10.0 + 90.0 * i / (points - 1);
      pattern << x << " "
              << 1000 + 3000 * std::exp(-std::pow((x - 30) / 0.3, 2)) + 1500 * std::exp(-std::pow((x - 80) / 0.3, 2))
              << "\n";
    }
  }
  const fs::path suite = suite_testing::scratch_path() / "suite";
  fs::create_directories(suite);
  PointerUser user;
  ASSERT_TRUE(user.Connected());
  suite_testing::scripted_run run;
  std::thread program([&] {
    run = suite_testing::run_scripted(LUMEO_PROGRAM,
                                      "timeout 90\nwait window 0\nbutton \"Loading preferences file\" 1\nwait exit\n",
                                      {suite_testing::scratch_file("two.xy")},
                                      {"HOME=" + suite_testing::scratch_path().string(), "QUARVEL=" + suite.string()});
  });
  // However the test ends, the program is asked to close and waited for.
  struct Ending {
    PointerUser& user;
    std::thread& program;
    ~Ending() {
      user.RequestClose();
      program.join();
    }
  };
  std::optional<Ending> ending;
  ASSERT_TRUE(user.FindWindow("Lumeo-2006")) << "no window of the program";
  ending.emplace(user, program);
  // The whole pattern, as the program draws it at its start: X from 10 to 100 over the area.
  const auto peak_near = [&](double column) {
    return [column](const QImage& picture) {
      const QRect area = PlotArea(picture);
      return area.width() > 100 && std::abs(PeakColumn(picture, area) - column) <= 3;
    };
  };
  const auto whole = [&](const QImage& picture) {
    const QRect area = PlotArea(picture);
    return area.width() > 100 && PeakColumn(picture, area) >= 0;
  };
  const QImage at_start = user.PictureWhen(whole);
  ASSERT_FALSE(at_start.isNull()) << "the pattern is drawn";
  const QRect area = PlotArea(at_start);
  const auto column_of = [&](double x) { return area.left() + (x - 10.0) / 90.0 * (area.width() - 1); };
  ASSERT_NEAR(PeakColumn(at_start, area), column_of(30.0), 3.0);
  // A band from 20 to 50 degrees over the whole height: the peak at 30 comes to a third of the way.
  const QPoint from(static_cast<int>(std::lround(column_of(20.0))), area.top() + 3);
  const QPoint to(static_cast<int>(std::lround(column_of(50.0))), area.bottom() - 3);
  const double zoomed = area.left() + (column_of(30.0) - from.x()) / (to.x() - from.x()) * (area.width() - 1);

  // Made while the program cannot read its events: they wait for it in one batch.
  const pid_t process = user.Process();
  ASSERT_GT(process, 0);
  ASSERT_EQ(kill(process, SIGSTOP), 0);
  const bool sent = user.Drag(1, from, to);
  kill(process, SIGCONT);
  ASSERT_TRUE(sent);
  const QImage after_busy_drag = user.PictureWhen(peak_near(zoomed));
  EXPECT_FALSE(after_busy_drag.isNull()) << "the drag made while the program was busy zooms";
  if (!after_busy_drag.isNull()) {
    EXPECT_LT(StrayPixels(after_busy_drag, PlotArea(after_busy_drag)), 20) << "no rubber band left";
  }

  // The right button shows the whole pattern again; then a quick drag on the idle plot.
  ASSERT_TRUE(user.Drag(3, from, from));
  EXPECT_FALSE(user.PictureWhen(peak_near(column_of(30.0))).isNull()) << "the whole pattern again";
  ASSERT_TRUE(user.Drag(1, from, to));
  const QImage after_quick_drag = user.PictureWhen(peak_near(zoomed));
  EXPECT_FALSE(after_quick_drag.isNull()) << "the quick drag zooms";
  if (!after_quick_drag.isNull()) {
    EXPECT_LT(StrayPixels(after_quick_drag, PlotArea(after_quick_drag)), 20) << "no rubber band left";
  }

  ending.reset();
  EXPECT_EQ(run.status, 0) << run.output;
}

}  // namespace
