// The kit's controls in the form stream: each control's published wide properties (Caption or Text, Hint,
// the wide lists and the tree's node stream) with their 8-bit companions, written as named values of the
// binary form format and read back.
#pragma once

#include "controls/unicode/Uktclasses.h"
#include "framework/controls/Controls.h"

// The stored properties in the binary form format: each a short-string name and a typed value (8-bit
// string, long 8-bit string, wide string, binary, list ended by a null), the whole ended by an empty
// name. A stream that ends early raises the stream's read error; an unknown value type raises EReadError
// "Invalid property value".
void UktWriteStreamProperties(TStream* stream, const std::vector<TUktStreamProperty>& properties);
std::vector<TUktStreamProperty> UktReadStreamProperties(TStream* stream);

// The control's wide properties as published to the stream.
std::vector<TUktPublishedProperty> UktControl_PublishedProperties(TControl* control);
// Runs the kit's stream properties of a control through filer: its published wide properties with their
// "W" and "_UTF7" companions, and the list forms and node stream of the controls that hold them.
// Written against ancestor (a form's inherited control, none: the kit's own stream), each list is written
// exactly when it differs from the ancestor's.
void UktControl_DefineProperties(TUktFiler* filer, TControl* control, TControl* ancestor = nullptr);

// Runs define over a nested object's properties (a control's wide list), stored under "Prefix." in filer.
void UktDefineNested(TUktFiler* filer, const AnsiString& prefix, const std::function<void(TUktFiler*)>& define);

// Runs the published wide properties of any persistent object (a collection item such as a status panel
// or a list column) through the framework's filer: the values themselves with their "W" and "_UTF7"
// companions. Called after the object's own DefineProperties.
void UktPersistent_DefineWideProperties(TFiler* filer, const std::vector<TUktPublishedProperty>& properties);

// Writes the control's wide properties to the stream, and reads them back into a control.
void UktWriteControl(TStream* stream, TControl* control);
void UktReadControl(TStream* stream, TControl* control);
