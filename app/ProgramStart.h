// The program's start between the window system and the message loop, shared by the program and
// the start-up benchmark so that what is measured is what a user meets.
#pragma once

class TApplication;

// Starts the report engine and the export services that documents and report forms use.
void StartProgramServices();
// Creates the main window; its dialogs are made when first needed, the welcome dialog too.
void CreateStartForms(TApplication& application);
// Stops what StartProgramServices started, once the application is gone.
void StopProgramServices();
