#include "platform/qt/QtText.h"

#include <QStringDecoder>

namespace qplat {

QString qtText(std::string_view bytes) {
    const auto size = static_cast<qsizetype>(bytes.size());
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom);
    QString text = utf8.decode(QByteArrayView(bytes.data(), size));
    if (!utf8.hasError()) {
        return text;
    }
    return QString::fromLatin1(bytes.data(), size);
}

std::string textBytes(const QString& text) {
    return text.toUtf8().toStdString();
}

}  // namespace qplat
