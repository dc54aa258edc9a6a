// The message layer of the refinement modules built into the control-file
// editor: their message lines are not shown anywhere (the editor reports to
// the user through message boxes of its own), nothing is asked of the user,
// and a stop is shown in an error box and returned from, so that the editor
// keeps the model and the edits it holds: the modules that stop set their
// error states too, which the editor tests after each call.
#include <string>

#include "latx_gui_messages.h"
#include "run_messages.h"

namespace run_messages {

void Put_Message(std::string_view) {}

void Put_Message_Values(std::string_view, int, float, int) {}

void Stop_Warning(std::string_view text, int stop) {
  if (stop != 0) latx_gui_messages::Error_Message(text);
}

void Read_Answer(std::string& answer) { answer.assign(answer.size(), ' '); }

}  // namespace run_messages
