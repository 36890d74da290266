// The small files a student leaves beside a returned lesson: the receipt
// (<student>.consegna.json, written after the lesson, with its size and
// SHA-256, so a lesson still arriving or cut short is never taken for a
// returned one) and the mark of an opened activity (<student>.aperta.json).
#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

namespace voltaria::classroom {

struct Receipt {
    QString login;
    QString displayName;
    qint64 size = 0;
    QString sha256; // lower-case hexadecimal
};

// The SHA-256 of the bytes in lower-case hexadecimal.
QString Sha256Hex(const QByteArray& bytes);

// The receipt of a lesson's bytes.
Receipt ReceiptFor(const QByteArray& lesson, const QString& login, const QString& displayName);
QByteArray ReceiptJson(const Receipt& receipt);
// Nothing for a text that is not a whole receipt.
std::optional<Receipt> ParseReceipt(const QByteArray& json);
// Whether a lesson's bytes are those the receipt describes.
bool Matches(const Receipt& receipt, const QByteArray& lesson);

// The "opened" mark: who opened the activity (the time is the file's).
QByteArray OpenedJson(const QString& login, const QString& displayName);
// The display name in a mark; empty when it has none or cannot be read.
QString OpenedDisplayName(const QByteArray& json);

} // namespace voltaria::classroom
