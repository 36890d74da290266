// The teacher's "Nuova attività" dialog: a title, the lesson to hand out and
// optional opening and closing times.
#pragma once

#include <QDateTime>
#include <QDialog>
#include <QString>

#include <filesystem>
#include <optional>

class QCheckBox;
class QDateTimeEdit;
class QLineEdit;

namespace voltaria::teacher {

class CNewActivityDlg : public QDialog {
    Q_OBJECT
public:
    explicit CNewActivityDlg(QWidget* parent = nullptr);

    QString Title() const;
    std::filesystem::path Lesson() const;
    std::optional<QDateTime> Opens() const;
    std::optional<QDateTime> Closes() const;

private:
    void Browse();

    QLineEdit* title_ = nullptr;
    QLineEdit* lesson_ = nullptr;
    QCheckBox* opening_ = nullptr;
    QDateTimeEdit* opens_ = nullptr;
    QCheckBox* closing_ = nullptr;
    QDateTimeEdit* closes_ = nullptr;
};

} // namespace voltaria::teacher
