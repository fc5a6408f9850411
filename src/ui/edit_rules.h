#pragma once
#include <QLineEdit>
#include <QValidator>

namespace talonyx {

// Digits only, optionally within [min, max]. Typing past the maximum is refused; a number below
// the minimum (or an empty edit) is allowed while typing and raised to the minimum when the edit
// is left or Return is pressed.
class CNumberValidator : public QValidator {
    Q_OBJECT

public:
    explicit CNumberValidator(QObject* parent = nullptr) : QValidator(parent) {}

    void SetRange(qint64 min, qint64 max);
    void ClearRange() { hasRange_ = false; }
    bool HasRange() const { return hasRange_; }
    qint64 Minimum() const { return min_; }
    qint64 Maximum() const { return max_; }

    State validate(QString& input, int& pos) const override;
    void fixup(QString& input) const override;

private:
    bool hasRange_ = false;
    qint64 min_ = 0;
    qint64 max_ = 0;
};

void SetNumbersOnly(QLineEdit* edit, bool numbersOnly);
bool IsNumbersOnly(const QLineEdit* edit);
// Implies numbers only. min > max is refused (false).
bool SetNumberRange(QLineEdit* edit, qint64 min, qint64 max);
void SetMaxLength(QLineEdit* edit, int maxLength);

// Raises an out-of-range text to the edit's range now; nothing for other edits.
void ApplyNumberRange(QLineEdit* edit);

// Reads "numbersonly", "minvalue" and "maxvalue" from every edit at or below `subtree`; the maximum
// length is the edit's own "maxLength" property.
void ApplyEditRules(QWidget* subtree);

} // namespace talonyx
