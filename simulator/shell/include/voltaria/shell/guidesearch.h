// How the guide finds pages by words, without regard to case, accents or
// the ending of a word: "girare" finds a page that says "girarlo", "fusib"
// one that says "fusibili".
#pragma once

#include <QString>
#include <QStringList>

namespace voltaria::shell {

// Lower case without accents, so that "perche" finds "perché".
QString FoldedText(const QString& text);

// The words of a text, folded, in order.
QStringList FoldedWords(const QString& text);

// What a searched word matches at the start of a page's words: the folded
// word without a usual Italian ending (a verb's "-are", "-ere", "-ire" with
// or without "-lo", "-la"..., a noun's or adjective's last vowel), never
// shorter than three letters.
QString SearchStem(const QString& word);

// Whether every one of the stems begins some word of the page.
bool PageHasAll(const QStringList& pageWords, const QStringList& stems);

} // namespace voltaria::shell
