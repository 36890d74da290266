// The user guide: Italian pages kept in the program's resources, shown in a
// window of their own with a contents list and a search by word.
#pragma once

#include <QString>
#include <QStringList>
#include <QTextBrowser>
#include <QWidget>

#include <cstdint>
#include <vector>

class QLineEdit;
class QListWidget;
class QListWidgetItem;
class QLabel;

// The guide's pages. A link to a page the guide lacks shows a page that
// says so, never a blank one.
class CGuideBrowser : public QTextBrowser {
    Q_OBJECT
public:
    explicit CGuideBrowser(QWidget* parent = nullptr);
    // True while the page shown is the note about a missing page.
    bool ShowsMissingPage() const { return missing_; }

protected:
    void doSetSource(const QUrl& name, QTextDocument::ResourceType type) override;

private:
    bool missing_ = false;
};

class CGuideWnd : public QWidget {
    Q_OBJECT
public:
    static constexpr const char* kFirstPage = "indice.html";
    static constexpr const char* kTitle = "Guida di Voltaria";

    // One entry of the contents: a page and its title.
    struct Topic {
        QString page;
        QString title;
        // The page's words, folded, once a search has read them.
        QStringList words;
        bool wordsRead = false;
    };

    // A window of its own that stays over `owner`.
    explicit CGuideWnd(QWidget* owner = nullptr);

    // Shows a page by its name in the guide, with an anchor if wanted
    // ("componenti.html#lampada").
    void ShowPage(const QString& page);
    // The pages that hold every word of `words`, without regard to case,
    // accents or the word's ending (guidesearch.h), in contents order; the
    // results list shows them.
    QStringList Search(const QString& words);

    // Every page of the contents.
    const std::vector<Topic>& Topics() const { return topics_; }
    // The guide's address of a page name.
    static QUrl PageUrl(const QString& page);
    // The plain text of a page; empty when the guide lacks it.
    static QString PageText(const QString& page);
    // The anchor of a component's section in componenti.html, by model id
    // ("#lampada"); empty for an unknown model.
    static QString ComponentAnchor(uint32_t modelId);

    CGuideBrowser* Browser() const { return browser_; }
    QListWidget* ContentsList() const { return contents_; }
    QListWidget* ResultsList() const { return results_; }
    QLineEdit* SearchField() const { return search_; }

private:
    void LoadContents();
    void OpenItem(QListWidgetItem* item);
    void FollowSource(const QUrl& url);

    CGuideBrowser* browser_ = nullptr;
    QListWidget* contents_ = nullptr;
    QListWidget* results_ = nullptr;
    QLineEdit* search_ = nullptr;
    QLabel* resultsNote_ = nullptr;
    std::vector<Topic> topics_;
    QString lastSearch_;
};
