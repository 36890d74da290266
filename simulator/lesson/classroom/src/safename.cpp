/*
 * Turns any text into a name usable for a file on Windows as well as on Unix. Refused characters
 * become underscores, the ends are trimmed, and device names and leading dots are altered. A name
 * that had to change, or is too long, also gets a short hash of the original, so that different
 * names which clean up alike stay apart.
 */
#include "voltaria/classroom/safename.h"

#include <QCryptographicHash>
#include <QStringList>

namespace voltaria::classroom {

namespace {

bool IsRefused(QChar c) {
    static const QString refused = QStringLiteral("\\/:*?\"<>|");
    return c.unicode() < 0x20 || c.unicode() == 0x7F || refused.contains(c);
}

bool IsReservedDevice(const QString& name) {
    // Windows reserves these names with an extension too, so the part before the first dot
    // decides: "con.txt" gives "CON".
    const QString stem = name.section(QLatin1Char('.'), 0, 0).trimmed().toUpper();
    static const QStringList fixed = {QStringLiteral("CON"), QStringLiteral("PRN"),
                                      QStringLiteral("AUX"), QStringLiteral("NUL")};
    if (fixed.contains(stem)) {
        return true;
    }
    return stem.size() == 4 &&
           (stem.startsWith(QLatin1String("COM")) || stem.startsWith(QLatin1String("LPT"))) &&
           stem[3] >= QLatin1Char('1') && stem[3] <= QLatin1Char('9');
}

// The longest start of `text` whose UTF-8 form fits `bytes`, whole
// characters only.
QString CutToBytes(const QString& text, int bytes) {
    QString kept;
    int used = 0;
    for (qsizetype i = 0; i < text.size();) {
        // A surrogate pair is taken as one step; cutting between its halves would leave an invalid
        // character.
        const qsizetype step = text[i].isHighSurrogate() && i + 1 < text.size() ? 2 : 1;
        const QString character = text.mid(i, step);
        const int size = static_cast<int>(character.toUtf8().size());
        if (used + size > bytes) {
            break;
        }
        kept += character;
        used += size;
        i += step;
    }
    return kept;
}

// Dots and blanks at the end, blanks at the start.
QString TrimEnds(QString text) {
    text = text.trimmed();
    // Trimming repeats because removing a dot may uncover a blank: "a. ." ends as "a".
    while (!text.isEmpty() && (text.endsWith(QLatin1Char('.')) || text.endsWith(QLatin1Char(' ')))) {
        text.chop(1);
    }
    return text;
}

} // namespace

QString SafeName(const QString& name) {
    QString safe;
    safe.reserve(name.size());
    for (QChar c : name) {
        safe += IsRefused(c) ? QLatin1Char('_') : c;
    }
    safe = TrimEnds(safe);
    if (safe.startsWith(QLatin1Char('.'))) {
        safe[0] = QLatin1Char('_');
    }
    if (IsReservedDevice(safe)) {
        // The underscore must change the stem, not the extension: "con.txt" becomes "con_.txt",
        // and "nul" becomes "nul_".
        const qsizetype dot = safe.indexOf(QLatin1Char('.'));
        safe.insert(dot < 0 ? safe.size() : dot, QLatin1Char('_'));
    }
    if (safe.isEmpty()) {
        safe = QStringLiteral("_");
    }
    // Names that need no change come back without a mark, which is what IsSafeName relies on.
    if (safe == name && name.toUtf8().size() <= kMaxSafeNameBytes) {
        return safe;
    }
    // Hashes the original name, not the cleaned one: "a/b" and "a:b" both clean to "a_b" but get
    // different marks.
    const QString mark = QLatin1Char('-') +
                         QString::fromLatin1(QCryptographicHash::hash(name.toUtf8(),
                                                                      QCryptographicHash::Sha1)
                                                 .toHex()
                                                 .left(6));
    // The mark is 7 ASCII bytes, taken off the limit beforehand so that the joined name still
    // fits.
    safe = TrimEnds(CutToBytes(safe, kMaxSafeNameBytes - static_cast<int>(mark.size())));
    return safe + mark;
}

bool IsSafeName(const QString& name) {
    return SafeName(name) == name;
}

} // namespace voltaria::classroom
