// What the branches of the result-file reader share: the open file with the
// lines read so far, the reflection labels and codes, and the data ranges.
#ifndef LUMQ_PRF_READER_INTERNAL_H
#define LUMQ_PRF_READER_INTERNAL_H

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "lumq_prf_reader.h"
#include "runtime_format.h"

namespace lumq_prf_reader::detail {

// One result file open for reading, with the two records it fills.
struct Prf_File {
  int unit = 0;
  std::string path;
  std::uintmax_t bytes = 0;   // the size of the file: no count it announces can exceed it
  Diffraction_Pattern& pat;
  Profile_Refl_Type& refl;
  std::string line;           // the line read last

  // Reads the next line; false at the end of the file or on an error.
  bool next_line();
  // The lines of the file from the next one on, for reads that span several lines.
  runtime_format::record_source records();
};

// The counts of reflections and propagation vectors of each phase, as the file gives them.
struct Phase_Counts {
  std::array<int, Max_Phases> nrefl{};
  std::array<int, Max_Phases> nvk{};
};

// Miller indices and wavelength number of one reflection.
struct Reflection_Indices {
  int h = 0, k = 0, l = 0, lambda = 0;
};

// Decodes a packed reflection code.
int code_phase(int code);
Reflection_Indices code_indices(int code);
// The code of a reflection of a phase and wavelength, packed as the refinement program packs
// it: phases above 8 as the negative of the code of phase - 8.
int reflection_code(int phase, const Reflection_Indices& hkl);

// The label of reflection r (form A without a vector, B with one when the file declares
// vectors, C naming the magnetic contribution otherwise); vector_gap is the text between the
// vector and "Lambda: " of the layout.
std::string reflection_label(const Profile_Refl_Type& refl, int r, const Reflection_Indices& hkl, int nvk_total,
                             std::string_view vector_gap);

// Allocates x, y, ycalc and bgr of npts zeros (they hold data), and the reflection arrays of
// the counts; false with the message when the file cannot hold them.
bool allocate_points(Prf_File& f, int npts, std::string& message, const char* npts_message);
bool allocate_reflections(Prf_File& f, const Phase_Counts& counts, std::string& message);

// YMax: the largest of 0 and of y and ycalc at points in no excluded region; YMin: the
// smaller of the smallest y and the smallest ycalc.
void set_intensity_limits(Diffraction_Pattern& pat, const Profile_Refl_Type& refl);

// The branches of the column layouts and of the other result files; each reads from line 3 on
// (line 2 in f.line), fills the records, and returns false with the message on failure.
bool read_column_layouts(Prf_File& f, std::string& message);
bool read_line_fit_file(Prf_File& f, std::string& message);
bool read_single_crystal_list(Prf_File& f, std::string& message);
bool read_pair_distribution_file(Prf_File& f, std::string& message);
// The IGOR text waves, read from line 2 on (line 1 "IGOR").
bool read_igor_waves(Prf_File& f, std::string& message);

}  // namespace lumq_prf_reader::detail

#endif
