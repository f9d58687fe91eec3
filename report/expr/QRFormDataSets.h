// The data sets a form holds, as the report run gives them to its expressions and the expression
// builder offers them.
#pragma once

#include "platform/rtl/Classes.h"

class TForm;

// The data sets of a form, each as its component name with the data set as its object: the
// form's own components in order, searching windowed controls through the components they own;
// with IncludeDataModules, then the data sets each data module of the screen owns. The caller
// frees the list.
TStringList* AllDataSets(TForm* Form, bool IncludeDataModules);
