#pragma once
// The one crossing of text between the toolset's 8-bit std::string and a
// widget's QString. Names and texts are kept as the bytes they were given
// (a file name from a script, a variable map, a peer); shown, they read as
// written (platform/AnsiText.h): UTF-8 when the bytes are valid UTF-8 (as
// Linux names are), else one character per byte in the Windows tools' code
// page, so no byte is ever dropped or shown as a replacement mark. What a
// person types goes back as UTF-8, which is what a person types on Linux.
//
// A name shown in a list, a combo or an edit goes back as the bytes it came
// from, whatever their encoding: a Latin-1 name shown as "latén" must reach
// the core as lat\xe9n again, or nothing stored matches it. Every widget
// that shows the core's names fills and reads them through the functions
// below, which keep each name's bytes beside its text. Text typed over a
// name that reads as one of the widget's names goes back as that name's
// bytes; any other typed text as UTF-8 (the core then matches it by how it
// reads, UI/core/base/NameText.h).
// Text functions: any thread; widget functions: the widget's thread.

#include <QString>

#include <string>
#include <string_view>
#include <vector>

class QComboBox;
class QLineEdit;
class QListWidget;
class QListWidgetItem;

namespace qplat {

QString qtText(std::string_view bytes);

std::string textBytes(const QString& text);

// Combo boxes: items that are names.
void addNameItem(QComboBox& combo, std::string_view bytes);
// Replaces every item; the current index and text follow as QComboBox::clear
// and addItem leave them.
void setNameItems(QComboBox& combo, const std::vector<std::string>& names);
// The bytes of item index; "" outside the list.
std::string nameItem(const QComboBox& combo, int index);
// The bytes text stands for in this combo: the current item's, else the
// first item's that reads as text, else the typed text's.
std::string nameOf(const QComboBox& combo, const QString& text);
// The combo's current text so.
std::string nameText(const QComboBox& combo);

// Lists.
QListWidgetItem* addNameItem(QListWidget& list, std::string_view bytes);
std::string nameItem(const QListWidgetItem& item);

// Edits: a name set into the box comes back as its bytes while the box
// still reads so; edited, the box gives the typed text.
void setNameText(QLineEdit& edit, std::string_view bytes);
std::string nameText(const QLineEdit& edit);

}  // namespace qplat
