#include "voltaria/res/guide_resources.h"

#include <QFile>

// The resources live in this static library; whoever shows the guide
// registers them first.
static void RegisterGuide() {
    Q_INIT_RESOURCE(guide);
}

namespace voltaria::res {

void InitGuideResources() {
    static const bool registered = [] {
        RegisterGuide();
        return true;
    }();
    static_cast<void>(registered);
}

QString GuideStyleSheet() {
    InitGuideResources();
    QFile file(QStringLiteral(":/guida/guida.css"));
    if (!file.open(QIODevice::ReadOnly)) {
        return {};
    }
    return QString::fromUtf8(file.readAll());
}

} // namespace voltaria::res
