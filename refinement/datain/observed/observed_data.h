// Observed data of the patterns: the reader of a pattern's data file by its
// format code Ins, over the library's pattern readers.
//
// Formats (Ins):
//    0  free format: range line (first, step, last), then the intensities
//       (also -2 and 20, the editor's other codes of the free format)
//    1  J4P/J5Q, old layout          6  J4P/J5Q/7M5/Q85
//    2  J4Q, old layout (step 0.2)   3  J4Q/J53         7  J8/J53L (J53 layout)
//    4  BNBL synchrotron: range line, then records of ten intensities
//       (10F8.0) each followed by the record of their ten deviations (10F8.1)
//   -4  DBWS synchrotron: range line, then the intensities in free format
//    5  two-axis instrument (Q84)    8  DMC/HRPT
//    9  Socabim UXD                 10  XYDATA: x, y, sigma per line
//   11  variable counting time (also -11, whose calculated profile is
//       renormalised by the final output)
//   12  GSAS (time of flight when Uni is 1)
//   13  PANalytical X'Celerator, by the extension: .csv, .udf, .jcp, .xrdml
//   14  ISIS multi-bank normalised file
// Patterns that read the same GSAS or ISIS file take its banks in the order
// of the patterns: the first such pattern bank 1, the next bank 2 ...
//
// What a read sets for pattern p: NPTS; TXV, Y, VAR (variances; a point
// without a positive variance gets 1), IWW 1, of points 1..NPTS; Thmin,
// Thmax, Step (the mean step when the points are not equally spaced);
// ConstStep (1 at entry, 0 when the steps differ by more than 0.1 %);
// Yobs_Max; Temp with Temp_Flag 1 when the file gives the sample temperature.
// A file that cannot be opened, an unknown Ins and more points than MaxPOINT
// stop the run through Stop_Warning; so does a file that the format's reader
// cannot read to its last point (the reader's message, then " End of file
// *.DAT "), never leaving a pattern with points missing.
#ifndef OBSERVED_DATA_H
#define OBSERVED_DATA_H

namespace observed_data {

inline constexpr int Data_Unit = 4;  // unit of file code 5

// Reads the data file of pattern Ipat (file code 5) in the format Ins of the pattern.
void Read_Pattern_Data(int Ipat);

}  // namespace observed_data

#endif
