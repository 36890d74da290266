// The dialog of File › "Attività della classe...": the class folder and the
// student's display name (kept in the settings), and the open activities,
// looked at again every few seconds.
#pragma once

#include "voltaria/classroom/activity.h"
#include "voltaria/classroom/folderpoll.h"

#include <QDialog>
#include <QString>

#include <vector>

class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QTimer;

namespace voltaria::shell {

class CClassActivitiesDlg : public QDialog {
    Q_OBJECT
public:
    CClassActivitiesDlg(const QString& folder, const QString& displayName, QWidget* parent);

    QString Folder() const;
    QString DisplayName() const;
    // The chosen activity's folder name (after Accept).
    QString Chosen() const { return chosen_; }

    // Looks at the class folder now (the timer does it every few seconds).
    void Poll();
    // The activities listed, in order.
    const std::vector<classroom::Activity>& Listed() const { return listed_; }
    QListWidget* List() const { return list_; }
    QLabel* Status() const { return status_; }

private:
    void FolderEdited();
    void Browse();
    void Choose();
    void Show();

    QLineEdit* folder_ = nullptr;
    QLineEdit* name_ = nullptr;
    QListWidget* list_ = nullptr;
    QLabel* status_ = nullptr;
    QPushButton* open_ = nullptr;
    QTimer* timer_ = nullptr;
    classroom::FolderPoller poller_;
    std::vector<classroom::ActivityEntry> entries_;
    QString error_;
    std::vector<classroom::Activity> listed_;
    QString chosen_;
};

} // namespace voltaria::shell
