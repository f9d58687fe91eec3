// Text controls whose content can make their band grow: the memo, the data-field text and rich
// text. A band asks them for the height their content needs before it prints.
#pragma once

#include "report/controls/QRDataText.h"
#include "report/controls/QRLabel.h"
#include "report/controls/QRRichText.h"
