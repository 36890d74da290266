// The OK and Annulla buttons of the lesson windows' dialogs: named 1 and 2
// as the dialog ids the tests and the teacher's scripts find them by, and
// wired to the dialog's own accept and reject.
#pragma once

#include "voltaria/platform/text1252.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QPushButton>

namespace voltaria::lessonwnd {

inline QDialogButtonBox* OkCancelButtons(QDialog& dialog) {
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    buttons->button(QDialogButtonBox::Ok)->setObjectName(QStringLiteral("1"));
    buttons->button(QDialogButtonBox::Cancel)->setObjectName(QStringLiteral("2"));
    buttons->button(QDialogButtonBox::Cancel)->setText(voltaria::platform::DecodeCp1252("Annulla"));
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    return buttons;
}

} // namespace voltaria::lessonwnd
