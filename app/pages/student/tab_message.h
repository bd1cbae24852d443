#pragma once

#include "models/eleve_item.h"
#include "platform/ui/pending_list.h"
#include "sqlite/sql_row.h"

#include <QScrollArea>

#include <qcoro/qcorotask.h>

class BusyButton;
class PlainLabel;
class ProgressRing;
class QPlainTextEdit;
class QVBoxLayout;
class TextFormField;

// The record's messages section: a message to the student's parents, then the history of the
// messages addressed to the student, newest first.
class TabMessage : public QScrollArea {
    Q_OBJECT

public:
    explicit TabMessage(EleveItem eleve, QWidget* parent = nullptr);

    void setEleve(const EleveItem& eleve) { m_eleve = eleve; }

    QCoro::Task<void> _charger();
    QCoro::Task<void> _envoyer();
    static QString _formatDate(const std::optional<QString>& stored);

    bool isLoading() const { return m_chargement; }
    bool isSending() const { return m_envoi; }
    const SqlRows& messages() const { return m_messages; }
    TextFormField* objetField() const { return m_objet; }
    QPlainTextEdit* messageEdit() const { return m_message; }
    BusyButton* sendButton() const { return m_send; }
    // The history as shown: the empty text, or one card per message.
    QString emptyText() const;
    int cardCount() const;

private:
    void redrawHistory();
    void setSending(bool sending);

    EleveItem m_eleve;
    bool m_chargement = true;
    bool m_envoi = false;
    SqlRows m_messages;
    std::optional<QString> m_echec;  // why the history could not be read
    PendingList<SqlRows> m_pending;
    TextFormField* m_objet;
    QPlainTextEdit* m_message;
    BusyButton* m_send;
    QWidget* m_history;
    QVBoxLayout* m_historyColumn;
};
