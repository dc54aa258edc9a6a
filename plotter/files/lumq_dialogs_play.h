// Playing the loaded profiles: shown one after another in the main graph like
// the frames of a film, stepped by hand or by a repeating timer.
#ifndef LUMQ_DIALOGS_PLAY_H
#define LUMQ_DIALOGS_PLAY_H

namespace lumq_dialogs {

inline constexpr int Playing_Dialog = 147;  // "Playing control"
inline constexpr int Playing_Timer = 147;   // the number of its timer

// The "Playing control" dialog; when it closes, the profiles shown and the curve styles are those
// from before.
void Playing_Profiles();

}  // namespace lumq_dialogs

#endif
