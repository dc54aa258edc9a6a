// The kit's standard dialogs: message boxes, file, directory, colour and font
// choice, and the help viewer.

#include "gui_kit.h"
#include "gui_kit_internal.h"

#include <QAction>
#include <QApplication>
#include <QColorDialog>
#include <QDesktopServices>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QFontDialog>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QTextBrowser>
#include <QToolBar>
#include <QTreeView>
#include <QUrl>
#include <QVBoxLayout>

namespace gui {
namespace {

// Runs the kit's modal choices on Qt's own dialogs and keeps one help window. Each choice clears a
// shared confirmation flag, builds a dialog from the caller's values, and writes the result back
// and sets the flag only after acceptance, so a cancelled dialog leaves the caller's variable as
// it was. Message boxes report through the exit button instead and leave that flag alone. Help
// calls record the file and topic asked for and reuse the open viewer, which a guarded pointer
// follows until it is deleted.
struct Standard {
  int confirmed = 0;                 // how the last file, directory, colour or font dialog ended
  QPointer<QWidget> help;            // the help viewer's window
  std::string help_file;
  std::string help_topic;
};

Standard standard;

// Opens a file dialog large enough for its list, and sizes the columns of the detailed list to their
// texts once the folder is read: the size, type and date whole, the name taking what is left.
void FitFileDialog(QFileDialog& dialog) {
  // The size is counted in characters and lines so that it follows the dialog's font: with an
  // average character 7 pixels wide, 110 of them ask for 770 pixels. The 90 percent limit comes
  // last and so wins over both the hint and this wish on a small screen.
  const QFontMetrics metrics(dialog.font());
  QSize size = dialog.sizeHint().expandedTo(QSize(110 * metrics.averageCharWidth(), 30 * metrics.lineSpacing()));
  if (const QScreen* screen = dialog.screen()) size = size.boundedTo(screen->availableGeometry().size() * 0.9);
  dialog.resize(size);
  // These are children of Qt's own dialog, found by type and, for the tree, by Qt's internal
  // object name. Callers must therefore set DontUseNativeDialog first; where either is absent, the
  // dialog keeps its new size and the columns stay as Qt made them.
  auto* tree = dialog.findChild<QTreeView*>("treeView");
  auto* model = dialog.findChild<QFileSystemModel*>();
  if (!tree || !model) return;
  const auto fit = [tree] {
    QHeaderView* header = tree->header();
    int others = 0;
    for (int c = 1; c < header->count(); ++c) {
      tree->resizeColumnToContents(c);
      if (!header->isSectionHidden(c)) others += header->sectionSize(c);
    }
    tree->resizeColumnToContents(0);
    // The name never gets less than its own text needs. With a viewport of 700 and 300 taken by
    // the other columns, a name needing 250 is widened to 400, while one needing 500 keeps 500 and
    // the list scrolls sideways.
    header->resizeSection(0, std::max(header->sectionSize(0), tree->viewport()->width() - others));
  };
  // The folder is read in the background, so the columns can only be measured on this signal; it
  // comes for each folder loaded, which fits them again. The tree as context ends the connection
  // when it is destroyed.
  QObject::connect(model, &QFileSystemModel::directoryLoaded, tree, fit);
}

QMessageBox::Icon BoxIconOf(int icon_type) {
  switch (icon_type) {
    case IconExclamation: return QMessageBox::Warning;
    case IconQuestion: return QMessageBox::Question;
    case IconStop: return QMessageBox::Critical;
    case IconInformation: return QMessageBox::Information;
    default: return QMessageBox::NoIcon;
  }
}

// A path as the program gives it, with "\" separators taken as "/".
QString PathOf(const std::string& text) {
  QString path = QString::fromStdString(detail::TrimRight(text)).trimmed();
  if (QDir::separator() == '/') path.replace('\\', '/');
  return path;
}

// The filters of a filter text "description|patterns|...", as the file dialog lists them.
QStringList FiltersOf(const std::string& filter) {
  const QStringList parts = QString::fromStdString(filter).split('|');
  QStringList filters;
  // Takes the parts in pairs; the empty part after a closing "|" has no partner and is passed
  // over. "PCR files|*.pcr;*.new|" splits into three parts and gives the one filter "PCR files
  // (*.pcr *.new)".
  for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
    QString description = parts[i].trimmed();
    // Qt reads the patterns from the parentheses, so a description that brings its own, such as
    // "Text (*.txt)", is cut to "Text" before the real patterns are added.
    if (description.endsWith(')') && description.contains('('))
      description = description.left(description.indexOf('(')).trimmed();
    QStringList patterns;
    for (const QString& pattern : parts[i + 1].split(';', Qt::SkipEmptyParts))
      if (!pattern.trimmed().isEmpty()) patterns << pattern.trimmed();
    if (patterns.isEmpty()) patterns << "*";
    filters << QString("%1 (%2)").arg(description.isEmpty() ? QString("Files") : description, patterns.join(' '));
  }
  if (filters.isEmpty()) filters << "All files (*)";
  return filters;
}

// The help viewer: a browser of HTML and text files with Back, Forward and Close.
QWidget* HelpWindow() {
  if (standard.help) return standard.help;
  auto* window = new QWidget(nullptr, Qt::Window);
  // Closing deletes the window, which clears the guarded pointer, so the next help call builds a
  // new one.
  window->setAttribute(Qt::WA_DeleteOnClose);
  auto* layout = new QVBoxLayout(window);
  layout->setContentsMargins(0, 0, 0, 0);
  auto* tools = new QToolBar(window);
  auto* browser = new QTextBrowser(window);
  // WHelpFile finds the browser in a reused window by this name; the two must stay the same.
  browser->setObjectName("helpBrowser");
  browser->setOpenExternalLinks(true);
  QObject::connect(tools->addAction("Back"), &QAction::triggered, browser, &QTextBrowser::backward);
  QObject::connect(tools->addAction("Forward"), &QAction::triggered, browser, &QTextBrowser::forward);
  QObject::connect(tools->addAction("Close"), &QAction::triggered, window, &QWidget::close);
  layout->addWidget(tools);
  layout->addWidget(browser);
  window->resize(720, 560);
  standard.help = window;
  return window;
}

}  // namespace

void WMessageBox(int button_type, int icon_type, int default_button, const std::string& message,
                 const std::string& title) {
  WKitStart();
  QMessageBox box(BoxIconOf(icon_type), QString::fromStdString(detail::TrimRight(title)),
                  QString::fromStdString(detail::TrimRight(message)), QMessageBox::NoButton,
                  detail::DialogParent());
  // Without this Qt guesses the format, and a message that looks like markup would be rendered
  // instead of shown as written.
  box.setTextFormat(Qt::PlainText);
  const bool asks = button_type == BoxYesNo || button_type == BoxYesNoCancel;
  const bool cancels = button_type == BoxOkCancel;
  QPushButton* first = box.addButton(asks ? QMessageBox::Yes : QMessageBox::Ok);
  QPushButton* second = asks ? box.addButton(QMessageBox::No) : cancels ? box.addButton(QMessageBox::Cancel) : nullptr;
  QPushButton* third = button_type == BoxYesNoCancel ? box.addButton(QMessageBox::Cancel) : nullptr;
  // Escape takes the last button there is: Cancel of three, the second of two, or the lone OK,
  // which then counts as button 1.
  box.setEscapeButton(third ? third : second ? second : first);
  box.setDefaultButton(second && default_button == 2 ? second : first);
  box.exec();
  // The null checks keep a button that was not made from matching a null clicked button; whatever
  // is neither third nor second counts as 1.
  detail::SetExitButton(third && box.clickedButton() == third ? 3 : second && box.clickedButton() == second ? 2 : 1);
}

void WSelectFile(const std::string& filter, int flags, std::string& name, const std::string& title) {
  WKitStart();
  // Cleared before the dialog opens, so that each early return below already reads as not
  // confirmed.
  standard.confirmed = 0;
  QFileDialog dialog(detail::DialogParent(), QString::fromStdString(detail::TrimRight(title)));
  dialog.setOption(QFileDialog::DontUseNativeDialog);
  dialog.setNameFilters(FiltersOf(filter));
  if (flags & SelectSave) {
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    // Qt asks before overwriting by default, so the option is turned on when SelectPrompt is
    // absent.
    dialog.setOption(QFileDialog::DontConfirmOverwrite, !(flags & SelectPrompt));
  } else if (flags & SelectMultiple) {
    dialog.setFileMode(QFileDialog::ExistingFiles);
  } else {
    // Either flag demands an existing file; with neither, a name that does not exist yet may be
    // typed even in an open dialog.
    dialog.setFileMode(flags & (SelectPrompt | SelectMustExist) ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
  }
  const QString proposed = PathOf(name);
  const QFileInfo info(proposed);
  const bool has_folder = proposed.contains('/');
  dialog.setDirectory(has_folder ? info.absolutePath() : QDir::currentPath());
  if (!info.fileName().isEmpty() && !info.fileName().contains('*')) dialog.selectFile(info.fileName());
  FitFileDialog(dialog);
  // The files as the dialog accepted them: its listing, still being read in the background, may
  // re-sort the selection before exec returns, and with it the order of a multiple choice.
  QStringList files;
  QObject::connect(&dialog, &QFileDialog::filesSelected, &dialog, [&files](const QStringList& chosen) { files = chosen; });
  if (dialog.exec() != QDialog::Accepted) return;
  if (files.isEmpty()) files = dialog.selectedFiles();
  if (files.isEmpty()) return;
  standard.confirmed = 1;
  // One file gives its plain path, even under SelectMultiple. Two files a.pcr and b.pcr in /data
  // give "/data", NUL, "a.pcr", NUL, "b.pcr"; the string must be read by its length, as a C string
  // would end after the folder.
  if (files.size() == 1) {
    name = QDir::toNativeSeparators(files.front()).toStdString();
  } else {
    name = QDir::toNativeSeparators(QFileInfo(files.front()).absolutePath()).toStdString();
    for (const QString& file : files) name += '\0' + QFileInfo(file).fileName().toStdString();
  }
  // Changes the directory of the whole process, so relative paths used later resolve against the
  // chosen folder.
  if (flags & SelectChangeDir) QDir::setCurrent(QFileInfo(files.front()).absolutePath());
}

void WSelectDir(int flags, std::string& directory, const std::string& title) {
  WKitStart();
  standard.confirmed = 0;
  QFileDialog dialog(detail::DialogParent(), QString::fromStdString(detail::TrimRight(title)));
  dialog.setOption(QFileDialog::DontUseNativeDialog);
  dialog.setFileMode(QFileDialog::Directory);
  dialog.setOption(QFileDialog::ShowDirsOnly);
  const QString start = PathOf(directory);
  // A start that is blank, missing or a file falls back to the current directory.
  dialog.setDirectory(start.isEmpty() || !QFileInfo(start).isDir() ? QDir::currentPath() : start);
  FitFileDialog(dialog);
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return;
  const QString chosen = dialog.selectedFiles().front();
  standard.confirmed = 1;
  directory = QDir::toNativeSeparators(chosen).toStdString();
  if (flags & SelectChangeDir) QDir::setCurrent(chosen);
}

void WChooseColour(int& colour) {
  WKitStart();
  standard.confirmed = 0;
  // A negative number stands for no colour yet and starts the dialog at white.
  QColorDialog dialog(colour >= 0 ? detail::ColourOf(colour) : QColor(Qt::white), detail::DialogParent());
  dialog.setOption(QColorDialog::DontUseNativeDialog);
  if (dialog.exec() != QDialog::Accepted) return;
  standard.confirmed = 1;
  colour = detail::NumberOf(dialog.selectedColor());
}

void WChooseFont(FontChoice& font) {
  WKitStart();
  standard.confirmed = 0;
  // The application's font fills in what the caller leaves open: an empty family or a size of zero
  // or less keeps its value. Bold and italic are always taken from the caller.
  QFont start = QApplication::font();
  if (!font.family.empty()) start.setFamily(detail::FamilyFor(QString::fromStdString(font.family)));
  if (font.size > 0) start.setPointSize(font.size);
  start.setBold(font.bold);
  start.setItalic(font.italic);
  QFontDialog dialog(start, detail::DialogParent());
  dialog.setOption(QFontDialog::DontUseNativeDialog);
  if (dialog.exec() != QDialog::Accepted) return;
  standard.confirmed = 1;
  const QFont chosen = dialog.selectedFont();
  font = {.family = chosen.family().toStdString(), .size = chosen.pointSize(), .bold = chosen.bold(),
          .italic = chosen.italic()};
}

// Keeps its value until the next choice dialog starts or ResetStandard runs; message boxes and
// help calls do not touch it.
int WCommonDialogResult() { return standard.confirmed; }

void WHelpFile(const std::string& filename, const std::string& topic) {
  WKitStart();
  const QString path = PathOf(filename);
  // Recorded before the file is looked at, so the queries below report the last request even when
  // the file is missing or opened by another program.
  standard.help_file = path.toStdString();
  standard.help_topic = detail::TrimRight(topic);
  const QFileInfo info(path);
  const QString suffix = info.suffix().toLower();
  // "htm" as a prefix also covers "html". A missing file of another kind does not go to the
  // system, since the test below needs an existing file; the viewer reports it instead.
  const bool browsable = suffix.startsWith("htm") || suffix == "txt" || suffix.isEmpty();
  if (info.isFile() && !browsable) {
    QDesktopServices::openUrl(QUrl::fromLocalFile(info.absoluteFilePath()));
    return;
  }
  QWidget* window = HelpWindow();
  auto* browser = window->findChild<QTextBrowser*>("helpBrowser");
  window->setWindowTitle("Help - " + info.fileName());
  if (info.isFile()) {
    QUrl url = QUrl::fromLocalFile(info.absoluteFilePath());
    // The fragment makes the browser scroll to the anchor of that name once the page is loaded.
    if (!standard.help_topic.empty()) url.setFragment(QString::fromStdString(standard.help_topic));
    browser->setSource(url);
  } else {
    browser->setPlainText(QString("The help file %1 was not found.").arg(path));
  }
  window->show();
  // A reused viewer may be visible behind other windows, where show alone would change nothing.
  window->raise();
}

void detail::ResetStandard() {
  // The viewer has no parent to delete it, so it goes here, before the assignment drops the
  // pointer; deleting null is harmless when none is open.
  delete standard.help.data();
  standard = {};
}

std::string detail::HelpFileShown() { return standard.help_file; }

std::string detail::HelpTopicShown() { return standard.help_topic; }

// Null before the first viewer is opened and again once it has been deleted.
QWidget* detail::HelpViewer() { return standard.help; }

}  // namespace gui
