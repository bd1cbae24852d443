#pragma once

#include "platform/ui/material_icon.h"

#include <QWidget>

class QHBoxLayout;

// The header of the fees and users tabs: a band with a bottom rule, the tab's icon and its bold
// title, then room at the end for the tab's own widgets.
class IconTitleHeader : public QWidget {
public:
    IconTitleHeader(const QString& objectName, MaterialIcon::Kind icon, const QString& title, int verticalMargin,
                    QWidget* parent = nullptr);

    // After the stretch that follows the title.
    void addTrailing(QWidget* widget);

private:
    QHBoxLayout* m_row;
};
