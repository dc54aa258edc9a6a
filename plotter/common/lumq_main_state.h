// The state of the main window that every part of the plotter reads: the
// message the main loop took last, the windows and modeless dialogs it hands
// messages to, what the mouse does in the 2-D graph, and the switches of the
// view, calculation and spectral-line commands.
#ifndef LUMQ_MAIN_STATE_H
#define LUMQ_MAIN_STATE_H

#include <vector>

#include "gui_kit.h"

namespace lumq_main_state {

// ---------------------------------------------------------------- the current message

inline int Current_Message_Kind = 0;      // kind of the last message (the kit's MessageType)
inline gui::MessageRecord Current_Message;
inline int Current_Window = 0;            // window identifier of the last message

// Takes the next message from the kit's queue into the current message (blocking); returns its kind.
int Take_Next_Message();

// ---------------------------------------------------------------- windows and dialogs

inline constexpr int Root_Window = 0;
inline constexpr int Clipboard_Dialog = 128;  // "Lumeo ClipBoard"
inline constexpr int HKLGen_Dialog = 156;     // modeless dialog of the reflection generator

inline int Editor_Window = -1;        // the internal text-editor child window opened last; -1 when none
inline std::vector<int> Editor_Windows;  // every internal text-editor window still open
inline int Qvprf_Window = -1;         // the Quick View window; -1 when none
inline bool Qvprf_Window_Open = false;
inline int Qvprf_Bitmap = 0;          // the picture of the Quick View window
inline bool Clipboard_Shown = false;
inline bool HKLGen_Shown = false;
inline bool Mode2D_Used = false;      // the 2-D detector window was opened

// ---------------------------------------------------------------- mouse and view

// What mouse messages do in graph modes single and multi.
enum Move_Modes : int {
  Move_Readout = 0,
  Move_Drag = 1,
  Move_Excluded_Region = 2,
  Move_Offset_Align = 3,
  Move_Scale_Y = 4,
  Move_Scale_X = 5,
};
inline int MoveMode = Move_Readout;

// The profiles ticked for the offset and scaling movements, one value per loaded profile
// (1 ticked, 0 not); made afresh by each selection command.
inline std::vector<int> Move_Selection;

inline bool Target_At_Centre = false;  // "View target at centre"

// ---------------------------------------------------------------- spectral lines

inline bool Spectral_Lines_Enabled = false;
// Switches 1 (on) or 0 of the markers of K-alpha1, K-alpha2, K-beta and L-alpha1 (W).
inline int Show_Kalpha1 = 0;
inline int Show_Kalpha2 = 0;
inline int Show_Kbeta = 0;
inline int Show_Lalpha1 = 0;

}  // namespace lumq_main_state

#endif
