#pragma once
// Which files the link opener hands to the desktop's default handler: documents and pictures, and nothing else.
//
// The desktop picks the handler by the file's type, read from its name (GIO, as the file managers and "gio open"
// do) or from its contents (libmagic, as "xdg-open" without a desktop does). Both must name the same allowed type
// (plain text and CSV count as one): PDF, plain text and CSV, the office formats (OpenDocument, Office Open XML
// and the older Microsoft ones) and the common raster pictures. A folder, a program, a script, a desktop entry, a
// web page, a Java launch file, a package, a file without an extension or anything whose name and contents
// disagree is refused, whatever its permission bits are.
#include <string>

namespace zelmo::shell {

// The MIME type that the name of `path` (its extension) stands for; "application/octet-stream" when none.
std::string type_by_name(const std::string& path);
// The MIME type that the contents of `path` show; empty when it cannot be read.
std::string type_by_contents(const std::string& path);
// True when `path` (canonical) is a regular file that its name and its contents both make the same document or
// picture type.
bool opens_as_document(const std::string& path);

}  // namespace zelmo::shell
