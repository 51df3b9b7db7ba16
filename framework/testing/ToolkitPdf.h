// The yardstick of the report benchmark: a report's prepared pages drawn straight onto the toolkit's
// own PDF writer, without the framework's canvas between them.
#pragma once

#include "framework/core/Types.h"

class TQuickRep;

// Writes the prepared pages of report into a PDF file at the printer's resolution: texts, fills, lines,
// rectangles and ellipses as the report recorded them. Charts are left out (the yardstick is for pages
// of text and rules). Raises EFCreateError when the file cannot be written.
void WritePagesWithToolkitPdf(const TQuickRep& report, const AnsiString& fileName);
