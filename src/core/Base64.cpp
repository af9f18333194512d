/*
 * Converts between Bytes and base64 text by way of QByteArray.
 */
#include "core/Base64.h"

#include <QByteArray>

namespace veluna::base64 {

std::string encode(const Bytes& data) {
    // Borrows the bytes without copying them, which holds because data outlives the conversion
    // below.
    auto raw = QByteArray::fromRawData(reinterpret_cast<const char*>(data.data()), qsizetype(data.size()));
    return raw.toBase64().toStdString();
}

std::optional<Bytes> decode(std::string_view text) {
    // Qt's strict decoder also takes text whose final "=" padding is left out.
    if (text.size() % 4 != 0) return std::nullopt;
    // The abort flag makes a bad character fail instead of being skipped; empty text gives empty
    // Bytes.
    auto result =
        QByteArray::fromBase64Encoding(QByteArray(text.data(), qsizetype(text.size())),
                                       QByteArray::Base64Encoding | QByteArray::AbortOnBase64DecodingErrors);
    if (!result) return std::nullopt;
    return Bytes(result.decoded.begin(), result.decoded.end());
}

} // namespace veluna::base64
