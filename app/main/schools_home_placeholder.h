#pragma once

#include <QWidget>

// Stands where the schools home goes until that page exists: the empty frame of a full page.
class SchoolsHomePlaceholder : public QWidget {
    Q_OBJECT

public:
    explicit SchoolsHomePlaceholder(QWidget* parent = nullptr);
};
