// File: stats_json.h
//
// The statistics of a pixel comparison as a record: {width, height, changedPixels,
// diffPercent}, the fields in that order.
#pragma once

#include "core/pixels/pixel_compare.h"
#include "core/util/json.h"

namespace quillo::pixels {

Json toJson(const VisualStats& stats);

}  // namespace quillo::pixels
