/*
 * Passes the parent widget on to Page and adds nothing.
 */
#include "output/frmImpresion.h"

frmImpresion::frmImpresion(QWidget *parent) : Page(parent) {}
