// What the drawers of the plot engine share: the plot bitmap, the areas and
// units, the text settings of a row of the preferences.
#ifndef LUMQ_GRAPHICS_INTERNAL_H
#define LUMQ_GRAPHICS_INTERNAL_H

namespace lumq_graphics::detail {

// Replaces the plot bitmap by a new one of the root window's size and makes it the drawing
// target, with the whole area, the window's units and the plot area.
void new_plot_bitmap();
// Copies the plot bitmap onto the root window, which stays the drawing target.
void show_plot_bitmap();
// The whole target as graphics area, with the window's graphics units.
void whole_area();
// The plot area as graphics area, with the limits as units (the frame of the overlays).
void plot_frame(float xmin, float xmax, float ymin, float ymax);
// The black frame of the plot area, line width 2 (1 afterwards).
void draw_plot_frame();
// Paints the graphics area with a colour.
void clear_to(int colour);
// A rectangle filled with a colour.
void fill_rectangle(double x1, double y1, double x2, double y2, int colour);
// The font of a text row: font and style indexes and the size in thousandths.
void text_font(int font, int style, int size);

}  // namespace lumq_graphics::detail

#endif
