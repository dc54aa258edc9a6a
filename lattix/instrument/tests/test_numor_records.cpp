// Numor record arrays, record resets and the detector image of a frame.
#include "instrument_test_support.h"

namespace {

using namespace instrument_test;

TEST(NumorRecords, AllocationOfRecordArrays) {
  latx::barray1<lid::Powder_Numor_Type> powder;
  lid::Allocate_Powder_Numors(3, 25, 2, 4, powder);
  ASSERT_EQ(powder.size(), 3u);
  EXPECT_EQ(powder(3).n_pixels, 25);
  EXPECT_EQ(powder(3).counts.extent(1), 25);
  EXPECT_EQ(powder(3).counts.extent(2), 4);
  EXPECT_EQ(powder(1).frame_values.extent(1), 2);
  powder(2).numor = 77;
  // The callers' dimensions 0, 0, 0: every field at its default, no arrays.
  lid::Allocate_Powder_Numors(2, 0, 0, 0, powder);
  ASSERT_EQ(powder.size(), 2u);
  EXPECT_EQ(powder(2).numor, 0);
  EXPECT_FALSE(powder(1).counts.allocated());
  EXPECT_FALSE(powder(1).frame_values.allocated());
  // No frames: no arrays, whatever the other sizes.
  lid::Allocate_Powder_Numors(1, 25, 2, 0, powder);
  EXPECT_FALSE(powder(1).counts.allocated());
  EXPECT_EQ(powder(1).n_pixels, 25);
  // n of 0 or below: an allocated array without records.
  lid::Allocate_Powder_Numors(-2, 1, 1, 1, powder);
  EXPECT_TRUE(powder.allocated());
  EXPECT_EQ(powder.size(), 0u);

  latx::barray1<lid::SXTAL_Numor_Type> sxtal;
  lid::Allocate_SXTAL_Numors(2, 16, 4, 3, sxtal);
  EXPECT_EQ(sxtal(2).frame_values.extent(1), 4);
  EXPECT_EQ(sxtal(2).counts.extent(1), 16);
  EXPECT_FALSE(sxtal(2).selected_frames.allocated());
  EXPECT_EQ(trimmed(sxtal(1).filename), "");
}

TEST(NumorRecords, InitialisationWithAndWithoutSizes) {
  lid::SXTAL_Numor_Type s;
  s.numor = 5;
  s.selected_frames.allocate(latx::bounds{1, 3});
  lid::Init_SXTAL_Numor(s, 11, 16384, 50);
  EXPECT_EQ(s.numor, 0);
  EXPECT_FALSE(s.selected_frames.allocated());
  EXPECT_EQ(s.counts.extent(1), 16384);
  EXPECT_EQ(s.counts.extent(2), 50);
  EXPECT_EQ(s.frame_values.extent(2), 50);
  EXPECT_FLOAT_EQ(s.counts(16384, 50), 0.0f);
  lid::Init_SXTAL_Numor(s);
  EXPECT_FALSE(s.counts.allocated());
  EXPECT_EQ(s.n_pixels, 0);

  lid::Powder_Numor_Type p;
  lid::Init_Powder_Numor(p, {}, 64, 9);  // pixels without angles: counts only
  EXPECT_TRUE(p.counts.allocated());
  EXPECT_FALSE(p.frame_values.allocated());
  lid::Init_Powder_Numor(p, 5, 64, 0);  // no frames: sizes stored, nothing allocated
  EXPECT_FALSE(p.counts.allocated());
  EXPECT_EQ(p.n_angles, 5);
  EXPECT_EQ(p.n_pixels, 64);
  lid::Powder_Numor_Type twice = p;
  lid::Init_Powder_Numor(twice, 5, 64, 0);
  EXPECT_EQ(twice.n_pixels, p.n_pixels);
  EXPECT_EQ(twice.counts.allocated(), p.counts.allocated());
}

TEST(NumorRecords, FrameImageModes) {
  constexpr int nh = 3, nv = 2;
  lid::Current_Instrm.np_horiz = nh;
  lid::Current_Instrm.np_vert = nv;
  lid::Current_Instrm.det_alphas.allocate(latx::bounds{1, nh}, latx::bounds{1, nv});
  for (int j = 1; j <= nv; ++j)
    for (int i = 1; i <= nh; ++i) lid::Current_Instrm.det_alphas(i, j) = static_cast<float>(10 * i + j);
  lid::SXTAL_Numor_Type numor;
  lid::Init_SXTAL_Numor(numor, 1, nh * nv, 2);
  for (int k = 1; k <= nh * nv; ++k) numor.counts(k, 2) = static_cast<float>(k);
  latx::barray2<float> image(nh, nv), mode2(nh, nv);
  lid::Numor_Frame_To_Image(2, 1, numor, image);
  lid::Numor_Frame_To_Image(2, 2, numor, mode2);
  EXPECT_EQ(image, mode2);
  EXPECT_FLOAT_EQ(image(2, 1), 2.0f);  // column by column, i fastest
  EXPECT_FLOAT_EQ(image(1, 2), 4.0f);
  lid::Numor_Frame_To_Image(2, 3, numor, image);
  EXPECT_FLOAT_EQ(image(3, 1), 1.0f);  // the first counts fill the last row
  EXPECT_FLOAT_EQ(image(3, 2), 2.0f);
  EXPECT_FLOAT_EQ(image(1, 2), 6.0f);
  lid::Numor_Frame_To_Image(2, 4, numor, image);
  EXPECT_FLOAT_EQ(image(nh, nv), 1.0f);  // turned by 180 degrees
  EXPECT_FLOAT_EQ(image(1, 1), 6.0f);
  // An unknown mode leaves the image, which the efficiency still multiplies.
  lid::Numor_Frame_To_Image(2, 5, numor, image, true);
  EXPECT_FLOAT_EQ(image(1, 1), 6.0f * 11.0f);
  EXPECT_FLOAT_EQ(image(3, 2), 1.0f * 32.0f);
}

}  // namespace
