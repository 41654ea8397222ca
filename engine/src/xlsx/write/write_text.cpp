/*
 * Builds an A1 reference by shifting both zero-based indexes up by one.
 */
#include "xlsx/write/write_text.h"

#include "tovals/text/a1.h"

namespace tovals::xlsxwrite {

void appendCellRef(std::string& out, long long row0, long long col0) {
    appendColumnLetters(out, col0 + 1);
    appendInt(out, row0 + 1);
}

}  // namespace tovals::xlsxwrite
