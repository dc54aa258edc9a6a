// The reader of result-profile files: the refinement program's calculated-
// profile files in the packed layout ("3111" on line 2) and in the column
// layouts Prf=+3 (one line per point, then one per reflection) and Prf=-3 (the
// reflections on the first point lines), its IGOR text waves (Prf=2: "IGOR" on
// line 1), and the dispatch to the line-fit, single-crystal and
// pair-distribution result files.
//
// Reflection codes pack a reflection into 32 bits: P 2^27 + L 2^24 +
// (h + 128) 65536 + (k + 128) 256 + (l + 128), L the wavelength (1 or 2) and P
// the phase for phases 1..8, 8 minus the phase above 8. Labels (80
// characters): " (h k l) ph: p  Lambda: L" (3I3, I2), with ", nvk[k1 k2 k3]"
// (3F7.4) for a reflection of a propagation vector, or " -> Mag." and
// " -> Nuc.+Mag." for the magnetic reflections of a file without vectors.
//
// The refinement layouts correct every abscissa x and excluded-region limit by
// the zero point Prf_Shift(x) = glb1 + glb8 cos(x/2) + glb9 sin(x/2) (degrees,
// single precision), or by glb1 alone for time-of-flight data. A result holds
// at most 16 phases and 100 excluded regions; a file announcing more, or more
// points or reflections than it can hold, is refused with a message.
#ifndef LUMQ_PRF_READER_H
#define LUMQ_PRF_READER_H

#include <cstddef>
#include <string>
#include <vector>

#include "lumq_profiles.h"

namespace lumq_prf_reader {

using lumq_profiles::Diffraction_Pattern;
using lumq_profiles::Profile_Refl_Type;

inline constexpr int Max_Phases = 16;

// The pair files that the last pair-distribution result named, in its order (blank entries
// kept: a reflection's phase is the place of its file in the list); at most 16.
inline constexpr std::size_t Max_Pair_Files = 16;
inline std::vector<std::string> Pair_Files;

// Reads a result file (the path, trailing blanks ignored) into a fresh pattern and companion
// record. Err is true when it was not loaded, with the reason in ErrMess ("ERROR 00: File not
// found", "Error open file", "ERROR: Reading line 1", ...); ErrMess is left alone on success.
void Read_Prf_Pmf_File(const std::string& FileName, Diffraction_Pattern& Pat, Profile_Refl_Type& Refl, bool& Err,
                       std::string& ErrMess);

// The zero-point correction of an abscissa x, and glb1 alone when zero_only is given.
float Prf_Shift(float x, float glb1, float glb8, float glb9);
float Prf_Shift_Opt(float x, float glb1, float glb8, float glb9, const bool* zero_only = nullptr);

}  // namespace lumq_prf_reader

#endif
