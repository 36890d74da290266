// The language of the standard dialogs and buttons that Qt draws itself
// (file dialogs, the buttons of message boxes).
#pragma once

#include "voltaria/platform/export.h"

#include <QLocale>
#include <QString>

namespace voltaria::platform {

// The program speaks Italian: the system's language when it is an Italian
// one (it_IT, it_CH...), Italian of Italy otherwise.
VOLTPLATFORM_API QLocale ProgramLocale(const QLocale& system = QLocale::system());

// Installs Qt's own translations for ProgramLocale() in the application
// (once per application; later calls do nothing). False, with the reason in `error`, when
// they cannot be found: Qt's dialogs then speak English.
VOLTPLATFORM_API bool InstallQtTranslations(QString* error = nullptr);

} // namespace voltaria::platform
