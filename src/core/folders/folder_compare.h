// File: folder_compare.h
//
// Two folders compared entry by entry: every file, sub-folder, link or other entry found
// anywhere below either folder becomes one row saying whether it was added (right only),
// removed (left only), is the same, modified, or could not be checked (a pipe, socket or
// device on one side). Rows come in component order of their relative paths, so a folder
// directly precedes its contents. A folder present on both sides is `same` whatever its
// contents; those appear as their own rows.
//
// Both folders are read afresh on every call; nothing is cached. Failures answer one text and
// no partial list: "无法完整读取文件夹：" + the system error text of the first failure, or
// + "文件名无法转换为 UTF-8" when a relative path is not well-formed UTF-8.
#pragma once

#include <string>
#include <vector>

#include "core/folders/content_compare.h"
#include "core/util/json.h"
#include "core/util/result.h"

namespace quillo::folders {

enum class EntryStatus { Added, Removed, Same, Modified, Unchecked };

struct FolderEntry {
  std::string path;  // components joined with "/", no leading "/"
  EntryStatus status = EntryStatus::Same;
  bool directory = false;  // the right side decides when present, else the left
  bool filePair = false;   // a regular file on both sides: can be opened as a document pair
};

// `left` is version A, `right` version B. `counter`, when given, records the files opened and
// bytes read.
Result<std::vector<FolderEntry>> compareFolders(const std::string& left, const std::string& right,
                                                ReadCounter* counter = nullptr);

const char* statusName(EntryStatus status);

// The answer records: {"path", "status", "directory", "filePair"} per row, in order. Takes
// the rows by value so a caller done with them can move the paths in.
Json toJson(std::vector<FolderEntry> entries);

}  // namespace quillo::folders
