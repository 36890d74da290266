/*
 * Chooses the program's locale and installs Qt's own translations for it in the running
 * application, at most once per application object.
 */
#include "voltaria/platform/translations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QPointer>
#include <QTranslator>

#include <memory>

namespace voltaria::platform {

QLocale ProgramLocale(const QLocale& system) {
    if (system.language() == QLocale::Italian) {
        return system;
    }
    // Italian of any country, such as Switzerland, is kept above; every other language falls back
    // to Italian of Italy.
    return QLocale(QLocale::Italian, QLocale::Italy);
}

bool InstallQtTranslations(QString* error) {
    // Owned by the application: gone with it, installed again in the next.
    static QPointer<QTranslator> installed;
    // QPointer turns null when the application deletes the translator, so a later application gets
    // a new one.
    if (installed) {
        return true;
    }
    auto* app = QCoreApplication::instance();
    if (!app) {
        if (error) {
            *error = QStringLiteral("no application to install translations in");
        }
        return false;
    }
    auto translator = std::make_unique<QTranslator>(app);
    const QString folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    if (!translator->load(ProgramLocale(), QStringLiteral("qtbase"), QStringLiteral("_"), folder)) {
        if (error) {
            *error = QStringLiteral("Qt's Italian translations (qtbase_it.qm) are not in ") + folder;
        }
        return false;
    }
    QCoreApplication::installTranslator(translator.get());
    // Until here the unique_ptr deletes the translator on every early return; from now on its
    // parent, the application, owns it.
    installed = translator.release();
    return true;
}

} // namespace voltaria::platform
