// The kit's OpenGL targets: the program's one drawing context (EGL
// surfaceless when headless), the hidden and shown pictures of windows,
// fields and bitmaps as framebuffer objects of that context, selection,
// swapping and the writing of bitmaps.

#define GL_GLEXT_PROTOTYPES 1

#include "gui_kit_gl_internal.h"
#include "gui_kit_internal.h"

#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <GL/gl.h>
#include <GL/glext.h>

#include <QCoreApplication>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QImageWriter>
#include <QLayout>
#include <QMainWindow>
#include <QPointer>
#include <QSaveFile>
#include <QVBoxLayout>
#include <QWidget>

#include <cmath>
#include <cstring>
#include <functional>
#include <map>
#include <optional>

namespace gui {
namespace {

// Qt lets the windows' OpenGL widgets draw the drawing context's textures only when every context
// shares with every other, which it must be told before the application starts.
[[maybe_unused]] const bool contexts_shared = [] {
  QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
  return true;
}();

// ---------------------------------------------------------------- EGL

bool HasExtension(const char* extensions, const char* name) {
  if (!extensions) return false;
  const std::size_t length = std::strlen(name);
  for (const char* at = std::strstr(extensions, name); at; at = std::strstr(at + length, name))
    if ((at == extensions || at[-1] == ' ') && (at[length] == ' ' || at[length] == '\0')) return true;
  return false;
}

class EglContext : public detail::DrawingContext {
 public:
  EglContext(EGLDisplay display, EGLContext context) : display_(display), context_(context) {}
  ~EglContext() override {
    eglMakeCurrent(display_, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    eglDestroyContext(display_, context_);
  }
  EglContext(const EglContext&) = delete;
  EglContext& operator=(const EglContext&) = delete;

  bool MakeCurrent() override {
    return eglGetCurrentContext() == context_ ||
           eglMakeCurrent(display_, EGL_NO_SURFACE, EGL_NO_SURFACE, context_) == EGL_TRUE;
  }
  void DoneCurrent() override { eglMakeCurrent(display_, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT); }
  bool Desktop() const override { return false; }

 private:
  EGLDisplay display_;
  EGLContext context_;
};

// The display that needs no window system: Mesa's surfaceless platform, else the default display.
EGLDisplay SurfacelessDisplay() {
  const char* client = eglQueryString(EGL_NO_DISPLAY, EGL_EXTENSIONS);
  if (HasExtension(client, "EGL_MESA_platform_surfaceless")) {
    const auto platform_display =
        reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(eglGetProcAddress("eglGetPlatformDisplayEXT"));
    if (platform_display) return platform_display(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
  }
  return eglGetDisplay(EGL_DEFAULT_DISPLAY);
}

// ---------------------------------------------------------------- pictures

// A picture of a target in the drawing context: a framebuffer object with a colour texture and
// a depth and stencil buffer; a canvas's picture is drawn in a framebuffer of several samples a
// pixel where the context offers them, resolved into the texture when it is shown or read.
struct Picture {
  GLuint framebuffer = 0;
  GLuint colour = 0;
  GLuint depth = 0;
  GLuint sampled_framebuffer = 0;  // 0: drawn into the texture itself
  GLuint sampled_colour = 0;
  GLuint sampled_depth = 0;
  int width = 0;
  int height = 0;
};

// Samples a pixel that a canvas asks for, and the samples the context offers.
constexpr GLint kCanvasSamples = 4;

GLint Samples(const Picture& picture) {
  if (!picture.sampled_framebuffer) return 1;
  GLint samples = 0;
  glBindRenderbuffer(GL_RENDERBUFFER, picture.sampled_colour);
  glGetRenderbufferParameteriv(GL_RENDERBUFFER, GL_RENDERBUFFER_SAMPLES, &samples);
  return samples;
}

// The framebuffer that drawing goes to.
GLuint Drawn(const Picture& picture) {
  return picture.sampled_framebuffer ? picture.sampled_framebuffer : picture.framebuffer;
}

// What the context had bound, put back after the kit's own work.
class BindingsKept {
 public:
  BindingsKept() {
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &texture_);
    glGetIntegerv(GL_RENDERBUFFER_BINDING, &renderbuffer_);
  }
  ~BindingsKept() {
    glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(texture_));
    glBindRenderbuffer(GL_RENDERBUFFER, static_cast<GLuint>(renderbuffer_));
  }
  BindingsKept(const BindingsKept&) = delete;
  BindingsKept& operator=(const BindingsKept&) = delete;

 private:
  GLint texture_ = 0;
  GLint renderbuffer_ = 0;
};

// The colour and depth renderbuffers of samples samples a pixel on a new framebuffer, left bound;
// false (with nothing made) when the framebuffer cannot be completed.
bool MakeSampled(Picture& picture, GLint samples, bool with_depth) {
  glGenFramebuffers(1, &picture.sampled_framebuffer);
  glBindFramebuffer(GL_FRAMEBUFFER, picture.sampled_framebuffer);
  glGenRenderbuffers(1, &picture.sampled_colour);
  glBindRenderbuffer(GL_RENDERBUFFER, picture.sampled_colour);
  glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, GL_RGBA8, picture.width, picture.height);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, picture.sampled_colour);
  if (with_depth) {
    glGenRenderbuffers(1, &picture.sampled_depth);
    glBindRenderbuffer(GL_RENDERBUFFER, picture.sampled_depth);
    glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, GL_DEPTH24_STENCIL8, picture.width, picture.height);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, picture.sampled_depth);
  }
  if (glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE) return true;
  glBindFramebuffer(GL_FRAMEBUFFER, picture.framebuffer);
  glDeleteFramebuffers(1, &picture.sampled_framebuffer);
  glDeleteRenderbuffers(1, &picture.sampled_colour);
  if (picture.sampled_depth) glDeleteRenderbuffers(1, &picture.sampled_depth);
  picture.sampled_framebuffer = picture.sampled_colour = picture.sampled_depth = 0;
  return false;
}

// A picture of the size, cleared to the colour, of up to `samples` samples a pixel as the context
// offers them; the framebuffer drawn into is left bound.
Picture MakePicture(int width, int height, bool with_depth, const float (&clear)[4], GLint samples = 1) {
  const BindingsKept kept;
  Picture picture{.width = width, .height = height};
  glGenTextures(1, &picture.colour);
  glBindTexture(GL_TEXTURE_2D, picture.colour);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
  glGenFramebuffers(1, &picture.framebuffer);
  glBindFramebuffer(GL_FRAMEBUFFER, picture.framebuffer);
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, picture.colour, 0);
  GLint offered = 0;
  glGetIntegerv(GL_MAX_SAMPLES, &offered);
  const bool sampled = samples > 1 && offered > 1 && MakeSampled(picture, std::min(samples, offered), with_depth);
  if (with_depth && !sampled) {
    glGenRenderbuffers(1, &picture.depth);
    glBindRenderbuffer(GL_RENDERBUFFER, picture.depth);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, width, height);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, picture.depth);
  }
  glPushAttrib(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_SCISSOR_BIT);
  glDisable(GL_SCISSOR_TEST);
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  glDepthMask(GL_TRUE);
  glClearColor(clear[0], clear[1], clear[2], clear[3]);
  glClearDepth(1.0);
  glClear(GL_COLOR_BUFFER_BIT | (with_depth ? GL_DEPTH_BUFFER_BIT : 0));
  glPopAttrib();
  return picture;
}

void DeletePicture(Picture& picture) {
  if (picture.framebuffer) glDeleteFramebuffers(1, &picture.framebuffer);
  if (picture.colour) glDeleteTextures(1, &picture.colour);
  if (picture.depth) glDeleteRenderbuffers(1, &picture.depth);
  if (picture.sampled_framebuffer) glDeleteFramebuffers(1, &picture.sampled_framebuffer);
  if (picture.sampled_colour) glDeleteRenderbuffers(1, &picture.sampled_colour);
  if (picture.sampled_depth) glDeleteRenderbuffers(1, &picture.sampled_depth);
  picture = {};
}

// Copies the colour drawn into a picture onto the framebuffer `into` of the same size (its own
// texture's to resolve the samples), leaving the drawn framebuffer bound.
void CopyColour(const Picture& picture, GLuint into) {
  glBindFramebuffer(GL_READ_FRAMEBUFFER, Drawn(picture));
  glBindFramebuffer(GL_DRAW_FRAMEBUFFER, into);
  glPushAttrib(GL_COLOR_BUFFER_BIT | GL_SCISSOR_BIT);
  glDisable(GL_SCISSOR_TEST);
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  glBlitFramebuffer(0, 0, picture.width, picture.height, 0, 0, picture.width, picture.height, GL_COLOR_BUFFER_BIT,
                    GL_NEAREST);
  glPopAttrib();
  glBindFramebuffer(GL_FRAMEBUFFER, Drawn(picture));
}

// The pixels of a picture, as an opaque image with its top row first; the drawn framebuffer is
// left bound.
QImage ReadPicture(const Picture& picture) {
  if (picture.sampled_framebuffer) CopyColour(picture, picture.framebuffer);
  QImage image(picture.width, picture.height, QImage::Format_RGBX8888);
  GLint pack_buffer = 0;
  glGetIntegerv(GL_PIXEL_PACK_BUFFER_BINDING, &pack_buffer);
  glBindBuffer(GL_PIXEL_PACK_BUFFER, 0);
  glBindFramebuffer(GL_READ_FRAMEBUFFER, picture.framebuffer);
  glPushClientAttrib(GL_CLIENT_PIXEL_STORE_BIT);
  glPixelStorei(GL_PACK_ALIGNMENT, 4);
  glPixelStorei(GL_PACK_ROW_LENGTH, 0);
  glPixelStorei(GL_PACK_SKIP_ROWS, 0);
  glPixelStorei(GL_PACK_SKIP_PIXELS, 0);
  glReadPixels(0, 0, picture.width, picture.height, GL_RGBA, GL_UNSIGNED_BYTE, image.bits());
  glPopClientAttrib();
  glBindBuffer(GL_PIXEL_PACK_BUFFER, static_cast<GLuint>(pack_buffer));
  glBindFramebuffer(GL_FRAMEBUFFER, Drawn(picture));
  return image.mirrored().convertToFormat(QImage::Format_RGB32);
}

// ---------------------------------------------------------------- targets

using TargetKey = std::array<int, 3>;  // kind, handle, field

struct Target {
  QPointer<QWidget> canvas = {};  // windows and fields
  Picture back = {};              // what is being drawn
  Picture front = {};             // what a desktop canvas shows
};

struct Canvases {
  std::unique_ptr<detail::DrawingContext> context;
  bool tried = false;        // a context was sought in this application
  bool watched = false;      // the kit's OpenGL state is reset when this application ends
  std::map<TargetKey, Target> targets;
  std::optional<TargetKey> selected;
  int next_bitmap = 1;
  int generation = 0;
};

Canvases canvases;

constexpr float kBlack[4] = {0.0f, 0.0f, 0.0f, 1.0f};
constexpr float kWhite[4] = {1.0f, 1.0f, 1.0f, 1.0f};

void ResetCanvases();

// The drawing context, sought once per application: the desktop's, else EGL's.
detail::DrawingContext* Context() {
  if (!canvases.tried && QCoreApplication::instance()) {
    canvases.tried = true;
    detail::ResetAtShutdown();
    const QString platform = QGuiApplication::platformName();
    if (platform != "offscreen" && platform != "minimal") canvases.context = detail::MakeDesktopContext();
    if (!canvases.context) canvases.context = detail::MakeEglContext();
    ++canvases.generation;
  }
  if (!canvases.context || !canvases.context->MakeCurrent()) {
    detail::SetError(ErrNoOpenGL);
    return nullptr;
  }
  return canvases.context.get();
}

Target* Selected() {
  if (!canvases.selected) return nullptr;
  const auto found = canvases.targets.find(*canvases.selected);
  return found == canvases.targets.end() ? nullptr : &found->second;
}

// Binds the selected target for drawing, or lets the context go when none is selected.
void Rebind() {
  if (!canvases.context) return;
  if (const Target* target = Selected(); target && canvases.context->MakeCurrent())
    glBindFramebuffer(GL_FRAMEBUFFER, Drawn(target->back));
  else
    canvases.context->DoneCurrent();
}

void DeletePictures(Target& target) {
  DeletePicture(target.back);
  DeletePicture(target.front);
}

// Forgets a window or field target whose canvas is gone.
void Forget(const TargetKey& key) {
  const auto found = canvases.targets.find(key);
  if (found == canvases.targets.end()) return;
  if (canvases.context && canvases.context->MakeCurrent()) DeletePictures(found->second);
  canvases.targets.erase(found);
  if (canvases.selected == key) canvases.selected.reset();
  Rebind();
}

// Called as the application ends: every picture and the context go with it, and the 3-D model,
// its view and the text font start afresh.
void ResetCanvases() {
  if (canvases.context && canvases.context->MakeCurrent())
    for (auto& [key, target] : canvases.targets) DeletePictures(target);
  canvases.targets.clear();
  canvases.selected.reset();
  canvases.context.reset();
  canvases.tried = false;
  canvases.watched = false;
  canvases.next_bitmap = 1;
  detail::ResetModel();
  detail::ResetTextFont();
}

// The widget a canvas of a window or field goes into: the field, the pane, or the whole pane of a
// window; nullptr when there is none.
QWidget* HostOf(const TargetKey& key) {
  if (key[0] == GlDialogField) return detail::FieldWidget(key[1], key[2]);
  QWidget* window = detail::WindowWidget(key[1]);
  if (auto* frame = qobject_cast<QMainWindow*>(window)) return frame->centralWidget();
  return window;
}

// Puts a new canvas on a window or field; nullptr when there is no such window or field.
QWidget* NewCanvas(const TargetKey& key) {
  QWidget* host = HostOf(key);
  if (!host) return nullptr;
  const bool field = key[0] == GlDialogField;
  QWidget* canvas = detail::MakeCanvas(canvases.context->Desktop(), host, key[1], field ? key[2] : 0);
  if (field) {
    auto* layout = new QVBoxLayout(host);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(canvas);
    canvas->setGeometry(host->contentsRect());
    canvas->show();
  } else {
    const int selected = detail::SelectedHandle();
    WindowSelect(key[1]);
    detail::SetSelectedContent(canvas);
    WindowSelect(selected);
  }
  host->layout()->activate();
  QObject::connect(canvas, &QObject::destroyed, [key] { Forget(key); });
  return canvas;
}

// The size of a canvas in pixels, at least one by one.
std::array<int, 2> PixelSize(const QWidget& canvas) {
  const double ratio = canvas.devicePixelRatioF();
  return {std::max(1, static_cast<int>(std::lround(canvas.width() * ratio))),
          std::max(1, static_cast<int>(std::lround(canvas.height() * ratio)))};
}

// Gives a canvas target pictures of its canvas's size.
void Fit(Target& target) {
  const auto [width, height] = PixelSize(*target.canvas);
  if (target.back.width == width && target.back.height == height) return;
  DeletePictures(target);
  const bool desktop = canvases.context->Desktop();
  if (desktop) target.front = MakePicture(width, height, false, kBlack);
  target.back = MakePicture(width, height, true, kBlack, kCanvasSamples);
  if (desktop)
    detail::ShowTexture(target.canvas, target.front.colour, width, height);
  else
    detail::ShowPicture(target.canvas, QImage());
}

}  // namespace

// ---------------------------------------------------------------- the drawing context

std::unique_ptr<detail::DrawingContext> detail::MakeEglContext() {
  const EGLDisplay display = SurfacelessDisplay();
  if (display == EGL_NO_DISPLAY || !eglInitialize(display, nullptr, nullptr)) return nullptr;
  const char* extensions = eglQueryString(display, EGL_EXTENSIONS);
  EGLConfig config = EGL_NO_CONFIG_KHR;
  EGLint found = 0;
  const EGLint wanted[] = {EGL_RENDERABLE_TYPE, EGL_OPENGL_BIT, EGL_NONE};
  const bool configless = HasExtension(extensions, "EGL_KHR_no_config_context") ||
                          HasExtension(extensions, "EGL_MESA_configless_context");
  if (!HasExtension(extensions, "EGL_KHR_surfaceless_context") || !eglBindAPI(EGL_OPENGL_API) ||
      (!configless && (!eglChooseConfig(display, wanted, &config, 1, &found) || found == 0))) {
    eglTerminate(display);
    return nullptr;
  }
  const EGLContext context = eglCreateContext(display, config, EGL_NO_CONTEXT, nullptr);
  if (context == EGL_NO_CONTEXT) {
    eglTerminate(display);
    return nullptr;
  }
  return std::make_unique<EglContext>(display, context);
}

void detail::ResetAtShutdown() {
  if (canvases.watched || !QCoreApplication::instance()) return;
  canvases.watched = true;
  qAddPostRoutine(ResetCanvases);
}

void detail::FitSelected() {
  Target* target = Selected();
  if (!target || !target->canvas || !canvases.context || !canvases.context->MakeCurrent()) return;
  Fit(*target);
  glBindFramebuffer(GL_FRAMEBUFFER, Drawn(target->back));
}

QImage detail::RenderOffscreen(int width, int height, const std::function<void()>& paint) {
  if (width <= 0 || height <= 0 || !Context()) return {};
  const std::optional<TargetKey> selected = canvases.selected;
  const TargetKey key = {GlBitmap, 0, 0};  // bitmap handles start at 1
  canvases.targets[key].back = MakePicture(width, height, true, kWhite);
  canvases.selected = key;
  glViewport(0, 0, width, height);
  paint();
  const QImage picture = ReadPicture(canvases.targets[key].back);
  DeletePicture(canvases.targets[key].back);
  canvases.targets.erase(key);
  canvases.selected = selected;
  Rebind();
  return picture;
}

void detail::RestoreDrawing() {
  if (Selected()) Rebind();
}

bool detail::DrawingOnTarget() {
  if (!Selected() || !canvases.context) {
    SetError(ErrNoGlTarget);
    return false;
  }
  Rebind();
  return true;
}

int detail::DrawingGeneration() { return canvases.generation; }

std::string detail::GlBackEnd() {
  if (!canvases.context) return "";
  return canvases.context->Desktop() ? "desktop" : "egl";
}

QImage detail::TargetPicture(int target, int handle, int field) {
  const auto found = canvases.targets.find({target, handle, target == GlDialogField ? field : 0});
  if (found == canvases.targets.end() || !Context()) return {};
  const QImage picture = ReadPicture(found->second.back);
  Rebind();
  return picture;
}

int detail::TargetSamples(int target, int handle, int field) {
  const auto found = canvases.targets.find({target, handle, target == GlDialogField ? field : 0});
  if (found == canvases.targets.end() || !Context()) return 0;
  const BindingsKept kept;
  return Samples(found->second.back);
}

QWidget* detail::TargetCanvas(int target, int handle, int field) {
  const auto found = canvases.targets.find({target, handle, target == GlDialogField ? field : 0});
  return found == canvases.targets.end() ? nullptr : found->second.canvas.data();
}

// ---------------------------------------------------------------- targets

void WglSelect(int target, int handle, int field) {
  if (!Context()) return;
  const TargetKey key = {target, handle, target == GlDialogField ? field : 0};
  auto found = canvases.targets.find(key);
  if (found == canvases.targets.end() && (target == GlWindow || target == GlDialogField)) {
    QWidget* canvas = NewCanvas(key);
    if (canvas) found = canvases.targets.emplace(key, Target{.canvas = canvas}).first;
    // A new OpenGL widget may have made a context of Qt's current as it started.
    if (!canvases.context->MakeCurrent()) {
      detail::SetError(ErrNoOpenGL);
      return;
    }
  }
  if (found == canvases.targets.end()) {
    detail::SetError(ErrNoGlTarget);
    Rebind();
    return;
  }
  Target& chosen = found->second;
  if (chosen.canvas) Fit(chosen);
  canvases.selected = key;
  glBindFramebuffer(GL_FRAMEBUFFER, Drawn(chosen.back));
  glViewport(0, 0, chosen.back.width, chosen.back.height);
}

void WglRelease() {
  canvases.selected.reset();
  Rebind();
}

void WglSwapBuffers() {
  if (!detail::DrawingOnTarget()) return;
  Target& target = *Selected();
  if (!target.canvas) {
    glFlush();
    return;
  }
  if (canvases.context->Desktop()) {
    CopyColour(target.back, target.front.framebuffer);
    glFinish();
    detail::ShowTexture(target.canvas, target.front.colour, target.front.width, target.front.height);
  } else {
    detail::ShowPicture(target.canvas, ReadPicture(target.back));
  }
}

int WglQuery(int item) {
  const Target* target = Selected();
  if (!target) return 0;
  switch (item) {
    case GlWidth: return target->back.width;
    case GlHeight: return target->back.height;
    default: return 0;
  }
}

// ---------------------------------------------------------------- bitmaps

int WglBitmapCreate(int width, int height) {
  if (width <= 0 || height <= 0) {
    detail::SetError(ErrOutOfRange);
    return 0;
  }
  if (!Context()) return 0;
  const int handle = canvases.next_bitmap++;
  canvases.targets[{GlBitmap, handle, 0}].back = MakePicture(width, height, true, kWhite);
  Rebind();
  return handle;
}

bool WglBitmapSave(int handle, const std::string& filename) {
  const QImage picture = detail::TargetPicture(GlBitmap, handle, 0);
  if (picture.isNull()) {
    detail::SetError(ErrNoGlTarget);
    return false;
  }
  const QString name = QString::fromStdString(filename);
  QByteArray format = QFileInfo(name).suffix().toLower().toLatin1();
  if (!QImageWriter::supportedImageFormats().contains(format)) format = "bmp";
  QSaveFile file(name);
  return file.open(QIODevice::WriteOnly) && picture.save(&file, format.constData()) && file.commit();
}

void WglBitmapDestroy(int handle) {
  const TargetKey key = {GlBitmap, handle, 0};
  const auto found = canvases.targets.find(key);
  if (found == canvases.targets.end()) return;
  if (canvases.selected == key) canvases.selected.reset();
  if (canvases.context && canvases.context->MakeCurrent()) DeletePictures(found->second);
  canvases.targets.erase(found);
  Rebind();
}

}  // namespace gui
