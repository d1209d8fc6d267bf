#include "shell/sql/bounded_functions.h"

#include <sqlite3.h>
#include <string.h>

#include <algorithm>
#include <cstdint>
#include <string>

namespace zelmo::shell::sql {

namespace {

// instr(X, Y): 1 + the characters (for two blobs: bytes) before the first Y in X, 0 when there is none, 1 for an
// empty Y, null when either is null. A blob beside a text is read as text, as SQLite's own instr() does.
void instr(sqlite3_context* context, int, sqlite3_value** argv) {
    const int haystack_type = sqlite3_value_type(argv[0]);
    const int needle_type = sqlite3_value_type(argv[1]);
    if (haystack_type == SQLITE_NULL || needle_type == SQLITE_NULL) return;
    const bool text = haystack_type != SQLITE_BLOB || needle_type != SQLITE_BLOB;
    auto bytes_of = [&](sqlite3_value* v) -> std::pair<const unsigned char*, std::size_t> {
        const void* data = text ? static_cast<const void*>(sqlite3_value_text(v)) : sqlite3_value_blob(v);
        return {static_cast<const unsigned char*>(data), static_cast<std::size_t>(sqlite3_value_bytes(v))};
    };
    auto [haystack, haystack_size] = bytes_of(argv[0]);
    auto [needle, needle_size] = bytes_of(argv[1]);
    if (needle_size == 0) return sqlite3_result_int(context, 1);
    if (!needle || (haystack_size && !haystack)) return sqlite3_result_error_nomem(context);
    if (needle_size > haystack_size) return sqlite3_result_int(context, 0);
    auto continuation = [](unsigned char b) { return (b & 0xc0) == 0x80; };
    // A text is searched at the start of each character (and at its first byte, whatever that is); a needle that
    // begins inside a character can only be found there.
    if (text && continuation(needle[0]))
        return sqlite3_result_int(context, memcmp(haystack, needle, needle_size) == 0 ? 1 : 0);
    const void* found = memmem(haystack, haystack_size, needle, needle_size);
    if (!found) return sqlite3_result_int(context, 0);
    const auto at = static_cast<std::size_t>(static_cast<const unsigned char*>(found) - haystack);
    sqlite3_int64 position = 1;
    if (!text) {
        position += static_cast<sqlite3_int64>(at);
    } else {
        for (std::size_t i = 1; i <= at; ++i)
            if (!continuation(haystack[i])) ++position;
    }
    sqlite3_result_int64(context, position);
}

// replace(X, Y, Z): X with each Y, from the left and not overlapping, replaced by Z, as text; X itself when Y is
// empty or begins with a zero byte; null when any of them is null.
void replace(sqlite3_context* context, int, sqlite3_value** argv) {
    auto* text = reinterpret_cast<const char*>(sqlite3_value_text(argv[0]));
    if (!text) return;
    const auto text_size = static_cast<std::size_t>(sqlite3_value_bytes(argv[0]));
    auto* pattern = reinterpret_cast<const char*>(sqlite3_value_text(argv[1]));
    if (!pattern) return;
    if (!pattern[0]) return sqlite3_result_value(context, argv[0]);
    const auto pattern_size = static_cast<std::size_t>(sqlite3_value_bytes(argv[1]));
    auto* replacement = reinterpret_cast<const char*>(sqlite3_value_text(argv[2]));
    if (!replacement) return;
    const auto replacement_size = static_cast<std::size_t>(sqlite3_value_bytes(argv[2]));
    auto& self = *static_cast<bounded_functions*>(sqlite3_user_data(context));
    const auto limit = static_cast<std::size_t>(self.length_limit());
    std::string out;
    std::size_t from = 0;
    while (from < text_size) {
        const void* found = memmem(text + from, text_size - from, pattern, pattern_size);
        if (!found) break;
        const auto at = static_cast<std::size_t>(static_cast<const char*>(found) - text);
        if (out.size() + (at - from) + replacement_size > limit) return sqlite3_result_error_toobig(context);
        out.append(text + from, at - from).append(replacement, replacement_size);
        from = at + pattern_size;
    }
    if (out.size() + (text_size - from) > limit) return sqlite3_result_error_toobig(context);
    out.append(text + from, text_size - from);
    sqlite3_result_text64(context, out.data(), out.size(), SQLITE_TRANSIENT, SQLITE_UTF8);
}

// The characters that the widths and precisions of a printf() format ask for, read as SQLite's printf() reads them
// (from the format, and from the arguments that "*" takes): the padding of every conversion, and the digits or
// repeats that a precision asks of a number or of %c (of a text, a precision only takes less). Stops where SQLite
// stops: at a conversion it does not know.
std::uint64_t asked_characters(const char* format, int count, sqlite3_value** args) {
    int used = 0;
    auto next_int = [&]() -> int { return used < count ? static_cast<int>(sqlite3_value_int64(args[used++])) : 0; };
    std::uint64_t asked = 0;
    for (const char* fmt = format; *fmt; ++fmt) {
        if (*fmt != '%') continue;
        char c = *++fmt;
        if (!c) break;
        std::int64_t width = 0;
        std::int64_t precision = -1;
        bool done = false;
        do {
            switch (c) {
            case '-':
            case '+':
            case ' ':
            case '#':
            case '!':
            case '0':
            case ',': break;
            case 'l':
                c = *++fmt;
                if (c == 'l') c = *++fmt;
                done = true;
                break;
            case '1':
            case '2':
            case '3':
            case '4':
            case '5':
            case '6':
            case '7':
            case '8':
            case '9': {
                unsigned wx = static_cast<unsigned>(c - '0');
                while ((c = *++fmt) >= '0' && c <= '9') wx = wx * 10 + static_cast<unsigned>(c - '0');
                width = wx & 0x7fffffff;
                if (c != '.' && c != 'l')
                    done = true;
                else
                    --fmt;
                break;
            }
            case '*': {
                const int w = next_int();
                width = w >= 0 ? w : w >= -2147483647 ? -static_cast<std::int64_t>(w) : 0;
                if ((c = fmt[1]) != '.' && c != 'l') {
                    c = *++fmt;
                    done = true;
                }
                break;
            }
            case '.': {
                c = *++fmt;
                if (c == '*') {
                    const int p = next_int();
                    precision = p >= 0 ? p : p >= -2147483647 ? -static_cast<std::int64_t>(p) : -1;
                    c = *++fmt;
                } else {
                    unsigned px = 0;
                    while (c >= '0' && c <= '9') {
                        px = px * 10 + static_cast<unsigned>(c - '0');
                        c = *++fmt;
                    }
                    precision = px & 0x7fffffff;
                }
                if (c == 'l')
                    --fmt;
                else
                    done = true;
                break;
            }
            default: done = true;
            }
        } while (!done && (c = *++fmt) != 0);
        if (!c) break;
        switch (c) {
        case 'd':
        case 'i':
        case 'u':
        case 'x':
        case 'X':
        case 'o':
        case 'p':
        case 'r':
        case 'f':
        case 'e':
        case 'E':
        case 'g':
        case 'G':
        case 'c':
            ++used;
            asked +=
                static_cast<std::uint64_t>(width) + static_cast<std::uint64_t>(std::max<std::int64_t>(precision, 0));
            break;
        case 's':
        case 'z':
        case 'q':
        case 'Q':
        case 'w':
            ++used;
            asked += static_cast<std::uint64_t>(width);
            break;
        case '%': asked += static_cast<std::uint64_t>(width); break;
        case 'n': break;
        default: return asked;  // SQLite's printf() ends here too
        }
    }
    return asked;
}

void printf_function(sqlite3_context* context, int argc, sqlite3_value** argv) {
    auto& self = *static_cast<bounded_functions*>(sqlite3_user_data(context));
    const char* format = argc >= 1 ? reinterpret_cast<const char*>(sqlite3_value_text(argv[0])) : nullptr;
    if (!format) return;  // null, as SQLite's own
    if (asked_characters(format, argc - 1, argv + 1) > static_cast<std::uint64_t>(self.length_limit()))
        return sqlite3_result_error_toobig(context);
    sqlite3_stmt* formatter = self.formatter(argc);
    if (!formatter) return sqlite3_result_error_nomem(context);
    for (int i = 0; i < argc; ++i) sqlite3_bind_value(formatter, i + 1, argv[i]);
    const int rc = sqlite3_step(formatter);
    if (rc != SQLITE_ROW) {
        sqlite3_result_error(context, sqlite3_errmsg(sqlite3_db_handle(formatter)), -1);
        sqlite3_result_error_code(context, rc);
    } else if (sqlite3_column_type(formatter, 0) == SQLITE_NULL) {
        // SQLite's printf() answers null when the text grew past the length limit.
        sqlite3_result_error_toobig(context);
    } else {
        sqlite3_result_value(context, sqlite3_column_value(formatter, 0));
    }
    sqlite3_reset(formatter);
    sqlite3_clear_bindings(formatter);
}

}  // namespace

bounded_functions::~bounded_functions() {
    for (auto& [count, statement] : formatters_) sqlite3_finalize(statement);
    sqlite3_close_v2(formatter_db_);
}

int bounded_functions::install(sqlite3* db) {
    constexpr int flags = SQLITE_UTF8 | SQLITE_DETERMINISTIC | SQLITE_INNOCUOUS;
    int rc = sqlite3_create_function_v2(db, "instr", 2, flags, this, &instr, nullptr, nullptr, nullptr);
    if (rc == SQLITE_OK)
        rc = sqlite3_create_function_v2(db, "replace", 3, flags, this, &replace, nullptr, nullptr, nullptr);
    for (const char* name : {"printf", "format"})
        if (rc == SQLITE_OK)
            rc = sqlite3_create_function_v2(db, name, -1, flags, this, &printf_function, nullptr, nullptr, nullptr);
    return rc;
}

sqlite3_stmt* bounded_functions::formatter(int arguments) {
    if (auto it = formatters_.find(arguments); it != formatters_.end()) return it->second;
    if (!formatter_db_) {
        const int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_MEMORY | SQLITE_OPEN_NOMUTEX;
        if (sqlite3_open_v2(":memory:", &formatter_db_, flags, nullptr) != SQLITE_OK) {
            sqlite3_close_v2(formatter_db_);
            formatter_db_ = nullptr;
            return nullptr;
        }
        sqlite3_limit(formatter_db_, SQLITE_LIMIT_LENGTH, length_limit_);
    }
    std::string query = "SELECT printf(";
    for (int i = 1; i <= arguments; ++i) query += (i > 1 ? ", ?" : "?") + std::to_string(i);
    query += ")";
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(formatter_db_, query.c_str(), -1, &statement, nullptr) != SQLITE_OK) return nullptr;
    formatters_.emplace(arguments, statement);
    return statement;
}

}  // namespace zelmo::shell::sql
