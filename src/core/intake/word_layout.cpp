/*
 * Produces the copy of a .docx used for page layout. It finds the main document part through the
 * package relationships and reads it as text. If that text contains "sdt" anywhere, it parses the
 * part and unwraps every content control in the pugixml tree. It then writes the tree back without
 * formatting and uses libzip to swap the new text into a copy of the archive. A package whose main
 * part lacks the substring comes back byte for byte, without being parsed, and errors from
 * opening, locating, reading or parsing the part pass through with their own message.
 */
#include "core/intake/word_layout.h"

#include <zip.h>

#include <sstream>
#include <string>

#include "core/ooxml/ooxml_package.h"

namespace quillo::intake {
namespace {

// Moves the content of every content control in front of it and removes the control. Inner
// controls come later in document order, so unwrapping from the last one outwards leaves each
// one's content in its place.
void unwrapContentControls(pugi::xml_document& document) {
  // Controls are gathered before any edit, so the tree never changes while traverse walks it;
  // traverse visits in document order, putting each outer control ahead of those inside it.
  std::vector<pugi::xml_node> controls;
  struct Collect : pugi::xml_tree_walker {
    std::vector<pugi::xml_node>* out;
    bool for_each(pugi::xml_node& node) override {
      if (node.type() == pugi::node_element && ooxml::localName(node) == "sdt")
        out->push_back(node);
      return true;
    }
  } collect;
  collect.out = &controls;
  document.traverse(collect);
  for (auto it = controls.rbegin(); it != controls.rend(); ++it) {
    pugi::xml_node control = *it;
    pugi::xml_node parent = control.parent();
    // Only w:sdtContent children are kept; w:sdtPr, w:sdtEndPr and any other child leave with the
    // control when it is removed. Example:
    // <w:sdt><w:sdtPr/><w:sdtContent><w:p/></w:sdtContent></w:sdt> leaves just <w:p/> where the
    // control stood.
    for (pugi::xml_node part : control.children()) {
      if (ooxml::localName(part) != "sdtContent") continue;
      while (pugi::xml_node child = part.first_child()) parent.insert_move_before(child, control);
    }
    parent.remove_child(control);
  }
}

// The package with the entry `name` holding `contents`; every other entry copied as stored.
Result<std::vector<std::uint8_t>> replaceEntry(std::span<const std::uint8_t> bytes,
                                               const std::string& name,
                                               const std::string& contents) {
  // The source reads the caller's bytes in place; a free flag of 0 means libzip never frees them,
  // so `bytes` must outlive the source.
  zip_error_t error;
  zip_error_init(&error);
  zip_source_t* source = zip_source_buffer_create(bytes.data(), bytes.size(), 0, &error);
  zip_error_fini(&error);
  if (source == nullptr) return fail("cannot create zip source");
  // The archive writes its new bytes into the source, which we read back after closing it.
  zip_source_keep(source);
  zip_error_init(&error);
  zip_t* archive = zip_open_from_source(source, 0, &error);
  zip_error_fini(&error);
  // Releases whatever is still held; once zip_close has succeeded, archive is null and only the
  // source is freed.
  auto failWith = [&](std::string reason) -> Result<std::vector<std::uint8_t>> {
    if (archive != nullptr) zip_discard(archive);
    zip_source_free(source);
    return fail(std::move(reason));
  };
  if (archive == nullptr) return failWith("not a zip package");
  // ZIP_FL_NOCASE matches the entry name in any letter case; a missing entry gives a negative
  // index and the call fails.
  const zip_int64_t index =
      zip_name_locate(archive, name.c_str(), ZIP_FL_NOCASE | ZIP_FL_ENC_GUESS);
  // This source points into `contents` without copying it, which is fine because that string lives
  // until this function returns, past zip_close.
  zip_source_t* part = zip_source_buffer(archive, contents.data(), contents.size(), 0);
  if (index < 0 || part == nullptr) return failWith("cannot replace " + name);
  // On success the archive takes `part`; on failure it is still ours, hence the free before
  // bailing out.
  if (zip_file_replace(archive, static_cast<zip_uint64_t>(index), part, 0) < 0) {
    zip_source_free(part);
    return failWith("cannot replace " + name);
  }
  // zip_close writes the whole new archive into `source`, kept alive by zip_source_keep, and
  // releases the archive; the null stops failWith from discarding it a second time.
  if (zip_close(archive) < 0) return failWith("cannot write the package");
  archive = nullptr;

  zip_stat_t stat;
  zip_stat_init(&stat);
  // The written size comes from the source's stat, and the source must be opened before it can be
  // read back.
  if (zip_source_stat(source, &stat) < 0 || !(stat.valid & ZIP_STAT_SIZE) ||
      zip_source_open(source) < 0)
    return failWith("cannot read the written package");
  std::vector<std::uint8_t> out(static_cast<std::size_t>(stat.size));
  const zip_int64_t got = zip_source_read(source, out.data(), out.size());
  zip_source_close(source);
  zip_source_free(source);
  // The source is already freed here, so this returns plain fail; failWith would free it again.
  if (got < 0 || static_cast<std::size_t>(got) != out.size()) return fail("short package");
  return out;
}

}  // namespace

Result<std::vector<std::uint8_t>> wordLayoutPackage(std::span<const std::uint8_t> docx) {
  auto package = ooxml::ZipPackage::open(docx);
  if (!package) return fail(package.error());
  const auto main = ooxml::findRelatedPart(*package, "", "officeDocument");
  if (!main) return fail("no main document part");
  auto text = package->read(*main);
  if (!text) return fail(text.error());
  // A cheap pre-check. Any "sdt" in the raw text, even in ordinary prose, takes the full path,
  // while its absence proves there is no sdt element.
  if (text->find("sdt") == std::string::npos)
    return std::vector<std::uint8_t>(docx.begin(), docx.end());

  auto document = ooxml::parsePartXml(*package, *main);
  if (!document) return fail(document.error());
  unwrapContentControls(**document);
  // format_raw with an empty indent writes no whitespace between elements, so no text is added to
  // the part.
  std::ostringstream written;
  (*document)->save(written, "", pugi::format_raw, pugi::encoding_utf8);
  // *main is the part's entry name, for example word/document.xml as the test reads it.
  return replaceEntry(docx, *main, written.str());
}

}  // namespace quillo::intake
