// File: engine_json.h
//
// The engine's records as JSON values, field for field and in field order, as the command
// surface answers them: nullable indices are written as null, fields that a record lacks
// (inline segments of rows that are not modified, a snippet a block does not have) are
// omitted.
#pragma once

#include "core/engine/align.h"
#include "core/engine/line_ops.h"
#include "core/engine/overview.h"
#include "core/engine/redline.h"
#include "core/engine/sequence_diff.h"
#include "core/util/json.h"

namespace quillo::engine {

Json toJson(const Segment& segment);
Json toJson(const std::vector<Segment>& segments);
Json toJson(const InlineDiff& diff);
Json toJson(const Component& component);
Json toJson(const LineOp& op);
Json toJson(const AlignRow& row);
Json toJson(const ChangeBlock& block);
Json toJson(const PairDiff& diff);
Json toJson(const Overview& overview);
Json toJson(const Redline& redline);

// A number as the UI's JSON writer prints it: integral values without a fraction.
Json numberToJson(double value);

// The pair diff as compact JSON text, the same bytes as `dumpCompact(toJson(diff))`, written
// without building the tree (a big pair has a row object for every line). With `compact`, each
// run of unchanged rows whose indices both advance by one is written as one array
// [leftIdx, rightIdx, count] in place of its `count` row objects; everything else (other rows,
// the blocks and the row positions they list) is as in the full form.
std::string pairDiffText(const PairDiff& diff, bool compact = false);

}  // namespace quillo::engine
