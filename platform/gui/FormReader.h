// Reads a form description into a form: controls by class name, properties through each
// class's table, events bound to the form's handlers by name.
#pragma once

#include "FormParser.h"

class TForm;

// Reads the description at `path` (a resource ":/forms/X.form" or a file) into `form`.
// Throws EFormError naming the file and line for a missing file, a syntax error, an unknown
// class, property, value or handler.
void ReadFormDescription(TForm* form, const QString& path);
// The same for description text already in memory.
void ReadFormText(TForm* form, const QString& text, const QString& fileName);
// The same for a description in either form, text or binary (FormBinary.h), held in memory.
void ReadFormData(TForm* form, const QByteArray& bytes, const QString& fileName);
// The same for a description already parsed.
void ReadFormObject(TForm* form, const FormObject& root, const QString& fileName);
