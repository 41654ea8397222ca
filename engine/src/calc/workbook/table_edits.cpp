#include "calc/workbook/table_edits.h"

#include "calc/formula/tokenizer.h"

namespace tovals::calc::workbook {
namespace {

// A column name as written inside brackets: ' escapes the next character.
std::string unescapeColumn(std::string_view text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\'' && i + 1 < text.size()) ++i;
    out.push_back(text[i]);
  }
  return out;
}

std::string escapeColumn(std::string_view name) {
  std::string out;
  for (char c : name) {
    if (c == '[' || c == ']' || c == '#' || c == '\'' || c == '@') out.push_back('\'');
    out.push_back(c);
  }
  return out;
}

// The "[...]" part with renamed columns: every innermost bracket holds one item, "@" marking this row.
std::string renameColumns(std::string_view bracket, const std::vector<std::pair<std::string, std::string>>& columns) {
  std::string out;
  std::size_t i = 0;
  while (i < bracket.size()) {
    if (bracket[i] == '\'' && i + 1 < bracket.size()) {
      out.append(bracket.substr(i, 2));
      i += 2;
      continue;
    }
    if (bracket[i] != '[') {
      out.push_back(bracket[i++]);
      continue;
    }
    // An innermost item runs to the next unescaped "]" unless another "[" opens first.
    std::size_t end = i + 1;
    bool innermost = true;
    while (end < bracket.size() && bracket[end] != ']') {
      if (bracket[end] == '\'') ++end;
      else if (bracket[end] == '[') {
        innermost = false;
        break;
      }
      ++end;
    }
    if (!innermost || end >= bracket.size()) {
      out.push_back(bracket[i++]);
      continue;
    }
    std::string_view item = bracket.substr(i + 1, end - i - 1);
    std::string lead;
    if (!item.empty() && item.front() == '@') {
      lead = "@";
      item.remove_prefix(1);
    }
    const std::string upper = upperName(unescapeColumn(item));
    std::string written(item);
    if (!item.empty() && item.front() != '#') {
      for (const auto& [from, to] : columns) {
        if (upperName(from) == upper) written = escapeColumn(to);
      }
    }
    out += "[" + lead + written + "]";
    i = end + 1;
  }
  return out;
}

}  // namespace

std::string renameTableInFormula(std::string_view text, CellPosition at, const TableRename& rename) {
  if (!rename.table) return std::string(text);
  const std::size_t skip = !text.empty() && text.front() == '=' ? 1 : 0;
  const std::string_view body = text.substr(skip);
  const TokenizeResult tokens = tokenize(body);
  if (!tokens.error.empty()) return std::string(text);
  const TableRecord& table = *rename.table;
  const bool inside = at.sheet == table.sheet && at.row >= table.row1 && at.row <= table.row2 && at.column >= table.column1 &&
                      at.column <= table.column2;
  std::string out(text.substr(0, skip));
  std::size_t copied = 0;
  for (const Token& token : tokens.tokens) {
    if (token.kind != TokenKind::Table) continue;
    const bool named = !token.text.empty();
    if (named ? upperName(token.text) != table.upper && upperName(token.text) != table.upperAltName : !inside) continue;
    const std::size_t length = token.text.size() + token.bracket.size();
    out.append(body.substr(copied, token.position - copied));
    if (rename.name.empty()) {
      out += "#REF!";
    } else {
      if (named) out += rename.name;
      out += renameColumns(token.bracket, rename.columns);
    }
    copied = token.position + length;
  }
  out.append(body.substr(copied));
  return out;
}

}  // namespace tovals::calc::workbook
