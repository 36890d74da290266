// The teacher's window: the activities of the class folder, the class as a
// table (who opened the activity, who returned it and when), refreshed as
// files arrive; new activities, closing and reopening, the returned lessons
// in the simulator and their readings as CSV. The rules are the classroom
// library's; the window only turns clicks into its calls.
#pragma once

#include "voltaria/classroom/activity.h"
#include "voltaria/classroom/classfolder.h"
#include "voltaria/classroom/classstatus.h"
#include "voltaria/classroom/folderpoll.h"

#include <QMainWindow>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <vector>

class QComboBox;
class QLabel;
class QPushButton;
class QTableWidget;
class QTimer;

namespace voltaria::teacher {

class CTeacherWindow : public QMainWindow {
    Q_OBJECT
public:
    explicit CTeacherWindow(QWidget* parent = nullptr);

    // The class folder shown (an empty path: none yet).
    void SetClassFolder(const std::filesystem::path& root);
    const classroom::ClassFolder& Folder() const { return folder_; }

    // Looks at the class folder now (the timer does it every few seconds);
    // reads it again only when its files changed.
    void Poll();
    // Chooses an activity by its folder name; false when there is none.
    bool SelectActivity(const QString& folder);
    std::optional<classroom::Activity> CurrentActivity() const;
    const std::vector<classroom::StudentRow>& Rows() const { return rows_; }

    // The table's counts: returned, arriving, opened only.
    QString Summary() const;

    // The actions of the buttons, without their dialogs.
    bool CreateActivity(const QString& title, const std::filesystem::path& lesson,
                        const std::optional<QDateTime>& opens,
                        const std::optional<QDateTime>& closes);
    bool CloseOrReopen();
    bool ExportCsv(const std::filesystem::path& file);
    // Copies the row's returned lesson into the teacher's own documents
    // (Voltaria/Raccolta/<activity>/) and opens the copy in the simulator.
    bool OpenInSimulator(int row);

    // How the simulator is started (tests record instead).
    std::function<bool(const QString& program, const QStringList& arguments)> launcher;

    QTableWidget* Table() const { return table_; }
    QLabel* StatusLabel() const { return status_; }

signals:
    // The teacher chose another class folder (the program keeps it).
    void ClassFolderChosen(const QString& folder);

private:
    void BuildWindow();
    void ChooseFolder();
    void NewActivity();
    void ExportCsvAsked();
    void ActivityChosen();
    void FillActivities();
    void FillTable();
    void ShowActivityState();
    void UpdateButtons();
    void Report(const QString& text);

    classroom::ClassFolder folder_;
    classroom::FolderPoller poller_;
    std::vector<classroom::ActivityEntry> activities_;
    std::vector<classroom::StudentRow> rows_;
    QString error_;

    QLabel* folderLabel_ = nullptr;
    QComboBox* activityBox_ = nullptr;
    QLabel* activityState_ = nullptr;
    QPushButton* closeButton_ = nullptr;
    QPushButton* openButton_ = nullptr;
    QPushButton* csvButton_ = nullptr;
    QTableWidget* table_ = nullptr;
    QLabel* status_ = nullptr;
    QTimer* timer_ = nullptr;
};

} // namespace voltaria::teacher
