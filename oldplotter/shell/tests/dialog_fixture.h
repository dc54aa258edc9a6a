#pragma once
// What the tests of lumeo's dialogs share: the program started up to its main window, and the
// layout check of a dialog as it is shown.
#include <gtest/gtest.h>

#include "lumeo_params.h"
#include "lumeo_settings.h"
#include "menu_module.h"
#include "second_kit_testing.h"
#include "suite_testing.h"

#include <QAbstractButton>
#include <QDialog>
#include <QLabel>

#include <cstdlib>
#include <filesystem>

namespace lumeo_dialog_testing {

class LumeoDialogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    namespace lp = lumeo_params;
    dir_ = suite_testing::scratch_path();
    setenv("LUMEO", (dir_.string() + "/").c_str(), 1);
    unsetenv("QUARVEL");
    lp::write_log_file = false;
    lp::command_file_run = false;
    lp::help_files = false;
    second_kit::initialize_realwin();
    lp::read_dimensions();
    lp::allocate_arrays();
    lp::allocate_tmp_arrays();
    lp::init_param();
    lumeo_settings::read_lumeo_set(false);
    lp::command_line_plot = true;
    menu_module::rw_main();
    lp::command_line_plot = false;
  }
  void TearDown() override {
    lumeo_params::command_file_run = false;
    second_kit::testing::Reset();
    menu_module::main_window = 0;
    menu_module::log_window = 0;
    unsetenv("LUMEO");
  }
  std::filesystem::path dir_;
};

// The items lie inside the dialog, their texts are not cut, and none overlaps another but the
// group box (item group, 0 none) that holds them.
inline void ExpectLaidOut(QDialog* dialog, int items, int group = 0) {
  for (int i = 1; i <= items; ++i) {
    QWidget* a = second_kit::testing::ItemWidget(dialog, i);
    ASSERT_NE(a, nullptr) << i;
    EXPECT_TRUE(dialog->rect().contains(a->geometry())) << "item " << i << " leaves the dialog";
    const auto* button = qobject_cast<QAbstractButton*>(a);
    if (qobject_cast<QLabel*>(a) || (button && button->isCheckable())) {
      EXPECT_LE(a->sizeHint().width(), a->width()) << "the text of item " << i << " is cut";
    }
    for (int j = i + 1; j <= items; ++j) {
      if (i != group && j != group) {
        EXPECT_FALSE(a->geometry().intersects(second_kit::testing::ItemWidget(dialog, j)->geometry()))
            << i << " and " << j;
      }
    }
  }
}

}  // namespace lumeo_dialog_testing
