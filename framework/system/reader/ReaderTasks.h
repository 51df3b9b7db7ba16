// The tasks of the reader program; each writes "ok" and its answer, or "error" and the reason.
#pragma once

#include "framework/system/reader/ReaderProtocol.h"

#include <string>

void JetOpen(const std::string& fileName, ReaderProtocol::TWriter& out);
// Column count, column names, then every row's values in order (a missing or empty value as missing).
void JetQuery(const std::string& fileName, const std::string& sql, ReaderProtocol::TWriter& out);
// Column count and names.
void JetColumns(const std::string& fileName, const std::string& table, ReaderProtocol::TWriter& out);

// Sheet count and names.
void XlsSheets(const std::string& fileName, ReaderProtocol::TWriter& out);
// Row and column counts of the sheet, then per cell that holds a value: row, column (both from 0), the
// kind ("i" integer, "d" floating point as %.17g, "t" text, "date" a date as "YYYY-MM-DD" or
// "YYYY-MM-DD hh:mm:ss", "time" a time of day as "hh:mm:ss") and the value.
void XlsSheet(const std::string& fileName, const std::string& sheetIndex, ReaderProtocol::TWriter& out);
