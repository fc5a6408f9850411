/*
 * Translates controls' visible texts through text ids, asking the window's query first and then
 * the current language. State per object lives in dynamic properties: for each of the four text
 * properties, the id, the layout's own fallback text and the text last written; combo box items
 * keep their id and shown text in two item data roles. Each pass compares the current text with
 * the recorded shown text, so a text that code replaced in between loses its id. SetTextId and
 * SetText reset that state for the "text" property only.
 */
#include "ui/text_ids.h"

#include <array>

#include <QAbstractSpinBox>
#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QMetaProperty>
#include <QPlainTextEdit>
#include <QTextEdit>

#include "ui/language.h"

namespace talonyx {

namespace {
struct TextSlot {
    const char* property; // the shown text
    const char* idProperty;
    const char* fallback; // the layout's own text, shown when the language has none
    const char* shown;    // the text last put there, to notice code replacing it
};

// The first slot must stay "text", since SetTextId and SetText work on kSlots.front().
constexpr std::array kSlots{
    TextSlot{"text", "textid", "_talonyx_text_fallback", "_talonyx_text_shown"},
    TextSlot{"title", "titleid", "_talonyx_title_fallback", "_talonyx_title_shown"},
    TextSlot{"toolTip", "tooltipid", "_talonyx_tooltip_fallback", "_talonyx_tooltip_shown"},
    TextSlot{"placeholderText", "placeholderid", "_talonyx_placeholder_fallback",
             "_talonyx_placeholder_shown"},
};

// The two item data roles where a combo item keeps its id and the text last shown.
constexpr int kItemIdRole = Qt::UserRole + 0x7100;
constexpr int kItemShownRole = Qt::UserRole + 0x7101;

// The text of an edit is what the user typed, never a text id.
bool HoldsUserText(const QObject* object) {
    return qobject_cast<const QLineEdit*>(object) || qobject_cast<const QTextEdit*>(object) ||
           qobject_cast<const QPlainTextEdit*>(object) || qobject_cast<const QAbstractSpinBox*>(object) ||
           qobject_cast<const QComboBox*>(object);
}

bool HasTextProperty(const QObject* object, const char* name) {
    const int index = object->metaObject()->indexOfProperty(name);
    if (index < 0) return false;
    const QMetaProperty property = object->metaObject()->property(index);
    return property.isWritable() && property.metaType().id() == QMetaType::QString;
}

void Forget(QObject* object, const TextSlot& slot) {
    object->setProperty(slot.idProperty, QVariant());
    object->setProperty(slot.fallback, QVariant());
    object->setProperty(slot.shown, QVariant());
}

void TranslateSlot(QObject* object, const TextSlot& slot, const TextQuery& query) {
    if (!HasTextProperty(object, slot.property)) return;
    // Edits, spin boxes and combo boxes skip only "text"; their tool tip and placeholder still
    // translate.
    if (slot.property == std::string_view("text") && HoldsUserText(object)) return;
    const QString current = object->property(slot.property).toString();
    const QVariant shown = object->property(slot.shown);
    // Code wrote its own text since the last pass, so id, fallback and shown record are dropped.
    // The current text then counts as a fresh layout text and becomes an id again only if the
    // query or language knows it.
    if (shown.isValid() && shown.toString() != current) Forget(object, slot);

    QString id = object->property(slot.idProperty).toString();
    if (id.isEmpty()) {
        if (current.isEmpty() || !LookUpText(current, query)) return;
        id = current;
        object->setProperty(slot.idProperty, id);
    }
    // Recorded once, on the first pass that finds an id; a control with an id property but no text
    // falls back to the id itself.
    if (!object->property(slot.fallback).isValid()) {
        object->setProperty(slot.fallback, current.isEmpty() ? id : current);
    }
    // Example: id "save", known to neither query nor language, shows the layout's "Save file", or
    // "save" when the layout had no text.
    const QString text = LookUpText(id, query).value_or(object->property(slot.fallback).toString());
    object->setProperty(slot.property, text);
    object->setProperty(slot.shown, text);
}

void TranslateObject(QObject* object, const TextQuery& query) {
    for (const TextSlot& slot : kSlots)
        TranslateSlot(object, slot, query);
}

void TranslateComboItems(QComboBox* combo, const TextQuery& query) {
    for (int i = 0; i < combo->count(); ++i) {
        const QString current = combo->itemText(i);
        QString id = combo->itemData(i, kItemIdRole).toString();
        const QVariant shown = combo->itemData(i, kItemShownRole);
        // Same check as for properties: an item renamed by code since the last pass drops its id
        // and is only picked up again if its new text is itself a known id.
        if (!id.isEmpty() && shown.isValid() && shown.toString() != current) id.clear();
        if (id.isEmpty()) {
            if (!LookUpText(current, query)) continue;
            id = current;
            combo->setItemData(i, id, kItemIdRole);
        }
        // Items keep no separate fallback, so an id that no longer has a text shows the id.
        const QString text = LookUpText(id, query).value_or(id);
        combo->setItemText(i, text);
        combo->setItemData(i, text, kItemShownRole);
    }
}
} // namespace

std::optional<QString> LookUpText(const QString& id, const TextQuery& query) {
    if (query) {
        // A query answer wins even when it is an empty string; only nullopt falls through to the
        // language.
        if (std::optional<QString> text = query(id)) return text;
    }
    return CLanguage::Instance().Find(id);
}

void ApplyTextIds(QWidget* subtree, const TextQuery& query) {
    if (!subtree) return;
    QList<QWidget*> widgets = subtree->findChildren<QWidget*>();
    // The subtree root is translated too, before its descendants.
    widgets.prepend(subtree);
    for (QWidget* widget : widgets) {
        TranslateObject(widget, query);
        if (auto* combo = qobject_cast<QComboBox*>(widget)) TranslateComboItems(combo, query);
    }
    for (QAction* action : subtree->findChildren<QAction*>())
        TranslateObject(action, query);
    // Actions added with addAction are listed in actions() though they may be owned elsewhere. An
    // action found in both lists is translated twice, with the same result, because the second
    // pass finds its shown text unchanged.
    for (QAction* action : subtree->actions())
        TranslateObject(action, query);
}

void SetTextId(QWidget* control, const QString& id, const TextQuery& query) {
    if (!control) return;
    const TextSlot& slot = kSlots.front();
    Forget(control, slot);
    control->setProperty(slot.idProperty, id);
    // The fallback is the id, so an id without a text shows the id. Because the fallback is
    // already valid, TranslateSlot records no other.
    control->setProperty(slot.fallback, id);
    TranslateSlot(control, slot, query);
}

void SetText(QWidget* control, const QString& text) {
    if (!control) return;
    Forget(control, kSlots.front());
    // With the id forgotten, a later ApplyTextIds leaves this text alone unless the text itself is
    // an id the query or language knows.
    control->setProperty("text", text);
}

} // namespace talonyx
