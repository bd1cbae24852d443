#pragma once

#include "models/lecon_item.h"

#include <QWidget>

#include <functional>
#include <optional>

class ColumnGridLayout;
class MediaPreview;
class QToolButton;

// The read-only view of one lesson, shown by the lessons section in place of its list.
class LeconDetailPage : public QWidget {
    Q_OBJECT

public:
    static constexpr int twoColumnsWidth = 760;

    LeconDetailPage(LeconItem lecon, std::optional<QString> periodeNom, bool integre, std::function<void()> onRetour,
                    QWidget* parent = nullptr);

    // Pictures (.jpg, .jpeg, .png, .webp, .gif) and PDF files, whatever the letter case.
    static bool _isOpenableMediaPath(const QString& path);
    // The media the view shows: openable and present on disk, in the lesson's order.
    static QStringList shownMedias(const QStringList& medias);
    static int columnsFor(int width) { return width >= twoColumnsWidth ? 2 : 1; }

    const LeconItem& lecon() const { return m_lecon; }
    QList<MediaPreview*> tiles() const { return m_tiles; }
    ColumnGridLayout* mediaGrid() const { return m_grid; }
    QToolButton* backButton() const { return m_back; }

private:
    QWidget* buildHeader();
    QWidget* buildCard();
    QWidget* buildMedias(const QStringList& shown);

    LeconItem m_lecon;
    std::optional<QString> m_periodeNom;
    std::function<void()> m_onRetour;
    QToolButton* m_back = nullptr;
    ColumnGridLayout* m_grid = nullptr;
    QList<MediaPreview*> m_tiles;
};
