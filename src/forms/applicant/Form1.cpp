/*
 * Hands the parent to Page and does nothing else.
 */
#include "forms/applicant/Form1.h"

Form1::Form1(QWidget *parent) : Page(parent) {}
