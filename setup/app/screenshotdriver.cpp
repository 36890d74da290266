/*
 * Drives the wizard from a repeating timer, looking at the current page on each tick, saving its
 * picture once and then acting as a user would. On the way it takes the custom route, steps back
 * and goes on by the quick one, so both branches are pictured. The working pages are left alone
 * until they report completion.
 */
#include "screenshotdriver.h"

#include "setupwizard.h"

#include <QAbstractButton>
#include <QDir>
#include <QListWidget>
#include <QPixmap>
#include <QRadioButton>
#include <QTimer>

namespace voltaria::setup {

ScreenshotDriver::ScreenshotDriver(SetupWizard& wizard, QString folder)
    : QObject(&wizard), wizard_(wizard), folder_(std::move(folder)) {
    QDir().mkpath(folder_);
    auto* timer = new QTimer(this);
    connect(timer, &QTimer::timeout, this, [this] { Tick(); });
    timer->start(300);
}

void ScreenshotDriver::Grab(const QString& name) {
    wizard_.grab().save(QDir(folder_).filePath(name + ".png"));
}

void ScreenshotDriver::Tick() {
    const int id = wizard_.currentId();
    QWizardPage* page = wizard_.currentPage();
    if (!page) {
        return;
    }
    const QString name = QString("page-%1").arg(id);
    if (id == kInstallFinishPage || id == kUninstallFinishPage) {
        // Those pages finish by themselves, so ticks do nothing until then and the picture shows
        // the end state.
        if (page->isComplete()) {
            Grab(name);
            wizard_.accept();
        }
        return;
    }
    // Ticks repeat and the type page is visited twice, so the set keeps each id to one picture.
    if (!grabbed_.contains(id)) {
        grabbed_.insert(id);
        Grab(name);
    }
    const auto choose = [&](const QString& text) {
        for (QRadioButton* radio : page->findChildren<QRadioButton*>()) {
            if (radio->text() == text && radio->isEnabled()) {
                radio->setChecked(true);
            }
        }
    };
    // On the type page: the custom list first, then back and the quick way.
    if (id == kInstallTypePage && !customSeen_) {
        customSeen_ = true;
        choose("Installazione personalizzata");
    } else if (id == kInstallTypePage) {
        choose("Installazione rapida");
    } else if (id == kUninstallChoicePage && !page->isComplete()) {
        // Something must be chosen: the first product.
        if (auto* list = page->findChild<QListWidget*>(); list && list->count() > 0) {
            list->item(0)->setCheckState(Qt::Checked);
        }
    } else if (id == kCustomPage && !wentBack_) {
        wentBack_ = true;
        wizard_.back();
        // Without this return, the code below would call next() at once and leave the type page
        // before the quick way was chosen.
        return;
    }
    if (page->isComplete()) {
        wizard_.next();
    }
}

} // namespace voltaria::setup
