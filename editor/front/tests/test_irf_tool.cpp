// The resolution-file tool of the Templates menu: a file of each instrument
// kind typed into its pages and saved, read back by the refinement program's
// reader of resolution files to the values typed; files loaded into the pages
// (keywords in any case, a geometry with its parameter, a table longer than
// the tool holds); the refusals.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "editor_front.h"
#include "editor_main_window.h"
#include "editor_test_support.h"
#include "gui_testing.h"
#include "irf_tool.h"
#include "latx_string_utilities.h"
#include "resolution_file.h"
#include "run_files.h"

namespace {

namespace kt = gui::testing;
namespace it = irf_tool;
namespace mw = editor_main_window;
namespace rf = run_files;
namespace rs = resolution_file;
namespace lsu = latx_string_utilities;
using editor_test_support::User;
using editor_test_support::press;

// Fields and buttons of the tool's main dialog. The pages are dialogs with ids of their own, which
// is why the helpers below take the dialog as first argument.
constexpr int Main = it::Dialog_Id, Name = 1460, Save = 1458, Load = 1459, Title = 1463, Type = 1488, Exit = 1486;

// Calls the tool straight from its menu command, without the editor's main program or a control
// file.
class IrfTool : public editor_test_support::Editor_Test {
 protected:
  void SetUp() override {
    Editor_Test::SetUp();
    mw::Open_Main_Window();
  }
  // Adds the press of Exit that closes the tool, so a test lists only what happens before.
  // Menu_Command returns after that, and the files can then be examined.
  static void run_tool(std::vector<User::Step> steps) {
    steps.push_back(press(Main, Exit));
    const User user(std::move(steps));
    editor_front::Menu_Command(mw::Cmd_Irf_Tool);
  }
  static User::Step text(int dialog, int field, const std::string& t) {
    // Captures by value, as the helpers below do: the step runs long after the helper has
    // returned, when a reference to t could be dangling.
    return [=] { return kt::TypeText(dialog, field, t); };
  }
  static User::Step check(int dialog, int field) {
    return [=] { return kt::ClickCheck(dialog, field); };
  }
  static User::Step option(int dialog, int field, int n) {
    return [=] { return kt::ChooseOption(dialog, field, n); };
  }
  static User::Step value(int dialog, int field, double v) {
    return [=] { return kt::SetValue(dialog, field, v); };
  }
  // One step for each value, put into columns 1, 2, 3 and so on of the row. An empty string is
  // still entered, so its column is not skipped.
  static std::vector<User::Step> cells(int dialog, int grid, int row, std::vector<std::string> values) {
    std::vector<User::Step> steps;
    for (int c = 1; c <= static_cast<int>(values.size()); ++c)
      steps.push_back([=] { return kt::EditCell(dialog, grid, c, row, values[static_cast<std::size_t>(c - 1)]); });
    return steps;
  }
  static void append(std::vector<User::Step>& to, const std::vector<User::Step>& steps) {
    to.insert(to.end(), steps.begin(), steps.end());
  }
  // Reads the file as the refinement program does for a pattern of resolution type kind.
  static const rs::Resolution_Type& read_back(const std::string& file, int kind) {
    // The reader takes the file name from this slot of pattern 1, not as an argument.
    lsu::assign_text(rf::Resolution_File_Name(1), file);
    // The flag is global and may still be set from an earlier read, which would then be reported
    // as a failure of this one.
    rf::Run_Error_Flag = 0;
    rs::Read_Resolution_File(1, kind);
    EXPECT_EQ(rf::Run_Error_Flag, 0) << lsu::trim(rf::Run_Error_Text);
    // A reference to the shared record of pattern 1; the next read_back overwrites it.
    return rs::Resolution_Data(1);
  }
  static std::vector<std::string> lines_of(const std::string& file) {
    std::vector<std::string> lines;
    std::string all = editor_test_support::read_file(file), line;
    // Splits at newlines without an extra empty line at the end: for "a\n" the first line ends at
    // 1, start becomes 2, the size, and the loop stops. A last line without a newline is kept.
    for (std::size_t start = 0, end; start < all.size(); start = end + 1) {
      end = all.find('\n', start);
      if (end == std::string::npos) end = all.size();
      lines.push_back(all.substr(start, end - start));
    }
    return lines;
  }
  // Compares whole lines, blanks included, so the column widths of the written file are tested
  // too.
  static bool has_line(const std::string& file, const std::string& line) {
    for (const std::string& l : lines_of(file))
      if (l == line) return true;
    return false;
  }
};

// Constant wavelength: wavelengths, range, the two width rows, the PSD
// geometry and the shapeless profile.
TEST_F(IrfTool, ConstantWavelengthFileReadBackByTheRefinementReader) {
  // Before box 1466 is ticked, the wavelength grid 1469 has to be disabled; the ticks further down
  // open their own grids in the same way.
  std::vector<User::Step> steps = {text(Main, Name, "cw"), text(Main, Title, "D1A test"), value(Main, Type, 3),
                                   [] { return kt::FieldState(it::Cw_Page, 1469) == gui::FieldDisabled; },
                                   check(it::Cw_Page, 1466)};
  append(steps, cells(it::Cw_Page, 1469, 1, {"1.5406", "1.5444", "0.5"}));
  steps.push_back(check(it::Cw_Page, 1502));
  append(steps, cells(it::Cw_Page, 1503, 1, {"10", "0.02", "120"}));
  steps.push_back(check(it::Cw_Page, 1484));
  // The first of two width rows. The refinement reader's Uvw_Row is compared with this one, the
  // second row only with the text of the file.
  append(steps, cells(it::Cw_Page, 1485, 1, {"0.0045", "-0.0061", "0.0052", "0", "0.0012", "0"}));
  // The empty cells must come out as 0.00000 in the file, so that the row still has its six
  // numbers.
  append(steps, cells(it::Cw_Page, 1485, 2, {"0.005", "", "0.006", "", "", ""}));
  steps.push_back(check(it::Cw_Page, 1496));
  steps.push_back(option(it::Cw_Page, 1499, 4));
  steps.push_back([] { return kt::TypeText(it::Cw_Page, 1500, "1.5"); });
  steps.push_back(check(it::Cw_Page, 1467));
  // The option's place in the list is not the code in the file: option 10 is written as PROF 7,
  // and the loading test finds code 12 at option 8.
  steps.push_back(option(it::Cw_Page, 1470, 10));
  // With this profile chosen the field for its parameters must be closed; the PROF line then
  // carries three zeros.
  steps.push_back([] { return kt::FieldState(it::Cw_Page, 1461) == gui::FieldDisabled; });
  steps.push_back(check(it::Cw_Page, 1494));
  steps.push_back([] { return kt::TypeText(it::Cw_Page, 1497, "0.8"); });
  steps.push_back(press(Main, Save));
  run_tool(steps);
  // The typed title lacks the word ireso, so the tool adds it with the type. Both the reader and
  // Irf_Resolution_Type depend on that.
  EXPECT_EQ(lines_of("cw.irf")[0], "D1A test ireso    3");
  EXPECT_TRUE(has_line("cw.irf", "PROF      7         0.0000      0.0000      0.0000"));
  EXPECT_TRUE(has_line("cw.irf", "GEOM PSD       1.5000"));
  EXPECT_TRUE(has_line("cw.irf", "     0.00500     0.00000     0.00600     0.00000     0.00000     0.00000"));
  EXPECT_EQ(it::Irf_Resolution_Type("cw.irf"), 3);
  const rs::Resolution_Type& r = read_back("cw.irf", 3);
  EXPECT_TRUE(r.Irf_Lambda_Given);
  EXPECT_FLOAT_EQ(r.Lambda[0], 1.5406f);
  EXPECT_FLOAT_EQ(r.Lambda[1], 1.5444f);
  EXPECT_FLOAT_EQ(r.Ratio, 0.5f);
  EXPECT_FLOAT_EQ(r.Thmin, 10.0f);
  EXPECT_FLOAT_EQ(r.Step, 0.02f);
  EXPECT_FLOAT_EQ(r.Thmax, 120.0f);
  EXPECT_TRUE(r.Irf_Psd_Given);
  EXPECT_FLOAT_EQ(r.PSD, 1.5f);
  EXPECT_FLOAT_EQ(r.Cthm, 0.8f);
  ASSERT_TRUE(r.Irf_Uvw_Given);
  const std::array<float, 6> uvw = {0.0045f, -0.0061f, 0.0052f, 0.0f, 0.0012f, 0.0f};
  for (std::size_t i = 0; i < 6; ++i) EXPECT_FLOAT_EQ(r.Uvw_Row[i], uvw[i]) << i;
}

// The table of widths: five points fill rows 1 to 3, the right half of row 3
// closed; the refinement reader finds the five points.
TEST_F(IrfTool, WidthTableReadBackByTheRefinementReader) {
  std::vector<User::Step> steps = {text(Main, Name, "table"), value(Main, Type, 4), value(it::Table_Page, 1493, 5),
                                   [] {
                                     // Five points leave the right half of row 3 empty: its column
                                     // 6 is read-only while column 2 is open, and row 4 is closed
                                     // altogether.
                                     if (kt::CellState(it::Table_Page, 1489, 6, 3) != gui::FieldReadOnly) return false;
                                     EXPECT_EQ(kt::CellState(it::Table_Page, 1489, 2, 3), gui::FieldEnabled);
                                     EXPECT_EQ(kt::CellState(it::Table_Page, 1489, 2, 4), gui::FieldReadOnly);
                                     return true;
                                   }};
  for (int p = 1; p <= 5; ++p) {
    // Two points share a row, odd ones from column 2 and even ones from column 6. Point 4 goes to
    // row 2, column 6; point 5 to row 3, column 2.
    const int row = (p + 1) / 2, column = p % 2 == 1 ? 2 : 6;
    append(steps, {[=] { return kt::EditCell(it::Table_Page, 1489, column, row, std::to_string(10 * p)); },
                   [=] { return kt::EditCell(it::Table_Page, 1489, column + 1, row, std::to_string(0.1 * p)); },
                   [=] { return kt::EditCell(it::Table_Page, 1489, column + 2, row, std::to_string(0.01 * p)); }});
  }
  steps.push_back(press(Main, Save));
  run_tool(steps);
  EXPECT_TRUE(has_line("table.irf", "   5"));
  // The fifth point: 10 * 5, 0.1 * 5 and 0.01 * 5.
  EXPECT_TRUE(has_line("table.irf", "        50.0000       0.500000       0.050000"));
  read_back("table.irf", 4);
  const rs::Irf_List_Type& list = rs::Irf_Lists(1);
  // Stops the test here if the count is wrong, since the loop below indexes five elements.
  ASSERT_EQ(list.Pos.size(), 5u);
  for (int p = 1; p <= 5; ++p) {
    EXPECT_FLOAT_EQ(list.Pos[static_cast<std::size_t>(p - 1)], 10.0f * p);
    EXPECT_NEAR(list.Value[rs::Irf_Gauss][static_cast<std::size_t>(p - 1)], 0.1 * p, 1e-6);
    EXPECT_NEAR(list.Value[rs::Irf_Lorentz][static_cast<std::size_t>(p - 1)], 0.01 * p, 1e-6);
  }
}

// Time of flight: type 5 writes two d-to-TOF constants, type 6 one; the
// reader finds the bank, the constants and the profile coefficients.
TEST_F(IrfTool, TimeOfFlightFilesReadBackByTheRefinementReader) {
  for (const int type : {5, 6}) {
    // A name for each type, so that the checks for type 6 cannot find lines written for type 5.
    const std::string name = "tof" + std::to_string(type);
    std::vector<User::Step> steps = {text(Main, Name, name), text(Main, Title, "Bank 2"), value(Main, Type, type),
                                     [] { return kt::FieldState(it::Tof_Page, 1505) == gui::FieldDisabled; },
                                     check(it::Tof_Page, 1475), [] { return kt::TypeText(it::Tof_Page, 1481, "144.85"); },
                                     check(it::Tof_Page, 1504)};
    append(steps, cells(it::Tof_Page, 1505, 1, {"3000", "5", "19000"}));
    steps.push_back(check(it::Tof_Page, 1472));
    // Both constants are typed for either type. For type 6 the second must be left out of the
    // file, and the reader then gives 0 for it.
    append(steps, cells(it::Tof_Page, 1480, 1, {"7476.91", "-1.54"}));
    steps.push_back(check(it::Tof_Page, 1476));
    append(steps, cells(it::Tof_Page, 1482, 1, {"0", "60.5", "0"}));
    steps.push_back(check(it::Tof_Page, 1478));
    append(steps, cells(it::Tof_Page, 1464, 1, {"0", "0.03", "0.6", "0.01"}));
    steps.push_back(check(it::Tof_Page, 1501));
    steps.push_back(option(it::Tof_Page, 1465, 6));
    steps.push_back(press(Main, Save));
    run_tool(steps);
    const std::string file = name + ".irf";
    EXPECT_TRUE(has_line(file, "JOBT TOFC")) << type;
    // 7476.91 has no exact float value and prints as 7476.91016. As the whole line is compared,
    // the shorter form also proves that no second constant follows.
    EXPECT_TRUE(has_line(file, type == 5 ? "D2TOF     7476.91016      -1.54000" : "D2TOF     7476.91016")) << type;
    const rs::Resolution_Type& r = read_back(file, type);
    EXPECT_FLOAT_EQ(r.Irf_2Theta_Bank, 144.85f);
    EXPECT_FLOAT_EQ(r.Thmin, 3000.0f);
    EXPECT_FLOAT_EQ(r.Thmax, 19000.0f);
    EXPECT_NEAR(r.Irf_Dtt1, 7476.91f, 1e-2);
    EXPECT_NEAR(r.Irf_Dtt2, type == 5 ? -1.54f : 0.0f, 1e-5);
    EXPECT_FLOAT_EQ(r.Sigma[1], 60.5f);
    EXPECT_FLOAT_EQ(r.Alfbe[2], 0.6f);
  }
}

// Loading: the type from the title, keywords in any case, a geometry with its
// parameter, a second width row; a table longer than 60 points keeps 60; a
// title without the word fills no page.
TEST_F(IrfTool, LoadsFilesIntoItsPages) {
  // Lower-case jobt and wave stand beside upper-case GEOM and PROF. There is no line for the
  // range, so its box must come out unticked.
  editor_test_support::write_file("cw.irf", "D2B ireso 1\njobt neut\nGEOM TRMF  2.5\nwave 1.594 1.594 0\n"
                                            "! U V W X Y Z\n 0.1 -0.2 0.3 0.0 0.0 0.0\n 0.4 -0.5 0.6 0.0 0.0 0.0\n"
                                            "PROF 12 0.1 0.2 0.3\n");
  std::string table = "long ireso 4\n  61\n";
  // One point more than the tool holds. Each position equals the point's number, so the last one
  // kept can be recognised.
  for (int p = 1; p <= 61; ++p) table += std::to_string(p) + " 0.1 0.2\n";
  editor_test_support::write_file("long.irf", table);
  editor_test_support::write_file("bare.irf", "no type here\nWAVE 1.5 1.5 0\n");
  // The three files are loaded one after another in the same session, so each load also has to
  // replace what the file before it left in the pages.
  run_tool({text(Main, Name, "cw"), press(Main, Load),
            [] {
              // The box for the job is looked at first; the other expectations are reached only
              // once it is ticked.
              if (kt::FieldChecked(it::Cw_Page, 1501) != 1) return false;
              EXPECT_EQ(kt::FieldText(Main, Type), "1");
              EXPECT_EQ(kt::FieldText(Main, Title), "D2B ireso 1");
              EXPECT_EQ(kt::FieldOption(it::Cw_Page, 1465), 3) << "neut is the neutron job";
              EXPECT_EQ(kt::FieldChecked(it::Cw_Page, 1496), 1);
              EXPECT_EQ(kt::FieldOption(it::Cw_Page, 1499), 6);
              EXPECT_EQ(lsu::trim(kt::FieldText(it::Cw_Page, 1500)), "2.5000");
              EXPECT_EQ(kt::FieldOption(it::Cw_Page, 1470), 8) << "code 12";
              EXPECT_EQ(lsu::trim(kt::CellText(it::Cw_Page, 1485, 3, 2)), "0.60000") << "the second width row";
              EXPECT_EQ(kt::FieldChecked(it::Cw_Page, 1502), 0);
              EXPECT_EQ(kt::FieldState(it::Cw_Page, 1503), gui::FieldDisabled);
              return true;
            },
            text(Main, Name, "long"), press(Main, Load),
            [] {
              if (kt::FieldText(it::Table_Page, 1493) != "60") return false;
              // Point 60 is even and sits in the right half of row (60 + 1) / 2 = 30: its number
              // in column 5, its position in column 6. Point 61 is dropped.
              EXPECT_EQ(lsu::trim(kt::CellText(it::Table_Page, 1489, 5, 30)), "60");
              EXPECT_EQ(lsu::trim(kt::CellText(it::Table_Page, 1489, 6, 30)), "60.0000");
              return true;
            },
            text(Main, Name, "bare"), press(Main, Load), [] { return kt::FieldText(Main, Type) == "0"; }});
  // The 60 points of the file loaded before must not survive in the record.
  EXPECT_EQ(it::Irf_Record.points, 0);
  EXPECT_TRUE(it::Irf_Record.has_wave) << "read, but no page shows it";
}

// A blank name, a job of the other family, the type 0, a file that is not
// there: each said in the error box, no file written, the tool goes on.
TEST_F(IrfTool, RefusalsLeaveTheToolRunning) {
  // One answer for each of the four refusals expected.
  const kt::Responder boxes(std::vector<kt::Response>(4, {.kind = kt::RespondBox}));
  // The boxes come in this order: saving with a blank name, saving type 2 with a job that does not
  // fit it, entering type 0, loading a file that does not exist. The last step checks that all
  // four have appeared before Exit is pressed.
  run_tool({press(Main, Save), text(Main, Name, "bad"), value(Main, Type, 2), check(it::Cw_Page, 1501),
            option(it::Cw_Page, 1465, 5), press(Main, Save), value(Main, Type, 0), text(Main, Name, "absent"),
            press(Main, Load), [&] { return boxes.seen().size() == 4; }});
  ASSERT_EQ(boxes.seen().size(), 4u);
  EXPECT_EQ(boxes.seen()[0].text, "You need introduce the name of the IRF file");
  EXPECT_EQ(boxes.seen()[1].text, "JOBT and IRESO are incompatibles!");
  EXPECT_EQ(boxes.seen()[2].text, "Zero value is not permitted");
  EXPECT_NE(boxes.seen()[3].text.find("absent.irf"), std::string::npos);
  EXPECT_EQ(boxes.seen()[3].title, "Error Message");
  // The incompatible job has to be refused before the file is created, not after.
  EXPECT_FALSE(editor_state::File_Exists("bad.irf"));
}

// A title holding the word is kept as it is; a blank one gets the word and the type.
TEST_F(IrfTool, TitleLine) {
  // Three saves in one session. The type stays 3 from the first on, so any other number in a title
  // comes from the typed text.
  run_tool({text(Main, Name, "blank"), value(Main, Type, 3), press(Main, Save), text(Main, Name, "kept"),
            text(Main, Title, "old ireso 2"), press(Main, Save), text(Main, Name, "upper"),
            text(Main, Title, "IRESO 2"), press(Main, Save)});
  EXPECT_EQ(lines_of("blank.irf")[0], " ireso    3");
  // The type in the title wins over the 3 in the field, and Irf_Resolution_Type reads 2 from this
  // file.
  EXPECT_EQ(lines_of("kept.irf")[0], "old ireso 2");
  // Only the lower-case word counts as present, so IRESO is treated as ordinary title text and the
  // word is added after it.
  EXPECT_EQ(lines_of("upper.irf")[0], "IRESO 2 ireso    3");
  EXPECT_EQ(it::Irf_Resolution_Type("kept.irf"), 2);
}

}  // namespace
