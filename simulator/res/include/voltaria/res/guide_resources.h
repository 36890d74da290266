// The user guide kept in the program's resources: HTML pages, their
// pictures and the contents list.
#pragma once

#include <QString>

namespace voltaria::res {

// The guide's pages live below this address ("qrc:/guida/indice.html").
inline const QString kGuideRoot = QStringLiteral("qrc:/guida/");
// The contents: one "page<TAB>title" line per topic, in reading order.
inline const QString kGuideContents = QStringLiteral(":/guida/sommario.txt");

// Registers the guide's resources (once; later calls do nothing).
void InitGuideResources();
// The style sheet the pages are shown with; empty when it is missing.
QString GuideStyleSheet();

} // namespace voltaria::res
