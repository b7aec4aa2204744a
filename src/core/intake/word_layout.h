// File: word_layout.h
//
// The .docx handed to the page-layout renderer of rendered Word originals: the same package
// with every content control (w:sdt) in the main document part unwrapped, wherever it sits —
// around paragraphs and tables, table rows, table cells, or runs — so that its content is
// drawn like any other. The renderer keeps the content of controls around paragraphs and runs
// only and drops what controls around rows and cells hold, which left pages blank.
//
// A package without content controls is answered as it is; otherwise only the main document
// part is rewritten and every other entry is copied as stored. Fails (message for logs and
// tests) when the package or its main part cannot be read.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "core/util/result.h"

namespace quillo::intake {

Result<std::vector<std::uint8_t>> wordLayoutPackage(std::span<const std::uint8_t> docx);

}  // namespace quillo::intake
