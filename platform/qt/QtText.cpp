/*
 * Converts between byte strings and QString, and keeps each name's original bytes beside its shown
 * text: as item data under kNameBytesRole in combos and lists, and as a dynamic property on line
 * edits. Reading a name back prefers those stored bytes and falls back to the UTF-8 of the shown
 * text when none were stored. For an edit, the stored bytes count only while its text still equals
 * what those bytes display, so any edit by the user turns the result into typed UTF-8.
 */
#include "platform/qt/QtText.h"

#include "platform/AnsiText.h"

#include <QByteArray>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QVariant>

namespace qplat {
namespace {

// Where an item keeps its name's bytes; an edit keeps them in a property.
constexpr int kNameBytesRole = Qt::UserRole + 0x4E42;
// Dynamic property name on a QLineEdit; it is set only by setNameText.
constexpr const char* kNameBytesProperty = "qplatNameBytes";

// The size is passed explicitly, so embedded zero bytes are kept rather than ending the copy.
QByteArray byteArray(std::string_view bytes) {
    return QByteArray(bytes.data(), static_cast<qsizetype>(bytes.size()));
}

// A stored QByteArray wins; any other stored value, including none, means the item was not filled
// with bytes.
std::string bytesOf(const QVariant& stored, const QString& shown) {
    if (stored.typeId() == QMetaType::QByteArray) {
        return stored.toByteArray().toStdString();
    }
    return textBytes(shown);  // filled as plain text: it is what it shows
}

}  // namespace

QString qtText(std::string_view bytes) {
    // Built a character at a time: QString::fromUcs4 would drop a leading
    // byte order mark, which is part of the name as written.
    QString text;
    text.reserve(static_cast<qsizetype>(bytes.size()));
    for (const char32_t c : textChars(bytes)) {
        // Code points above U+FFFF need a surrogate pair, e.g. U+1F600 becomes two UTF-16 units.
        if (QChar::requiresSurrogates(c)) {
            text.append(QChar(QChar::highSurrogate(c)));
            text.append(QChar(QChar::lowSurrogate(c)));
        } else {
            text.append(QChar(static_cast<char16_t>(c)));
        }
    }
    return text;
}

std::string textBytes(const QString& text) {
    return text.toUtf8().toStdString();
}

void addNameItem(QComboBox& combo, std::string_view bytes) {
    combo.addItem(qtText(bytes));
    // addItem appends, so count() - 1 is the index of the item just added.
    combo.setItemData(combo.count() - 1, byteArray(bytes), kNameBytesRole);
}

void setNameItems(QComboBox& combo, const std::vector<std::string>& names) {
    combo.clear();
    for (const std::string& name : names) {
        addNameItem(combo, name);
    }
}

// Returns an empty string for an index outside the list, such as the -1 of an empty combo.
std::string nameItem(const QComboBox& combo, int index) {
    if (index < 0 || index >= combo.count()) {
        return {};
    }
    return bytesOf(combo.itemData(index, kNameBytesRole), combo.itemText(index));
}

// The current item is tried first because two items can read the same while their bytes differ,
// and findText would only ever return the first of them.
std::string nameOf(const QComboBox& combo, const QString& text) {
    const int current = combo.currentIndex();
    if (current >= 0 && combo.itemText(current) == text) {
        return nameItem(combo, current);
    }
    const int listed = combo.findText(text, Qt::MatchExactly | Qt::MatchCaseSensitive);
    if (listed >= 0) {
        return nameItem(combo, listed);
    }
    return textBytes(text);
}

std::string nameText(const QComboBox& combo) {
    return nameOf(combo, combo.currentText());
}

QListWidgetItem* addNameItem(QListWidget& list, std::string_view bytes) {
    // Constructed with the list as parent, so the list owns the item and the returned pointer is
    // borrowed.
    auto* item = new QListWidgetItem(qtText(bytes), &list);
    item->setData(kNameBytesRole, byteArray(bytes));
    return item;
}

std::string nameItem(const QListWidgetItem& item) {
    return bytesOf(item.data(kNameBytesRole), item.text());
}

// The bytes are stored before setText, so a textChanged handler that calls nameText already
// compares against the new bytes.
void setNameText(QLineEdit& edit, std::string_view bytes) {
    edit.setProperty(kNameBytesProperty, byteArray(bytes));
    edit.setText(qtText(bytes));
}

std::string nameText(const QLineEdit& edit) {
    const QVariant stored = edit.property(kNameBytesProperty);
    if (stored.typeId() == QMetaType::QByteArray) {
        const QByteArray bytes = stored.toByteArray();
        // Re-rendering the stored bytes and comparing them with the current text detects any edit
        // since setNameText.
        if (edit.text() == qtText(std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())))) {
            return bytes.toStdString();
        }
    }
    return textBytes(edit.text());
}

}  // namespace qplat
