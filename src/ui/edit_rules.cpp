/*
 * Restricts line edits to digits, with an optional range, through a CNumberValidator that is a
 * child of the edit. The free functions find that validator by casting the edit's current
 * validator, create it on demand and remove it again. ApplyEditRules turns layout properties into
 * SetNumberRange or SetNumbersOnly calls, and ApplyNumberRange pushes pending text into range on
 * its own.
 */
#include "ui/edit_rules.h"

#include <algorithm>
#include <limits>

#include "ui/controls.h"
#include "ui/resources.h"

namespace talonyx {

void CNumberValidator::SetRange(qint64 min, qint64 max) {
    hasRange_ = true;
    min_ = min;
    max_ = max;
}

QValidator::State CNumberValidator::validate(QString& input, int&) const {
    // Empty text is only intermediate when a range exists, so a ranged edit is never accepted
    // blank; without a range any digit string passes, however long.
    if (input.isEmpty()) return hasRange_ ? Intermediate : Acceptable;
    if (!std::all_of(input.begin(), input.end(), [](QChar c) { return c >= u'0' && c <= u'9'; }))
        return Invalid;
    if (!hasRange_) return Acceptable;
    bool ok = false;
    const qint64 value = input.toLongLong(&ok);
    // A number too large for qint64 fails toLongLong and is refused like one above the maximum.
    // Example: with range 10–50, "7" is intermediate and "70" invalid.
    if (!ok || value > max_) return Invalid;
    return value < min_ ? Intermediate : Acceptable;
}

void CNumberValidator::fixup(QString& input) const {
    if (!hasRange_) return;
    bool ok = false;
    const qint64 value = input.toLongLong(&ok);
    // Text that does not parse, such as an empty edit, becomes the minimum; "5" with range 10–50
    // becomes "10", and "90" becomes "50".
    input = QString::number(ok ? std::clamp(value, min_, max_) : min_);
}

namespace {
CNumberValidator* NumberValidator(const QLineEdit* edit) {
    // A validator of any other class gives null here, so such an edit counts as not numbers-only
    // and is never touched by these functions.
    return qobject_cast<CNumberValidator*>(const_cast<QValidator*>(edit->validator()));
}

CNumberValidator* EnsureNumberValidator(QLineEdit* edit) {
    CNumberValidator* validator = NumberValidator(edit);
    if (!validator) {
        validator = new CNumberValidator(edit);
        edit->setValidator(validator);
    }
    return validator;
}
} // namespace

void SetNumbersOnly(QLineEdit* edit, bool numbersOnly) {
    if (!edit) return;
    if (numbersOnly) {
        EnsureNumberValidator(edit);
    } else if (CNumberValidator* validator = NumberValidator(edit)) {
        // The edit lets go of the validator before its deletion is queued; deleteLater defers the
        // deletion to the event loop.
        edit->setValidator(nullptr);
        validator->deleteLater();
    }
}

bool IsNumbersOnly(const QLineEdit* edit) {
    return edit && NumberValidator(edit);
}

bool SetNumberRange(QLineEdit* edit, qint64 min, qint64 max) {
    // A negative minimum is refused as well as min > max, because the digit check allows no sign
    // and a negative number could never be typed.
    if (!edit || min > max || min < 0) {
        qCWarning(lcUi) << "refused number range" << min << max << "for"
                        << (edit ? edit->objectName() : QString());
        return false;
    }
    EnsureNumberValidator(edit)->SetRange(min, max);
    return true;
}

void SetMaxLength(QLineEdit* edit, int maxLength) {
    if (edit) edit->setMaxLength(maxLength);
}

void ApplyNumberRange(QLineEdit* edit) {
    const CNumberValidator* validator = edit ? NumberValidator(edit) : nullptr;
    if (!validator || !validator->HasRange()) return;
    QString text = edit->text();
    int pos = 0;
    // Acceptable text is left as it is; any other text is rewritten by fixup, which raises it to
    // the minimum or lowers it to the maximum.
    if (validator->validate(text, pos) == QValidator::Acceptable) return;
    validator->fixup(text);
    edit->setText(text);
}

void ApplyEditRules(QWidget* subtree) {
    if (!subtree) return;
    QList<QLineEdit*> edits = subtree->findChildren<QLineEdit*>();
    if (auto* self = qobject_cast<QLineEdit*>(subtree)) edits.prepend(self);
    for (QLineEdit* edit : edits) {
        const QVariant min = edit->property(prop::kMinValue);
        const QVariant max = edit->property(prop::kMaxValue);
        if (min.isValid() || max.isValid()) {
            // With only one bound given, the minimum defaults to 0 and the maximum to qint64's
            // largest value, so "minvalue" 5 alone means 5 and up.
            SetNumberRange(edit, min.isValid() ? min.toLongLong() : 0,
                           max.isValid() ? max.toLongLong() : std::numeric_limits<qint64>::max());
        } else if (edit->property(prop::kNumbersOnly).toBool()) {
            SetNumbersOnly(edit, true);
        }
    }
}

} // namespace talonyx
