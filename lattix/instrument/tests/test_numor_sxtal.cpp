// Single-crystal numor readers and the J53 record, on numors written in the
// block format; the layout of frame files.
#include <string>
#include <vector>

#include "instrument_test_support.h"
#include "runtime_units.h"

namespace {

using namespace instrument_test;
namespace lsu = latx_string_utilities;

// Frame i of a whole-file numor: F block (time, monitor, counts, angles in
// thousandths) of `values` values and an I block of n_pixels counts.
void add_frame(numor_writer& w, int i, int values, int n_pixels) {
  std::vector<float> f{1000.0f * i, 50.0f * i, 7.0f * i};
  for (int k = 4; k <= values; ++k) f.push_back(1000.0f * (10 * i + k));
  f.resize(static_cast<std::size_t>(values));
  w.f(f);
  std::vector<int> counts;
  for (int c = 1; c <= n_pixels; ++c) counts.push_back(100 * i + c);
  w.i(counts);
}

// A whole-file numor of 3 frames of 4 pixels and 2 angles; frame `odd` has `odd_values` values.
std::string whole_numor(const std::string& instrument, const std::string& scan, int odd = 0, int odd_values = 5,
                        int detector = 2) {
  numor_writer w = sxtal_header(instrument, 123, 2, 3, 4, scan, detector);
  for (int i = 1; i <= 3; ++i) add_frame(w, i, i == odd ? odd_values : 5, 4);
  return w.text();
}

lid::SXTAL_Numor_Type read(const std::string& path, const std::string& instrument, bool header_only = false) {
  lid::SXTAL_Numor_Type numor;
  lid::Read_SXTAL_Numor(path, instrument, numor, header_only);
  return numor;
}

TEST(SxtalNumors, WholeFileReadersFillHeaderAndFrames) {
  lid::SXTAL_Numor_Type n = read(write_file("j1", whole_numor("J1", "omega")), " j1");
  ASSERT_FALSE(lid::Err_Instrm) << message();
  EXPECT_EQ(n.numor, 123);
  EXPECT_EQ(trimmed(n.instrm), "J1");
  EXPECT_EQ(trimmed(n.title), "crystal title");
  EXPECT_EQ(trimmed(n.scan_type), "omega");
  EXPECT_EQ(n.principal_angle, 3);
  EXPECT_EQ(n.calc_angle_type, 1);
  EXPECT_EQ(n.icodes(7), 16);
  // F(k) = 0.5 k: hkl_min F1-F3, angles F4-F8, UB row by row from F9, hkl_max F22-F24 ...
  EXPECT_FLOAT_EQ(n.hkl_min[2], 1.5f);
  EXPECT_FLOAT_EQ(n.angles(5), 4.0f);
  EXPECT_FLOAT_EQ(n.ub(1, 2), 5.0f);
  EXPECT_FLOAT_EQ(n.ub(2, 1), 6.0f);
  EXPECT_FLOAT_EQ(n.wavelength, 1.25f);
  EXPECT_FLOAT_EQ(n.hkl_max[0], 11.0f);
  EXPECT_FLOAT_EQ(n.delta_hkl[2], 13.5f);
  EXPECT_FLOAT_EQ(n.aux_real, 15.0f);
  EXPECT_FLOAT_EQ(n.scans(3), 19.0f);
  EXPECT_FLOAT_EQ(n.preset, 19.5f);
  EXPECT_FLOAT_EQ(n.coupling_factor, 21.5f);
  EXPECT_FLOAT_EQ(n.environment(5), 25.0f);
  ASSERT_EQ(n.frame_values.extent(1), 5);
  EXPECT_FLOAT_EQ(n.frame_values(1, 2), 2.0f);   // time in thousandths
  EXPECT_FLOAT_EQ(n.frame_values(2, 2), 100.0f);  // monitor
  EXPECT_FLOAT_EQ(n.frame_values(3, 2), 14.0f);   // counts
  EXPECT_FLOAT_EQ(n.frame_values(5, 3), 35.0f);   // angle in thousandths
  EXPECT_FLOAT_EQ(n.counts(4, 3), 304.0f);
  // The header alone leaves the frame arrays absent.
  n = read(write_file("j1", whole_numor("J1", "omega")), "J1", true);
  EXPECT_FALSE(n.counts.allocated());
  EXPECT_FALSE(n.frame_values.allocated());
  EXPECT_FLOAT_EQ(n.wavelength, 1.25f);
}

TEST(SxtalNumors, ScanTypesAndFrameRules) {
  // A blank scan type becomes "q-scan"; so does any frame of six values or more.
  EXPECT_EQ(trimmed(read(write_file("j43", whole_numor("J43", "")), "J43").scan_type), "q-scan");
  lid::SXTAL_Numor_Type n = read(write_file("j1", whole_numor("J1", "omega", 2, 6)), "J1");
  EXPECT_FALSE(lid::Err_Instrm) << message();
  EXPECT_EQ(trimmed(n.scan_type), "q-scan");
  // Four values in a J1 frame fill rows 1 to 4.
  n = read(write_file("j1", whole_numor("J1", "omega", 1, 4)), "J1");
  EXPECT_FALSE(lid::Err_Instrm);
  EXPECT_EQ(trimmed(n.scan_type), "omega");
  EXPECT_FLOAT_EQ(n.frame_values(5, 1), 0.0f);
  read(write_file("j1", whole_numor("J1", "omega", 2, 3)), "J1");
  EXPECT_EQ(message(), "Problem reading Time, Monitor, Counts, Angles parameters in the Frame: 2, Numor:000123");
  // J42 wants exactly n_angles + 3 values; the first frame stays.
  n = read(write_file("j42", whole_numor("J42", "omega", 2, 4)), "J42");
  EXPECT_EQ(message(), "Problem reading Time, Monitor, Counts, Angles parameters in the Frame: 2, Numor:000123");
  EXPECT_FLOAT_EQ(n.counts(1, 1), 101.0f);
  read(write_file("j42", whole_numor("J42", "omega", 0, 5, 1)), "J42");
  EXPECT_EQ(message(), "This numor was made using Point detector in the J42 Instrument");
  read(write_file("j42", whole_numor("J43", "omega")), "J42");
  EXPECT_EQ(message(), "This numor does not correspond with J42 Format");
}

TEST(SxtalNumors, EntryPointChecks) {
  lid::SXTAL_Numor_Type n;
  n.numor = 3;
  lid::Read_SXTAL_Numor("file", " ", n);
  EXPECT_FALSE(lid::Err_Instrm);
  EXPECT_EQ(n.numor, 3);
  lid::Read_SXTAL_Numor("x.Z.gz", "J1", n);
  EXPECT_EQ(message(), " Numor file is compressed. Please uncompress the numor before to use this routine");
  lid::Read_SXTAL_Numor("x", "D19x ", n);
  EXPECT_EQ(message(), " Not Implemented for the SXTAL Instrument name: D19x");
  lid::Read_SXTAL_Numor(suite_testing::scratch_file("none"), "J43", n);
  EXPECT_EQ(message(), " Problems trying to read the Numor for J43 Instrument in file " +
                           suite_testing::scratch_file("none"));
}

// A J41 frame file: header blocks, then per frame an S block (its frame
// number), an F block of n_angles + 3 values and an I block of 4 counts.
std::string j41_numor(int n_frames) {
  numor_writer w = sxtal_header("J41", 4141, 2, n_frames, 4, "omega");
  for (int i = 1; i <= n_frames; ++i) {
    w.s(i);
    add_frame(w, i, 5, 4);
  }
  return w.text();
}

TEST(SxtalNumors, FrameFileLayoutAndSelectedFrames) {
  const std::string path = write_file("j41", j41_numor(10));
  const int header_lines = static_cast<int>(sxtal_header("J41", 4141, 2, 10, 4, "omega").lines().size());
  int h = 0, f = 0;
  lid::Get_Frame_Layout(path, h, f);
  ASSERT_FALSE(lid::Err_Instrm) << message();
  EXPECT_EQ(h, header_lines);
  EXPECT_EQ(f, 2 + 2 + 1 + 2 + 1);  // S marker and header, F block of 5 values, I block of 4

  lid::SXTAL_Numor_Type n;
  const std::vector<int> some{3, 0, 99};
  lid::Read_SXTAL_Numor(path, "J41", n, false, some);
  ASSERT_FALSE(lid::Err_Instrm) << message();
  EXPECT_EQ(trimmed(n.filename), path);
  EXPECT_EQ(n.header_lines, header_lines);
  ASSERT_EQ(n.selected_frames.size(), 1u);
  EXPECT_EQ(n.selected_frames(1), 3);
  EXPECT_FLOAT_EQ(n.counts(1, 1), 301.0f);
  EXPECT_FLOAT_EQ(n.frame_values(4, 1), 34.0f);
  // Frames backwards and again, from the connection left open.
  const std::vector<int> back{9, 2, 9, 10, 1};
  lid::Read_SXTAL_Numor(path, "J41", n, false, back);
  ASSERT_FALSE(lid::Err_Instrm) << message();
  for (int j = 1; j <= 5; ++j)
    EXPECT_FLOAT_EQ(n.counts(4, j), 100.0f * static_cast<float>(back[static_cast<std::size_t>(j - 1)]) + 4.0f) << j;
  // All frames without a selection.
  lid::Read_SXTAL_Numor(path, "J41", n);
  ASSERT_EQ(n.counts.extent(2), 10);
  EXPECT_FLOAT_EQ(n.counts(2, 10), 1002.0f);
  // A whole-file reader of the same file does not trip over the open connection.
  lid::SXTAL_Numor_Type whole;
  lid::Read_Numor_J1(path, whole);
  EXPECT_EQ(message(), "This numor does not correspond with J1 Format");
  lid::Read_SXTAL_Numor(path, "J41", n, false, back);
  EXPECT_FALSE(lid::Err_Instrm) << message();
  EXPECT_FLOAT_EQ(n.counts(4, 1), 904.0f);

  const std::vector<int> none{0};
  lid::Read_SXTAL_Numor(path, "J41", n, false, none);
  EXPECT_EQ(message(), " Invalid frames selection.");
}

TEST(SxtalNumors, FrameFileOpenedByTheCaller) {
  const std::string path = write_file("j41_open", j41_numor(4));
  runtime_units::open_options options;
  options.status = "old";
  options.action = "read";
  ASSERT_EQ(runtime_units::open(81, path, options), 0);
  std::string line;
  runtime_units::read_line(81, line);
  int h = 0, f = 0;
  lid::Get_Frame_Layout(path, h, f);
  EXPECT_FALSE(lid::Err_Instrm) << message();
  EXPECT_EQ(f, 8);
  lid::SXTAL_Numor_Type n;
  const std::vector<int> frames{4, 2};
  lid::Read_SXTAL_Numor(path, "J41", n, false, frames);
  EXPECT_FALSE(lid::Err_Instrm) << message();
  EXPECT_FLOAT_EQ(n.counts(1, 2), 201.0f);
  EXPECT_TRUE(runtime_units::unit_opened(81));  // the caller's connection stays
  runtime_units::close(81);
}

TEST(SxtalNumors, FrameFilesWithoutHeaderOrFrame) {
  int h = 0, f = 0;
  const std::string no_header = write_file("no_header", numor_writer().s(1).f({1, 2, 3}).text());
  lid::Get_Frame_Layout(no_header, h, f);
  EXPECT_EQ(message(), " " + no_header + " has no header.");
  const std::string no_frame = write_file("no_frame", numor_writer().r(1).line(std::string(80, 'S')).text());
  lid::Get_Frame_Layout(no_frame, h, f);
  EXPECT_EQ(message(), " " + no_frame + " has no frame.");
  lid::Get_Frame_Layout(write_file("markers_none", numor_writer().r(1).text()), h, f);
  EXPECT_TRUE(message().ends_with(" has no frame."));
  lid::SXTAL_Numor_Type n;
  lid::Read_Numor_J41(no_header, n);
  EXPECT_EQ(message(), " " + no_header + " has no header.");
  lid::Read_Numor_J41(suite_testing::scratch_file("absent"), n);
  EXPECT_EQ(message(), " The file " + suite_testing::scratch_file("absent") + " does not exist.");
}

TEST(J53Record, NamedValuesOfEveryBlock) {
  std::string tabbed = "Name:first sample\tLocal Contact: someone  \tno colon here\t:starts with colon\tleft over";
  tabbed = lsu::fit_width(tabbed, 170);
  numor_writer w;
  w.r(99).a("J53 exp_name  date and time of it").a(tabbed).s(1);
  const std::vector<std::string> names{lsu::fit_width("first line unused", 80),
                                       lsu::fit_width("wavelength      monochromator   angle three     four            five", 80),
                                       lsu::fit_width("six             seven           eight           nine            ten", 80)};
  std::vector<float> twelve;
  for (int k = 1; k <= 12; ++k) twelve.push_back(static_cast<float>(k));
  w.f(twelve, names).f({1}).f({}).f({2}).f({3}).f({4, 5});
  w.j({10, 20, 30});
  lid::J53_Numor_Type r;
  lid::Read_J53_Numor(w.write("j53"), r);
  ASSERT_FALSE(lid::Err_Instrm) << message();
  EXPECT_EQ(r.numor, 99);
  EXPECT_EQ(r.instrm, "J53 ");
  EXPECT_EQ(r.header_1, "exp_name  ");
  EXPECT_EQ(trimmed(r.header_2), "date and time of i");
  // 170 characters: 2 + 10 entries; the text after the last TAB is not taken.
  ASSERT_EQ(r.info_items.n, 12);
  EXPECT_EQ(trimmed(r.info_items.names(1)), "Name");
  EXPECT_EQ(trimmed(r.info_items.values(1)), "first sample");
  EXPECT_EQ(trimmed(r.info_items.values(2)), " someone");
  EXPECT_EQ(trimmed(r.info_items.names(3)), "");
  EXPECT_EQ(trimmed(r.info_items.values(3)), "no colon here");
  EXPECT_EQ(trimmed(r.info_items.names(4)), "");
  EXPECT_EQ(trimmed(r.info_items.values(4)), "starts with colon");
  EXPECT_EQ(trimmed(r.info_items.values(5)), "");
  // Names of the F block from its text lines 2 on; names 11 and 12 stay blank.
  ASSERT_EQ(r.fblock_1.n, 12);
  EXPECT_EQ(trimmed(r.fblock_1.names(1)), "wavelength");
  EXPECT_EQ(trimmed(r.fblock_1.names(10)), "ten");
  EXPECT_EQ(r.fblock_1.names(11), std::string(40, ' '));
  EXPECT_FLOAT_EQ(r.fblock_1.values(12), 12.0f);
  EXPECT_EQ(r.fblock_3.n, 0);  // an F block without values
  EXPECT_EQ(r.fblock_5.n, 1);
  EXPECT_FLOAT_EQ(r.fblock_6.values(2), 5.0f);
  EXPECT_EQ(r.spare_1.n, 0);
  ASSERT_EQ(r.count_items.n, 3);
  EXPECT_EQ(r.count_items.names.size(), 1u);
  EXPECT_EQ(trimmed(r.count_items.names(1)), " N. of Counts");
  EXPECT_EQ(r.count_items.values(3), 30);

  // A short second A block: four named entries, the first with the whole text.
  numor_writer s;
  s.r(1).a("J53").a("a short text of the block").s(1).f({1}).f({1}).f({1}).f({1}).f({1}).f({1}).j({1});
  lid::Read_J53_Numor(s.write("j53s"), r);
  ASSERT_EQ(r.info_items.n, 4);
  EXPECT_EQ(trimmed(r.info_items.names(3)), "Experimentalist");
  EXPECT_EQ(trimmed(r.info_items.values(1)), "a short text of the block");
  EXPECT_EQ(trimmed(r.info_text), "a short text of the block");
  EXPECT_EQ(trimmed(r.info_items.values(2)), "");
  // A seventh F block is no J53 numor.
  s.f({1});
  lid::Read_J53_Numor(s.write("j53s"), r);
  EXPECT_EQ(message(), "This numor: " + suite_testing::scratch_file("j53s") + " does not correspond with J53 Format");
}

}  // namespace
