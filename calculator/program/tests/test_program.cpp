// The calculator as the program wires it: every handler that the shell finds
// by name, in the fixed order of a batch run and for every keyword typed, is
// one that a module registered; a flag name that is no keyword flag is a
// fault of the program.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "calc_program.h"
#include "calc_shell.h"
#include "calc_state.h"

namespace {

namespace cs = calc_state;
namespace sh = calc_shell;

void registered_once() {
  static const bool done = [] {
    calc_program::register_tabulon_handlers();
    return true;
  }();
  (void)done;
}

// The handlers of the batch order that the shell runs itself.
bool shell_step(std::string_view name) {
  return name == "keys_on_line" || name == "system_command" || name == "pause" || name == "refused WRITE_CELL" ||
         name == "refused no atoms" || name == "refused HKL" || name == "settle deferred requests";
}

TEST(ProgramHandlers, EveryStepOfTheBatchOrderIsRegistered) {
  registered_once();
  sh::init_global_defaults();
  std::vector<std::string> missing;
  for (const sh::Run_Step& step : sh::run_order_steps())
    if (!shell_step(step.handler) && !sh::handler_registered(step.handler)) missing.emplace_back(step.handler);
  EXPECT_EQ(missing, std::vector<std::string>{});
  EXPECT_GT(sh::run_order_steps().size(), 60u);
}

void stand_in() { ++cs::input_errors; }

// Every keyword word typed goes to a registered handler or to the shell's own
// work; none shows "not available yet". The handlers are stand-ins here, so
// that nothing is computed on an empty structure.
TEST(ProgramHandlers, EveryTypedKeywordReachesAHandler) {
  registered_once();
  const std::vector<std::string> names = sh::registered_handler_names();
  for (const std::string& name : names) sh::register_handler(name, stand_in);
  std::vector<std::string> words = sh::command_keyword_aliases();
  // The structure keywords of the .cfl parser.
  for (const std::vector<std::string>& group : sh::structure_keyword_groups())
    words.insert(words.end(), group.begin(), group.end());
  std::string answers;
  for (std::size_t i = 0; i < words.size(); ++i) answers += "x\n";
  std::istringstream keyboard(answers);
  std::vector<std::string> unreached;
  testing::internal::CaptureStdout();
  for (const std::string& word : words) {
    sh::init_global_defaults();
    cs::keyboard = &keyboard;
    cs::unavailable_calls = 0;
    sh::run_keyword_interactive(word);
    if (cs::unavailable_calls > 0) unreached.push_back(word);
  }
  testing::internal::GetCapturedStdout();
  cs::keyboard = nullptr;
  EXPECT_EQ(unreached, std::vector<std::string>{});
  EXPECT_GT(words.size(), 400u);
}

TEST(ProgramHandlersDeathTest, AFlagNameThatIsNoKeywordFlagStopsTheProgram) {
  EXPECT_DEATH(sh::flag_named("CELLS"), "CELLS is no keyword flag of the calculator");
  EXPECT_EQ(&sh::flag_named("CELL"), &sh::flag("CELL"));
}

}  // namespace
