// Helpers of the pattern and phase array tests: the message lines of a call,
// and a control file written from the model.
#ifndef ARRAYS_TEST_SUPPORT_H
#define ARRAYS_TEST_SUPPORT_H

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "control_writer.h"
#include "latx_string_utilities.h"
#include "reader_test_support.h"
#include "run_messages.h"
#include "runtime_units.h"

namespace arrays_test_support {

// The message lines that the call writes, each ended by "\n".
inline std::string messages_of(const std::function<void()>& call) {
  constexpr int unit = 34;
  runtime_units::open(unit, "messages.log", {.status = "replace", .action = "write"});
  run_messages::Message_Unit = unit;
  call();
  run_messages::Message_Unit = run_messages::Screen_Unit;
  runtime_units::close(unit);
  return reader_test_support::read_file("messages.log");
}

// Writes the model to the control file of the name; its text.
inline std::string written(const std::string& name) {
  runtime_units::open(1, name, {.status = "replace"});
  control_writer::Write_Control_File();
  runtime_units::close(1);
  EXPECT_EQ(latx_string_utilities::findfmt_error, 0) << reader_test_support::error_report();
  return reader_test_support::read_file(name);
}

}  // namespace arrays_test_support

#endif
