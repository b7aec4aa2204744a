// File: families.h
//
// File families: which reader, comparison and views a file gets, decided from its name and a
// look at its first bytes. Everything here is pure: no input/output beyond the values handed in.
//
// Invariants: `classifyFile` always answers a record (unknown files are plain text); a family
// is one of the six persisted strings; `imageMime` is set exactly for the `image` family.
// Refusals are `std::optional<std::string>` holding the user's message, which always names
// the file, so callers that wrap errors pass it on unchanged.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace quillo::intake {

// The persisted family values.
inline constexpr std::string_view kFamilyText = "text";
inline constexpr std::string_view kFamilyWord = "word";
inline constexpr std::string_view kFamilyPdf = "pdf";
inline constexpr std::string_view kFamilyTable = "table";
inline constexpr std::string_view kFamilyPresentation = "presentation";
inline constexpr std::string_view kFamilyImage = "image";

struct FamilyRecord {
  std::string family;
  std::string label;
  std::optional<std::string> imageMime;  // image family only
};

// What the selection checks need of a stub or a version.
struct FileStub {
  std::string name;
  std::string family;
  std::string formatLabel;
};

// How many leading bytes sniffing looks at.
inline constexpr std::size_t kSniffBytes = 12;

// The part of the name after its last full stop, lower-cased (ASCII); empty when there is none.
std::string fileExtension(std::string_view name);

// A MIME type recognised from the leading bytes (only the first 12 are looked at), or nothing.
std::optional<std::string> sniffFileType(std::span<const std::uint8_t> head);

// `mime` is the sniffed type, else the platform type, else empty.
FamilyRecord classifyFile(std::string_view name, std::string_view mime);

FileStub fileStub(std::string_view name, std::string_view platformType);

// The refusal for legacy Office, binary and archive names, checked before anything is read.
std::optional<std::string> checkFileName(std::string_view name);

// The refusal when a later item differs in family (or, for text, in format label) from the
// first one.
std::optional<std::string> checkSameFamily(const std::vector<FileStub>& items);

// The extensions a picker offers for a file to go with `stub`; empty means no filter.
std::vector<std::string> pickerExtensions(const FileStub& stub);

bool isPagedFamily(std::string_view family);

// The archive message, also used when a text-family file turns out to be a ZIP package.
std::string archiveMessage(std::string_view name);

}  // namespace quillo::intake
