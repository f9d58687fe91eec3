// The class library's cursor numbers as Qt cursors.
#pragma once

#include "Control.h"

#include <QCursor>

// The Qt cursor for a cursor number (unknown numbers give the arrow).
QCursor ToQCursor(TCursor cursor);
