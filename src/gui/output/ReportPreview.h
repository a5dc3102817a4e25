#pragma once
#include <QDialog>
#include <memory>

class ReportDocument;
class QLabel;
class QSpinBox;

// The preview window of a report: its pages one under the other, each
// painted when it comes into sight and only the few last seen kept (a long
// declaration has thousands of pages), with a box for the page shown and
// buttons to go through them, to fit a page to the window's width or whole,
// to zoom, and to print (printRequested: the report component prints, as
// from "Impresora").
class ReportPreview : public QDialog
{
    Q_OBJECT
public:
    explicit ReportPreview(const ReportDocument &doc, QWidget *parent = nullptr);
    ~ReportPreview() override;

    int pageCount() const;
    // The page at the top of the view (1-based), and going to one.
    int currentPage() const;
    void setCurrentPage(int page);
    // The pages painted so far (tests: only those in sight are).
    int pagesPainted() const;

signals:
    void printRequested();

private:
    class Pages;
    void showPage();

    Pages *m_pages;
    QSpinBox *m_page;
    QLabel *m_of;
};
