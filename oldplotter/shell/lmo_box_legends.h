#pragma once
// The dialogs of lumeo that edit the texts a plot carries besides its curves:
// the X-axis legend, the Y-axis legend and the main title, and where each of
// them and the list of file names is drawn and at what angle.

namespace lmo_box {

// The three legend texts. On OK the texts are kept when the next data file is read
// (lmo_file::user_legends); on Cancel they stay, but the next file read gives its own axis
// legends. Returns 0.
int dialog_box_legende();

// The positions (fractions of the window) and rotations (degrees) of the four texts, checked and
// stored one by one; when all are stored the fonts are remade at the new angles and ok is set.
// A value that cannot be read ends the dialog silently, one out of its range with a message; the
// values stored before it stay. Returns 0.
int select_legends_positions();

// Commands 805 (legend texts) and 821 (legend positions), redrawn when accepted.
void legends_command(int command);

}  // namespace lmo_box
