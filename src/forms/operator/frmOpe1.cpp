#include "forms/operator/frmOpe1.h"

frmOpe1::frmOpe1(QWidget *parent) : Page(parent) {}
