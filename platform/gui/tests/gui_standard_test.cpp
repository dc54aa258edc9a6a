// Tests of the kit's standard dialogs answered by the scripted responder:
// message boxes, file and directory choice, colour and font choice, the help
// viewer; and of the text editor's parts and menu.

#include "gui_kit.h"
#include "gui_testing.h"
#include "suite_testing.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QFontDatabase>
#include <QHeaderView>
#include <QScrollBar>
#include <QTimer>
#include <QTreeView>
#include <QMenuBar>
#include <QWidget>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace {

using namespace gui;
namespace kt = gui::testing;
namespace fs = std::filesystem;

// Each test runs against a freshly started kit with one main window. The current directory belongs
// to the whole process and some dialogs move it, so the fixture puts it back after every test.
class GuiStandard : public ::testing::Test {
 protected:
  void SetUp() override {
    WKitStart();
    // This window is the one later addressed as window 0, for example by WindowSelect(0) and
    // kt::WindowWidget(0).
    WindowOpen(WinSysMenu + WinMinMax + WinResizable, {.width = 640, .height = 480}, 0, "Main");
    // Recorded before any dialog runs, as a dialog with the change-directory flag would otherwise
    // have moved it already.
    start_ = fs::current_path();
  }
  void TearDown() override {
    fs::current_path(start_);
    WKitShutdown();
  }

  // A file of the scratch directory with a text.
  static std::string Write(const std::string& name, const std::string& text = "x\n") {
    // The stream is a temporary that closes at the end of its statement, so the text is on disk
    // before the path is returned and a dialog or editor may open the file at once. A file of the
    // same name is overwritten.
    const std::string path = suite_testing::scratch_file(name);
    std::ofstream(path) << text;
    return path;
  }

  // A file that cannot be opened reads as an empty string, the same as an empty file.
  static std::string Read(const std::string& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }

  fs::path start_;
};

TEST_F(GuiStandard, OpenDialogShowsFiltersFolderAndNameAndGivesTheChoice) {
  const std::string pcr = Write("nacl.pcr");
  const fs::path folder = suite_testing::scratch_path();
  // Responses are used up in order, one for each dialog: the first confirms with nacl.pcr, the
  // second cancels. The pending count of 0 at the end shows that both were taken.
  const kt::Responder responder({{.kind = kt::RespondFile, .paths = {pcr}}, {.kind = kt::RespondFile, .confirm = false}});
  std::string name = (folder / "start.pcr").string();
  // The filter string alternates labels and patterns between bars. The blank after the semicolon
  // in "*.dat; *.xys" must not reach the pattern, and the closing bar must not add a third, empty
  // filter.
  WSelectFile("PCR files|*.pcr;*.new|Data files|*.dat; *.xys|", SelectPrompt + SelectChangeDir, name,
              "Select input PCR file");
  EXPECT_EQ(WCommonDialogResult(), 1);
  EXPECT_EQ(name, pcr);
  EXPECT_EQ(fs::current_path(), fs::path(folder)) << "flag 8 moves the current directory";
  ASSERT_EQ(responder.seen().size(), 1u);
  const kt::Seen& seen = responder.seen()[0];
  EXPECT_TRUE(seen.matched);
  EXPECT_EQ(seen.title, "Select input PCR file");
  EXPECT_EQ(seen.filters, (std::vector<std::string>{"PCR files (*.pcr *.new)", "Data files (*.dat *.xys)"}));
  // The name passed in is split: its folder is where the dialog starts, and its last part,
  // start.pcr, is the name proposed, though no such file was written.
  EXPECT_EQ(fs::path(seen.directory), folder);
  EXPECT_EQ(seen.proposed, "start.pcr");
  EXPECT_FALSE(seen.save);
  EXPECT_TRUE(seen.must_exist);

  std::string kept = "unchanged";
  WSelectFile("PCR files|*.pcr|", 0, kept, "Again");
  EXPECT_EQ(WCommonDialogResult(), 0);
  EXPECT_EQ(kept, "unchanged") << "a cancelled dialog changes nothing";
  EXPECT_EQ(responder.pending(), 0);
}

// The file dialog opens large enough that the columns of its detailed list (name, size, type and
// date) show their texts whole, without a scroll bar across them.
TEST_F(GuiStandard, FileDialogOpensWithItsColumnsWhole) {
  // Under the *.pcr filter the subfolder and the .pcr file make up the two rows that the poll
  // waits for. The long file name puts the width of the first column to the test.
  const std::string folder = suite_testing::scratch_file("columns");
  fs::create_directories(folder + "/patterns");
  std::ofstream(folder + "/pbso4_d1a_refinement.pcr") << "x\n";
  std::ofstream(folder + "/pbso4_d1a_refinement.sum") << "x\n";
  int looks = 0;
  bool whole = false;
  // WSelectFile does not return while its dialog is open and no responder is set here, so a timer
  // firing in the dialog's own event loop does the measuring and closes it.
  QTimer poll;
  QObject::connect(&poll, &QTimer::timeout, [&] {
    auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
    if (!dialog) return;
    dialog->setViewMode(QFileDialog::Detail);
    // The list is found by the object name Qt gives it inside its own file dialog. Until it is
    // visible and filled, the look is not counted and the next tick tries again.
    auto* tree = dialog->findChild<QTreeView*>("treeView");
    const QModelIndex root = tree ? tree->rootIndex() : QModelIndex();
    if (!tree || !tree->isVisible() || tree->model()->rowCount(root) < 2) return;
    // Every text of the list fits its column, and the columns fit the list.
    whole = true;
    const QHeaderView* header = tree->header();
    int columns_width = 0;
    for (int c = 0; c < header->count(); ++c) {
      if (header->isSectionHidden(c)) continue;
      columns_width += header->sectionSize(c);
      for (int r = 0; r < tree->model()->rowCount(root); ++r) {
        const QString text = tree->model()->index(r, c, root).data().toString();
        // The first column also holds the file's icon, so its width is added to that of the text.
        const int needed = tree->fontMetrics().horizontalAdvance(text) + (c == 0 ? tree->iconSize().width() : 0);
        whole = whole && header->sectionSize(c) >= needed;
      }
    }
    // Columns that are wide enough one by one could still overrun the list together, which would
    // bring up the horizontal scroll bar.
    whole = whole && columns_width <= tree->viewport()->width();
    // The layout may need some ticks to settle, so up to 25 looks, 20 ms apart, are allowed. The
    // result is worked out anew at each look. Success or the last look saves a picture and rejects
    // the dialog, which lets WSelectFile return.
    if (whole || ++looks == 25) {
      dialog->grab().save(QString::fromStdString(suite_testing::scratch_file("file_dialog.png")));
      dialog->reject();
    }
  });
  poll.start(20);
  // The trailing slash makes the whole path a folder, with no file name proposed.
  std::string name = folder + "/";
  WSelectFile("Control files (*.pcr)|*.pcr|All files (*)|*|", SelectMustExist, name, "Open");
  poll.stop();
  EXPECT_TRUE(whole);
}

TEST_F(GuiStandard, SeveralFilesComeAsFolderAndNamesSeparatedByNul) {
  const std::string a = Write("a.dat");
  const std::string b = Write("b.dat");
  const kt::Responder responder({{.kind = kt::RespondFile, .paths = {a, b}}, {.kind = kt::RespondFile, .paths = {a}}});
  std::string name;
  WSelectFile("Input Data File |*.dat;*.xy|", SelectMultiple, name, "Select data files to open");
  ASSERT_EQ(WCommonDialogResult(), 1);
  const std::string folder = suite_testing::scratch_path().string();
  // The NUL is built as a string of length 1 because the literal "\0" would be appended as an
  // empty C string.
  EXPECT_EQ(name, folder + std::string(1, '\0') + "a.dat" + std::string(1, '\0') + "b.dat");
  ASSERT_FALSE(responder.seen().empty());
  EXPECT_TRUE(responder.seen()[0].multiple);
  // On entry the name still holds the NUL-separated list of the first choice; the single path has
  // to replace all of it.
  WSelectFile("Input Data File |*.dat|", SelectMultiple, name, "Select data files to open");
  EXPECT_EQ(name, a) << "one file of a multiple choice: its path";
}

TEST_F(GuiStandard, SaveDialogAsksBeforeReplacingWhenPrompted) {
  const std::string cfl = Write("job.cfl");
  // The box answer sits between the two file answers because the replace question comes up while
  // the first save is still under way. The second save, without SelectPrompt, goes straight to the
  // third response.
  const kt::Responder responder({{.kind = kt::RespondFile, .paths = {cfl}},
                                 {.kind = kt::RespondBox, .button = 1},
                                 {.kind = kt::RespondFile, .paths = {cfl}}});
  std::string name;
  WSelectFile("Nexdist Input File|*.cfl|", SelectSave + SelectPrompt, name, "Nexdist GU-Interface");
  EXPECT_EQ(WCommonDialogResult(), 1);
  EXPECT_EQ(name, cfl);
  WSelectFile("Nexdist Input File|*.cfl|", SelectSave, name, "Nexdist GU-Interface");
  EXPECT_EQ(WCommonDialogResult(), 1);
  ASSERT_EQ(responder.seen().size(), 3u) << "the second save asks nothing";
  EXPECT_TRUE(responder.seen()[0].save);
  EXPECT_EQ(responder.seen()[1].kind, kt::RespondBox) << "the replace question";
  EXPECT_TRUE(responder.seen()[1].matched);
}

// The name typed is the choice, also when the name first proposed is a file that the dialog's
// list shows selected, and the name field has not yet had the focus: a save that asks before
// replacing asks nothing for a new name, and the file proposed is not the one chosen.
TEST_F(GuiStandard, TheNameTypedReplacesTheProposedFileThatTheListSelects) {
  const std::string proposed = Write("pbso4.red");
  const std::string typed = suite_testing::scratch_file("again.red");
  // With nothing scripted, a replace question would be recorded and dismissed, so an empty record
  // proves that none was asked.
  const kt::Responder responder(std::vector<kt::Response>{});
  QFileDialog dialog(nullptr, "Save Corrinta Files");
  // The choice is made through the dialog's widgets, which exist only when Qt draws the dialog
  // itself.
  dialog.setOption(QFileDialog::DontUseNativeDialog);
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  dialog.setFileMode(QFileDialog::AnyFile);
  dialog.setDirectory(QString::fromStdString(suite_testing::scratch_path().string()));
  dialog.selectFile("pbso4.red");
  // The rest of the test means something only if the proposed file really is the selected one
  // before the typing starts.
  ASSERT_EQ(dialog.selectedFiles().join('|').toStdString(), proposed);
  kt::ChooseInFileDialog(dialog, {typed});
  EXPECT_TRUE(responder.seen().empty()) << "no question whether to replace " << proposed;
  EXPECT_EQ(dialog.result(), QDialog::Accepted);
  EXPECT_EQ(dialog.selectedFiles().join('|').toStdString(), typed);
}

TEST_F(GuiStandard, DirectoryDialogGivesTheFolderAndMayMoveThere) {
  const fs::path folder = suite_testing::scratch_path() / "work";
  fs::create_directories(folder);
  const kt::Responder responder({{.kind = kt::RespondDirectory, .paths = {folder.string()}},
                                 {.kind = kt::RespondDirectory, .paths = {folder.string()}},
                                 {.kind = kt::RespondDirectory, .confirm = false}});
  std::string directory;
  WSelectDir(0, directory, "Select Directory to Search");
  EXPECT_EQ(WCommonDialogResult(), 1);
  EXPECT_EQ(fs::path(directory), folder);
  EXPECT_EQ(fs::current_path(), start_) << "without flag 8 the current directory stays";
  directory = suite_testing::scratch_path().string();
  // 72 is 64 + 8, so it contains the bit 8 that moves the current directory; the call with 0 above
  // left it alone.
  WSelectDir(72, directory, "Select Working Directory");
  EXPECT_EQ(fs::current_path(), folder);
  EXPECT_EQ(fs::path(responder.seen()[1].directory), suite_testing::scratch_path()) << "started where asked";
  std::string kept = "kept";
  WSelectDir(8, kept, "Working Directory");
  EXPECT_EQ(WCommonDialogResult(), 0);
  EXPECT_EQ(kept, "kept");
}

TEST_F(GuiStandard, ColourAndFontChoices) {
  // Colours are packed as red + 256 * green + 65536 * blue, here 130, 200, 130. The font family is
  // asked of the system so that the answer names a font present on the machine running the test.
  const kt::Responder responder({
      {.kind = kt::RespondColour, .colour = 130 + 256 * 200 + 65536 * 130},
      {.kind = kt::RespondColour, .confirm = false},
      {.kind = kt::RespondFont, .font = {.family = QFontDatabase::systemFont(QFontDatabase::FixedFont).family().toStdString(),
                                          .size = 14, .bold = true}},
  });
  int colour = 255;
  WChooseColour(colour);
  EXPECT_EQ(WCommonDialogResult(), 1);
  EXPECT_EQ(colour, 130 + 256 * 200 + 65536 * 130);
  WChooseColour(colour);
  EXPECT_EQ(WCommonDialogResult(), 0);
  EXPECT_EQ(colour, 130 + 256 * 200 + 65536 * 130) << "kept on Cancel";
  EXPECT_EQ(responder.seen()[1].colour, colour) << "offered the colour given";
  FontChoice font{.size = 10};
  WChooseFont(font);
  EXPECT_EQ(WCommonDialogResult(), 1);
  EXPECT_EQ(font.size, 14);
  EXPECT_FALSE(font.family.empty());
  EXPECT_FALSE(font.italic);
}

TEST_F(GuiStandard, MessageBoxWithOkAndCancel) {
  // Each answer differs from the default button of its box (2 against 1, then 1 against 2), so a
  // result that merely echoed the default would fail.
  const kt::Responder responder({{.kind = kt::RespondBox, .button = 2}, {.kind = kt::RespondBox, .button = 1}});
  WMessageBox(BoxOkCancel, IconQuestion, 1, "Do you want to delete the excluded region", "Confirmation....");
  EXPECT_EQ(WDialogExitButton(), 2);
  WMessageBox(BoxOkCancel, IconQuestion, 2, "Again?", "Confirmation....");
  EXPECT_EQ(WDialogExitButton(), 1);
  ASSERT_EQ(responder.seen().size(), 2u);
  EXPECT_EQ(responder.seen()[0].buttons, 2);
  EXPECT_EQ(responder.seen()[0].default_button, 1);
  EXPECT_EQ(responder.seen()[1].default_button, 2);
  EXPECT_EQ(responder.seen()[0].title, "Confirmation....");
}

TEST_F(GuiStandard, UnscriptedDialogsAreRecordedAndDismissed) {
  // The one response is for a colour dialog, which never opens. Neither the box nor the file
  // dialog may use it up, so it is still pending at the end.
  const kt::Responder responder(std::vector<kt::Response>{{.kind = kt::RespondColour}});
  WMessageBox(BoxYesNo, IconQuestion, 1, "Do you really want to quit the Quarvel Suite toolbar ?", "Exit");
  EXPECT_EQ(WDialogExitButton(), 2) << "dismissed as by Escape: No";
  std::string name = "x";
  WSelectFile("", 0, name, "Nobody answers");
  EXPECT_EQ(WCommonDialogResult(), 0);
  ASSERT_EQ(responder.seen().size(), 2u);
  EXPECT_FALSE(responder.seen()[0].matched);
  EXPECT_FALSE(responder.seen()[1].matched);
  EXPECT_EQ(responder.pending(), 1);
}

TEST_F(GuiStandard, HelpViewerShowsTheFileAtItsTopic) {
  const std::string page = Write("dialog_general.htm",
                                 "<html><body><h1>General Information</h1><a name=\"title\"></a><p>Title of the job</p>"
                                 "</body></html>");
  // The blanks after the path are dropped, as the file name read back shows.
  WHelpFile(page + "  ", "title");
  EXPECT_EQ(kt::HelpFile(), page);
  EXPECT_EQ(kt::HelpTopic(), "title");
  EXPECT_NE(kt::HelpText().find("Title of the job"), std::string::npos);
  // This path is never written to; the viewer reports the missing file in its own text.
  const std::string missing = suite_testing::scratch_file("sgpick.html");
  WHelpFile(missing);
  EXPECT_NE(kt::HelpText().find("was not found"), std::string::npos);
}

TEST_F(GuiStandard, EditorPartsArePutReplacedAndReadBack) {
  const int child = WindowOpenChild("Editor");
  WindowSelect(child);
  WEditFile(" ");
  // Positions count from 1, so this fills the empty editor from its start.
  WEditPutTextPart("Cycle 1\r\nCycle 2\r\n", 1);
  struct Case {
    int position;
    int replace;
    std::string text;
    std::string expected;
  };
  // The cases run on one text, each starting from the result of the one before, so their order
  // matters. In "Cycle 1" the digit is character 7, and the line end after it is characters 8 and
  // 9. Position 99 lies past the end, so the text is appended.
  const Case cases[] = {
      {7, 1, "9", "Cycle 9\r\nCycle 2\r\n"},
      {8, 2, " ", "Cycle 9 Cycle 2\r\n"},  // "\r\n" counts as two characters
      {1, 5, "Step", "Step 9 Cycle 2\r\n"},
      {99, 0, "end", "Step 9 Cycle 2\r\nend"},
  };
  for (const Case& c : cases) {
    WEditPutTextPart(c.text, c.position, c.replace);
    EXPECT_EQ(kt::EditorText(child), c.expected) << c.position;
  }
  EXPECT_EQ(WEditGetTextPart(1, 6), "Step 9");
  EXPECT_EQ(WEditGetTextPart(15, 5), "\r\nend") << "fewer at the end";
  // The text has 19 characters by now, so a start at 40 gives an empty string.
  EXPECT_EQ(WEditGetTextPart(40, 2), "");
}

// An editor in a window of its own saves its file and asks the program to close the window.
TEST_F(GuiStandard, EditorWindowMenuSavesAndClosesThroughTheProgram) {
  const std::string file = Write("abc.smb", "Title  Fe\nGen  -x,y,z\n");
  const int child = WindowOpenChild("Modevec Text Editor");
  WindowSelect(child);
  WEditFile(file, 3);
  EXPECT_EQ(kt::EditorText(child), "Title  Fe\r\nGen  -x,y,z\r\n");
  // One past the length is the place just after the last character: the two lines hold 11 and 13
  // characters with "\r\n" counted as two, so the new line goes in at 25.
  WEditPutTextPart("Kvec 0 0 0\n", WEditQuery(EditTextLength) + 1);
  QWidget* window = kt::WindowWidget(child);
  const auto actions = window->findChildren<QAction*>();
  const auto find = [&](const QString& text) -> QAction* {
    for (QAction* action : actions)
      if (action->text() == text) return action;
    return nullptr;
  };
  ASSERT_NE(find("&Save"), nullptr);
  find("&Save")->trigger();
  // The editor holds "\r\n" line ends, but the file is written back with the plain "\n" it came
  // with.
  EXPECT_EQ(Read(file), "Title  Fe\nGen  -x,y,z\nKvec 0 0 0\n");
  MessageRecord msg;
  // Messages left over from the edit and the save are drained, so that the next poll can only
  // return what the Close action causes.
  while (WMessagePoll(msg) != MsgNone) {
  }
  ASSERT_NE(find("&Close"), nullptr);
  find("&Close")->trigger();
  // Close merely posts a request carrying the window's number. The window stays until the program
  // calls WindowCloseChild.
  ASSERT_EQ(WMessagePoll(msg), MsgCloseRequest);
  EXPECT_EQ(msg.win, child);
  EXPECT_NE(kt::WindowWidget(child), nullptr) << "the program closes it";

  WindowCloseChild(child);
  WindowSelect(0);
  WEditFile(file);
  EXPECT_EQ(kt::WindowWidget(0)->findChild<QMenuBar*>(), nullptr) << "no editor menu on the main window";
}

TEST_F(GuiStandard, EditorReadsLatinOneFiles) {
  // The byte 0xc5 followed by ")" is not valid UTF-8, so the file can only be read as Latin-1. The
  // editor's text comes back as UTF-8, where the same letter takes the two bytes c3 85.
  const std::string file = Write("titles.txt", std::string("Lambda (") + static_cast<char>(0xc5) + ")\n");
  const int child = WindowOpenChild("Viewer");
  WindowSelect(child);
  WEditFile(file, EditViewOnly);
  EXPECT_EQ(kt::EditorText(child), "Lambda (\xc3\x85)\r\n") << "the Angstrom sign of the Latin-1 page";
}

}  // namespace
