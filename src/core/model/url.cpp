/*
 * Parses URL text without a base URL, following the URL Standard's state machine, and serializes
 * the result. parseUrl runs preprocess, then steps a pointer through the input and collects each
 * component in a shared buffer. Hosts go to parseHost: bracketed text becomes IPv6, a non-special
 * scheme's host stays opaque and percent-encoded, and any other host is a domain sent through
 * libidn2, then read as IPv4 when its last label is a number. Every other component is
 * percent-encoded with its own set while it is parsed, so serialize only joins the stored pieces.
 */
#include "core/model/url.h"

#include <idn2.h>

#include <algorithm>
#include <cstddef>
#include <memory>

#include "core/model/utf8_check.h"

namespace quillo::model {

namespace {

// Stands for the position past the end. Input bytes are read as unsigned, 0 to 255, so this never
// equals a real byte.
constexpr int kEof = -1;

bool isAlpha(int c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool isDigit(int c) { return c >= '0' && c <= '9'; }
bool isHexDigit(int c) { return isDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }
int hexValue(int c) {
  if (isDigit(c)) return c - '0';
  // Only valid after isHexDigit. OR-ing with 0x20 lower-cases a letter, so 'B' (0x42) becomes 'b'
  // (0x62) and gives 11.
  return (c | 0x20) - 'a' + 10;
}
// ASCII only; bytes above 0x7F, as in UTF-8 text, pass unchanged.
char lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c; }

std::optional<std::uint16_t> defaultPort(std::string_view scheme) {
  if (scheme == "http" || scheme == "ws") return 80;
  if (scheme == "https" || scheme == "wss") return 443;
  if (scheme == "ftp") return 21;
  return std::nullopt;
}

// Special schemes treat a backslash like a slash and use the SpecialQuery set. All of them but
// file need a non-empty host.
bool isSpecialScheme(std::string_view scheme) {
  return scheme == "http" || scheme == "https" || scheme == "ws" || scheme == "wss" ||
         scheme == "ftp" || scheme == "file";
}

// The percent-encode sets, each one including the one before. Every byte above 0x7E is in
// all of them, so encoding UTF-8 byte by byte encodes whole code points.
enum class EncodeSet { C0Control, Fragment, Query, SpecialQuery, Path, Userinfo };

bool inSet(unsigned char b, EncodeSet set) {
  // Bytes outside printable ASCII are in every set. The cases below add each set's own characters,
  // the last three by recursing into the set they extend.
  if (b < 0x20 || b > 0x7E) return true;
  switch (set) {
    case EncodeSet::C0Control:
      return false;
    case EncodeSet::Fragment:
      return b == ' ' || b == '"' || b == '<' || b == '>' || b == '`';
    case EncodeSet::Query:
      return b == ' ' || b == '"' || b == '#' || b == '<' || b == '>';
    case EncodeSet::SpecialQuery:
      return inSet(b, EncodeSet::Query) || b == '\'';
    case EncodeSet::Path:
      return inSet(b, EncodeSet::Query) || b == '?' || b == '`' || b == '{' || b == '}';
    case EncodeSet::Userinfo:
      return inSet(b, EncodeSet::Path) || b == '/' || b == ':' || b == ';' || b == '=' ||
             b == '@' || (b >= '[' && b <= '^') || b == '|';
  }
  return true;
}

void percentEncode(std::string& out, unsigned char b, EncodeSet set) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  if (!inSet(b, set)) {
    out.push_back(static_cast<char>(b));
    return;
  }
  out.push_back('%');
  // Hex digits are upper-case: a space becomes "%20" and the byte 0xE4 becomes "%E4".
  out.push_back(kHex[b >> 4]);
  out.push_back(kHex[b & 0xF]);
}

std::string percentEncodeAll(std::string_view text, EncodeSet set) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) percentEncode(out, static_cast<unsigned char>(c), set);
  return out;
}

std::string percentDecode(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    // Only a '%' followed by two hex digits is decoded; "%zz" or a trailing "%4" stays as written.
    if (text[i] == '%' && i + 2 < text.size() && isHexDigit(text[i + 1]) &&
        isHexDigit(text[i + 2])) {
      out.push_back(static_cast<char>(hexValue(text[i + 1]) * 16 + hexValue(text[i + 2])));
      i += 2;
    } else {
      out.push_back(text[i]);
    }
  }
  return out;
}

// These are the bytes an opaque host may not contain; isForbiddenDomainByte refuses these for
// domains and more besides.
bool isForbiddenHostByte(unsigned char b) {
  switch (b) {
    case 0x00:
    case '\t':
    case '\n':
    case '\r':
    case ' ':
    case '#':
    case '/':
    case ':':
    case '<':
    case '>':
    case '?':
    case '@':
    case '[':
    case '\\':
    case ']':
    case '^':
    case '|':
      return true;
    default:
      return false;
  }
}

bool isForbiddenDomainByte(unsigned char b) {
  return isForbiddenHostByte(b) || b <= 0x1F || b == '%' || b == 0x7F;
}

// --- IPv4 -------------------------------------------------------------------------------

// One dotted part: decimal, "0x" hexadecimal or leading-zero octal. Values past 2^32 are
// kept saturated: every such part fails the range checks anyway.
std::optional<std::uint64_t> parseIpv4Number(std::string_view input) {
  if (input.empty()) return std::nullopt;
  int radix = 10;
  // A leading "0x" or "0X" selects hexadecimal and any other leading zero selects octal. So "0x1F"
  // is 31, "017" is 15, "08" fails on its 8, and a lone "0" stays decimal.
  if (input.size() >= 2 && input[0] == '0' && (input[1] == 'x' || input[1] == 'X')) {
    input.remove_prefix(2);
    radix = 16;
  } else if (input.size() >= 2 && input[0] == '0') {
    input.remove_prefix(1);
    radix = 8;
  }
  // A bare prefix such as "0x" is zero.
  if (input.empty()) return 0;
  // Saturating at 2^40 keeps value * 16 + 15 well inside 64 bits.
  constexpr std::uint64_t kSaturated = std::uint64_t{1} << 40;
  std::uint64_t value = 0;
  for (char c : input) {
    int digit = -1;
    if (radix == 16 && isHexDigit(c)) digit = hexValue(c);
    if (radix == 10 && isDigit(c)) digit = c - '0';
    if (radix == 8 && c >= '0' && c <= '7') digit = c - '0';
    if (digit < 0) return std::nullopt;
    value = std::min(kSaturated,
                     value * static_cast<std::uint64_t>(radix) + static_cast<std::uint64_t>(digit));
  }
  return value;
}

std::vector<std::string_view> splitDots(std::string_view text) {
  std::vector<std::string_view> parts;
  std::size_t start = 0;
  // Splits at every dot, so there is always at least one part: "" gives one empty part, and "a."
  // ends with an empty one.
  for (std::size_t i = 0; i <= text.size(); ++i) {
    if (i == text.size() || text[i] == '.') {
      parts.push_back(text.substr(start, i - start));
      start = i + 1;
    }
  }
  return parts;
}

bool endsInANumber(std::string_view domain) {
  auto parts = splitDots(domain);
  // One trailing empty label, from a final dot, is ignored. A domain made only of that empty part
  // is not a number.
  if (parts.back().empty()) {
    if (parts.size() == 1) return false;
    parts.pop_back();
  }
  const std::string_view last = parts.back();
  // An all-digit last label counts at once; any other counts only when it parses as an IPv4
  // number, as "0x7f" does.
  if (!last.empty() && std::all_of(last.begin(), last.end(), [](char c) { return isDigit(c); })) {
    return true;
  }
  return parseIpv4Number(last).has_value();
}

std::optional<Ipv4Host> parseIpv4(std::string_view input) {
  auto parts = splitDots(input);
  // Up to four parts are allowed, with one trailing dot. An empty part anywhere else fails in
  // parseIpv4Number.
  if (parts.back().empty() && parts.size() > 1) parts.pop_back();
  if (parts.size() > 4) return std::nullopt;
  std::vector<std::uint64_t> numbers;
  for (auto part : parts) {
    auto n = parseIpv4Number(part);
    if (!n) return std::nullopt;
    numbers.push_back(*n);
  }
  for (std::size_t i = 0; i + 1 < numbers.size(); ++i) {
    if (numbers[i] > 255) return std::nullopt;
  }
  const std::uint64_t limit = std::uint64_t{1} << (8 * (5 - numbers.size()));
  if (numbers.back() >= limit) return std::nullopt;
  std::uint64_t address = numbers.back();
  for (std::size_t i = 0; i + 1 < numbers.size(); ++i) {
    address += numbers[i] << (8 * (3 - i));
  }
  return Ipv4Host{static_cast<std::uint32_t>(address)};
}

// --- IPv6 -------------------------------------------------------------------------------

std::optional<Ipv6Host> parseIpv6(std::string_view input) {
  // Pieces are filled from left to right. compress holds the index just after a "::", and the
  // pieces read after it move to the end once the text is read. A leading colon must be the start
  // of "::".
  Ipv6Host host;
  auto& address = host.pieces;
  std::size_t pieceIndex = 0;
  std::optional<std::size_t> compress;
  std::size_t p = 0;
  const auto at = [&](std::size_t i) -> int {
    return i < input.size() ? static_cast<unsigned char>(input[i]) : kEof;
  };
  if (at(p) == ':') {
    if (at(p + 1) != ':') return std::nullopt;
    p += 2;
    ++pieceIndex;
    compress = pieceIndex;
  }
  while (at(p) != kEof) {
    if (pieceIndex == 8) return std::nullopt;
    if (at(p) == ':') {
      if (compress) return std::nullopt;
      ++p;
      ++pieceIndex;
      compress = pieceIndex;
      continue;
    }
    unsigned value = 0;
    int length = 0;
    while (length < 4 && isHexDigit(at(p))) {
      value = value * 16 + static_cast<unsigned>(hexValue(at(p)));
      ++p;
      ++length;
    }
    // A dot after up to four hex digits means those digits begin an embedded IPv4 address. The
    // pointer goes back to read them again as decimal, and two pieces must still be free.
    if (at(p) == '.') {
      // An IPv4 address in the last two pieces.
      if (length == 0) return std::nullopt;
      p -= static_cast<std::size_t>(length);
      if (pieceIndex > 6) return std::nullopt;
      int numbersSeen = 0;
      while (at(p) != kEof) {
        int ipv4Piece = -1;
        if (numbersSeen > 0) {
          if (at(p) == '.' && numbersSeen < 4) {
            ++p;
          } else {
            return std::nullopt;
          }
        }
        if (!isDigit(at(p))) return std::nullopt;
        while (isDigit(at(p))) {
          const int number = at(p) - '0';
          if (ipv4Piece == -1) {
            ipv4Piece = number;
          } else if (ipv4Piece == 0) {
            // A part that starts with 0 may have no more digits, so "01" is refused; each part
            // stays at most 255.
            return std::nullopt;
          } else {
            ipv4Piece = ipv4Piece * 10 + number;
          }
          if (ipv4Piece > 255) return std::nullopt;
          ++p;
        }
        // Two decimal parts fill one 16-bit piece, the first in the high byte, so "1.2" becomes
        // 0x0102.
        address[pieceIndex] = static_cast<std::uint16_t>(address[pieceIndex] * 0x100 + ipv4Piece);
        ++numbersSeen;
        if (numbersSeen == 2 || numbersSeen == 4) ++pieceIndex;
      }
      if (numbersSeen != 4) return std::nullopt;
      break;
    }
    // A colon that ends a piece must be followed by more text, so a trailing single ':' fails.
    if (at(p) == ':') {
      ++p;
      if (at(p) == kEof) return std::nullopt;
    } else if (at(p) != kEof) {
      return std::nullopt;
    }
    address[pieceIndex] = static_cast<std::uint16_t>(value);
    ++pieceIndex;
  }
  // The pieces after compress are swapped into the last slots, last first, leaving zeros behind
  // them. In "::1" the 1 sits at index 1 with compress 1, so one swap moves it to index 7.
  if (compress) {
    std::size_t swaps = pieceIndex - *compress;
    pieceIndex = 7;
    while (pieceIndex != 0 && swaps > 0) {
      std::swap(address[pieceIndex], address[*compress + swaps - 1]);
      --pieceIndex;
      --swaps;
    }
  } else if (pieceIndex != 8) {
    return std::nullopt;
  }
  return host;
}

std::string serializeIpv6(const Ipv6Host& host) {
  // The first longest run of two or more zero pieces becomes "::".
  std::optional<std::size_t> compress;
  // Starting at 1 with a strict comparison means a lone zero piece is never compressed, and the
  // first of two equally long runs wins.
  std::size_t bestLength = 1;
  for (std::size_t i = 0; i < 8;) {
    if (host.pieces[i] != 0) {
      ++i;
      continue;
    }
    std::size_t end = i;
    while (end < 8 && host.pieces[end] == 0) ++end;
    if (end - i > bestLength) {
      bestLength = end - i;
      compress = i;
    }
    i = end;
  }
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out;
  bool ignore0 = false;
  for (std::size_t i = 0; i < 8; ++i) {
    if (ignore0 && host.pieces[i] == 0) continue;
    ignore0 = false;
    if (compress == i) {
      // At the run, the previous piece has already written its ':', so only one more is added,
      // except at index 0. The zeros of the run are then skipped, so pieces 1,0,0,0,0,0,0,0 give
      // "1::".
      out += i == 0 ? "::" : ":";
      ignore0 = true;
      continue;
    }
    const unsigned piece = host.pieces[i];
    bool started = false;
    // Lower-case hex without leading zeros; a zero piece outside the run prints "0".
    for (int shift = 12; shift >= 0; shift -= 4) {
      const unsigned digit = (piece >> shift) & 0xF;
      if (digit != 0 || started || shift == 0) {
        out.push_back(kHex[digit]);
        started = true;
      }
    }
    if (i != 7) out.push_back(':');
  }
  return out;
}

// --- Domains ----------------------------------------------------------------------------

bool isAscii(std::string_view text) {
  return std::all_of(text.begin(), text.end(),
                     [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

bool startsWithAcePrefix(std::string_view label) {
  return label.size() >= 4 && lower(label[0]) == 'x' && lower(label[1]) == 'n' && label[2] == '-' &&
         label[3] == '-';
}

// One label through UTS #46 ToASCII (non-transitional). ASCII labels without the ACE prefix
// map to their lower case (with the standard's flags every other ASCII character maps to
// itself); others go to libidn2, which maps, normalises and checks them.
std::optional<std::string> labelToAscii(std::string_view label) {
  if (isAscii(label) && !startsWithAcePrefix(label)) {
    std::string out(label);
    for (char& c : out) c = lower(c);
    return out;
  }
  // The copy gives libidn2 the NUL-terminated string it reads.
  const std::string input(label);
  char* converted = nullptr;
  const int rc = idn2_lookup_u8(reinterpret_cast<const std::uint8_t*>(input.c_str()),
                                reinterpret_cast<std::uint8_t**>(&converted), IDN2_NONTRANSITIONAL);
  // The deleter runs only when libidn2 stored a buffer, and it frees that buffer on every return
  // below.
  const std::unique_ptr<char, decltype(&idn2_free)> owned(converted, &idn2_free);
  if (rc != IDN2_OK || converted == nullptr) return std::nullopt;
  return std::string(converted);
}

std::optional<std::string> domainToAscii(std::string_view domain) {
  // The ideographic and full-width full stops separate labels like ".".
  std::string dotted;
  dotted.reserve(domain.size());
  for (std::size_t i = 0; i < domain.size(); ++i) {
    const std::string_view rest = domain.substr(i);
    if (rest.starts_with("\xE3\x80\x82") || rest.starts_with("\xEF\xBC\x8E") ||
        rest.starts_with("\xEF\xBD\xA1")) {
      dotted.push_back('.');
      // The matched full stop is three bytes long; this step and the loop's own step skip all of
      // them.
      i += 2;
    } else {
      dotted.push_back(domain[i]);
    }
  }
  std::string out;
  bool first = true;
  for (auto label : splitDots(dotted)) {
    if (!first) out.push_back('.');
    first = false;
    // Empty labels add nothing but keep their dots, so "a." stays "a." and "a..b" keeps both dots.
    if (label.empty()) continue;
    auto ascii = labelToAscii(label);
    if (!ascii) return std::nullopt;
    out += *ascii;
  }
  // Only an empty domain is still empty here.
  if (out.empty()) return std::nullopt;
  // labelToAscii's ASCII path checks nothing, so forbidden bytes are caught on the joined result;
  // the space in "exa mple.com" fails here.
  for (char c : out) {
    if (isForbiddenDomainByte(static_cast<unsigned char>(c))) return std::nullopt;
  }
  return out;
}

std::optional<Host> parseHost(std::string_view input, bool isOpaque) {
  if (!input.empty() && input.front() == '[') {
    // Bracketed text is only ever read as IPv6; "[::1" without its ']' fails.
    if (input.back() != ']' || input.size() < 2) return std::nullopt;
    auto v6 = parseIpv6(input.substr(1, input.size() - 2));
    if (!v6) return std::nullopt;
    return Host{*v6};
  }
  // Non-special schemes keep the host opaque. Forbidden bytes fail, and the rest is encoded only
  // for controls and non-ASCII bytes.
  if (isOpaque) {
    for (char c : input) {
      if (isForbiddenHostByte(static_cast<unsigned char>(c))) return std::nullopt;
    }
    return Host{NamedHost{percentEncodeAll(input, EncodeSet::C0Control)}};
  }
  // Percent-escapes are decoded before IDNA, and the decoded bytes must be valid UTF-8.
  const std::string domain = percentDecode(input);
  if (!wellFormedUtf8(domain)) return std::nullopt;
  auto ascii = domainToAscii(domain);
  if (!ascii) return std::nullopt;
  if (endsInANumber(*ascii)) {
    auto v4 = parseIpv4(*ascii);
    if (!v4) return std::nullopt;
    return Host{*v4};
  }
  return Host{NamedHost{std::move(*ascii)}};
}

// --- Paths ------------------------------------------------------------------------------

bool equalsIgnoreCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (lower(a[i]) != lower(b[i])) return false;
  }
  return true;
}

// Buffers come from the Path state, which keeps '%' as written, so the escaped forms of '.' are
// matched here, ignoring case.
bool isSingleDot(std::string_view s) { return s == "." || equalsIgnoreCase(s, "%2e"); }
bool isDoubleDot(std::string_view s) {
  return s == ".." || equalsIgnoreCase(s, ".%2e") || equalsIgnoreCase(s, "%2e.") ||
         equalsIgnoreCase(s, "%2e%2e");
}

// Here the second character may also be '|'; a normalized drive letter needs ':'.
bool isWindowsDriveLetter(std::string_view s) {
  return s.size() == 2 && isAlpha(s[0]) && (s[1] == ':' || s[1] == '|');
}
bool isNormalizedWindowsDriveLetter(std::string_view s) {
  return isWindowsDriveLetter(s) && s[1] == ':';
}

void shortenPath(Url& url) {
  // ".." never removes a file URL's lone drive letter such as "C:"; the path is left as it is.
  if (url.scheme == "file" && url.path.size() == 1 && isNormalizedWindowsDriveLetter(url.path[0])) {
    return;
  }
  if (!url.path.empty()) url.path.pop_back();
}

enum class State {
  SchemeStart,
  Scheme,
  SpecialAuthoritySlashes,
  SpecialAuthorityIgnoreSlashes,
  PathOrAuthority,
  Authority,
  Host,
  Port,
  File,
  FileSlash,
  FileHost,
  PathStart,
  Path,
  OpaquePath,
  Query,
  Fragment,
};

std::string preprocess(std::string_view input) {
  std::size_t begin = 0;
  std::size_t end = input.size();
  while (begin < end && static_cast<unsigned char>(input[begin]) <= 0x20) ++begin;
  while (end > begin && static_cast<unsigned char>(input[end - 1]) <= 0x20) --end;
  std::string out;
  out.reserve(end - begin);
  for (std::size_t i = begin; i < end; ++i) {
    if (input[i] != '\t' && input[i] != '\n' && input[i] != '\r') out.push_back(input[i]);
  }
  return out;
}

}  // namespace

bool Url::special() const { return isSpecialScheme(scheme); }

std::optional<Url> parseUrl(std::string_view raw) {
  const std::string input = preprocess(raw);
  Url url;
  State state = State::SchemeStart;
  // buffer collects the text of the component being read; each state that hands its text on clears
  // it.
  std::string buffer;
  // atSignSeen marks a finished userinfo, passwordTokenSeen the ':' between username and password,
  // and insideBrackets a '[' not yet closed, so a ':' inside it is not a port separator.
  bool atSignSeen = false;
  bool insideBrackets = false;
  bool passwordTokenSeen = false;

  // The pointer may step back below zero (the standard's "decrease pointer by 1" before the
  // first character), so it is signed.
  const auto size = static_cast<std::ptrdiff_t>(input.size());
  for (std::ptrdiff_t pointer = 0;; ++pointer) {
    const int c = pointer < size
                      ? static_cast<unsigned char>(input[static_cast<std::size_t>(pointer)])
                      : kEof;
    // The text after the current character; it is empty at the last character and past it.
    const auto remaining = [&]() -> std::string_view {
      if (pointer + 1 >= size) return {};
      return std::string_view(input).substr(static_cast<std::size_t>(pointer + 1));
    };
    // Read on each step, because the scheme is only set part way through the input.
    const bool special = url.special();

    switch (state) {
      case State::SchemeStart:
        if (isAlpha(c)) {
          buffer.push_back(lower(static_cast<char>(c)));
          state = State::Scheme;
        } else {
          return std::nullopt;  // no scheme, and there is no base URL to resolve against
        }
        break;

      case State::Scheme:
        // Scheme characters are lower-cased as they arrive. Anything else before a ':' fails, so
        // "example.com/v1" fails at its '/'.
        if (isAlpha(c) || isDigit(c) || c == '+' || c == '-' || c == '.') {
          buffer.push_back(lower(static_cast<char>(c)));
        } else if (c == ':') {
          url.scheme = std::move(buffer);
          buffer.clear();
          if (url.scheme == "file") {
            state = State::File;
          } else if (url.special()) {
            state = State::SpecialAuthoritySlashes;
          } else if (remaining().starts_with('/')) {
            state = State::PathOrAuthority;
            ++pointer;
          } else {
            url.opaquePath = true;
            url.path.assign(1, std::string());
            state = State::OpaquePath;
          }
        } else {
          return std::nullopt;
        }
        break;

      case State::SpecialAuthoritySlashes:
        if (c == '/' && remaining().starts_with('/')) {
          ++pointer;
        } else {
          --pointer;
        }
        state = State::SpecialAuthorityIgnoreSlashes;
        break;

      case State::SpecialAuthorityIgnoreSlashes:
        if (c != '/' && c != '\\') {
          state = State::Authority;
          --pointer;
        }
        break;

      case State::PathOrAuthority:
        if (c == '/') {
          state = State::Authority;
        } else {
          state = State::Path;
          --pointer;
        }
        break;

      case State::Authority:
        if (c == '@') {
          // A second '@' shows that the first belonged to the userinfo, so it is kept as "%40":
          // "a@b@h" has username "a%40b".
          if (atSignSeen) buffer.insert(0, "%40");
          atSignSeen = true;
          for (char b : buffer) {
            // Only the first ':' splits username from password; later ones are encoded into the
            // password as "%3A".
            if (b == ':' && !passwordTokenSeen) {
              passwordTokenSeen = true;
              continue;
            }
            percentEncode(passwordTokenSeen ? url.password : url.username,
                          static_cast<unsigned char>(b), EncodeSet::Userinfo);
          }
          buffer.clear();
        } else if (c == kEof || c == '/' || c == '?' || c == '#' || (special && c == '\\')) {
          if (atSignSeen && buffer.empty()) return std::nullopt;
          // Rewinds to the start of the collected text so the Host state reads it again. In "h/"
          // the pointer goes back to one before 'h', and the loop's step lands on it.
          pointer -= static_cast<std::ptrdiff_t>(buffer.size()) + 1;
          buffer.clear();
          state = State::Host;
        } else {
          buffer.push_back(static_cast<char>(c));
        }
        break;

      case State::Host:
        if (c == ':' && !insideBrackets) {
          if (buffer.empty()) return std::nullopt;
          auto host = parseHost(buffer, !special);
          if (!host) return std::nullopt;
          url.host = std::move(*host);
          buffer.clear();
          state = State::Port;
        } else if (c == kEof || c == '/' || c == '?' || c == '#' || (special && c == '\\')) {
          --pointer;
          if (special && buffer.empty()) return std::nullopt;
          auto host = parseHost(buffer, !special);
          if (!host) return std::nullopt;
          url.host = std::move(*host);
          buffer.clear();
          state = State::PathStart;
        } else {
          if (c == '[') insideBrackets = true;
          if (c == ']') insideBrackets = false;
          buffer.push_back(static_cast<char>(c));
        }
        break;

      case State::Port:
        if (isDigit(c)) {
          buffer.push_back(static_cast<char>(c));
        } else if (c == kEof || c == '/' || c == '?' || c == '#' || (special && c == '\\')) {
          if (!buffer.empty()) {
            std::uint32_t port = 0;
            for (char d : buffer) {
              port = port * 10 + static_cast<std::uint32_t>(d - '0');
              // This is checked per digit, so a long run of digits cannot wrap; "65536" fails at
              // its last digit.
              if (port > 65535) return std::nullopt;
            }
            if (defaultPort(url.scheme) == port) {
              url.port.reset();
            } else {
              url.port = static_cast<std::uint16_t>(port);
            }
            buffer.clear();
          }
          state = State::PathStart;
          --pointer;
        } else {
          return std::nullopt;
        }
        break;

      case State::File:
        // A file URL gets an empty host unless FileHost reads one.
        url.host = Host{NamedHost{}};
        if (c == '/' || c == '\\') {
          state = State::FileSlash;
        } else {
          state = State::Path;
          --pointer;
        }
        break;

      case State::FileSlash:
        if (c == '/' || c == '\\') {
          state = State::FileHost;
        } else {
          state = State::Path;
          --pointer;
        }
        break;

      case State::FileHost:
        if (c == kEof || c == '/' || c == '\\' || c == '?' || c == '#') {
          --pointer;
          if (isWindowsDriveLetter(buffer)) {
            // The drive letter stays in the buffer and becomes the first path segment.
            state = State::Path;
          } else if (buffer.empty()) {
            url.host = Host{NamedHost{}};
            state = State::PathStart;
          } else {
            auto host = parseHost(buffer, false);
            if (!host) return std::nullopt;
            // The host "localhost" is stored as the empty host.
            if (auto* named = std::get_if<NamedHost>(&*host); named && named->text == "localhost") {
              named->text.clear();
            }
            url.host = std::move(*host);
            buffer.clear();
            state = State::PathStart;
          }
        } else {
          buffer.push_back(static_cast<char>(c));
        }
        break;

      case State::PathStart:
        if (special) {
          state = State::Path;
          if (c != '/' && c != '\\') --pointer;
        } else if (c == '?') {
          url.query = std::string();
          state = State::Query;
        } else if (c == '#') {
          url.fragment = std::string();
          state = State::Fragment;
        } else if (c != kEof) {
          state = State::Path;
          if (c != '/') --pointer;
        }
        break;

      case State::Path:
        if (c == kEof || c == '/' || (special && c == '\\') || c == '?' || c == '#') {
          const bool slash = c == '/' || (special && c == '\\');
          // ".." drops the last segment and "." adds nothing; either one at the end of the path
          // leaves an empty segment. So "/a/.." becomes "/", and "/v1/./chat/../messages" becomes
          // "/v1/messages".
          if (isDoubleDot(buffer)) {
            shortenPath(url);
            if (!slash) url.path.emplace_back();
          } else if (isSingleDot(buffer) && !slash) {
            url.path.emplace_back();
          } else if (!isSingleDot(buffer)) {
            // The first segment "C|" of a file path is stored as "C:".
            if (url.scheme == "file" && url.path.empty() && isWindowsDriveLetter(buffer)) {
              buffer[1] = ':';
            }
            url.path.push_back(buffer);
          }
          buffer.clear();
          if (c == '?') {
            url.query = std::string();
            state = State::Query;
          } else if (c == '#') {
            url.fragment = std::string();
            state = State::Fragment;
          }
        } else {
          // Every other character is encoded byte by byte with the Path set, so "a b" gives
          // "a%20b".
          percentEncode(buffer, static_cast<unsigned char>(c), EncodeSet::Path);
        }
        break;

      case State::OpaquePath:
        if (c == '?') {
          url.query = std::string();
          state = State::Query;
        } else if (c == '#') {
          url.fragment = std::string();
          state = State::Fragment;
        } else if (c != kEof) {
          // Opaque path characters are encoded only for controls and non-ASCII bytes.
          percentEncode(url.path[0], static_cast<unsigned char>(c), EncodeSet::C0Control);
        }
        break;

      case State::Query:
        if (c == '#' || c == kEof) {
          // The query is encoded only when it ends. '"' becomes "%22" in every scheme, and special
          // schemes also encode the single quote.
          for (char b : buffer) {
            percentEncode(*url.query, static_cast<unsigned char>(b),
                          special ? EncodeSet::SpecialQuery : EncodeSet::Query);
          }
          buffer.clear();
          if (c == '#') {
            url.fragment = std::string();
            state = State::Fragment;
          }
        } else {
          buffer.push_back(static_cast<char>(c));
        }
        break;

      case State::Fragment:
        if (c != kEof) {
          percentEncode(*url.fragment, static_cast<unsigned char>(c), EncodeSet::Fragment);
        }
        break;
    }
    // A state that stepped back at the end runs again on the last character.
    if (pointer >= size) break;
  }
  return url;
}

std::string serializeHost(const Host& host) {
  if (const auto* named = std::get_if<NamedHost>(&host)) return named->text;
  if (const auto* v4 = std::get_if<Ipv4Host>(&host)) {
    std::string out;
    for (int shift = 24; shift >= 0; shift -= 8) {
      out += std::to_string((v4->address >> shift) & 0xFF);
      if (shift != 0) out.push_back('.');
    }
    return out;
  }
  return "[" + serializeIpv6(std::get<Ipv6Host>(host)) + "]";
}

std::string serialize(const Url& url) {
  std::string out = url.scheme + ":";
  if (url.host) {
    out += "//";
    // Userinfo is written only when one of its parts is non-empty, and the ':' only with a
    // password.
    if (!url.username.empty() || !url.password.empty()) {
      out += url.username;
      if (!url.password.empty()) out += ":" + url.password;
      out += "@";
    }
    out += serializeHost(*url.host);
    // A port equal to the default was already dropped, so any stored port is printed.
    if (url.port) out += ":" + std::to_string(*url.port);
  }
  if (url.opaquePath) {
    out += url.path[0];
  } else {
    // With no host, a path starting with an empty segment would serialize as "//" and read back as
    // an authority; the "/." in front keeps it a path.
    if (!url.host && url.path.size() > 1 && url.path[0].empty()) out += "/.";
    for (const auto& segment : url.path) out += "/" + segment;
  }
  // A query or fragment that is present but empty still writes its '?' or '#'.
  if (url.query) out += "?" + *url.query;
  if (url.fragment) out += "#" + *url.fragment;
  return out;
}

}  // namespace quillo::model
