// The keyword groups of the command parser: typed lines recorded in the
// current state, group by group, with the options, defaults and messages of
// each keyword.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>

#include "calc_shell.h"
#include "latx_string_utilities.h"
#include "suite_testing.h"

namespace {

namespace cs = calc_state;
namespace sh = calc_shell;
namespace lsu = latx_string_utilities;

// Typed lines are upper-cased, handed to the keyword parser and judged by the global state and
// screen text they leave behind. That state is shared by all the tests, so fresh() puts back the
// defaults and zeroes the error marks before a case, while the lines inside one case run without a
// reset and build on each other. Most checks are rows of tables: a row gives the lines and the
// expected options, flags or message. One test instead runs the built program in a process of its
// own and reads its screen output and log.
void fresh() {
  sh::init_global_defaults();
  cs::input_errors = cs::unavailable_calls = 0;
  cs::unknown_keyword = cs::unknown_CFL_keyword = false;
}

// Lines through the parser as the keyword loop hands them over; the screen text.
std::string parse(std::initializer_list<const char*> lines) {
  // Capture starts before the first line and ends after the last, so the texts of all the lines
  // come back as one string. GoogleTest allows one stdout capture at a time, so parse() must not
  // be called while another is open. It does not reset the state: two calls in a row act like one
  // longer input.
  testing::internal::CaptureStdout();
  for (const char* line : lines) sh::identification_keywords(lsu::u_case(line));
  return testing::internal::GetCapturedStdout();
}

// One row of a table: the lines run in order, then holds() reads the global state they left, and
// what names the row if it fails.
struct Case {
  std::vector<const char*> lines;
  std::function<bool()> holds;
  const char* what;
};

// Runs each row from the defaults. The condition has to be evaluated before the next row, whose
// fresh() wipes the state it reads.
void run_cases(const std::vector<Case>& cases) {
  for (const Case& c : cases) {
    fresh();
    testing::internal::CaptureStdout();
    // Upper-casing comes first, which is why a typed my.cif is expected back as MY.CIF in the
    // tables.
    for (const char* line : c.lines) sh::identification_keywords(lsu::u_case(line));
    // The capture is closed before the check, since a failure printed while it was open would go
    // into the captured text instead of the test report.
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_TRUE(c.holds()) << c.what << "\n" << out;
  }
}

// Rows with two lines show whether an option outlives the next line of its keyword, and the
// keywords differ. WRITE_CELL alone keeps an earlier CART while WRITE_CELL X clears it, but
// WRITE_ADP alone already clears DETAILS. Option words are matched as prefixes in some keywords
// (DETAILS_X, BROWSER) and whole in others (POLY_X is not POLY).
TEST(ShellKeywords, OutputRequestsRecordTheirOptions) {
  run_cases({
      {{"CREATE_TDW RUN POLY"}, [] { return cs::viewer_file_options.run && cs::viewer_file_options.poly && !cs::viewer_file_options.mole; }, "RUN POLY"},
      {{"CREATE_TDW POLY_X NO_H"}, [] { return !cs::viewer_file_options.poly && cs::viewer_file_options.no_h && sh::flag("CREATE_TDW"); }, "whole word"},
      {{"LST_ATOMS CART_C"}, [] { return cs::atom_list_options.cartesian && cs::cartesian_frame_text == "Cz // c"; }, "CART_C"},
      {{"LST_ATOMS CART_A", "LST_ATOMS CARTESIAN"}, [] { return cs::atom_list_options.cartesian && cs::cartesian_frame_text == "Ax // a"; }, "frame kept"},
      {{"LST_ATOMS IN_ANGSTROM"}, [] { return cs::atom_list_options.in_angstrom && !cs::atom_list_options.cartesian; }, "IN_A"},
      // Both listings stay asked for: a keyword file read whole runs both.
      {{"LST_ATOMS", "WRITE_ADP DETAILS_X"}, [] { return cs::adp_details && sh::flag("WRITE_ADP") && sh::flag("LST_ATOMS"); }, "DETAILS"},
      {{"WRITE_ADP DETAILS", "WRITE_ADP"}, [] { return !cs::adp_details; }, "DETAILS cleared"},
      {{"WRITE_SYMM ONE_LINE SHELX"}, [] { return cs::write_symm_op_one_line && !cs::write_symm_op_shelx; }, "first match"},
      {{"WRITE_SYMM SHELX", "WRITE_SYMM"}, [] { return !cs::write_symm_op_one_line && !cs::write_symm_op_shelx; }, "no word"},
      {{"WRITE_CELL CART_C"}, [] { return cs::write_cell_cartesian && cs::cartesian_frame_text == "Cz // c"; }, "CART_C"},
      {{"WRITE_CELL CART", "WRITE_CELL"}, [] { return cs::write_cell_cartesian; }, "kept alone"},
      {{"WRITE_CELL CART", "WRITE_CELL X"}, [] { return !cs::write_cell_cartesian && sh::flag("WRITE_CELL"); }, "cleared"},
      {{"WRITE_SG"}, [] { return !sh::flag("WRITE_SG") && cs::input_errors == 1; }, "WRITE_SG without a group"},
      {{"MAN_HTML BROWSE"}, [] { return cs::html_browse && sh::flag("MAN_HTML"); }, "BROWSE"},
      {{"READ_NREPORT BROWSER"}, [] { return cs::nreport_browse; }, "report BROWSE"},
      {{"NEWS"}, [] { return cs::news_selection == "all " && sh::flag("NEWS"); }, "NEWS alone"},
      {{"NEWS 2019"}, [] { return cs::news_selection == "2019"; }, "NEWS 2019"},
      // A line run on its own, as a .cfl file runs its lines, holds its request alone.
      {{"SHELL D 0.8 1", "SHELL STL 0.2 0.4 OUT"},
       [] { return cs::shell_count == 1 && cs::shell_requests(1).kind == "stl" && cs::shell_requests(1).out; },
       "shells line by line"},
  });
  // A keyword file read whole holds the requests of all its lines.
  fresh();
  // With this switch on, SHELL lines add up. The same two lines give a count of 2 here and a count
  // of 1 in the last row above, where the STL request took slot 1.
  cs::keyword_file_read_whole = true;
  parse({"SHELL D 0.8 1", "SHELL STL 0.2 0.4 OUT"});
  // Put back by hand before the checks, so that the switch cannot leak into later parsing through
  // the global state.
  cs::keyword_file_read_whole = false;
  // Requests are numbered from 1 in the order typed. The limit is compared with 0.4f because the
  // stored value is a float, and 0.4 as a double would not equal it.
  EXPECT_TRUE(cs::shell_count == 2 && cs::shell_requests(1).kind == "d" && cs::shell_requests(2).x_max == 0.4f &&
              cs::shell_requests(2).out);
}

// Order and kind of word matter. A number sets i_sig and leaves ALL on for HKL_POS but off for
// HKL_NEG, and in ABSENT_HKL ALL 2 the later number switches ALL off again. SEARCH_SPGR instead
// goes by the first lattice word: ALL P searches all, P ALL stays with P.
TEST(ShellKeywords, ReflectionClassesAndSearches) {
  run_cases({
      {{"HKL_POS 3"}, [] { return cs::i_sig == 3.0f && cs::HKL_POS_ALL && sh::flag("HKL_POS"); }, "POS number"},
      {{"HKL_NEG 3"}, [] { return cs::i_sig == 3.0f && !cs::HKL_NEG_ALL && sh::flag("HKL_NEG"); }, "NEG number"},
      {{"HKL_NEG ALL OUT"}, [] { return cs::HKL_NEG_ALL && cs::HKL_NEG_OUT; }, "NEG ALL"},
      {{"ABSENT_HKL ALL 2"}, [] { return !cs::ABSENT_HKL_ALL && cs::i_sig == 2.0f; }, "later words win"},
      {{"SEARCH_SPGR ALL P"}, [] { return cs::SG_search_all && cs::SG_search_non_P; }, "first lattice word"},
      {{"SEARCH_SPGR P ALL"}, [] { return !cs::SG_search_non_P && !cs::SG_search_centred_only; }, "P first"},
      {{"SEARCH_SPGR GETBEST"}, [] { return cs::SG_search_get; }, "GET prefix"},
      {{"SEARCH_SPGR M GET ALL 2.5"}, [] { return lsu::trim(cs::crystal_system_text) == "MONO" && cs::SG_search_get && cs::i_sig == 2.5f; }, "system"},
  });
}

// The space-group search: the lattice of the current group (not the letter of
// a data file) decides whether only centred groups are searched, and the words
// of the line give the options and the two numbers.
TEST(ShellKeywords, SpaceGroupSearchOptions) {
  // A row sets up the surroundings of the search (group and data) as well as the line. The fields
  // are filled by position, so their order must match the rows.
  struct Typed {
    const char* group;  // the current space group, "" for none
    const char* data;   // the lattice letter found in a data file
    const char* line;
    bool centred_only, non_P, all, get;
    float i_sig, threshold;
    const char* system;
  };
  const Typed cases[] = {
      {"I 4/m", "?", "SEARCH_SPGR", true, true, true, false, 3.0f, 0.03f, "?"},
      {"", "I", "SEARCH_SPGR", false, true, true, false, 3.0f, 0.03f, "?"},
      {"F m -3 m", "P", "SGPICK CUB", true, true, true, false, 3.0f, 0.03f, "CUB"},
      {"P 21/c", "C", "CHECK_SPGR", false, true, true, false, 3.0f, 0.03f, "?"},
      {"I 4/m", "?", "SEARCH_SPGR P", false, false, true, false, 3.0f, 0.03f, "?"},
      {"", "?", "SEARCH_SPGR NO_P", true, true, false, false, 3.0f, 0.03f, "?"},
      {"", "?", "SEARCH_SPGR M GET ALL 2.5", false, true, true, true, 2.5f, 0.03f, "MONO"},
      {"", "?", "SEARCH_SPGR 3 0.05", false, true, true, false, 3.0f, 0.05f, "?"},
      {"", "?", "SEARCH_SPGR 2 X", false, true, true, false, 2.0f, 0.03f, "?"},
      {"", "?", "SEARCH_SPGR TETRA 2 0.1", false, true, true, false, 2.0f, 0.1f, "TETRA"},
      {"", "?", "SEARCH_SPGR TETRA 2.5", false, true, true, false, 2.5f, 0.03f, "TETRA"},
      {"", "?", "SEARCH_SPGR HEXAGONAL CENTERED 4 0.2", true, true, false, false, 4.0f, 0.2f, "HEXA"},
      // The GET word is not read as a number.
      {"", "?", "SEARCH_SPGR GET 2 0.1", false, true, true, true, 2.0f, 0.1f, "?"},
      {"", "?", "SEARCH_SPGR O GET 4 0.2", false, true, true, true, 4.0f, 0.2f, "ORTHO"},
  };
  for (const Typed& t : cases) {
    fresh();
    // An empty group string starts with the terminating zero, so the test is false and no group is
    // set. Otherwise symbol and flag are set together, without going through an SPGR line.
    if (*t.group) {
      cs::current_space_group_symbol = t.group;
      sh::flag("SPGR") = true;
    }
    cs::data_SG_symbol = t.data;
    parse({t.line});
    // SGPICK and CHECK_SPGR are other spellings of the same request, so they raise this flag too.
    EXPECT_TRUE(sh::flag("SEARCH_SPGR")) << t.line;
    EXPECT_EQ(cs::SG_search_centred_only, t.centred_only) << t.group << " " << t.line;
    EXPECT_EQ(cs::SG_search_non_P, t.non_P) << t.line;
    EXPECT_EQ(cs::SG_search_all, t.all) << t.line;
    EXPECT_EQ(cs::SG_search_get, t.get) << t.line;
    EXPECT_FLOAT_EQ(cs::i_sig, t.i_sig) << t.line;
    EXPECT_FLOAT_EQ(cs::threshold, t.threshold) << t.line;
    EXPECT_EQ(lsu::trim(cs::crystal_system_text), t.system) << t.line;
  }
  // A primitive group leaves the centred choice of the line before; GSG only asks for the best group.
  fresh();
  cs::current_space_group_symbol = "P 21/c";
  sh::flag("SPGR") = true;
  // CENTERED switches the centred choice on, the bare line under a primitive group must not switch
  // it off, and &GSG must add the best-group wish without touching it. Both checks below therefore
  // look at the state after all three lines.
  parse({"SEARCH_SPGR CENTERED", "SEARCH_SPGR", "&GSG"});
  EXPECT_TRUE(cs::SG_search_centred_only);
  EXPECT_TRUE(cs::SG_search_get);
  // The plain form is an expert keyword.
  fresh();
  // Outside expert mode the keyword is reported as unknown, and the next check makes sure it left
  // no trace in the search options.
  EXPECT_NE(parse({"GSG"}).find(" > Unknown GSG keyword !"), std::string::npos);
  EXPECT_FALSE(cs::SG_search_get || sh::flag("SEARCH_SPGR"));
  // EXPERT has to come first, as the mode it sets is what lets the following line through. SGG is
  // accepted as another spelling of the request.
  parse({"EXPERT", "SGG"});
  EXPECT_TRUE(cs::SG_search_get && sh::flag("SEARCH_SPGR"));
}

// A user matrix is chosen by $name, by #number or by a bare number. The number typed counts from 1
// among the user matrices, while matrix_number holds the slot in the full list, so #2 ends as 36.
TEST(ShellKeywords, UserMatricesOfTheSettings) {
  // Puts two user matrices into slots 35 and 36, as if a settings file had supplied them. It has
  // to run after fresh(), which could otherwise undo it.
  auto with_two = [] {
    cs::user_matrix_count = 2;
    cs::user_matrix_names[0] = "mymat";
    cs::user_matrix_names[1] = "other";
    cs::matrix_list(35) = {};
    // Exchanges the first two axes and keeps the third, so the determinant is -(1 * 1) * 1 = -1,
    // as the expected message prints.
    cs::matrix_list(35)(1, 2) = cs::matrix_list(35)(2, 1) = cs::matrix_list(35)(3, 3) = 1.0f;
    cs::matrix_list(36) = {};
    // Twice the identity, with determinant 2 * 2 * 2 = 8. Its element (1, 2) is 0 against 1 in the
    // other matrix, which lets m12 tell the two apart.
    cs::matrix_list(36)(1, 1) = cs::matrix_list(36)(2, 2) = cs::matrix_list(36)(3, 3) = 2.0f;
  };
  struct Typed {
    const char* line;
    int number;
    float m12;
    bool accepted;
    const char* message;
  };
  // The name is stored as mymat and reaches the parser as $MYMAT, so the first row also shows that
  // names match whatever their case. Refused rows expect matrix number 0.
  const Typed cases[] = {
      {"USER_MAT $MyMat", 35, 1.0f, true, "  > Matrix determinant:   -1.000"},
      {"USER_MAT #2", 36, 0.0f, true, "  > Matrix determinant:    8.000"},
      {"USER_MAT 1", 35, 1.0f, true, "  > Matrix determinant:   -1.000"},
      {"USER_MAT #3", 0, 0.0f, false, " ... Numor of user matrix has to be in the 1- 2 range..."},
      {"USER_MAT $NONE", 0, 0.0f, false, " ... Matrix not defined in the setting file !"},
  };
  for (const Typed& t : cases) {
    fresh();
    with_two();
    const std::string out = parse({t.line});
    EXPECT_EQ(sh::flag("MAT"), t.accepted) << t.line;
    EXPECT_EQ(cs::matrix_number, t.number) << t.line;
    // The matrix is compared for accepted lines alone; for a refused one, the flag, the number and
    // the message are what count.
    if (t.accepted) {
      EXPECT_EQ(cs::current_matrix(1, 2), t.m12) << t.line;
    }
    EXPECT_NE(out.find(t.message), std::string::npos) << t.line << "\n" << out;
  }
  fresh();
  // The count is cleared by hand because the loop above left two matrices defined. With none
  // defined the parser has a message of its own instead of the range message.
  cs::user_matrix_count = 0;
  EXPECT_NE(parse({"USER_MAT 1"}).find(" ... No matrix provided by user in the setting.ini file !"), std::string::npos);
  EXPECT_FALSE(sh::flag("MAT"));
}

// REPORT takes its option before or after the file name, but two names without an option fall back
// to archive.cif. In GEN_HKL the order does count: SIZE after PAT sets size_given, while SIZE
// before PAT stores 250 and leaves size_given off.
TEST(ShellKeywords, ApplicationsReportsAndPatterns) {
  run_cases({
      {{"SET EDITOR notepad.exe"}, [] { return cs::external_applications.editor == "NOTEPAD.EXE" && sh::flag("SET"); }, "SET"},
      {{"SET VIEWER x"}, [] { return cs::external_applications.editor.empty() && !sh::flag("SET") && cs::input_errors == 1; }, "unknown"},
      {{"REPORT"}, [] { return cs::report_cif_name == "archive.cif" && !cs::report_options.long_; }, "alone"},
      {{"REPORT LONG my.cif"}, [] { return cs::report_cif_name == "MY.CIF" && cs::report_options.long_; }, "option first"},
      {{"REPORT my.cif LONG"}, [] { return cs::report_cif_name == "MY.CIF" && cs::report_options.long_; }, "option last"},
      {{"REPORT TXT"}, [] { return cs::report_options.long_ && cs::report_options.text && sh::flag("REPORT"); }, "TXT"},
      {{"REPORT LONG", "REPORT my.cif"}, [] { return !cs::report_options.long_ && cs::report_cif_name == "MY.CIF"; }, "name alone"},
      {{"REPORT a.cif b.cif"}, [] { return !cs::report_options.long_ && cs::report_cif_name == "archive.cif"; }, "no option"},
      // Each line chooses one form: a plain REPORT after REPORT TXT is HTML again.
      {{"REPORT TXT", "REPORT"}, [] { const auto& o = cs::report_options; return o.html && !o.text && !o.LaTeX; }, "HTML again"},
      {{"REPORT LATEX x.cif", "CREATE_REPORT x.cif TXT"},
       [] { const auto& o = cs::report_options; return o.text && !o.html && !o.LaTeX && cs::report_cif_name == "X.CIF"; }, "one form"},
      {{"GEN_HKL 2THETA_MIN=20 2THETA_MAX=120 PAT SIZE=250"},
       [] { return cs::hkl_generation.size_given && cs::hkl_generation.particle_size == 250.0f; }, "broadened"},
      {{"GEN_HKL 2THETA_MIN=20 2THETA_MAX=120 SIZE=250 PAT"},
       [] { return !cs::hkl_generation.size_given && cs::hkl_generation.particle_size == 250.0f && cs::hkl_generation.pattern; },
       "size before the pattern"},
      {{"THERM_SHELX BISO 1.2", "THERM BISO 1.2"}, [] { return cs::therm_shelx_order && cs::adp_input_type.b_iso; }, "SHELX kept"},
      {{"THERM UISO 0.01"}, [] { return !cs::therm_shelx_order && cs::adp_input_type.u_iso && !cs::adp_input_type.anisotropic; }, "UISO"},
      {{"THERM U_IJ 0.01"}, [] { return !sh::flag("THERM"); }, "no cell"},
  });
  // WRITE_SG lists the group's system whatever LIST_SG selected before.
  fresh();
  parse({"LIST_SG I"});
  // WRITE_SG is refused when no group is known, so the flag stands in for an SPGR line. There is
  // no reset after LIST_SG, because its selection must still be present when WRITE_SG runs.
  sh::flag("SPGR") = true;
  parse({"WRITE_SG"});
  EXPECT_TRUE(sh::flag("WRITE_SG") && cs::sg_list_options.system[6]);
  // At the keyboard a new SHELL line replaces the single request whole.
  fresh();
  cs::keyboard_input = true;
  // The first line sets limits, plot and output, and the second gives none of them. Anything left
  // over from the first would show in the flags checked below.
  parse({"SHELL THETA 5 20 PLOT OUT", "SHELL D"});
  cs::keyboard_input = false;
  // Taken after both lines have run, so the reference shows the final content of slot 1.
  const cs::Shell_Request& r = cs::shell_requests(1);
  EXPECT_EQ(cs::shell_count, 1);
  EXPECT_EQ(r.kind, "d");
  EXPECT_FALSE(r.plot || r.out || r.limits_given);
}

// A command line refused for a field that does not read takes none of its
// values: the request of the line before stays whole, and a request added
// to a list is added whole or not at all.
TEST(ShellKeywords, ARefusedLineKeepsTheRequestBeforeIt) {
  // Compares the current matrix with nine numbers. The running index k becomes the pair (k / 3 +
  // 1, k % 3 + 1), so k = 5 reads element (2, 3). Exact comparison works because the values used
  // are small whole numbers, which a float holds exactly.
  const auto matrix_is = [](std::initializer_list<float> m) {
    int k = 0;
    for (const float v : m) {
      if (cs::current_matrix(k / 3 + 1, k % 3 + 1) != v) return false;
      ++k;
    }
    return true;
  };
  // In most rows a good line is followed by one whose bad field stands at or near the end. A
  // parser that stored values while reading would by then have overwritten the earlier ones: MATR
  // 3 0 0 0 3 0 0 0 A has eight readable fields before the A.
  run_cases({
      {{"MATR 2 0 0 0 1 0 0 0 1", "MATR 3 0 0 0 3 0 0 0 A"}, [&] { return matrix_is({2, 0, 0, 0, 1, 0, 0, 0, 1}); }, "MATR"},
      {{"MATR 2 0 0 0 1 0 0 0 1", "MATR 1/2 0 0 0 3 0 0 0 A"}, [&] { return matrix_is({2, 0, 0, 0, 1, 0, 0, 0, 1}); },
       "MATR of fractions"},
      {{"MATR 2 0 0 0 1 0 0 0 1", "MATR 3 0 0 0 3 0 0 0 2000"}, [&] { return matrix_is({2, 0, 0, 0, 1, 0, 0, 0, 1}); },
       "MATR too large"},
      {{"DIAG 1 0 0 0 2 0 0 0 3", "DIAG 4 0 0 0 5 0 0 0 X"}, [&] { return matrix_is({1, 0, 0, 0, 2, 0, 0, 0, 3}); }, "DIAG"},
      {{"UB_MATRIX 1 2 3 4 5 6 7 8 10", "UB_MATRIX 9 9 9 9 9 9 9 9 X"},
       [] { return cs::ub_matrix(1, 1) == 1.0f && cs::ub_matrix(3, 3) == 10.0f && cs::ub_matrix(2, 1) == 2.0f; }, "UB"},
      {{"TRANSLATION 0.1 0.2 0.3", "TRANSLATION 0.5 0.5 X"},
       // Run at once, the refused line leaves no request: the atoms are not moved again.
       [] { return cs::translation_vector[0] == 0.1f && cs::translation_vector[2] == 0.3f && !sh::flag("TRANSLATION"); },
       "TRANSLATION"},
      {{"TRANSLATION 0.1 0.2 0.3", "TRANSLATION 0.5 0.5 0.5 X"},
       [] { return cs::translation_vector[0] == 0.1f && cs::translation_sign == 1.0f; }, "TRANSLATION sign"},
      {{"FIND_HKL 1 2 3", "FIND_HKL 4 5 X"},
       [] { return cs::hkl_search_target[0] == 1 && cs::hkl_search_target[2] == 3 && !sh::flag("FIND_HKL"); }, "FIND_HKL"},
      {{"EQUIV 1 2 3", "EQUIV 4 X 6"}, [] { return cs::hkl_search_target[0] == 1 && !sh::flag("EQUIV"); }, "EQUIV"},
      {{"SHELL D 0.8 1", "SHELL STL 0.2 X", "SHELL X"},
       [] { return cs::shell_count == 1 && cs::shell_requests(1).kind == "d" && cs::shell_requests(1).x_max == 1.0f; },
       "SHELL"},
      {{"SORT D PLOT", "SORT X"}, [] { return cs::sort_count == 1 && cs::sort_requests(1).plot; }, "SORT"},
      {{"GEN_HKL 2THETA_MIN=20 2THETA_MAX=120 PAT", "GEN_HKL D_MIN=X D_MAX=2", "GEN_HKL STL_MIN=0 STL_MAX=X OUT"},
       [] {
         const cs::Hkl_Generation& g = cs::hkl_generation;
         // Both refused lines name another kind of range, and the last one also asks for OUT. The
         // range, its limits 20 and 120 and the pattern must all still be those of the first line,
         // with out off.
         return g.range == cs::Hkl_Range::two_theta && g.x_min == 20.0f && g.x_max == 120.0f && g.pattern && !g.out;
       },
       "GEN_HKL"},
      {{"TRANSMISSION 0.1 0.2", "TRANSMISSION 0.3 X"},
       [] { return cs::transmission_distances == std::vector<float>{0.1f, 0.2f} && sh::flag("TRANSMISSION"); },
       "TRANSMISSION"},
      {{"SHIFT_2TH X"}, [] { return !sh::flag("SHIFT_2TH"); }, "SHIFT_2TH"},
  });
  // DIST_+ of labels and no number leaves the distances that a keyword file
  // read whole asked for before it.
  fresh();
  sh::flag("CELL") = true;
  cs::keyword_file_read_whole = true;
  // ZZ stands where a number is needed, so the third line is refused. The two requests before it
  // must survive, which the count of 2 and the label C2 in the second place confirm.
  parse({"DIST C1 O1", "DIST C2 O2", "DIST_+ C1 O1 ZZ"});
  cs::keyword_file_read_whole = false;
  EXPECT_EQ(cs::distance_requests.count, 2);
  EXPECT_EQ(lsu::trim(cs::distance_requests.label_1(2)), "C2");
  EXPECT_FALSE(sh::flag("DIST_PLUS"));
}

// Some words play two parts or need an exact match. PCR alone means all atoms, but behind a label
// it is both the option and a stored label. NO_OUT is recognised and NO_OUTPUT is not. OBV_REV 3
// gives law 1, while OBV_REV alone keeps the law set before.
TEST(ShellKeywords, SymmetryTwinningAndAtomicData) {
  run_cases({
      {{"SITE_INFO PCR"}, [] { return cs::site_info_request.pcr && cs::site_info_request.all_atoms; }, "PCR alone"},
      {{"SITE_INFO C1 PCR"},
       [] {
         // Labels are stored padded with blanks to six characters, so the expected strings carry
         // the blanks. The count of 2 includes the word PCR.
         const cs::Site_Info_Request& r = cs::site_info_request;
         return r.pcr && !r.all_atoms && r.count == 2 && r.labels[0] == "C1    " && r.labels[1] == "PCR   ";
       },
       "labels"},
      {{"SITE_INFO MAG"}, [] { return cs::site_info_request.mag && !cs::site_info_request.pcr; }, "MAG"},
      {{"MONOCLINIC NO_OUT"}, [] { return !cs::monoclinic_out && sh::flag("MONOCLINIC"); }, "NO_OUT"},
      {{"MONOCLINIC NO_OUTPUT"}, [] { return cs::monoclinic_out; }, "NO_OUTPUT"},
      {{"OBV_REV 2"}, [] { return cs::twin_law == 2; }, "law 2"},
      {{"OBV_REV 2", "OBV_REV 3"}, [] { return cs::twin_law == 1; }, "law 3"},
      {{"OBV_REV 2", "OBV_REV"}, [] { return cs::twin_law == 2; }, "law kept"},
      {{"SHAN FE3+"}, [] { return cs::shannon_element == "FE3+" && sh::flag("SHAN"); }, "SHAN"},
      {{"MAG"}, [] { return cs::magnetic_element == "    " && sh::flag("MAG"); }, "MAG alone"},
  });
  fresh();
  // A single value goes to the constant 2theta shift, and the sinTheta term keeps its zero. Both
  // are looked for with five decimals.
  const std::string out = parse({"SHIFT_2TH 0.05"});
  EXPECT_NE(out.find("  > Shift 2theta (deg):   0.05000"), std::string::npos) << out;
  EXPECT_NE(out.find("     . sinTheta shift :   0.00000"), std::string::npos) << out;
}

// The files have upper-case names because the lines are upper-cased before parsing, and a
// case-sensitive file system would not find struct.cif. A missing file must leave no name, no flag
// and no wish for a copy.
TEST(ShellKeywords, StructureFilesAndTheirPymolCopies) {
  suite_testing::in_scratch_dir here;
  // Each stream is a temporary that closes at the end of its statement, so the file is complete on
  // disk before the parser looks for it.
  std::ofstream("STRUCT.CIF") << "data_x\n";
  std::ofstream("X.RES") << "TITL x\n";
  std::ofstream("X.CIF") << "data_x\n";
  // The name of the copy keeps the stem and, for a .RES file, the extension too: X.RES gives
  // X_RES_pml.CIF. PYMOL_A counts as the option for READ_CIF but not for READ_INS.
  run_cases({
      {{"READ_CIF STRUCT"}, [] { return cs::CIF_file_name == "STRUCT.CIF" && sh::flag("READ_CIF") && !cs::create_CIF_PYMOL; }, "CIF"},
      {{"READ_CIF STRUCT PYMOL"}, [] { return cs::create_CIF_PYMOL && cs::PYMOL_CIF_file_name == "STRUCT_pml.CIF"; }, "CIF PYMOL"},
      {{"READ_CIF X.CIF PYMOL_A"}, [] { return cs::create_CIF_PYMOL; }, "CIF PYMOL_A"},
      {{"READ_CIF MISSING PYMOL"}, [] { return cs::CIF_file_name.empty() && !sh::flag("READ_CIF") && !cs::create_CIF_PYMOL; }, "missing"},
      {{"READ_INS X.RES PYMOL Q_PEAKS"},
       [] { return cs::create_CIF_PYMOL && cs::q_peaks && sh::flag("CELL") && cs::PYMOL_CIF_file_name == "X_RES_pml.CIF"; },
       "INS options"},
      {{"READ_INS X.RES PYMOL_A"}, [] { return !cs::create_CIF_PYMOL && sh::flag("READ_INS"); }, "INS PYMOL_A"},
      {{"READ_INS NONE.RES"}, [] { return !sh::flag("READ_INS") && !sh::flag("CELL") && cs::INS_file_name.empty(); }, "INS missing"},
  });
}

// First, a range of labels in BARY is written out atom by atom; second, a crystal system given in
// place of a group is turned into a test group.
TEST(ShellKeywords, CentroidRangesAndTestGroupsOfACrystalSystem) {
  fresh();
  parse({"BARY C1 > C6 O1"});
  // A fatal check, since the labels of centroid 1 are read next and need that centroid to exist.
  ASSERT_EQ(cs::centroid_count, 1);
  const std::vector<std::string>& labels = cs::centroid_labels(1);
  // C1 > C6 expands to six labels and O1 makes seven, so C6 is at index 5 and O1 at index 6. The
  // check is fatal because both indexes are used below. Labels here are padded to eight
  // characters.
  ASSERT_EQ(labels.size(), 7u);
  EXPECT_EQ(labels[5], "C6      ");
  EXPECT_EQ(labels[6], "O1      ");
  EXPECT_TRUE(sh::flag("BARY"));
  // A range that runs downwards is refused. The state was not reset, so the count of 1 below is
  // the first centroid, still there and not joined by a second.
  EXPECT_NE(parse({"BARY C5 > C1"}).find("! Wrong atomic labels !"), std::string::npos);
  EXPECT_EQ(cs::centroid_count, 1);

  // The lattice of a P4P cell chooses the centred test group.
  struct Group {
    const char* lattice;
    const char* line;
    const char* symbol;
  };
  // The lattice letter goes in front of the symbol of the system: C with MONOCLINIC gives C 2, F
  // with ORTHO gives F 2 2 2. The letter ? counts as P, and a word that names no system, such as
  // QUADRATIC, gives P 1.
  const Group groups[] = {{"C", "RINT MONOCLINIC", "C 2"}, {"?", "RINT monoclinic", "P 2"},
                          {"I", "FRIEDEL CUBIC", "I 2 3"}, {"F", "RINT ORTHO", "F 2 2 2"},
                          {"R", "RINT TRIG", "R 3"},       {"P", "RINT QUADRATIC", "P 1"}};
  for (const Group& g : groups) {
    fresh();
    // Set after fresh(), so the reset cannot replace the letter before the line is parsed.
    cs::P4P_lattice_letter = g.lattice;
    parse({g.line});
    EXPECT_EQ(lsu::trim(cs::current_space_group_symbol), g.symbol) << g.line << " " << g.lattice;
  }
}

// Bad arguments: the parser's message, a counted input error, no request.
TEST(ShellKeywords, BadArgumentsGiveTheParsersMessage) {
  // An empty flag means that the row checks no request flag.
  struct Bad {
    const char* line;
    const char* message;
    const char* flag;
  };
  // The flag is not always spelt like the keyword: DIST_X is checked through DIST_ and DHA through
  // DIST_DHA. Messages use the full keyword, so UB_MAT is reported as UB_MATRIX. MAT #40 lies just
  // past the range 1-39.
  const Bad cases[] = {
      {"FIND_HKL 1 X 0", "  Warning: 3 arguments are mandatory for FIND_HKL keyword ...", "FIND_HKL"},
      {"EQUIV 1 2", "  Warning: 3 arguments are mandatory for EQUIV keyword ...", "EQUIV"},
      {"TRANSLATION 1 A 2", "   >> Error reading the typed line: TRANSLATION !", "TRANSLATION"},
      {"UB_MAT 1 2 3 4 5 6 7 8 X", "   >> Error reading the typed line: UB_MATRIX !", "UB_MAT"},
      {"SHELL D X 2", "   >> Error reading the typed line: SHELL !", ""},
      {"FIND_HKL_LIST 40", "... Wrong selection rule number ...", "FIND_HKL_LIST"},
      {"MAT #X", " ... Incorrect way to input the matric. Please enter \"MAN MAT\" keyword for more details.", "MAT"},
      {"MAT #40", " ... Numor of matrix has to be in the 1-39 range...", "MAT"},
      {"MAT 1 0 0 0 1", "  Warning: Arguments (components of the 3*3 matrix) are mandatory for MATRIX keyword ...", "MAT"},
      {"DIST_PLUS C1 O2 ZZ", "   >> Error reading the typed line: DIST_+ !", "DIST_PLUS"},
      {"DIST_X C1 O2 ZZ", "   >> Error reading the typed line: DIST_X !", "DIST_"},
      {"DHA C1 O2 ZZ", "   >> Error reading the typed line: DHA !", "DIST_DHA"},
      {"ANG C1 C2 C3 C4 C5", "    ... uncorrect list of atoms ...", ""},
      {"PLANE C1 C2", "  Warning: 3 arguments are mandatory for PLANE keyword ...", "PLANE"},
      {"SET EDITOR", "  Warning: 2 arguments are mandatory for SET keyword ...", "SET"},
      {"SORT X", " Warning: Unknown argument for SORT ...", ""},
      {"GEN_HKL THETA 25", "  Warning: Argument(s) is(are) mandatory for GEN_HKL keyword ...", "GEN_HKL"},
      {"ANG C1 C2", "  Warning: 3 or 4 arguments are mandatory for ANG keyword ...", ""},
      {"DIAG 1 0 0", "  Warning: Arguments (components of the 3*3 matrix) are mandatory for DIAG_MATRIX keyword ...", "DIAG"},
      {"UB_MAT 1 2 3", "  Warning: Arguments (components of the 3*3 matrix) are mandatory for UB_MATRIX keyword ...", "UB_MAT"},
      {"STL", "  Warning: Argument(s) is(are) mandatory for STL keyword ...", "STL"},
      {"READ_PCR", "  Warning: Argument(s) is(are) mandatory for READ_PCR keyword ...", "READ_PCR"},
  };
  for (const Bad& b : cases) {
    fresh();
    cs::reading_file.clear();  // a typed line
    cs::reading_line = 0;
    // The cell counts as given, so a missing cell cannot be the cause of a refusal here.
    sh::flag("CELL") = true;
    const std::string out = parse({b.line});
    EXPECT_NE(out.find(b.message), std::string::npos) << b.line << "\n" << out;
    // At least one error rather than exactly one, so a line may count more than one.
    EXPECT_GE(cs::input_errors, 1) << b.line;
    if (*b.flag) {
      EXPECT_FALSE(sh::flag_named(b.flag)) << b.line;
    }
    // The keyword itself must be recognised; the refusal is about its arguments.
    EXPECT_FALSE(cs::unknown_keyword) << b.line;
  }
  fresh();
  parse({"ANG C1 C2 C3 C4 C5"});
  // The ANG rows have no flag to check, so the count shows that five labels, one more than the
  // four allowed, added no angle.
  EXPECT_EQ(cs::angle_count, 0);
}

// Returns the whole content of a file, or an empty string if it cannot be opened. A check that a
// text is absent would then pass, so it needs a check for a present text beside it.
std::string file_text(const char* name) {
  std::ifstream in(name);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// A refused request runs no calculation, and the run ends with a failure
// status; so does a run whose input file is missing.
TEST(ShellKeywords, RefusedRequestsRunNothingAndFailTheRun) {
  suite_testing::in_scratch_dir here;
  // The cell and group are good, followed by three faulty requests: a matrix of two numbers, THERM
  // without arguments and a diagonal matrix of three numbers.
  std::ofstream("job.cfl") << "CELL 5 5 5\nSPGR P m -3 m\nMAT 1 2\nTHERM\nDIAG 1 0 0\n";
  const std::string program = TABULON_PROGRAM;
  // Input comes from /dev/null so the program cannot wait at a prompt. A non-zero result would
  // also come from a program that failed to start, so the messages checked next are what show that
  // it ran.
  EXPECT_NE(std::system((program + " job < /dev/null > out.txt").c_str()), 0);
  const std::string out = file_text("out.txt");
  EXPECT_NE(out.find("  > Unknown matrix !! "), std::string::npos) << out;
  EXPECT_NE(out.find("Warning: at least 2 arguments are mandatory for THERM keyword ..."), std::string::npos) << out;
  EXPECT_NE(out.find("Warning: Arguments (components of the 3*3 matrix) are mandatory for DIAG_MATRIX keyword ..."),
            std::string::npos) << out;
  // No determinant of an unfilled matrix and no conversion heading may appear, as either would
  // mean that a refused request was still calculated.
  EXPECT_EQ(out.find("Matrix determinant:    0.000"), std::string::npos) << out;
  EXPECT_EQ(out.find("THERMAL PARAMETERS CONVERSION"), std::string::npos) << out;
  // Read before the second run, whose argument is a different one.
  const std::string log = file_text("tabulon.log");
  EXPECT_NE(log.find("    . TABULON arguments : \n       . arg.  1: job\n"), std::string::npos) << log;

  EXPECT_NE(std::system((program + " missing < /dev/null > out.txt").c_str()), 0);
  EXPECT_NE(file_text("out.txt").find(">>> missing.cfl does not exist !"), std::string::npos);
}

// The structure name and folder come from wingx.ini in the folder that WINGXDIR names; without
// that variable both results become a question mark.
TEST(ShellKeywords, FoldersAndTheStructureNameOfTheWinGXSettings) {
  suite_testing::in_scratch_dir here;
  std::string folder;
  sh::get_current_folder(folder);
  EXPECT_EQ(folder, std::filesystem::current_path().string());
  // The first key is indented and the second is not, and both must be read. The repeated
  // StructureName=late must not replace quartz, so the first value counts.
  std::ofstream("wingx.ini") << "[Structure]\n  StructureDirectory=C:\\data\\run1\nStructureName=quartz\nStructureName=late\n";
  std::string name;
  // setenv copies the text, so the variable keeps the scratch folder even though the next call
  // overwrites folder with the directory from the settings.
  ASSERT_EQ(setenv("WINGXDIR", (folder + "/").c_str(), 1), 0);
  sh::get_WinGX_structure_name(name, folder);
  EXPECT_EQ(name, "quartz");
  EXPECT_EQ(folder, "C:\\data\\run1");
  unsetenv("WINGXDIR");
  testing::internal::CaptureStdout();
  // Both strings still hold the results of the first call, so the question marks below show that
  // they were really overwritten.
  sh::get_WinGX_structure_name(name, folder);
  EXPECT_NE(testing::internal::GetCapturedStdout().find("  !! WinGX not installed !!"), std::string::npos);
  EXPECT_EQ(name, "?");
  EXPECT_EQ(folder, "?");
}

// Every name of the keyword-name table is a keyword one of the two parsers
// knows; UNIT is read only as the line behind SFAC.
TEST(ShellKeywords, EveryNameOfTheKeywordTableIsKnown) {
  fresh();
  std::vector<std::string> unknown;
  // One capture spans the whole loop, because the keywords may print while they are tried. It is
  // closed before the checks so that their failures reach the report.
  testing::internal::CaptureStdout();
  int names = 0;
  for (const std::string& name : cs::keyword_names) {
    const std::string key = lsu::trim(name);
    if (key.empty() || key == "UNIT") continue;
    ++names;
    // Reset for each name, since the keywords change the state and the two unknown marks must
    // belong to this name alone.
    fresh();
    // Has to follow the reset. Without expert mode, keywords such as GSG would be reported as
    // unknown.
    cs::expert_mode = true;
    sh::IDENTIFICATION_CFL_KEYWORDS(key);
    sh::identification_keywords(key);
    // Each name goes through both parsers, and one of them may well not know it. It is a fault
    // only when both marks are up.
    if (cs::unknown_keyword && cs::unknown_CFL_keyword) unknown.push_back(key);
  }
  testing::internal::GetCapturedStdout();
  // The one name left out is UNIT, so the count also shows that the table holds no blank entries
  // that were silently skipped.
  EXPECT_EQ(names, cs::keyword_count - 1);
  // Compared with an empty list rather than by size, so that a failure prints the names concerned.
  EXPECT_EQ(unknown, std::vector<std::string>{});
}

}  // namespace
