/*
 * Shows the guide in a window of its own, with the topics and a word search on the left and the
 * page on the right. Both lists store the page name in their items and open it through OpenItem,
 * which sets the browser's source. The browser's sourceChanged signal then marks the page in the
 * contents, so links and the back button keep the list in step too. A search reads the text of a
 * page the first time it needs it and keeps its words for later searches.
 */
#include "voltaria/shell/guidewnd.h"

#include "voltaria/res/guide_resources.h"
#include "voltaria/shell/guidesearch.h"

#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QShortcut>
#include <QSplitter>
#include <QTextDocument>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Both values go in through one arg() call, so a "%2" inside the page name is not taken for a
// placeholder. The name is escaped because it may come from any link.
QString MissingPageHtml(const QString& page) {
    return QStringLiteral("<h1>Pagina non trovata</h1>"
                          "<p>La pagina <b>%1</b> non fa parte della guida di questa "
                          "installazione di Voltaria.</p>"
                          "<p>Scegli un argomento dal sommario a sinistra oppure torna "
                          "alla <a href=\"%2\">prima pagina della guida</a>.</p>")
        .arg(page.toHtmlEscaped(), CGuideWnd::PageUrl(QString::fromLatin1(CGuideWnd::kFirstPage))
                                       .toString()
                                       .toHtmlEscaped());
}

} // namespace

// ---------------------------------------------------------------------------

CGuideBrowser::CGuideBrowser(QWidget* parent) : QTextBrowser(parent) {
    setOpenExternalLinks(true);
    // A default style sheet applies only to HTML set after it, so it is put in place before the
    // first page is loaded.
    const QString css = voltaria::res::GuideStyleSheet();
    if (!css.isEmpty()) {
        document()->setDefaultStyleSheet(css);
    }
}

// A qrc page that does not exist is replaced by a notice instead of an empty view. The base class
// is not called in that case, so source() and the history stay at the page shown before, and links
// in the notice resolve against that one. Other schemes are passed on without a test.
void CGuideBrowser::doSetSource(const QUrl& name, QTextDocument::ResourceType type) {
    // A jump inside the page shown is the browser's own business.
    const QUrl target = source().isValid() ? source().resolved(name) : name;
    if (target.scheme() == QLatin1String("qrc") &&
        !QFileInfo::exists(QLatin1Char(':') + target.path())) {
        missing_ = true;
        setHtml(MissingPageHtml(QFileInfo(target.path()).fileName()));
        return;
    }
    missing_ = false;
    QTextBrowser::doSetSource(target, type);
}

// ---------------------------------------------------------------------------

CGuideWnd::CGuideWnd(QWidget* owner) : QWidget(owner, Qt::Window) {
    // Comes before the browser asks for its style sheet and LoadContents opens the list, since
    // both need the guide's resources.
    voltaria::res::InitGuideResources();
    setWindowTitle(QString::fromLatin1(kTitle));
    setObjectName(QStringLiteral("guide"));

    auto* side = new QWidget(this);
    auto* sideLayout = new QVBoxLayout(side);
    sideLayout->setContentsMargins(0, 0, 0, 0);
    sideLayout->addWidget(new QLabel(QStringLiteral("<b>Sommario</b>"), side));
    contents_ = new QListWidget(side);
    sideLayout->addWidget(contents_, 3);
    sideLayout->addWidget(new QLabel(QStringLiteral("<b>Cerca una parola</b>"), side));
    auto* searchRow = new QHBoxLayout;
    search_ = new QLineEdit(side);
    search_->setPlaceholderText(QStringLiteral("per esempio: fusibile"));
    search_->setClearButtonEnabled(true);
    auto* go = new QPushButton(QStringLiteral("Cerca"), side);
    searchRow->addWidget(search_, 1);
    searchRow->addWidget(go);
    sideLayout->addLayout(searchRow);
    resultsNote_ = new QLabel(side);
    resultsNote_->setWordWrap(true);
    sideLayout->addWidget(resultsNote_);
    results_ = new QListWidget(side);
    sideLayout->addWidget(results_, 2);

    auto* main = new QWidget(this);
    auto* mainLayout = new QVBoxLayout(main);
    mainLayout->setContentsMargins(0, 0, 0, 0);
    auto* buttons = new QHBoxLayout;
    auto* back = new QPushButton(QStringLiteral("\u2190 Indietro"), main);
    auto* forward = new QPushButton(QStringLiteral("Avanti \u2192"), main);
    auto* home = new QPushButton(QStringLiteral("Prima pagina"), main);
    buttons->addWidget(back);
    buttons->addWidget(forward);
    buttons->addWidget(home);
    buttons->addStretch(1);
    auto* close = new QPushButton(QStringLiteral("Chiudi"), main);
    close->setObjectName(QStringLiteral("closeGuide"));
    buttons->addWidget(close);
    mainLayout->addLayout(buttons);
    browser_ = new CGuideBrowser(main);
    mainLayout->addWidget(browser_, 1);

    auto* splitter = new QSplitter(this);
    splitter->addWidget(side);
    splitter->addWidget(main);
    // Only the page side grows with the window; the lists keep their width.
    splitter->setStretchFactor(1, 1);
    splitter->setSizes({270, 600});
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 6, 6, 6);
    layout->addWidget(splitter);

    connect(back, &QPushButton::clicked, browser_, &QTextBrowser::backward);
    connect(forward, &QPushButton::clicked, browser_, &QTextBrowser::forward);
    connect(browser_, &QTextBrowser::backwardAvailable, back, &QWidget::setEnabled);
    connect(browser_, &QTextBrowser::forwardAvailable, forward, &QWidget::setEnabled);
    // The browser reports the state of its history only as pages change, so both buttons start
    // disabled by hand.
    back->setEnabled(false);
    forward->setEnabled(false);
    connect(home, &QPushButton::clicked, this,
            [this] { ShowPage(QString::fromLatin1(kFirstPage)); });
    // Activation covers the Enter key, the click signal a single click. Where the platform
    // activates items on a single click both arrive, and OpenItem simply opens the same page
    // twice.
    connect(contents_, &QListWidget::itemActivated, this, &CGuideWnd::OpenItem);
    connect(contents_, &QListWidget::itemClicked, this, &CGuideWnd::OpenItem);
    connect(results_, &QListWidget::itemActivated, this, &CGuideWnd::OpenItem);
    connect(results_, &QListWidget::itemClicked, this, &CGuideWnd::OpenItem);
    connect(close, &QPushButton::clicked, this, &QWidget::close);
    auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    connect(escape, &QShortcut::activated, this, &QWidget::close);
    connect(go, &QPushButton::clicked, this, [this] { Search(search_->text()); });
    connect(search_, &QLineEdit::returnPressed, this, [this] { Search(search_->text()); });
    connect(browser_, &QTextBrowser::sourceChanged, this, &CGuideWnd::FollowSource);

    // Fills the list but opens no page: that is left to a later ShowPage, Search or choice in the
    // list.
    LoadContents();
}

QUrl CGuideWnd::PageUrl(const QString& page) {
    return QUrl(voltaria::res::kGuideRoot + page);
}

// Registers the resources itself, so it does not depend on a window having been built. The page is
// laid out in a document of its own, which leaves the browser alone and strips the tags; a page
// that cannot be opened gives an empty text.
QString CGuideWnd::PageText(const QString& page) {
    voltaria::res::InitGuideResources();
    QFile file(QLatin1Char(':') + PageUrl(page).path());
    if (!file.open(QIODevice::ReadOnly)) {
        return {};
    }
    QTextDocument document;
    document.setHtml(QString::fromUtf8(file.readAll()));
    return document.toPlainText();
}

// Gives only the fragment, without a page: 626 becomes "#fusibile". A model that is not in the
// table gives an empty string.
QString CGuideWnd::ComponentAnchor(uint32_t modelId) {
    struct Entry {
        uint32_t id;
        const char* anchor;
    };
    static constexpr Entry kAnchors[] = {
        {600, "filo"},       {601, "massa"},        {602, "resistore"},  {603, "reostato"},
        {606, "generatore"}, {607, "pila"},         {616, "diodo"},      {621, "interruttore"},
        {622, "lampada"},    {623, "pulsante"},     {624, "campanello"}, {625, "ventilatore"},
        {626, "fusibile"},   {627, "alimentatore"}, {686, "voltmetro"},  {687, "amperometro"},
    };
    for (const Entry& entry : kAnchors) {
        if (entry.id == modelId) {
            return QLatin1Char('#') + QString::fromLatin1(entry.anchor);
        }
    }
    return {};
}

void CGuideWnd::LoadContents() {
    topics_.clear();
    contents_->clear();
    QFile file(voltaria::res::kGuideContents);
    if (file.open(QIODevice::ReadOnly)) {
        const QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
        for (const QString& line : lines) {
            const qsizetype tab = line.indexOf(QLatin1Char('\t'));
            // Skips lines with no tab and lines that begin with one. Trimming the two halves also
            // removes a carriage return at the end of the line.
            if (tab <= 0) {
                continue;
            }
            Topic topic{line.left(tab).trimmed(), line.mid(tab + 1).trimmed(), {}, false};
            auto* item = new QListWidgetItem(topic.title, contents_);
            item->setData(Qt::UserRole, topic.page);
            // Moved only now, after the item has taken the title and the page from it.
            topics_.push_back(std::move(topic));
        }
    }
}

void CGuideWnd::ShowPage(const QString& page) {
    browser_->setSource(PageUrl(page));
}

// Fills the results with the pages that hold all the words, opens the first and returns their
// names. "i fusibili" gives the stems "i" and "fusibil", and a page needs a word beginning with
// each. A text without letters or digits empties the list and the note and leaves the page shown.
QStringList CGuideWnd::Search(const QString& words) {
    QStringList wanted;
    for (const QString& word : voltaria::shell::FoldedWords(words)) {
        wanted.push_back(voltaria::shell::SearchStem(word));
    }
    results_->clear();
    lastSearch_ = words.trimmed();
    QStringList found;
    if (wanted.isEmpty()) {
        resultsNote_->clear();
        return found;
    }
    for (Topic& topic : topics_) {
        // The flag is kept apart from the words, so that a page without text is not read again at
        // each search.
        if (!topic.wordsRead) {
            topic.words = voltaria::shell::FoldedWords(PageText(topic.page));
            topic.wordsRead = true;
        }
        if (voltaria::shell::PageHasAll(topic.words, wanted)) {
            found.push_back(topic.page);
            auto* item = new QListWidgetItem(topic.title, results_);
            item->setData(Qt::UserRole, topic.page);
            // The first stem goes along for OpenItem to look up in the page. Items of the contents
            // list carry none and open at the top or wherever the browser puts them.
            item->setData(Qt::UserRole + 1, wanted.front());
        }
    }
    resultsNote_->setText(found.isEmpty()
                              ? QStringLiteral("Nessuna pagina contiene \u00AB%1\u00BB.")
                                    .arg(lastSearch_.toHtmlEscaped())
                              : QStringLiteral("Pagine che contengono \u00AB%1\u00BB:")
                                    .arg(lastSearch_.toHtmlEscaped()));
    if (!found.isEmpty()) {
        OpenItem(results_->item(0));
    }
    return found;
}

void CGuideWnd::OpenItem(QListWidgetItem* item) {
    if (!item) {
        return;
    }
    ShowPage(item->data(Qt::UserRole).toString());
    // A result shows its first place of the word searched for.
    const QString word = item->data(Qt::UserRole + 1).toString();
    if (!word.isEmpty()) {
        // find() searches onward from the cursor, so it has to start at the top to reach the first
        // place.
        browser_->moveCursor(QTextCursor::Start);
        if (!browser_->find(word)) {
            // The stem has lost its accents and may not occur in the page as written; the first
            // word as the user typed it is the second try.
            browser_->find(lastSearch_.section(QLatin1Char(' '), 0, 0));
        }
    }
}

// Only the file name is compared, so a jump to an anchor keeps the row of its page. A page that is
// not in the list leaves the mark where it was.
void CGuideWnd::FollowSource(const QUrl& url) {
    // The contents list marks the page shown.
    const QString page = QFileInfo(url.path()).fileName();
    for (int row = 0; row < contents_->count(); ++row) {
        if (contents_->item(row)->data(Qt::UserRole).toString() == page) {
            // Marking the row is not a choice by the user, so the list's signals are held back
            // meanwhile.
            QSignalBlocker block(contents_);
            contents_->setCurrentRow(row);
            return;
        }
    }
}
