/*
 * Asks where to save a lesson and repeats the question until the answer is usable or the user
 * cancels. Each round shows a fresh dialog, completes the file extension, then refuses names held
 * by something other than a regular file and asks before replacing a file the dialog did not know
 * about. Nothing is written here; only the path is returned.
 */
#include "voltaria/shell/savedialog.h"

#include "voltaria/platform/messages.h"
#include "voltaria/platform/text1252.h"
#include "voltaria/shell/lessonfiles.h"
#include "voltaria/shell/shellstrings.h"

#include <QFileDialog>

namespace vp = voltaria::platform;
namespace strings = voltaria::shell::strings;

namespace voltaria::shell {

namespace {

// The message texts are stored in code page 1252, so the path is put in as Unicode and the whole
// is encoded again. Every "%s" in the text is replaced.
std::string WithPath(std::string_view text, const QString& path) {
    QString out = vp::DecodeCp1252(text);
    out.replace(QLatin1String("%s"), path);
    return vp::EncodeCp1252(out);
}

} // namespace

std::optional<std::filesystem::path> AskLessonSavePath(QWidget* parent, const QString& proposal,
                                                       const std::filesystem::path& programDir) {
    QString start = SaveDialogStart(proposal, programDir, StudentLessonFolder());
    for (;;) {
        QFileDialog dialog(parent);
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setFileMode(QFileDialog::AnyFile);
        dialog.setNameFilter(QString::fromUtf8(strings::kOpenFilter));
        dialog.setDefaultSuffix(QStringLiteral("odc"));
        dialog.setObjectName(QStringLiteral("saveLessonDialog"));
        dialog.selectFile(start);
        if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) {
            return std::nullopt;
        }
        const QString chosen = dialog.selectedFiles().constFirst();
        const QString file = WithLessonExtension(chosen);
        // The next round opens on the name just refused, so the user can amend it instead of
        // starting over.
        start = file;
        const std::filesystem::path path(file.toStdString());
        std::error_code ec;
        // With an error code a failing lookup does not throw. A name that is not there yet counts
        // as not existing and passes both tests below.
        const auto status = std::filesystem::status(path, ec);
        // A folder, for example, cannot be replaced by a lesson, so this is an error and not a
        // question.
        if (std::filesystem::exists(status) && !std::filesystem::is_regular_file(status)) {
            vp::ShowMessage(WithPath(strings::kNotAFile, file), {}, vp::MsgIcon::Error);
            continue;
        }
        // The dialog asked about the name it was given; a name it did not
        // see is asked about here.
        if (file != chosen && std::filesystem::exists(status) &&
            vp::ShowMessage(WithPath(strings::kReplaceQuestion, file), {}, vp::MsgIcon::Question,
                            vp::MsgButtons::YesNo) != vp::MsgAnswer::Yes) {
            // Any answer but Yes leads back to the dialog; only cancelling there ends the loop
            // without a path.
            continue;
        }
        return path;
    }
}

} // namespace voltaria::shell
