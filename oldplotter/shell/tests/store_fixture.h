#pragma once
// What the tests of lumeo's command files and data files share: the store allocated and set to
// its starting values, the settings read, and messages recorded in `message` so that nothing
// waits for a user.
#include <gtest/gtest.h>

#include "lumeo_params.h"
#include "lumeo_settings.h"
#include "second_kit_testing.h"
#include "suite_testing.h"

#include <cstdlib>

namespace lumeo_store_testing {

class LumeoStoreTest : public ::testing::Test {
 protected:
  void SetUp() override {
    namespace lp = lumeo_params;
    setenv("LUMEO", suite_testing::scratch_path().c_str(), 1);
    lp::command_file_run = true;  // messages recorded in `message`, nothing waits for a user
    lp::read_dimensions();
    lp::allocate_arrays();
    lp::allocate_tmp_arrays();
    lp::init_param();
    lp::command_file_run = true;
    lumeo_settings::read_lumeo_set(false);
    lp::message.clear();
  }
  void TearDown() override {
    lumeo_params::command_file_run = false;
    second_kit::testing::Reset();
    unsetenv("LUMEO");
  }
  suite_testing::in_scratch_dir here_;
};

}  // namespace lumeo_store_testing
