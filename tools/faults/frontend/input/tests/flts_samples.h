// Stacking-fault input files for the tests of the reader: a complete
// simulation input and a refinement input, changed line by line by the tests.
#ifndef FAULTS_INPUT_TESTS_FLTS_SAMPLES_H
#define FAULTS_INPUT_TESTS_FLTS_SAMPLES_H

#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "faults_input.h"
#include "runtime_units.h"
#include "suite_testing.h"

namespace flts_samples {

// A polytype of one layer of two atoms, stacked with 10 % faults.
inline const std::string simulation = R"(TITLE
! the title is the last line that is not a comment
 Two layers with faults: test model
INSTRUMENTAL
 Radiation      X-RAY
 Wavelength  1.5406
 Pseudo-Voigt   0.01 -0.005 0.005 0.0 100000 100000
  0 0 0 0 0 0
STRUCTURAL
 Cell  3.1 3.1 5.2 120
  0 0 0 0
 Symm  -1
 NLAYERS 2
 Lwidth Infinite
LAYER 1
 LSYM None
 Atom Zn  1  0 0 0  0.5 1.0
  0 0 0 0 0
 Atom S  2  1/3 2/3 0.12  0.6 1.0
  0 0 0 0 0
LAYER 2 = 1
STACKING
 RECURSIVE
 INFINITE
TRANSITIONS
 LT 0.1  0 0 0.5
  0 0 0 0
 LT 0.9  1/3 2/3 0.5
  0 0 0 0
 LT 0.9  2/3 1/3 0.5
  0 0 0 0
 LT 0.1  0 0 0.5
  0 0 0 0
CALCULATION
 SIMULATION
 POWDER 20 60 0.05
)";

// The same model refined: the fault probability (one parameter moving both
// transitions from layer 1, with opposite multipliers) and the shift tz.
inline const std::string refinement = R"(TITLE
 Two layers with faults: refinement
INSTRUMENTAL
 Radiation      X-RAY
 Wavelength  1.5406
 Pseudo-Voigt   0.01 -0.005 0.005 0.0 100000 100000
  0 0 0 0 0 0
STRUCTURAL
 Cell  3.1 3.1 5.2 120
  0 0 0 0
 Symm  -1
 NLAYERS 2
 Lwidth Infinite
LAYER 1
 LSYM None
 Atom Zn  1  0 0 0  0.5 1.0
  0 0 0 0 0
 Atom S  2  1/3 2/3 0.12  0.6 1.0
  0 0 0 0 0
LAYER 2 = 1
STACKING
 RECURSIVE
 INFINITE
TRANSITIONS
 LT 0.1  0 0 0.5
  21 0 0 0
 LT 0.9  1/3 2/3 0.5
  -21 0 0 31
 LT 0.9  2/3 1/3 0.5
  0 0 0 0
 LT 0.1  0 0 0.5
  0 0 0 0
CALCULATION
 LMA
 CORRMAX 60
 MAXFUN 200
 TOL 0.0001
 NPRINT 1
EXPERIMENTAL
 FILE Obs.dat 1.0 11
 FFORMAT free
 BGRCHEB 1
 100.0
 0.0
)";

// The text with the first occurrence of `from` replaced by `to`.
inline std::string changed(std::string text, const std::string& from, const std::string& to) {
  const std::size_t at = text.find(from);
  EXPECT_NE(at, std::string::npos) << from;
  if (at != std::string::npos) text.replace(at, from.size(), to);
  return text;
}

// Writes the text as a file of the test's scratch directory and reads it;
// the status, and what the reader wrote on standard output.
inline bool read_text(const std::string& text, std::string* screen = nullptr, const std::string& name = "model.flts") {
  const std::string path = suite_testing::scratch_file(name);
  std::ofstream(path) << text;
  bool status = false;
  runtime_units::flush(6);
  testing::internal::CaptureStdout();
  faults_input::READ_INPUT_FILE(path, status);
  runtime_units::flush(6);
  const std::string written = testing::internal::GetCapturedStdout();
  if (screen) *screen = written;
  return status;
}

// The error text without its trailing blanks.
inline std::string error_text() {
  std::string t = faults_input::ERR_TEXT;
  t.erase(t.find_last_not_of(' ') + 1);
  return t;
}

}  // namespace flts_samples

#endif
