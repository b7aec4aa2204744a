#include "core/intake/version_record.h"

#include <atomic>
#include <chrono>
#include <memory>

#include "core/files/local_files.h"
#include "core/intake/text_decode.h"
#include "core/util/json_read.h"
#include "core/util/size_label.h"

namespace quillo::intake {

namespace {

std::string base36(std::uint64_t value) {
  static constexpr char kDigits[] = "0123456789abcdefghijklmnopqrstuvwxyz";
  std::string out;
  do {
    out.insert(out.begin(), kDigits[value % 36]);
    value /= 36;
  } while (value != 0);
  return out;
}

}  // namespace

// How much of a file read by path each family takes, judged by the name before reading. The
// bytes are held whole, by the core and by the window, and the content travels to the web view
// once more as JSON, so each bound sits well above real documents of the family and below what
// would exhaust memory:
// - text: lines of text answered as JSON strings; 128 MiB is millions of lines, more than a
//   line comparison can show usefully;
// - Word and workbooks: packages whose parts are bounded again when unpacked; 256 MiB holds
//   documents full of pictures;
// - pictures: 384 MiB, the picture files' own bound;
// - PDF and decks: scanned pages and embedded media are large; 512 MiB, the general bound.
std::uint64_t readLimitFor(std::string_view family) {
  constexpr std::uint64_t kMiB = std::uint64_t{1} << 20;
  if (family == kFamilyText) return 128 * kMiB;
  if (family == kFamilyWord || family == kFamilyTable) return 256 * kMiB;
  if (family == kFamilyImage) return kMaxImageSourceBytes;
  return files::kMaxLocalFileBytes;
}

// A conversion from the vector would copy every line.
Json stringArray(std::vector<std::string>&& lines) {
  Json out = Json::array();
  auto& items = out.get_ref<Json::array_t&>();
  items.reserve(lines.size());
  for (auto& line : lines) items.emplace_back(std::move(line));
  return out;
}

Json baseRecord(const std::string& id, const std::string& name, const std::string& source,
                const std::string* path, std::uint64_t sizeBytes, const std::string& ext,
                const FamilyRecord& family) {
  // Room for the content fields that follow (lines, headings, paragraphs, picture fields).
  Json record = objectWithRoom(16);
  record["id"] = id;
  record["name"] = name;
  record["source"] = source;
  if (path != nullptr) record["path"] = *path;
  record["sizeBytes"] = sizeBytes;
  record["sizeLabel"] = formatSize(sizeBytes);
  record["ext"] = ext;
  record["formatLabel"] = family.label;
  record["family"] = family.family;
  return record;
}

Result<Unit> fillTextLines(Json& record, const FileObject& file,
                           const std::optional<std::string>& sniffed) {
  if (sniffed == "application/zip") return fail(archiveMessage(file.name));
  auto lines = decodeTextLines(*file.bytes, file.name);
  if (!lines) return fail(lines.error());
  record["lines"] = stringArray(std::move(*lines));
  return Unit{};
}

Result<FileObject> readPathFile(const std::string& path) {
  std::string name = path.substr(path.rfind('/') == std::string::npos ? 0 : path.rfind('/') + 1);
  if (name.empty()) name = "未命名文件";
  if (auto refusal = checkFileName(name)) return fail(*refusal);
  auto bytes = files::readLocalFile(path, readLimitFor(classifyFile(name, "").family));
  if (!bytes) return fail(wrapReadError(name, bytes.error()));
  return FileObject{name, "", std::make_shared<const std::vector<std::uint8_t>>(std::move(*bytes))};
}

Json withPathFields(Json record, const std::string& path) {
  // Rebuilt so that `path` sits in its place in the field order.
  Json out = objectWithRoom(record.size() + 1);
  for (auto it = record.begin(); it != record.end(); ++it) {
    if (it.key() == "source") {
      out["source"] = pathSource(path);
      out["path"] = path;
    } else {
      out[it.key()] = std::move(it.value());
    }
  }
  return out;
}

std::string newVersionId() {
  static std::atomic<std::uint64_t> sequence{1};
  const auto now = std::chrono::system_clock::now().time_since_epoch();
  const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(now).count();
  const std::uint64_t n = sequence.fetch_add(1, std::memory_order_relaxed);
  return "ver-" + base36(static_cast<std::uint64_t>(ms)) + "-" + std::to_string(n);
}

std::string pathSource(std::string_view path) {
  std::vector<std::string_view> parts;
  std::size_t begin = 0;
  while (begin <= path.size()) {
    auto end = path.find_first_of("/\\", begin);
    if (end == std::string_view::npos) end = path.size();
    if (end > begin) parts.push_back(path.substr(begin, end - begin));
    begin = end + 1;
  }
  if (parts.size() < 2) return "本地文件";
  return "本地文件 · " + std::string(parts[parts.size() - 2]);
}

std::string wrapReadError(std::string_view name, const std::string& message) {
  if (message.find("「" + std::string(name) + "」") != std::string::npos) return message;
  return "无法读取「" + std::string(name) + "」：" + message;
}

Result<std::optional<ReadVersion>> readTextVersionPath(const std::string& path) {
  QUILLO_TRY(auto file, readPathFile(path));
  const auto sniffed = sniffFileType(*file.bytes);
  const FamilyRecord family = classifyFile(file.name, sniffed.value_or(""));
  if (family.family != kFamilyText) return std::optional<ReadVersion>();
  Json record = baseRecord(newVersionId(), file.name, "本地文件", nullptr, file.bytes->size(),
                           fileExtension(file.name), family);
  if (auto filled = fillTextLines(record, file, sniffed); !filled) {
    return fail(wrapReadError(file.name, filled.error()));
  }
  ReadVersion out;
  out.record = withPathFields(std::move(record), path);
  out.file = std::move(file);
  return std::optional(std::move(out));
}

}  // namespace quillo::intake
