/*
 * Declares a Page subclass that adds nothing but its constructor.
 */
#pragma once
#include "app/Page.h"

class frmImpresion : public Page
{
    Q_OBJECT
public:
    explicit frmImpresion(QWidget *parent = nullptr);
};
