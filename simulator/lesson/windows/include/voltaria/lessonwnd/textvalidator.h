// A line edit's check for texts that the lesson keeps as Windows-1252 bytes:
// every character must have a byte there, and the bytes must fit the field.
#pragma once

#include <QValidator>

namespace voltaria::lessonwnd {

class Cp1252Validator : public QValidator {
    Q_OBJECT
public:
    // `maxBytes`: the most bytes the field holds (without its final zero).
    Cp1252Validator(int maxBytes, QObject* parent = nullptr);
    State validate(QString& input, int& pos) const override;

private:
    int maxBytes_;
};

} // namespace voltaria::lessonwnd
