// Clipboard formats on MIME data: how the clipboard and drag and drop put a format's bytes into a
// QMimeData and read them back (text as text/plain, "HTML Format" also as text/html, "Rich Text Format"
// also as text/rtf, every registered format byte for byte under a private type). Only framework .cpp
// files include this header.
#pragma once

#include "framework/controls/Clipbrd.h"

#include <QMimeData>

#include <vector>

namespace MimeFormats {

bool Has(const QMimeData& data, UINT format);
// The formats present, text formats first.
std::vector<UINT> List(const QMimeData& data);
// EInvalidOperation for a format that is neither a text format nor registered.
void Put(QMimeData& data, UINT format, const void* bytes, int size);
std::vector<Byte> Get(const QMimeData& data, UINT format);

}  // namespace MimeFormats
