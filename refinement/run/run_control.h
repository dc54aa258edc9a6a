// Small services of the run control: the date line that stamps the start
// and the end of a run, the seed of the random-number generator, and the
// number formats of the sequential mode's data-file numbers.
#ifndef RUN_CONTROL_H
#define RUN_CONTROL_H

#include <span>
#include <string>

namespace run_control {

// ------------------------------------------------------- sequential series

inline int Sequential_Run_Count = 0;          // jobs done in this series; read by the final output
inline bool Save_Calc_Files = false;          // the final output keeps the calculated pattern of each job
inline std::string Temperature_File;          // file from which the set-up reads each data file's temperature
inline bool Temperature_File_Given = false;
inline float Job_Chi2 = 0.0f;                 // the profile Chi2 of the first pattern of the last job
inline bool Job_Converged = true;             // the last job met its convergence test (or had none to meet)

// The date line of the last Write_Date_Line: "    Date: dd/mm/yyyy  Time: hh:mm:ss.sss",
// blank-padded to 70 characters.
inline std::string Run_Date_Line(70, ' ');

// Reads the clock: date receives yyyymmdd and time hhmmss.sss (10 characters
// each, blank-padded); fills run_messages::Date_Time_Values and Run_Date_Line.
void Write_Date_Line(std::string& date, std::string& time);

// "dd/mm/yyyy" and "hh:mm:ss.sss" from the texts Write_Date_Line gives.
std::string Date_Text(const std::string& date);
std::string Time_Text(const std::string& time);

// Seeds the random-number generator: a first element 0 seeds it from the
// clock (another sequence every run); otherwise its first two elements are
// the seed, so that one seed gives one sequence. A seed shorter than the
// generator's needs is padded with zeros.
void Set_Random_Seed(std::span<const int> seed);

// The number of decimal digits of n as the format "(a,iN)" (10 characters,
// blank-padded) and as a number: 1 to 8 for 1 to 99999999, 9 for every other
// value (0, negative, 100000000 and more).
void Int_Format_Digits(int n, std::string& format, int* digits = nullptr);
// The same format, without the digit count.
void Int_Format(int n, std::string& format);

}  // namespace run_control

#endif
