// Support of the editor's tests: a fixture that runs each test in its own
// scratch directory on the kit's offscreen platform, with the editor's build
// of the model and a settings folder of its own; and a user who acts on the
// editor's windows and dialogs, one step after another, each when the editor
// waits for input in one of its event loops.
#ifndef EDITOR_TEST_SUPPORT_H
#define EDITOR_TEST_SUPPORT_H

#include <gtest/gtest.h>

#include <QApplication>
#include <QProcess>
#include <QTimer>
#include <QWidget>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "control_file_commands.h"
#include "control_model.h"
#include "editor_main_window.h"
#include "control_reader.h"
#include "control_writer.h"
#include "editor_state.h"
#include "gui_kit.h"
#include "gui_kit_script.h"
#include "gui_testing.h"
#include "latx_string_utilities.h"
#include "model_reset.h"
#include "run_dimensions.h"
#include "run_files.h"
#include "runtime_units.h"
#include "suite_testing.h"
#include "work_arrays.h"

namespace editor_test_support {

namespace kt = gui::testing;

using suite_testing::read_file;

inline void write_file(const std::string& name, const std::string& text) { std::ofstream(name, std::ios::binary) << text; }

// The reader's error lines, one a line.
inline std::string reader_report() {
  std::string text;
  const auto& m = latx_string_utilities::findfmt_messages;
  for (int i = 0; i < m.nlines; ++i) text += "\n" + latx_string_utilities::trim(m.lines[static_cast<std::size_t>(i)]);
  return text;
}

// A file of the project's examples.
inline std::string example(const std::string& name) { return std::string(EDITOR_EXAMPLES) + "/" + name; }

// Steps of a user, carried out in order while it lives: each one when the
// editor waits for input with no message queued (a step that cannot act yet,
// such as a press on a dialog that is not shown, is tried again at the next
// wait). A step that cannot act for timeout_ms is a failure of the test, and
// the user then cancels the dialogs shown until the editor's loops return.
class User {
 public:
  using Step = std::function<bool()>;
  explicit User(std::vector<Step> steps, int timeout_ms = 8000) : steps_(std::move(steps)), timeout_ms_(timeout_ms) {
    timer_ = new QTimer(QCoreApplication::instance());
    QObject::connect(timer_, &QTimer::timeout, timer_, [this] { poll(); });
    timer_->start(5);
  }
  ~User() {
    delete timer_;
    EXPECT_EQ(next_, steps_.size()) << "steps not carried out: " << steps_.size() - next_;
  }
  User(const User&) = delete;
  User& operator=(const User&) = delete;

 private:
  void poll() {
    if (!gui::detail::WaitsForInput()) return;
    if (failed_) return give_up();
    if (next_ >= steps_.size()) return;
    if (steps_[next_]()) {
      ++next_;
      waited_ = 0;
    } else if ((waited_ += 5) > timeout_ms_) {
      ADD_FAILURE() << "step " << next_ + 1 << " could not be carried out";
      failed_ = true;
    }
  }
  // Cancels the dialog in front, or leaves the editor when none is.
  void give_up() {
    QWidget* modal = QApplication::activeModalWidget();
    const int dialog = modal ? modal->property("kitDialog").toInt() : 0;
    if (dialog != 0)
      kt::RequestDialogClose(dialog);
    else
      kt::RequestClose(0);
  }

  std::vector<Step> steps_;
  std::size_t next_ = 0;
  int timeout_ms_ = 0;
  int waited_ = 0;
  bool failed_ = false;
  QTimer* timer_ = nullptr;
};

// The step that presses a push button of a dialog.
inline User::Step press(int dialog, int button) {
  return [=] { return gui::testing::PressButton(dialog, button); };
}

// Each test in its scratch directory, HOME there too, the kit started, the
// editor's model limits set and the model empty.
class Editor_Test : public testing::Test {
 protected:
  void SetUp() override {
    in_scratch_.emplace();
    home_ = std::getenv("HOME") ? std::getenv("HOME") : "";
    setenv("HOME", suite_testing::scratch_path().c_str(), 1);
    gui::WKitStart();
    // Work arrays of the size the tests' files need.
    write_file("quarvel.dim", "MaxPOINT = 7000\nMaxREFLX = 2000\nMaxPARAM = 100\nMaxOVERL = 500\n");
    model_reset::Set_Editor_Limits();
    editor_state::Set_File_Code("");
    editor_state::File_Saved = false;
    editor_state::New_File_Flag = false;
    editor_state::File_Stamp = {};
    latx_string_utilities::findfmt_error = 0;
    control_model::Shell_Switches = control_model::Shell_Switches_Type{};
  }
  void TearDown() override {
    runtime_units::close_all_units();
    gui::WKitShutdown();
    setenv("HOME", home_.c_str(), 1);
    in_scratch_.reset();
  }

  // Copies a file of the examples into the scratch directory.
  static void copy_example(const std::string& name) {
    std::filesystem::copy_file(example(name), std::filesystem::path(name).filename(),
                               std::filesystem::copy_options::overwrite_existing);
  }

  // Opens the main window and loads a control file of the examples (with its
  // data file) as the editor does at start-up.
  static void load_example(const std::string& control, const std::string& data) {
    editor_main_window::Open_Main_Window();
    copy_example(control);
    copy_example(data);
    editor_state::Set_File_Code(std::filesystem::path(control).stem().string());
    const gui::testing::Responder quiet({});
    control_file_commands::Load_Control_File();
    EXPECT_TRUE(quiet.seen().empty()) << quiet.seen().front().text;
  }

#ifdef QVRUN_PROGRAM
  // Runs the refinement program on the control file code.pcr of the scratch
  // directory; its exit code, -1 when it did not end, with its standard output.
  static int run_qvrun(const std::string& code, std::string& output) {
    QProcess qvrun;
    qvrun.setWorkingDirectory(QString::fromStdString(suite_testing::scratch_path().string()));
    qvrun.start(QVRUN_PROGRAM, {QString::fromStdString(code)});
    if (!qvrun.waitForFinished(60000)) return -1;
    output = qvrun.readAllStandardOutput().toStdString();
    return qvrun.exitCode();
  }
#endif

#ifdef EDITOR_DATA
  // Copies a control file of the editor's test data into the scratch directory and loads it.
  static void load_data(const std::string& name) {
    std::filesystem::copy_file(std::string(EDITOR_DATA) + "/" + name + ".pcr", name + ".pcr",
                               std::filesystem::copy_options::overwrite_existing);
    editor_state::Set_File_Code(name);
    const gui::testing::Responder quiet({});
    control_file_commands::Load_Control_File();
  }
#endif

  // Opens a page of phase 1 and carries out the steps on it.
  static void on_phase_page(void (*page)(int&), std::vector<User::Step> steps) {
    int phase = 1;
    const User user(std::move(steps));
    page(phase);
  }

  // Reads a control file with the refinement program's reader, as the refinement program does.
  static int read_with_reader(const std::string& name) {
    runtime_units::open(1, name, {.status = "old", .action = "read"});
    control_reader::Read_Control_File();
    runtime_units::close(1);
    return latx_string_utilities::findfmt_error;
  }

  // Writes the model with the refinement program's writer.
  static void write_with_writer(const std::string& name) {
    runtime_units::open(1, name, {.status = "replace", .action = "write"});
    control_writer::Write_Control_File();
    runtime_units::close(1);
  }

 private:
  std::optional<suite_testing::in_scratch_dir> in_scratch_;
  std::string home_;
};

}  // namespace editor_test_support

#endif
