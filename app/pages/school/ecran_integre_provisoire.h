#pragma once

#include <QWidget>

#include <functional>

// Holds the place of an in-place screen of the school page that is not there yet: its name and
// the way back to the list.
class EcranIntegreProvisoire : public QWidget {
    Q_OBJECT

public:
    EcranIntegreProvisoire(QString titre, std::function<void()> onFermer, QWidget* parent = nullptr);

    const QString& titre() const { return m_titre; }

private:
    QString m_titre;
};
