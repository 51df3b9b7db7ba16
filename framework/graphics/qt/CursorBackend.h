// Framework-internal: the Qt cursor for a cursor handle (a standard shape, or the drawn image with its
// hot spot). Only framework .cpp files include this header.
#pragma once

#include "framework/graphics/Cursors.h"

#include <QCursor>

QCursor CursorHandleToQCursor(HCURSOR cursor);
