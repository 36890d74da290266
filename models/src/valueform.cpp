/*
 * Holds the state and rules of a component's value dialog, without touching widgets. Show fills a
 * field from a stored value and remembers what it wrote; Edited, UnitChosen and SetIdeal take the
 * user's changes and then call the After hooks. Accept checks the label before it lets Apply deal
 * with the values, and Read turns a field back into a number or a refusal. NextPicture changes the
 * cell at once, so Cancel has to restore it.
 */
#include "valueform.h"

#include "valuetext.h"

#include <algorithm>
#include <cstring>

namespace voltmdls {

ValueForm::ValueForm(Cmpmdl& model, CCompCellCore& cell, int dialogId, std::string title)
    : model_(model), cell_(cell), dialogId_(dialogId), title_(std::move(title)),
      openStateWord_(cell.draw.StateWord()), openFrame1_(cell.draw.frame1),
      openFrame2_(cell.draw.frame2) {
    labelEnabled = (cell.draw.flags & kFlagLabelEditable) != 0;
}

ValueForm::~ValueForm() = default;

FormField* ValueForm::Field(int id) {
    for (FormField& f : fields) {
        if (f.id == id) {
            return &f;
        }
    }
    return nullptr;
}

FormButton* ValueForm::Button(int id) {
    for (FormButton& b : buttons) {
        if (b.id == id) {
            return &b;
        }
    }
    return nullptr;
}

bool ValueForm::IsField(int id) const {
    return std::any_of(fields.begin(), fields.end(),
                       [id](const FormField& f) { return f.id == id; });
}

void ValueForm::EditedText(int id, const QString& text) {
    Edited(id, EncodeNumberField(text));
}

void ValueForm::Edited(int id, const std::string& text) {
    FormField* f = Field(id);
    if (!f || !f->Editable()) {
        return;
    }
    f->text = text;
    AfterEdit(id);
}

// Fields can share one unit chooser, so the editable ones with this id change together and
// AfterUnit runs once, after the last.
void ValueForm::UnitChosen(int unitId, const std::string& unit) {
    bool any = false;
    for (FormField& f : fields) {
        if (f.unitId == unitId && f.Editable()) {
            f.unit = unit;
            any = true;
        }
    }
    if (any) {
        AfterUnit(unitId);
    }
}

void ValueForm::SetIdeal(bool on) {
    // Setting the state it already has is ignored, so AfterIdeal runs on a real change only.
    if (!ideal || !ideal->enabled || ideal->checked == on) {
        return;
    }
    ideal->checked = on;
    AfterIdeal();
}

void ValueForm::Pressed(int) {}

void ValueForm::AfterEdit(int) {}
void ValueForm::AfterUnit(int) {}
void ValueForm::AfterIdeal() {}

void ValueForm::NextPicture() {
    if (!pictureButtonEnabled) {
        return;
    }
    _str_DRAWCOMP& draw = cell_.draw;
    const int count = static_cast<int>(model_.Set(draw.presentation).Size());
    int32_t& frame = draw.presentation == 1 ? draw.frame1 : draw.frame2;
    // Of 3 pictures, 0, 1 and 2 follow each other and 2 goes back to 0. A negative or too large
    // frame, or an empty set, also gives 0.
    frame = count > 0 && frame + 1 < count && frame >= 0 ? frame + 1 : 0;
}

FormVerdict ValueForm::Accept(const QString& typedLabel, char* labelBuffer) {
    std::string labelBytes;
    if (labelEnabled) {
        switch (CheckLabel(typedLabel, &labelBytes)) {
        case LabelStatus::BadCharacters:
            return {false, kBadLabelText, kIdLabel};
        case LabelStatus::Blank:
            return {false, kBlankLabelText, kIdLabel};
        case LabelStatus::Ok:
            break;
        }
    }
    FormVerdict verdict = Apply();
    // The label is handed over only after Apply has agreed, so a refusal leaves the caller's
    // buffer alone. The buffer needs room for the bytes and a closing zero, as its size is not
    // passed in.
    if (verdict.ok && labelEnabled && labelBuffer) {
        std::memcpy(labelBuffer, labelBytes.data(), labelBytes.size());
        labelBuffer[labelBytes.size()] = '\0';
        label = labelBytes;
    }
    return verdict;
}

// Only the state word and the two frames are put back, as copied by the constructor.
void ValueForm::Cancel() {
    cell_.draw.StateWord() = openStateWord_;
    cell_.draw.frame1 = openFrame1_;
    cell_.draw.frame2 = openFrame2_;
}

int ValueForm::TakeFocusRequest() {
    const int id = focusRequest_;
    focusRequest_ = 0;
    return id;
}

FormField& ValueForm::AddField(int id, int captionId, std::string caption, int unitId,
                               std::vector<std::string> units, const FieldRule& rule) {
    FormField f;
    f.id = id;
    f.captionId = captionId;
    f.caption = std::move(caption);
    f.unitId = unitId;
    f.units = std::move(units);
    f.rule = rule;
    f.limitFont = rule.lowLimit > 0.0 || rule.highLimit > 0.0;
    fields.push_back(std::move(f));
    return fields.back();
}

void ValueForm::Show(FormField& f, double stored, std::string_view unit) {
    f.unit = std::string(unit);
    // A unit text that is not among the choices (a damaged lesson) is
    // offered as it stands, so that OK does not change what it means.
    if (f.unitId != 0 && std::find(f.units.begin(), f.units.end(), f.unit) == f.units.end()) {
        f.units.insert(f.units.begin(), f.unit);
    }
    f.text = WriteField(f.rule, stored, unit);
    f.written = true;
    f.writtenText = f.text;
    f.writtenUnit = f.unit;
    f.writtenValue = stored;
}

void ValueForm::ShowShort(FormField& f, double stored) {
    Show(f, stored, f.unit);
    // Values the form works out show four digits; limit marks stay marks.
    if (f.text != InfinityText() && f.text != "0") {
        // Both texts change together. If writtenText kept the longer form, Read would see an edit
        // and parse the four digits instead of using the exact stored value.
        f.text = f.writtenText = FormatShort(stored);
    }
}

bool ValueForm::Read(int id, FieldReading& out, FormVerdict& verdict) {
    FormField* f = Field(id);
    if (!f) {
        verdict = Refuse(kBadValueText, nullptr);
        return false;
    }
    // Fields closed to the user return the stored value directly; the rule is not evaluated for
    // them.
    if (f->written && !f->Editable()) {
        out = FieldReading{
            FieldStatus::Ok, f->writtenValue, f->writtenUnit,
            ToBaseUnits(f->writtenValue, UnitFactor(f->rule.unitKind, f->writtenUnit))};
        return true;
    }
    // Untouched text stands for the exact stored value, not for its rounded digits. Changing just
    // the unit counts as an edit: 5 mA switched to A is read as 5 A.
    if (f->written && f->text == f->writtenText && f->unit == f->writtenUnit) {
        out = EvaluateField(f->rule, f->writtenValue, f->writtenUnit);
    } else {
        out = ReadField(f->rule, f->text, f->unit);
    }
    switch (out.status) {
    case FieldStatus::Ok:
        return true;
    case FieldStatus::NotANumber:
        verdict = Refuse(kBadValueText, f);
        return false;
    case FieldStatus::OutOfLimits:
        verdict = Refuse(kOutOfLimitsText, f);
        return false;
    }
    return false;
}

FormVerdict ValueForm::Refuse(const char* text, const FormField* field) {
    return {false, field ? FieldMessage(text, field->Name()) : std::string(text),
            field ? field->id : 0};
}

// An id is looked up among the fields first and among the buttons only if no field has it; an
// unknown id is skipped.
void ValueForm::Allow(std::initializer_list<int> ids, bool shown, bool enabled) {
    for (int id : ids) {
        if (FormField* f = Field(id)) {
            f->shown = shown;
            f->enabled = enabled;
        } else if (FormButton* b = Button(id)) {
            b->shown = shown;
            b->enabled = enabled;
        }
    }
}

} // namespace voltmdls
