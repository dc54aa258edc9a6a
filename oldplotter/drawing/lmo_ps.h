#pragma once
// The plot of lumeo saved as a PostScript page: the writer's primitives (header, font prolog,
// moves, lines, colours, fonts, texts), the page layout, the frame and graduations and the curves
// drawn on it, and the export command.
//
// Page coordinates are PostScript points, y upward from the lower-left corner of the page.

#include "lmo_box_offsets.h"

#include <iosfwd>
#include <string>

namespace lmo_ps {

// ---------------------------------------------------------------- page geometry

// Set by create_postscript_file for the drawing steps; kept until the next export.
inline float ps_frame_left = 0.0f, ps_frame_right = 0.0f, ps_frame_bottom = 0.0f, ps_frame_top = 0.0f;
inline float ps_frame_width = 0.0f, ps_frame_height = 0.0f, ps_x_scale = 0.0f, ps_y_scale = 0.0f;

// The page is turned (792 x 612 points), else the upper half of a portrait page (612 x 396): the
// choice of the orientation dialog.
inline bool& landscape_on = lmo_box::landscape;

// ---------------------------------------------------------------- writer primitives

// The open export file; every primitive appends whole lines to it.
void set_output(std::ostream* out);

void debut_fichier_ps(const std::string& bounding_box);
void definition_new_font();
void positionnement_ps(float x, float y);
void ligne_ps(float x, float y);
// The colour code (red in the low byte) as the three fractions in F5.2 and one blank.
std::string conversion_lmocouleur_pscouleur(int colour);
// One "setrgbcolor" line.
void couleur_ps(int colour);
void def_font_ps(const std::string& name, float size, float scale);
// The first item of the name; a Calibri font becomes Arial.
void verif_ps_font(std::string& name);
// One "show" line, or the six lines of a text centred on the current point with mode "center".
void ecrire_ps(const std::string& text, const std::string& mode);

// ---------------------------------------------------------------- drawing steps

void trace_cadre_ps();
void draw_ps_extra_minor_tics(const std::string& axis, float spacing);
void plot_ps();
void trace_symbole_ps(int marker, float size, int style);
void gestion_parties_cachees_ps(int k);
void trace_zero_difference_ps();
// The font line of a window font: its face with -Italic, -Bold, -Underline, -Strikeout, at 0.75 of its size.
void font_ps(int font);
// The X and Y legends, the main title, the legend of the curves' names and the reflection labels.
void ecrire_texte_ps();
// The legend of the curves' names, headed by the profile or line-fit result file's name.
void ecrire_noms_fichiers_ps();
// The labels of the reflection ticks, read upwards from the top of the profile at each reflection.
void ecrire_reflexions_ps();

// ---------------------------------------------------------------- export

// Saves the plot as a one-page PostScript file: mode "" asks the file, a mode starting with "CMD"
// names it after the current file with the extension .EPS. A file that cannot be created is
// reported and nothing is kept of it.
void create_postscript_file(const std::string& mode);

}  // namespace lmo_ps
