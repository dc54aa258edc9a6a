// Fields of the listings and keyed records that keep their width for values
// wider than their layout was made for (a scale factor of 10^9, a Gaussian
// variance or a background origin of a million microseconds of time of
// flight): such a value takes fewer decimals, and past none its exponent
// form, in the same columns, so that the field never fills with asterisks
// and each value stays parted from the one before it.
#ifndef LISTING_FIELDS_H
#define LISTING_FIELDS_H

#include <span>
#include <string>

namespace listing_fields {

// The value in exactly w columns: Fw.d when that leaves `blanks` blanks
// before it; else the most decimals below d that do; else no decimal in the
// whole field; else the exponent form with the most digits ("1.234E9",
// which an Fw.d field reads). A value that is not finite is written as Fw.d
// writes it.
std::string Fitted_Field(double value, int w, int d, int blanks = 1);
// Fitted_Field of each value, one after the other.
std::string Fitted_Fields(std::span<const float> values, int w, int d, int blanks = 1);

}  // namespace listing_fields

#endif
