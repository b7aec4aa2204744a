// File: url.h
//
// A URL parser following the WHATWG URL Standard's basic parser, without a base URL and
// without state overrides: what a model endpoint address needs. Every scheme parses (so that
// "ftp://host" is told apart from text that is no URL at all); hosts of the special schemes
// go through percent-decoding, IDNA (UTS #46 non-transitional, through libidn2) and the IPv4
// and IPv6 parsers, and `serialize` gives the normalised form browsers give as `href`:
// lower-case scheme and host, default ports dropped, dot segments resolved, "/" for an empty
// special path, percent-encoding applied.
//
// Known differences from the standard, both in non-ASCII labels, which libidn2 checks: it
// applies IDNA2008's list of allowed characters, so symbols and emoji that UTS #46 maps
// ("☃.net") are refused, and the DNS label length limit (63 bytes) the standard leaves off.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace quillo::model {

struct Ipv4Host {
  std::uint32_t address = 0;
};
struct Ipv6Host {
  std::array<std::uint16_t, 8> pieces{};
};
// A domain (ASCII after IDNA), an opaque host of a non-special scheme, or the empty host.
struct NamedHost {
  std::string text;
};
using Host = std::variant<NamedHost, Ipv4Host, Ipv6Host>;

struct Url {
  std::string scheme;  // lower case, without ":"
  std::string username;
  std::string password;
  std::optional<Host> host;
  std::optional<std::uint16_t> port;  // absent when none was given or it is the default
  bool opaquePath = false;            // "mailto:x": the path is one string, not segments
  std::vector<std::string> path;      // segments; one element when opaque
  std::optional<std::string> query;
  std::optional<std::string> fragment;

  bool special() const;
};

// Parses `input`; nothing when the standard's parser answers failure.
std::optional<Url> parseUrl(std::string_view input);

// The URL serializer (with the fragment): the text `new URL(input).href` gives.
std::string serialize(const Url& url);

std::string serializeHost(const Host& host);

}  // namespace quillo::model
