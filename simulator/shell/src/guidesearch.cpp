/*
 * Matches searched words against the words of a guide page without regard to case, accents or
 * common Italian endings. Both sides are folded and split into words; the searched ones are then
 * cut to a stem, and a page matches when each stem begins one of its words.
 */
#include "voltaria/shell/guidesearch.h"

namespace voltaria::shell {

// Decomposing splits an accented letter into its base and a mark; dropping the marks turns
// "perché" into "perche".
QString FoldedText(const QString& text) {
    const QString decomposed = text.normalized(QString::NormalizationForm_D).toLower();
    QString folded;
    folded.reserve(decomposed.size());
    for (QChar c : decomposed) {
        if (c.category() != QChar::Mark_NonSpacing) {
            folded.append(c);
        }
    }
    return folded;
}

QStringList FoldedWords(const QString& text) {
    QStringList words;
    QString word;
    for (QChar c : FoldedText(text)) {
        if (c.isLetterOrNumber()) {
            word.append(c);
        } else if (!word.isEmpty()) {
            words.push_back(word);
            word.clear();
        }
    }
    // The last word has no separator after it to push it.
    if (!word.isEmpty()) {
        words.push_back(word);
    }
    return words;
}

QString SearchStem(const QString& word) {
    const QString folded = FoldedWords(word).join(QString());
    // Longest first: "girarlo" loses "arlo", not just its "o".
    static const char* const kEndings[] = {
        "andolo", "andola", "andoli", "endolo", "endola", "endoli", "zione", "zioni", "mente",
        "arlo",   "arla",   "arli",   "arle",   "erlo",   "erla",   "irlo",  "irla",  "ando",
        "endo",   "are",    "ere",    "ire",    "ato",    "ata",    "ati",   "ate",   "uto",
        "uta",    "ito",    "ita",    "a",      "e",      "i",      "o"};
    // At least three letters must remain: "filo" becomes "fil", but "due" stays whole.
    constexpr qsizetype kShortest = 3;
    for (const char* ending : kEndings) {
        const QLatin1String tail(ending);
        if (folded.endsWith(tail) && folded.size() - tail.size() >= kShortest) {
            return folded.left(folded.size() - tail.size());
        }
    }
    return folded;
}

// With no stems the answer is true, so Search returns before asking.
bool PageHasAll(const QStringList& pageWords, const QStringList& stems) {
    for (const QString& stem : stems) {
        bool found = false;
        for (const QString& word : pageWords) {
            if (word.startsWith(stem)) {
                found = true;
                break;
            }
        }
        if (!found) {
            return false;
        }
    }
    return true;
}

} // namespace voltaria::shell
