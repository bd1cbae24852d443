/*
 * Lists the users assigned to one school as cards and offers approve and refuse buttons on pending
 * assignments when the admin flag is set. A load runs from _charger into afficher, which stores
 * the rows or an error text in the members, then redraw rebuilds the whole body from those
 * members. A decision goes to the database and, once it succeeds, starts the same load again, so a
 * card changes only by being rebuilt from fresh rows. The coroutines test a guard taken before
 * their wait and leave the tab alone when it fails.
 */
#include "pages/school/tab_utilisateurs.h"

#include "pages/school/icon_title_header.h"
#include "pages/student/record_message.h"
#include "platform/core/error_text.h"
#include "platform/ui/elided_label.h"
#include "platform/ui/lazy_card_grid.h"
#include "platform/ui/material_colors.h"
#include "platform/ui/material_icon.h"
#include "platform/ui/plain_label.h"
#include "platform/ui/still_shown.h"
#include "platform/ui/theme.h"
#include "platform/ui/unawaited_task.h"
#include "store/app_database.h"
#include "widgets/state_frame.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QVBoxLayout>

#include <map>

namespace {

// Changes its own copy, so the caller's colour keeps its alpha. The value runs from 0 (clear) to 1
// (opaque).
QColor withAlpha(QColor color, qreal alpha)
{
    color.setAlphaF(alpha);
    return color;
}

// The background is the text colour itself, thinned to backgroundAlpha, so one colour gives the
// whole pill. A border, when asked for, takes the full colour.
QLabel* pill(const QString& text, const QColor& color, qreal backgroundAlpha, bool border, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    // Role names come from the store; without this, QLabel could take a name that looks like
    // markup for rich text.
    label->setTextFormat(Qt::PlainText);
    QFont font = Theme::bodySmall();
    font.setPixelSize(11);
    font.setWeight(QFont::Bold);
    label->setFont(font);
    // The border text is filled in first and goes in as %3. The arguments of one arg() call are
    // replaced in a single pass, so nothing inside them is read as a placeholder.
    label->setStyleSheet(QStringLiteral("color: %1; background: %2; border-radius: 9px; padding: 3px 10px; %3")
                             .arg(Theme::css(color), Theme::css(withAlpha(color, backgroundAlpha)),
                                  border ? QStringLiteral("border: 0.5px solid %1;").arg(Theme::css(color))
                                         : QStringLiteral("border: none;")));
    return label;
}

// Text and border share %1; %2 is the same colour at 8 % opacity, seen only under the mouse.
QPushButton* outlinedAction(const QString& text, const QColor& color, QWidget* parent)
{
    auto* button = new QPushButton(text, parent);
    button->setMinimumHeight(36);
    button->setCursor(Qt::PointingHandCursor);
    button->setStyleSheet(QStringLiteral("QPushButton { background: transparent; color: %1; border: 1px solid %1;"
                                         " border-radius: 16px; padding: 6px 12px; }"
                                         "QPushButton:hover { background: %2; }")
                              .arg(Theme::css(color), Theme::css(withAlpha(color, 0.08))));
    return button;
}

// Ignores case, so "Parent" and "PARENT" both pass, unlike couleurRole, which needs the exact
// name.
bool suitUnEnfant(const QString& role)
{
    const QString nom = role.toLower();
    return nom == QStringLiteral("parent") || nom == QStringLiteral("tuteur");
}

} // namespace

TabUtilisateurs::TabUtilisateurs(QString ecoleUuid, bool estAdmin, QWidget* parent)
    : QWidget(parent), m_ecoleUuid(std::move(ecoleUuid)), m_estAdmin(estAdmin)
{
    setObjectName(QStringLiteral("tabUtilisateurs"));
    m_column = new QVBoxLayout(this);
    m_column->setContentsMargins(0, 0, 0, 0);
    m_column->setSpacing(0);
    // Must come last: afficher draws its loading frame into m_column before it first waits, so the
    // layout has to exist by now.
    _charger();
}

QString TabUtilisateurs::compte(int n)
{
    return QString::number(n) + (n <= 1 ? QStringLiteral(" utilisateur") : QStringLiteral(" utilisateurs"));
}

QColor TabUtilisateurs::couleurRole(const QString& roleNom)
{
    // Built at the first call and kept for later ones. Inspecteur and Parent share blue, so the
    // colour alone does not identify a role.
    static const std::map<QString, QColor> colours{
        {QStringLiteral("Administrateur"), MaterialColors::purple()},
        {QStringLiteral("Promoteur"), MaterialColors::brown()},
        {QStringLiteral("Inspecteur"), MaterialColors::blue()},
        {QStringLiteral("Directeur des études"), MaterialColors::teal()},
        {QStringLiteral("Directeur de discipline"), MaterialColors::deepPurple()},
        {QStringLiteral("Préfet"), MaterialColors::indigo()},
        {QStringLiteral("Enseignant"), MaterialColors::green()},
        {QStringLiteral("Caissier"), MaterialColors::red()},
        {QStringLiteral("Parent"), MaterialColors::blue()},
        {QStringLiteral("Tuteur"), MaterialColors::amber()},
    };
    const auto found = colours.find(roleNom);
    return found == colours.end() ? MaterialColors::grey() : found->second;
}

std::optional<QString> TabUtilisateurs::enfantConcerne(const SqlRow& row)
{
    if (!suitUnEnfant(row.textOr(QStringLiteral("role_nom"))) || row.textOr(QStringLiteral("eleve_code")).isEmpty())
        return std::nullopt;
    // A code is present but the row has no pupil uuid. This test has to follow the one on the
    // code, or a parent's assignment that names no child would be labelled as an unknown pupil.
    if (row.isNull(QStringLiteral("eleve_uuid")))
        return QStringLiteral("Élève inconnu");
    // Blank parts are left out so that no double space appears: "NGOY", "" and "Aline" give "NGOY
    // Aline".
    QStringList parties;
    for (const char* colonne : {"eleve_nom", "eleve_postnom", "eleve_prenom"})
        if (const QString nom = row.textOr(QString::fromLatin1(colonne)).trimmed(); !nom.isEmpty())
            parties << nom;
    QString texte = parties.join(QLatin1Char(' '));
    // The comma is added only after a name: "NGOY Aline" in "3e A" gives "NGOY Aline, 3e A", while
    // a class without a name stands alone as "3e A".
    if (const QString classe = row.textOr(QStringLiteral("eleve_classe_nom")).trimmed(); !classe.isEmpty())
        texte += (texte.isEmpty() ? QString() : QStringLiteral(", ")) + classe;
    return texte;
}

// Handed to the LazyCardGrid as a plain function pointer, hence static and dependent on the width
// alone. 639 gives one column, 640 and 999 give two, 1000 gives three.
int TabUtilisateurs::columnsFor(int width)
{
    if (width >= 1000)
        return 3;
    return width >= 640 ? 2 : 1;
}

// Starts a load without waiting for it, so the constructor and the decision coroutines can call it
// like an ordinary function.
void TabUtilisateurs::_charger()
{
    UnawaitedTask::start(afficher());
}

QCoro::Task<void> TabUtilisateurs::afficher()
{
    // Taken before the wait, because the tab may be closed while the query runs.
    const StillShown shown(this);
    QCoro::Task<SqlRows> chargement = AppDatabase::instance().getUtilisateursByEcole(m_ecoleUuid);
    // A list read again (after a decision or a cycle) stays as it is until the rows come, then
    // keeps its place: the next click lands on the card the user aims at.
    m_chargement = true;
    // Without a grid (first load, empty list or earlier failure) there is no place to keep, so the
    // loading frame is shown. m_chargement is already true here, which is what makes redraw choose
    // that frame.
    if (!grille())
        redraw();
    // The guard is tested before the result and before any member is written. When load gives no
    // result, the coroutine also stops and leaves the rows and error as they were.
    const auto rows = co_await m_loads.load(std::move(chargement));
    if (!shown || !rows)
        co_return;
    // Read before redraw, which replaces the grid and its scroll bar with it; 0 when there was no
    // grid.
    const int place = grille() ? grille()->verticalScrollBar()->value() : 0;
    m_utilisateurs = rows->value;
    // A successful load also clears the error left by an earlier one.
    m_echec = rows->failure ? std::optional<QString>(errorText(rows->failure)) : std::nullopt;
    // Has to be false before redraw, or the loading frame would be built again instead of the
    // rows.
    m_chargement = false;
    redraw();
    // Looked up afresh, since redraw has just built another grid; there is none after a failure or
    // for an empty list.
    if (LazyCardGrid* grid = grille())
        grid->startAt(place);
}

// Searches the current body at each call instead of keeping a pointer, so there is no second
// reference to update when redraw swaps the body.
LazyCardGrid* TabUtilisateurs::grille() const
{
    return m_body ? m_body->findChild<LazyCardGrid*>() : nullptr;
}

// The uuid is taken by value so that it lives in the coroutine's frame: the button whose click
// supplied it may be deleted before the database answers.
QCoro::Task<void> TabUtilisateurs::_approuver(QString affectationUuid)
{
    const StillShown shown(this);
    try {
        co_await AppDatabase::instance().approuverAffectation(affectationUuid);
    } catch (...) {
        // Only a prefix is passed, and the error itself exists just as the current exception, so
        // this call belongs inside the catch block.
        if (shown)
            RecordMessage::showFailure(QStringLiteral("Impossible d'approuver la demande : "));
        co_return;
    }
    // The card's status comes from date_affectation in the rows, so reading the list again is what
    // makes the decision visible.
    if (shown)
        _charger();
}

// Follows the same course as _approuver: a failure shows a message and keeps the present list, a
// success reads it again.
QCoro::Task<void> TabUtilisateurs::_refuser(QString affectationUuid)
{
    const StillShown shown(this);
    try {
        co_await AppDatabase::instance().refuserAffectation(affectationUuid);
    } catch (...) {
        if (shown)
            RecordMessage::showFailure(QStringLiteral("Impossible de refuser la demande : "));
        co_return;
    }
    if (shown)
        _charger();
}

// Builds a complete new body, then swaps it in at the end. The members are tested in order:
// loading hides everything else, then an error wins over the rows, then an empty list gets its
// message.
void TabUtilisateurs::redraw()
{
    auto* body = new QWidget;
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    // No header while loading, because the number of users is not known yet.
    if (m_chargement) {
        column->addWidget(StateFrame::loading(40, 4, {}, body));
    } else {
        column->addWidget(_buildHeader(static_cast<int>(m_utilisateurs.size())));
        if (m_echec) {
            column->addWidget(
                StateFrame::failure(QStringLiteral("Impossible de charger les utilisateurs : ") + *m_echec, body));
            // Takes up the free height so the message stays under the header; the grid needs none
            // because it stretches itself.
            column->addStretch(1);
        } else if (m_utilisateurs.isEmpty()) {
            column->addWidget(StateFrame::message(QStringLiteral("Aucun utilisateur affecté à cette école."), body));
            column->addStretch(1);
        } else {
            // The grid keeps the function below and calls it for a card when it needs one, so the
            // tab is held weakly and a plain widget is returned once it is gone.
            const QPointer<TabUtilisateurs> tab(this);
            // The grid gets its own copy, so its card count and the rows it indexes come from the
            // same load even after m_utilisateurs is overwritten.
            const SqlRows rows = m_utilisateurs;
            column->addWidget(new LazyCardGrid(static_cast<int>(rows.size()), 190, &TabUtilisateurs::columnsFor,
                                               [tab, rows](int index) -> QWidget* {
                                                   return tab ? tab->_buildUtilisateurCard(rows[index]) : new QWidget;
                                               },
                                               body),
                              1);
        }
    }
    StateFrame::replace(m_column, m_body, body, 1);
}

QWidget* TabUtilisateurs::_buildHeader(int n)
{
    const ColorScheme& colors = Theme::colors();
    // Created without a parent; adding it to the column in redraw hands it to the new body.
    auto* header = new IconTitleHeader(QStringLiteral("utilisateursHeader"), MaterialIcon::Kind::manageAccounts,
                                       QStringLiteral("Utilisateurs"), 12);
    auto* count = new QLabel(compte(n), header);
    count->setObjectName(QStringLiteral("utilisateursCompte"));
    QFont countFont = Theme::bodySmall();
    countFont.setWeight(QFont::Bold);
    count->setFont(countFont);
    count->setStyleSheet(QStringLiteral("background: %1; color: %2; border-radius: 10px; padding: 4px 12px; border: none;")
                             .arg(Theme::css(colors.primaryContainer), Theme::css(colors.onPrimaryContainer)));
    header->addTrailing(count);
    return header;
}

QWidget* TabUtilisateurs::_buildUtilisateurCard(const SqlRow& row)
{
    const ColorScheme& colors = Theme::colors();
    const QString nom = row.textOr(QStringLiteral("nom"));
    const QString email = row.textOr(QStringLiteral("email"));
    const QString role = row.textOr(QStringLiteral("role_nom"));
    const std::optional<QString> date = row.text(QStringLiteral("date_affectation"));
    // A null date and an empty one both mean pending; any other text counts as approved.
    const bool approuve = date && !date->isEmpty();
    const QString affectation = row.textOr(QStringLiteral("affectation_uuid"));
    const QColor roleColor = couleurRole(role);

    auto* card = new QFrame;
    card->setObjectName(QStringLiteral("utilisateurCard"));
    card->setProperty("affectationUuid", affectation);
    // The #utilisateurCard selector keeps the frame off the child labels, so the object name above
    // has to match it.
    card->setStyleSheet(QStringLiteral("#utilisateurCard { background: %1; border: 1px solid %2; border-radius: 12px; }")
                            .arg(Theme::css(colors.surface), Theme::css(colors.outlineVariant)));
    auto* column = new QVBoxLayout(card);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(0);
    auto* top = new QHBoxLayout;
    top->setSpacing(12);
    // "aline" shows "A"; an empty name shows "?".
    auto* avatar = new QLabel(nom.isEmpty() ? QStringLiteral("?") : nom.left(1).toUpper(), card);
    avatar->setObjectName(QStringLiteral("utilisateurInitiale"));
    avatar->setTextFormat(Qt::PlainText);
    avatar->setFixedSize(40, 40);
    avatar->setAlignment(Qt::AlignCenter);
    QFont avatarFont = Theme::bodyMedium();
    avatarFont.setPixelSize(13);
    avatarFont.setWeight(QFont::Bold);
    avatar->setFont(avatarFont);
    // A radius of 20 is half the fixed size of 40, which makes the square label a circle.
    avatar->setStyleSheet(QStringLiteral("color: %1; background: %2; border-radius: 20px; border: none;")
                              .arg(Theme::css(roleColor), Theme::css(withAlpha(roleColor, 0.15))));
    top->addWidget(avatar);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    QFont nameFont = Theme::bodyLarge();
    nameFont.setWeight(QFont::Bold);
    auto* name = new ElidedLabel(nom, 1, card);
    name->setObjectName(QStringLiteral("utilisateurNom"));
    name->setFont(nameFont);
    name->setStyleSheet(QStringLiteral("border: none; background: transparent;"));
    texts->addWidget(name);
    auto* mail = new ElidedLabel(email, 1, card);
    mail->setFont(Theme::bodySmall());
    mail->setStyleSheet(QStringLiteral("color: %1; border: none; background: transparent;")
                            .arg(Theme::css(colors.onSurfaceVariant)));
    texts->addWidget(mail);
    top->addLayout(texts, 1);
    column->addLayout(top);
    // Two requests of one parent differ only by the child each one names.
    if (const std::optional<QString> enfant = enfantConcerne(row)) {
        column->addSpacing(10);
        auto* concerne = new ElidedLabel(QStringLiteral("Concernant : ") + *enfant, 1, card);
        concerne->setObjectName(QStringLiteral("utilisateurEnfant"));
        concerne->setFont(Theme::bodyMedium());
        concerne->setStyleSheet(QStringLiteral("color: %1; border: none; background: transparent;")
                                    .arg(Theme::css(colors.onSurface)));
        column->addWidget(concerne);
    }
    column->addSpacing(14);

    auto* pills = new QHBoxLayout;
    pills->setSpacing(8);
    auto* rolePill = pill(role, roleColor, 0.12, false, card);
    rolePill->setObjectName(QStringLiteral("rolePill"));
    pills->addWidget(rolePill);
    auto* statut = approuve ? pill(QStringLiteral("Rôle approuvé"), MaterialColors::green(), 0.12, true, card)
                            : pill(QStringLiteral("Rôle non approuvé"), MaterialColors::orange(), 0.15, true, card);
    statut->setObjectName(QStringLiteral("statutPill"));
    pills->addWidget(statut);
    pills->addStretch(1);
    column->addLayout(pills);
    // Pushes the buttons to the bottom of the card, whether or not the line about a child is
    // there.
    column->addStretch(1);

    // An approved assignment gets no buttons, and neither does a pending one when m_estAdmin is
    // false.
    if (!approuve && m_estAdmin) {
        auto* actions = new QHBoxLayout;
        actions->setSpacing(8);
        auto* approve = outlinedAction(QStringLiteral("Approuver"), MaterialColors::green(), card);
        approve->setObjectName(QStringLiteral("approuverButton"));
        auto* refuse = outlinedAction(QStringLiteral("Refuser"), MaterialColors::red(), card);
        refuse->setObjectName(QStringLiteral("refuserButton"));
        const QPointer<TabUtilisateurs> tab(this);
        // Captures the uuid and not the row, which is only a reference valid during this call.
        connect(approve, &QPushButton::clicked, this, [tab, affectation] {
            if (tab)
                UnawaitedTask::start(tab->_approuver(affectation));
        });
        connect(refuse, &QPushButton::clicked, this, [tab, affectation] {
            if (tab)
                UnawaitedTask::start(tab->_refuser(affectation));
        });
        actions->addWidget(approve, 1);
        actions->addWidget(refuse, 1);
        column->addLayout(actions);
    }
    return card;
}
