#pragma once

#include "platform/ui/plain_label.h"

// A plain text cut to a number of lines at its width, the last one ending with an ellipsis.
class ElidedLabel : public PlainLabel {
    Q_OBJECT

public:
    ElidedLabel(QString text, int maxLines, QWidget* parent = nullptr);

    const QString& fullText() const { return m_fullText; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    QString m_fullText;
    int m_maxLines;
};
