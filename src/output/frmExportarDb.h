/*
 * Declares a Page subclass that adds nothing but its constructor.
 */
#pragma once
#include "app/Page.h"

class frmExportarDb : public Page
{
    Q_OBJECT
public:
    explicit frmExportarDb(QWidget *parent = nullptr);
};
