/*
 * Builds the HTTP client's configuration text for a model request and reads the client's output
 * back. clientConfig first checks the URL through endpointUrl and parseUrl. It then gathers the
 * string headers, sorts them by name and vets each one before quoting it. The body goes through
 * sortedCompactJson, so equal requests give equal text. parseClientOutput splits the printed
 * status off the body.
 */
#include "core/model/model_request.h"

#include <algorithm>
#include <vector>

#include "core/model/url.h"
#include "core/model/utf8_check.h"
#include "core/util/json_write.h"

namespace quillo::model {

namespace {

// Writes value as compact JSON, recursing so that objects at every depth list their members by
// key. Arrays keep their order and scalars go through appendJson unchanged. Members are sorted as
// pointers, so no key or value is copied.
void appendSorted(std::string& out, const Json& value) {
  if (value.is_object()) {
    std::vector<const Json::object_t::value_type*> members;
    members.reserve(value.size());
    for (const auto& member : value.get_ref<const Json::object_t&>()) members.push_back(&member);
    // std::string compares as unsigned bytes, which is the byte order asked for.
    std::sort(members.begin(), members.end(),
              [](const auto* a, const auto* b) { return a->first < b->first; });
    out.push_back('{');
    for (std::size_t i = 0; i < members.size(); ++i) {
      if (i != 0) out.push_back(',');
      appendJsonString(out, members[i]->first);
      out.push_back(':');
      appendSorted(out, members[i]->second);
    }
    out.push_back('}');
  } else if (value.is_array()) {
    out.push_back('[');
    bool first = true;
    for (const auto& element : value) {
      if (!first) out.push_back(',');
      first = false;
      appendSorted(out, element);
    }
    out.push_back(']');
  } else {
    appendJson(out, value);
  }
}

void appendLine(std::string& out, std::string_view option, std::string_view quoted) {
  out += option;
  out += " = \"";
  out += quoted;
  out += "\"\n";
}

}  // namespace

// parseUrl works without a base, so relative text such as "example.com/v1" is kBadUrl. Only http
// and https URLs with a host pass, and they come back serialized.
Result<std::string> endpointUrl(std::string_view url) {
  const auto parsed = parseUrl(url);
  if (!parsed) return fail(text::kBadUrl);
  if ((parsed->scheme != "http" && parsed->scheme != "https") || !parsed->host) {
    return fail(text::kNotHttp);
  }
  return serialize(*parsed);
}

bool allowedHeaderName(std::string_view name) {
  // Exact byte comparison, so "authorization" and "X-Api-Key" are refused.
  return name == "Authorization" || name == "Content-Type" || name == "anthropic-version" ||
         name == "x-api-key";
}

bool cleanHeaderValue(std::string_view value) {
  for (std::size_t i = 0; i < value.size(); ++i) {
    const auto b = static_cast<unsigned char>(value[i]);
    // Tab, line feed and carriage return fall below 0x20 and are refused with the other C0
    // controls.
    if (b < 0x20 || b == 0x7F) return false;
    // U+0080–U+009F are the two bytes C2 80 … C2 9F.
    if (b == 0xC2 && i + 1 < value.size()) {
      const auto next = static_cast<unsigned char>(value[i + 1]);
      if (next >= 0x80 && next <= 0x9F) return false;
    }
  }
  return true;
}

std::string quoteConfigText(std::string_view text) {
  std::string out;
  // The extra eighth is only a capacity guess for escapes; longer output still grows the string.
  out.reserve(text.size() + text.size() / 8 + 2);
  for (char c : text) {
    switch (c) {
      case '\\':
        out += "\\\\";
        break;
      case '"':
        out += "\\\"";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\r':
        out += "\\r";
        break;
      default:
        out.push_back(c);
    }
  }
  return out;
}

std::string sortedCompactJson(const Json& value) {
  std::string out;
  appendSorted(out, value);
  return out;
}

Result<std::string> clientConfig(std::string_view url, const Json& headers, const Json& body) {
  auto endpoint = endpointUrl(url);
  if (!endpoint) return fail(endpoint.error());
  std::string config;
  appendLine(config, "url", quoteConfigText(endpoint.value()));

  std::vector<std::pair<std::string, std::string>> sorted;
  // Headers that are not an object, such as null, add no header lines. A non-string value fails
  // before any name is checked.
  if (headers.is_object()) {
    for (const auto& [name, value] : headers.items()) {
      if (!value.is_string()) return fail(text::kBadHeader);
      sorted.emplace_back(name, value.get<std::string>());
    }
  }
  // Names are sorted before they are vetted, so lines come out in byte order of names.
  // "Content-Type" comes before "anthropic-version" because upper-case letters sort first.
  std::sort(sorted.begin(), sorted.end(),
            [](const auto& a, const auto& b) { return a.first < b.first; });
  for (const auto& [name, value] : sorted) {
    if (!allowedHeaderName(name) || !cleanHeaderValue(value)) return fail(text::kBadHeader);
    appendLine(config, "header", name + ": " + quoteConfigText(value));
  }
  appendLine(config, "data-binary", quoteConfigText(sortedCompactJson(body)));
  return config;
}

Result<std::pair<std::uint16_t, std::string>> parseClientOutput(std::string output) {
  // The whole output, status included, must be valid UTF-8 before anything is split.
  if (!wellFormedUtf8(output)) return fail(text::kBadEncoding);
  const auto lastLineFeed = output.rfind('\n');
  if (lastLineFeed == std::string::npos) return fail(text::kIncomplete);
  std::string_view status = std::string_view(output).substr(lastLineFeed + 1);
  if (status.starts_with('+')) status.remove_prefix(1);
  if (status.empty()) return fail(text::kBadStatus);
  std::uint32_t code = 0;
  for (char c : status) {
    if (c < '0' || c > '9') return fail(text::kBadStatus);
    code = code * 10 + static_cast<std::uint32_t>(c - '0');
    // This is checked after each digit, so the value never passes 655359 and cannot wrap. Leading
    // zeros are accepted: "00000204" reads as 204.
    if (code > 65535) return fail(text::kBadStatus);
  }
  // Dropping the last line feed and the status leaves the body with any line feeds of its own.
  // Taking output by value lets the body be moved out.
  output.resize(lastLineFeed);
  return std::pair<std::uint16_t, std::string>{static_cast<std::uint16_t>(code), std::move(output)};
}

}  // namespace quillo::model
