#pragma once
// The one crossing of text between the toolset's 8-bit std::string and a
// widget's QString. Names and texts are kept as the bytes they were given
// (a file name from a script, a variable map, a peer); shown, they read as
// written: UTF-8 when the bytes are valid UTF-8 (as Linux names are), else
// one character per byte (Latin-1), so no byte is ever dropped or shown as
// a replacement mark. What a widget holds goes back as UTF-8, which is what
// a person types on Linux; text that came in as UTF-8 comes back unchanged.
// Any thread.

#include <QString>

#include <string>
#include <string_view>

namespace qplat {

QString qtText(std::string_view bytes);

std::string textBytes(const QString& text);

}  // namespace qplat
