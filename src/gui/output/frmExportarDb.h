#pragma once
#include "gui/app/Page.h"

#include "core/export/ExportTarget.h"

#include <memory>
#include <optional>

class CompletenessPanel;

namespace Ui {
class frmExportarDb;
}

// The export dialog: copies the application database as SOLICITUDES.MDB to
// the drive or folder in Combo1 (typed, picked from the list, or chosen with
// "Examinar..."), then ends the program or goes back to the closing page of
// the applicant's kind (the closing page named by ApplicantKind, handed by
// the route that opens it). The list offers, after "A:" and "B:", every removable
// medium mounted now, by its label; under the box the whole path the copy
// goes to. Above its buttons it shows what the declaration still lacks; after
// a copy, the fingerprint read back from the copy. A declaration already at
// the target is named in the diskette prompt, so Cancel can keep it.
class frmExportarDb : public Page
{
    Q_OBJECT
public:
    explicit frmExportarDb(QWidget *parent = nullptr);
    ~frmExportarDb() override;
    void Form_Load() override;
    // The closing page "&Cancelar" and No after a copy reopen; empty: none.
    // Its kind is the one whose completeness the dialog shows. Before Load.
    void setReturnPage(const QString &closingPage) { m_returnPage = closingPage; }

public slots:
    void Command1_Click();  // "&Exportar"
    void Command2_Click();  // "&Cancelar"
    void Command3_Click();  // "Examinar...": the standard folder dialog

private:
    // Back to the return page, then unload.
    void returnToClosingPage();
    void setReady(bool ready);
    // The box's text, with a medium's label read as its folder.
    QString targetText() const;
    // The list's media, as mounted now (the box's text stays).
    void listMedia();
    // The listed medium that holds `folder`, as it was listed.
    std::optional<ExportTarget::Medium> listedMediumOf(const QString &folder) const;
    // The path shown under the box, and the box as wide as its text.
    void showTarget();

    std::unique_ptr<Ui::frmExportarDb> ui;
    QString m_returnPage;
    // Where the panel of what the declaration lacks goes, made at Load for
    // the kind of the return page.
    QWidget *m_completenessRow;
    CompletenessPanel *m_completeness = nullptr;
    class QLabel *m_target = nullptr;
};
