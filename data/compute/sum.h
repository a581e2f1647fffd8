// How a sum is kept. Every total the graphs show (a series' value in a category, a pie
// slice's size, the pie's Other) and every sum a least-squares fit needs is added through
// this one type, so that how the digits come out is decided here alone: each is the double
// nearest the exact sum of its values, whatever their order or how they were split into
// partial sums merged afterwards.
#pragma once

#include "data/compute/exact_sum.h"

namespace data {

using Sum = ExactSum;

}  // namespace data
