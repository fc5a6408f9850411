#pragma once
#include <functional>
#include <optional>

#include <QString>
#include <QWidget>

namespace talonyx {

// A window's own texts, asked before the language file; nullopt passes the id on.
using TextQuery = std::function<std::optional<QString>(const QString& id)>;

// The text for `id`: the query's, else the current language's.
std::optional<QString> LookUpText(const QString& id, const TextQuery& query = {});

// Replaces text ids below `subtree` (controls and their actions) by their texts. A text is a text id
// when a "textid" (or "titleid", "tooltipid", "placeholderid") property names it, or when the text
// itself is an id the language knows. Running it again after a language change shows the new texts.
// A text that code has since replaced by its own is left alone and no longer followed. An id
// without a text shows the layout's text (or the id when the layout had none).
void ApplyTextIds(QWidget* subtree, const TextQuery& query = {});

// Shows the text of `id` on `control` now and after every language change.
void SetTextId(QWidget* control, const QString& id, const TextQuery& query = {});
// Shows `text` literally; a text id the control had is forgotten.
void SetText(QWidget* control, const QString& text);

} // namespace talonyx
