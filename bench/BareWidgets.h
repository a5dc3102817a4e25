#pragma once
// What the program's own widgets are in a bare page: the Qt classes they
// extend, with none of their behaviour.
#include <QLineEdit>
#include <QTableView>

using DataGrid = QTableView;
using UpperCaseLineEdit = QLineEdit;
