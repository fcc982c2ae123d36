/*
 * Turns stored cell bytes into Qt strings for display, and Qt strings back into UTF-8 bytes for
 * storage.
 */
#include "grid/grid_text.h"

#include <QStringDecoder>

QString GXTextToQString(std::string_view text) {
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QByteArrayView bytes(text.data(), static_cast<qsizetype>(text.size()));
    QString result = decoder.decode(bytes);
    // A single malformed sequence switches the whole text to Latin-1, never just part.
    if (decoder.hasError()) {
        return QString::fromLatin1(bytes);
    }
    return result;
}

CString GXTextFromQString(const QString& text) {
    const QByteArray bytes = text.toUtf8();
    return CString(bytes.constData(), static_cast<int>(bytes.size()));
}
