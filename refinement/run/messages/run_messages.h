// Message lines, answers, stops and the run clock of the refinement program:
// the routines that every part of the program reports through.
//
// Each build of the program has its own layer under these names: the console
// build (refinement_console) writes message lines as records of the current
// message unit and reads answers from standard input; the graphical build
// shows them in its text window and message boxes. A program chooses its layer
// by setting its target property REFINEMENT_MESSAGE_LAYER to that library
// (refinement_message_layer in refinement/CMakeLists.txt); every library that
// includes this header then links the layer of the program being built.
//
// A stop ends the program as a failed run: Stop_Program, in both builds (in
// the graphical build the whole program ends, not only the job). The orderly
// end of a program is not a stop: its main program writes the last line with
// Put_Message and returns 0.
#ifndef RUN_MESSAGES_H
#define RUN_MESSAGES_H

#include <array>
#include <string>
#include <string_view>
#include <vector>

namespace run_messages {

// A date-time stamp: year, month, day, offset from universal time in minutes,
// hour, minute, second, millisecond (local time).
using Date_Time_Stamp = std::array<int, 8>;

// ---------------------------------------------------------------- module state

inline constexpr int Screen_Unit = 6;  // standard output, or the text window of the graphical build

inline int Message_Unit = Screen_Unit;  // the current message unit: 6, or an open text unit (34: the log)
inline Date_Time_Stamp Date_Time_Values{};  // the latest date stamp of the run
inline Date_Time_Stamp Run_Clock_Start_Values{};  // the stamp taken when the run clock was started
// The units that Stop_Program closes, keeping what they hold, before it
// abandons the others (the listing and summary of both builds, 7 and 8).
inline std::vector<int> Units_Kept_At_Stop;
// Called by Stop_Program, when set, after the units are settled and before the
// program ends; it must not return. No program sets it: a test that runs the
// program's routines in its own process sets one that throws, to get back the
// control that a stop would end.
inline void (*Stop_Handler)() = nullptr;

// ------------------------------------------------------- routines of each build

// Writes one message line to the current message unit.
void Put_Message(std::string_view text);
// Writes one message line with the integer (mode 1), the real (2), both (3) or neither.
void Put_Message_Values(std::string_view text, int ival, float rval, int mode);
// Shows the text; a non-zero stop then ends the program (Stop_Program).
void Stop_Warning(std::string_view text, int stop);
// Fills the answer, over its width, with a line typed by the user (blank when none can be asked).
void Read_Answer(std::string& answer);

// ---------------------------------------------------------- shared by the builds

// Mode 1 starts the run clock; mode 2 writes the time since then as message
// lines and to the listing (unit 7) and the summary (unit 8); other modes do nothing.
void Write_Cpu_Time(int mode);
// Ends the program as a failed run (exit status 1). The units of
// Units_Kept_At_Stop and the message unit, when it is a file (the log), are
// closed and keep what they hold; every other open unit is abandoned, so a
// file that the run was replacing keeps its old contents. A reason given
// ends the summary (unit 8), when it is one of the units kept, so that the
// summary of a stopped run says why it stopped.
[[noreturn]] void Stop_Program(std::string_view reason = {});
// Stops the run as Stop_Warning does, after its reasons: each line of reasons
// as a message line and in the listing and the summary (those of them that
// are open), the summary's after a blank line, then the stop's text in the
// listing. The listing and the summary say why the run stopped, as the
// screen does.
[[noreturn]] void Stop_With_Reasons(const std::vector<std::string>& reasons, std::string_view text);
// Says, as a message line, that an output of the job could not be made (the
// text names it and why) and keeps the file's name: the end of the job fails
// the run for it, after its other outputs are written.
void Output_Not_Written(std::string_view text, std::string_view file);
// The names of the outputs that could not be made since the last call; the list is emptied.
std::vector<std::string> Take_Outputs_Not_Written();
// Writes one record to a unit; a unit that cannot be written ends the program.
void Write_Record(int unit, std::string_view record);
// Ends the program after a failed transfer on a unit, naming the unit and the run time's reason.
[[noreturn]] void Input_Output_Failure(int unit, int iostat, const std::string& iomsg);
// The current local date and time as a stamp.
Date_Time_Stamp Read_Date_Time();
// Wall-clock seconds from one stamp to a later one, across midnight, month and
// year ends and changes of the offset from universal time.
float Run_Clock_Seconds(const Date_Time_Stamp& start, const Date_Time_Stamp& end);

}  // namespace run_messages

#endif
