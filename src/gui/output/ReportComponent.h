#pragma once
#include "core/Seam.h"

#include <QObject>
#include <QString>
#include <functional>

class QPrinter;
class QWidget;
class ReportDocument;
class ReportPreview;
class PrintProgress;

// The print dialog's report component: told a destination and a template
// path, it fills the template from the application database and sends the
// pages to a preview window, the printer or a PDF file. A failure shows a box
// and leaves everything as it was: a PDF that would replace an input of the
// program is refused, and a print service's queue that does not print the
// pages says so. While the program itself works on a print for more than a
// moment, its progress shows with Cancel (never while a dialog waits for the
// user); a cancelled print leaves nothing (no part of a PDF file, no partial
// preview, no job in the printer's queue) and says nothing.
class ReportComponent : public QObject
{
    Q_OBJECT
public:
    enum Destination { Window = 0, Printer = 1, PdfFile = 2 };

    explicit ReportComponent(QObject *parent = nullptr);

    // Back to the stored settings: preview window, the stored template name.
    virtual void reset();
    virtual void setDestination(int destination);
    int destination() const { return m_destination; }
    virtual void setReportFileName(const QString &path);
    // Runs the report with the destination and template set before.
    virtual void printReport();

    // The component the print dialog gets (tests put a spy in its place).
    using Factory = std::function<ReportComponent *(QObject *parent)>;
    static ReportComponent *create(QObject *parent);
    static Seams::Seam<Factory> factory;

    // Tests: called with the ready preview window instead of running it.
    using PreviewHook = std::function<void(ReportPreview &)>;
    static Seams::Seam<PreviewHook> previewHook;
    // Tests: called with the printer instead of the system print dialog;
    // returns whether to print (a test may point the printer at a file).
    using PrintDialogHook = std::function<bool(QPrinter &)>;
    static Seams::Seam<PrintDialogHook> printDialogHook;

    static inline const char *const StoredReportName = "GENERADOR.rpt";

private:
    void toWindow(const ReportDocument &doc, PrintProgress &progress);
    void toPrinter(const ReportDocument &doc, PrintProgress &progress, QWidget *parent);
    void toPdfFile(const ReportDocument &doc, PrintProgress &progress);
    QWidget *window() const;

    bool m_running = false;
    int m_destination = Window;
    QString m_reportFileName = QString::fromLatin1(StoredReportName);
};
