#pragma once
// SQL functions that take the place of SQLite's own where one call of those could hold a connection's worker for
// hours or end in a silent null:
//   instr(X, Y)        the same answers, found in time linear in the lengths (SQLite's own compare Y at every
//   replace(X, Y, Z)   position of X, so a 32 MB text ran for hours in a single step that no interrupt reaches);
//   printf / format    the same text, but one that would grow past the length limit fails with SQLITE_TOOBIG
//                      instead of answering null, and one whose widths and precisions alone add up to more than the
//                      limit fails before it starts (SQLite's own repeats "%.*c" characters one by one up to the
//                      asked count: 900,000,000 took seconds, however early the limit was reached).
//
// World: the worker thread of the connection they are installed on.
#include <map>
#include <memory>

struct sqlite3;
struct sqlite3_stmt;

namespace zelmo::shell::sql {

class bounded_functions {
public:
    // `length_limit`: the longest text or blob a value may be (the connection's SQLITE_LIMIT_LENGTH).
    explicit bounded_functions(int length_limit) : length_limit_(length_limit) {}
    ~bounded_functions();
    bounded_functions(const bounded_functions&) = delete;
    bounded_functions& operator=(const bounded_functions&) = delete;

    // Installs the functions on `db`; this object must outlive the handle.
    int install(sqlite3* db);

    int length_limit() const { return length_limit_; }
    // The statement "SELECT printf(?1, …, ?N)" on a private in-memory database, where printf() is SQLite's own;
    // null when that database cannot be opened.
    sqlite3_stmt* formatter(int arguments);

private:
    int length_limit_;
    sqlite3* formatter_db_ = nullptr;
    std::map<int, sqlite3_stmt*> formatters_;  // by argument count
};

}  // namespace zelmo::shell::sql
