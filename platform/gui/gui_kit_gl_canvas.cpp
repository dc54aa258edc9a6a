// The kit's canvases: the widgets that show the pictures of window and field
// targets (Qt OpenGL widgets on a desktop, plain widgets when headless), the
// mouse of field canvases, and the drawing context of a desktop.

#include "gui_kit_gl_internal.h"
#include "gui_kit_graphics_internal.h"
#include "gui_kit_internal.h"

#include <QImage>
#include <QMouseEvent>
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLExtraFunctions>
#include <QOpenGLWidget>
#include <QPainter>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

namespace gui {
namespace {

// The drawing context of a desktop: shares its textures with every OpenGL widget of the program
// through Qt's global share context, and draws on an off-screen surface of its own.
class DesktopContext : public detail::DrawingContext {
 public:
  DesktopContext() = default;
  ~DesktopContext() override { DoneCurrent(); }
  DesktopContext(const DesktopContext&) = delete;
  DesktopContext& operator=(const DesktopContext&) = delete;

  bool Create() {
    QOpenGLContext* shared = QOpenGLContext::globalShareContext();
    if (!shared || !shared->isValid()) return false;
    context_.setShareContext(shared);
    context_.setFormat(shared->format());
    if (!context_.create()) return false;
    surface_.setFormat(context_.format());
    surface_.create();
    return surface_.isValid() && context_.makeCurrent(&surface_);
  }

  bool MakeCurrent() override {
    return QOpenGLContext::currentContext() == &context_ || context_.makeCurrent(&surface_);
  }
  void DoneCurrent() override {
    if (QOpenGLContext::currentContext() == &context_) context_.doneCurrent();
  }
  bool Desktop() const override { return true; }

 private:
  QOpenGLContext context_;
  QOffscreenSurface surface_;
};

// Reports the mouse over a canvas as messages of the field's dialog (field > 0) or of the window.
class CanvasMouse : public QObject {
 public:
  CanvasMouse(QWidget* canvas, int win, int field) : QObject(canvas), win_(win), field_(field) {
    canvas->setMouseTracking(true);
    canvas->installEventFilter(this);
  }

  bool eventFilter(QObject* watched, QEvent* event) override {
    const auto* canvas = static_cast<QWidget*>(watched);
    switch (event->type()) {
      case QEvent::MouseButtonPress:
      case QEvent::MouseButtonDblClick: {
        const auto* press = static_cast<QMouseEvent*>(event);
        const int button = ButtonNumber(press->button());
        if (button != 0 && detail::Accepts(MsgMouseDown)) pressed_ |= 1 << button;
        Post(MsgMouseDown, button, press->position(), *canvas);
        return true;
      }
      case QEvent::MouseButtonRelease: {
        // As in a window: the release of a queued press is kept if the program asks for
        // releases by the time it takes it.
        const auto* release = static_cast<QMouseEvent*>(event);
        const int button = ButtonNumber(release->button());
        const bool press_queued = button != 0 && (pressed_ & (1 << button)) != 0;
        if (button != 0) pressed_ &= ~(1 << button);
        Post(MsgMouseUp, button, release->position(), *canvas, press_queued);
        return true;
      }
      case QEvent::MouseMove:
        Post(MsgMouseMove, 0, static_cast<QMouseEvent*>(event)->position(), *canvas);
        return true;
      case QEvent::Wheel: {
        const auto* wheel = static_cast<QWheelEvent*>(event);
        if (wheel->angleDelta().y() != 0)
          Post(MsgMouseDown, wheel->angleDelta().y() > 0 ? 4 : 5, wheel->position(), *canvas);
        return true;
      }
      default:
        return false;
    }
  }

 private:
  static int ButtonNumber(Qt::MouseButton button) {
    switch (button) {
      case Qt::LeftButton: return 1;
      case Qt::MiddleButton: return 2;
      case Qt::RightButton: return 3;
      default: return 0;
    }
  }

  void Post(int type, int button, QPointF at, const QWidget& canvas, bool press_queued = false) const {
    const bool accepted = detail::Accepts(type);
    if ((!accepted && !press_queued) || (type != MsgMouseMove && button == 0)) return;
    const double ratio = canvas.devicePixelRatioF();
    const double fx = at.x() / std::max(1, canvas.width()), fy = 1.0 - at.y() / std::max(1, canvas.height());
    // A window reports the pointer in the graphics units it was last drawn in, as it does without
    // a canvas.
    const QPointF units = field_ > 0 ? QPointF(fx, fy) : detail::WindowUnits(win_, fx, fy);
    const MessageRecord msg{.win = win_, .value1 = button, .value2 = field_,
                            .value3 = static_cast<int>(std::floor(at.x() * ratio)),
                            .value4 = static_cast<int>(std::floor(at.y() * ratio)),
                            .gx = units.x(), .gy = units.y()};
    if (accepted)
      detail::PostFromWindow(type, msg);
    else
      detail::PostIfAcceptedWhenTaken(type, msg);
  }

  int win_;
  int field_;
  int pressed_ = 0;  // bit n: the press of button n was queued, its release not yet come
};

// A headless canvas: shows the picture read back at the last swap, from its top-left corner.
class PictureCanvas : public QWidget {
 public:
  explicit PictureCanvas(QWidget* parent) : QWidget(parent) { setAttribute(Qt::WA_OpaquePaintEvent); }

  void Show(const QImage& picture) {
    picture_ = picture;
    picture_.setDevicePixelRatio(devicePixelRatioF());
    update();
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.fillRect(rect(), Qt::black);
    if (!picture_.isNull()) painter.drawImage(0, 0, picture_);
  }

 private:
  QImage picture_;
};

// A desktop canvas: draws the texture of the shown picture, from its top-left corner. Qt draws it
// with a context of its own, so the drawing context is made current again after each frame.
class GlCanvas : public QOpenGLWidget {
 public:
  explicit GlCanvas(QWidget* parent) : QOpenGLWidget(parent) {
    setUpdateBehavior(QOpenGLWidget::PartialUpdate);
    QObject::connect(this, &QOpenGLWidget::frameSwapped, this, [] { detail::RestoreDrawing(); });
    QObject::connect(this, &QOpenGLWidget::resized, this, [] { detail::RestoreDrawing(); });
  }

  void Show(unsigned texture, int width, int height) {
    texture_ = texture;
    width_ = width;
    height_ = height;
    update();
  }

 protected:
  void paintGL() override {
    QOpenGLExtraFunctions& gl = *context()->extraFunctions();
    const GLuint shown = defaultFramebufferObject();
    gl.glBindFramebuffer(GL_FRAMEBUFFER, shown);
    gl.glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    gl.glClear(GL_COLOR_BUFFER_BIT);
    if (texture_ == 0) return;
    GLuint source = 0;
    gl.glGenFramebuffers(1, &source);
    gl.glBindFramebuffer(GL_READ_FRAMEBUFFER, source);
    gl.glFramebufferTexture2D(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture_, 0);
    const int top = static_cast<int>(std::lround(height() * devicePixelRatioF()));
    gl.glBlitFramebuffer(0, 0, width_, height_, 0, top - height_, width_, top, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    gl.glBindFramebuffer(GL_FRAMEBUFFER, shown);
    gl.glDeleteFramebuffers(1, &source);
  }

 private:
  GLuint texture_ = 0;
  int width_ = 0;
  int height_ = 0;
};

}  // namespace

std::unique_ptr<detail::DrawingContext> detail::MakeDesktopContext() {
  auto context = std::make_unique<DesktopContext>();
  if (!context->Create()) return nullptr;
  return context;
}

QWidget* detail::MakeCanvas(bool desktop, QWidget* parent, int win, int field) {
  QWidget* canvas = desktop ? static_cast<QWidget*>(new GlCanvas(parent)) : new PictureCanvas(parent);
  canvas->setObjectName("kitCanvas");
  new CanvasMouse(canvas, win, field);
  return canvas;
}

void detail::ShowPicture(QWidget* canvas, const QImage& picture) {
  if (auto* shows = dynamic_cast<PictureCanvas*>(canvas)) shows->Show(picture);
}

void detail::ShowTexture(QWidget* canvas, unsigned texture, int width, int height) {
  if (auto* draws = dynamic_cast<GlCanvas*>(canvas)) draws->Show(texture, width, height);
}

}  // namespace gui
