/*
 * Turns cell bytes into Qt strings and typed text back into bytes.
 */
#include "grid/grid_text.h"

#include <QStringDecoder>

QString GXTextToQString(const CString& text) {
    // Stateless makes a sequence cut off at the end an error too, so such text falls back to
    // Latin-1.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QByteArrayView bytes(text.GetString(), text.GetLength());
    QString result = decoder.decode(bytes);
    if (decoder.hasError()) {
        return QString::fromLatin1(bytes);
    }
    return result;
}

CString GXTextFromQString(const QString& text) {
    const QByteArray bytes = text.toUtf8();
    return CString(bytes.constData(), static_cast<int>(bytes.size()));
}
