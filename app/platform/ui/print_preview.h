#pragma once

#include "platform/core/page_format.h"

#include <QByteArray>
#include <QString>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

class QBuffer;
class QLabel;
class QPdfDocument;
class QPdfView;
class QPrinter;
class QStackedWidget;
class QToolButton;

// Shows a PDF document built on demand, page under page, and offers two actions: print it
// (when a printer is installed) and share it as a file saved under its name.
class PrintPreview : public QWidget {
    Q_OBJECT

public:
    // Answers the document's bytes for a page format; it may ignore the format.
    using DocumentBuilder = std::function<QCoro::Task<QByteArray>(PageFormat)>;
    // Answers where to save the shared file, or nothing when the user gives up.
    using SaveFileChooser = std::function<QCoro::Task<std::optional<QString>>(QWidget* parent, QString fileName)>;

    PrintPreview(DocumentBuilder builder, PageFormat initialFormat, QString fileName, QWidget* parent = nullptr);
    ~PrintPreview() override;

    bool isLoading() const { return _loading; }
    // The bytes last shown; empty while loading or after a failure.
    QByteArray documentBytes() const { return _bytes; }
    QPdfDocument* document() const { return _document; }
    QPdfView* view() const { return _view; }
    QString errorText() const;

    QCoro::Task<> print();
    QCoro::Task<> share();

    // Draws every page of a PDF document on a printer, each page scaled to fit the paper.
    static bool printDocument(const QByteArray& pdf, QPrinter& printer);
    static bool canPrint();
    static PageFormat formatOf(const QPrinter& printer);

    // Tests choose the file and say whether a printer exists; empty values restore the system's.
    static void setSaveFileChooser(SaveFileChooser chooser);
    static void setPrinterCheck(std::function<bool()> check);

Q_SIGNALS:
    void loaded();
    void shared(const QString& path);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QCoro::Task<> _charger();
    static QCoro::Task<std::optional<QString>> _chooseWithDialog(QWidget* parent, QString fileName);
    void _showError(const QString& text);
    void _showStatus(const QString& text, bool failure);
    void _toggleZoom();
    void _zoomBy(double factor);

    DocumentBuilder _builder;
    PageFormat _format;
    QString _fileName;
    QByteArray _bytes;
    bool _loading = true;
    bool _zoomed = false;
    QBuffer* _buffer;
    QPdfDocument* _document;
    QStackedWidget* _stack;
    QPdfView* _view;
    QLabel* _error;
    QLabel* _status;
    QToolButton* _printButton;
    QToolButton* _shareButton;
};

// The entry of the library that holds the print preview, looked up by name once it is opened.
extern "C" QWidget* dorvel_new_print_preview(PrintPreview::DocumentBuilder builder, PageFormat initialFormat,
                                             QString fileName, QWidget* parent);
