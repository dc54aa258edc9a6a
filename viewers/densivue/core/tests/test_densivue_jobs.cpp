// densivue's jobs: the control file it writes read back by its own reader and
// by fourier's; the input dialog, which stays open until every page reads and
// moves its space-group lists together; the settings and the last directory;
// the file named on the command line; the questions at the exit.
#include <filesystem>
#include <memory>
#include <sstream>

#include "densivue_input.h"
#include "densivue_test_support.h"
#include "fourier_internal.h"

namespace {

namespace ds = densivue_state;
namespace di = densivue_input;
namespace mw = densivue_main_window;
namespace kt = gui::testing;
namespace lsu = latx_string_utilities;
using densivue_test::Densivue;
using densivue_test::later;
using densivue_test::write_file;

// The numbers mostly differ from field to field, so that one read into the wrong place shows. Text
// is padded to the width of its field with fit_width, which is why the tests trim it before
// comparing. Fields left out here, such as col_phase and write_binary, keep what the job already
// holds.
void fill_job() {
  ds::Fourier_Job_Type& j = ds::job;
  j.title = lsu::fit_width("Round trip", 80);
  latx_crystal_metrics::set_crystal_cell({5.43f, 6.5f, 7.25f}, {90.0f, 101.5f, 90.0f}, j.cell_par);
  j.spg_symbol = lsu::fit_width("P 21/C", 20);
  latx_atoms::Allocate_Atom_List(2, j.atoms);
  j.atoms.atoms(1).label = lsu::fit_width("Fe1", 20), j.atoms.atoms(1).x = {0.1f, 0.2f, 0.3f}, j.atoms.atoms(1).occ = 0.5f;
  j.atoms.atoms(2).label = lsu::fit_width("O1", 20), j.atoms.atoms(2).x = {0.5f, 0.0f, 0.25f};
  j.fourier_type = ds::Job_Patterson_Fobs;
  j.grid = {32, 32, 16};
  j.f000 = 10.0f, j.f000_factor = 2.0f;
  j.s_min = 0.1f, j.s_max = 0.6f, j.sigma_cut = 2.0f;
  j.col_h = 1, j.col_k = 2, j.col_l = 3, j.col_fo = 4, j.col_fc = 5, j.col_sigma = 6;
  j.list_mode = 3, j.dist_min = 1.0f, j.dist_max = 3.0f, j.dist_third = 2.5f;
  j.npeaks_wanted = 7;
  j.reflection_file = lsu::fit_width("Refl.fou", 150);
}

TEST_F(Densivue, ControlFileItWritesReadsBackInItsReaderAndInFourier) {
  fill_job();
  ASSERT_TRUE(di::write_control_file("rt.inp"));
  write_file("Refl.fou", " 1 0 0 1 1 0 1\n");
  // The job is emptied so that the values checked below have to come from the file. j is a
  // reference to the live job, not a copy, and follows the later readings; the tabbed part
  // therefore copies it before emptying the job again.
  ds::job = {};
  di::load_fourier_input("rt.inp");
  const ds::Fourier_Job_Type& j = ds::job;
  EXPECT_FALSE(ds::flags.error_flag);
  EXPECT_EQ(lsu::trim(j.title), "Round trip") << "the title keeps its case, so that a save writes it back";
  EXPECT_FLOAT_EQ(j.cell_par.lengths[0], 5.43f);
  EXPECT_FLOAT_EQ(j.cell_par.angles[1], 101.5f);
  EXPECT_EQ(lsu::trim(j.spg_symbol), "P 21/C");
  ASSERT_EQ(j.atoms.natoms, 2);
  EXPECT_EQ(lsu::trim(j.atoms.atoms(1).label), "Fe1");
  EXPECT_FLOAT_EQ(j.atoms.atoms(1).occ, 0.5f);
  EXPECT_EQ(j.fourier_type, ds::Job_Patterson_Fobs);
  EXPECT_EQ(j.grid, (std::array<int, 3>{32, 32, 16}));
  EXPECT_FLOAT_EQ(j.f000_factor, 2.0f);
  EXPECT_FLOAT_EQ(j.s_max, 0.6f);
  EXPECT_FLOAT_EQ(j.sigma_cut, 2.0f);
  EXPECT_EQ(j.col_sigma, 6);
  EXPECT_EQ(j.col_phase, 0);
  EXPECT_EQ(j.list_mode, 3);
  EXPECT_FLOAT_EQ(j.dist_third, 2.5f);
  EXPECT_EQ(j.npeaks_wanted, 7);
  EXPECT_EQ(lsu::trim(j.reflection_file), "Refl.fou") << "file names keep their case";
  EXPECT_EQ(j.write_binary, 1);
  // Each line indented by a tab, and a tab between the first words of each: the same job.
  {
    std::istringstream written(suite_testing::read_file("rt.inp"));
    std::string tabbed;
    for (std::string l; std::getline(written, l);) {
      // The search starts at the first word, so the blank found is the one behind it: a line "Grid
      // 32 32 16" becomes tab, Grid, tab, 32 32 16. For an empty line find_first_not_of gives
      // npos, find then gives npos too, and the line gets just its leading tab.
      if (const std::size_t blank = l.find(' ', l.find_first_not_of(' ')); blank != std::string::npos) l[blank] = '\t';
      tabbed += "\t" + l + "\n";
    }
    write_file("tabbed.inp", tabbed);
    const ds::Fourier_Job_Type read = j;
    ds::job = {};
    di::load_fourier_input("tabbed.inp");
    EXPECT_FALSE(ds::flags.error_flag);
    EXPECT_EQ(lsu::trim(ds::job.title), "Round trip");
    EXPECT_EQ(ds::job.cell_par.lengths, read.cell_par.lengths);
    EXPECT_EQ(lsu::trim(ds::job.spg_symbol), "P 21/C");
    EXPECT_EQ(ds::job.atoms.natoms, 2);
    EXPECT_EQ(ds::job.grid, read.grid);
    EXPECT_EQ(ds::job.col_sigma, 6);
    EXPECT_EQ(ds::job.npeaks_wanted, 7);
    EXPECT_EQ(lsu::trim(ds::job.reflection_file), "Refl.fou");
    di::load_fourier_input("rt.inp");
  }

  namespace fr = fourier_run;
  fr::init_fourier_run();
  // The same file now goes through fourier's own reader, which fills fourier_run::run. The names
  // must be set before open_run_files, and the files are closed before the listing rt.fout is read
  // for the failure message.
  fr::run.input_file = "rt.inp";
  fr::run.output_file = "rt.fout";
  fr::open_run_files();
  fr::read_fourier_input();
  fr::close_run_files();
  EXPECT_FALSE(fr::run.run_error) << suite_testing::read_file("rt.fout");
  EXPECT_EQ(fr::run.fourier_type, fr::Patterson_Fobs);
  EXPECT_EQ(fr::run.grid, (std::array<int, 3>{32, 32, 16}));
  // The f000_factor of densivue arrives here as scale, and the space group number 14 below is
  // worked out from the symbol P 21/C.
  EXPECT_FLOAT_EQ(fr::run.scale, 2.0f);
  EXPECT_FLOAT_EQ(fr::run.s_min, 0.1f);
  EXPECT_EQ(fr::run.col_sigma, 6);
  EXPECT_EQ(fr::run.atoms.natoms, 2);
  EXPECT_EQ(fr::run.npeaks_wanted, 7);
  EXPECT_EQ(fr::run.write_binary, 1);
  EXPECT_FLOAT_EQ(fr::run.cell.angles[1], 101.5f);
  EXPECT_EQ(fr::run.spg.SG_Num, 14);
}

// A line that leaves its item undefined stops the reading with a message that names it, where the
// reading stopped without a word and Fourier Program then did nothing.
TEST_F(Densivue, ControlFileReaderIgnoresWhatFourierRefusesAndStopsWhereAnItemIsUndefined) {
  struct Case {
    std::string lines;
    std::string message;  // none: the reading ends well
  } cases[] = {{"Unknown line\nFourier nonsense\nCell 1 2\nF000 1 2 3\nScan 4\n", ""},
               {"List dist 2.6 0.6\n", ""},
               {"Atom 12 0 0 0\n", "Line 1 of x.inp leaves its item undefined: Atom 12 0 0 0"},
               {"Grid 8 8\n", "Line 1 of x.inp leaves its item undefined: Grid 8 8"},
               // Whole numbers read whole: not 8 for 8.5, nor 0 for the mantissa of .16e2.
               {"Grid 8.5 8 8\n", "Line 1 of x.inp leaves its item undefined: Grid 8.5 8 8"},
               {"Grid 8 8 2147483648\n", "Line 1 of x.inp leaves its item undefined: Grid 8 8 2147483648"},
               {"Title t\n  Scan 1.5\n", "Line 2 of x.inp leaves its item undefined: Scan 1.5"},
               {"Reflec sran 0.1\n", "Line 1 of x.inp leaves its item undefined: Reflec sran 0.1"},
               {"Tran matr 1 0 0\n1 2\n", "Line 2 of x.inp leaves its item undefined: 1 2"}};
  for (const Case& c : cases) {
    write_file("x.inp", c.lines);
    // The one answer is there for the failing cases; in the others seen() must stay empty, so an
    // unexpected box is noticed too.
    const kt::Responder responder({kt::Response{.kind = kt::RespondBox}});
    di::load_fourier_input("x.inp");
    EXPECT_EQ(ds::flags.error_flag, !c.message.empty()) << c.lines;
    if (c.message.empty()) {
      EXPECT_TRUE(responder.seen().empty()) << c.lines;
    } else {
      ASSERT_EQ(responder.seen().size(), 1u) << c.lines;
      EXPECT_EQ(responder.seen()[0].text, c.message);
    }
  }
  write_file("x.inp", "Grid .16e2 32 1E1\nScan .5e1\n");
  // The last case left error_flag set and nothing here clears it, so the reading itself has to
  // lower it. An exponent form is taken when its value is whole: .16e2 is 16, 1E1 is 10 and .5e1
  // is 5.
  di::load_fourier_input("x.inp");
  EXPECT_FALSE(ds::flags.error_flag);
  EXPECT_EQ(ds::job.grid, (std::array<int, 3>{16, 32, 10}));
  EXPECT_EQ(ds::job.npeaks_wanted, 5);
  write_file("x.inp", "List dist 2.6 0.6\nFourier user\nForm h k l A B fo\n");
  di::load_fourier_input("x.inp");
  EXPECT_FLOAT_EQ(ds::job.dist_max, 2.6f);
  EXPECT_FLOAT_EQ(ds::job.dist_third, 0.0f) << "two distances: no angle limit, as fourier reads them";
  EXPECT_EQ(ds::job.fourier_type, ds::Job_AB);
  // The place of a name on the Form line is its column: B stands fifth, after h, k, l and A.
  EXPECT_EQ(ds::job.col_b, 5);
}

TEST_F(Densivue, InputDialogStaysOpenUntilEveryPageReads) {
  // Three presses of button 1 meet two boxes: the first press finds fields undefined, the second
  // lacks the reflection file, the third succeeds and ends the dialog.
  const kt::Responder responder({{.kind = kt::RespondBox}, {.kind = kt::RespondBox}});
  later({
      [] { kt::PressButton(116, 1); },
      [] {
        kt::TypeText(102, 1028, "nacl");
        for (const auto& [field, value] : {std::pair{1008, "5.64"}, {1009, "5.64"}, {1010, "5.64"}, {1011, "90"},
                                           {1012, "90"}, {1013, "90"}})
          kt::TypeText(103, field, value);
        kt::SetValue(104, 1020, 225);
        kt::PressButton(116, 1);
      },
      [] {
        kt::TypeText(115, 1050, "nacl.fou");
        kt::PressButton(116, 1);
      },
  });
  di::input_data_dialog(0);
  ASSERT_EQ(responder.seen().size(), 2u);
  EXPECT_EQ(responder.seen()[0].text, "Some fields are undefined on Data File Dialog");
  EXPECT_EQ(responder.seen()[1].text, "You need select a reflection file");
  EXPECT_FALSE(ds::flags.dialog_cancelled);
  EXPECT_FALSE(ds::flags.error_flag);
  EXPECT_EQ(lsu::trim(ds::job.code), "nacl");
  EXPECT_FLOAT_EQ(ds::job.cell_par.lengths[2], 5.64f);
  EXPECT_EQ(lsu::trim(ds::job.spg_symbol), "F M -3 M");
  EXPECT_EQ(lsu::trim(ds::job.reflection_file), "nacl.fou");
  EXPECT_EQ(ds::job.col_phase, 7) << "the column spins of a new job keep their first values";
  EXPECT_EQ(ds::job.col_b, 0);
  EXPECT_FALSE(ds::flags.job_modified) << "a new job is written at once, not marked as changed";
}

TEST_F(Densivue, SpaceGroupListsMoveTogetherAndAnUnknownSymbolIsSaid) {
  fill_job();
  ds::job.code = lsu::fit_width("x", 150);
  ds::job.spg_symbol = lsu::fit_width("p 21/c", 20);
  int number = 0, hall = 0, hm = 0;
  // The three values are read in the first step, before the number is changed, so they show what
  // the dialog made of the symbol in lower case: number 14. Setting 47 and checking the lists are
  // separate steps, so that both lists can follow in between.
  later({[&] {
           number = std::stoi(kt::FieldText(104, 1020));
           hm = kt::FieldOption(104, 1017);
           hall = kt::FieldOption(104, 1018);
           kt::ClickCheck(104, 1021);
         },
         [] { kt::SetValue(104, 1020, 47); },
         [&] {
           EXPECT_EQ(kt::FieldText(104, 1017).substr(0, 5), "P M M");
           EXPECT_EQ(kt::FieldOption(104, 1017), kt::FieldOption(104, 1018));
           kt::PressButton(116, 1);
         }});
  di::input_data_dialog(104);
  EXPECT_EQ(number, 14);
  EXPECT_GT(hm, 0);
  EXPECT_EQ(hm, hall) << "the Hall list on the same row";
  EXPECT_TRUE(ds::flags.job_modified);
  EXPECT_EQ(lsu::trim(ds::job.spg_symbol), "P M M M");

  ds::job.spg_symbol = lsu::fit_width("P 99", 20);
  const kt::Responder unknown({kt::Response{.kind = kt::RespondBox}});
  later({[] { kt::PressButton(116, 2); }});
  di::input_data_dialog(104);
  ASSERT_FALSE(unknown.seen().empty());
  EXPECT_EQ(unknown.seen()[0].text, "Space Group undetermined");
  EXPECT_TRUE(ds::flags.dialog_cancelled);
}

TEST_F(Densivue, SettingsAndTheLastDirectorySurviveTheirFiles) {
  auto& p = ds::plot_view;
  p.colour_set = 3;
  // Line types run through 0 to 4 and widths through 1 to 5, and the colour parts stay within 0 to
  // 255, their largest values being 190, 255 and 57. Neighbouring levels differ, so a reading
  // shifted by one shows.
  for (int i = 0; i < 20; ++i) p.user_colour[i] = {10 * i, 255 - i, 3 * i}, p.level_style[i] = {196 + i + 1, i % 5, 1 + i % 5};
  p.background_colour = 0x102030;
  mw::write_settings("DENSIVUE");
  ASSERT_TRUE(std::filesystem::exists("home/.qvs/densivue.set"));
  // This is a copy, since p refers to the state that is reset before the reading. The name passed
  // to read_settings differs from the one passed to write_settings, and the same values must come
  // back all the same.
  const auto written = p;
  p = {};
  mw::read_settings("QUARVEL");
  EXPECT_EQ(p.colour_set, 3);
  EXPECT_EQ(p.user_colour, written.user_colour);
  for (int i = 0; i < 20; ++i) {
    EXPECT_EQ(p.level_style[i].line_type, written.level_style[i].line_type);
    EXPECT_EQ(p.level_style[i].width, written.level_style[i].width);
  }
  EXPECT_EQ(p.background_colour, 0x102030);

  std::filesystem::create_directories("work one");
  // The line LastDirectory, which has no value, comes first, so a search that takes a key by its
  // beginning would stop there. The folder has to come from LastDir, with the blank in its name
  // kept.
  write_file("home/.qvs/tqv.set", "Program = x\nLastDirectory =\nLastDir = " + suite_testing::scratch_file("work one") + "\n");
  mw::last_directory();
  EXPECT_EQ(std::filesystem::current_path(), std::filesystem::path(suite_testing::scratch_file("work one")));
  EXPECT_EQ(lsu::trim(ds::job.work_dir), suite_testing::scratch_file("work one"));
  // last_directory has moved the process into "work one", and the home paths used here are
  // relative, so the test goes back first. With tqv.set removed, the next reading has to use
  // .densivue_dir.
  std::filesystem::current_path(suite_testing::scratch_path());
  std::filesystem::remove("home/.qvs/tqv.set");
  mw::last_directory("write");
  ASSERT_TRUE(std::filesystem::exists("home/.qvs/.densivue_dir"));
  std::filesystem::current_path("work one");
  mw::last_directory();
  EXPECT_EQ(std::filesystem::current_path(), suite_testing::scratch_path()) << "back where the program was left";

  // The file in the home folder itself is read where .qvs holds none, and only then.
  write_file("home/.densivue_dir", suite_testing::scratch_file("work one") + "\n");
  mw::last_directory();
  EXPECT_EQ(std::filesystem::current_path(), suite_testing::scratch_path()) << "the file in .qvs first";
  std::filesystem::remove("home/.qvs/.densivue_dir");
  mw::last_directory();
  EXPECT_EQ(std::filesystem::current_path(), std::filesystem::path(suite_testing::scratch_file("work one")));
}

TEST_F(Densivue, FileOfTheCommandLineIsFoundAndItsKindTakenFromItsExtension) {
  std::filesystem::create_directories("maps");
  // The content is a dummy: the test looks at how a name is found and sorted, not at the reading.
  // The file a.b.inp does exist, so its refusal comes from its name and not from a missing file.
  for (const char* f : {"a.b.inp", "X.INP", "maps/m.bin"}) write_file(f, "x\n");
  struct Case {
    std::string argument;
    int kind;
    std::string message;
  } cases[] = {{"X.INP", ds::Input_Control, ""},
               {"maps/m.bin", ds::Input_Binary, ""},
               {"a.b.inp", -1, "Input file type is unknown"},
               {"none.inp", -1, "Input Control File Not Found"}};
  for (const Case& c : cases) {
    // Opening a file makes its folder the current directory, as maps/m.bin does, so the turns
    // start again from the scratch folder; otherwise the relative names that follow would be
    // looked for in the wrong place.
    std::filesystem::current_path(suite_testing::scratch_path());
    ds::job.work_dir = ds::job.binary_file = lsu::fit_width("", 150);
    ds::job.code = lsu::fit_width(c.argument, 150);
    const kt::Responder responder({kt::Response{.kind = kt::RespondBox}});
    mw::open_command_line_file();
    EXPECT_EQ(ds::flags.error_flag, !c.message.empty()) << c.argument;
    if (c.message.empty()) {
      EXPECT_EQ(ds::job.input_kind, c.kind);
      EXPECT_TRUE(responder.seen().empty());
    } else {
      ASSERT_EQ(responder.seen().size(), 1u);
      EXPECT_EQ(responder.seen()[0].text, c.message);
    }
  }
  std::filesystem::current_path(suite_testing::scratch_path());
  ds::job.code = lsu::fit_width("maps/m.bin", 150);
  mw::open_command_line_file();
  EXPECT_EQ(std::filesystem::current_path(), std::filesystem::path(suite_testing::scratch_file("maps")));
  EXPECT_EQ(lsu::trim(ds::job.binary_file), "m.bin");
  EXPECT_TRUE(lsu::is_blank(ds::job.input_file));
  // A file in a folder of any depth is found there: the folder is kept whole,
  // where 150 characters of the argument named no file.
  const std::filesystem::path deep =
      std::filesystem::path(suite_testing::scratch_path()) / std::string(80, 'd') / std::string(80, 'e');
  // Two folder names of 80 characters make the path longer than 150, and code is assigned without
  // fit_width so that it is not cut. The results are compared without trim, so they must not be
  // padded either.
  std::filesystem::create_directories(deep);
  write_file((deep / "deep.inp").string(), "x\n");
  std::filesystem::current_path(suite_testing::scratch_path());
  ds::job.code = (deep / "deep.inp").string();
  const kt::Responder none({});
  mw::open_command_line_file();
  EXPECT_FALSE(ds::flags.error_flag);
  EXPECT_TRUE(none.seen().empty());
  EXPECT_EQ(ds::job.work_dir, deep.string());
  EXPECT_EQ(ds::job.input_file, "deep.inp");
  EXPECT_EQ(std::filesystem::current_path(), deep);
}

TEST_F(Densivue, ExitAsksToSaveTheJobAndTheSettingsOnlyWhenTheyChanged) {
  {
    // The inner block ends this responder before the second one is set up, so that their answers
    // and seen lists do not mix.
    const kt::Responder responder({});
    mw::exit_sequence();
    EXPECT_TRUE(responder.seen().empty());
  }
  ds::flags.job_modified = ds::flags.settings_changed = true;
  // The question about the job comes first and is answered with button 2; the one about the
  // settings gets button 1, and densivue.set must then exist.
  const kt::Responder responder({{.kind = kt::RespondBox, .button = 2}, {.kind = kt::RespondBox, .button = 1}});
  mw::exit_sequence();
  ASSERT_EQ(responder.seen().size(), 2u);
  EXPECT_EQ(responder.seen()[0].text, "Do you want to save the last modifications?");
  EXPECT_EQ(responder.seen()[1].text, "Do you want to save the present settings?");
  EXPECT_TRUE(std::filesystem::exists("home/.qvs/densivue.set"));
}

}  // namespace

namespace {

// fourier found on the search path, as the installed suite finds it.
void fourier_on_path() {
  // The folder goes in front of the old PATH, so that this fourier is found before another one.
  // The new string is put together before setenv runs, while path still points to the old value;
  // an unset PATH gives a null pointer and counts as empty.
  const char* path = std::getenv("PATH");
  setenv("PATH", (std::string(FOURIER_FOLDER) + ":" + (path ? path : "")).c_str(), 1);
}

// Leaves the plot window once it is shown: fourier runs first, while the windows keep being served.
void leave_plot_when_shown(std::shared_ptr<bool> plotted, int tries = 400) {
  // Looks at the window title after 25 ms and arms itself again until the title has the colon
  // behind the program name, with at most 401 looks, about 10 s. The shared flag is captured by
  // value, so it stays alive while a timer is pending. If the plot does not show in that time, the
  // flag stays false and the test fails on it.
  QTimer::singleShot(25, [plotted, tries] {
    if (kt::WindowTitle(0).starts_with("Densivue Program: ")) {
      *plotted = true;
      kt::TriggerCommand(0, 40033);
    } else if (tries > 0) {
      leave_plot_when_shown(plotted, tries - 1);
    }
  });
}

TEST_F(Densivue, NewJobIsWrittenAndFourierRunOnItShowsItsMap) {
  fourier_on_path();
  densivue_test::copy_fixture("pbso4.fou");
  // Two file dialogs are answered in this order: the reflection file, then the name to save under,
  // which is given without extension and written as lead.inp.
  const kt::Responder files({{.kind = kt::RespondFile, .paths = {suite_testing::scratch_file("pbso4.fou")}},
                             {.kind = kt::RespondFile, .paths = {suite_testing::scratch_file("lead")}}});
  later({[] {
           kt::TypeText(102, 1028, "lead");
           for (const auto& [field, value] : {std::pair{1008, "8.48"}, {1009, "5.398"}, {1010, "6.958"}, {1011, "90"},
                                              {1012, "90"}, {1013, "90"}})
             kt::TypeText(103, field, value);
           kt::SetValue(104, 1020, 62);
           kt::ClickCheck(109, 1031);
           kt::PressButton(115, 1271);
         },
         [] {
           kt::SetValue(109, 1030, 4);
           // The reflection file of qvrun: h k l fo fc phase.
           kt::SetValue(115, 1140, 0);
           // The phase is the sixth column of this file while a new job starts with 7, so the
           // spins have to be set; this is done one step after the reflection file was chosen.
           kt::SetValue(115, 1131, 6);
         },
         [] { kt::PressButton(116, 1); }});
  mw::main_window_command(40025);
  ASSERT_TRUE(std::filesystem::exists("lead.inp"));
  EXPECT_FALSE(ds::flags.error_flag);
  EXPECT_FALSE(ds::flags.dialog_cancelled);
  EXPECT_TRUE(kt::MenuState(0, 40005).enabled);
  EXPECT_EQ(kt::StatusText(0, 2), "File: " + suite_testing::scratch_file("lead.inp"));
  const auto plotted = std::make_shared<bool>(false);
  // The polling has to be armed before command 40005, which runs fourier and then stays in the
  // plot window until the timer leaves it.
  leave_plot_when_shown(plotted);
  mw::main_window_command(40005);
  EXPECT_TRUE(*plotted) << "the plot window on the map that fourier wrote";
  EXPECT_FALSE(ds::flags.error_flag);
  // No grid was typed: 64, 32, 32 is what comes out for edges of 8.48, 5.398 and 6.958 A, so a
  // change in how the grid is chosen shows here.
  EXPECT_EQ(ds::job.grid, (std::array<int, 3>{64, 32, 32}));
  EXPECT_EQ(ds::job.npeaks_wanted, 4);
  EXPECT_NE(suite_testing::read_file("lead.fout").find("Fourier Program finished OK"), std::string::npos)
      << suite_testing::read_file("lead.inp") << suite_testing::read_file("lead.fout");
  mw::view_fourier_output();
  ASSERT_GT(ds::flags.output_window, 0);
  EXPECT_NE(kt::EditorText(ds::flags.output_window).find("Fourier Program finished OK"), std::string::npos);
}

TEST_F(Densivue, FourierRunThatFailsIsSaidAndItsOldMapNotShown) {
  fourier_on_path();
  densivue_test::copy_fixture("pbso4.fou");
  densivue_test::copy_fixture("pbso4.inp");
  // A good run comes first to leave a map behind; the control file is then rewritten without its
  // Cell line. Without the old pbso4.bin the check at the end could not tell a removed map from
  // one that was not written.
  ASSERT_EQ(densivue_test::run_fourier("pbso4"), 0);
  ASSERT_TRUE(std::filesystem::exists("pbso4.bin"));
  write_file("pbso4.inp", "Title no cell\nSpgr P n m a\nFourier fobs\nFile fou pbso4.fou\nFile bin\nEnd\n");
  ds::job.input_file = lsu::fit_width("pbso4.inp", 150);
  const kt::Responder responder({kt::Response{.kind = kt::RespondBox}});
  mw::main_window_command(40005);
  EXPECT_TRUE(ds::flags.error_flag);
  EXPECT_FALSE(ds::flags.map_ready);
  ASSERT_EQ(responder.seen().size(), 1u);
  // The box says why, in fourier's words.
  EXPECT_EQ(responder.seen()[0].text,
            "The Fourier calculations ended in error:\nYou must provide cell parameters\nNo CELL line in pbso4.inp\n"
            "The files of an earlier map, pbso4.bin, pbso4.pks, pbso4.vts, pbso4.pdb and pbso4.pgrid, are removed: "
            "a failed run leaves none that a viewer could take for its map\nSee the listing pbso4.fout");
  EXPECT_FALSE(std::filesystem::exists("pbso4.bin"));
  EXPECT_EQ(kt::WindowTitle(0), "Densivue Program") << "no plot window";
}

}  // namespace
