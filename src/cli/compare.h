// File: compare.h
//
// A comparison of two to five files without any window, as the desktop app would make it from
// the same files dropped on its home screen in that order: the same checks and messages
// (count, files and folders, names, families), the same readers, the pair diff for two
// versions and the overview for three to five, and the review report the app exports with every
// change unjudged.
//
// The versions are read by the reader the caller gives: the full one (every family), or one
// for plain texts alone in a program that links no document library.
//
// Failures are the user's message (the app's own wording wherever the app has one); nothing is
// written on failure.
#pragma once

#include <functional>
#include <string>

#include "cli/arguments.h"
#include "core/intake/version.h"
#include "core/util/result.h"

namespace quillo::cli {

enum class OutputForm { Markdown, Html, Json };

struct CompareResult {
  bool differ = false;
  std::string text;  // the report (or the comparison as JSON) to write
};

// Stage texts for a progress line ("正在读取「a.md」…"); may be empty.
using Progress = std::function<void(const std::string&)>;

// Reads one version by its path, as intake::readVersionPath does.
using VersionReader =
    std::function<Result<intake::ReadVersion>(const std::string&, const intake::ReadHooks&)>;

// The output form a report file name asks for: .md, .html or .json (any case).
Result<OutputForm> outputFormFor(const std::string& reportPath);

Result<CompareResult> compareFiles(const CompareRequest& request, OutputForm form,
                                   const VersionReader& read, const Progress& progress = {});

}  // namespace quillo::cli
