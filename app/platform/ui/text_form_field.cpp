#include "platform/ui/text_form_field.h"

#include "platform/ui/plain_label.h"
#include "platform/ui/theme.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QRegularExpressionValidator>
#include <QStyle>
#include <QVBoxLayout>

#include <limits>

namespace {
// A style sheet rather than the palette: a field moved under another style sheet gets its
// palette back from the style as it stood when first drawn, which would turn an error grey.
void colourText(QLabel* label, const QColor& color)
{
    label->setStyleSheet(QStringLiteral("color: %1;").arg(Theme::css(color)));
}
} // namespace

TextFormField::TextFormField(Options options, QWidget* parent)
    : QWidget(parent), m_options(std::move(options)), m_input(new QLineEdit(this)),
      m_label(new PlainLabel(m_options.label, this)), m_footer(new PlainLabel(QString(), this)),
      m_counter(new PlainLabel(QString(), this))
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    m_label->setFont(Theme::bodySmall());
    colourText(m_label, Theme::colors().onSurfaceVariant);
    column->addWidget(m_label);
    m_input->setPlaceholderText(m_options.hint);
    m_input->setAccessibleName(m_options.label);
    // Without a limit of its own, the field holds a stored text whole: the line edit's default
    // of 32,767 characters would cut a longer one, and a save would store the cut text.
    m_input->setMaxLength(m_options.maxLength > 0 ? m_options.maxLength : std::numeric_limits<int>::max());
    if (m_options.digitsOnly)
        m_input->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), m_input));
    column->addWidget(m_input);
    auto* footer = new QHBoxLayout;
    footer->setContentsMargins(12, 0, 12, 0);
    m_footer->setFont(Theme::bodySmall());
    m_footer->setWordWrap(true);
    m_counter->setFont(Theme::bodySmall());
    colourText(m_counter, Theme::colors().onSurfaceVariant);
    footer->addWidget(m_footer, 1);
    footer->addWidget(m_counter, 0, Qt::AlignTop | Qt::AlignRight);
    column->addLayout(footer);
    // Made taller than it asks (a neighbour's error line in a grid row), it keeps its input
    // where the others have theirs: the room goes below.
    column->addStretch(1);
    connect(m_input, &QLineEdit::textChanged, this, [this] { refreshFooter(); });
    connect(m_input, &QLineEdit::textEdited, this, &TextFormField::textEdited);
    refreshFooter();
}

QString TextFormField::text() const
{
    return m_input->text();
}

void TextFormField::setText(const QString& text)
{
    m_input->setText(text);
}

bool TextFormField::validate()
{
    setErrorText(m_options.validator ? m_options.validator(m_input->text()) : std::nullopt);
    return !m_error;
}

void TextFormField::setErrorText(std::optional<QString> error)
{
    m_error = std::move(error);
    m_input->setProperty("error", m_error.has_value());
    m_input->style()->unpolish(m_input);
    m_input->style()->polish(m_input);
    refreshFooter();
}

QString TextFormField::counterText() const
{
    return m_counter->text();
}

QString TextFormField::helperText() const
{
    return m_error ? QString() : m_options.helper;
}

void TextFormField::setLeadingIcon(const QIcon& icon)
{
    m_input->addAction(icon, QLineEdit::LeadingPosition);
}

void TextFormField::setNextFocus(QWidget* next)
{
    connect(m_input, &QLineEdit::returnPressed, next, [next] { next->setFocus(Qt::TabFocusReason); });
}

void TextFormField::refreshFooter()
{
    const QString footer = m_error ? *m_error : m_options.helper;
    m_footer->setText(footer);
    m_footer->setVisible(!footer.isEmpty());
    colourText(m_footer, m_error ? Theme::colors().error : Theme::colors().onSurfaceVariant);
    if (m_options.showCounter && m_options.maxLength > 0)
        m_counter->setText(QStringLiteral("%1/%2").arg(m_input->text().size()).arg(m_options.maxLength));
    m_counter->setVisible(m_options.showCounter && m_options.maxLength > 0);
}
