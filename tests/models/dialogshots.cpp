// Saves a picture of every value dialog, as the program shows them on the
// 800 x 600 screen, into the folder given (docs/screens/dialogs):
//     models_dialog_shots docs/screens/dialogs
#include "dialogs/valuedialog.h"
#include "registry.h"
#include "valueform.h"

#include "voltaria/platform/messages.h"
#include "voltaria/platform/screen.h"
#include "voltmdls/mex.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QLineEdit>

#include <cstdio>
#include <vector>

using namespace voltmdls;

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s FOLDER\n", argv[0]);
        return 2;
    }
    // Qt reads this variable while the application object is constructed, so it has to be set
    // before that line. The offscreen platform lets the program run without a display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    voltaria::platform::SetLogicalScreenSize(voltaria::platform::kScreen800);
    const QString folder = QString::fromLocal8Bit(argv[1]);
    QDir().mkpath(folder);
    for (unsigned id :
         {602u, 603u, 606u, 607u, 627u, 616u, 622u, 624u, 625u, 626u, 686u, 687u, 621u}) {
        const int index = MExGetModelIDX(id);
        // The block owns the component's data and the cell only points into it, so it must live as
        // long as the form and dialog that work on the cell.
        std::vector<unsigned char> block(MExGetMdlDataSize(index));
        CCompCellCore cell;
        cell.modelId = id;
        cell.modelIdx = index;
        cell.data = block.data();
        // The reset needs the data pointer set above, because it writes the model's default values
        // into that block.
        MExResetData(index, &cell);
        cell.draw.presentation = 1;
        char label[32];
        std::snprintf(label, sizeof label, "%s1", MExGetLabel(index));
        auto form = MakeValueForm(Registry::Instance().At(index), cell, label);
        // The dialog refers to the form and is declared after it, so it is destroyed first at the
        // end of each round.
        CValueDialog dialog(*form, label);
        dialog.show();
        if (id == 607) {
            // A battery that runs down, as a lesson about charge has it.
            dialog.findChild<QCheckBox*>("1008")->click();
            for (auto [field, text] : {std::pair{"1001", "4.5"}, {"1002", "0.5"}, {"1007", "2"}}) {
                auto* edit = dialog.findChild<QLineEdit*>(field);
                edit->setText(text);
                // QLineEdit sends textEdited only for typing, not for setText, so the signal is
                // emitted by hand to make the dialog react as to a user.
                emit edit->textEdited(text);
            }
        }
        // Pending layout and paint events are handled first, so the picture shows the dialog in
        // its final state.
        QApplication::processEvents();
        const QString name =
            QStringLiteral("%1/dialog-%2-%3.png").arg(folder, dialog.objectName()).arg(id);
        if (!dialog.grab().save(name)) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(name));
            return 1;
        }
        dialog.reject();
    }
    return 0;
}
