/*
 * Passes the parent widget on to Page and adds nothing.
 */
#include "output/frmExportarDb.h"

frmExportarDb::frmExportarDb(QWidget *parent) : Page(parent) {}
