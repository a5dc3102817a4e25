/*
 * A page that declares just a constructor taking its parent.
 */
#pragma once
#include "app/Page.h"

class Form1 : public Page
{
    Q_OBJECT
public:
    explicit Form1(QWidget *parent = nullptr);
};
