/*
 * Shows the activities of a class folder and the students of the chosen one, and runs the
 * teacher's actions on them. A change found by Poll goes down one chain: the activities are
 * listed, the box refilled, the chosen activity's returns scanned, then the table, the state text
 * and the buttons updated. The box follows the order of activities_ and the table that of rows_,
 * so an index in the widget serves for the vector too. Actions that change the class folder end in
 * Poll, so the window shows what was really written.
 */
#include "voltaria/teacher/teacherwindow.h"

#include "voltaria/classroom/classfiles.h"
#include "voltaria/classroom/readingscsv.h"
#include "voltaria/platform/messages.h"
#include "voltaria/platform/text1252.h"
#include "voltaria/platform/userfolders.h"
#include "voltaria/teacher/newactivitydlg.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLocale>
#include <QProcess>
#include <QPushButton>
#include <QStatusBar>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace voltaria::teacher {

namespace cr = classroom;
namespace fs = std::filesystem;

namespace {

// A plain enum, so that the names serve as column indexes. kColumns comes last and counts the
// others: a new column goes before it, and the header labels and the texts in FillTable must
// follow the same order.
enum Column { kStudent, kName, kState, kOpened, kReturned, kColumns };

// Times are kept in UTC and shown in local time; a missing one gives an empty cell.
QString Shown(const std::optional<QDateTime>& time) {
    if (!time) {
        return {};
    }
    return QLocale().toString(time->toLocalTime(), QStringLiteral("dd/MM HH:mm:ss"));
}

} // namespace

CTeacherWindow::CTeacherWindow(QWidget* parent) : QMainWindow(parent) {
    // Started detached, the simulator keeps running when this window is closed. The result is
    // false when it cannot be started.
    launcher = [](const QString& program, const QStringList& arguments) {
        return QProcess::startDetached(program, arguments);
    };
    BuildWindow();
    // The class folder tells this PC nothing of the files other PCs write:
    // it is looked at every few seconds, by its names, sizes and times.
    timer_ = new QTimer(this);
    timer_->setInterval(cr::kPollInterval);
    connect(timer_, &QTimer::timeout, this, &CTeacherWindow::Poll);
    timer_->start();
}

void CTeacherWindow::BuildWindow() {
    setWindowTitle(tr("Voltaria - Docente"));
    auto* central = new QWidget(this);
    folderLabel_ = new QLabel(central);
    folderLabel_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    auto* chooseFolder = new QPushButton(tr("Cartella della classe..."), central);
    auto* folderRow = new QHBoxLayout;
    folderRow->addWidget(folderLabel_, 1);
    folderRow->addWidget(chooseFolder);

    activityBox_ = new QComboBox(central);
    activityBox_->setMinimumContentsLength(24);
    activityState_ = new QLabel(central);
    auto* newButton = new QPushButton(tr("Nuova attività..."), central);
    closeButton_ = new QPushButton(tr("Chiudi attività"), central);
    auto* activityRow = new QHBoxLayout;
    activityRow->addWidget(new QLabel(tr("Attività:"), central));
    activityRow->addWidget(activityBox_, 1);
    activityRow->addWidget(activityState_);
    activityRow->addWidget(newButton);
    activityRow->addWidget(closeButton_);

    table_ = new QTableWidget(0, kColumns, central);
    table_->setHorizontalHeaderLabels(
        {tr("Studente"), tr("Nome"), tr("Stato"), tr("Aperta alle"), tr("Consegnata alle")});
    table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table_->setSelectionBehavior(QAbstractItemView::SelectRows);
    table_->setSelectionMode(QAbstractItemView::SingleSelection);
    table_->verticalHeader()->setVisible(false);
    table_->horizontalHeader()->setStretchLastSection(true);

    openButton_ = new QPushButton(tr("Apri nel simulatore"), central);
    csvButton_ = new QPushButton(tr("Esporta CSV..."), central);
    status_ = new QLabel(central);
    auto* bottomRow = new QHBoxLayout;
    bottomRow->addWidget(status_, 1);
    bottomRow->addWidget(openButton_);
    bottomRow->addWidget(csvButton_);

    auto* layout = new QVBoxLayout(central);
    layout->addLayout(folderRow);
    layout->addLayout(activityRow);
    layout->addWidget(table_, 1);
    layout->addLayout(bottomRow);
    setCentralWidget(central);
    resize(760, 520);

    connect(chooseFolder, &QPushButton::clicked, this, &CTeacherWindow::ChooseFolder);
    connect(newButton, &QPushButton::clicked, this, &CTeacherWindow::NewActivity);
    connect(closeButton_, &QPushButton::clicked, this, &CTeacherWindow::CloseOrReopen);
    connect(csvButton_, &QPushButton::clicked, this, &CTeacherWindow::ExportCsvAsked);
    // Without a current row this passes -1, which OpenInSimulator refuses.
    connect(openButton_, &QPushButton::clicked, this, [this] { OpenInSimulator(table_->currentRow()); });
    // A double click reaches rows for which the button is disabled, so OpenInSimulator has to
    // check the row's state itself.
    connect(table_, &QTableWidget::cellDoubleClicked, this, [this](int row, int) { OpenInSimulator(row); });
    connect(table_, &QTableWidget::currentCellChanged, this, &CTeacherWindow::UpdateButtons);
    connect(activityBox_, &QComboBox::currentIndexChanged, this, &CTeacherWindow::ActivityChosen);
    // Comes last because it writes to the labels, the box, the table and the buttons made above.
    SetClassFolder({});
}

// Does not emit ClassFolderChosen: that is left to ChooseFolder, so a folder set by the program is
// not taken for the teacher's choice.
void CTeacherWindow::SetClassFolder(const fs::path& root) {
    folder_ = cr::ClassFolder(root);
    folderLabel_->setText(root.empty() ? tr("Nessuna cartella della classe scelta")
                                       : tr("Cartella della classe: %1").arg(cr::PathText(root)));
    poller_.Watch(root.empty() ? std::vector<fs::path>{}
                               : std::vector<fs::path>{folder_.Handouts(), folder_.Returns()});
    Poll();
}

void CTeacherWindow::Poll() {
    // With no folder set, the poller is not even asked.
    if (!folder_.IsSet() || !poller_.Changed()) {
        // Activities open and close with the time, changed files or not.
        ShowActivityState();
        return;
    }
    // Kept in a member because ActivityChosen shows it again whenever another activity is picked,
    // until the next listing.
    error_.clear();
    activities_ = cr::ListActivities(folder_, &error_);
    FillActivities();
}

// Refills the box but keeps the choice by folder name, since an index may mean another activity
// once the list has changed.
void CTeacherWindow::FillActivities() {
    const QString current = activityBox_->currentData().toString();
    {
        // Clearing and filling the box change its current index, and each change would start a
        // scan on a half-filled list. The block ends with this scope, and ActivityChosen is then
        // called once.
        const QSignalBlocker block(activityBox_);
        activityBox_->clear();
        for (const cr::ActivityEntry& entry : activities_) {
            // The folder name goes in as the item's data: it is what identifies the activity, as
            // two may have the same title.
            activityBox_->addItem(entry.activity ? entry.activity->title
                                                 : tr("%1 (illeggibile)").arg(entry.folder),
                                  entry.folder);
        }
        const int index = activityBox_->findData(current);
        // When the former choice is gone, the last entry is taken: index 2 of three. An empty list
        // gives -1, no choice.
        activityBox_->setCurrentIndex(index >= 0 ? index : activityBox_->count() - 1);
    }
    ActivityChosen();
}

bool CTeacherWindow::SelectActivity(const QString& folder) {
    const int index = activityBox_->findData(folder);
    if (index < 0) {
        return false;
    }
    activityBox_->setCurrentIndex(index);
    // The box signals only when its index changes; this call makes the scan happen for an activity
    // that was already selected as well.
    ActivityChosen();
    return true;
}

// Empty in two cases: nothing is chosen, or the chosen entry could not be read. The caller gets a
// copy, which stays valid when Poll replaces activities_.
std::optional<cr::Activity> CTeacherWindow::CurrentActivity() const {
    const QString folder = activityBox_->currentData().toString();
    for (const cr::ActivityEntry& entry : activities_) {
        if (entry.folder == folder) {
            return entry.activity;
        }
    }
    return std::nullopt;
}

void CTeacherWindow::ActivityChosen() {
    rows_.clear();
    // A local copy, so that an error of this scan is not carried over to the next activity, while
    // one from the listing stays.
    QString error = error_;
    const auto activity = CurrentActivity();
    if (activity) {
        rows_ = cr::ScanReturns(folder_, *activity, &error);
    } else if (activityBox_->currentIndex() >= 0 && error.isEmpty()) {
        // An entry without an activity is an unreadable one; its own error says why, unless the
        // listing already failed.
        error = activities_[size_t(activityBox_->currentIndex())].error;
    }
    FillTable();
    // Must follow FillTable, which writes the counts into the same label.
    if (!error.isEmpty()) {
        status_->setText(tr("La cartella della classe non risponde: %1").arg(error));
    }
}

void CTeacherWindow::FillTable() {
    const QString selected = table_->currentRow() >= 0 && table_->currentRow() < int(rows_.size())
                                 ? rows_[size_t(table_->currentRow())].fileName
                                 : QString();
    table_->setRowCount(int(rows_.size()));
    for (int r = 0; r < int(rows_.size()); ++r) {
        const cr::StudentRow& row = rows_[size_t(r)];
        QString state = cr::StateText(row.state);
        if (row.late) {
            state += tr(" (dopo la chiusura)");
        }
        // In the order of Column, as the loop below uses the column number as the index.
        const QString texts[kColumns] = {row.fileName, row.displayName, state, Shown(row.opened),
                                         Shown(row.returned)};
        for (int c = 0; c < kColumns; ++c) {
            auto* item = new QTableWidgetItem(texts[c]);
            if (c == kState && row.state == cr::StudentState::Arriving) {
                item->setForeground(Qt::darkYellow);
            } else if (c == kState && row.state == cr::StudentState::Returned) {
                item->setForeground(row.late ? Qt::red : Qt::darkGreen);
            }
            // The table owns the item and deletes the one it replaces.
            table_->setItem(r, c, item);
        }
        if (row.fileName == selected) {
            table_->setCurrentCell(r, 0);
        }
    }
    table_->resizeColumnsToContents();
    status_->setText(Summary());
    ShowActivityState();
}

// The opening is tested first, so an activity still to open at 10:00 reads "apre il" at 09:30
// whatever its closing time. Poll calls this even when no file has changed.
void CTeacherWindow::ShowActivityState() {
    const auto activity = CurrentActivity();
    const QDateTime now = QDateTime::currentDateTimeUtc();
    if (!activity) {
        activityState_->clear();
    } else if (activity->opens && *activity->opens > now) {
        activityState_->setText(tr("apre il %1").arg(Shown(activity->opens)));
    } else if (activity->IsClosedAt(now)) {
        activityState_->setText(tr("chiusa dal %1").arg(Shown(activity->closes)));
    } else {
        activityState_->setText(activity->closes ? tr("aperta fino al %1").arg(Shown(activity->closes))
                                                 : tr("aperta"));
    }
    // The passing of the closing time also changes the close button's text.
    UpdateButtons();
}

// Each comparison adds 0 or 1. Two returned rows and one only opened give 2, 0 and 1; a row in
// none of the three states is not counted.
QString CTeacherWindow::Summary() const {
    int returned = 0, arriving = 0, opened = 0;
    for (const cr::StudentRow& row : rows_) {
        returned += row.state == cr::StudentState::Returned;
        arriving += row.state == cr::StudentState::Arriving;
        opened += row.state == cr::StudentState::Opened;
    }
    return tr("%1 consegnate, %2 in arrivo, %3 aperte senza consegna")
        .arg(returned)
        .arg(arriving)
        .arg(opened);
}

void CTeacherWindow::UpdateButtons() {
    const auto activity = CurrentActivity();
    const int row = table_->currentRow();
    closeButton_->setEnabled(activity.has_value());
    closeButton_->setText(activity && activity->IsClosedAt(QDateTime::currentDateTimeUtc())
                              ? tr("Riapri attività")
                              : tr("Chiudi attività"));
    // rows_ is replaced before the table is refilled, so the table's current row can lie past its
    // end for a moment.
    openButton_->setEnabled(row >= 0 && row < int(rows_.size()) &&
                            rows_[size_t(row)].state == cr::StudentState::Returned);
    csvButton_->setEnabled(activity.has_value());
}

void CTeacherWindow::Report(const QString& text) {
    platform::ShowMessage(platform::EncodeCp1252(text), {}, platform::MsgIcon::Warning);
}

void CTeacherWindow::ChooseFolder() {
    const QString chosen = QFileDialog::getExistingDirectory(this, tr("Cartella della classe"),
                                                             cr::PathText(folder_.Root()));
    if (!chosen.isEmpty()) {
        SetClassFolder(cr::PathOf(chosen));
        // Sent after the window has switched; a cancelled dialog returns an empty text and changes
        // nothing.
        emit ClassFolderChosen(chosen);
    }
}

void CTeacherWindow::NewActivity() {
    // Asked before the dialog opens, so that the teacher does not fill in a form that cannot be
    // used.
    if (!folder_.IsSet()) {
        Report(tr("Scegliere prima la cartella della classe."));
        return;
    }
    CNewActivityDlg dialog(this);
    // The dialog runs its own event loop, so the timer goes on polling behind it.
    if (dialog.exec() == QDialog::Accepted) {
        CreateActivity(dialog.Title(), dialog.Lesson(), dialog.Opens(), dialog.Closes());
    }
}

// On failure the reason is reported and the window stays as it was.
bool CTeacherWindow::CreateActivity(const QString& title, const fs::path& lesson,
                                    const std::optional<QDateTime>& opens,
                                    const std::optional<QDateTime>& closes) {
    QString error;
    const auto made = cr::CreateActivity(folder_, title, lesson, opens, closes, &error);
    if (!made) {
        Report(tr("L'attività non si può creare: %1").arg(error));
        return false;
    }
    poller_.Watch({folder_.Handouts(), folder_.Returns()});
    Poll();
    // Only after Poll, which puts the new activity in the box; the refill by itself would keep the
    // former choice.
    SelectActivity(made->folder);
    return true;
}

bool CTeacherWindow::CloseOrReopen() {
    const auto activity = CurrentActivity();
    if (!activity) {
        return false;
    }
    QString error;
    // Judged at the click with the test UpdateButtons uses for the button's text, and kept so that
    // the error message names the action really tried.
    const bool closed = activity->IsClosedAt(QDateTime::currentDateTimeUtc());
    const auto changed = closed ? cr::ReopenActivity(folder_, activity->folder, std::nullopt, &error)
                                : cr::CloseActivity(folder_, activity->folder, &error);
    if (!changed) {
        Report(tr("L'attività non si può %1: %2").arg(closed ? tr("riaprire") : tr("chiudere"), error));
        return false;
    }
    poller_.Watch({folder_.Handouts(), folder_.Returns()});
    Poll();
    return true;
}

void CTeacherWindow::ExportCsvAsked() {
    const auto activity = CurrentActivity();
    if (!activity) {
        return;
    }
    const QString start = QDir(cr::PathText(platform::StudentLessonFolder()))
                              .filePath(activity->folder + QStringLiteral(".csv"));
    const QString file = QFileDialog::getSaveFileName(this, tr("Esporta le letture"), start,
                                                      tr("Tabelle CSV (*.csv)"));
    if (!file.isEmpty()) {
        ExportCsv(cr::PathOf(file));
    }
}

bool CTeacherWindow::ExportCsv(const fs::path& file) {
    if (!CurrentActivity()) {
        return false;
    }
    // The latest files, not those of the last look.
    ActivityChosen();
    QString why;
    if (!cr::WriteWholeFile(file, QByteArray::fromStdString(cr::ReadingsCsv(rows_)), &why)) {
        Report(tr("Le letture non si possono esportare: %1").arg(why));
        return false;
    }
    // Shown for five seconds in the status bar; the label with the counts is left alone.
    statusBar()->showMessage(tr("Letture esportate in %1").arg(cr::PathText(file)), 5000);
    return true;
}

// Returns false without a message when the row has no returned lesson, and reports a failed copy
// or start.
bool CTeacherWindow::OpenInSimulator(int row) {
    const auto activity = CurrentActivity();
    if (!activity || row < 0 || row >= int(rows_.size()) ||
        rows_[size_t(row)].state != cr::StudentState::Returned) {
        return false;
    }
    // A reference into rows_, good only until the next scan. Report may let the timer run while
    // its message is open, so nothing reads the row after it.
    const cr::StudentRow& student = rows_[size_t(row)];
    // A copy in the teacher's own files: the simulator's saves never touch
    // the class folder, where they would spoil the student's receipt.
    const fs::path copies = platform::StudentLessonFolder() / "Raccolta" / cr::PathOf(activity->folder);
    // The same student and activity give the same path, so opening the lesson again writes to the
    // same file.
    const fs::path copy = copies / cr::PathOf(student.fileName + QLatin1String(cr::kLessonSuffix));
    std::error_code ec;
    // The error is not looked at here: without the folder, the write below fails and gives the
    // reason.
    fs::create_directories(copies, ec);
    QString why;
    const auto bytes = cr::ReadWholeFile(student.lesson, cr::kMaxLessonFile, &why);
    // When the read fails nothing is written, and why holds the reason of whichever step failed.
    if (!bytes || !cr::WriteWholeFile(copy, *bytes, &why)) {
        Report(tr("La lezione di %1 non si può aprire: %2").arg(student.ShownName(), why));
        return false;
    }
    // A full path beside this program's own executable, so the system's search path plays no part.
    const QString simulator =
        QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("voltstu"));
    if (!launcher(simulator, {cr::PathText(copy)})) {
        Report(tr("Il simulatore non si può avviare (%1).").arg(simulator));
        return false;
    }
    return true;
}

} // namespace voltaria::teacher
