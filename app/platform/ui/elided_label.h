#pragma once

#include "platform/ui/plain_label.h"

// A plain text cut at its width to a number of lines, the last one ending with an ellipsis;
// a text cut to one line shows whole in its tooltip.
class ElidedLabel : public PlainLabel {
    Q_OBJECT

public:
    explicit ElidedLabel(QWidget* parent = nullptr);
    // One line; the text's line breaks become blanks.
    ElidedLabel(const QString& text, QWidget* parent);
    ElidedLabel(QString text, int maxLines, QWidget* parent = nullptr);

    void setFullText(const QString& text);
    const QString& fullText() const { return m_fullText; }

    QSize minimumSizeHint() const override;
    QSize sizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void refresh();

    QString m_fullText;
    int m_maxLines = 1;
};
