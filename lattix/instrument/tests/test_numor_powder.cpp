// Powder numor readers, on numors of each instrument written in the block format.
#include <string>
#include <vector>

#include "instrument_test_support.h"

namespace {

using namespace instrument_test;
namespace lsu = latx_string_utilities;

// A1 of a powder numor: instrument, then the two parts of the header text.
std::string a1(const std::string& instrument) {
  // The parts have fixed widths, 4 for the instrument, 10 for the name and 18 for the date with
  // its time, so the text is 32 characters long and the reader can cut it by position.
  return lsu::fit_width(instrument, 4) + "exp_name  " + "31-Jan-24 10:00:00";
}

// n reals, value k at position k (from 1) set by the caller.
std::vector<float> reals(int n, std::initializer_list<std::pair<int, float>> set) {
  // Positions not listed stay zero. Each k must lie in 1 to n, as the index is not checked.
  std::vector<float> v(static_cast<std::size_t>(n), 0.0f);
  for (const auto& [k, x] : set) v[static_cast<std::size_t>(k - 1)] = x;
  return v;
}
std::vector<int> ints(int n, std::initializer_list<std::pair<int, int>> set) {
  std::vector<int> v(static_cast<std::size_t>(n), 0);
  for (const auto& [k, x] : set) v[static_cast<std::size_t>(k - 1)] = x;
  return v;
}

// Errors are not returned but left in lid::Err_Instrm and its message, so a test must look at them
// before the next read.
lid::Powder_Numor_Type read(const std::string& path, const std::string& instrument, bool header_only = false) {
  lid::Powder_Numor_Type numor;
  lid::Read_Powder_Numor(path, instrument, numor, header_only);
  return numor;
}

// J4P: 3 frames of 25 cells and 2 angles, each frame 29 integers.
std::string j4p_numor(int extra = 0) {
  numor_writer w;
  w.r(4321).a(a1("J4P")).a("J4P powder title").s(1);
  // The positions that matter here are 5 for the number of angles, 7 for the frames and 24 for the
  // cells.
  w.i(ints(31, {{4, 2}, {5, 2}, {7, 3}, {24, 25}}));
  // Real 18 is the wavelength and reals 46 to 50 are the environment values, so environment(3) is
  // real 48.
  w.f(reals(50, {{18, 1.594f}, {46, 300.0f}, {47, 299.0f}, {48, 298.5f}, {49, 1.5f}, {50, 2.0f}}));
  std::vector<int> data;
  for (int f = 1; f <= 3; ++f) {
    // Each frame starts with its monitor, its time in milliseconds, an angle in thousandths of a
    // degree and a fourth value. Frame 2 has 2000 and 60002, read back as 60.002 seconds. With the
    // 25 cells that makes 29 integers.
    data.insert(data.end(), {1000 * f, 60000 + f, 10000 + 50 * f, 7});
    // Each count encodes its frame and cell, so a shifted or transposed read shows: cell 25 of
    // frame 3 is 325.
    for (int c = 1; c <= 25; ++c) data.push_back(100 * f + c);
  }
  // Surplus integers, so that the block no longer matches 3 * 29 = 87.
  for (int k = 0; k < extra; ++k) data.push_back(0);
  w.i(data);
  return w.text();
}

TEST(PowderNumors, J4pFramesTimeAndMonitor) {
  const std::string path = write_file("j4p/004321", j4p_numor());
  // The instrument name is accepted in lower case and with a trailing blank.
  lid::Powder_Numor_Type n = read(path, "j4p ");
  ASSERT_FALSE(lid::Err_Instrm) << message();
  EXPECT_EQ(n.numor, 4321);
  EXPECT_EQ(trimmed(n.instrm), "J4P");
  // The header puts three blanks between the ten-character name and the date, and one after it.
  EXPECT_EQ(n.header, "exp_name     31-Jan-24 10:00:00 ");
  EXPECT_EQ(trimmed(n.title), "J4P powder title");
  EXPECT_EQ(trimmed(n.scan_type), "2theta");
  EXPECT_FLOAT_EQ(n.wavelength, 1.594f);
  EXPECT_FLOAT_EQ(n.environment(3), 298.5f);
  ASSERT_EQ(n.frame_values.extent(1), 4);  // n_angles + 2
  EXPECT_FLOAT_EQ(n.frame_values(1, 2), 60.002f);
  EXPECT_FLOAT_EQ(n.frame_values(2, 3), 3000.0f);
  EXPECT_FLOAT_EQ(n.frame_values(3, 1), 10.05f);
  EXPECT_FLOAT_EQ(n.counts(25, 3), 325.0f);
  // The time of the numor is the sum over its frames, unlike the monitor below.
  EXPECT_FLOAT_EQ(n.time, 60.001f + 60.002f + 60.003f);
  EXPECT_FLOAT_EQ(n.monitor, 2000.0f);  // the mean of the frame monitors
  // The header alone: no counts.
  n = read(path, "J4P", true);
  // The reader clears this global flag when it is done; left set, it would make the next full read
  // stop at the header.
  EXPECT_FALSE(lid::Header_Only);
  EXPECT_FALSE(n.counts.allocated());
  EXPECT_FLOAT_EQ(n.wavelength, 1.594f);
  // A count block of the wrong size.
  read(write_file("j4p/bad", j4p_numor(3)), "J4P");
  EXPECT_EQ(message(), "Counts problems in Numor format for J4P Instrument");
}

// J4Q in its three layouts.
std::string j4q_numor(char layout, int numor) {
  // The three layouts share the title and both header blocks; the reader can only tell them apart
  // by the blocks that follow.
  numor_writer w;
  w.r(numor).a(a1("J4Q")).a("J4Q title").s(1);
  w.i(ints(31, {{4, 5}, {5, 1}, {8, 42}, {9, 6}, {24, 4}, {25, 91}}));
  // Reals 1, 3, 15 to 17 and 46 to 50 carry different values, so the tests can see which source
  // each layout uses for monitor, scan start and environment.
  w.f(reals(50, {{1, 5000.0f}, {2, 30.0f}, {3, 12.5f}, {7, 10.0f}, {15, 1.0f}, {16, 2.0f}, {17, 3.0f},
                 {18, 2.52f}, {46, 4.0f}, {47, 5.0f}, {48, 6.0f}, {49, 7.0f}, {50, 8.0f}}));
  if (layout == 'a') {
    // Layout a: time in milliseconds, monitor, a total and the angle in thousandths, then a
    // separate block of counts.
    w.f({120000.0f, 9000.0f, 1234.0f, 45000.0f});
    w.i({11, 12, 13, 14});
  } else if (layout == 'b') {
    // Layout b: a single integer block with monitor, time and angle first, then the counts.
    w.i({7000, 90000, 15000, 21, 22, 23});
  } else {
    // Layout c: counts only, as reals, so monitor and scan start have to come from the header.
    w.f({1.5f, 2.5f, 3.5f, 4.5f, 5.5f});
  }
  return w.text();
}

TEST(PowderNumors, J4qLayouts) {
  lid::Powder_Numor_Type n = read(write_file("a", j4q_numor('a', 102576)), "J4Q");
  ASSERT_FALSE(lid::Err_Instrm) << message();
  // The step depends on the numor's number: the same data give 0.2 for 102576 and 0.1 for 102577
  // below.
  EXPECT_FLOAT_EQ(n.scans(2), 0.2f);
  EXPECT_FLOAT_EQ(n.scans(1), 10.0f);
  EXPECT_EQ(n.principal_angle, 5);
  // Layout a takes this code from integer 25; layout b takes it from integer 8, which is 42.
  EXPECT_EQ(n.icodes(1), 91);
  EXPECT_EQ(n.n_pixels, 4);
  EXPECT_FLOAT_EQ(n.time, 120.0f);
  EXPECT_FLOAT_EQ(n.monitor, 9000.0f);
  ASSERT_EQ(n.frame_values.extent(1), 5);  // n_angles + 4
  EXPECT_FLOAT_EQ(n.frame_values(3, 1), 1234.0f);
  EXPECT_FLOAT_EQ(n.frame_values(4, 1), 45.0f);
  EXPECT_FLOAT_EQ(n.counts(4, 1), 14.0f);
  EXPECT_FLOAT_EQ(n.environment(5), 8.0f);
  // In layout a the header alone still has its (zero) counts and its time and monitor.
  n = read(write_file("a", j4q_numor('a', 102577)), "J4Q", true);
  EXPECT_FLOAT_EQ(n.scans(2), 0.1f);
  ASSERT_TRUE(n.counts.allocated());
  EXPECT_FLOAT_EQ(n.counts(4, 1), 0.0f);
  EXPECT_FLOAT_EQ(n.monitor, 9000.0f);

  n = read(write_file("b", j4q_numor('b', 5)), "J4Q");
  ASSERT_FALSE(lid::Err_Instrm) << message();
  // The number of cells follows from the block, 6 values less the 3 in front, and not from the 4
  // in the header. Layout c likewise gets 5.
  EXPECT_EQ(n.n_pixels, 3);
  EXPECT_FLOAT_EQ(n.monitor, 7000.0f);
  EXPECT_FLOAT_EQ(n.time, 90.0f);
  EXPECT_FLOAT_EQ(n.scans(1), 15.0f);
  EXPECT_FLOAT_EQ(n.counts(3, 1), 23.0f);
  EXPECT_EQ(n.icodes(1), 42);
  EXPECT_FLOAT_EQ(n.environment(4), 0.0f);  // layout b takes three environment values
  EXPECT_FALSE(read(write_file("b", j4q_numor('b', 5)), "J4Q", true).counts.allocated());

  n = read(write_file("c", j4q_numor('c', 5)), "J4Q");
  ASSERT_FALSE(lid::Err_Instrm) << message();
  EXPECT_EQ(n.n_pixels, 5);
  EXPECT_FLOAT_EQ(n.counts(5, 1), 5.5f);
  EXPECT_FLOAT_EQ(n.monitor, 5000.0f);
  EXPECT_FLOAT_EQ(n.scans(1), 12.5f);
  // Layout c takes real 16 here, while in layout a the environment comes from reals 46 to 50.
  EXPECT_FLOAT_EQ(n.environment(2), 2.0f);
  EXPECT_FALSE(n.frame_values.allocated());

  read(write_file("x", numor_writer().r(1).a(a1("J4Q")).text()), "J4Q");
  EXPECT_EQ(message(), "This numor does not correspond with J4Q Format");

  // A file cut inside its counts: the counts it lacks are not zeros.
  numor_writer w;
  w.r(5).a(a1("J4Q")).a("J4Q title").s(1);
  w.i(ints(31, {{8, 42}}));
  w.f(reals(50, {{18, 2.52f}}));
  // All zeros on purpose: if the lost counts were filled with zeros, the damaged numor would look
  // just like the whole one.
  w.f(reals(12, {}));
  std::string cut = w.text();
  // The search starts before the final newline, so it finds the end of the last line but one;
  // erasing from there removes exactly the last line.
  cut.erase(cut.rfind('\n', cut.size() - 2) + 1);
  const std::string cut_file = write_file("cut", cut);
  read(cut_file, "J4Q");
  EXPECT_TRUE(lid::Err_Instrm);
  EXPECT_EQ(message(), " The numor " + cut_file +
                           " is damaged: The Block F-Type (line 30) ends after 7 of its 12 values: the numor file is cut");
}

// J5Q: n_frames frames of two angles and 4 cells; frame `short_frame` has one value too few.
std::string j5q_numor(int short_frame) {
  numor_writer w;
  // The title is filled up to 72 characters because the scan type is read from the 8 that follow.
  w.r(55).a(a1("j5q")).a(lsu::fit_width("J5Q title", 72) + "omega   ");
  w.i(ints(31, {{4, 3}, {5, 2}, {7, 3}, {9, 2}, {24, 4}}));
  w.f(reals(50, {{18, 1.9f}, {36, 10.0f}, {37, 0.1f}, {38, 2.0f}, {46, 1.5f}}));
  for (int f = 1; f <= 3; ++f) {
    // Time in milliseconds, monitor, a third value and two angles in thousandths. The times 1, 2
    // and 3 seconds add up to 6, and the monitors 100, 200 and 300 have the mean 200.
    std::vector<float> frame{1000.0f * f, 100.0f * f, 9.0f, 10000.0f + f, 20000.0f};
    // Leaves 4 of the 5 values, while the counts after them stay complete.
    if (f == short_frame) frame.pop_back();
    w.f(frame);
    w.i({f, f + 1, f + 2, f + 3});
  }
  return w.text();
}

TEST(PowderNumors, J5qFrames) {
  lid::Powder_Numor_Type n = read(write_file("j5q", j5q_numor(0)), "J5Q");
  ASSERT_FALSE(lid::Err_Instrm) << message();
  EXPECT_EQ(trimmed(n.scan_type), "omega");
  EXPECT_FLOAT_EQ(n.time, 6.0f);
  EXPECT_FLOAT_EQ(n.monitor, 200.0f);
  EXPECT_FLOAT_EQ(n.frame_values(4, 2), 10.002f);
  EXPECT_FLOAT_EQ(n.counts(4, 3), 6.0f);
  EXPECT_EQ(n.icodes(7), 0);
  // A third frame short of one value: the first two frames stay.
  n = read(write_file("j5q", j5q_numor(3)), "J5Q");
  EXPECT_EQ(message(), "Problem reading Time, Monitor, Counts, Angles parameters in Frame: 3 Numor:000055");
  // The fourth count of frame 2 is 2 + 3 = 5, so it was kept. Frame 3 has its place in the array
  // but only zeros.
  EXPECT_FLOAT_EQ(n.counts(4, 2), 5.0f);
  EXPECT_FLOAT_EQ(n.counts(1, 3), 0.0f);
  // The header alone: time and monitor of the first frame, zero counts.
  n = read(write_file("j5q", j5q_numor(0)), "J5Q", true);
  // Only the first frame is used: 1 second instead of the sum 6, and monitor 100 instead of the
  // mean 200.
  EXPECT_FLOAT_EQ(n.time, 1.0f);
  EXPECT_FLOAT_EQ(n.monitor, 100.0f);
  ASSERT_TRUE(n.counts.allocated());
  EXPECT_FLOAT_EQ(n.counts(1, 1), 0.0f);
}

std::string j8_numor(int bank_cells, const std::string& a2) {
  numor_writer w;
  w.r(8).a(a1("j8")).a(a2);
  std::vector<float> f1 = reals(39, {{1, 4000.0f}, {2, 600.0f}, {5, 2.41f}, {11, 4.5f}, {12, 4.0f}});
  // Reals 30 to 38 hold one angle for each bank, and they end up in rows 4 to 12 of frame_values:
  // bank 9 has 15 * 9 = 135 in row 12.
  for (int b = 1; b <= 9; ++b) f1[static_cast<std::size_t>(29 + b)] = 15.0f * static_cast<float>(b);
  w.f(f1).f({310.0f, 305.0f, 300.0f});
  for (int b = 1; b <= 9; ++b) {
    // Only the last bank changes its size, so a wrong size is met after eight good banks.
    std::vector<int> cells(static_cast<std::size_t>(b == 9 ? bank_cells : 64));
    for (std::size_t c = 0; c < cells.size(); ++c) cells[c] = 1000 * b + static_cast<int>(c) + 1;
    w.i(cells);
  }
  return w.text();
}

TEST(PowderNumors, J8Banks) {
  lid::Powder_Numor_Type n = read(write_file("j8", j8_numor(64, "Title : my sample  Subtitle other")), "J8");
  ASSERT_FALSE(lid::Err_Instrm) << message();
  EXPECT_EQ(trimmed(n.instrm), "J8");
  // The title is what stands between "Title :" and "Subtitle", including its leading blank.
  EXPECT_EQ(trimmed(n.title), " my sample");
  EXPECT_EQ(trimmed(n.scan_type), "2Theta");
  // The nine banks are stored as frames, with the 64 cells of a bank as one column.
  EXPECT_EQ(n.n_frames, 9);
  EXPECT_FLOAT_EQ(n.frame_values(1, 1), 600.0f);
  EXPECT_FLOAT_EQ(n.frame_values(3, 1), 4.5f);
  EXPECT_FLOAT_EQ(n.frame_values(12, 1), 135.0f);
  EXPECT_FLOAT_EQ(n.scans(1), 4.0f);
  // The three temperatures are stored in reverse order: 310, 305, 300 in the numor become 300,
  // 305, 310.
  EXPECT_FLOAT_EQ(n.environment(1), 300.0f);
  EXPECT_FLOAT_EQ(n.environment(3), 310.0f);
  EXPECT_FLOAT_EQ(n.counts(64, 9), 9064.0f);
  // Without "Subtitle" the title stays blank, the scan type is still set.
  n = read(write_file("j8", j8_numor(64, "Title : no subtitle here")), "J8");
  EXPECT_EQ(trimmed(n.title), "");
  EXPECT_EQ(trimmed(n.scan_type), "2Theta");
  read(write_file("j8", j8_numor(60, "x")), "J8");
  EXPECT_EQ(message(), "Problem reading Counts for Detector 9 for J8 Instrument");
}

std::string j53_numor(const std::string& a2) {
  numor_writer w;
  w.r(5353).a(a1("J53")).a(a2).s(1);
  // The reader needs the blocks in this order: wavelength as real 4, three single values, then
  // monitor and time as reals 51 and 52, then environment and scan start.
  w.f(reals(4, {{4, 2.52f}})).f({1}).f({2}).f({3});
  w.f(reals(52, {{51, 1.0e6f}, {52, 120.0f}}));
  w.f(reals(5, {{2, 1.5f}, {3, 1.6f}, {4, 1.7f}, {5, 2.0f}}));
  std::vector<int> counts(1600);
  // Counts start at 0, so cell 1600 holds 1599.
  for (std::size_t c = 0; c < counts.size(); ++c) counts[c] = static_cast<int>(c);
  w.j(counts);
  return w.text();
}

TEST(PowderNumors, J53TitleFromSampleAndTitle) {
  const std::string a2 = "Title : my title Local Contact x SAMPLE             : my sample Experimentalist y";
  lid::Powder_Numor_Type n = read(write_file("j53", j53_numor(a2)), "J53");
  ASSERT_FALSE(lid::Err_Instrm) << message();
  // The sample comes first although it stands after the title in the text, and each part keeps its
  // leading blank.
  EXPECT_EQ(trimmed(n.title), " my sample-- my title");
  EXPECT_FLOAT_EQ(n.wavelength, 2.52f);
  EXPECT_FLOAT_EQ(n.monitor, 1.0e6f);
  EXPECT_FLOAT_EQ(n.time, 120.0f);
  EXPECT_FLOAT_EQ(n.scans(1), 2.0f);
  // No value in the numor is 0.1: the step is set by the reader itself.
  EXPECT_FLOAT_EQ(n.scans(2), 0.1f);
  EXPECT_EQ(n.n_pixels, 1600);
  EXPECT_FLOAT_EQ(n.counts(1600, 1), 1599.0f);
  EXPECT_FLOAT_EQ(n.environment(3), 1.7f);
  read(write_file("j53", numor_writer().r(1).a(a1("J53")).text()), "J53");
  EXPECT_EQ(message(), "This numor: " + suite_testing::scratch_file("j53") + " does not correspond with J53 Format");
}

TEST(PowderNumors, EntryPointChecks) {
  lid::Powder_Numor_Type n;
  n.numor = 9;
  // A blank path is no error, but the record is reset all the same, so the 9 does not survive.
  lid::Read_Powder_Numor("  ", "J4P", n);
  EXPECT_FALSE(lid::Err_Instrm);
  EXPECT_EQ(n.numor, 0);
  // The suffix decides before the file is opened; no such file exists here.
  lid::Read_Powder_Numor("a/b/012345.Z", "J4P", n);
  EXPECT_EQ(message(), " Numor file is compressed. Please uncompress the numor before to use this routine");
  // Only an upper-case ".Z" counts as compressed, so this call gets as far as the instrument name.
  // The name must match in full: neither the shorter J4 nor the longer J4PX passes for J4P.
  lid::Read_Powder_Numor("a/b/012345.z", "J4", n);
  EXPECT_EQ(message(), " Not Implemented for the Powder Instrument name: J4");
  lid::Read_Powder_Numor("numor", "J4PX", n);
  EXPECT_EQ(message(), " Not Implemented for the Powder Instrument name: J4PX");
  lid::Read_Powder_Numor(suite_testing::scratch_file("missing"), "J8", n);
  EXPECT_EQ(message(), " Problems trying to read the Numor for J8 Instrument in file " +
                           suite_testing::scratch_file("missing"));
  // A path with backslashes is joined again unchanged.
  const std::string path = write_file("j4p/004321", j4p_numor());
  std::string windows = path;
  for (char& c : windows)
    if (c == '/') c = '\\';
  n = read(windows, "J4P");
  EXPECT_FALSE(lid::Err_Instrm) << message();
  EXPECT_EQ(n.numor, 4321);

  // A count that is not a number in the data block: the numor is damaged,
  // even though the blocks read after it succeed.
  std::string damaged = j4p_numor();
  // The last 1000 that fills an eight-character field is the monitor of frame 1. The replacement
  // is also eight characters wide, so the other fields keep their columns.
  const std::size_t at = damaged.rfind("    1000");
  ASSERT_NE(at, std::string::npos);
  damaged.replace(at, 8, "     abc");
  const std::string bad = write_file("j4p/004322", damaged);
  read(bad, "J4P");
  EXPECT_TRUE(lid::Err_Instrm);
  // Only the fixed parts of the message are compared; the line number between them is left open.
  EXPECT_TRUE(message().starts_with(" The numor " + bad + " is damaged: line ")) << message();
  EXPECT_NE(message().find(" of the I block: 'abc' is not a number"), std::string::npos) << message();
}

}  // namespace
