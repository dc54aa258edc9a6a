#pragma once
// The dialogs of lumeo that choose the texts written next to peaks and
// reflection ticks (positions, d spacings, comments, or per phase of a
// refinement profile its indices, positions and d spacings), and the kind of
// plot a microstructure file is shown as.

namespace lmo_box {

// ---------------------------------------------------------------- state

// A peak list of the automatic searches or of the point selection is shown; the background points
// of the automatic search are shown.
inline bool peak_list_shown = false, background_points_shown = false;
// The microstructure points carry reflection indices.
inline bool mic_with_hkl = false;
// The microstructure plot shown is a Williamson-Hall plot, or an average size-strain plot; never
// both.
inline bool williamson_hall_plot = false, size_strain_plot = false;

// Forgets the plot kinds, the reflections file read and the per-phase dialog, which is built anew
// at its next showing (the parameter initialisation).
void reset_label_dialogs();

// ---------------------------------------------------------------- dialogs

// One check box: the comments of the reflections file read (read_pcr::reflection_texts_pattern),
// else the positions (peak_search_write_2T); redrawn on OK. Returns 0.
int reflexion_text_dialog_box1();

// Two check boxes: the positions and the d spacings; redrawn on OK. Returns 0.
int reflexion_text_dialog_box_2t_d();

// One row per phase (nb_item = 4 nb_phases + 3 items): the indices, positions and d spacings of
// each phase, and from them the comment and position flags; redrawn on OK, ok left false.
// Returns 0.
int reflexion_text_dialog_box3();

// Williamson-Hall or average size-strain plot; a kind other than the one shown is refused. ok
// tells whether the file may be read. Returns 0.
int qvmic_dialog_box();

// ---------------------------------------------------------------- commands

// Whether something plotted has texts to write next to its reflections: a peak list, a line-fit
// result, a reflections file, a result file or a microstructure plot (command 801 available).
bool reflexion_texts_available();

// Whether texts are written next to the reflections (their indices or comments, positions or d
// spacings), which the reflection readers and the reflection-text dialogs decide; the font of the
// (hkl) indices (command 820) is offered then.
bool reflexion_texts_written();

// Command 801: the dialog that fits what is plotted.
void reflexion_text_command();

// Commands 105 (microstructure file of the refinement program) and 108 (of lumeo).
void microstructure_command(int command);

}  // namespace lmo_box
