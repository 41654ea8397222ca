#pragma once
// Checks on XML fragments the snapshot carries verbatim (a table's start-tag attributes and body, the
// sheet-protection attributes), so that a damaged fragment is replaced instead of breaking the part.
#include <string_view>
#include <vector>

namespace tovals::xlsxwrite {

struct RawAttribute {
    std::string_view name;
    std::string_view value;  // between the quotes, undecoded
    std::string_view text;   // the whole `name="value"`
};

// Splits a start tag's attribute text (leading and separating white space allowed) into attributes.
// False when it is anything else: a stray character, a missing quote, a `<` or a bare `&` in a value,
// or a name given twice.
bool parseRawAttributes(std::string_view text, std::vector<RawAttribute>& out);

// True when the text is well-formed element content: balanced tags with clean attributes, text
// without a bare `&` or `<`; comments, CDATA sections and processing instructions allowed.
bool isWellFormedFragment(std::string_view text);

}  // namespace tovals::xlsxwrite
