// Every report class that form descriptions may name, with its published properties: a report
// layout stored in form data is read through these tables. The engine's start leaves the
// registration to the class registry, which runs it at the first lookup of a class it lacks.
#pragma once

// Registers every report class once: the report model's, the controls', the preview control's and
// these tools' own.
void RegisterReportFormClasses();
// Sub-detail bands, label-sheet and composite reports, controller bands and frame lines.
void RegisterExtraReportClasses();
