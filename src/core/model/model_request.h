// File: model_request.h
//
// The model request as the system's HTTP client reads it, and the client's output read back.
// A request becomes a configuration text of three kinds of lines (url, one header per
// allowed header in byte order of names, data-binary); it carries the credentials, so it is
// only ever written to the client's standard input, never to a file or a command line.
// Every failure is the user's text.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

#include "core/util/json.h"
#include "core/util/result.h"

namespace quillo::model {

// Response bodies past this size are refused: the client is told so, and the host stops it
// when a body without a declared length grows past it.
inline constexpr std::size_t kMaxResponseBytes = 4194304;  // 4 MiB

// What the client prints after the body: a line feed and the three-digit status.
inline constexpr std::size_t kStatusTrailerBytes = 4;

// The whole transfer's time limit the client applies, in seconds.
inline constexpr int kTimeLimitSeconds = 45;

namespace text {
inline constexpr const char* kBadUrl = "接口地址无效";
inline constexpr const char* kNotHttp = "仅支持 HTTP(S) 模型接口";
inline constexpr const char* kBadHeader = "接口请求头无效";
inline constexpr const char* kCannotStart = "无法启动系统网络客户端";
inline constexpr const char* kNoInputPipe = "无法建立连接";
inline constexpr const char* kSendFailed = "发送失败";
inline constexpr const char* kReadFailed = "读取模型响应失败";
inline constexpr const char* kTimedOut = "模型请求超时，请稍后重试";
inline constexpr const char* kConnectionFailed = "连接失败，请检查网络、证书与接口地址";
inline constexpr const char* kBadEncoding = "接口响应编码异常";
inline constexpr const char* kIncomplete = "接口响应不完整";
inline constexpr const char* kBadStatus = "接口响应状态无效";
}  // namespace text

// The normalised http(s) URL, or kBadUrl / kNotHttp.
Result<std::string> endpointUrl(std::string_view url);

// The four header names the client may send, exactly as written (case matters).
bool allowedHeaderName(std::string_view name);

// A header value without control characters (below U+0020, U+007F–U+009F).
bool cleanHeaderValue(std::string_view value);

// The client's quoting: \ → \\, " → \", line feed → \n, carriage return → \r; nothing else.
std::string quoteConfigText(std::string_view text);

// Compact JSON with every object's members in ascending byte order of their keys.
std::string sortedCompactJson(const Json& value);

// The configuration text for `url`, `headers` (an object of string values) and `body`, after
// checking the URL and the headers in that order.
Result<std::string> clientConfig(std::string_view url, const Json& headers, const Json& body);

// The client's standard output split into status and body: the text after the last line feed
// is the status (0–65535, an optional "+"), the text before it the body.
Result<std::pair<std::uint16_t, std::string>> parseClientOutput(std::string output);

}  // namespace quillo::model
