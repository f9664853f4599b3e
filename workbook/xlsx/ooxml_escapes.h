// SPDX-License-Identifier: MIT
#pragma once

#include <string>
#include <string_view>

namespace parvane {

// Appends `text` with the _xHHHH_ escapes spreadsheet writers use for characters XML cannot
// carry (_x000D_ for a carriage return) turned back into UTF-8; "_x005F_" stands for an
// underscore, so "_x005F_x0041_" reads "_x0041_". A UTF-16 surrogate pair written as two
// escapes makes one character; a lone surrogate becomes U+FFFD.
void AppendUnescapedText(std::string_view text, std::string& out);

}  // namespace parvane
