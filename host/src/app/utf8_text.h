#pragma once
// UTF-8 text from outside (child processes, the page): repairing invalid sequences and trimming white space.
//
// World: pure functions, any thread.
#include <string>
#include <string_view>

namespace zelmo {

// Invalid UTF-8 sequences become U+FFFD.
std::string repair_utf8(std::string_view bytes);
// Removes leading and trailing Unicode white space (every White_Space code point, not only blanks).
std::string_view trim_unicode_space(std::string_view utf8);

}  // namespace zelmo
