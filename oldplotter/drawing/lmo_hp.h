#pragma once
// The plot of lumeo saved as a file of HP-GL plotter commands (.HGL): the frame, its graduations
// and labels, the curves with their markers, lines and error bars, the difference zero line, the
// user lines and the single-crystal diagonal. Coordinates are plotter units, 40 per millimetre.

#include <iosfwd>
#include <string>

namespace lmo_hp {

// The page geometry, set by create_hpgl_file.
inline float hp_width = 0.0f, hp_height = 5300.0f, hp_x_left = 0.0f, hp_x_right = 0.0f;
inline float hp_y_bottom = 1200.0f, hp_y_top = 6500.0f, hp_x_scale = 0.0f, hp_y_scale = 0.0f;

// The file of the last export.
inline std::string hgl_file_name;

// The open file; every routine appends whole records to it.
void set_output(std::ostream* out);

// Pen-up move, pen-down line, and a label at the current point.
void positionnement_hp(float x, float y);
void ligne_hp(float x, float y);
void ecrire_hp(const std::string& text);

// The page geometry from the screen's frame and scales.
void page_geometry();

void trace_cadre_hp();
void draw_hp_extra_minor_tics(const std::string& axis, float spacing);
void plot_hp();
void trace_symbole_hp(int type, float size, int mode);
void trace_zero_difference_hp();
void trace_ligne_horizontale_hp();
void trace_ligne_verticale_hp();
// The X and Y legends, the title, the file legends and the reflection labels (read upwards from
// the profile's top at each reflection).
void ecrire_texte_hp();

// Saves the plot: mode "" asks the file (.HGL appended to a name without "."), a mode starting
// with "CMD" names it after the current file. A file that cannot be created is reported and
// nothing is kept of it.
void create_hpgl_file(const std::string& mode = "");

}  // namespace lmo_hp
