// Walks the wizard by itself and saves a picture of every page it shows,
// for the documentation (vsetup --screenshots DIR). The installing and
// removing pages do their real work, so run it on a trial root.
#pragma once

#include <QObject>
#include <QSet>
#include <QString>

namespace voltaria::setup {

class SetupWizard;

class ScreenshotDriver : public QObject {
public:
    ScreenshotDriver(SetupWizard& wizard, QString folder);

private:
    void Tick();
    void Grab(const QString& name);

    SetupWizard& wizard_;
    QString folder_;
    bool customSeen_ = false;
    bool wentBack_ = false;
    QSet<int> grabbed_;
};

} // namespace voltaria::setup
