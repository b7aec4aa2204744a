// File: escape.h
//
// Escaping of report texts for the two document forms. Every function is total: any UTF-8
// input gives output that cannot change the structure of the document it is placed in.
#pragma once

#include <string>
#include <string_view>

namespace quillo::report {

// & < > " ' → &amp; &lt; &gt; &quot; &#39;
std::string escapeHtml(std::string_view text);

// One line of Markdown that shows `text` literally: runs of whitespace (line breaks included)
// become one space, the five HTML-special characters become references, and each of
// \ ` * _ [ ] ~ | # gets a backslash.
std::string escapeMarkdownInline(std::string_view text);

// `text` unchanged between two fence lines. The fence is one backtick longer than the longest
// backtick run inside, and at least three, so no line of the text can close it.
std::string markdownBlock(std::string_view text);

}  // namespace quillo::report
