/*
 * Joins a student's badge to a text field whose validator relies on the same number reading as the
 * rest of the form. The typed text is kept as it is; turning it into a number is left to the
 * caller.
 */
#include "pages/course/cote_field.h"

#include "pages/course/circle_badge.h"
#include "pages/course/cote_text.h"
#include "platform/ui/text_form_field.h"
#include "platform/ui/theme.h"

#include <QHBoxLayout>
#include <QLineEdit>

CoteField::CoteField(const EleveItem& eleve, const QString& texte, QWidget* parent)
    : QWidget(parent), m_eleve(eleve),
      m_field(new TextFormField({.label = eleve.nomComplet(),
                                 .hint = QStringLiteral("-"),
                                 .validator = [](const QString& text) -> std::optional<QString> {
                                     // Blank passes, since a student may have no mark; "12.5"
                                     // passes too, while "12,5" is refused because the reading
                                     // takes a point only.
                                     if (text.trimmed().isEmpty() || CoteText::lire(text))
                                         return std::nullopt;
                                     return QStringLiteral("Nombre invalide");
                                 }},
                                this))
{
    setObjectName(QStringLiteral("coteField"));
    const ColorScheme& c = Theme::colors();
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    row->addWidget(new CircleBadge(eleve.initiales(), 14, c.secondaryContainer, c.onSecondaryContainer, this), 0,
                   Qt::AlignVCenter);
    // This only guides on-screen keyboards; the validator still decides what is accepted.
    m_field->input()->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    m_field->input()->setStyleSheet(QStringLiteral("QLineEdit { padding: 6px 10px; }"));
    m_field->setText(texte);
    row->addWidget(m_field, 1);
}

QString CoteField::text() const
{
    // Untrimmed, so a blank mark can come back as spaces.
    return m_field->text();
}

bool CoteField::validate()
{
    return m_field->validate();
}
