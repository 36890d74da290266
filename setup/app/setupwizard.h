// CSstpSheet: the wizard of the setup program. Its pages are named by their
// dialog numbers; where Next leads comes from the navigation table.
#pragma once

#include "voltaria/setup/navigation.h"
#include "voltaria/setup/setupsession.h"

#include <QWizard>

namespace voltaria::setup {

class SetupWizard : public QWizard {
public:
    SetupWizard(SetupSession& session, QWidget* parent = nullptr);

    SetupSession& Session() { return session_; }
    InstallType ChosenType() const { return type_; }
    void SetChosenType(InstallType type) { type_ = type; }
    // The pages that run a job show Finish only, and Cancel is hidden.
    void ShowFinishOnly(bool enabled, const QString& text);

    int nextId() const override;

private:
    SetupSession& session_;
    InstallType type_ = InstallType::Quick;
};

// The texts of the string table that the pages share.
namespace strings {
inline constexpr const char* kCaption = "Installing";
inline constexpr const char* kNext = "Avanti";      // 129
inline constexpr const char* kBack = "Indietro";    // 128
inline constexpr const char* kFinish = "Fine";      // 130
inline constexpr const char* kCancel = "Annulla";   // 131
inline constexpr const char* kThanks = "Grazie!";   // 132
inline constexpr const char* kExit = "Esci";        // 133
inline constexpr const char* kProduct = "Voltaria"; // 122
} // namespace strings

} // namespace voltaria::setup
