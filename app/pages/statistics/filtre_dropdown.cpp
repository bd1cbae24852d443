/*
 * Frames a pictogram, a caption and a combo box whose first item means that no filter is set.
 * actualiser brings in the choices, the current value and the callback; the user's pick goes out
 * through that callback as an optional text. Index 0 is reserved for the "no value" item, and the
 * handler, valeur and choix all rely on that.
 */
#include "pages/statistics/filtre_dropdown.h"

#include "pages/statistics/statistiques_style.h"
#include "platform/ui/plain_label.h"
#include "platform/ui/theme.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListView>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace {
// Recognised by its position and not by its text: a choice with this same wording further down
// would still count as a real value.
const QString kToutes = QStringLiteral("Toutes");
}

FiltreDropdown::FiltreDropdown(const QString& label, const QIcon& icon, QWidget* parent)
    : QFrame(parent), m_label(label), m_liste(new QComboBox(this))
{
    setObjectName(QStringLiteral("filtreDropdown"));
    StatistiquesStyle::cadre(this, Theme::colors().surfaceContainerLowest, 6);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(10, 4, 6, 4);
    row->setSpacing(8);
    auto* pictogram = new QLabel(this);
    pictogram->setPixmap(icon.pixmap(20, 20));
    row->addWidget(pictogram);
    auto* column = new QVBoxLayout;
    column->setSpacing(0);
    column->addWidget(StatistiquesStyle::texte(label, Theme::bodySmall(), Theme::colors().onSurfaceVariant, this));
    m_liste->setObjectName(label);
    m_liste->setAccessibleName(label);
    m_liste->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    m_liste->setMinimumContentsLength(8);
    // The pop-up's items are drawn with the list's own rule: without colours of their own, the
    // current one would be white on the white list.
    const ColorScheme& c = Theme::colors();
    m_liste->setView(new QListView(m_liste));
    m_liste->setStyleSheet(QStringLiteral("QComboBox { border: none; background: transparent; padding: 2px 0; }"
                                          "QComboBox QAbstractItemView { background: %1; color: %2; outline: none; }"
                                          "QComboBox QAbstractItemView::item { min-height: 28px; }"
                                          "QComboBox QAbstractItemView::item:selected { background: %3; color: %4; }")
                               .arg(Theme::css(c.surfaceContainerLowest), Theme::css(c.onSurface),
                                    Theme::css(c.secondaryContainer), Theme::css(c.onSecondaryContainer)));
    column->addWidget(m_liste);
    row->addLayout(column, 1);
    // Only picks by the user raise activated, so setting the index in actualiser does not call
    // back.
    connect(m_liste, qOverload<int>(&QComboBox::activated), this, [this](int index) {
        if (!m_action)
            return;
        // The callback may rebuild this control's choices: take the value first.
        const std::optional<QString> chosen = index <= 0 ? std::nullopt : std::optional<QString>(m_liste->itemText(index));
        // The callback may also call actualiser, which overwrites m_action; the copy keeps the
        // function being run alive.
        const Action action = m_action;
        action(chosen);
    });
}

void FiltreDropdown::actualiser(const std::optional<QString>& valeur, const QStringList& choix, Action action)
{
    m_action = std::move(action);
    // Clearing and refilling would otherwise send index and text changes to whoever listens to the
    // list.
    const QSignalBlocker blocker(m_liste);
    // The count test matters on the first call with no choices: both lists are then empty and
    // compare equal, and "Toutes" would never be added. Later calls with the same choices leave
    // the items alone.
    if (m_liste->count() == 0 || this->choix() != choix) {
        m_liste->clear();
        m_liste->addItem(kToutes);
        m_liste->addItems(choix);
    }
    // Items sit one place after their position in choix: with "A" and "B" as choices, the value
    // "B" is found at index 2.
    const int index = valeur ? m_liste->findText(*valeur, Qt::MatchExactly | Qt::MatchCaseSensitive) : 0;
    // A value no longer among the choices falls back to "Toutes", so valeur then answers nothing;
    // the callback is not told.
    m_liste->setCurrentIndex(index < 0 ? 0 : index);
    // This disables the whole frame, caption included, and not just the list.
    setEnabled(static_cast<bool>(m_action));
}

std::optional<QString> FiltreDropdown::valeur() const
{
    // Covers both "Toutes" at index 0 and the -1 of a list that has not been filled yet.
    if (m_liste->currentIndex() <= 0)
        return std::nullopt;
    return m_liste->currentText();
}

QStringList FiltreDropdown::choix() const
{
    QStringList items;
    // Starts at 1 to leave out "Toutes", so the result can be compared directly with the choix
    // given to actualiser.
    for (int i = 1; i < m_liste->count(); ++i)
        items.append(m_liste->itemText(i));
    return items;
}
