/*
 * A Page subclass that adds only a constructor taking an optional parent.
 */
#pragma once
#include "app/Page.h"

class frmOpe1 : public Page
{
    Q_OBJECT
public:
    explicit frmOpe1(QWidget *parent = nullptr);
};
