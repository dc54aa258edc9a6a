// The kit's text editor: the editor that fills a window or pane, and its
// menu when it has a window of its own.

#include "gui_kit.h"
#include "gui_kit_graphics_internal.h"
#include "gui_kit_internal.h"

#include <QAction>
#include <QFile>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QFontMetricsF>
#include <QSaveFile>
#include <QStyle>
#include <QStringDecoder>
#include <QTextBlock>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace gui {
namespace {

// Both are dynamic properties kept on the editor widget, so they live as long as it does. Unset,
// they read as an empty path and false: Save then asks for a name, and the text is written as
// UTF-8.
const char* const kFileProperty = "kitFile";      // the file the editor holds
const char* const kLatin1Property = "kitLatin1";  // the file was not UTF-8

// The pairs must go first: replacing lone "\r" first would turn each "\r\n" into two line ends.
QString WithNewlines(QString text) {
  text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
  text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
  return text;
}

// Length of the text as callers count it: every line end is "\r\n".
int CallerLength(const QTextDocument& doc) { return doc.characterCount() - 1 + doc.blockCount() - 1; }

// Position in the document of the caller's 0-based character offset.
int DocumentPosition(const QTextDocument& doc, int offset) {
  // characterCount includes the separator that ends the last block, so the last usable cursor
  // position is one less.
  const int end = doc.characterCount() - 1;
  if (offset >= CallerLength(doc)) return end;
  for (QTextBlock block = doc.begin(); block.isValid(); block = block.next()) {
    // A block's length includes its separator. With lines "ab" and "cd", offset 4 exceeds 2, drops
    // by 4 to 0 and gives position 3, the "c"; offset 3 drops to -1 and gives position 2, the end
    // of "ab".
    const int line = block.length() - 1;
    if (offset <= line) return block.position() + offset;
    offset -= line + 2;
    if (offset < 0) return block.position() + line;  // between "\r" and "\n"
  }
  return end;
}

// The content is either the editor itself or the widget that holds it below a menu, where it is
// found by its object name. Other content gives null.
QPlainTextEdit* EditorIn(QWidget* content) {
  if (!content) return nullptr;
  if (auto* editor = qobject_cast<QPlainTextEdit*>(content)) return editor;
  return content->findChild<QPlainTextEdit*>("kitEditor");
}

QPlainTextEdit* SelectedEditor() { return EditorIn(detail::Content(detail::SelectedHandle())); }

// QSaveFile writes to a temporary file that replaces the target only on commit, so a failure
// leaves the existing file as it was. Commit also reports earlier write errors, which is why the
// result of write is not tested. The path and the unmodified state are recorded only after
// success.
bool Save(QPlainTextEdit* editor, const QString& path) {
  QSaveFile file(path);
  if (!file.open(QIODevice::WriteOnly)) return false;
  const QString text = editor->toPlainText();
  file.write(editor->property(kLatin1Property).toBool() ? text.toLatin1() : text.toUtf8());
  if (!file.commit()) return false;
  editor->setProperty(kFileProperty, path);
  editor->document()->setModified(false);
  return true;
}

// The current path is the dialog's starting name, and name is read again afterwards as the choice.
// A dialog result other than 1 ends without saving or a message.
void SaveAs(QPlainTextEdit* editor) {
  std::string name = editor->property(kFileProperty).toString().toStdString();
  WSelectFile("All files|*|", SelectSave + SelectPrompt, name, "Save the text as");
  if (WCommonDialogResult() == 1 && !Save(editor, QString::fromStdString(name)))
    WMessageBox(BoxOk, IconStop, 1, "The text could not be written to " + name, "Text Editor");
}

// The editor of a window of its own: the editor below a menu to save the text and close the window.
QWidget* EditorWindowContent(QPlainTextEdit* editor, int handle) {
  auto* content = new QWidget;
  auto* layout = new QVBoxLayout(content);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  auto* bar = new QMenuBar(content);
  QMenu* file = bar->addMenu("&File");
  if (!editor->isReadOnly()) {
    // Without a path, or when writing to it fails, the user is asked for another name.
    QAction* save = file->addAction("&Save", [editor] {
      const QString path = editor->property(kFileProperty).toString();
      if (path.isEmpty() || !Save(editor, path)) SaveAs(editor);
    });
    save->setShortcut(QKeySequence::Save);
  }
  file->addAction("Save &As...", [editor] { SaveAs(editor); });
  file->addSeparator();
  // This only posts the request; the window stays until the program acts on it.
  file->addAction("&Close", [handle] { detail::PostFromWindow(MsgCloseRequest, {.win = handle}); });
  QMenu* edit = bar->addMenu("&Edit");
  if (!editor->isReadOnly()) {
    edit->addAction("&Undo", QKeySequence::Undo, editor, &QPlainTextEdit::undo);
    edit->addAction("&Redo", QKeySequence::Redo, editor, &QPlainTextEdit::redo);
    edit->addSeparator();
    edit->addAction("Cu&t", QKeySequence::Cut, editor, &QPlainTextEdit::cut);
  }
  edit->addAction("&Copy", QKeySequence::Copy, editor, &QPlainTextEdit::copy);
  if (!editor->isReadOnly()) edit->addAction("&Paste", QKeySequence::Paste, editor, &QPlainTextEdit::paste);
  edit->addAction("Select &All", QKeySequence::SelectAll, editor, &QPlainTextEdit::selectAll);
  layout->setMenuBar(bar);
  // Adding the editor makes it a child of content, so it is destroyed together with the menu whose
  // actions hold its pointer.
  layout->addWidget(editor);
  return content;
}

}  // namespace

void WEditFile(const std::string& filename, int flags, int font) {
  const int handle = detail::SelectedHandle();
  if (!detail::WindowWidget(handle)) return;
  auto* editor = new QPlainTextEdit;
  // EditorIn searches for this exact name.
  editor->setObjectName("kitEditor");
  editor->setReadOnly(flags & EditViewOnly);
  editor->setLineWrapMode(QPlainTextEdit::NoWrap);
  if (font == EditFontFixed) editor->setFont(detail::FixedFont());
  QFile file(QString::fromStdString(detail::TrimRight(filename)).trimmed());
  // A blank name or an unreadable file leaves the editor empty and without a path.
  if (!file.fileName().isEmpty() && file.open(QIODevice::ReadOnly)) {
    const QByteArray bytes = file.readAll();
    QStringDecoder utf8(QStringDecoder::Utf8);
    QString text = utf8(bytes);
    // The error state is known only after decoding. A byte 0xE9 followed by a plain letter, for
    // example, is invalid UTF-8, so all bytes are read again as Latin-1, and Save writes them back
    // that way.
    const bool latin1 = utf8.hasError();
    if (latin1) text = QString::fromLatin1(bytes);
    editor->setPlainText(WithNewlines(text));
    editor->setProperty(kFileProperty, file.fileName());
    editor->setProperty(kLatin1Property, latin1);
  }
  // Only a child window gets the menu; elsewhere the bare editor is the content.
  detail::SetSelectedContent(detail::IsChildWindow(handle) ? EditorWindowContent(editor, handle) : editor);
}

void WEditPutTextPart(const std::string& text, int position, int replace) {
  QPlainTextEdit* editor = SelectedEditor();
  if (!editor) return;
  const QTextDocument& doc = *editor->document();
  const int offset = std::max(0, position - 1);
  // Decided before the insertion, which changes the length.
  const bool appends = offset >= CallerLength(doc);
  QTextCursor cursor(editor->document());
  cursor.setPosition(DocumentPosition(doc, offset));
  // The selection kept here is what insertText replaces. In "ab\r\ncd", position 3 with replace 2
  // selects exactly the line break.
  if (replace > 0) cursor.setPosition(DocumentPosition(doc, offset + replace), QTextCursor::KeepAnchor);
  cursor.insertText(WithNewlines(QString::fromStdString(text)));
  if (appends) {
    editor->moveCursor(QTextCursor::End);
    editor->ensureCursorVisible();
  }
  // A line written during a long run is on the screen at once, with what was drawn before it.
  detail::FlushDrawing();
  editor->repaint();
}

std::string WEditGetTextPart(int position, int length) {
  const std::string text = detail::EditorText(detail::SelectedHandle());
  const std::size_t offset = static_cast<std::size_t>(std::max(0, position - 1));
  // substr throws for an offset beyond the end, so that case returns early; a length that runs
  // past the end is merely cut short.
  if (offset >= text.size() || length <= 0) return {};
  return text.substr(offset, static_cast<std::size_t>(length));
}

int WEditQuery(int item) {
  const QPlainTextEdit* editor = SelectedEditor();
  if (!editor || item != EditTextLength) return 0;
  return CallerLength(*editor->document());
}

int WEditWidthFor(int columns, int font) {
  // This editor is never shown; it only supplies the font, margins and style to measure.
  QPlainTextEdit editor;
  if (font == EditFontFixed) editor.setFont(detail::FixedFont());
  const double text = QFontMetricsF(editor.font()).horizontalAdvance(QString(std::max(columns, 0), QLatin1Char('0')));
  const int margins = static_cast<int>(std::ceil(2.0 * editor.document()->documentMargin())) + 2 * editor.frameWidth();
  const int scroll_bar = editor.style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, &editor);
  return static_cast<int>(std::ceil(text)) + margins + scroll_bar + 2;
}

// Each "\n" of the plain text becomes "\r\n", the same count of line ends that CallerLength uses.
std::string detail::EditorText(int handle) {
  const QPlainTextEdit* editor = EditorIn(Content(handle));
  if (!editor) return {};
  return editor->toPlainText().replace(QLatin1String("\n"), QLatin1String("\r\n")).toStdString();
}

}  // namespace gui
