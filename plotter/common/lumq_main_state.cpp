// The current message of the main loop.
#include "lumq_main_state.h"

namespace lumq_main_state {

int Take_Next_Message() {
  Current_Message_Kind = gui::WMessageWait(Current_Message);
  Current_Window = Current_Message.win;
  return Current_Message_Kind;
}

}  // namespace lumq_main_state
