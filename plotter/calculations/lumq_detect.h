// The automatic-detection commands of the calculation mode: the search
// settings asked in a dialog, the search run on the first profile over the X
// range of the plot window, its findings copied into the peak table, the
// background table or the start peaks of a line fit.
#ifndef LUMQ_DETECT_H
#define LUMQ_DETECT_H

#include <string>

namespace lumq_detect {

inline constexpr int Peak_Condition_Dialog = 148;        // "Peaks detection condition"
inline constexpr int Background_Condition_Dialog = 149;  // "Background detect condition"

// Each fills its table from a search; status 0 on success, -1 on failure with the reason in
// message ("Cancelled" when the dialog was cancelled). A failure leaves the table as it was.
void AutoDetect_Peaks(int& status, std::string& message);
void AutoDetect_Satellites(int& status, std::string& message);
void AutoDetect_Background(int& status, std::string& message);

// Prepares the range and start peaks of a line fit from the background and peak tables,
// searching the peaks first when there are none; shows its own messages.
void AutoDetect_Fit_Peaks();

}  // namespace lumq_detect

#endif
