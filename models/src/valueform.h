// What a value dialog shows and decides, without any widget.
//
// A form is made for one cell when its dialog opens. It holds the texts of
// the label and the number fields, which rows the cell's display flags show
// and let the user change, the ideal box and the buttons. The dialog turns
// the user's typing and clicks into calls of the form and shows its texts
// again; on OK the form reads and checks every field and writes the cell's
// data block only when all of them pass. Cancel leaves the block untouched.
#pragma once

#include "cmpmdl.h"
#include "fieldtext.h"

#include <QString>

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace voltmdls {

// Control ids every dialog has.
inline constexpr int kIdOk = 1;
inline constexpr int kIdCancel = 2;
inline constexpr int kIdLabel = 1000;
inline constexpr int kIdPictureButton = 1005;
inline constexpr int kIdIdeal = 1008;
inline constexpr int kIdPreview = 5000;

struct FormField {
    int id = 0;                     // control id of the edit
    int captionId = 0;              // control id of its caption; 0 when it has none
    std::string caption;            // Windows-1252
    std::string subscript;          // small letters after the caption (the diode's Rf, Vd)
    int unitId = 0;                 // control id of the unit choice; 0 for a fixed unit
    std::vector<std::string> units; // the choices, in order
    std::string unit;               // chosen (or fixed) unit text
    FieldRule rule;
    std::string text; // what the edit shows
    bool shown = true;
    bool enabled = true;
    bool readOnly = false;
    bool limitFont = false;   // shows limit marks: the component font
    bool captionShown = true; // false where the frame's title names the field

    // The value the form itself wrote last, kept exactly: while the text and
    // the unit are as written, it is read back instead of its rounded text.
    bool written = false;
    std::string writtenText;
    std::string writtenUnit;
    double writtenValue = 0.0;

    bool Editable() const { return shown && enabled && !readOnly; }
    // The caption with its subscript, as messages name the field.
    std::string Name() const { return caption + subscript; }
};

struct FormCheck {
    std::string caption;
    bool checked = false;
    bool shown = true;
    bool enabled = true;
};

struct FormButton {
    int id = 0;
    std::string caption;
    bool shown = true;
    bool enabled = true;
};

// A block of rows, in a frame when it has an id.
struct FormSection {
    int id = 0;
    std::string caption;
    std::vector<int> rows; // control ids: fields, the ideal box, buttons
};

struct FormVerdict {
    bool ok = true;
    std::string message; // Windows-1252, titled kDataErrorTitle
    int focusId = 0;     // the field to make active
};

// What the value dialog calls is virtual: the dialogs live in the widgets
// module, which links nothing of this library and reaches the form through
// its table of virtual functions and its public fields.
class ValueForm {
public:
    ValueForm(Cmpmdl& model, CCompCellCore& cell, int dialogId, std::string title);
    virtual ~ValueForm();
    ValueForm(const ValueForm&) = delete;
    ValueForm& operator=(const ValueForm&) = delete;

    int DialogId() const { return dialogId_; }
    const std::string& Title() const { return title_; }
    Cmpmdl& Model() { return model_; }
    CCompCellCore& Cell() { return cell_; }

    virtual FormField* Field(int id);
    virtual FormButton* Button(int id);
    bool IsField(int id) const;

    // The user typed into a field.
    void Edited(int id, const std::string& text);
    // The same with the field's text as the dialog holds it.
    virtual void EditedText(int id, const QString& text);
    // The user chose a unit; every field of that unit choice follows.
    virtual void UnitChosen(int unitId, const std::string& unit);
    // The user checked or cleared the ideal box.
    virtual void SetIdeal(bool on);
    // The user pressed a button of the form ("Recharge").
    virtual void Pressed(int id);
    // The picture button: the next picture of the cell's set, written into
    // the cell at once. Only where the form allows it.
    virtual void NextPicture();

    // OK: checks the label (when it may be changed) and every field. On
    // success writes the block and the label (cut to kLabelMax bytes) into
    // `labelBuffer`, when given.
    virtual FormVerdict Accept(const QString& typedLabel, char* labelBuffer);
    // Cancel: the cell's picture and state word as they were at opening.
    virtual void Cancel();

    // A field the form asks the dialog to make active, with its text
    // selected (after the ideal box is cleared); 0 when none. Reading clears it.
    virtual int TakeFocusRequest();

    std::string label;
    bool labelEnabled = true;
    std::vector<FormSection> sections;
    std::vector<FormField> fields;
    std::optional<FormCheck> ideal;
    std::vector<FormButton> buttons;
    bool pictureButtonEnabled = false;

protected:
    // The checks and writes of OK, after the label passed.
    virtual FormVerdict Apply() = 0;
    virtual void AfterEdit(int id);
    virtual void AfterUnit(int unitId);
    virtual void AfterIdeal();

    FormField& AddField(int id, int captionId, std::string caption, int unitId,
                        std::vector<std::string> units, const FieldRule& rule);
    // Shows a stored value in a field (limit marks, 15 digits).
    void Show(FormField& f, double stored, std::string_view unit);
    // Shows a value the form worked out, with four significant digits.
    void ShowShort(FormField& f, double stored);

    // The value of a field to store. A field the user cannot change keeps
    // what it shows; one whose text is still as the form wrote it gives the
    // exact value (checked); otherwise its text is read. On a refusal the
    // verdict says why and names the field.
    bool Read(int id, FieldReading& out, FormVerdict& verdict);
    static FormVerdict Refuse(const char* text, const FormField* field);

    // Shows or hides, enables or disables the fields listed.
    void Allow(std::initializer_list<int> ids, bool shown, bool enabled);

    uint32_t Flags() const { return cell_.draw.flags; }
    void RequestFocus(int id) { focusRequest_ = id; }

private:
    Cmpmdl& model_;
    CCompCellCore& cell_;
    int dialogId_;
    std::string title_;
    int focusRequest_ = 0;
    int32_t openStateWord_;
    int32_t openFrame1_;
    int32_t openFrame2_;
};

// The value form of a cell's model; null for models without a dialog. The
// label field starts with `label` (the caller's buffer, when given) or the
// cell's own label.
std::unique_ptr<ValueForm> MakeValueForm(Cmpmdl& model, CCompCellCore& cell, const char* label);

} // namespace voltmdls
