#include "pages/statistics/feuille_choix.h"

#include "pages/statistics/statistiques_style.h"
#include "platform/ui/plain_label.h"
#include "platform/ui/theme.h"

#include <QDialog>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include <qcoro/qcorosignal.h>

QCoro::Task<std::optional<int>> FeuilleChoix::choisir(QWidget* parent, QList<Choix> choix)
{
    QWidget* window = parent ? parent->window() : nullptr;
    QPointer<QDialog> dialog = new QDialog(window);
    dialog->setObjectName(QStringLiteral("feuilleChoix"));
    const ColorScheme& c = Theme::colors();
    dialog->setStyleSheet(QStringLiteral("QDialog#feuilleChoix { background: %1; }").arg(Theme::css(c.surfaceContainerLow)));
    auto* column = new QVBoxLayout(dialog);
    column->setContentsMargins(0, 10, 0, 16);
    column->setSpacing(0);
    auto* poignee = new QFrame(dialog);
    poignee->setObjectName(QStringLiteral("poignee"));
    poignee->setFixedSize(32, 4);
    poignee->setStyleSheet(QStringLiteral("QFrame#poignee { background: %1; border-radius: 2px; }").arg(Theme::css(c.onSurfaceVariant)));
    column->addWidget(poignee, 0, Qt::AlignHCenter);
    column->addSpacing(12);
    for (int position = 0; position < choix.size(); ++position) {
        auto* entree = new QPushButton(dialog);
        entree->setObjectName(QStringLiteral("choix%1").arg(position));
        entree->setAccessibleName(choix[position].titre);
        entree->setCursor(Qt::PointingHandCursor);
        entree->setStyleSheet(QStringLiteral("QPushButton { background: transparent; border-radius: 0; padding: 0; text-align: left; }"
                                             "QPushButton:hover { background: %1; }")
                                  .arg(Theme::css(c.surfaceContainerHighest)));
        auto* row = new QHBoxLayout(entree);
        row->setContentsMargins(24, 8, 24, 8);
        row->setSpacing(16);
        auto* icone = new QLabel(entree);
        icone->setPixmap(choix[position].icone.pixmap(24, 24));
        row->addWidget(icone);
        auto* textes = new QVBoxLayout;
        textes->setSpacing(0);
        textes->addWidget(StatistiquesStyle::texte(choix[position].titre, Theme::bodyLarge(), c.onSurface, entree));
        if (!choix[position].sousTitre.isEmpty())
            textes->addWidget(StatistiquesStyle::texte(choix[position].sousTitre, Theme::bodyMedium(), c.onSurfaceVariant, entree));
        row->addLayout(textes, 1);
        entree->setMinimumHeight(choix[position].sousTitre.isEmpty() ? 56 : 64);
        QObject::connect(entree, &QPushButton::clicked, dialog, [d = dialog.data(), position] { d->done(position + 1); });
        column->addWidget(entree);
    }
    if (window) {
        const int width = qMin(640, window->width());
        dialog->resize(width, dialog->sizeHint().height());
        const QPoint bottom = window->mapToGlobal(QPoint((window->width() - width) / 2, window->height()));
        dialog->move(bottom.x(), bottom.y() - dialog->height());
    }
    dialog->open();
    const int result = co_await qCoro(dialog.data(), &QDialog::finished);
    if (dialog)
        dialog->deleteLater();
    if (result <= 0)
        co_return std::nullopt;
    co_return result - 1;
}
