// Published properties read and written by name, for code that sets a property such as "Font" on
// a component whose class it does not know (property objects such as a size holder work too). A property that is missing, or of another kind than
// the call asks for, is never an error: reads give the empty value and writes do nothing.
// The report classes' tables come from the class registry, which builds them at the first lookup
// once the engine's start has left them to it (QRStartEngine).
#pragma once

#include "platform/rtl/System.h"

#include <any>

class TFont;

// True when the component's class or an ancestor publishes a property of that name (any case).
bool PropertyExists(TObject* Component, const UnicodeString& Name);
// Writes an object property (the property takes a copy, as a font does).
void SetPointerProperty(TObject* Component, const UnicodeString& Name, TObject* Value);
// The object an object property holds; nullptr when missing.
TObject* GetPointerProperty(TObject* Component, const UnicodeString& Name);
// Writes an ordinal property as 0 or 1.
void SetBooleanProperty(TObject* Component, const UnicodeString& Name, bool Value);
// True only when the ordinal property exists and holds exactly 1.
bool GetBooleanProperty(TObject* Component, const UnicodeString& Name);
// Writes an ordinal property.
void SetIntegerProperty(TObject* Component, const UnicodeString& Name, int Value);
// An ordinal property's value; 0 when missing.
int GetIntegerProperty(TObject* Component, const UnicodeString& Name);
// Writes a floating-point property.
void SetFloatProperty(TObject* Component, const UnicodeString& Name, Extended Value);
// A floating-point property's value; 0 when missing.
Extended GetFloatProperty(TObject* Component, const UnicodeString& Name);
// Writes a string property.
void SetStringProperty(TObject* Component, const UnicodeString& Name, const UnicodeString& Value);
// A string property's value; empty when missing.
UnicodeString GetStringProperty(TObject* Component, const UnicodeString& Name);
// Writes an event property. The method is the event's handler as a std::any holding the event's
// own function type (the code and the object it runs on, together); another type is ignored.
void SetMethodProperty(TObject* Component, const UnicodeString& Name, const std::any& Method);
// An event property's handler as SetMethodProperty takes it; empty when missing or unset.
std::any GetMethodProperty(TObject* Component, const UnicodeString& Name);
// The component's published "Font"; nullptr when it has none.
TFont* GetFontProperty(TObject* Component);
