// The visualizer's event loop and its handlers: menu and toolbar commands,
// the push buttons and field changes of the modeless dialogs, mouse presses,
// releases and moves, repaints and resizes, and the rebuilds of the views.
//
// Each handler reads the message being handled, current_message.
#ifndef ORSC_GEN_H
#define ORSC_GEN_H

#include "gui_kit_messages.h"
#include "latx_math_3d.h"

namespace orsc_gen {

// ---------------------------------------------------------------- module state

inline gui::MessageRecord current_message;
inline latx_math_3d::vec3<int> picked_hkl{};  // the reflection of the last left press in the plane view
inline latx_math_3d::vec3<int> hover_hkl{};   // the reflection last passed over
inline latx_math_3d::vec3<int> contour_hkl{};  // the reflection the contour window shows

// ---------------------------------------------------------------- the loop

// The event loop: the start of start_event_loop, then every message through
// dispatch_message until Exit or the main window's close.
void general_proc();

// Resets the state, enables the messages the program takes and shows the logo.
void start_event_loop();

// Hands one message to its handler; false when the loop must end.
bool dispatch_message(int type, const gui::MessageRecord& msg);

// Disables the messages that start_event_loop enabled.
void end_event_loop();

// ---------------------------------------------------------------- handlers

void evento_menu();
void evento_pushbutton();
void evento_mousebutdown();
void evento_mousebutup();
void evento_mousemove();
void evento_expose();
void evento_resize();
void evento_fieldchanged();

// The plane view rebuilt and drawn; the 3-D view rebuilt in its orientation and drawn.
void redo_plot_2d();
void redo_plot_3d();

}  // namespace orsc_gen

#endif
