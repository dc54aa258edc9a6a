// The background pages of a pattern: the heights of its background points
// with their refine boxes and positions, linear or cubic-spline interpolation,
// and their import from a background-point file (.bgr) (dialog 127); and the
// coefficients of a polynomial, Debye-like or Fourier-cosine background or of
// a background read from a file (dialog 128).
#ifndef BACKGROUND_PAGES_H
#define BACKGROUND_PAGES_H

namespace background_pages {

inline constexpr int Points_Id = 127;
inline constexpr int Coefficients_Id = 128;
inline constexpr int Max_Dialog_Points = 277;  // points the spinner offers: those the model holds

void Background_Points_Dialog(int& p);
void Background_Coefficients_Dialog(int& p);

}  // namespace background_pages

#endif
