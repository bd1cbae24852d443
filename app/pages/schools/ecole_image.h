#pragma once

#include <QImage>
#include <QString>
#include <QWidget>

#include <optional>

// The picture band of a school card: the school's photo, or a gradient with the acronym when
// there is none or it cannot be shown; greyscale while the assignment waits for approval.
class EcoleImage : public QWidget {
    Q_OBJECT

public:
    EcoleImage(std::optional<QString> cheminPhoto, QString sigle, bool approuve, QWidget* parent = nullptr);

    // The band shown without a usable photo.
    static QImage _placeholder(const QSize& size, const QString& sigle);
    // Luminance with the weights 0.2126, 0.7152, 0.0722; alpha kept.
    static QImage greyscale(const QImage& image);

    bool showsPhoto() const { return !m_photo.isNull(); }
    // What the band shows at its current size.
    QImage rendered() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QImage m_photo;
    QString m_sigle;
    bool m_approuve;
};
