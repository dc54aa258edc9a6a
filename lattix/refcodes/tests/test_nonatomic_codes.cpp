// gfix and gvary lines on the parameters that belong to no atom: by label, by
// group word, and the cell tied by its crystal system.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "refcodes_test_support.h"

using namespace refcodes_test;

namespace {

// Elements are numbered from 1 to match the list's bounds, so the count has to be set before the
// allocation that uses it. The Name line advances m and the Value line reuses it, so those two
// lines cannot be swapped. Names are padded to 20 characters.
NonAtomic_List_Type nonatomic_list(const std::vector<std::pair<std::string, float>>& elements) {
  NonAtomic_List_Type list;
  list.Num_Params = static_cast<int>(elements.size());
  list.Params.allocate(latx::bounds{1, list.Num_Params});
  int m = 0;
  for (const auto& [name, value] : elements) {
    list.Params(++m).Name = latx_string_utilities::fit_width(name, 20);
    list.Params(m).Value = value;
  }
  return list;
}

// The expected vectors in the tests below depend on these sixteen positions: 1 is Scalef, 2 to 4
// the cell edges, 5 to 7 the angles, 8 to 10 Up, Vp and Wp, 11 Size, 12 Strain, 13 Ext11, 14
// BCExt1, 15 and 16 the two bkg entries. Moving or inserting an entry shifts every expectation.
NonAtomic_List_Type phase_list() {
  return nonatomic_list({{"Scalef", 1.5f},  {"Cell-a", 5.1f}, {"Cell-b", 5.2f},  {"Cell-c", 7.3f},  {"C-alpha", 89.f},
                         {"C-beta", 95.f},  {"C-gamma", 91.f}, {"Up", 0.1f},     {"Vp", -0.1f},     {"Wp", 0.05f},
                         {"Size", 100.f},   {"Strain", 2.f},  {"Ext11", 0.01f}, {"BCExt1", 0.02f}, {"bkg_1", 10.f},
                         {"bkg_2", 11.f}});
}

// Nothing is reset here, so the parameter count and the codes already in the list carry over from
// one call to the next. Several tests rely on that to check a second command against the result of
// the first.
void read_codes(std::initializer_list<std::string> text, NonAtomic_List_Type& list,
                std::optional<std::string_view> crystal_system = std::nullopt,
                std::optional<int> number = std::nullopt) {
  const File_List_Type lines = lines_of(text);
  Read_NonAtomic_Refinement_Codes(lines, 1, lines.nlines, list, crystal_system, number);
}

// Index k of the result is list element k + 1; a 0 means that the element is not refined.
std::vector<int> codes(const NonAtomic_List_Type& list) {
  std::vector<int> out;
  for (int m = 1; m <= list.Num_Params; ++m) out.push_back(list.Params(m).Value_Code);
  return out;
}

}  // namespace

TEST(NonAtomicCodes, AllVariesEveryElementAndFixTakesThemBack) {
  reset_module();
  // Three numbers are taken as already in use, so the list starts at 4: Scalef becomes parameter 4
  // and Cell-a, element 2, becomes parameter 5. Fixing everything must then bring the count back
  // to 3, not to 0.
  Num_Refinable = 3;
  NonAtomic_List_Type list = phase_list();
  read_codes({"GVARY all", "gvar all", "gvary Scalef 0.5 2.0 0.01 1"}, list);
  ASSERT_FALSE(Refcode_Err_Flag) << error_text();
  EXPECT_EQ(Num_Refinable, 3 + list.Num_Params);  // the four-letter keyword is no vary line
  EXPECT_EQ(trim(Param_Names(4)), "Scalef");
  EXPECT_FLOAT_EQ(Param_Values(5), 5.1f);
  EXPECT_EQ(Param_Atom(5), 2);
  EXPECT_FLOAT_EQ(Param_Bounds(2, 4), 0.0f);  // already numbered: the later bounds do not apply
  read_codes({"gfix all"}, list);
  EXPECT_EQ(Num_Refinable, 3);
  EXPECT_EQ(codes(list), std::vector<int>(16, 0));
  EXPECT_FLOAT_EQ(list.Params(2).Value_Mult, 0.0f);
  // After the label come lower bound, upper bound, step and condition. The trailing 7 is a fifth
  // number, yet the next line is still read and Wp gets parameter 5. Its single number 0.5 lands
  // in the second bound slot.
  read_codes({"gvary Scalef 0.5 2.0 0.01 1 7", "gvary Wp 0.5"}, list);
  EXPECT_FLOAT_EQ(Param_Bounds(1, 4), 0.5f);
  EXPECT_FLOAT_EQ(Param_Bounds(2, 4), 2.0f);
  EXPECT_FLOAT_EQ(Param_Bounds(3, 4), 0.01f);
  EXPECT_EQ(Param_Bound_Cond(4), 1);
  EXPECT_FLOAT_EQ(Param_Bounds(2, 5), 0.5f);
  EXPECT_EQ(trim(Param_Names(5)), "Wp");
}

TEST(NonAtomicCodes, CellFollowsTheCrystalSystem) {
  reset_module();
  NonAtomic_List_Type list = phase_list();
  // The three edges share one parameter, so b and c also take the value of a: 5.2 and 7.3 become
  // 5.1. The angles 89, 95 and 91 are set to 90 and get no code.
  read_codes({"gvary cell"}, list, "Cubic");
  ASSERT_FALSE(Refcode_Err_Flag) << error_text();
  EXPECT_EQ(Num_Refinable, 1);
  EXPECT_EQ(codes(list), (std::vector<int>{0, 1, 1, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
  for (int m = 3; m <= 4; ++m) EXPECT_FLOAT_EQ(list.Params(m).Value, 5.1f);
  for (int m = 5; m <= 7; ++m) EXPECT_FLOAT_EQ(list.Params(m).Value, 90.0f);
  // Varying the cell again does not leave the first parameter behind.
  read_codes({"gvary cell"}, list, "Orthorhombic");
  EXPECT_EQ(Num_Refinable, 3);
  EXPECT_EQ(codes(list), (std::vector<int>{0, 1, 2, 3, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
  reset_module();
  list = phase_list();
  // Only beta, element 6, is free among the angles: it becomes parameter 4 and keeps its 95, while
  // alpha and gamma are set to 90.
  read_codes({"gvary cell"}, list, "Monoclinic b");
  EXPECT_EQ(Num_Refinable, 4);
  EXPECT_EQ(codes(list), (std::vector<int>{0, 1, 2, 3, 0, 4, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
  EXPECT_FLOAT_EQ(list.Params(5).Value, 90.0f);
  EXPECT_FLOAT_EQ(list.Params(6).Value, 95.0f);
  EXPECT_FLOAT_EQ(list.Params(7).Value, 90.0f);
  reset_module();
  list = phase_list();
  // a and b share parameter 1 and c takes 2; gamma is moved from 91 to 120 without a code.
  read_codes({"gvary cell"}, list, "Hexagonal");
  EXPECT_EQ(codes(list), (std::vector<int>{0, 1, 1, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
  EXPECT_FLOAT_EQ(list.Params(7).Value, 120.0f);
  // Without a crystal system every cell element is its own parameter; gfix takes no system.
  reset_module();
  list = phase_list();
  read_codes({"gvary cell", "gfix cell"}, list, "Cubic");
  EXPECT_EQ(Num_Refinable, 0);
  read_codes({"gvary cell"}, list);
  EXPECT_EQ(Num_Refinable, 3);  // the edges: only their names contain "cell"
  EXPECT_EQ(codes(list), (std::vector<int>{0, 1, 2, 3, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
}

TEST(NonAtomicCodes, GroupsTakeTheirMembers) {
  // A line may hold two commands parted by a newline; codes holds the expected code of each of the
  // sixteen elements after both have been read.
  struct Case {
    const char* line;
    std::vector<int> codes;
  };
  // Varying and fixing a group need not reach the same elements. Varying extinct codes only Ext11,
  // but fixing it clears both Ext11 and BCExt1; varying bkg codes both entries, but fixing it
  // clears just one. After a fix the higher numbers close the gap, so bkg_2 drops from 16 to 14 or
  // 15.
  const Case cases[] = {
      {"gvary uvw", {0, 0, 0, 0, 0, 0, 0, 1, 2, 3, 0, 0, 0, 0, 0, 0}},
      {"gvary extinct", {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0}},
      {"gvary bkg", {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 2}},
      {"gvary asize\ngvary astrain", {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 2, 0, 0, 0, 0}},  // no "Size" label inside
      {"gvary all\ngfix extinct", {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 0, 0, 13, 14}},
      {"gvary bkg_2\ngfix bkg", {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1}},  // only the first bkg
      {"gvary all\ngfix bkg", {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 0, 15}},
  };
  for (const Case& c : cases) {
    reset_module();
    NonAtomic_List_Type list = phase_list();
    const std::string text = c.line;
    const std::size_t nl = text.find('\n');
    if (nl == std::string::npos)
      read_codes({text}, list);
    else
      read_codes({text.substr(0, nl), text.substr(nl + 1)}, list);
    EXPECT_FALSE(Refcode_Err_Flag) << c.line << ": " << error_text();
    EXPECT_EQ(codes(list), c.codes) << c.line;
  }
}

TEST(NonAtomicCodes, PhaseNumberJoinsTheLabels) {
  reset_module();
  // The phase number fills a field two characters wide, so phase 1 is written "_ 1" and cannot be
  // mistaken for the start of "_12".
  NonAtomic_List_Type list = nonatomic_list({{"Scalef_ 1", 1.0f}, {"Scalef_12", 2.0f}, {"Cell-a_12", 3.0f}});
  read_codes({"gvary Scalef"}, list, std::nullopt, 12);
  ASSERT_FALSE(Refcode_Err_Flag) << error_text();
  EXPECT_EQ(codes(list), (std::vector<int>{0, 1, 0}));
  // Numbers follow the order of the requests and not the order of the list: element 1 is varied
  // second and gets 2, while element 2 keeps its 1.
  read_codes({"gvary Scalef"}, list, std::nullopt, 1);
  EXPECT_EQ(codes(list), (std::vector<int>{2, 1, 0}));
  read_codes({"gvary cell"}, list, std::nullopt, 12);
  EXPECT_EQ(codes(list), (std::vector<int>{2, 1, 3}));
}

TEST(NonAtomicCodes, Failures) {
  reset_module();
  NonAtomic_List_Type list = phase_list();
  read_codes({"gvary Up", "gvary 1 2 3 4 5", "gvary Wp"}, list);
  EXPECT_EQ(error_text(), "Maximum of 4 numbers in 1 2 3 4 5");
  // Up was read before the faulty line and keeps its code, so an error does not undo the lines
  // ahead of it.
  EXPECT_EQ(codes(list)[7], 1);
  EXPECT_EQ(codes(list)[9], 0);  // the reading stopped
  read_codes({"gvary Zero 0.1"}, list);
  EXPECT_EQ(error_text(), " NonAtomic label not found for Zero 0.1");
  Apply_NonAtomic_Code(9, "gvar", "Up", 0, 0, 0, 0, list);
  EXPECT_EQ(error_text(), "Incompatible information for this Non-atomic parameter Up");
  Apply_NonAtomic_Code(0, "gvar", "", 0, 0, 0, 0, list);
  EXPECT_EQ(error_text(), "No name for a parameter to be refined");
  // A cell that lacks its angles is refused rather than read past the list.
  reset_module();
  NonAtomic_List_Type short_list = nonatomic_list({{"Cell-a", 4.0f}, {"Cell-b", 4.0f}});
  read_codes({"gvary cell"}, short_list, "Cubic");
  EXPECT_TRUE(Refcode_Err_Flag);
  // The refusal comes before any numbering: the two edges that are present get no parameter
  // either.
  EXPECT_EQ(Num_Refinable, 0);
}

TEST(NonAtomicCodes, RemovalRenumbersAndTheStateVectorComesBack) {
  reset_module();
  NonAtomic_List_Type list = nonatomic_list({{"Up", 0.1f}, {"Vp", 0.2f}, {"Wp", 0.3f}, {"Zero", 0.0f}});
  read_codes({"gvary Up", "gvary Vp Wp Zero"}, list);
  list.Params(4).Value_Code = 3;  // Zero follows Wp
  list.Params(4).Value_Mult = -2.0f;
  // Parameter 3 now drives both Wp and Zero. With a multiplier of -2 for Zero, the state value 0.5
  // gives it -2 * 0.5 = -1.
  Param_Values(3) = 0.5f;
  State_Vector_To_NonAtomic_Params(list, "v");
  EXPECT_FLOAT_EQ(list.Params(4).Value, -1.0f);
  // Taking out parameter 2 clears Vp and lowers every higher code by one, so Wp and Zero both go
  // from 3 to 2. The count still ends at 3 because number 4 was left without an element when Zero
  // was tied by hand.
  Remove_NonAtomic_Param(2, list);
  EXPECT_EQ(codes(list), (std::vector<int>{1, 0, 2, 2}));
  EXPECT_FLOAT_EQ(list.Params(2).Value_Mult, 0.0f);
  EXPECT_EQ(Num_Refinable, 3);  // four were numbered, one removed
}
