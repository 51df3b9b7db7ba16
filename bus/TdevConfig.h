// Controller configuration files: one raw value per table row, in table order, each line ended by
// CR LF. The line number alone ties a value to its row, so a load checks the whole file against the
// rows before anything is sent. The device frame hands its rows over and queues the writes.
#pragma once

#include "bus/TdevBase.h"

#include <vector>

// One parameter row as a configuration file sees it: its definition, the raw value the controller
// last sent, and that value as a number.
struct TConfigRow {
    const ParameterDef* Def = nullptr;
    AnsiString Raw;
    float Value = 0;
};

// A write a configuration file asks for: the row and the value as the file holds it.
struct TConfigChange {
    int Row;
    AnsiString Text;
};

// Writes the rows' raw values whole or not at all; raises EFCreateError.
void SaveConfigurationFile(const AnsiString& fileName, const std::vector<TConfigRow>& rows);
// Reads the file and checks every line against the rows; the writes it asks for, in row order (none
// for a value that equals the row's). Raises EFOpenError for a file that cannot be read, EReadError
// for one beyond a megabyte, EConvertError for one that does not fit the rows.
std::vector<TConfigChange> ReadConfigurationFile(const AnsiString& fileName, const std::vector<TConfigRow>& rows);
