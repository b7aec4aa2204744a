// The workbook stream of a legacy workbook, out of its OLE compound file through libgsf.
#include <gsf/gsf-infile-msole.h>
#include <gsf/gsf-infile.h>
#include <gsf/gsf-input-memory.h>
#include <gsf/gsf-utils.h>

#include <algorithm>
#include <cctype>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

#include "core/intake/workbook_xls.h"

namespace quillo::intake {
namespace {

struct Unref {
  void operator()(void* object) const {
    if (object != nullptr) g_object_unref(object);
  }
};
template <class T>
using Owned = std::unique_ptr<T, Unref>;

bool sameNameIgnoringCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) ==
                  std::tolower(static_cast<unsigned char>(y));
         });
}

}  // namespace

bool isOleCompoundFile(std::span<const std::uint8_t> bytes) {
  static constexpr std::uint8_t kOle[] = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};
  return bytes.size() >= 8 && std::equal(kOle, kOle + 8, bytes.begin());
}

bool isBareBiffStream(std::span<const std::uint8_t> bytes) {
  // A BOF record: 09 00 (BIFF2), 09 02 (BIFF3), 09 04 (BIFF4), 09 08 (BIFF5 and 8).
  return bytes.size() >= 2 && bytes[0] == 0x09 &&
         (bytes[1] == 0x00 || bytes[1] == 0x02 || bytes[1] == 0x04 || bytes[1] == 0x08);
}

Result<std::vector<std::uint8_t>> biffStream(std::span<const std::uint8_t> bytes) {
  if (isBareBiffStream(bytes)) return std::vector<std::uint8_t>(bytes.begin(), bytes.end());
  if (!isOleCompoundFile(bytes)) return fail("not a legacy workbook");
  static std::once_flag initialised;
  std::call_once(initialised, [] {
    gsf_init();
    // The compound file reader logs what it finds wrong in a hostile file; the caller already
    // answers the workbook message, so those lines would only be noise on the terminal.
    g_log_set_handler(
        "libgsf:msole", static_cast<GLogLevelFlags>(G_LOG_LEVEL_WARNING | G_LOG_LEVEL_CRITICAL),
        [](const gchar*, GLogLevelFlags, const gchar*, gpointer) {}, nullptr);
  });

  Owned<GsfInput> input(
      gsf_input_memory_new(bytes.data(), static_cast<gsf_off_t>(bytes.size()), FALSE));
  if (!input) return fail("compound file not opened");
  GError* error = nullptr;
  Owned<GsfInfile> ole(gsf_infile_msole_new(input.get(), &error));
  if (error != nullptr) g_error_free(error);
  if (!ole) return fail("not a compound file");

  // Excel 97 and later write "Workbook", Excel 5 and 95 "Book"; some writers change the case.
  Owned<GsfInput> stream;
  const int children = gsf_infile_num_children(ole.get());
  for (const std::string_view wanted : {"Workbook", "Book"}) {
    for (int i = 0; i < children && !stream; ++i) {
      const char* name = gsf_infile_name_by_index(ole.get(), i);
      if (name != nullptr && sameNameIgnoringCase(name, wanted))
        stream.reset(gsf_infile_child_by_index(ole.get(), i));
    }
    if (stream) break;
  }
  if (!stream) return fail("no workbook stream");
  // A stream cannot hold more than its file; a larger size is a lie of the directory.
  const gsf_off_t size = gsf_input_size(stream.get());
  if (size < 0 || static_cast<std::uint64_t>(size) > bytes.size())
    return fail("workbook stream larger than the file");
  std::vector<std::uint8_t> out(static_cast<std::size_t>(size));
  if (size > 0 &&
      gsf_input_read(stream.get(), static_cast<std::size_t>(size), out.data()) == nullptr)
    return fail("workbook stream unreadable");
  return out;
}

}  // namespace quillo::intake
