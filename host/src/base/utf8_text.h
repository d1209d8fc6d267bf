#pragma once
// UTF-8 text from outside (child processes, the page, a PLC, the keyring): the project's one UTF-8 decoder and
// encoder, repairing invalid sequences and trimming white space. Well-formed means Unicode's definition: no overlong
// forms, no surrogates, nothing past U+10FFFF.
//
// World: pure functions, any thread.
#include <optional>
#include <string>
#include <string_view>

namespace zelmo {

// Decodes the well-formed code point that starts at s[i] and moves i past it; nullopt (i unchanged) when the bytes
// there are not a well-formed sequence.
std::optional<char32_t> next_code_point(std::string_view s, std::size_t& i);
bool is_valid_utf8(std::string_view bytes);
// Appends a Unicode scalar value (not a surrogate, at most U+10FFFF) as UTF-8.
void append_utf8(std::string& out, char32_t code_point);

// Invalid UTF-8 sequences become U+FFFD.
std::string repair_utf8(std::string_view bytes);
// Removes leading and trailing Unicode white space (every White_Space code point, not only blanks).
std::string_view trim_unicode_space(std::string_view utf8);

}  // namespace zelmo
