// Background models recomputed from their refined coefficients at the start of
// every cycle: a list of points interpolated linearly, polynomials (6 or 12
// coefficients, with or without Debye-like terms), a cosine Fourier series,
// Chebyshev polynomials, and user-given profiles added with coefficients.
//
// The coefficients B_j are the pattern's global slots 14 + j; the values of a
// list of points are B_0.. (point k in slot 13 + k) at the positions Bck_Pos.
// Nba holds the model's magnitude and Nba_Sign its sign.
#ifndef LSQ_BACKGROUND_H
#define LSQ_BACKGROUND_H

namespace lsq_background {

// True when the background of pattern p is given as a list of points.
bool Bkg_Interp(int p);
// Before the first cycle: marks the patterns whose background is a list of
// points and sets the evaluate-background and shifted-background-profile
// flags of every pattern (profile_arrays::AllPoints and BkFileScaled), which
// the point routines read too.
void Set_Background_Flags();
// Recomputes BK of pattern p from its coefficients when its evaluate flag
// (profile_arrays::AllPoints) is set.
void Compute_Background(int p);

}  // namespace lsq_background

#endif
