#pragma once
// The results memo's text as the viewer saves and counts it. The memo separates its
// lines by LF; every appended report line ends with a line break, so a memo holding the
// lines "a" and "b" reads "a\nb\n". Texts are UTF-8.
#include <string>
#include <string_view>

// The bytes of the results file before encoding: each LF that does not already follow a
// CR becomes CR LF; everything else, lone CRs included, is kept as it stands, and
// nothing is added.
std::string TextForSave(std::string_view text);

// Number of lines the memo holds: each line break ends a line, and text after the last
// break is one more line. "" -> 0, "a" -> 1, "a\n" -> 1, "a\n\n" -> 2.
int MemoLineCount(std::string_view text);

// What the line-append operation inserts at the end of a memo holding `text` to add
// `line` as one whole line: a line break first when the text does not end with one.
std::string AppendedLineText(std::string_view text, std::string_view line);

// A document's raw text (as a text cursor's selection gives it) turned into plain text:
// paragraph and line separators (U+2029, U+2028) become LF, no-break spaces (U+00A0) blanks.
std::u32string PlainFromDocumentText(std::u32string_view raw);
