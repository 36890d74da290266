/*
 * Makes and reads the small JSON records that go with a student's work: a receipt, which ties a
 * lesson's bytes to a student by size and SHA-256, and an opened record, which holds login and
 * name. Parsing is tolerant of bad JSON, which is treated as an empty object; a receipt then fails
 * its checks, and an opened record gives an empty name.
 */
#include "voltaria/classroom/receipt.h"

#include <QCryptographicHash>
#include <QJsonDocument>
#include <QJsonObject>

namespace voltaria::classroom {

namespace {
QJsonObject ObjectOf(const QByteArray& json) {
    QJsonParseError parse{};
    const QJsonDocument document = QJsonDocument::fromJson(json, &parse);
    // JSON that is valid but not an object, such as an array, also gives an empty object.
    return parse.error == QJsonParseError::NoError ? document.object() : QJsonObject();
}
} // namespace

QString Sha256Hex(const QByteArray& bytes) {
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex());
}

Receipt ReceiptFor(const QByteArray& lesson, const QString& login, const QString& displayName) {
    return Receipt{login, displayName, lesson.size(), Sha256Hex(lesson)};
}

QByteArray ReceiptJson(const Receipt& receipt) {
    QJsonObject object;
    object.insert(QStringLiteral("studente"), receipt.login);
    object.insert(QStringLiteral("nome"), receipt.displayName);
    // JSON numbers are doubles here, exact for whole numbers up to 2^53.
    object.insert(QStringLiteral("dimensione"), static_cast<double>(receipt.size));
    object.insert(QStringLiteral("sha256"), receipt.sha256);
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

std::optional<Receipt> ParseReceipt(const QByteArray& json) {
    const QJsonObject object = ObjectOf(json);
    const QJsonValue size = object.value(QStringLiteral("dimensione"));
    const QString sha = object.value(QStringLiteral("sha256")).toString();
    // A SHA-256 digest is 32 bytes, hence 64 hex digits; a missing field becomes an empty string
    // and is refused by this length.
    if (!size.isDouble() || size.toDouble() < 0 || sha.size() != 64) {
        return std::nullopt;
    }
    Receipt receipt;
    receipt.login = object.value(QStringLiteral("studente")).toString();
    receipt.displayName = object.value(QStringLiteral("nome")).toString();
    receipt.size = static_cast<qint64>(size.toDouble());
    // Sha256Hex yields lower case and Matches compares exactly, so upper-case digits must be
    // folded here.
    receipt.sha256 = sha.toLower();
    return receipt;
}

bool Matches(const Receipt& receipt, const QByteArray& lesson) {
    // The size is compared first, so bytes of another length are refused without hashing.
    return lesson.size() == receipt.size && Sha256Hex(lesson) == receipt.sha256;
}

QByteArray OpenedJson(const QString& login, const QString& displayName) {
    QJsonObject object;
    object.insert(QStringLiteral("studente"), login);
    object.insert(QStringLiteral("nome"), displayName);
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

QString OpenedDisplayName(const QByteArray& json) {
    return ObjectOf(json).value(QStringLiteral("nome")).toString().trimmed();
}

} // namespace voltaria::classroom
