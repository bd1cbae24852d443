#pragma once

#include "widgets/sexe_look.h"

#include <QByteArray>
#include <QImage>
#include <QString>
#include <QUrl>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

// A student's round picture: the stored photo bytes, else a picture from an address, else the
// initials on a colour chosen by sex. A picture that cannot be had leaves a plain circle.
class EleveAvatar : public QWidget {
    Q_OBJECT

public:
    // Fetches the picture at an http or https address for owner: a null image when it cannot be
    // had. The screen that shows the avatar hands it the fetching, which is no widget's business.
    using Fetch = std::function<QCoro::Task<QImage>(QUrl url, QObject* owner)>;

    EleveAvatar(std::optional<QString> photoUrl, Fetch fetch, std::optional<QByteArray> photo, QString initiales,
                QString sexe, double rayon, QWidget* parent = nullptr);

    // Whether a picture source was chosen (bytes or address); the initials show only without one.
    bool usesPicture() const { return m_usesPicture; }
    bool showsPicture() const { return !m_picture.isNull(); }
    bool isLoading() const { return m_loading; }
    const QString& initiales() const { return m_initiales; }
    double rayon() const { return m_rayon; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void _chargerAdresse(const QString& adresse);
    QCoro::Task<void> _telecharger(QUrl url);

    Fetch m_fetch;
    QString m_initiales;
    SexeLook::AvatarColors m_colors;
    double m_rayon;
    bool m_usesPicture = false;
    QImage m_picture;
    bool m_loading = false;
};
