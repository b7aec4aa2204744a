/*
 * Turns pixel comparison statistics into a four-field JSON record, with diffPercent coming from
 * the stats' own method call.
 */
#include "core/pixels/stats_json.h"

namespace quillo::pixels {

Json toJson(const VisualStats& stats) {
  return Json{{"width", stats.width},
              {"height", stats.height},
              {"changedPixels", stats.changedPixels},
              {"diffPercent", stats.diffPercent()}};
}

}  // namespace quillo::pixels
